/*
 * Hands out and looks up the id that ties objects into a group. No table of ids is kept: the
 * objects on the tracks of the loaded movies are the only record, so every question is answered by
 * walking them. A new id is therefore not reserved until an object on a track carries it, and
 * asking twice before assigning can return the same id. GroupObjects and RenumberObjectGroup both
 * take their ids from NewObjectGroupId and write them straight into the objects.
 */
#include "projectfiles/ObjectGroups.h"

#include "audio/SampleBase.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/ProjectWriter.h"

#include <new>

namespace {

template <class Visit>
void ForEachObject(ProjektInfo* movie, Visit visit)
{
    for (SampleInfo* t : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(t))
            visit(o);
}

bool AnyMovieUsesObjectGroup(int32_t id)
{
    if (!SampleBase)
        return false;
    for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
        if (ProjectUsesObjectGroup(m, id))
            return true;
    return false;
}

} // namespace

bool ProjectUsesObjectGroup(ProjektInfo* movie, int32_t id)
{
    if (!movie)
        return false;
    bool used = false;
    ForEachObject(movie, [&](PlayListEntry* o) { used = used || o->ple_ObjectGroupId == id; });
    return used;
}

// From the save clock: files written with a fixed save time (the content
// the build makes) get the same group ids on every run.
int32_t NewObjectGroupId()
{
    const int64_t start = SaveTimeNow();
    // Starts at 1 at the lowest, as 0 is no id. If 1000 is the clock value and already used, 1001
    // is tried next. The 64-bit counter keeps the step past large values from overflowing.
    for (int64_t id = start < 1 ? 1 : start; id < ENDLESS; ++id)
        if (!AnyMovieUsesObjectGroup(static_cast<int32_t>(id)))
            return static_cast<int32_t>(id);
    return 0;
}

int32_t GroupObjects(PlayListEntry* const* objects, int32_t count, PlayListEntry* leader)
{
    if (!objects || count <= 0)
        return 0;
    const int32_t id = NewObjectGroupId();
    if (!id)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        PlayListEntry* o = objects[i];
        if (!o)
            continue;
        // Null entries are skipped, so the default leader is the first real object, not
        // necessarily objects[0].
        if (!leader)
            leader = o;
        o->ple_ObjectGroupId = id;
        o->ple_ObjectGroupLeader = o == leader ? 1 : 0;
    }
    return id;
}

int32_t RenumberObjectGroup(int32_t id)
{
    // 0 marks objects without a group; they are never one group.
    if (!id || !SampleBase)
        return 0;
    const int32_t fresh = NewObjectGroupId();
    if (!fresh)
        return 0;
    // Only the id changes; leader marks stay, so the group keeps its leader.
    for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
        ForEachObject(m, [&](PlayListEntry* o) {
            if (o->ple_ObjectGroupId == id)
                o->ple_ObjectGroupId = fresh;
        });
    return fresh;
}

void AppendToPointerArray(std::vector<PlayListEntry*>& array, PlayListEntry* item)
{
    try {
        array.push_back(item);
    } catch (const std::bad_alloc&) {
        array.clear();
    }
}

std::vector<PlayListEntry*> FindObjectsInGroup(ProjektInfo* movie, int32_t id)
{
    std::vector<PlayListEntry*> found;
    if (!movie || !id)
        return found;
    ForEachObject(movie, [&](PlayListEntry* o) {
        if (o->ple_ObjectGroupId == id)
            AppendToPointerArray(found, o);
    });
    return found;
}

std::vector<PlayListEntry*> FindObjectGroup(PlayListEntry* object)
{
    if (!object)
        return {};
    // An object without a group has id 0 and gets an empty list, not all ungrouped objects.
    return FindObjectsInGroup(FindVIPOfObject(object), object->ple_ObjectGroupId);
}
