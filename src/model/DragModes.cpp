/*
 * Works out how a mouse drag changes the selected objects of a project: which position counts as
 * dragged, where it snaps, how far it may go, and which fades, volumes, neighbours and links
 * follow. PrepareDragSelection sets the ripple marks that UpdateDragModeForObject later reads, so
 * it has to run before the drag steps. DragFadesAndVolume then handles a step in two passes over
 * the objects, first narrowing the delta, then applying it. The move state switches behind
 * CurrentDragMode are shared state: they are changed for one object at a time and put back after
 * each pass. MarkCrossfadeOffsets and CommitTemporaryOverlaps bring crossfade flags and temporary
 * fade lengths into line with the real overlaps.
 */
#include "model/DragModes.h"

#include "core/List.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t SNAP_TO_VIDEO_FRAMES = 0x40; // the views' frame target

bool IsGenerated(const PlayListEntry* o) { return ObjectMediaFlags(o) & MF_EFFECT; }

bool IsVideoLike(const PlayListEntry* o) { return ObjectMediaFlags(o) & (MF_VISUAL_MASK | MF_TITLE); }

bool IsTransitionVideo(const PlayListEntry* o)
{
    // Both conditions are needed: the flag alone does not make an object without visual media a
    // video transition. Null gives false, so a neighbour can be passed unchecked.
    return o && (o->ple_Flags5 & PLE5_TRANSITION_VIDEO) && (ObjectMediaFlags(o) & MF_VISUAL_MASK);
}

// The mark stands for "was selected when PrepareDragSelection ran". Null gives false, so the
// result of NextEntry or PrevEntry can go in directly.
bool IsDragMember(const PlayListEntry* o) { return o && (o->ple_Flags & PLE_RIPPLE_MARK); }

// The caller passes the later of the two starts. Ends 100 and 80 with start 50 give 30; ends 40
// and 80 with start 50 give -10, so zero or less means no overlap.
int32_t Overlap(int32_t endA, int32_t endB, int32_t start) { return std::min(endA, endB) - start; }

// The objects whose start changed are re-sorted on their tracks at the end.
void ResortLater(std::vector<PlayListEntry*>* resort, PlayListEntry* o)
{
    // An object can be shifted both as a neighbour and in its own right, yet must be taken out and
    // reinserted just once.
    if (std::find(resort->begin(), resort->end(), o) == resort->end())
        resort->push_back(o);
}

} // namespace

// ---- reference positions and snapping ------------------------------------------

int32_t GetFadeInHandlePos(PlayListEntry* o)
{
    if (!o)
        return 0;
    // With a transition in front, the handle sits at the transition's end and the object's own
    // fade length is ignored.
    if (PlayListEntry* before = PrevEntry(o); IsTransitionObject(before))
        return before->ple_EndZeit;
    // Uses the temporary fade length, not ple_StartOffset: start 1000 with a temporary offset of
    // 200 puts the handle at 1200.
    return o->ple_StartZeit + o->ple_TempStartOffset;
}

int32_t GetFadeOutHandlePos(PlayListEntry* o)
{
    if (!o)
        return 0;
    if (PlayListEntry* after = NextEntry(o); IsTransitionObject(after))
        return after->ple_StartZeit;
    // Mirror of the fade-in: end 5000 with a temporary offset of 300 gives 4700.
    return o->ple_EndZeit - o->ple_TempEndOffset;
}

// The position that a drag delta is added to in the current mode. ShiftContent answers with a
// position in the source instead of the arrangement, which is why SnapDragDelta treats that mode
// separately. A reversed object is held by its end when no edge or fade is dragged.
int32_t GetDragReferencePos(PlayListEntry* o)
{
    if (!o)
        return 0;
    switch (CurrentDragMode()) {
    case DragMode::TrimStart: return o->ple_StartZeit;
    case DragMode::TrimEnd: return o->ple_EndZeit;
    case DragMode::FadeOut: return GetFadeOutHandlePos(o);
    case DragMode::FadeIn: return GetFadeInHandlePos(o);
    case DragMode::ShiftContent: return o->ple_StartSample;
    default: return IsObjectReversed(o) ? o->ple_EndZeit : o->ple_StartZeit;
    }
}

// Replaces the delta by the one that lands on the snapped position. With reference 1000 and delta
// 130 the target is 1130; if that snaps to 1100, the delta becomes 100.
void SnapDragDelta(ProjektInfo* p, PlayListEntry* o, int32_t* delta)
{
    if (!p || !o || !delta)
        return;
    const bool content = CurrentDragMode() == DragMode::ShiftContent;
    const int64_t reference = GetDragReferencePos(o);
    // Dragging content to the right lowers the source start, so the sign is turned here and turned
    // back at the end: start sample 1000 and delta 130 aim at 870, and a snap to 900 returns 100.
    const int64_t d = content ? -int64_t{*delta} : *delta;
    // The sum is formed in 64 bits and cut to a valid position, so reference 100 with delta -300
    // aims at 0.
    const auto target = static_cast<int32_t>(std::clamp<int64_t>(reference + d, 0, 0x7FFFFFFF));
    const int64_t snapped = GetViewServices().SnapPositionToTargets(p, target, 0.5, SNAP_TO_VIDEO_FRAMES);
    // The lower bound is INT32_MIN + 1 because the result may be negated, and -INT32_MIN does not
    // fit in 32 bits.
    const int64_t result = std::clamp<int64_t>(snapped - reference, INT32_MIN + 1, INT32_MAX);
    *delta = static_cast<int32_t>(content ? -result : result);
}

// ---- the mode of one object ----------------------------------------------------------

void UpdateDragModeForObject(bool linked, PlayListEntry* o, PlayListEntry* grabbed, const PlayListEntry* copy,
                             bool* pushNext, bool* pushPrev, bool* canMove)
{
    *pushNext = *pushPrev = false;
    *canMove = CurrentDragMode() == DragMode::Move;
    // In Move mode canMove is already true here, even for an unselected object; Constrain and
    // Apply hold such objects back through Eligible, which tests the selection again.
    if (!o || !(o->ple_Flags & PLE_SELECTED))
        return;
    // Concerns objects selected without a ripple mark, such as the transitions
    // PrepareDragSelection adds after marking. They move whole instead of being trimmed, except a
    // transition directly before a marked object, which does not get canMove here.
    if (linked && !IsDragMember(o)) {
        SetMoveStateSwitch(MOVE_START_TRIM, 0);
        if (!*canMove)
            *canMove = !(IsTransitionObject(o) && IsDragMember(NextEntry(o)));
    }
    if (!copy)
        return;
    // Read only now, since the switch cleared above may have changed the mode.
    const DragMode mode = CurrentDragMode();
    if (mode == DragMode::FadeIn) {
        // A fade-in that belongs to a crossfade is not dragged as a fade. If both objects
        // crossfade and agree in start and fade length, the previous object's end is pushed
        // instead; otherwise this object stays as it is.
        const bool grabbedCrossfades = copy->ple_Flags & PLE_CROSSFADE_PREV;
        if (grabbedCrossfades || (o->ple_Flags & PLE_CROSSFADE_PREV)) {
            SetMoveStateSwitch(MOVE_FADE_IN, 0);
            *canMove = false;
            *pushPrev = grabbedCrossfades && (o->ple_Flags & PLE_CROSSFADE_PREV) &&
                        o->ple_StartZeit == copy->ple_StartZeit && o->ple_StartOffset == copy->ple_StartOffset;
        }
    } else if (mode == DragMode::FadeOut) {
        // Same rule at the other end: the next object's start is pushed when both ends and
        // fade-out lengths agree.
        const bool grabbedCrossfades = copy->ple_Flags & PLE_CROSSFADE_NEXT;
        if (grabbedCrossfades || (o->ple_Flags & PLE_CROSSFADE_NEXT)) {
            SetMoveStateSwitch(MOVE_FADE_OUT, 0);
            *canMove = false;
            *pushNext = grabbedCrossfades && (o->ple_Flags & PLE_CROSSFADE_NEXT) &&
                        o->ple_EndZeit == copy->ple_EndZeit && o->ple_EndOffset == copy->ple_EndOffset;
        }
    } else if (mode == DragMode::TrimEnd && IsTransitionObject(o) && !NextEntry(o)) {
        // A transition with nothing after it keeps its end and does not move.
        SetMoveStateSwitch(MOVE_END_EDGE, 0);
        *canMove = false;
    }
    const bool trims = mode == DragMode::TrimStart || mode == DragMode::TrimEnd;
    // The mode was read before any edge switch was cleared, so this still tests the trim the
    // object came in with.
    if (!trims || o == grabbed || !o->ple_LinkSlot || !(o->ple_Flags2 & PLE2_FOLLOWS_LINK_PARTNER))
        return;
    // A linked partner that overlaps the grabbed object by at most half its
    // length moves with the edge and stays joined to its neighbour.
    const int32_t half = (copy->ple_EndZeit - copy->ple_StartZeit) / 2;
    if (mode == DragMode::TrimEnd) {
        const int32_t overlap = Overlap(o->ple_EndZeit, copy->ple_EndZeit,
                                        std::max(o->ple_StartZeit, copy->ple_StartZeit));
        // Ends may differ by one sample. With the grabbed object at 0..1000, a partner at
        // 700..1000 overlaps by 300, within the half of 500, and moves whole; one at 300..1000
        // overlaps by 700 and is trimmed like the others.
        if (std::abs(o->ple_EndZeit - copy->ple_EndZeit) < 2 && overlap > 0 && overlap <= half) {
            SetMoveStateSwitch(MOVE_END_EDGE, 0);
            *canMove = true;
            o->ple_Flags4 |= PLE4_JOINED_PREV;
        }
    } else {
        const int32_t overlap = Overlap(o->ple_EndZeit, copy->ple_EndZeit, copy->ple_StartZeit);
        // The starts must be equal, so the common start serves for the overlap: against 0..1000 a
        // partner at 0..400 gives 400 and moves.
        if (o->ple_StartZeit == copy->ple_StartZeit && overlap > 0 && overlap <= half) {
            SetMoveStateSwitch(MOVE_START_EDGE, 0);
            *canMove = true;
            o->ple_Flags4 |= PLE4_JOINED_NEXT;
        }
    }
}

// ---- fades, crossfades and volume ----------------------------------------------------

namespace {

// One drag step with its inputs. Constrain and Apply use the same Takes tests, so the fades and
// pushes that limited the delta are the ones changed by it. Objects are compared with copy, not
// grabbed, because Apply alters the grabbed object while others are still to be tested.
struct FadeDrag {
    ProjektInfo* project;
    PlayListEntry* grabbed;
    const PlayListEntry& copy;
    uint32_t options;
    bool linked;

    // bit selects the option under which IsKeptFromDrag may hold the object back; fades, volume,
    // trims and moves each have their own.
    bool Eligible(const PlayListEntry* o, uint32_t bit) const
    {
        return (o->ple_Flags & PLE_SELECTED) && !IsKeptFromDrag(o, options, bit);
    }
    // Only fades that coincide with the grabbed one follow: if that ends at 5000 with length 300,
    // a selected object ending at 5000 with length 200 is left alone.
    bool TakesFadeOut(const PlayListEntry* o) const
    {
        return Eligible(o, OPTION_KEEP_MARKED_IN_FADES) && !IsGenerated(o) && o->ple_EndZeit == copy.ple_EndZeit &&
               o->ple_EndOffset == copy.ple_EndOffset;
    }
    bool TakesFadeIn(const PlayListEntry* o) const
    {
        return Eligible(o, OPTION_KEEP_MARKED_IN_FADES) && !IsGenerated(o) && o->ple_StartZeit == copy.ple_StartZeit &&
               o->ple_StartOffset == copy.ple_StartOffset;
    }
    // Volume spreads only within the grabbed object's kind, visual and title objects on one side,
    // the rest on the other.
    bool TakesVolume(const PlayListEntry* o) const
    {
        return Eligible(o, OPTION_KEEP_MARKED_IN_VOLUME) && !IsGenerated(o) && IsVideoLike(o) == IsVideoLike(grabbed);
    }
    bool TakesCrossfade(const PlayListEntry* o) const
    {
        return Eligible(o, OPTION_KEEP_MARKED_IN_TRIMS) && !IsGenerated(o);
    }

    // Runs f for every object with the drag modes as UpdateDragModeForObject
    // leaves them for it; the switches are restored afterwards.
    template <class F>
    void ForEachObject(F f) const
    {
        const MoveStateSnapshot saved = SaveMoveState();
        for (SampleInfo* t : TracksOf(project)) {
            if (t->si_Flags & SI_LOCKED)
                continue; // as for moves: a locked track keeps its objects
            // Collected first, so the walk does not follow list links while f is changing objects.
            std::vector<PlayListEntry*> objects;
            for (PlayListEntry* o : ObjectsOf(t))
                objects.push_back(o);
            for (PlayListEntry* o : objects) {
                // Without this, a switch cleared for one object would still be off for the next.
                RestoreMoveState(saved);
                bool pushNext, pushPrev, canMove;
                UpdateDragModeForObject(linked, o, grabbed, &copy, &pushNext, &pushPrev, &canMove);
                // The mode is asked for again here, as UpdateDragModeForObject may just have
                // changed it for this object.
                f(t, o, CurrentDragMode(), pushNext, pushPrev, canMove);
            }
        }
        RestoreMoveState(saved);
    }

    // Narrows the delta to what the affected objects allow. Each object starts from the value left
    // by those before it, so the tightest limit wins.
    void Constrain(int32_t* d) const
    {
        ForEachObject([&](SampleInfo*, PlayListEntry* o, DragMode mode, bool pushNext, bool pushPrev, bool canMove) {
            int32_t allowed = *d;
            if (mode == DragMode::FadeOut && TakesFadeOut(o)) {
                // Moving right shortens a fade-out, so the delta may not exceed its length, or the
                // length would go negative.
                allowed = std::min(allowed, o->ple_EndOffset);
                // The fade-out may not begin before the fade-in ends. For an object 0..1000 with
                // fades 200 and 300, a delta of -600 would begin it at 100; it is cut to -500, so
                // both fades meet at 200.
                if (o->ple_EndZeit - o->ple_EndOffset + allowed < o->ple_StartZeit + o->ple_StartOffset)
                    allowed = o->ple_StartZeit + o->ple_StartOffset + o->ple_EndOffset - o->ple_EndZeit;
            } else if (mode == DragMode::FadeIn && TakesFadeIn(o)) {
                allowed = std::max(allowed, -o->ple_StartOffset);
                // The same meeting point from the other side: in that object a fade-in delta of
                // 600 is cut to 500, and the fades meet at 700.
                if (o->ple_EndZeit - o->ple_EndOffset < o->ple_StartZeit + allowed + o->ple_StartOffset)
                    allowed = o->ple_EndZeit - o->ple_EndOffset - o->ple_StartZeit - o->ple_StartOffset;
            }
            if (pushNext && TakesCrossfade(o))
                ConstrainNextStart(o, &allowed);
            if (pushPrev && TakesCrossfade(o))
                ConstrainPrevEnd(o, &allowed);
            if (canMove && Eligible(o, OPTION_KEEP_MARKED_IN_TRIMS))
                ClampMoveDelta(o, &allowed);
            NarrowDelta(d, allowed);
        });
    }

    // The next object's start moves within this object's span.
    static void ConstrainNextStart(PlayListEntry* o, int32_t* d)
    {
        // A transition lying between the two is stepped over; a video transition also limits the
        // delta, since its own start will move too.
        PlayListEntry* v = NextEntry(o);
        if (IsTransitionObject(v)) {
            if (IsTransitionVideo(v))
                ClampStartEdgeDelta(v, d);
            v = NextEntry(v);
        }
        // Without an overlap there is no crossfade to resize, so the neighbour sets no limit.
        if (!v || v->ple_StartZeit >= o->ple_EndZeit)
            return;
        // After the neighbour's own limit, its start is held inside o. With o at 0..1000 and the
        // neighbour starting at 900, a delta of 200 becomes 100 and one of -950 becomes -900.
        ClampStartEdgeDelta(v, d);
        *d = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{v->ple_StartZeit} + *d, o->ple_StartZeit, o->ple_EndZeit) - v->ple_StartZeit);
    }

    // The previous object's end moves within this object's span.
    static void ConstrainPrevEnd(PlayListEntry* o, int32_t* d)
    {
        PlayListEntry* v = PrevEntry(o);
        if (IsTransitionObject(v)) {
            if (IsTransitionVideo(v))
                ClampEndEdgeDelta(v, d);
            v = PrevEntry(v);
        }
        if (!v || v->ple_EndZeit <= o->ple_StartZeit)
            return;
        // With o at 1000..2000 and the neighbour ending at 1200, a delta of -400 becomes -200, so
        // the end stops at o's start.
        ClampEndEdgeDelta(v, d);
        *d = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v->ple_EndZeit} + *d, o->ple_StartZeit, o->ple_EndZeit) -
                                  v->ple_EndZeit);
    }

    // Changes the objects by a delta that Constrain has already narrowed; no limits are checked
    // here.
    void Apply(int32_t d) const
    {
        std::vector<PlayListEntry*> resort;
        ForEachObject([&](SampleInfo* t, PlayListEntry* o, DragMode mode, bool pushNext, bool pushPrev, bool canMove) {
            bool changed = false;
            if (mode == DragMode::FadeOut && TakesFadeOut(o)) {
                // Opposite sign to the fade-in: moving the handle right shortens this fade but
                // lengthens that one.
                o->ple_EndOffset -= d;
                changed = true;
            } else if (mode == DragMode::FadeIn && TakesFadeIn(o)) {
                if ((o->ple_Flags & PLE_CROSSFADE_PREV) && o->ple_CrossPoint == o->ple_StartOffset)
                    o->ple_CrossPoint += d;
                o->ple_StartOffset += d;
                changed = true;
            } else if (mode == DragMode::Volume && TakesVolume(o)) {
                // The grabbed object already carries the new volume; the delta plays no part.
                o->ple_Volume = grabbed->ple_Volume;
                changed = true;
            }
            if (pushNext && TakesCrossfade(o)) {
                PlayListEntry* v = NextEntry(o);
                if (IsTransitionObject(v)) {
                    ShiftObjectStart(v, d, project);
                    // A moved start can change the order on the track. The pushes of a previous
                    // object's end below need no such entry, since starts stay put.
                    ResortLater(&resort, v);
                    v = NextEntry(v);
                }
                if (v && v->ple_StartZeit < o->ple_EndZeit) {
                    ShiftObjectStart(v, d, project);
                    v->ple_Flags |= PLE_REDRAW;
                    ResortLater(&resort, v);
                }
                changed = true;
            }
            if (pushPrev && TakesCrossfade(o)) {
                PlayListEntry* v = PrevEntry(o);
                if (IsTransitionObject(v)) {
                    ShiftObjectEnd(v, d, project);
                    v = PrevEntry(v);
                }
                if (v && v->ple_EndZeit > o->ple_StartZeit) {
                    ShiftObjectEnd(v, d, project);
                    v->ple_Flags |= PLE_REDRAW;
                }
                changed = true;
            }
            if (canMove && Eligible(o, OPTION_KEEP_MARKED_IN_MOVES)) {
                ShiftObjectInTime(o, d, project);
                ResortLater(&resort, o);
                changed = true;
            }
            if (changed) {
                o->ple_Flags |= PLE_REDRAW;
                t->si_RedrawTrack = 1;
            }
        });
        // Done after the walk, because Apply finds neighbours through the list order, and
        // relinking in between would give it different ones. An object found on no track is
        // skipped.
        for (PlayListEntry* o : resort)
            if (SampleInfo* t = FindTrackOfObjectInProjekt(project, o)) {
                // Held until the end of this block, so removal and reinsertion happen under one
                // lock.
                CListAccess lock;
                RemoveNode(o, &t->si_PlayListEntryCount, -2);
                // The old links are dropped before the object is inserted again.
                o->succ = o->pred = nullptr;
                InsertObjectSorted(o, t, true);
            }
    }
};

} // namespace

// Writes the narrowed delta back to d and returns true when it differs from the one asked for.
// With constrainOnly no fade, volume or position is changed. False also for null arguments.
bool DragFadesAndVolume(ProjektInfo* p, PlayListEntry* grabbed, const PlayListEntry& copy, int32_t* d, uint32_t options,
                        bool constrainOnly)
{
    if (!p || !grabbed || !d)
        return false;
    const FadeDrag drag{p, grabbed, copy, options, IsMouseModeFlagSet(0x600, p)};
    const int32_t wanted = *d;
    drag.Constrain(d);
    // A volume drag has to be applied even at delta 0, as its value comes from the grabbed object.
    if (!constrainOnly && (*d != 0 || CurrentDragMode() == DragMode::Volume))
        drag.Apply(*d);
    return *d != wanted;
}

// ---- the selection around a drag ---------------------------------------------------------

bool SkipsLinkedSearch(const PlayListEntry* o)
{
    // True for null also protects PrepareDragSelection, which reads the grabbed object's start
    // only after this test.
    if (!o)
        return true;
    if (ObjectMediaFlags(o) & (MF_EFFECT | MF_TITLE))
        return true;
    if (IsTransitionVideo(o))
        return true;
    return o->ple_SelectFlags & SELECT_NO_LINKED_SEARCH;
}

void PrepareDragSelection(ProjektInfo* p, PlayListEntry* grabbed, int32_t, int32_t trackIndex, uint32_t)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t)) {
            // Marks are taken from the selection as it stands now. Transitions selected further
            // down stay unmarked by this call, and UpdateDragModeForObject tells them apart by
            // that.
            o->ple_Flags3 &= ~PLE3_LINKED_MARK;
            if (o->ple_Flags & PLE_SELECTED)
                o->ple_Flags |= PLE_RIPPLE_MARK;
        }
    const DragMode mode = CurrentDragMode();
    if (mode == DragMode::TrimStart || mode == DragMode::TrimEnd)
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t)) {
                if (!IsTransitionObject(o))
                    continue;
                // Picks the transition on the side being trimmed: in front of a marked object for
                // its start, behind it for its end. This relies on the marks of the loop above
                // being complete.
                PlayListEntry* beside = mode == DragMode::TrimStart ? NextEntry(o) : PrevEntry(o);
                if (IsDragMember(beside) && !IsTransitionObject(beside))
                    o->ple_Flags |= PLE_SELECTED;
            }
    if (IsMouseModeFlagSet(0x600, p) && (mode == DragMode::Move || mode == DragMode::ShiftContent) &&
        !SkipsLinkedSearch(grabbed)) {
        MarkLinkedObjects(p, grabbed, trackIndex);
        SelectMarkedObjectsFrom(p, grabbed->ple_StartZeit);
    }
}

// Checks crossfade flags against the real positions. A flagged side that overlaps its neighbour
// also gets the overlap mark; one that does not loses its flag. Touching is no overlap: a
// neighbour ending at 1000 does not crossfade with an object starting at 1000.
void MarkCrossfadeOffsets(ProjektInfo* p)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o = GetFirstTrackObject(t); o; o = GetNextTrackObject(o)) {
            if (o->ple_Flags & PLE_CROSSFADE_PREV) {
                PlayListEntry* before = GetPrevTrackObject(o);
                if (before && before->ple_EndZeit > o->ple_StartZeit)
                    o->ple_Flags3 |= PLE3_OVERLAP_PREV;
                else
                    o->ple_Flags &= ~PLE_CROSSFADE_PREV;
            }
            if (o->ple_Flags & PLE_CROSSFADE_NEXT) {
                PlayListEntry* after = GetNextTrackObject(o);
                if (after && after->ple_StartZeit < o->ple_EndZeit)
                    o->ple_Flags3 |= PLE3_OVERLAP_NEXT;
                else
                    o->ple_Flags &= ~PLE_CROSSFADE_NEXT;
            }
        }
}

// Makes the temporary fade lengths permanent on crossfaded sides and clears the marks set by
// MarkCrossfadeOffsets.
void CommitTemporaryOverlaps(ProjektInfo* p)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p)) {
        // Runs before the copying, so the flags and temporary values it leaves behind are the ones
        // committed.
        GetViewServices().UpdateTrackOverlaps(p, t);
        for (PlayListEntry* o : ObjectsOf(t)) {
            o->ple_Flags3 &= ~(PLE3_OVERLAP_NEXT | PLE3_OVERLAP_PREV);
            // Transitions carry no crossfade flags of their own, and their offsets stay untouched.
            if (IsTransitionObject(o)) {
                o->ple_Flags &= ~(PLE_CROSSFADE_NEXT | PLE_CROSSFADE_PREV);
                continue;
            }
            // Only flagged sides are copied; an ordinary fade keeps its length whatever the
            // temporary field holds.
            if (o->ple_Flags & PLE_CROSSFADE_PREV)
                o->ple_StartOffset = o->ple_TempStartOffset;
            if (o->ple_Flags & PLE_CROSSFADE_NEXT) {
                o->ple_EndOffset = o->ple_TempEndOffset;
                // The end position is committed as well as the fade length, unlike on the start
                // side, where the position stays.
                o->ple_EndZeit = o->ple_TempEndZeit;
            }
        }
    }
}
