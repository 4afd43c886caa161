/*
 * Copies the link group and link flags of mixer controls into record buffers and writes them back
 * to the controls found later under the same id and instance. A save walks a control table and
 * writes a list closed by an end mark; a restore walks that list. Track strips and the project's
 * root share both templates and differ in how a control is found and in whether missing controls
 * get a record. Save before the controls are rebuilt and restore once they exist again.
 */
#include "mixer/MixerLinks.h"

#include "mixer/MixerControlTables.h"
#include "mixer/NSMControl.h"
#include "mixer/ProjectMixer.h"

#include "core/Logger.h"

namespace {

MixerLinkRecord RecordOf(int32_t sequence, const NSMControl* control, int32_t id, int32_t instance)
{
    // A missing control gets id 0, which RestoreTable skips; only its sequence and instance are
    // kept.
    if (!control)
        return MixerLinkRecord{sequence, 0, instance, 0, 0, 0, {0, 0}};
    return MixerLinkRecord{sequence, id,    instance, control->linkGroup, static_cast<int32_t>(control->linkFlags),
                           0,        {0, 0}};
}

// Writes one record per instance of the table's controls that `keep` takes,
// then the end mark; false when the buffer filled first.
template <typename Find, typename Keep>
bool SaveTable(const MixerControlTable* table, MixerLinkRecord* records, int capacity, Find find, Keep keep)
{
    int used = 0;
    // The walk starts at the table's second entry and ends at id 0. An entry with a count of 2 is
    // asked for instances 0 and 1.
    for (const MixerControlTable* entry = table + 1; entry->id != 0; ++entry)
        for (int32_t instance = 0; instance < entry->count; ++instance) {
            const NSMControl* control = find(entry->id, instance);
            if (!keep(control))
                continue;
            // Tested before the write, so nothing lands behind the buffer. On false the buffer is
            // full of new records without an end mark.
            if (used == capacity)
                return false;
            records[used] = RecordOf(used, control, entry->id, instance);
            ++used;
        }
    // The end mark needs a place of its own: a buffer of 100 takes at most 99 records.
    if (used == capacity)
        return false;
    records[used] = MixerLinkRecord{used, kLinkListEnd, 0, 0, 0, 0, {0, 0}};
    return true;
}

template <typename Find>
void RestoreTable(const MixerLinkRecord* records, int capacity, Find find)
{
    // The capacity test comes first and also ends a list that was saved without its end mark.
    for (int i = 0; i < capacity && records[i].id != kLinkListEnd; ++i) {
        const MixerLinkRecord& record = records[i];
        if (record.id == 0)
            continue;
        // Looked up by id and instance, not by position, so a control that no longer exists is
        // passed over and the others still get their own settings.
        if (NSMControl* control = find(record.id, record.instance)) {
            control->linkGroup = record.linkGroup;
            control->linkFlags = static_cast<uint32_t>(record.linkFlags);
        }
    }
}

NSMControl* FindInStrip(NSMControl* strip, int32_t id, int32_t instance)
{
    return NSMFindControl(strip, id, -1, instance);
}

} // namespace

void SaveTrackLinks(ProjektInfo* project, const SampleInfo* track)
{
    TrackStrip* kept = GetTrackStrip(project, track, false);
    if (!kept)
        return;
    NSMControl* strip = &kept->strip;
    // The filter takes missing controls too, so absent ones use up places in the buffer. The
    // project's save below drops them instead.
    const bool saved = SaveTable(
        TrackControlTable, kept->links.data(), kTrackLinkCapacity,
        [&](int32_t id, int32_t instance) { return FindInStrip(strip, id, instance); },
        [](const NSMControl*) { return true; });
    if (!saved)
        TracePrintf("NSMSaveSILinkGroups overflow!\n");
}

void RestoreTrackLinks(ProjektInfo* project, const SampleInfo* track)
{
    TrackStrip* kept = GetTrackStrip(project, track, false);
    if (!kept)
        return;
    NSMControl* strip = &kept->strip;
    RestoreTable(kept->links.data(), kTrackLinkCapacity,
                 [&](int32_t id, int32_t instance) { return FindInStrip(strip, id, instance); });
}

void SaveProjectLinks(ProjektInfo* project)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    // Made at the first save and used again by later ones, each of which writes from the start.
    if (!mixer->projectLinks)
        mixer->projectLinks = std::make_unique<std::array<MixerLinkRecord, kProjectLinkCapacity>>();
    NSMControl* root = &mixer->root;
    const bool saved = SaveTable(
        MasterControlTable, mixer->projectLinks->data(), kProjectLinkCapacity,
        [&](int32_t id, int32_t instance) { return NSMFindControl(root, id, kNoTrack, instance); },
        [](const NSMControl* control) { return control != nullptr; });
    if (!saved)
        TracePrintf("NSMSavePILinkGroups overflow!\n");
}

void RestoreProjectLinks(ProjektInfo* project)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    // Without an earlier save there is no buffer, and the controls keep the links they have.
    if (!mixer || !mixer->projectLinks)
        return;
    NSMControl* root = &mixer->root;
    RestoreTable(mixer->projectLinks->data(), kProjectLinkCapacity,
                 [&](int32_t id, int32_t instance) { return NSMFindControl(root, id, kNoTrack, instance); });
}
