/*
 * Keeps an arrangement's undo history as complete copies and rebuilds the arrangement from one of
 * them. CreateUndoProjekt puts a new copy at the head of pi_UndoPIList, so index 0 is the newest;
 * undo raises pi_UndoIndex by one, redo lowers it, and StepUndoIndex then lets
 * RestoreFromUndoProjekt fill the arrangement. A copy is itself a ProjektInfo with its own lists,
 * so the same track, marker and range helpers work in both directions. Taking a new copy first
 * drops those newer than the index. A caller that may back out marks the current copy, then hands
 * it to RevertToUndoProjekt or CommitUndoProjekt.
 */
#include "model/Undo.h"

#include "core/List.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "model/AudioLock.h"
#include "model/ModelServices.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/PictureServices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int CAT_UNDO_PI = 7;

void FlushFrameCache() { GetPictureServices().FlushVideoFrameCache(); }

void MakeTempoMultipleSane(ProjektInfo* p)
{
    // A multiple within a millionth of zero counts as unset and becomes 1.0; other values,
    // negative ones too, stay as they are.
    if (p->pi_BPMMultipleToVIP > -1e-6 && p->pi_BPMMultipleToVIP < 1e-6)
        p->pi_BPMMultipleToVIP = 1.0;
}

// The span a snapshot covers: the project, and every object even when
// pi_Size lags behind the last object (a snapshot must not lose objects).
int32_t SnapshotEnd(ProjektInfo* p) { return std::max(p->pi_Size, GetProjektEnd(p, false)); }

void CopyTrackState(SampleInfo* target, const SampleInfo* source)
{
    std::memcpy(target->si_Views, source->si_Views, sizeof target->si_Views);
    target->si_TrackNumber = source->si_TrackNumber;
    // ts_MixRecordSelf may point at the ts_MixRecord inside its own track. The plain assignment
    // below would leave the target pointing into the source track, which can be freed first, so
    // the pointer is rebuilt on the target's own record, or set to null when the source's did not
    // point at itself.
    void* const ownMix = &target->si_TrackSettings.ts_MixRecord;
    const bool selfPointer = source->si_TrackSettings.ts_MixRecordSelf == &source->si_TrackSettings.ts_MixRecord;
    target->si_TrackSettings = source->si_TrackSettings;
    target->si_TrackSettings.ts_MixRecordSelf = selfPointer ? ownMix : nullptr;
    // Takes over just the bits in SI_FURTHER_KEPT_IN_UNDO; the target's other bits survive.
    target->si_FurtherFlags = (target->si_FurtherFlags & ~SI_FURTHER_KEPT_IN_UNDO) |
                              (source->si_FurtherFlags & SI_FURTHER_KEPT_IN_UNDO);
}

ProjektInfo* AllocSnapshot()
{
    auto* s = static_cast<ProjektInfo*>(AllocMem(sizeof(ProjektInfo), CAT_UNDO_PI));
    if (!s)
        return nullptr;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    // The list heads are set up after the memset, which would wipe them.
    NewList(&s->pi_SampleInfoList, &s->pi_SampleInfoCount);
    NewList(&s->pi_MasterTrackList, &s->pi_MasterTrackCount);
    NewList(&s->pi_RangeList, &s->pi_RangeCount);
    NewList(&s->pi_CursorList, &s->pi_CursorCount);
    NewList(&s->pi_UndoPIList, &s->pi_UndoPICount);
    NewList(&s->pi_MidiProjects, &s->pi_MidiProjectCount);
    NewList(&s->pi_DspMarkerList, &s->pi_DspMarkerCount);
    NewList(&s->pi_PlaceHolderList, &s->pi_PlaceHolderCount);
    return s;
}

// Frees the content and the record of a snapshot that is in no list.
void FreeSnapshot(ProjektInfo* s)
{
    while (auto* t = FirstEntry<SampleInfo>(&s->pi_SampleInfoList))
        DeleteOneSample(s, t);
    FreeRangeList(&s->pi_RangeList, &s->pi_RangeCount);
    FreeCursorList(&s->pi_CursorList, &s->pi_CursorCount);
    FreeDspMarkerList(&s->pi_DspMarkerList, &s->pi_DspMarkerCount);
    FreeMem(s, sizeof(ProjektInfo), CAT_UNDO_PI);
}

// Appends an empty, nameless track that serves as a holder: CreateUndoProjekt fills in objects and
// track state later. Adding at the tail keeps the tracks in the arrangement's order, which matters
// because copies and tracks are paired by position alone.
SampleInfo* NewSnapshotTrack(ProjektInfo* s)
{
    NewSampleParams r;
    r.Init();
    r.nsp_Length = 10;
    r.nsp_Bits = 16;
    r.nsp_MediaFlags = MF_TRACK_MEDIA;
    SampleInfo* t = CreateSample(s, &r, nullptr, false);
    if (!t)
        return nullptr;
    t->si_Name[0] = 0;
    AddTailNode(&s->pi_SampleInfoList, t, &s->pi_SampleInfoCount, 0);
    return t;
}

// Counts from the newest copy. With three copies, index 2 is the oldest; index 3 or a negative one
// gives null, which the callers take as "no such copy".
ProjektInfo* SnapshotAt(ProjektInfo* p, int32_t index)
{
    int32_t i = 0;
    for (auto* s = FirstEntry<ProjektInfo>(&p->pi_UndoPIList); s; s = NextEntry(s), ++i)
        if (i == index)
            return s;
    return nullptr;
}

// Removes every marker of the type from s, then inserts a copy of keep in sorted position. A null
// keep leaves s without a marker of that type.
void ReplaceMarker(ProjektInfo* s, int32_t type, const MarkerListEntry* keep)
{
    while (MarkerListEntry* m = FindCursorEntry(s, type, nullptr)) {
        CListAccess lock;
        RemoveNode(m, &s->pi_CursorCount, -2);
        FreeCursorEntry(m);
    }
    if (!keep)
        return;
    MarkerListEntry* copy = AllocCursorEntry(INTERN_PI, __LINE__);
    if (!copy)
        return;
    CopyCursorEntry(copy, keep);
    InsertCursorEntrySorted(s, copy);
}

// The start and end markers survive a restore (the play position and the
// marked block stay); a block pinned to the project end follows the end.
void KeepStartAndEndMarkers(ProjektInfo* p, ProjektInfo* s)
{
    MarkerListEntry* start = FindStartMarker(p);
    MarkerListEntry* end = FindEndMarker(p);
    if (start && end) {
        const int32_t currentEnd = GetProjektEnd(p, false);
        const int32_t snapshotEnd = GetProjektEnd(s, false);
        const bool pinned = (end->mle_Flags & MLE_AT_PROJECT_BOUND) != 0;
        // A block from 0 to at most 10 samples short of the end counts as the whole project: with
        // the end at 1000, an end marker at 990 qualifies and one at 989 does not.
        const bool wholeProject = start->mle_StartSample == 0 && end->mle_StartSample >= currentEnd - 10;
        const bool grouped = start->mle_Group != 0 && start->mle_Group == end->mle_Group;
        if ((pinned || wholeProject) && !grouped) {
            // Say the current end is 1000 and the marker, not pinned, stands at 995. A snapshot
            // ending at 1500 moves it to 1500; one ending at 800 leaves it at 995. Standing
            // exactly at 1000, it would follow to 800.
            if (pinned || end->mle_StartSample == currentEnd || end->mle_StartSample < snapshotEnd)
                end->mle_StartSample = snapshotEnd;
            if (end->mle_StartSample == 0)
                end->mle_StartSample = static_cast<int32_t>(s->pi_RasterDivision * s->pi_SamplesPerUnit * 4);
            if (start->mle_StartSample > end->mle_StartSample)
                start->mle_StartSample = 0;
            // Both positions may have changed, so the entries are sorted in again before they are
            // copied.
            ResortCursorEntry(p, end);
            ResortCursorEntry(p, start);
        }
    }
    // The markers are written into the snapshot, not just kept in p: RestoreFromUndoProjekt next
    // frees p's marker list and refills it from s. A restore therefore changes the snapshot's
    // markers, though not its RangeInfo.
    ReplaceMarker(s, MARKER_START, start);
    ReplaceMarker(s, MARKER_END, end);
    p->RangeInfo.ri_Left = start ? start->mle_StartSample : p->RangeInfo.ri_Left;
    p->RangeInfo.ri_Right = end ? end->mle_StartSample : p->RangeInfo.ri_Right;
}

// An edit that moved the block itself (a paste marks the pasted span) left
// it as its snapshot records it; stepping away from that snapshot while the
// block still stands there puts back the block of the snapshot stepped to.
// A block the user moved since the edit stays where it is.
bool BlockIsAsRecorded(ProjektInfo* p, const ProjektInfo* s)
{
    // False for a null snapshot, which is why StepUndoIndex can pass left on without testing it
    // again.
    return s && GetStartMarkerPosition(p) == s->RangeInfo.ri_Left && GetEndMarkerPosition(p) == s->RangeInfo.ri_Right;
}

void PutBackRecordedBlock(ProjektInfo* p, const ProjektInfo* left, const ProjektInfo* reached)
{
    const int32_t a = reached->RangeInfo.ri_Left, b = reached->RangeInfo.ri_Right;
    if (a == left->RangeInfo.ri_Left && b == left->RangeInfo.ri_Right)
        return;
    // An empty or reversed block is not put back, and RangeInfo changes only once the markers have
    // been set.
    if (a < b && SetStartEndMarkers(p, a, b)) {
        p->RangeInfo.ri_Left = a;
        p->RangeInfo.ri_Right = b;
    }
}

// Undo and redo: restores the snapshot `step` places away; 1 when tracks
// or views changed.
int StepUndoIndex(ProjektInfo* p, int32_t step)
{
    AudioLockScope audio(INTERN_PI, __LINE__);
    // The block is compared before the restore, which may move the end marker. Restoring deletes
    // no snapshot and leaves their RangeInfo alone, so left can still be read afterwards. The
    // callers have checked that the new index exists.
    ProjektInfo* left = SnapshotAt(p, p->pi_UndoIndex);
    const bool blockAsLeft = BlockIsAsRecorded(p, left);
    p->pi_UndoIndex += step;
    const bool changedTracks = RestoreFromUndoProjekt(p, nullptr);
    if (blockAsLeft)
        if (ProjektInfo* reached = SnapshotAt(p, p->pi_UndoIndex))
            PutBackRecordedBlock(p, left, reached);
    return changedTracks ? 1 : 0;
}

void ClampShownTracks(ProjektInfo* p)
{
    const int32_t count = p->pi_SampleInfoCount;
    // Keeps the width of a band where it can while moving it inside the tracks that remain. With 5
    // tracks, {6, 9} has width 3 and becomes {2, 5}. A band whose last lies below its first runs
    // downwards, its width capped at 8: {7, 3} becomes {4, 0}.
    for (auto& band : p->pi_ShownTracks) {
        int32_t first = band[0], last = band[1];
        const bool inverted = last < first;
        int32_t width = inverted ? std::min(first - last, 8) : last - first;
        if (width > count)
            width = count;
        if (inverted) {
            first = std::min(first, count > 0 ? count - 1 : 0);
            last = std::max(first - width, 0);
        } else {
            if (last > count) {
                last = count;
                first = std::max(last - width, 0);
            }
            first = std::max(first, 0);
        }
        band[0] = first;
        band[1] = last;
    }
}

} // namespace

int32_t GetUndoLimit() { return 10; }

bool CopyTrackObjectsKeepingIds(SampleInfo* target, SampleInfo* source, int32_t from, int32_t to, uint32_t mode)
{
    if (!target || !source)
        return false;
    for (PlayListEntry* o : ObjectsOf(source)) {
        // Objects that merely touch the range are copied too, and whole, not trimmed. With from at
        // 100, an object at 50 to 150 arrives at -50 to 50.
        if (o->ple_StartZeit > to || o->ple_EndZeit < from)
            continue;
        PlayListEntry* copy = CreatePlayListEntry(INTERN_PI, __LINE__);
        if (!copy)
            return false;
        CopyPlayListEntry(copy, o, mode);
        // The links are cleared so the copy belongs to no list until AddTailNode puts it into the
        // target's.
        copy->succ = copy->pred = nullptr;
        copy->ple_ObjectNumber = o->ple_ObjectNumber;
        copy->ple_Flags3 |= o->ple_Flags3 & PLE3_CURRENT;
        std::memcpy(copy->ple_SourceFileName, o->ple_SourceFileName, sizeof copy->ple_SourceFileName);
        copy->ple_StartZeit -= from;
        copy->ple_EndZeit -= from;
        copy->ple_TempEndZeit -= from;
        // Each copy takes its own lock on its sample before it can be reached through the list.
        LockSample(copy->ple_SI);
        CListAccess lock;
        AddTailNode(&target->si_PlayListEntryList, copy, &target->si_PlayListEntryCount, 0);
    }
    return true;
}

// Frees a snapshot, first unlinking it when an owner is given. pi_FileUndoCopy is cleared so it
// cannot point at freed memory. pi_UndoIndex is not adjusted; that is left to the caller.
void DeleteUndoProjekt(ProjektInfo* s, ProjektInfo* owner)
{
    if (!s) {
        ShowInternalError("No ProjektInfo in DeleteUndoProjekt", INTERN_PI, 1621);
        return;
    }
    if (owner) {
        if (owner->pi_FileUndoCopy == s)
            owner->pi_FileUndoCopy = nullptr;
        CListAccess lock;
        for (auto* x = FirstEntry<ProjektInfo>(&owner->pi_UndoPIList); x; x = NextEntry(x))
            if (x == s) {
                RemoveNode(s, &owner->pi_UndoPICount, -2);
                // The loop must stop here, since x has just left the list and its links can no
                // longer be followed.
                break;
            }
    }
    FreeSnapshot(s);
}

void DropRedoProjekte(ProjektInfo* p)
{
    if (!p)
        return;
    // Each deletion at the head moves the remaining copies up by one, so the index drops with it
    // and keeps naming the same snapshot. With 5 copies and index 2, the two newest go and the
    // former third becomes index 0.
    while (p->pi_UndoIndex > 0) {
        ProjektInfo* newest = FirstEntry<ProjektInfo>(&p->pi_UndoPIList);
        if (!newest)
            break;
        DeleteUndoProjekt(newest, p);
        --p->pi_UndoIndex;
    }
    if (p->pi_UndoIndex < 0)
        p->pi_UndoIndex = 0;
    GetMusicServices().AgeMidiProjects(p);
}

void DeleteAllUndoProjekte(ProjektInfo* p)
{
    if (!p)
        return;
    while (auto* oldest = LastEntry<ProjektInfo>(&p->pi_UndoPIList))
        DeleteUndoProjekt(oldest, p);
    p->pi_UndoIndex = 0;
}

void FreeUndoProjekte(ProjektInfo* p)
{
    if (!p)
        return;
    // Unlinks the copies itself rather than through DeleteUndoProjekt, so pi_FileUndoCopy has to
    // be cleared by hand below.
    while (auto* s = static_cast<ProjektInfo*>(RemoveHeadNode(&p->pi_UndoPIList, &p->pi_UndoPICount, 0)))
        FreeSnapshot(s);
    p->pi_UndoIndex = 0;
    p->pi_FileUndoCopy = nullptr;
}

// Takes a copy of the current state and makes it the newest. Returns null for other kinds of
// project or when memory runs out; by then the redo copies, and perhaps an old copy, are already
// gone.
ProjektInfo* CreateUndoProjekt(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return nullptr;
    DropRedoProjekte(p);
    // Makes room before adding: at the limit of 10 one copy goes, so the new one is the tenth
    // again.
    while (p->pi_UndoPICount >= GetUndoLimit()) {
        ProjektInfo* oldest = LastEntry<ProjektInfo>(&p->pi_UndoPIList);
        if (!oldest)
            break;
        ProjektInfo* newer = PrevEntry(oldest);
        // A marked copy may still be needed to back out, so the next newer one is deleted in its
        // place. Only when the marked copy stands alone is it dropped itself.
        if ((oldest->pi_StateFlags & PI_STATE_DIALOG_SNAPSHOT) && newer)
            DeleteUndoProjekt(newer, p);
        else
            DeleteUndoProjekt(oldest, p);
    }

    ProjektInfo* s = AllocSnapshot();
    if (!s)
        return nullptr;
    MakeTempoMultipleSane(p);
    const int32_t end = SnapshotEnd(p);
    s->pi_Periods = p->pi_Periods;
    s->pi_Kind = p->pi_Kind;
    s->pi_ViewCount = p->pi_ViewCount;
    s->pi_ActiveView = p->pi_ActiveView;
    s->pi_TimeUnit = 1;
    s->pi_BarMeasures[0] = s->pi_BarMeasures[1] = 4;
    s->pi_RasterDivision = 4;
    s->pi_TicksPerBeat = 96;
    s->pi_BPM = p->pi_BPM;
    s->pi_BPMInitial = p->pi_BPMInitial;
    s->pi_BPMAdaptRealtime = p->pi_BPMAdaptRealtime;
    s->pi_BPMMultipleToVIP = p->pi_BPMMultipleToVIP;
    s->pi_SourceFileRecord.sf_Setting = p->pi_SourceFileRecord.sf_Setting;
    s->pi_VideoFlags = p->pi_VideoFlags & 0x800000;
    s->pi_StateFlags = p->pi_StateFlags;
    s->RangeInfo = p->RangeInfo;
    std::memcpy(s->pi_ShownTracks, p->pi_ShownTracks, sizeof s->pi_ShownTracks);
    s->pi_Size = p->pi_Size;

    // All tracks are created before the snapshot enters the list, because FreeSnapshot, used on
    // failure, expects a record that is in no list.
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        if (!NewSnapshotTrack(s)) {
            FreeSnapshot(s);
            return nullptr;
        }
    {
        CListAccess lock;
        AddHeadNode(&p->pi_UndoPIList, s, &p->pi_UndoPICount, 0);
    }
    SampleInfo* copy = FirstEntry<SampleInfo>(&s->pi_SampleInfoList);
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t && copy; t = NextEntry(t), copy = NextEntry(copy)) {
        CopyTrackObjectsKeepingIds(copy, t, 0, end, OBJECT_COPY_TO_SNAPSHOT);
        CopyTrackState(copy, t);
    }
    CopyRangesInRange(p, s, 0, end);
    CopyMarkersInRange(p, s, 0, end);
    // Equal counts are how RememberUndoCopyOfFile later recognises that nothing changed since this
    // copy.
    s->pi_ChangeCount = p->pi_ChangeCount;

    p->pi_UndoIndex = 0;
    CloseUnusedWaveProjekte();
    FlushFrameCache();
    return s;
}

ProjektInfo* GetCurrentUndoProjekt(ProjektInfo* p) { return p ? SnapshotAt(p, p->pi_UndoIndex) : nullptr; }

// A change that takes no undo copy, or one counted after its copy was taken,
// leaves the counts apart: that copy is then not taken for the file's, and
// its count is one no later count can meet.
void RememberUndoCopyOfFile(ProjektInfo* p)
{
    ProjektInfo* current = GetCurrentUndoProjekt(p);
    if (!current)
        return;
    // With both counts at 3, this copy becomes the file's and its count turns 0, matching the 0
    // the arrangement is about to get. With the arrangement already at 4, no copy stands for the
    // file and this one gets -1.
    const bool same = current->pi_ChangeCount == p->pi_ChangeCount;
    p->pi_FileUndoCopy = same ? current : nullptr;
    current->pi_ChangeCount = same ? 0 : -1;
}

void CountUndoStep(ProjektInfo* p)
{
    ProjektInfo* current = GetCurrentUndoProjekt(p);
    if (!current)
        return;
    if (current == p->pi_FileUndoCopy) {
        current->pi_ChangeCount = p->pi_ChangeCount;
        SetProjektChangeCount(p, 0);
    } else {
        // The count is read after MarkProjektChanged so that it includes this step. Read earlier,
        // the two would differ and the next RememberUndoCopyOfFile would not accept the copy.
        MarkProjektChanged(p, __FILE__, __LINE__);
        current->pi_ChangeCount = p->pi_ChangeCount;
    }
}

// The mark keeps the copy from being the first to go when CreateUndoProjekt makes room;
// RestoreUndoProjekt takes it off again. Null when there is no current copy.
ProjektInfo* MarkCurrentUndoProjekt(ProjektInfo* p)
{
    ProjektInfo* s = GetCurrentUndoProjekt(p);
    if (s)
        s->pi_StateFlags |= PI_STATE_DIALOG_SNAPSHOT;
    return s;
}

// Rebuilds the contents of p from s, or from the copy at pi_UndoIndex when s is null, and leaves
// the index alone. True means the number of tracks or views changed, so the caller has to rebuild
// views rather than just redraw. False also covers having nothing to restore.
bool RestoreFromUndoProjekt(ProjektInfo* p, ProjektInfo* s)
{
    if (!p)
        return false;
    if (!s)
        s = SnapshotAt(p, p->pi_UndoIndex);
    if (!s)
        return false;

    // The tracks' view records and the state word stay: undo brings back
    // what the arrangement holds, not the window the user looks through, and
    // the change marks of the state word are never taken back.
    p->pi_Size = s->pi_Size;
    // Has to run while p still has its old markers and objects: it reads the markers and measures
    // the current project end from them.
    KeepStartAndEndMarkers(p, s);

    FreeRangeList(&p->pi_RangeList, &p->pi_RangeCount);
    FreeCursorList(&p->pi_CursorList, &p->pi_CursorCount);
    // The pointer refers to an entry just freed. The loop below sets it to a start or end marker
    // from the new list, the later one if both exist.
    p->pi_CurrentCursor = nullptr;
    FreeDspMarkerList(&p->pi_DspMarkerList, &p->pi_DspMarkerCount);
    CopyRangesInRange(s, p, 0, SnapshotEnd(s));
    // Copied without an upper bound, since a kept end marker may lie behind the snapshot's last
    // object.
    CopyMarkersInRange(s, p, 0, ENDLESS);
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_START || m->mle_Type == MARKER_END)
            p->pi_CurrentCursor = m;

    // The tempo fields are taken as a group, and just when the tempo differs and is at most 480.
    // The grid length is then computed anew from them, while pi_ActiveView is 1 for the moment;
    // the snapshot's view is set after this block.
    if (s->pi_BPM != p->pi_BPM && s->pi_BPM <= 480.0) {
        MakeTempoMultipleSane(s);
        p->pi_BPM = s->pi_BPM;
        p->pi_BPMInitial = s->pi_BPMInitial;
        p->pi_BPMAdaptRealtime = s->pi_BPMAdaptRealtime;
        p->pi_BPMMultipleToVIP = s->pi_BPMMultipleToVIP;
        p->pi_SourceFileRecord.sf_Setting = s->pi_SourceFileRecord.sf_Setting;
        p->pi_RasterOn = 1;
        p->pi_ActiveView = 1;
        p->pi_SnapMode = 2;
        if (GetViewServices().GetGridLengthInSamples)
            p->pi_SamplesPerUnit = GetViewServices().GetGridLengthInSamples(p);
        NotifyProjectEvent(s, nullptr, ProjectEvent::ViewStateRecomputed, 0);
    }
    p->pi_ActiveView = s->pi_ActiveView;

    // The kept objects are freed with the track contents below; their
    // serial numbers find the restored copies again.
    const bool keepsObjects = (p->pi_ViewFlags & PI_VIEW_KEEPS_OBJECTS) != 0;
    // -1 stands for "no object kept". The numbers must be read before the object lists are freed.
    int64_t keptIds[2] = {-1, -1};
    if (keepsObjects)
        for (int i = 0; i < 2; ++i)
            if (p->pi_KeptObjects[i])
                keptIds[i] = p->pi_KeptObjects[i]->ple_ID;

    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        FreeObjectList(&t->si_PlayListEntryList, &t->si_PlayListEntryCount);

    GetMixerServices().MixerRefreshTracks(p);
    // Noted now, because the loops below make the two counts equal.
    const bool tracksChanged = p->pi_SampleInfoCount != s->pi_SampleInfoCount;
    // Surplus tracks go from the head. Which records remain does not matter: their objects are
    // already freed, and both objects and track state are refilled by position. Going from 4
    // tracks to 3, the former second track takes the contents of the snapshot's first.
    while (p->pi_SampleInfoCount > s->pi_SampleInfoCount) {
        SampleInfo* surplus = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        GetAudioEngineServices().FreeProjectAudioBuffers(surplus);
        DeleteOneSample(p, surplus);
    }
    while (p->pi_SampleInfoCount < s->pi_SampleInfoCount) {
        SampleInfo* t = AppendEmptyTrack(p);
        if (!t)
            break;
        GetAudioEngineServices().ResetProjectAudioSettings(p, t);
    }
    GetMixerServices().MixerLoadProjectSettings(p);
    ClampShownTracks(p);

    SampleInfo* from = FirstEntry<SampleInfo>(&s->pi_SampleInfoList);
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t && from; t = NextEntry(t), from = NextEntry(from)) {
        CopyTrackObjectsKeepingIds(t, from, 0, SnapshotEnd(s), OBJECT_COPY_FROM_SNAPSHOT);
        // With an unchanged track count the track settings and flags stay as they are, and the
        // step brings back just the objects.
        if (tracksChanged)
            CopyTrackState(t, from);
    }
    // Looked up only now that the restored objects are in their tracks; the old pointers refer to
    // freed objects.
    if (keepsObjects)
        for (int i = 0; i < 2; ++i)
            p->pi_KeptObjects[i] = keptIds[i] == -1 ? nullptr : FindObjectById(p, keptIds[i]);

    const bool viewsChanged = p->pi_ViewCount != s->pi_ViewCount;
    p->pi_ViewCount = s->pi_ViewCount;
    ReduceToSingleView(p);
    FlushFrameCache();
    GetExplorerServices().RefreshExplorerUsedFiles();
    NotifyProjectEvent(p, nullptr, ProjectEvent::RestoredFromUndo, 0);
    return tracksChanged || viewsChanged;
}

int UndoProjekt(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    // An older copy must exist. With 3 copies and index 1, the step to 2 is allowed; from 2 it is
    // refused with a message.
    if (!(p->pi_UndoIndex + 1 < p->pi_UndoPICount)) {
        ShowMessage(LoadResStringDefault(1535, "Non è più possibile effettuare l'annullamento!"));
        return 0;
    }
    return StepUndoIndex(p, 1);
}

int RedoProjekt(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    // Index 0 is the newest copy, so there is nothing to go forward to.
    if (!(p->pi_UndoIndex > 0)) {
        ShowMessage(LoadResStringDefault(1534, "Non è più possibile effettuare un ripristino!"));
        return 0;
    }
    return StepUndoIndex(p, -1);
}

// Ends an operation begun with a marked copy. Mode 0 restores that copy; mode 1 keeps the present
// state and records it as a new step. If s is no longer in the history, nothing is restored, but
// mode 1 still takes its copy.
void RestoreUndoProjekt(ProjektInfo* p, ProjektInfo* s, int mode)
{
    if (!p)
        return;
    if (s) {
        int32_t index = 0;
        ProjektInfo* found = nullptr;
        for (auto* x = FirstEntry<ProjektInfo>(&p->pi_UndoPIList); x; x = NextEntry(x), ++index)
            if (x == s) {
                found = x;
                break;
            }
        if (!found) {
            TracePrintf("PI %s not found in undo history\n", s->pi_FileName);
        } else {
            found->pi_StateFlags &= ~PI_STATE_DIALOG_SNAPSHOT;
            if (mode == 0) {
                AudioLockScope audio(INTERN_PI, __LINE__);
                if (RestoreFromUndoProjekt(p, found))
                    RefreshProjektViews(p);
                else
                    GetViewServices().RedrawArrangement(p, 0);
            }
            // Makes s the current copy and deletes everything newer. If three copies were taken
            // since s, a commit replaces them with one, so a single undo leads back to s.
            p->pi_UndoIndex = index;
            DropRedoProjekte(p);
        }
    }
    if (mode == 1) {
        CreateUndoProjekt(p);
        MarkProjektChanged(p, __FILE__, __LINE__);
    }
}

void RevertToUndoProjekt(ProjektInfo* p, ProjektInfo* s) { RestoreUndoProjekt(p, s, 0); }

void CommitUndoProjekt(ProjektInfo* p, ProjektInfo* s) { RestoreUndoProjekt(p, s, 1); }
