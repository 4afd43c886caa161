/*
 * Places the objects of an effect file over a stretch of a host object and later finds, moves or
 * removes them. An ordinary decoration marks the host as master, stores the file name there and
 * gives host and members one link key. A title decoration leaves the host unmarked, so its members
 * are searched by position and by a key they share among themselves. Nothing is cached: each query
 * walks the tracks again. Relative positions run from 0 to 1 over the host, and a negative one
 * stands for its visible edge.
 */
#include "effectpages/Decorations.h"

#include "core/RecordFields.h"
#include "editing/EffectFileCommands.h"
#include "editing/FreeTrackSpace.h"
#include "effectpages/RangeObjects.h"
#include "listeners/ViewServices.h"
#include "model/ObjectMoves.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/VideoEffects.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <strings.h>

namespace {

constexpr int32_t POSITION_MEMBER_MARK = 0x10; // of ple_EffectFileMark
// Moves that leave the neighbours and groups of an object alone.
constexpr uint32_t EDGE_MOVE_FLAGS = 20;

bool HasExtension(const std::string& path, const char* extension)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && strcasecmp(path.c_str() + dot, extension) == 0;
}

bool IsMaster(const PlayListEntry* o) { return o && (o->ple_DecorationFlags & PLE_DECORATION_MASTER); }

bool IsTitle(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_TITLE); }

// The length is bounded because a name that fills the whole field may have no closing null.
std::string NameOf(const PlayListEntry* o) { return std::string(o->ple_Name, strnlen(o->ple_Name, OBJECT_NAME_LEN)); }

// Either sign is enough: the mark, or "POS" anywhere in the name in upper or lower case.
bool IsPositionMember(const PlayListEntry* o)
{
    std::string name = NameOf(o);
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    return name.find("POS") != std::string::npos || (o->ple_EffectFileMark & POSITION_MEMBER_MARK);
}

// The host is left out by its master mark and not by its pointer. A host that has a link key but
// no mark would appear in its own list, so code that removes the members must check the mark
// first.
std::vector<PlayListEntry*> DecorationMembers(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::vector<PlayListEntry*> members;
    for (PlayListEntry* o : FindObjectsWithLinkKey(arrangement, host->ple_LinkId))
        if (!IsMaster(o))
            members.push_back(o);
    return members;
}

// Halving the length instead of the sum of both edges avoids an overflow at late positions.
// Without an object the result is -1, which MovePlayCursorTo ignores.
int32_t Middle(const PlayListEntry* o) { return o ? o->ple_StartZeit + (o->ple_EndZeit - o->ple_StartZeit) / 2 : -1; }

// For a host from 1000 to 3000 the position 1500 gives 0.25. Positions outside the host give
// values below 0 or above 1, and a host without length gives -1.
double Relative(int32_t position, const PlayListEntry* host)
{
    const int32_t length = host->ple_EndZeit - host->ple_StartZeit;
    return length > 0 ? double(position - host->ple_StartZeit) / length : -1.0;
}

// The host range a relative start and end name (negative: the visible edge).
std::pair<int32_t, int32_t> DecorationRange(PlayListEntry* host, double relativeStart, double relativeEnd)
{
    // The length is taken in double. For a host from 1000 to 3000 the values 0.25 and 0.75 give
    // 1500 and 2500; the end is measured back from the host's end, so 1 hits that end exactly.
    const double length = double(host->ple_EndZeit) - host->ple_StartZeit;
    const int32_t start = relativeStart >= 0 ? int32_t(host->ple_StartZeit + relativeStart * length)
                                             : GetObjectStartPos(host);
    const int32_t end = relativeEnd >= 0 ? int32_t(host->ple_EndZeit - (1 - relativeEnd) * length)
                                         : GetObjectEndPos(host);
    return {start, end};
}

bool InsertionAccepted(const PlayListEntry* host, const std::string& file, int32_t start, int32_t end)
{
    // The error code makes an unreadable path count as no file instead of throwing. An empty range
    // is refused, while one that fills the host exactly is accepted.
    std::error_code error;
    return start < end && start >= host->ple_StartZeit && end <= host->ple_EndZeit &&
           std::filesystem::is_regular_file(file, error);
}

// Not while the user hides the object handles: the cursor stays put then.
void MovePlayCursorTo(ProjektInfo* arrangement, int32_t middle)
{
    if (middle >= 0 && !AreObjectHandlesHidden() && GetViewServices().SetPlayCursorPos)
        GetViewServices().SetPlayCursorPos(arrangement, middle, -1, 0);
}

void Redraw(ProjektInfo* arrangement)
{
    if (GetViewServices().RedrawArrangement)
        GetViewServices().RedrawArrangement(arrangement, 0);
}

int32_t NewLinkKey(ProjektInfo* arrangement)
{
    // Starting at 0 makes the first key 1, as 0 means not linked. The objects just added are
    // already in the arrangement, so the new key also lies above any key they brought from their
    // file.
    int32_t key = 0;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            key = std::max(key, o->ple_LinkId);
    return key + 1;
}

// A decoration lies over its range on free tracks below the host (the
// loader put its group at the host's place): the group moves there, and
// no member lasts beyond the range.
void LayOutOverRange(ProjektInfo* arrangement, PlayListEntry* host, const std::vector<PlayListEntry*>& added,
                     int32_t start, int32_t end)
{
    if (added.empty())
        return;
    // The earliest start is the anchor of the group. With members at 200 and 500 and a range from
    // 1000, both shift by 800 to 1000 and 1300, keeping their distance.
    int32_t first = added.front()->ple_StartZeit;
    for (PlayListEntry* o : added)
        first = std::min(first, o->ple_StartZeit);
    const int32_t down = ShiftToFreeTracks(arrangement, GetTrackIndexOfObject(arrangement, host) + 1, added, start,
                                           end);
    for (PlayListEntry* o : added) {
        MoveObject(arrangement, start - first, down, o, EDGE_MOVE_FLAGS);
        // The end is read after the move above, since only then does it compare with the range.
        if (o->ple_EndZeit > end)
            MoveObjectInTime(arrangement, end - o->ple_EndZeit, o, EDGE_MOVE_FLAGS);
    }
}

// The objects the effect file adds when it is placed over [start, end) of
// the host: its group laid out around the host, or for a title file a title
// over the range with the file's objects around it.
std::vector<PlayListEntry*> PlaceFileObjects(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file,
                                             int32_t start, int32_t end)
{
    // PlaceEffectFileAt only reports success, so the new objects are found by comparing the
    // arrangement with this earlier set. It must be taken before the call.
    const std::set<PlayListEntry*> before = ObjectSetOf(arrangement);
    std::vector<PlayListEntry*> added;
    if (!PlaceEffectFileAt(arrangement, host, file.c_str(), start, end, false))
        return added;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (!before.count(o))
                added.push_back(o);
    if (!IsTfxFile(file))
        LayOutOverRange(arrangement, host, added, start, end);
    return added;
}

// The host becomes the master of the added objects.
void LinkToHost(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file,
                const std::vector<PlayListEntry*>& added)
{
    // A key the host already has is kept, so its other linked objects stay connected. The added
    // objects lose whatever key and master mark they came with, which leaves the host as master
    // over them.
    if (host->ple_LinkId == 0)
        host->ple_LinkId = NewLinkKey(arrangement);
    host->ple_DecorationFlags |= PLE_DECORATION_MASTER;
    CopyTextField(host->ple_DecorationFile, MODEL_NAME_LEN, file.c_str());
    for (PlayListEntry* o : added) {
        o->ple_LinkId = host->ple_LinkId;
        o->ple_DecorationFlags &= ~PLE_DECORATION_MASTER;
    }
}

// A title decoration's objects share a new link key, by which the host
// finds them again; the host is not marked.
void LinkTitleMembers(ProjektInfo* arrangement, const std::vector<PlayListEntry*>& added)
{
    const int32_t key = NewLinkKey(arrangement);
    for (PlayListEntry* o : added)
        o->ple_LinkId = key;
}

} // namespace

bool IsCfxFile(const std::string& path) { return HasExtension(path, ".CFX"); }

bool IsTfxFile(const std::string& path) { return HasExtension(path, ".TFX"); }

// Key 0 finds nothing; otherwise all the unlinked objects would count as one group. The result is
// a list of its own, so callers may remove objects while they walk it.
std::vector<PlayListEntry*> FindObjectsWithLinkKey(ProjektInfo* arrangement, int32_t key)
{
    std::vector<PlayListEntry*> found;
    if (!arrangement || key == 0)
        return found;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_LinkId == key)
                found.push_back(o);
    return found;
}

std::string GetObjectDecorationFile(const PlayListEntry* object)
{
    return object ? std::string(object->ple_DecorationFile, strnlen(object->ple_DecorationFile, MODEL_NAME_LEN))
                  : std::string();
}

void RemoveObjectDecoration(ProjektInfo* arrangement, PlayListEntry* host)
{
    if (!host)
        return;
    // The file name goes even when there are no members to remove. The master mark and link key
    // stay, and HasDecoration asks for the file name too, so the host then counts as undecorated.
    host->ple_DecorationFile[0] = 0;
    // Without the mark DecorationMembers could return the host itself, and the loop below would
    // remove it.
    if (!IsMaster(host) || host->ple_LinkId == 0)
        return;
    for (PlayListEntry* o : DecorationMembers(host, arrangement))
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
}

// A decoration already present is not removed here: its members would go on sharing the host's key
// with the new ones, so the caller removes it first. False means that the range or file was
// refused or that no objects were added.
bool InsertDecorationFile(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file, int32_t start,
                          int32_t end, bool redraw)
{
    if (!arrangement || !host || !InsertionAccepted(host, file, start, end))
        return false;
    const std::vector<PlayListEntry*> added = PlaceFileObjects(arrangement, host, file, start, end);
    if (added.empty())
        return false;
    // The file's extension decides how the objects are linked, whichever public function was
    // called.
    if (IsTfxFile(file))
        LinkTitleMembers(arrangement, added);
    else
        LinkToHost(arrangement, host, file, added);
    FinishEffectFileInsert(arrangement, host, redraw);
    return true;
}

bool HasDecoration(const PlayListEntry* object, const ProjektInfo* arrangement)
{
    return object && arrangement && IsMaster(object) && object->ple_DecorationFile[0] != 0;
}

std::string GetDecorationFile(const PlayListEntry* object, const ProjektInfo* arrangement)
{
    return arrangement && IsMaster(object) ? GetObjectDecorationFile(object) : std::string();
}

// The result is true even when there was nothing to remove, and with withUndo an undo step is made
// in that case too.
bool RemoveDecoration(PlayListEntry* object, ProjektInfo* arrangement, bool withUndo)
{
    if (!object || !arrangement)
        return true;
    RemoveObjectDecoration(arrangement, object);
    if (withUndo)
        CreateUndoProjekt(arrangement);
    return true;
}

// True does not tell that the file was placed, as a refused range or file gives it as well;
// HasDecoration gives the state of the host.
bool InsertDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                      double relativeEnd, bool redraw)
{
    if (!host || !arrangement)
        return true;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    InsertDecorationFile(arrangement, host, file, start, end, redraw);
    MovePlayCursorTo(arrangement, GetDecorationPositionMiddle(host, arrangement));
    return true;
}

bool InsertTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                           double relativeEnd, bool redraw)
{
    if (!host || !arrangement)
        return true;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    InsertDecorationFile(arrangement, host, file, start, end, redraw);
    // The host carries no mark for a title decoration, so the cursor needs the search by position.
    MovePlayCursorTo(arrangement, GetTitlePositionMiddle(host, arrangement));
    return true;
}

// The first position member on the tracks wins. Without one the first object that is not a master
// stands in, so a decoration with no named position member can still be placed.
PlayListEntry* FindDecorationPositionMember(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement || !IsMaster(host))
        return nullptr;
    PlayListEntry* firstMember = nullptr;
    for (PlayListEntry* o : FindObjectsWithLinkKey(arrangement, host->ple_LinkId)) {
        if (IsPositionMember(o))
            return o;
        if (!firstMember && !IsMaster(o))
            firstMember = o;
    }
    return firstMember;
}

int32_t GetDecorationPositionMiddle(PlayListEntry* host, ProjektInfo* arrangement)
{
    return Middle(FindDecorationPositionMember(host, arrangement));
}

double GetDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement)
        return -1.0;
    const auto members = DecorationMembers(host, arrangement);
    // The -1 for no members is the value DecorationRange reads as the visible edge, so it can be
    // passed on as it is.
    if (members.empty())
        return -1.0;
    int32_t earliest = members.front()->ple_StartZeit;
    for (PlayListEntry* o : members)
        earliest = std::min(earliest, o->ple_StartZeit);
    return Relative(earliest, host);
}

double GetDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement)
        return -1.0;
    int32_t latest = 0;
    for (PlayListEntry* o : DecorationMembers(host, arrangement))
        latest = std::max(latest, o->ple_EndZeit);
    return latest == 0 ? -1.0 : Relative(latest, host);
}

// The range is changed by placing the file anew and removing the old members. False before the
// placing means nothing changed; false at the end means the range did change but some new member
// found no effects to take over.
bool MoveDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd)
{
    if (!host || !arrangement)
        return false;
    const std::string file = GetObjectDecorationFile(host);
    if (file.empty())
        return false;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    // The old members are collected before the new ones are linked, because afterwards both share
    // the host's key and could not be told apart.
    const auto old = DecorationMembers(host, arrangement);
    std::map<std::string, CVideoEffects> keptEffects;
    for (PlayListEntry* o : old)
        if (!keptEffects.count(NameOf(o)))
            keptEffects[NameOf(o)].ReadFromPLE(o, 0);
    // The new members come first: a range or file the insertion refuses
    // leaves the old ones as they are.
    const std::vector<PlayListEntry*> added = PlaceFileObjects(arrangement, host, file, start, end);
    if (added.empty())
        return false;
    LinkToHost(arrangement, host, file, added);
    // The old members may go only now, when their effects have been read and their replacements
    // are in place.
    for (PlayListEntry* o : old)
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
    MovePlayCursorTo(arrangement, GetDecorationPositionMiddle(host, arrangement));
    bool restored = true;
    for (PlayListEntry* o : added) {
        const auto kept = keptEffects.find(NameOf(o));
        // The first member without a counterpart ends the transfer, and those after it keep the
        // effects from the file.
        if (kept == keptEffects.end()) {
            restored = false;
            break;
        }
        kept->second.SetPLEVideoEffects(o, true);
    }
    FinishEffectFileInsert(arrangement, host, true);
    return restored;
}

// Objects are grouped by link key, and the group with the lowest key that contains a title is
// returned. Only objects inside the host's time count, so a group that reaches further may be
// returned in part.
std::vector<PlayListEntry*> FindTitleDecorationMembers(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::map<int32_t, std::vector<PlayListEntry*>> byKey;
    if (!host || !arrangement)
        return {};
    // The end may overshoot the host by half a second. At 44100 samples per second that is 22050:
    // with the host ending at 100000, an object ending at 122050 still counts and one at 122051
    // does not.
    const double halfSecond = 0.5 * arrangement->pi_Periods;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* s : ObjectsOf(t))
            if (s != host && s->ple_LinkId != 0 && s->ple_StartZeit >= host->ple_StartZeit &&
                int32_t(s->ple_EndZeit - halfSecond) <= host->ple_EndZeit)
                byKey[s->ple_LinkId].push_back(s);
    for (auto& [key, objects] : byKey)
        if (std::any_of(objects.begin(), objects.end(), IsTitle))
            return objects;
    return {};
}

// A title alone in its group is not a decoration; at least one more object has to share its key.
bool HasTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement)
{
    return FindTitleDecorationMembers(host, arrangement).size() >= 2;
}

// The limit of two matches HasTitleDecoration, so a single linked title stays. Unlike
// RemoveDecoration, it makes an undo step only after a removal.
bool RemoveTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (members.size() < 2)
        return false;
    for (PlayListEntry* o : members)
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
    CreateUndoProjekt(arrangement);
    return true;
}

PlayListEntry* FindTitlePositionMember(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (members.size() < 2)
        return nullptr;
    PlayListEntry* firstOther = nullptr;
    PlayListEntry* position = nullptr;
    // The loop runs to the end, so the last position member counts here, whereas
    // FindDecorationPositionMember takes the first. The fallback skips titles, and a group made of
    // titles alone may give null.
    for (PlayListEntry* o : members) {
        if (!firstOther && !IsTitle(o))
            firstOther = o;
        if (IsPositionMember(o))
            position = o;
    }
    return position ? position : firstOther;
}

int32_t GetTitlePositionMiddle(PlayListEntry* host, ProjektInfo* arrangement)
{
    return Middle(FindTitlePositionMember(host, arrangement));
}

// The file is taken from a title's source file name, because the host stores none for a title
// decoration. With several titles in the group the last one counts.
std::string GetTitleDecorationFile(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::string file;
    for (PlayListEntry* o : FindTitleDecorationMembers(host, arrangement))
        if (IsTitle(o))
            file.assign(o->ple_SourceFileName, strnlen(o->ple_SourceFileName, MODEL_NAME_LEN));
    return file;
}

// No members or a host without length give 0 here, not the -1 of GetDecorationRelativeStart.
double GetTitleDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (!host || members.empty() || host->ple_EndZeit <= host->ple_StartZeit)
        return 0.0;
    int32_t earliest = members.front()->ple_StartZeit;
    for (PlayListEntry* o : members)
        earliest = std::min(earliest, o->ple_StartZeit);
    return Relative(earliest, host);
}

double GetTitleDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || host->ple_EndZeit <= host->ple_StartZeit)
        return 0.0;
    int32_t latest = 0;
    for (PlayListEntry* o : FindTitleDecorationMembers(host, arrangement))
        if (!IsMaster(o))
            latest = std::max(latest, o->ple_EndZeit);
    return Relative(latest, host);
}

bool MoveTitleDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd)
{
    if (!host || !arrangement)
        return false;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    for (PlayListEntry* m : FindTitleDecorationMembers(host, arrangement)) {
        // The members are moved, not replaced as in MoveDecorationRange. A negative relative value
        // means no move at that edge, and a member starting at 1200 with the range at 1500 moves
        // its start by 300.
        MoveObjectStartEdge(arrangement, relativeStart >= 0 ? start - m->ple_StartZeit : 0, m, EDGE_MOVE_FLAGS);
        // The distance is worked out after the start edge has moved, from the end the member has
        // by then.
        MoveObjectInTime(arrangement, relativeEnd >= 0 ? end - m->ple_EndZeit : 0, m, EDGE_MOVE_FLAGS);
    }
    Redraw(arrangement);
    CreateUndoProjekt(arrangement);
    return true;
}
