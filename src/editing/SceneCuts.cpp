/*
 * Cuts playlist objects at a time and removes what the cut separates, closing the gap on the
 * timeline. Selection flags carry the work from step to step: SplitObjectsAt can leave just one
 * side of the cut selected, and TrimSceneAt then deletes the selection and shifts later objects
 * left. In storyboard drawing the deletion goes to the view services instead. RunSceneCutCommand
 * maps command numbers onto these functions and adds the redraw and the undo snapshot.
 */
#include "editing/SceneCuts.h"

#include "editing/EditingServices.h"
#include "editing/MakeRoom.h"
#include "editing/ObjectClipboard.h"

#include "audio/Mixer.h"
#include "listeners/ProgramNotify.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

namespace {

bool IsStoryboardDrawn(ProjektInfo* p) { return GetViewServices().IsStoryboardDrawMode(p->pi_DrawMode); }

// With required 0 the flag test passes for every object. Both ends count, so with objects at 0 to
// 100 and 100 to 200 on a track, time 100 yields the one listed first. The track is written on a
// hit only, so callers preset it.
PlayListEntry* FindObjectWhere(ProjektInfo* p, int32_t time, SampleInfo** track, uint32_t required)
{
    if (!p)
        return nullptr;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & required) == required && o->ple_StartZeit <= time && time <= o->ple_TempEndZeit) {
                if (track)
                    *track = t;
                return o;
            }
    return nullptr;
}

// Both ends are excluded so that a cut makes no empty piece: an object from 100 to 200 can be cut
// at 150 but not at 100.
bool SpansStrictly(const PlayListEntry* o, int32_t time) { return o->ple_StartZeit < time && time < o->ple_EndZeit; }

// Without the views' overlap rules the objects keep their plain times.
void UpdateOverlaps(ProjektInfo* p, SampleInfo* track)
{
    if (GetViewServices().UpdateTrackOverlaps)
        GetViewServices().UpdateTrackOverlaps(p, track);
    else
        UpdateTrackOverlapsForMix(p, track);
}

} // namespace

PlayListEntry* FindObjectAt(ProjektInfo* p, int32_t time, SampleInfo** track)
{
    return FindObjectWhere(p, time, track, 0);
}

PlayListEntry* FindSelectedObjectAt(ProjektInfo* p, int32_t time, SampleInfo** track)
{
    return FindObjectWhere(p, time, track, PLE_SELECTED);
}

bool SplitObjectsAt(ProjektInfo* p, int32_t time, uint32_t flags)
{
    if (!p)
        return false;
    const int32_t selected = CountSelectedObjectsAt(p, time, true);
    const bool deselect = flags & (SPLIT_DESELECT_LEFT | SPLIT_DESELECT_RIGHT);
    // Selections elsewhere could otherwise survive the split and be deleted along with the trimmed
    // part.
    if (selected == 0 && deselect)
        DeselectObjectsInRange(p, 0, ENDLESS);
    bool split = false;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!SpansStrictly(o, time) || (selected > 0 && !(o->ple_Flags & PLE_SELECTED)))
                continue;
            PlayListEntry* right = SplitObjectAt(o, time);
            if (!right)
                continue;
            split = true;
            if (deselect || selected > 0) {
                // Both halves are selected first, so that the range deselection below can leave
                // just one side marked.
                o->ple_Flags |= PLE_SELECTED | PLE_REDRAW;
                right->ple_Flags |= PLE_SELECTED | PLE_REDRAW;
            }
        }
    if (!split)
        return false;
    RegroupObjectsFrom(p, time);
    // With flags 0 and a selection at the time, the left side is deselected and the right pieces
    // stay selected; with flags 0 and no such selection, the flags are left alone.
    if (flags & SPLIT_DESELECT_RIGHT)
        DeselectObjectsInRange(p, time, p->pi_Size);
    else if ((flags & SPLIT_DESELECT_LEFT) || selected > 0)
        DeselectObjectsInRange(p, 0, time);
    SetCurrentObject(p, nullptr, false);
    MarkProjektChanged(p, __FILE__, __LINE__);
    NotifyObjectEvent(p, FindFirstSelectedObject(p), ObjectEvent::CurrentChanged);
    return true;
}

bool SplitObjectsAtCursor(ProjektInfo* p, uint32_t flags)
{
    return p && SplitObjectsAt(p, GetSnappedPlayCursor(p), flags);
}

// Stops at the first failure but keeps the splits already made. The result is also 1 when no
// selected object spans the time.
int SplitSelectedObjectsAt(ProjektInfo* p, int32_t time)
{
    if (!p)
        return 0;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && SpansStrictly(o, time) && !SplitPlayListEntry(t, o, time))
                return 0;
    return 1;
}

int TrimSceneAt(ProjektInfo* p, int32_t time, bool keepRight)
{
    if (!p)
        return 0;
    // The side that stays selected is the side removed: keepRight true deselects the left, so the
    // part after the time goes.
    const uint32_t flags = keepRight ? SPLIT_DESELECT_LEFT : SPLIT_DESELECT_RIGHT;
    if (IsStoryboardDrawn(p)) {
        SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        PlayListEntry* scene = first ? FindFirstVisibleObjectIn(first, time, time) : nullptr;
        if (!scene)
            return 0;
        DeselectObjectsInRange(p, 0, ENDLESS);
        // SplitObjectsAt restricts itself to selected objects once it finds one at the time, so
        // this mark keeps the cut off unrelated tracks.
        SetPartnerFlags(p, scene, PLE_SELECTED, false);
        if (!SplitObjectsAt(p, time, flags))
            return 0;
        GetViewServices().StoryboardDeleteSelection(p);
        return 1;
    }
    SampleInfo* track = nullptr;
    // The selection state must be read before the split, which rewrites it.
    PlayListEntry* r = FindObjectAt(p, time, &track);
    const bool anySelected = FindSelectedObjectAt(p, time) != nullptr;
    const bool rSelected = r && (r->ple_Flags & PLE_SELECTED);
    if (!SplitObjectsAt(p, time, flags))
        return 0;
    int32_t length = 0;
    // The gap is closed only if nothing was selected at the time or the object found first was
    // itself selected. Otherwise length stays 0 and the trim ends with the removal.
    if (!anySelected || rSelected) {
        SampleInfo* t = nullptr;
        if (PlayListEntry* o = FindFirstSelectedObjectAndTrack(p, &t)) {
            // Refreshes the temporary end that the length is taken from. Without overlaps, cutting
            // 100 to 1000 at 400 gives 300 for a start trim and 600 for an end trim.
            UpdateOverlaps(p, t);
            length = o->ple_TempEndZeit - o->ple_StartZeit;
        }
    }
    const int removed = RemoveObjectsBySelection(p, 2);
    if (length == 0)
        return removed;
    TrackRange range{-1, -1};
    if (rSelected) {
        range.first = range.last = GetProjektTrackIndex(p, track);
        if (FindAudioPartnerBelow(p, r))
            ++range.last;
    }
    const HRESULT shifted = MoveObjectsFrom(p, time, -length, rSelected, range);
    if (!keepRight) {
        // The cut point itself moves left in a start trim, so the marker follows: standing at 400
        // with a length of 300, it lands on 100.
        MoveCursorEntryBy(p, FindStartMarker(p), -length, 1.0, 0, 0);
        return removed;
    }
    // The low byte is forced to 1, so the result is nonzero whatever the move returned.
    return int((shifted & ~0xFF) | 1);
}

int TrimSceneStart(ProjektInfo* p, int32_t time) { return TrimSceneAt(p, time, false); }
int TrimSceneEnd(ProjektInfo* p, int32_t time) { return TrimSceneAt(p, time, true); }

bool RunSceneCutCommand(ProjektInfo* p, int32_t command)
{
    if (!p)
        return false;
    switch (command) {
    case ID_CUT_SCENE: SplitObjectsAtCursor(p, 0); break;
    case ID_TRIM_SCENE_START: TrimSceneStart(p, GetSnappedPlayCursor(p)); break;
    case ID_TRIM_SCENE_END: TrimSceneEnd(p, GetSnappedPlayCursor(p)); break;
    case ID_RIPPLE_DELETE: RippleDeleteSelected(p); break;
    default: return false;
    }
    // Reached by every known command, even one that cut nothing: true means recognised, not
    // changed.
    GetViewServices().RedrawArrangement(p, 0);
    CreateUndoProjekt(p);
    return true;
}

void RemoveObjectAndCloseGap(PlayListEntry* o, PlayListEntry** next, int32_t* remaining, SampleInfo* track,
                             ProjektInfo* p)
{
    if (!o || !track || !p)
        return;
    UpdateCrossfadeFlags(p, false);
    // Both times are taken while the object is still in the list. For an object from 100 to 300
    // with the next at 350, everything from 350 on moves by -250 and the next lands on 100.
    const int32_t from = o->ple_StartZeit;
    PlayListEntry* following = NextEntry(o);
    const int32_t to = following ? following->ple_StartZeit : o->ple_EndZeit;
    RemoveObjectWithFollower(track, o, next, remaining);
    track->si_RedrawTrack = 1;
    MoveObjectsFrom(p, to, -(to - from), true, TrackRange{-1, -1});
}

int RippleDeleteSelected(ProjektInfo* p)
{
    if (!p)
        return 0;
    if (IsStoryboardDrawn(p)) {
        GetViewServices().StoryboardDeleteSelection(p);
        return 0;
    }
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    if (!first)
        return 0;
    int32_t start = -1;
    if (!FindFirstSelectedObject(p)) {
        UpdateOverlaps(p, first);
        const int32_t cursor = GetViewServices().GetPlayCursorPos(p);
        // Searched from the end of the list, so where objects overlap under the cursor the later
        // entry wins.
        for (PlayListEntry* o = LastEntry<PlayListEntry>(&first->si_PlayListEntryList); o; o = PrevEntry(o))
            if (o->ple_StartZeit <= cursor && cursor < o->ple_TempEndZeit) {
                start = o->ple_StartZeit;
                SetGroupFlags(p, o, PLE_SELECTED);
                break;
            }
    }
    if (!FindFirstSelectedObject(p))
        return 0;
    for (SampleInfo* t : TracksOf(p))
        if (t != first)
            TrackObjectOp(p, t, 0, 0, TOP_REMOVE_SELECTED);
    for (PlayListEntry* o = FirstEntry<PlayListEntry>(&first->si_PlayListEntryList); o;) {
        if (!(o->ple_Flags & PLE_SELECTED)) {
            o = NextEntry(o);
            continue;
        }
        // Kept from the first removal only, since later objects have shifted by then: with 100 to
        // 200 and 200 to 300 selected, both go at 100 and the marker is set there.
        if (start == -1)
            start = o->ple_StartZeit;
        UpdateOverlaps(p, first);
        PlayListEntry* next = nullptr;
        // The object is gone after this call, so the walk continues from the entry handed back in
        // next.
        RemoveObjectAndCloseGap(o, &next, nullptr, first, p);
        o = next;
    }
    const int result = UpdateProjektEndAndRange(p, false, true, true);
    if (start != -1)
        MoveCursorEntry(p, FindStartMarker(p), start, 0, 0, nullptr);
    return result;
}
