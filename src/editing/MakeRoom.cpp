/*
 * Selects, splits and shifts the objects on the tracks of an arrangement so that room opens at a
 * position, and moves the objects of a clip project into it. The flag functions set bits on
 * objects that start or end at a position. The move functions use PLE_SELECTED as their working
 * set, so they park the user's selection first. Split functions cut objects spanning the position
 * and then renumber groups, so what lies behind the cut can move by itself. Much of the code
 * relies on track lists being in start order: walks stop at the first object on the wrong side of
 * the position.
 */
#include "editing/MakeRoom.h"

#include "editing/BlockEdit.h"
#include "editing/ObjectClipboard.h"

#include "core/List.h"
#include "listeners/ProgramNotify.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr UINT kSingleObjectMode = 483;

// A range made concrete for a project; false when it is invalid.
bool Resolve(ProjektInfo* p, TrackRange range, int32_t* first, int32_t* last)
{
    // A negative or too large last track means the last one. With 4 tracks, {1, -1} gives 1 to 3,
    // while {2, 1} and {5, -1} are invalid. A project without tracks is invalid for every range,
    // as last becomes -1.
    const int32_t count = p->pi_SampleInfoCount;
    *first = std::max(0, range.first);
    *last = range.last < 0 || range.last >= count ? count - 1 : range.last;
    return *first < count && *last >= *first;
}

bool CoversAll(ProjektInfo* p, int32_t first, int32_t last) { return first == 0 && last == p->pi_SampleInfoCount - 1; }

// Objects visited from the track's end while they start at or after the
// position.
template <typename Visit>
void ForObjectsFrom(SampleInfo* track, int32_t position, Visit visit)
{
    for (PlayListEntry* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList);
         o && o->ple_StartZeit >= position;) {
        // The neighbour is fetched before the visit, so the walk does not depend on the object's
        // links afterwards.
        PlayListEntry* prev = PrevEntry(o);
        visit(o);
        o = prev;
    }
}

int32_t SnappedEnd(ProjektInfo* p, int32_t value)
{
    // Ends are compared after snapping, so two ends that differ slightly but snap to the same
    // point count as equal.
    return GetViewServices().SnapPositionInCurrentView(p, value, 1.0, 6);
}

// The move runs in the single-object mouse mode with the user's selection
// parked; both come back at the end.
class MoveFrame {
public:
    // The mouse mode is read in the initializer list, before the body changes it. The destructor
    // undoes both steps in reverse order, on every return path of the caller.
    explicit MoveFrame(ProjektInfo* p) : m_Project(p), m_Mode(GetMouseModeWord())
    {
        SetMouseModeWord(MouseModeForCommand(kSingleObjectMode));
        ParkSelection(p);
    }
    ~MoveFrame()
    {
        RestoreSelection(m_Project);
        SetMouseModeWord(m_Mode);
    }
    // A copy would restore the selection and the mouse mode a second time.
    MoveFrame(const MoveFrame&) = delete;
    MoveFrame& operator=(const MoveFrame&) = delete;

private:
    ProjektInfo* m_Project;
    uint32_t m_Mode;
};

// The selected objects move in time as one block, keeping their lengths
// and sources; every object from the position on moves, so the tracks stay
// in start order.
void MoveSelection(ProjektInfo* p, int32_t length)
{
    // A negative length moves the block to the left. Clearing the move state comes before any time
    // changes, and ple_TempEndZeit is kept equal to the new end.
    ClearMoveState();
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED) {
                o->ple_StartZeit += length;
                o->ple_EndZeit += length;
                o->ple_TempEndZeit = o->ple_EndZeit;
            }
}

} // namespace

// Looking at the last object is enough, because no other starts later. With starts 0, 100 and 200,
// position 150 gives the object at 200 and position 250 gives null.
PlayListEntry* FindLastObjectFrom(SampleInfo* track, int32_t position)
{
    PlayListEntry* last = track ? LastEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr;
    return last && last->ple_StartZeit >= position ? last : nullptr;
}

// Serves as a test whether anything would move: it returns the last object of the first track that
// qualifies, not the earliest object behind the position. An invalid range gives null, like an
// empty one.
PlayListEntry* FindObjectFromInTracks(ProjektInfo* p, int32_t position, TrackRange range)
{
    int32_t first, last;
    if (!p || !Resolve(p, range, &first, &last))
        return nullptr;
    for (int32_t i = first; i <= last; ++i)
        if (PlayListEntry* o = FindLastObjectFrom(GetProjektTrackAt(p, i), position))
            return o;
    return nullptr;
}

// Group 0 means ungrouped. Without a group or a project only the object itself is considered;
// otherwise group members on all tracks are, each against the position by its own start. S_OK does
// not tell whether a bit was set.
HRESULT FlagObjectOrGroupFrom(ProjektInfo* p, PlayListEntry* object, int32_t position, uint32_t bits)
{
    if (!object)
        return E_INVALIDARG;
    if (object->ple_Group == 0 || !p) {
        if (object->ple_StartZeit >= position)
            object->ple_Flags |= bits;
        return S_OK;
    }
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Group == object->ple_Group && o->ple_StartZeit >= position)
                o->ple_Flags |= bits;
    return S_OK;
}

// With `partners`, another track that holds a member of a collected group at or after the position
// gets all its objects from there on flagged, not just the members, so its later objects keep
// their distance. Groups are collected from the given track alone; groups met on the partner
// tracks pull in no further tracks. S_FALSE means that nothing on the given track qualified.
HRESULT FlagTrackObjectsFrom(SampleInfo* track, int32_t position, uint32_t bits, bool partners)
{
    if (!track)
        return E_INVALIDARG;
    bool flagged = false;
    std::set<int32_t> groups;
    ForObjectsFrom(track, position, [&](PlayListEntry* o) {
        o->ple_Flags |= bits;
        flagged = true;
        if (o->ple_Group != 0)
            groups.insert(o->ple_Group);
    });
    if (partners && !groups.empty())
        if (ProjektInfo* p = FindVIPOfTrack(track)) {
            std::vector<SampleInfo*> collected;
            for (SampleInfo* t : TracksOf(p)) {
                if (t == track)
                    continue;
                bool has = false;
                ForObjectsFrom(t, position, [&](PlayListEntry* o) { has |= groups.count(o->ple_Group) > 0; });
                if (has)
                    collected.push_back(t);
            }
            for (SampleInfo* t : collected)
                ForObjectsFrom(t, position, [&](PlayListEntry* o) { o->ple_Flags |= bits; });
        }
    return flagged ? S_OK : S_FALSE;
}

HRESULT FlagObjectsFromAllTracks(ProjektInfo* p, int32_t position, uint32_t bits)
{
    if (!p)
        return E_INVALIDARG;
    bool any = false;
    for (SampleInfo* t : TracksOf(p))
        any |= FlagTrackObjectsFrom(t, position, bits, false) == S_OK;
    return any ? S_OK : S_FALSE;
}

HRESULT FlagObjectsFromTracks(ProjektInfo* p, int32_t position, uint32_t bits, TrackRange range)
{
    int32_t first, last;
    if (!p || !Resolve(p, range, &first, &last))
        return E_INVALIDARG;
    bool any = false;
    if (CoversAll(p, first, last))
        any = FlagObjectsFromAllTracks(p, position, bits) == S_OK;
    for (int32_t i = first; i <= last; ++i)
        any |= FlagTrackObjectsFrom(GetProjektTrackAt(p, i), position, bits, true) == S_OK;
    return any ? S_OK : S_FALSE;
}

// Group members are flagged only where their own snapped end matches too; a member ending
// elsewhere stays untouched. As with the start variant, S_OK does not tell whether a bit was set.
HRESULT FlagObjectOrGroupEndingAt(ProjektInfo* p, PlayListEntry* object, int32_t position, uint32_t bits)
{
    if (!object)
        return E_INVALIDARG;
    const int32_t at = SnappedEnd(p, position);
    if (object->ple_Group == 0 || !p) {
        if (SnappedEnd(p, object->ple_EndZeit) == at)
            object->ple_Flags |= bits;
        return S_OK;
    }
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Group == object->ple_Group && SnappedEnd(p, o->ple_EndZeit) == at)
                o->ple_Flags |= bits;
    return S_OK;
}

HRESULT FlagTrackObjectsEndingAt(SampleInfo* track, int32_t position, uint32_t bits, bool groupAware)
{
    if (!track)
        return E_INVALIDARG;
    ProjektInfo* p = FindVIPOfTrack(track);
    const int32_t at = SnappedEnd(p, position);
    bool flagged = false;
    for (PlayListEntry* o : ObjectsOf(track))
        if (SnappedEnd(p, o->ple_EndZeit) == at) {
            // An object that already carries the bits is not expanded again, which spares walking
            // the whole project once for every member of a group.
            if (groupAware && (o->ple_Flags & bits) != bits)
                FlagObjectOrGroupEndingAt(p, o, position, bits);
            o->ple_Flags |= bits;
            flagged = true;
        }
    return flagged ? S_OK : S_FALSE;
}

HRESULT FlagObjectsEndingAt(ProjektInfo* p, int32_t position, uint32_t bits, TrackRange range)
{
    int32_t first, last;
    if (!p || !Resolve(p, range, &first, &last))
        return E_INVALIDARG;
    bool any = false;
    for (int32_t i = first; i <= last; ++i)
        any |= FlagTrackObjectsEndingAt(GetProjektTrackAt(p, i), position, bits, true) == S_OK;
    return any ? S_OK : S_FALSE;
}

// Objects already selected get the ripple mark and old link marks are cleared before the new
// marking, so marks of an earlier call do not leak in. The links start from the first object at or
// after the position on the given track.
int32_t SelectLinkedObjectsFrom(ProjektInfo* p, int32_t position, int32_t track)
{
    if (!p)
        return 0;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (o->ple_Flags & PLE_SELECTED)
                o->ple_Flags |= PLE_RIPPLE_MARK;
            o->ple_Flags3 &= ~PLE3_LINKED_MARK;
        }
    for (SampleInfo* t : TracksOf(p)) {
        // The parameter is matched against si_TrackNumber, while MarkLinkedObjects is given the
        // track's index in the project.
        if (t->si_TrackNumber != track)
            continue;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_StartZeit >= position) {
                MarkLinkedObjects(p, o, GetProjektTrackIndex(p, t));
                break;
            }
        break;
    }
    return SelectMarkedObjectsFrom(p, position);
}

void SelectLinkedTracksFrom(ProjektInfo* p, int32_t position, int32_t track)
{
    if (!p)
        return;
    SelectLinkedObjectsFrom(p, position, track);
    // One selected object is enough to select everything on its track from the position on. Moving
    // only the linked objects could carry them past their neighbours and break the start order.
    for (SampleInfo* t : TracksOf(p)) {
        bool selected = false;
        for (PlayListEntry* o : ObjectsOf(t))
            selected |= (o->ple_Flags & PLE_SELECTED) != 0;
        if (selected)
            FlagTrackObjectsFrom(t, position, PLE_SELECTED, false);
    }
}

void RestoreSelectionAfterMove(ProjektInfo* p) { EndDragSelection(p, false); }

// A length of 0 gives S_FALSE. When nothing starts at or after the position, or the range is
// invalid, the answer is S_OK and neither mouse mode nor selection is touched.
HRESULT MoveObjectsFrom(ProjektInfo* p, int32_t position, int32_t length, bool linked, TrackRange range)
{
    if (!p)
        return E_INVALIDARG;
    if (length == 0)
        return S_FALSE;
    if (!FindObjectFromInTracks(p, position, range))
        return S_OK;
    MoveFrame frame(p);
    FlagObjectsFromTracks(p, position, PLE_SELECTED, range);
    if (linked)
        SelectLinkedTracksFrom(p, position, std::max(0, range.first));
    MoveSelection(p, length);
    UpdateCrossfadeFlags(p, false);
    // The redraw bit is set through the selection, so this has to happen before the selection is
    // restored.
    SetObjectFlagsWhere(p, PLE_REDRAW, PLE_SELECTED);
    if (linked)
        RestoreSelectionAfterMove(p);
    return S_OK;
}

// Changes the end of the objects that end at the position and, with `followers`, shifts what comes
// after them by the same length. For example, with length 20 an object from 0 to 100 becomes 0 to
// 120, and its follower from 100 to 150 becomes 120 to 170.
HRESULT ResizeEndingObjectsAndMove(ProjektInfo* p, int32_t position, int32_t length, bool followers, int32_t track,
                                   int32_t followFrom, int32_t secondTrack, TrackRange range)
{
    if (!p)
        return E_INVALIDARG;
    if (length == 0)
        return S_FALSE;
    MoveFrame frame(p);
    if (FlagObjectsEndingAt(p, position, PLE_SELECTED, range) != S_OK)
        return S_FALSE;
    // Has to be read before the ends change; afterwards the project end may no longer match the
    // marker it was sitting on.
    const bool endAtProjectEnd = GetProjektEnd(p, true) == GetEndMarkerPosition(p);
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED) {
                o->ple_EndZeit += length;
                o->ple_TempEndZeit = o->ple_EndZeit;
                o->ple_EndSample += length;
                o->ple_Flags |= PLE_REDRAW;
            }
    if (followers) {
        // Gathered first, because the next loop selects the followers; in a single walk these
        // would be taken for resized objects as well.
        std::vector<PlayListEntry*> ended;
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Flags & PLE_SELECTED)
                    ended.push_back(o);
        for (PlayListEntry* o : ended) {
            // The resized objects leave the selection, since they must not be shifted too. They
            // get their redraw bit here because the final pass reaches selected objects only.
            o->ple_Flags = (o->ple_Flags & ~PLE_SELECTED) | PLE_REDRAW;
            for (PlayListEntry* n = NextEntry(o); n; n = NextEntry(n))
                FlagObjectOrGroupFrom(p, n, n->ple_StartZeit, PLE_SELECTED);
        }
        // An index for which there is no track is skipped.
        for (int32_t i : {track, secondTrack})
            if (SampleInfo* t = GetProjektTrackAt(p, i))
                FlagTrackObjectsFrom(t, followFrom, PLE_SELECTED, true);
        MoveSelection(p, length);
    }
    // An end marker that sat on the project end follows it. Otherwise the marker stays and pi_Size
    // may grow but never shrinks.
    if (endAtProjectEnd)
        SetCursorEntry(p, nullptr, MARKER_END, GetProjektEnd(p, true), 0);
    else
        p->pi_Size = std::max(p->pi_Size, GetProjektEnd(p, false));
    SetObjectFlagsWhere(p, PLE_REDRAW, PLE_SELECTED);
    return S_FALSE;
}

// An object is cut only when the position lies strictly inside it: 100 to 200 is cut at 150, but
// not at 100 or 200. One failed cut makes the result E_FAIL, yet the remaining members are still
// cut and finished cuts stay.
HRESULT SplitGroupAt(int32_t group, ProjektInfo* p, int32_t position)
{
    if (!p || group == 0)
        return S_FALSE;
    bool split = false, failed = false;
    for (SampleInfo* t : TracksOf(p)) {
        // Collected before cutting, so that the list is not walked while SplitPlayListEntry works
        // on it.
        std::vector<PlayListEntry*> spanning;
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (o->ple_StartZeit > position)
                break;
            if (o->ple_Group == group && o->ple_StartZeit < position && position < o->ple_EndZeit)
                spanning.push_back(o);
        }
        for (PlayListEntry* o : spanning) {
            if (SplitPlayListEntry(t, o, position))
                split = true;
            else
                failed = true;
        }
    }
    return failed ? E_FAIL : split ? S_OK : S_FALSE;
}

HRESULT SplitObjectOrGroupAt(PlayListEntry* object, SampleInfo* track, ProjektInfo* p, int32_t position)
{
    if (!object || !track)
        return S_FALSE;
    if (object->ple_Group != 0 && p)
        return SplitGroupAt(object->ple_Group, p, position);
    if (!(object->ple_StartZeit < position && position < object->ple_EndZeit))
        return S_FALSE;
    return SplitPlayListEntry(track, object, position) ? S_OK : E_FAIL;
}

HRESULT SplitTrackObjectsAt(SampleInfo* track, ProjektInfo* p, int32_t position)
{
    if (!track)
        return S_FALSE;
    std::vector<PlayListEntry*> spanning;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (o->ple_StartZeit > position)
            break;
        if (o->ple_StartZeit < position && position < o->ple_EndZeit)
            spanning.push_back(o);
    }
    // A failure sticks, and a cut outranks S_FALSE, which means that nothing spanned the position.
    HRESULT result = S_FALSE;
    for (PlayListEntry* o : spanning) {
        // A group split before may have split this one already.
        if (!(o->ple_StartZeit < position && position < o->ple_EndZeit))
            continue;
        const HRESULT r = SplitObjectOrGroupAt(o, track, p, position);
        if (FAILED(r))
            result = E_FAIL;
        else if (r == S_OK && result != E_FAIL)
            result = S_OK;
    }
    return result;
}

// A grouped object is cut together with its group on all tracks, so tracks outside the range can
// be cut as well. Tracks visited later then find those members already cut.
HRESULT SplitTracksAt(ProjektInfo* p, int32_t position, TrackRange range)
{
    int32_t first, last;
    if (!p || !Resolve(p, range, &first, &last))
        return E_INVALIDARG;
    HRESULT result = S_FALSE;
    for (int32_t i = first; i <= last; ++i) {
        const HRESULT r = SplitTrackObjectsAt(GetProjektTrackAt(p, i), p, position);
        if (FAILED(r))
            result = E_FAIL;
        else if (r == S_OK && result != E_FAIL)
            result = S_OK;
    }
    return result;
}

HRESULT RegroupObjectsFrom(ProjektInfo* p, int32_t position)
{
    if (!p)
        return E_INVALIDARG;
    // All tracks are marked, whatever range was split, because groups reach across tracks. When no
    // object starts at or after the position there is nothing to renumber.
    if (FlagObjectsFromAllTracks(p, position, PLE_GROUP_MOVED) == S_OK)
        RenumberPlacedGroupsByMap(p);
    return S_OK;
}

HRESULT SplitTrackAtPosition(SampleInfo* track, ProjektInfo* p, int32_t position)
{
    const HRESULT r = SplitTrackObjectsAt(track, p, position);
    if (SUCCEEDED(r))
        RegroupObjectsFrom(p, position);
    return r;
}

HRESULT SplitTracksAtPosition(ProjektInfo* p, int32_t position, TrackRange range)
{
    const HRESULT r = SplitTracksAt(p, position, range);
    // S_FALSE counts as success here, so groups are renumbered even when no object had to be cut.
    if (SUCCEEDED(r))
        RegroupObjectsFrom(p, position);
    return r;
}

// The split comes first because only objects starting at or after the position move. With position
// 200 and length 50, an object from 100 to 300 becomes 100 to 200 and 250 to 350, leaving 200 to
// 250 free. An invalid range fails in the split, before anything moves.
HRESULT MakeRoom(ProjektInfo* p, int32_t position, int32_t length, TrackRange range, bool linked)
{
    if (FAILED(SplitTracksAtPosition(p, position, range)))
        return E_FAIL;
    return FAILED(MoveObjectsFrom(p, position, length, linked, range)) ? E_FAIL : S_OK;
}

HRESULT ClearTracksRange(ProjektInfo* p, int32_t position, int32_t length, TrackRange range)
{
    int32_t first, last;
    if (!p || !Resolve(p, range, &first, &last))
        return E_INVALIDARG;
    // Added in 64 bits, since a position of 2000000000 plus a length of 1000000000 would overflow
    // 32 bits; the sum is capped at ENDLESS.
    const int32_t end = int32_t(std::min<int64_t>(int64_t(position) + length, ENDLESS));
    for (int32_t i = first; i <= last; ++i)
        RemoveTrackRange(GetProjektTrackAt(p, i), position, end, false);
    return S_OK;
}

// The shift is subtracted, so a negative one moves the object later. The object leaves its old
// list first, and its new times are set before the sorted insertion.
void MoveObjectToTrackSorted(SampleInfo* source, SampleInfo* target, PlayListEntry* object, int32_t shift)
{
    if (!source || !target || !object)
        return;
    RemoveNode(object, &source->si_PlayListEntryCount, 0);
    object->ple_StartZeit -= shift;
    object->ple_EndZeit -= shift;
    object->ple_TempEndZeit = object->ple_EndZeit;
    InsertObjectSorted(object, target, true);
}

void MoveTrackObjectsSorted(SampleInfo* source, SampleInfo* target, int32_t shift)
{
    if (!source || !target)
        return;
    // Each move takes the first object out of the source, so the next one is again at the front;
    // the count is read once, before it starts to fall.
    for (int32_t n = source->si_PlayListEntryCount; n > 0; --n)
        MoveObjectToTrackSorted(source, target, FirstEntry<PlayListEntry>(&source->si_PlayListEntryList), shift);
}

// The first object of the clip's first track lands on the position and all tracks share its shift.
// If it starts at 1000 and the position is 5000, the shift is -4000, and an object at 1500 on
// another track lands at 5500. With an empty first track, clip time 0 lands on the position.
void MoveClipTracksInto(ProjektInfo* target, int32_t position, int32_t firstTrack, ProjektInfo* clip)
{
    if (!target || !clip || firstTrack < 0 || firstTrack >= target->pi_SampleInfoCount)
        return;
    if (clip->pi_Kind == PROJEKT_KIND_VIP)
        RenumberGroupsOfPastedProjekt(clip);
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    PlayListEntry* head = c ? GetFirstTrackObject(c) : nullptr;
    const int32_t base = head ? head->ple_StartZeit : 0;
    const int32_t size = target->pi_Size;
    // Both lists advance together even at a locked track, so the pairing holds and the objects
    // meant for that track stay in the clip. Clip tracks beyond the target's last track stay there
    // too.
    for (SampleInfo* t = GetProjektTrackAt(target, firstTrack); t && c; t = NextEntry(t), c = NextEntry(c))
        if (!(t->si_Flags & SI_LOCKED))
            MoveTrackObjectsSorted(c, t, base - position);
    // The project length from before the insertion is put back, so placing the objects leaves it
    // unchanged when the listeners are notified.
    target->pi_Size = size;
    NotifyProjectEvent(target, clip, ProjectEvent::ObjectsInserted, 0);
}
