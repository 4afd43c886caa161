/*
 * Carries objects between an arrangement and the clipboard, which is a project of its own, and
 * duplicates objects in place. Copy and cut measure the selection, make a clipboard project of
 * that length and fill it track by track with times counted from the selection's start; paste adds
 * the cursor position back on. Tracks are paired by their order in the two lists, and the walk
 * ends with the shorter list. Cut, paste and duplicate take their undo copy after the change, so
 * new steps belong before that call.
 */
#include "editing/ObjectClipboard.h"

#include "editing/ProjectLookups.h"
#include "projectfiles/SampleRateAdaptation.h"

#include "import/FileKinds.h"

#include "core/List.h"
#include "core/UiSink.h"
#include "listeners/ProgramNotify.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectCopy.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <vector>

namespace {

// Copies the markers and ranges of [from, to] into a clipboard, which then
// starts with an empty block and reset views.
void FinishClipboard(ProjektInfo* project, ProjektInfo* clip, int32_t from, int32_t to)
{
    CopyMarkersInRange(project, clip, from, to);
    CopyRangesInRange(project, clip, from, to);
    clip->RangeInfo.ri_Left = clip->RangeInfo.ri_Right = 0;
    GetViewServices().ResetTrackObjectStates(clip);
}

// Collects one span over the tracks, since GetSelectionBounds widens the same two values each
// time: objects at 1000 to 3000 and 2000 to 5000 give 1000 to 5000. After false the values are
// just the starting ones and describe no span.
bool SelectionBoundsOf(ProjektInfo* project, int32_t* start, int32_t* end)
{
    // From the far end: a project length not yet brought up to date must
    // not become the start.
    *start = ENDLESS;
    *end = 0;
    int32_t count = 0;
    for (SampleInfo* t : TracksOf(project))
        count += GetSelectionBounds(t, start, end);
    return count > 0;
}

// The clipboard of a project's kind, or the message why there is none.
ProjektInfo* ClipboardToPasteInto(ProjektInfo* project)
{
    ProjektInfo* clip = GetClipboardProject(project->pi_Kind == PROJEKT_KIND_VIP ? 2 : 1);
    if (!clip) {
        ShowMessageId(1521, 0);
        return nullptr;
    }
    // Pasting the clipboard into itself would add objects to the very lists being read.
    if (clip == project) {
        ShowMessageId(1504, 0);
        return nullptr;
    }
    return clip;
}

} // namespace

int32_t SnapInCurrentView(ProjektInfo* project, int32_t position)
{
    return GetViewServices().SnapPositionInCurrentView(project, position, 0.0, 6);
}

int32_t GetSnappedPlayCursor(ProjektInfo* project)
{
    const int32_t cursor = GetViewServices().GetPlayCursorPos(project);
    return SnapInCurrentView(project, cursor);
}

// Copies an object with times counted from `from` and trims what lies outside the range. With
// range 1000 to 5000, an object at 400 to 6000 playing samples 0 to 5600 becomes 0 to 4000 playing
// 600 to 4600, so what remains keeps its place in time.
PlayListEntry* CopyClippedObject(SampleInfo* source, SampleInfo* target, PlayListEntry* object, PlayListEntry* after,
                                 int32_t from, int32_t to, uint32_t mode)
{
    if (!target || !object)
        return nullptr;
    PlayListEntry* copy = CopyObjectIntoTrack(target, object, after, mode);
    if (!copy)
        return nullptr;
    // A reversed object plays its samples backwards, so its left edge belongs to the end sample.
    // In the example above the reversed copy plays 1000 to 5000 instead.
    const bool reversed = SFXIsActive(object, FX_REVERSE);
    copy->ple_StartZeit = object->ple_StartZeit - from;
    copy->ple_EndZeit = object->ple_EndZeit - from;
    if (copy->ple_StartZeit < 0) {
        const int32_t cut = -copy->ple_StartZeit;
        copy->ple_StartZeit = 0;
        if (reversed)
            copy->ple_EndSample -= cut;
        else
            copy->ple_StartSample += cut;
    }
    if (copy->ple_EndZeit > to - from) {
        const int32_t cut = copy->ple_EndZeit - (to - from);
        copy->ple_EndZeit = to - from;
        if (reversed)
            copy->ple_StartSample += cut;
        else
            copy->ple_EndSample -= cut;
    }
    // Keeps the two offsets together within the trimmed length, the start offset going first:
    // length 100 with offsets 80 and 50 gives 80 and 20.
    const int32_t length = copy->ple_EndZeit - copy->ple_StartZeit;
    copy->ple_StartOffset = std::min(copy->ple_StartOffset, length);
    copy->ple_EndOffset = std::min(copy->ple_EndOffset, length - copy->ple_StartOffset);
    ProjektInfo* arrangement = FindVIPOfTrack(target);
    if (!arrangement)
        arrangement = FindVIPOfTrack(source);
    // The trims above moved sample positions one for one with the timeline; the time factor is
    // handed on here for objects that are stretched.
    RepairStretchConsistency(arrangement, copy, GetPlayListEntryTimeFactor(copy, 256));
    return copy;
}

// Takes the object whole, without trimming, and adds shift to its times, unlike MoveObjectToTrack,
// which subtracts it. The copy gets an object number of its own, so that it can be told from the
// original.
PlayListEntry* InsertObjectCopy(SampleInfo* target, PlayListEntry* object, PlayListEntry* after, int32_t shift)
{
    if (!target || !object)
        return nullptr;
    PlayListEntry* copy = CopyObjectIntoTrack(target, object, after, OBJECT_COPY_WHOLE);
    if (!copy)
        return nullptr;
    copy->ple_StartZeit += shift;
    copy->ple_EndZeit += shift;
    copy->ple_TempEndZeit = copy->ple_EndZeit;
    copy->ple_ObjectNumber = FindUnusedObjectId();
    // Pasted into an arrangement of another sample rate: its positions
    // are counted anew at that rate.
    AdaptCopiedObject(object, copy);
    return copy;
}

// Searches from the tail for the last object that does not start after the new one, which keeps
// the track in time order. With starts 0, 500 and 900, a new start of 500 goes behind the existing
// 500.
PlayListEntry* InsertObjectCopyAt(SampleInfo* target, PlayListEntry* object, int32_t shift)
{
    if (!target || !object)
        return nullptr;
    PlayListEntry* after = LastEntry<PlayListEntry>(&target->si_PlayListEntryList);
    while (after && after->ple_StartZeit > shift + object->ple_StartZeit)
        after = PrevEntry(after);
    return InsertObjectCopy(target, object, after, shift);
}

// Finds the place anew for each object, so the copies can fall between objects already in the
// track. A copy that fails is passed over and the rest still follow.
void InsertTrackObjectsAt(SampleInfo* source, SampleInfo* target, int32_t shift)
{
    if (!source || !target)
        return;
    for (PlayListEntry* o : ObjectsOf(source))
        InsertObjectCopyAt(target, o, shift);
}

// Here `from` is the shift, and `to` serves only to find the place: the copies go as one run, in
// source order, behind the last object that starts before `to`. The first failure ends the run,
// and copies already made stay.
int InsertTrackObjectsAfter(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to)
{
    if (!source || !target)
        return 0;
    PlayListEntry* after = LastEntry<PlayListEntry>(&target->si_PlayListEntryList);
    while (after && after->ple_StartZeit >= to)
        after = PrevEntry(after);
    for (PlayListEntry* o : ObjectsOf(source)) {
        after = InsertObjectCopy(target, o, after, from);
        if (!after)
            return 0;
    }
    return 1;
}

namespace {

int CopyTrackRangeWhere(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to, uint32_t mode,
                        bool selectedOnly)
{
    if (!source || !target)
        return 0;
    // An empty target gives null here, and each copy then goes behind the one before it, which
    // keeps the source's order.
    PlayListEntry* after = FirstEntry<PlayListEntry>(&target->si_PlayListEntryList);
    for (PlayListEntry* o : ObjectsOf(source)) {
        // Both ends count as inside: an object that merely touches the range is taken too, with a
        // length of 0 after trimming.
        if (o->ple_StartZeit > to || o->ple_EndZeit < from || (selectedOnly && !(o->ple_Flags & PLE_SELECTED)))
            continue;
        after = CopyClippedObject(source, target, o, after, from, to, mode);
        if (!after)
            return 0;
    }
    return 1;
}

} // namespace

int CopyTrackRange(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to, uint32_t mode)
{
    return CopyTrackRangeWhere(source, target, from, to, mode, false);
}

int CopySelectedTrackObjects(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to)
{
    return CopyTrackRangeWhere(source, target, from, to, OBJECT_COPY_CLIPBOARD, true);
}

// Relinks the object itself, so it keeps its number, flags and sample positions. It goes to the
// target's tail; order is kept because MoveSelectedObjectsToTrack walks the source from its head.
void MoveObjectToTrack(SampleInfo* source, SampleInfo* target, PlayListEntry* object, int32_t shift)
{
    if (!source || !target || !object)
        return;
    RemoveNode(object, &source->si_PlayListEntryCount, 0);
    AddTailNode(&target->si_PlayListEntryList, object, &target->si_PlayListEntryCount, 0);
    object->ple_StartZeit -= shift;
    object->ple_EndZeit -= shift;
    object->ple_TempEndZeit = object->ple_EndZeit;
}

void MoveSelectedObjectsToTrack(SampleInfo* source, SampleInfo* target, int32_t shift)
{
    if (!source || !target)
        return;
    // A moved object is linked into the target: the next one is taken first.
    for (PlayListEntry *o = FirstEntry<PlayListEntry>(&source->si_PlayListEntryList), *next; o; o = next) {
        next = NextEntry(o);
        if (o->ple_Flags & PLE_SELECTED)
            MoveObjectToTrack(source, target, o, shift);
    }
}

// Widens the bounds it is given instead of setting them, so the caller has to start them at
// opposite extremes. A track without selected objects leaves them alone.
int32_t GetSelectionBounds(SampleInfo* track, int32_t* start, int32_t* end)
{
    int32_t count = 0;
    if (!track || !start || !end)
        return 0;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_Flags & PLE_SELECTED) {
            *start = std::min(*start, o->ple_StartZeit);
            *end = std::max(*end, o->ple_EndZeit);
            ++count;
        }
    return count;
}

int32_t GetLongestSelectedLength(ProjektInfo* project)
{
    int32_t longest = 0;
    if (!project)
        return 0;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                longest = std::max(longest, o->ple_EndZeit - o->ple_StartZeit);
    return longest;
}

void CopySelectedObjectsToClipboard(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    if (GetClipboardProject(2) == project) {
        ShowMessageId(1502, 0);
        return;
    }
    int32_t start, end;
    if (!SelectionBoundsOf(project, &start, &end))
        return;
    // The clipboard is as long as the span measured, so none of the selected objects is trimmed.
    ProjektInfo* clip = CreateClipboardProject(project, end - start);
    if (!clip) {
        ShowMessageId(1521, 0);
        return;
    }
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    for (SampleInfo* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t && c;
         t = NextEntry(t), c = NextEntry(c))
        CopySelectedTrackObjects(t, c, start, end);
    FinishClipboard(project, clip, start, end);
    MarkProjektChanged(project, __FILE__, __LINE__);
    NotifyProjectEvent(clip, project, ProjectEvent::CopiedToClipboard, 0);
}

// Moves the objects out of the arrangement, where copying makes new ones. The span has to be
// measured before that, while the objects are still in their tracks.
int CutSelectedObjectsToClipboard(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    if (GetClipboardProject(2) == project) {
        ShowMessageId(1503, 0);
        return 0;
    }
    int32_t start, end;
    if (!SelectionBoundsOf(project, &start, &end))
        return 0;
    ProjektInfo* clip = CreateClipboardProject(project, end - start);
    if (!clip) {
        ShowMessageId(1521, 0);
        return 0;
    }
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    for (SampleInfo* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t && c;
         t = NextEntry(t), c = NextEntry(c))
        MoveSelectedObjectsToTrack(t, c, start);
    FinishClipboard(project, clip, start, end);
    GetViewServices().RedrawArrangement(project, 0);
    MarkProjektChanged(project, __FILE__, __LINE__);
    NotifyProjectEvent(clip, project, ProjectEvent::CutToClipboard, 0);
    CreateUndoProjekt(project);
    return 1;
}

bool ClipboardOverlapsObjects(ProjektInfo* project, ProjektInfo* clip, int32_t position)
{
    if (!project || !clip)
        return false;
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    for (SampleInfo* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t && c;
         t = NextEntry(t), c = NextEntry(c))
        for (PlayListEntry* n : ObjectsOf(c)) {
            const int32_t start = n->ple_StartZeit + position;
            // The end is exclusive: against an object at 1000 to 2000, a start of 1000 is a hit
            // and one of 2000 is not.
            for (PlayListEntry* o : ObjectsOf(t))
                if (start >= o->ple_StartZeit && start < o->ple_EndZeit)
                    return true;
        }
    return false;
}

void PasteClipboardTracks(ProjektInfo* project, int32_t position, int32_t firstTrack, ProjektInfo* clip)
{
    if (!project || !clip)
        return;
    // Works on the clipboard project itself and therefore comes before its objects are copied.
    if (clip->pi_Kind == PROJEKT_KIND_VIP)
        RenumberGroupsOfPastedProjekt(clip);
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    // A locked track still uses up its clipboard track, so the objects meant for it are left out
    // and do not slide into the next one.
    for (SampleInfo* t = GetProjektTrackAt(project, firstTrack); t && c; t = NextEntry(t), c = NextEntry(c))
        if (!IsLocked(t))
            InsertTrackObjectsAt(c, t, position);
    UpdateProjektEndAndRange(project, false, true, true);
    MarkProjektChanged(project, __FILE__, __LINE__);
    NotifyProjectEvent(project, clip, ProjectEvent::ObjectsInserted, 0);
}

int PasteObjectsAtCursor(ProjektInfo* project, uint32_t flags)
{
    if (!project)
        return 0;
    ProjektInfo* clip = ClipboardToPasteInto(project);
    if (!clip)
        return 0;
    const int32_t position = GetSnappedPlayCursor(project);
    const int32_t length = clip->pi_Size;
    if (length == 0) {
        ShowMessageId(1522, 0);
        return 0;
    }
    if (ClipboardOverlapsObjects(project, clip, position) && AskTwoButtonsId(3568, 2719, 1583) != 1)
        return 0;
    DeselectObjectsInRange(project, 0, ENDLESS);
    // Read before the paste, which may move the project's end.
    const int32_t oldSize = project->pi_Size;
    PasteClipboardTracks(project, position, 0, clip);
    // The block's right edge stays within the old length: with old size 10000 and clipboard length
    // 5000, a paste at 2000 gives 7000 and one at 8000 gives 10000.
    project->RangeInfo.ri_Right = std::min(oldSize, position + length);
    int result = UpdateProjektEndAndRange(project, false, true, true);
    if (flags & 1)
        CreateUndoProjekt(project);
    if (flags & 2)
        GetViewServices().RedrawArrangement(project, 0);
    return result;
}

// The copy is first linked behind the original, then taken out, shifted and sorted in again,
// because its new start may belong further down the list.
int DuplicateObjectShifted(SampleInfo* track, PlayListEntry* object, int32_t shift)
{
    if (!track || !object)
        return 0;
    PlayListEntry* copy = CopyObjectIntoTrack(track, object, object, OBJECT_COPY_WHOLE);
    if (!copy)
        return 0;
    RemoveNode(copy, &track->si_PlayListEntryCount, 0);
    copy->ple_Group = object->ple_Group;
    copy->ple_PrevGroup = object->ple_PrevGroup;
    object->ple_Flags &= ~(PLE_SELECTED | PLE_SELECTED2);
    // Neither object is selected now. PLE_GROUP_MOVED marks the copy, so that
    // DuplicateSelectedObjects can find and select it once all copies are made.
    copy->ple_Flags = (copy->ple_Flags & ~(PLE_SELECTED | PLE_AUDIO_MARK)) | PLE_GROUP_MOVED;
    copy->ple_StartZeit += shift;
    copy->ple_EndZeit += shift;
    copy->ple_TempEndZeit = copy->ple_EndZeit;
    copy->ple_ObjectNumber = FindUnusedObjectId();
    InsertObjectSorted(copy, track, true);
    return 1;
}

int DuplicateSelectedObjects(ProjektInfo* project)
{
    // One shift serves all objects, so their distances stay the same: with selected lengths of
    // 1000 and 2500 each copy starts 500 later.
    const int32_t longest = GetLongestSelectedLength(project);
    if (!project || FindFirstSelectedObject(project) == nullptr)
        return 0;
    for (SampleInfo* t : TracksOf(project)) {
        // Gathered first, because duplicating clears the selection flag and inserts into the list
        // being walked.
        std::vector<PlayListEntry*> selected;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                selected.push_back(o);
        for (PlayListEntry* o : selected)
            if (!DuplicateObjectShifted(t, o, longest / 5))
                return 0;
    }
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_GROUP_MOVED)
                o->ple_Flags |= PLE_SELECTED;
    MarkProjektChanged(project, __FILE__, __LINE__);
    // Copies carry the group numbers of their originals until this call, which has to run before
    // the undo copy is taken.
    RenumberCollidingGroups(project);
    CreateUndoProjekt(project);
    UpdateProjektEndAndRange(project, false, true, true);
    GetViewServices().RedrawArrangement(project, 0);
    return 1;
}
