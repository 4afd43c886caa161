/*
 * Deletes, extracts, cuts, copies and pastes the marked block for two kinds of project: wave
 * projects, whose sample memory itself is moved, and arrangements, whose objects are split and
 * shifted on their tracks. Track helpers work on half-open ranges [from, to) and split at the
 * bounds first, so whole objects can then be removed or moved. Wave edits first check whether an
 * arrangement plays the affected material, and afterwards shift the source positions of the
 * objects that play moved material. The block commands validate before they change anything, then
 * edit the tracks, set pi_Size, and adjust markers and ranges.
 */
#include "editing/BlockEdit.h"

#include "editing/BlockEditFollow.h"
#include "editing/ObjectClipboard.h"
#include "editing/ProjectLookups.h"
#include "editing/SampleCopy.h"
#include "editing/SourceAudio.h"

#include "import/FileKinds.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "core/List.h"
#include "core/UiSink.h"
#include "listeners/ProgramNotify.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"

#include <algorithm>
#include <vector>

namespace {

// At least 1, so that a channel count of 0 cannot turn every frame position into sample 0.
int64_t Channels(const SampleInfo* s) { return std::max(1, s->si_Channels); }
bool IsWave(const ProjektInfo* p) { return p->pi_Kind == PROJEKT_KIND_WAVE; }
// Arrangements and waves use separate clipboards, so copy and paste in one project kind do not
// touch the other's.
int ClipboardKind(const ProjektInfo* p) { return p->pi_Kind == PROJEKT_KIND_VIP ? 2 : 1; }

// Returns a separate list because callers remove or move the objects, which would disturb a walk
// over the track itself. Only the start counts: an object that begins before the range and reaches
// into it is missed unless the track was split at the bounds first.
std::vector<PlayListEntry*> ObjectsStartingIn(SampleInfo* track, int32_t from, int32_t to)
{
    std::vector<PlayListEntry*> found;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit >= from && o->ple_StartZeit < to)
            found.push_back(o);
    return found;
}

// An object that starts before the position and reaches across it stays where it is, so callers
// split there first. Start and end move together, which keeps the length, and ple_TempEndZeit is
// set to the new end.
void ShiftObjectsFrom(SampleInfo* track, int32_t from, int32_t delta)
{
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit >= from) {
            o->ple_StartZeit += delta;
            o->ple_EndZeit += delta;
            o->ple_TempEndZeit = o->ple_EndZeit;
        }
}

// Afterwards no object crosses either bound. An object from 100 to 500 split at 200 and 300
// becomes 100 to 200, 200 to 300 and 300 to 500.
void SplitTrackAtBoth(SampleInfo* track, int32_t from, int32_t to)
{
    SplitTrackAt(track, from);
    SplitTrackAt(track, to);
}

// The snapped block bounds of a project; false for no project or an empty
// block.
bool SnappedBlock(ProjektInfo* p, int32_t* left, int32_t* right)
{
    if (!p)
        return false;
    *left = SnapInCurrentView(p, p->RangeInfo.ri_Left);
    *right = SnapInCurrentView(p, p->RangeInfo.ri_Right);
    // The bounds are compared after snapping, so a short block whose ends snap to the same point
    // counts as empty. Both outputs are already written then.
    return *left != *right;
}

void FinishSampleEdit(ProjektInfo* p)
{
    GetViewServices().RedrawArrangement(p, 0);
    MarkProjektChanged(p, __FILE__, __LINE__);
    p->pi_DataChanged = 1;
}

// The arrangement clipboard and an unchanged wave clipboard are left alone.
void SaveClipboardIfChanged(ProjektInfo* clip)
{
    if (IsWave(clip) && GetProjektChangeCount(clip) != 0)
        (void)SaveWaveProjektHeader(clip);
}

} // namespace

// Returns 0 for no track or a failed split, and 1 otherwise, also when no object lay across the
// position. Callers here ignore the result.
int SplitTrackAt(SampleInfo* track, int32_t position)
{
    if (!track)
        return 0;
    for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;) {
        // Fetched before the split, which may insert the right piece directly behind this object.
        PlayListEntry* next = NextEntry(o);
        // Strict on both sides: an object that starts or ends exactly at the position is not
        // split, which would give an empty piece.
        if (o->ple_StartZeit < position && position < o->ple_EndZeit) {
            PlayListEntry* right = SplitPlayListEntry(track, o, position);
            if (!right)
                return 0;
            // The right piece lies behind the split point: not visited again.
            while (next && next == right)
                next = NextEntry(next);
        }
        o = next;
    }
    return 1;
}

// An object across the insertion point is divided and its right part moves along. Inserting 200 to
// 260 into an object from 100 to 500 gives 100 to 200 and 260 to 560.
void InsertSpaceInTrack(SampleInfo* track, int32_t from, int32_t to)
{
    if (!track)
        return;
    SplitTrackAt(track, from);
    ShiftObjectsFrom(track, from, to - from);
}

// Removing 200 to 300 from an object that runs from 100 to 500 leaves 100 to 200 and 300 to 500.
// With closeGap the second piece moves down by 100, to 200 to 400; without it the hole stays.
void RemoveTrackRange(SampleInfo* track, int32_t from, int32_t to, bool closeGap)
{
    if (!track)
        return;
    SplitTrackAtBoth(track, from, to);
    for (PlayListEntry* o : ObjectsStartingIn(track, from, to))
        RemovePlayListEntry(track, o);
    if (closeGap)
        ShiftObjectsFrom(track, to, from - to);
}

// Keeps what lies in the range and moves it to the start of the track. With the range 200 to 300,
// an object from 100 to 500 ends up as 0 to 100.
void CropTrackToRange(SampleInfo* track, int32_t from, int32_t to)
{
    if (!track)
        return;
    SplitTrackAtBoth(track, from, to);
    std::vector<PlayListEntry*> outside;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit < from || o->ple_StartZeit >= to)
            outside.push_back(o);
    for (PlayListEntry* o : outside)
        RemovePlayListEntry(track, o);
    // INT32_MIN as the lower bound takes in every object still on the track.
    ShiftObjectsFrom(track, INT32_MIN, -from);
}

// The range is left as a gap in the source track; closing it is up to the caller.
void MoveTrackRangeToTrack(SampleInfo* track, SampleInfo* target, int32_t from, int32_t to)
{
    if (!track || !target)
        return;
    SplitTrackAtBoth(track, from, to);
    for (PlayListEntry* o : ObjectsStartingIn(track, from, to))
        MoveObjectToTrack(track, target, o, from);
}

// Touches only objects on wave file samples whose ple_PI is not the project to keep. Objects
// without a sample, on other media or from the kept project stay whole, which is why this does not
// use SplitTrackAtBoth.
void RemoveTrackRangeOfOtherSources(SampleInfo* track, int32_t from, int32_t to, ProjektInfo* keep)
{
    if (!track)
        return;
    auto ofOthers = [&](const PlayListEntry* o) {
        return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_WAVEFILE) && o->ple_PI != keep;
    };
    // The objects are gathered before splitting because a split adds to the track's list. The pass
    // for the second bound walks the track anew and so sees the pieces made at the first.
    for (int32_t at : {from, to}) {
        std::vector<PlayListEntry*> found;
        for (PlayListEntry* o : ObjectsOf(track))
            if (ofOthers(o) && o->ple_StartZeit < at && at < o->ple_EndZeit)
                found.push_back(o);
        for (PlayListEntry* o : found)
            SplitPlayListEntry(track, o, at);
    }
    for (PlayListEntry* o : ObjectsStartingIn(track, from, to))
        if (ofOthers(o))
            RemovePlayListEntry(track, o);
}

// Objects on MIDI samples survive, but they too are split at both bounds. Objects without a sample
// are removed.
void RemoveUnprotectedTrackRange(SampleInfo* track, int32_t from, int32_t to)
{
    if (!track)
        return;
    SplitTrackAtBoth(track, from, to);
    for (PlayListEntry* o : ObjectsStartingIn(track, from, to))
        if (!(o->ple_SI && (o->ple_SI->si_MediaFlags & MF_MIDI)))
            RemovePlayListEntry(track, o);
}

// An object on a muted track gives false wherever it lies, while an empty muted track does not
// matter. No project, or one without objects, gives true.
bool AreAllObjectsInRange(ProjektInfo* project, int32_t from, int32_t to)
{
    if (!project)
        return true;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((t->si_Flags & SI_MUTED) || o->ple_StartZeit < from || o->ple_EndZeit > to)
                return false;
    return true;
}

// The length is given in frames and multiplied by each track's own channel count, so mono and
// stereo tracks end at the same time.
void SetAllSampleSizes(ProjektInfo* project, int64_t frames)
{
    if (!project)
        return;
    for (SampleInfo* s : TracksOf(project))
        SetSampleSize(project, s, frames * Channels(s));
    project->pi_DataChanged = 1;
}

// Removing 100 to 300 gives a shift of -200 for objects playing from 300 on: one that plays 500 to
// 900 then plays 300 to 700. Inserting 100 to 300 gives +200 for those playing from 100 on. Only
// the source positions change; the objects keep their place on their tracks. The result is 0 in
// every case.
int ShiftSampleReferences(SampleInfo* sample, int32_t a, int32_t b, bool remove)
{
    if (!sample || !SampleBase)
        return 0;
    // Removing [a, b) moves the material behind b down to a; inserting at a
    // moves the material from a on up to b. The objects playing moved
    // material follow it; none straddles the edge, as the edits refuse a
    // range in use.
    const int32_t shift = remove ? a - b : b - a;
    const int32_t moved = remove ? b : a;
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip)) {
        bool changed = false;
        for (SampleInfo* t : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_SI == sample && o->ple_StartSample >= moved) {
                    o->ple_StartSample += shift;
                    o->ple_EndSample += shift;
                    changed = true;
                }
        // Its undo copies hold the old source positions.
        if (changed)
            DeleteAllUndoProjekte(vip);
    }
    return 0;
}

// Does nothing for arrangements, so callers need not check the kind. Samples without users are
// skipped, which saves a walk through all arrangements.
int ShiftProjektSampleReferences(ProjektInfo* project, int32_t a, int32_t b, bool remove)
{
    if (project && IsWave(project))
        for (SampleInfo* s : TracksOf(project))
            if (s->si_Users > 0)
                ShiftSampleReferences(s, a, b, remove);
    return 0;
}

// Looks through every arrangement in the sample base, not just the current one. Ranges that merely
// touch do not count. With equal bounds it asks whether a point lies strictly inside an object's
// material: 500 is in use by 400 to 600, but not by 500 to 900.
bool IsSampleRangeInUse(SampleInfo* sample, int32_t from, int32_t to)
{
    if (!sample || !SampleBase)
        return false;
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip))
        for (SampleInfo* t : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_SI == sample && o->ple_StartSample < to && from < o->ple_EndSample)
                    return true;
    return false;
}

bool IsProjektRangeInUse(ProjektInfo* project, int32_t from, int32_t to)
{
    if (!project)
        return false;
    for (SampleInfo* s : TracksOf(project))
        if (s->si_Users > 0 && IsSampleRangeInUse(s, from, to))
            return true;
    return false;
}

// For a wave, the material behind the block is copied down and the samples are shortened; in an
// arrangement the objects are removed and the gap is closed. Also the second half of a cut, where
// textId selects the text for the copy.
int DeleteBlock(ProjektInfo* p, UINT textId)
{
    int32_t left, right;
    if (!SnappedBlock(p, &left, &right))
        return 0;
    // Checked before anything changes, as an arrangement playing this material would lose it.
    if (IsWave(p) && IsProjektRangeInUse(p, left, right)) {
        ShowMessageId(1605, 0);
        return 0;
    }
    // Both bounds are clipped to this length below: in a movie of 1000 with a block from 800 to
    // 1200, only 200 go and 800 remain.
    const int32_t oldSize = p->pi_Size;
    // Markers may stand past the end (a new movie's do): only the part of
    // the block the movie holds shortens it, so its length never goes below 0.
    const int32_t newSize = oldSize - (std::min(right, oldSize) - std::min(left, oldSize));
    bool locked = false;
    for (SampleInfo* t : TracksOf(p)) {
        if (IsWave(p)) {
            const int64_t c = Channels(t);
            MarkPagesDirty(t, int32_t(left * c), int32_t(right * c));
            CopySampleMem(t, t, right * c, left * c, int64_t(oldSize - right) * c, textId);
            // Shortened only after the copy, because the material moved down comes from the end
            // that is cut off here.
            SetSampleSize(p, t, newSize * c);
            ShiftSampleReferences(t, left, right, true);
        } else if (IsLocked(t)) {
            locked = true;
        } else {
            RemoveTrackRange(t, left, right, true);
        }
    }
    // The objects of a locked track stay where they are, so a single locked track keeps the whole
    // project at its old length.
    p->pi_Size = locked ? oldSize : newSize;
    AdjustAfterBlockEdit(p, oldSize, left, right, BlockEditKind::Delete);
    RenumberCollidingGroups(p);
    // Taken after the size, markers and groups are settled, so that the snapshot holds the
    // finished state.
    CreateUndoProjekt(p);
    FinishSampleEdit(p);
    (void)SaveWaveProjektHeader(p);
    return 1;
}

int ExtractBlock(ProjektInfo* p)
{
    int32_t left, right;
    if (!SnappedBlock(p, &left, &right))
        return 0;
    const int32_t oldSize = p->pi_Size;
    if (IsWave(p)) {
        // Everything outside the block is lost, so both sides are checked, each with its own
        // message, before any track is touched.
        if (IsProjektRangeInUse(p, 0, left)) {
            ShowMessageId(1604, 0);
            return 0;
        }
        if (IsProjektRangeInUse(p, right, oldSize)) {
            ShowMessageId(1603, 0);
            return 0;
        }
    }
    if (left >= 0)
        for (SampleInfo* t : TracksOf(p)) {
            if (IsWave(p)) {
                const int64_t c = Channels(t);
                MarkPagesDirty(t, 0, int32_t(left * c));
                CopySampleMem(t, t, left * c, 0, int64_t(right - left) * c, 1590);
                SetSampleSize(p, t, int64_t(right - left) * c);
                // Only the removal of the part before the block moves material: what was at left
                // is now at 0. Cutting off the end shifts nothing.
                ShiftSampleReferences(t, 0, left, true);
            } else {
                CropTrackToRange(t, left, right);
            }
        }
    p->pi_Size = right - left;
    AdjustAfterBlockEdit(p, oldSize, left, right, BlockEditKind::Extract);
    // The kept block now fills the project from 0, and the range follows it.
    p->RangeInfo.ri_Left = 0;
    p->RangeInfo.ri_Right = right - left;
    FinishSampleEdit(p);
    CreateUndoProjekt(p);
    return 0;
}

// Takes the block from the start and end markers, whereas delete, extract and cut read RangeInfo.
// The source project's tracks are not changed.
int CopyBlockToClipboard(ProjektInfo* p)
{
    if (!p)
        return 0;
    const int32_t left = SnapInCurrentView(p, GetStartMarkerPosition(p));
    const int32_t right = SnapInCurrentView(p, GetEndMarkerPosition(p));
    if (left == right)
        return 0;
    if (GetClipboardProject(ClipboardKind(p)) == p) {
        ShowMessageId(1502, 0);
        return 0;
    }
    ProjektInfo* clip = CreateClipboardProject(p, right - left);
    if (!clip) {
        ShowMessageId(1521, 0);
        return 0;
    }
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    // Both track lists advance together, also past a locked track, so the material keeps its track
    // position and the locked track's counterpart receives nothing. The walk ends with the shorter
    // list.
    for (SampleInfo* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t && c; t = NextEntry(t), c = NextEntry(c)) {
        if (IsWave(p))
            CopySampleMem(t, c, left * Channels(t), 0, int64_t(right - left) * Channels(t), 1589);
        else if (!IsLocked(t))
            CopyTrackRange(t, c, left, right, OBJECT_COPY_WHOLE);
    }
    clip->pi_Size = right - left;
    CopyRangesInRange(p, clip, left, right);
    CopyMarkersInRange(p, clip, left, right);
    clip->RangeInfo.ri_Left = clip->RangeInfo.ri_Right = 0;
    GetViewServices().ResetTrackObjectStates(clip);
    NotifyProjectEvent(clip, p, ProjectEvent::CopiedToClipboard, 0);
    SaveClipboardIfChanged(clip);
    GetDocumentServices().ActivateMdiWindow(p);
    return 1;
}

// An arrangement's objects move over and leave a gap, while a wave's material is only copied. In
// both cases the source keeps its length until the caller deletes the block. The clipboard project
// is handed back, also when it is null or there is no source.
ProjektInfo* MoveBlockToClipboard(ProjektInfo* clip, ProjektInfo* p, int32_t left, int32_t right)
{
    if (!clip || !p)
        return clip;
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    for (SampleInfo* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t && c; t = NextEntry(t), c = NextEntry(c)) {
        if (IsWave(p))
            CopySampleMem(t, c, left * Channels(t), 0, int64_t(right - left) * Channels(t), 1592);
        else if (!IsLocked(t))
            MoveTrackRangeToTrack(t, c, left, right);
    }
    clip->pi_Size = right - left;
    clip->RangeInfo.ri_Left = clip->RangeInfo.ri_Right = 0;
    GetViewServices().ResetTrackObjectStates(clip);
    // Copied before the scene markers in the span are deleted below, or the clipboard would miss
    // them.
    CopyMarkersInRange(p, clip, left, right);
    CopyRangesInRange(p, clip, left, right);
    // Scenes detected in the cut span would otherwise pile up at the cut.
    DeleteSceneMarkersInRange(p, left, right, true);
    p->pi_DataChanged = 1;
    NotifyProjectEvent(clip, p, ProjectEvent::CutToClipboard, 0);
    SaveClipboardIfChanged(clip);
    return clip;
}

ProjektInfo* CutBlockToClipboard(ProjektInfo* p)
{
    int32_t left, right;
    if (!SnappedBlock(p, &left, &right))
        return nullptr;
    // DeleteBlock makes the same check, but by then the block would already be on the clipboard.
    if (IsWave(p) && IsProjektRangeInUse(p, left, right)) {
        ShowMessageId(1605, 0);
        return nullptr;
    }
    if (GetClipboardProject(ClipboardKind(p)) == p) {
        ShowMessageId(1503, 0);
        return nullptr;
    }
    ProjektInfo* clip = CreateClipboardProject(p, right - left);
    if (!clip)
        return nullptr;
    MoveBlockToClipboard(clip, p, left, right);
    // Closes the gap the moved objects left, or removes the copied wave material. It also takes
    // the undo snapshot, so the cut needs none of its own.
    DeleteBlock(p, BLOCK_TEXT_CUT);
    GetDocumentServices().ActivateMdiWindow(p);
    return clip;
}

// Expects the space to have been made already: it writes count copies one after the other from
// position on and moves nothing aside. With position 100, length 50 and count 3 the copies start
// at 100, 150 and 200.
void PasteTrack(ProjektInfo* p, ProjektInfo* clip, SampleInfo* track, SampleInfo* clipTrack, int32_t position,
                int32_t clipLength, int32_t count)
{
    if (!p || !clip || !track || !clipTrack)
        return;
    if (IsWave(p)) {
        const int64_t c = Channels(track);
        MarkPagesDirty(track, int32_t(position * c), int32_t((position + int64_t(clipLength) * count) * c));
        // Material of another bit depth is not copied, as the sample memory is taken over without
        // conversion.
        for (int32_t i = 0; i < count; ++i, position += clipLength)
            if (track->si_Bits == clipTrack->si_Bits)
                CopySampleMem(clipTrack, track, 0, position * c, int64_t(clipLength) * c, 1588);
    } else if (!IsLocked(track)) {
        for (int32_t i = 0; i < count; ++i, position += clipLength)
            InsertTrackObjectsAfter(clipTrack, track, position, position + clipLength);
    }
}

// Bit 1 of flags takes an undo snapshot, bit 2 redraws the arrangement. Space is opened at the
// snapped play cursor first, then filled track by track.
int InsertClipboard(ProjektInfo* p, int32_t count, uint32_t flags)
{
    if (!p)
        return 0;
    ProjektInfo* clip = GetClipboardProject(ClipboardKind(p));
    if (!clip) {
        ShowMessageId(1521, 0);
        return 0;
    }
    if (clip == p) {
        ShowMessageId(1504, 0);
        return 0;
    }
    const int32_t position = GetSnappedPlayCursor(p);
    const int32_t clipLength = clip->pi_Size;
    if (clipLength == 0) {
        ShowMessageId(1522, 0);
        return 0;
    }
    // Equal bounds test a single point: pasting at the edge of material in use is allowed, pasting
    // into the middle of it is refused.
    if (IsWave(p) && IsProjektRangeInUse(p, position, position)) {
        ShowMessageId(1605, 0);
        return 0;
    }
    const int32_t oldSize = p->pi_Size;
    // Added as doubles because the sum of two int32_t lengths could overflow. The limit is 2 to
    // the power of 30.
    if (double(oldSize) + double(clipLength) >= 1073741824.0) {
        ShowMessageId(381, 0);
        return 0;
    }
    const int32_t added = clipLength * count;
    // All tracks grow before any material moves, so if one fails, setting every track back to the
    // old length is enough to undo the attempt.
    if (IsWave(p))
        for (SampleInfo* s : TracksOf(p))
            if (!SetSampleSize(p, s, int64_t(oldSize + added) * Channels(s))) {
                SetAllSampleSizes(p, oldSize);
                return 0;
            }
    for (SampleInfo* t : TracksOf(p)) {
        if (IsWave(p)) {
            const int64_t c = Channels(t);
            MarkPagesDirty(t, int32_t(oldSize * c), int32_t((oldSize + added) * c));
            // The part behind the cursor moves up into the space just added. Source and target
            // overlap when that part is longer than the insertion, so the copy must not overwrite
            // what it has yet to read.
            CopySampleMemUp(t, t, position * c, int64_t(position + added) * c, int64_t(oldSize - position) * c, 1587);
        } else if (!IsLocked(t)) {
            InsertSpaceInTrack(t, position, position + added);
        }
    }
    // Has an effect only for waves: objects playing material from the cursor on follow it up by
    // the inserted length.
    ShiftProjektSampleReferences(p, position, position + added, false);
    // Done before the objects are pasted, so that the copies take over the new group numbers.
    if (clip->pi_Kind == PROJEKT_KIND_VIP)
        RenumberGroupsOfPastedProjekt(clip);
    SampleInfo* c = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
    for (SampleInfo* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t && c; t = NextEntry(t), c = NextEntry(c))
        PasteTrack(p, clip, t, c, position, clipLength, count);
    if (IsWave(p))
        ReplaceSourceProjekt(clip, p, position);
    p->pi_Size = oldSize + added;
    p->RangeInfo.ri_Right = position + added;
    p->pi_DataChanged = 1;
    AdjustAfterBlockEdit(p, oldSize, position, position + added, BlockEditKind::Insert);
    CopyMarkersShifted(clip, p, position, 0);
    // The clipboard's ranges lie in its own time [0, C], as the copy or cut
    // put them there; all of them come in at the paste position.
    CopyRangesShifted(clip, p, 0, clipLength, position);
    if (flags & 2)
        GetViewServices().RedrawArrangement(p, 0);
    MarkProjektChanged(p, __FILE__, __LINE__);
    NotifyProjectEvent(p, clip, ProjectEvent::ObjectsInserted, 0);
    (void)SaveWaveProjektHeader(p);
    if (flags & 1)
        CreateUndoProjekt(p);
    return 1;
}

// Accepts a single command and does nothing in storyboard mode. Passes flags on to
// InsertClipboard, then sets the markers to the range the insertion left and redraws, whatever the
// flags say.
int PasteBlock(ProjektInfo* p, UINT command, uint32_t flags)
{
    if (!p || command != PASTE_BLOCK_COMMAND || GetViewServices().IsStoryboardDrawMode(p->pi_DrawMode))
        return 0;
    if (!InsertClipboard(p, 1, flags))
        return 0;
    SetStartEndMarkers(p, p->RangeInfo.ri_Left, p->RangeInfo.ri_Right);
    GetViewServices().RedrawArrangement(p, 1);
    return 1;
}

// Locked tracks keep their objects, and pi_Size is not changed. No undo snapshot is taken here.
// Returns 1 even if there was nothing to do.
int ClearArrangementTracks(ProjektInfo* p, bool redraw)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return 1;
    // Read once, so every track is cleared over the same span.
    const int32_t size = p->pi_Size;
    for (SampleInfo* t : TracksOf(p))
        if (!IsLocked(t))
            RemoveTrackRange(t, 0, size, true);
    if (redraw)
        GetViewServices().RedrawArrangement(p, 0);
    MarkProjektChanged(p, __FILE__, __LINE__);
    return 1;
}

namespace {
// Lets a message stand in for a dialog: callers get the box's answer as a fixed value.
int ShowMessageResult(UINT id)
{
    ShowMessageId(id, 0);
    return 1; // the box's only button
}
} // namespace

int ShowNewProjektFailedMessage() { return ShowMessageResult(1499); }
int ShowClipboardEmptyMessage() { return ShowMessageResult(1521); }
int ShowClipboardZeroMessage() { return ShowMessageResult(1522); }
int ShowTooManyTracksMessage() { return ShowMessageResult(1629); }
