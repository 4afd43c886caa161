/*
 * Applies the chosen style to the first track of a project, with StyleRunState carrying settings,
 * range, plan and progress from one step to the next. ApplyStyle brings the arrangement to its
 * starting state, takes the undo snapshot, marks the objects in the range and then hands over to
 * either the table of steps or the test run. The snapshot has to come before the marks and steps,
 * since a later run or RevertStyleRuns goes back to it. After the steps that change the movie's
 * length, UpdateRangeBounds brings the bounds up to date and moves trailing music along.
 * Cancelling is polled between the steps, not inside the table's entries.
 */
#include "stylewizard/StyleRun.h"

#include "audio/RequesterServices.h"
#include "core/LogChannels.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "editing/AddFile.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/profile/Profile.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/win32/Errors.h"
#include "shell/WorkFolders.h"
#include "stylewizard/StyleAdditions.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleMusic.h"
#include "stylewizard/StyleObjectKeeping.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"
#include "video/TransitionInfo.h"
#include "video/TransitionSeries.h"

#include <algorithm>
#include <utility>
#include <climits>
#include <cstdio>
#include <ctime>
#include <strings.h>
#include <vector>

namespace {

// STYLE_MARK_STYLED is not among them; MarkRangeObjects sets that one on the objects inside the
// range.
constexpr uint32_t kClearedMarks = STYLE_MARK_FINISHED | STYLE_MARK_INSERT | STYLE_MARK_COMBI | STYLE_MARK_POSITIONED |
                                   STYLE_MARK_FITTED;
constexpr uint32_t kIntroOutroInsertFlags = 0x1100;
constexpr UINT IDS_SELECT_AN_EFFECT = 3585;
constexpr UINT IDS_CLEAR_RANGE_QUESTION = 5984;
constexpr const char* kClearRangeQuestionKey = "VSW_ClearVIPWarning";
constexpr int32_t kFitStateStart = 3;
constexpr int32_t kNoPosition = 0;
constexpr int32_t kProgressScenesCut = 7;
constexpr int32_t kProgressPlanned = 14;
constexpr int32_t kProgressMusicInserted = 21;
constexpr int32_t kProgressDeleted = 28;
constexpr int32_t kProgressShuffled = 35;
constexpr int32_t kProgressBeatsFitted = 63;
constexpr int32_t kProgressEffectsChosen = 70;
constexpr int32_t kProgressMusicFitted = 84;
constexpr int32_t kProgressVolumesSet = 98;

bool IsAudio(const PlayListEntry* o) { return (MediaOf(o) & 0x2B) != 0; }

// Copies the object pointers of a track, so that callers can split, move, insert or remove objects
// while looping, which walking the live list would not allow. Objects added during the loop are
// not visited. A null track gives an empty list.
std::vector<PlayListEntry*> TrackObjects(SampleInfo* track)
{
    std::vector<PlayListEntry*> objects;
    if (track)
        for (PlayListEntry* o : ObjectsOf(track))
            objects.push_back(o);
    return objects;
}

void ClearMarksOfAllObjects(ProjektInfo* project, uint32_t marks)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_StyleFlags &= ~marks;
}

// The two transitions that take no overlap in the plan; the comparison ignores case.
bool IsHardTransition(const char* file) { return !strcasecmp(file, "cut") || !strcasecmp(file, "thrublack"); }

// Sums of lengths are built in 64 bits and limited here instead of wrapping around when stored in
// the 32-bit plan fields.
int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The average and total overlap of the run's transitions.
void PlanTransitions(StyleRunState& run, VideoStyleListEntry* style, const std::vector<PlayListEntry*>& styled)
{
    // Three sources are tried in order: a 3D series entry, the transition file in style.ini, then
    // the style's own transition entries. If none applies, both values stay at the 0 that
    // PlanStyleLengths gave them.
    const auto h = static_cast<int64_t>(styled.size());
    char file[STYLE_TEXT_SIZE] = {};
    GetPrivateProfileString("Transition", "file", "", file, sizeof file,
                            JoinPathString(style->vsle_Folder, "style.ini").c_str());
    if (const VideoStyleEffectEntry* series = FindEntryOfType(style, STYLE_3D_SERIES); series && h > 0) {
        // J of the objects take the series, the others the whole movie's transition.
        const std::string path = GetSeriesFileOf(series);
        const double ms = ReadTransitionDefaultLength(path.c_str()) + ReadTransitionStaticLength(path.c_str());
        const auto seriesLength = static_cast<int64_t>(ProjektMillisecondsToSamples(run.vsw_Project, ms));
        // With 10 objects, intensity 50, a series length of 96000 and a sample rate of 48000, j is
        // 5; the total is 5 * 96000 + 5 * 48000 = 720000 and the average 72000. The other objects
        // add nothing when style.ini names no file or a hard transition.
        const auto j = static_cast<int64_t>(run.vsw_Intensity * 0.01 * double(h));
        const int64_t other = *file && !IsHardTransition(file) ? run.vsw_SampleRate : 0;
        run.vsw_PlanTransitions = Clamp32(seriesLength * j + (h - j) * other);
        run.vsw_AvgTransition = Clamp32(run.vsw_PlanTransitions / h);
        return;
    }
    // One transition for the whole movie is planned as one second for each object, or as nothing
    // when it is a hard one.
    if (*file) {
        const bool hard = IsHardTransition(file);
        run.vsw_AvgTransition = hard ? 0 : run.vsw_SampleRate;
        run.vsw_PlanTransitions = hard ? 0 : Clamp32(h * run.vsw_SampleRate);
        return;
    }
    int64_t sum = 0;
    int32_t all = 0;
    for (const auto& e : style->vsle_Effects) {
        if (!(e->vsee_Flags & VSEE_ACTIVE) || e->vsee_Type != STYLE_TRANSITION)
            continue;
        const int64_t middle = (int64_t(e->vsee_MinLength) + e->vsee_MaxLength) / 2;
        // A "random" entry decides the plan alone: its middle length replaces whatever earlier
        // entries have added up.
        if (e->vsee_FileCount > 0 && !strcasecmp(e->vsee_Files[0], "random")) {
            run.vsw_AvgTransition = Clamp32(middle);
            run.vsw_PlanTransitions = Clamp32(middle * h);
            return;
        }
        // Hard transitions and entries without files count in the divisor but add no length:
        // middles of 40 and 60 beside one "cut" average 100 / 3 = 33.
        ++all;
        if (e->vsee_FileCount > 0 && !IsHardTransition(e->vsee_Files[0]))
            sum += middle;
    }
    if (sum > 0 && all > 0) {
        run.vsw_AvgTransition = Clamp32(sum / all);
        // Only objects longer than the average overlap are counted, as a shorter one cannot hold
        // it.
        const auto longer = std::count_if(styled.begin(), styled.end(), [&](const PlayListEntry* o) {
            return o->ple_EndZeit - o->ple_StartZeit > run.vsw_AvgTransition;
        });
        run.vsw_PlanTransitions = Clamp32(int64_t(run.vsw_AvgTransition) * longer);
    }
}

// Logs "Objekt ... Effekt ..." lines while the test run puts each entry on
// an object once.
class TestLog {
public:
    // Opens the log for appending, so several test runs collect in one file. Without a folder or
    // when opening fails, m_file stays null and each method does nothing.
    explicit TestLog(ProjektInfo* project, const char* style)
    {
        std::string folder;
        if (SUCCEEDED(GetPathSettingStr(1, project, &folder, 0)) && !folder.empty())
            m_file = std::fopen(JoinPathString(folder.c_str(), "test.tst").c_str(), "a");
        if (m_file)
            std::fprintf(m_file, "\nStyle: %s\n\n", style);
    }
    ~TestLog()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // The object owns the open file; a copy would close it a second time.
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;
    void Entry(const PlayListEntry* object, const VideoStyleEffectEntry* entry)
    {
        if (m_file)
            std::fprintf(m_file, "Objekt: %s\tEffekt: %s\tMinVal: %d\tMaxVal: %d\n", object->ple_Name, entry->vsee_Name,
                         entry->vsee_MinVal, entry->vsee_MaxVal);
    }

private:
    FILE* m_file = nullptr;
};

// An intro or outro of the test run: the object moves later by the entry's
// length and the file takes its former start.
void InsertBeforeObject(StyleRunState& run, VideoStyleListEntry* style, VideoStyleEffectEntry* entry,
                        PlayListEntry* object)
{
    const std::string path = entry->vsee_FileCount > 0 ? JoinStyleValue(style->vsle_Folder, entry->vsee_Files[0])
                                                       : std::string();
    if (path.empty())
        return;
    // The start is read before the shift, because ShiftTrackFrom moves this object too and the
    // file must take the place it leaves.
    const int32_t start = object->ple_StartZeit;
    if (entry->vsee_MinLength > 0)
        ShiftTrackFrom(object, entry->vsee_MinLength, run.vsw_Project);
    (void)AddFileToArrangement(path.c_str(), nullptr, STYLE_RUN_TRACK, start, run.vsw_Project, kAddFileMode, 1, 0,
                               SeriesInsertFlags(kIntroOutroInsertFlags), -1);
}

// The first object in list order that covers the position, parked ones left out. The start belongs
// to an object and the end does not: one from 0 to 100 covers 99 but not 100, which is why callers
// looking for the end of a range ask for the position before it. A mask of 0 accepts any media.
PlayListEntry* ObjectCovering(SampleInfo* track, int32_t position, uint32_t mediaMask)
{
    for (PlayListEntry* o : TrackObjects(track))
        if (!IsAuxiliary(o) && o->ple_StartZeit <= position && position < o->ple_EndZeit &&
            (mediaMask == 0 || (MediaOf(o) & mediaMask)))
            return o;
    return nullptr;
}

// Cuts a video at the position together with the object beside it on the
// next track; the piece behind the cut, or the object itself.
PlayListEntry* CutVideoWithPartner(ProjektInfo* project, PlayListEntry* video, int32_t position)
{
    // Anything but a video, and a position on or outside its edges, leaves the object whole and
    // returns it as it is.
    if (!(MediaOf(video) & MF_VIDEO) || position <= video->ple_StartZeit || position >= video->ple_EndZeit)
        return video;
    SampleInfo* track = FindTrackOfObjectInProjekt(project, video);
    // The partner is looked up before the split, while the video still has its full extent.
    PlayListEntry* partner = track ? FindObjectOnNextTrack(video, track, PARTNER_OVERLAP, position) : nullptr;
    PlayListEntry* behind = SplitObjectAt(video, position);
    // The partner found need not reach across the cut, so it is split only when the position lies
    // strictly inside it.
    if (partner && partner->ple_StartZeit < position && position < partner->ple_EndZeit)
        (void)SplitObjectAt(partner, position);
    (void)RenumberCollidingGroups(project);
    return behind ? behind : video;
}

// Fits the range to whole objects at both markers. A video is cut at the marker, while another
// object is taken in whole: with the start marker at 200, a picture from 0 to 500 moves the start
// to 0, and a video with the same extent is cut so that the range starts at 200. Where no object
// covers a marker, the marker's own position stands.
void PrepareMarkerRange(StyleRunState& run, int32_t* start, int32_t* end)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* first = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    *start = run.vsw_MarkerStart;
    if (PlayListEntry* o = ObjectCovering(first, run.vsw_MarkerStart, 0))
        *start = CutVideoWithPartner(project, o, run.vsw_MarkerStart)->ple_StartZeit;
    PlayListEntry* last = nullptr;
    // The end is taken from a visual object on the first track that has one there; only if there
    // is none does an object of any media on the run's track decide.
    for (SampleInfo* track : TracksOf(project))
        if (!last)
            last = ObjectCovering(track, run.vsw_MarkerEnd - 1, MF_VISUAL_MASK);
    if (!last)
        last = ObjectCovering(first, run.vsw_MarkerEnd - 1, 0);
    *end = run.vsw_MarkerEnd;
    if (last) {
        (void)CutVideoWithPartner(project, last, run.vsw_MarkerEnd);
        *end = last->ple_EndZeit;
    }
}

// The markers around the styled range and the view on it.
void ShowStyledRange(StyleRunState& run)
{
    MoveRangeMarkers(run.vsw_Project, run.vsw_RangeStart, run.vsw_RangeEnd);
    GetViewServices().ZoomViewToRange(run.vsw_Project, run.vsw_RangeStart, run.vsw_RangeEnd);
}

// The callback is optional, so a run without a dialog passes through here unchanged.
void EnableRunButtons(StyleRunState& run, bool enable)
{
    if (run.vsw_EnableButtons)
        run.vsw_EnableButtons(enable);
}

bool HasActiveEntry(VideoStyleListEntry* style) { return CountEntriesOfType(style, -1) > 0; }

// Without scene detection the effect step leaves videos alone; then the
// objects of inserts and effects are chosen.
void ChooseEffectObjects(StyleRunState& run, VideoStyleListEntry* style)
{
    if (!run.vsw_DetectScenes)
        for (PlayListEntry* o : GetStyledRun(run.vsw_Project))
            if (MediaOf(o) & MF_VIDEO)
                o->ple_StyleFlags |= STYLE_MARK_FINISHED;
    PlanInsertAndCombiEffects(run.vsw_Project, style, run.vsw_UseFirst != 0, run.vsw_UseLast != 0,
                              run.vsw_DetectScenes != 0);
}

// Step 8 of a run: the first run clears the range of foreign objects, a
// later one starts from the arrangement as it was before the previous run.
bool PrepareArrangement(StyleRunState& run)
{
    // The two flags exclude each other within one call: a run that clears the range does not
    // revert to a snapshot.
    if (run.vsw_ApplyState & VSW_APPLY_CLEAR_RANGE) {
        PrepareRange(run);
        // The test-only call finds out whether there is anything to remove, so the question
        // appears only when it matters, and never in automatic mode. Declining leaves
        // VSW_APPLY_CLEAR_RANGE set, so the next run asks again.
        if (!(run.vsw_Mode & VSW_MODE_AUTOMATIC) && ClearRange(run, run.vsw_FirstStart, run.vsw_LastEnd, true) &&
            GetRequesterServices().AskKeyedTwoButtons(LoadResString(IDS_CLEAR_RANGE_QUESTION), IDS_OK, IDS_CANCEL,
                                                      kClearRangeQuestionKey, MB_ICONEXCLAMATION) != 1)
            return false;
        (void)ClearRange(run, run.vsw_FirstStart, run.vsw_LastEnd, false);
        run.vsw_ApplyState &= ~VSW_APPLY_CLEAR_RANGE;
    } else if (run.vsw_ApplyState & VSW_APPLY_RESTORE_FIRST) {
        // Without this, a second style would be laid over the results of the first. ApplyStyle
        // sets the flag again at its end.
        RevertToUndoProjekt(run.vsw_Project, run.vsw_UndoSnapshot);
        run.vsw_ApplyState &= ~VSW_APPLY_RESTORE_FIRST;
    }
    return true;
}

// The steps of a run in their order, each followed by its progress; a
// cancel skips the rest.
void RunStyleSteps(StyleRunState& run, VideoStyleListEntry* style)
{
    // The order matters: lengths are planned after the scenes are cut, and effects are applied
    // after their objects are chosen. Each lambda that ends in UpdateRangeBounds wraps a step that
    // can move the end of the movie, so the next step starts from current bounds.
    const std::pair<void (*)(StyleRunState&, VideoStyleListEntry*), int32_t> steps[] = {
        {CutScenes, kProgressScenesCut},
        {PlanStyleLengths, kProgressPlanned},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             if (r.vsw_UseMusic)
                 InsertMusic(r, s);
         },
         kProgressMusicInserted},
        {DeleteScenes, kProgressDeleted},
        {ShuffleObjects, kProgressShuffled},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             InsertTransitions(r, s);
             UpdateRangeBounds(r);
             // UpdateRangeBounds refreshes only vsw_FirstStart and vsw_LastEnd, so the start of
             // the range is taken over explicitly here.
             r.vsw_RangeStart = r.vsw_FirstStart;
         },
         STYLE_PROGRESS_TRANSITIONS},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             Insert3DSeries(r, s);
             UpdateRangeBounds(r);
         },
         STYLE_PROGRESS_3D_SERIES},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             InsertIntro(r, s);
             UpdateRangeBounds(r);
         },
         STYLE_PROGRESS_INTRO},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             FitObjectsToMusic(r, s);
             UpdateRangeBounds(r);
         },
         kProgressBeatsFitted},
        {ChooseEffectObjects, kProgressEffectsChosen},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             ApplyEffectsAndInserts(r, s);
             CopyTransitionsToGroups(r.vsw_Project);
             UpdateRangeBounds(r);
         },
         STYLE_PROGRESS_EFFECTS},
        {FitMusicToMovie, kProgressMusicFitted},
        {[](StyleRunState& r, VideoStyleListEntry* s) {
             // Both ends are made equal first, so that the difference afterwards is just what the
             // outro step added, and the trailing music moves by that amount. If the step changes
             // neither, the shift is 0 and does nothing.
             r.vsw_RangeEnd = r.vsw_LastEnd;
             InsertOutro(r, s);
             ShiftTrailingObjects(r, r.vsw_RangeEnd - r.vsw_LastEnd);
         },
         STYLE_PROGRESS_OUTRO},
        {SetOriginalAudioVolumes, kProgressVolumesSet},
    };
    for (const auto& [step, progress] : steps) {
        step(run, style);
        PumpTimerMessages(run, progress);
        // Only the remaining steps are skipped: ApplyStyle still enables the buttons and sets the
        // restore flag, so the part already done can be reverted.
        if (IsStyleRunCancelled(run))
            return;
    }
}

} // namespace

// Up to 50 the factor stays at 1; above that each point adds 0.1, so 70 gives 3.0 and 100 gives
// 6.0.
double StyleIntensityFactor(int32_t intensity) { return intensity <= 50 ? 1.0 : 1.0 + (intensity - 50) * 0.1; }

// Lowers one side only and leaves the other at -1, meaning that the balance sets no volume for it.
// A balance of 25 gives the original sound 0.5, 75 gives the music 0.5, and 50 leaves both at -1.
void ComputeBalanceVolumes(StyleRunState& run)
{
    run.vsw_OrigVolume = run.vsw_MusicVolume = -1.0;
    if (run.vsw_Balance < 50)
        run.vsw_OrigVolume = run.vsw_Balance * 0.02;
    else if (run.vsw_Balance > 50)
        run.vsw_MusicVolume = 1.0 - (run.vsw_Balance - 50) * 0.02;
}

void ApplyStyle(StyleRunState& run)
{
    run.vsw_Progress = 0;
    GetAudioEngineServices().StopPlaying();
    VideoStyleListEntry* style = GetChosenStyle();
    // Checked before vsw_Busy is set, so this exit has nothing to undo. The later early exits must
    // reset vsw_Busy, and the buttons too once they are disabled.
    if (!style || !run.vsw_Project || !GetProjektTrackAt(run.vsw_Project, STYLE_RUN_TRACK)) {
        run.vsw_RunFlags |= VSW_RUN_NOT_STARTED;
        return;
    }
    run.vsw_Busy = 1;
    if (run.vsw_StopAnimation)
        run.vsw_StopAnimation();
    run.vsw_MusicFitState = run.vsw_MusicFitState2 = kFitStateStart;
    // A cancel stays set in the run state, so it must be cleared here or the next run would stop
    // after its first step.
    run.vsw_RunFlags &= ~(VSW_RUN_CANCELLED | VSW_RUN_BEAT_FITTING | VSW_RUN_DELETING);
    ResetStyleEntries(style);
    // A seed other than 0 makes the random choices repeatable; 0 takes the current time.
    SeedStyleRandom(run.vsw_Seed ? run.vsw_Seed : static_cast<uint32_t>(std::time(nullptr)));
    if (!HasActiveEntry(style)) {
        if (run.vsw_Mode & VSW_MODE_AUTOMATIC)
            run.vsw_RunFlags |= VSW_RUN_NOT_STARTED;
        else
            ShowMessageText(LoadResString(IDS_SELECT_AN_EFFECT), MB_OK | MB_ICONINFORMATION);
        run.vsw_Busy = 0;
        return;
    }
    EnableRunButtons(run, false);
    style->vsle_IntensityFactor = StyleIntensityFactor(run.vsw_Intensity);
    ComputeBalanceVolumes(run);
    // False means that the user declined to clear the range. No snapshot has been taken and no
    // marks have been changed at this point.
    if (!PrepareArrangement(run)) {
        EnableRunButtons(run, true);
        run.vsw_Busy = 0;
        return;
    }
    GetDocumentServices().UpdateProjectAfterChange(run.vsw_Project, 0, 0, 1);
    {
        // The snapshot closes the wave projects nothing uses; the music of
        // the run before is laid again.
        const WaveProjekteKeptOpen music(UnchangedMusicProjects(run));
        (void)CreateUndoProjekt(run.vsw_Project);
    }
    // The snapshot holds the arrangement after the clearing but before any mark or step, which is
    // the state that PrepareArrangement and RevertStyleRuns return to.
    run.vsw_UndoSnapshot = MarkCurrentUndoProjekt(run.vsw_Project);
    ClearMarksOfAllObjects(run.vsw_Project, kClearedMarks);
    // The range is worked out afresh, as a revert may just have replaced the arrangement;
    // MarkRangeObjects depends on the bounds set here.
    PrepareRange(run);
    MarkRangeObjects(run);
    if (run.vsw_RunFlags & VSW_RUN_TEST) {
        RunStyleTest(run, style);
    } else {
        RunStyleSteps(run, style);
    }
    (void)DeselectObjectsInRange(run.vsw_Project, 0, INT32_MAX);
    ShowStyledRange(run);
    EnableRunButtons(run, true);
    run.vsw_Busy = 0;
    // From now on the next run starts by going back to the snapshot, and RevertStyleRuns has
    // something to revert.
    run.vsw_ApplyState |= VSW_APPLY_SCALE_FROM_SNAPSHOT | VSW_APPLY_RESTORE_FIRST;
    run.vsw_RunFlags |= VSW_RUN_FINISHED;
}

// Undoes the last run, if there is one to undo, and puts the range markers back in either case.
// Clearing the flags keeps a second call from reverting again.
void RevertStyleRuns(StyleRunState& run)
{
    if (!run.vsw_Project)
        return;
    if ((run.vsw_ApplyState & VSW_APPLY_RESTORE_FIRST) && run.vsw_UndoSnapshot) {
        RevertToUndoProjekt(run.vsw_Project, run.vsw_UndoSnapshot);
        run.vsw_ApplyState &= ~(VSW_APPLY_RESTORE_FIRST | VSW_APPLY_SCALE_FROM_SNAPSHOT);
    }
    MoveRangeMarkers(run.vsw_Project, run.vsw_MarkerStart, run.vsw_MarkerEnd);
}

// The first marker of that type in list order, or null. The project must not be null.
MarkerListEntry* FindMarkerOfType(ProjektInfo* project, int32_t type)
{
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type)
            return m;
    return nullptr;
}

// A marker that the project lacks is skipped; none is created.
void MoveRangeMarkers(ProjektInfo* project, int32_t start, int32_t end)
{
    if (MarkerListEntry* m = FindMarkerOfType(project, MARKER_TYPE_START))
        MoveCursorEntry(project, m, start, 0, 0, nullptr);
    if (MarkerListEntry* m = FindMarkerOfType(project, MARKER_TYPE_END))
        MoveCursorEntry(project, m, end, 0, 0, nullptr);
}

void PumpTimerMessages(StyleRunState& run, int32_t progress)
{
    run.vsw_Progress = progress;
    if (run.vsw_ShowProgress)
        run.vsw_ShowProgress(run);
    MSG message{};
    // Only timer messages are taken out, so timers keep working during the long run while mouse
    // and key messages wait in the queue and cannot start another action in the middle of it.
    while (PeekMessage(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        DispatchMessage(&message);
}

// The limits are stored before the position is set, because setting it calls the progress
// callback, which receives the whole run state. This bar is separate from vsw_Progress.
void SetStyleProgressRange(StyleRunState& run, int32_t lower, int32_t upper)
{
    run.vsw_BarLower = lower;
    run.vsw_BarUpper = upper;
    SetStyleProgressPos(run, lower);
}

// The position is stored as given, without limiting it to the bar's range.
void SetStyleProgressPos(StyleRunState& run, int32_t position)
{
    run.vsw_BarPos = position;
    if (run.vsw_ShowProgress)
        run.vsw_ShowProgress(run);
}

void StepStyleProgress(StyleRunState& run, int32_t by) { SetStyleProgressPos(run, run.vsw_BarPos + by); }

void ShowStyleStep(StyleRunState& run, const char* status, UINT text)
{
    // Static, so the log channel is registered once and not for each step.
    static CLoggerRegistryItem channel("ASP: StyleWizard", 1);
    (void)LogPrintfEx(channel.GetLevel(), 0, "Style Wizard Status : %s\n", status);
    run.vsw_StatusText = LoadResString(text);
}

bool IsStyleRunCancelled(StyleRunState& run)
{
    // The key state is read directly because PumpTimerMessages leaves key messages in the queue.
    // The high bit tells that Escape is down at this moment, so the key has to be held when a poll
    // happens. Once seen, the cancel lasts until ApplyStyle clears it.
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000)
        run.vsw_RunFlags |= VSW_RUN_CANCELLED;
    return (run.vsw_RunFlags & VSW_RUN_CANCELLED) != 0;
}

// Sets the range and the bounds of the movie to the same values. With a marker range, objects at
// the markers may be cut; otherwise the range runs from the earliest visual object on any track to
// the end of the last object on the run's track, so longer music does not extend it. Without such
// objects the previous values remain.
void PrepareRange(StyleRunState& run)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* first = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!first)
        return;
    int32_t start = run.vsw_RangeStart, end = run.vsw_RangeEnd;
    if (run.vsw_UseMarkerRange) {
        PrepareMarkerRange(run, &start, &end);
        run.vsw_RangeStart = run.vsw_FirstStart = start;
        run.vsw_RangeEnd = run.vsw_LastEnd = end;
        return;
    }
    bool found = false;
    // The first visual object replaces the old start even when it begins later; after that only
    // earlier ones do.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((MediaOf(o) & MF_VISUAL_MASK) && (!found || o->ple_StartZeit < start)) {
                start = o->ple_StartZeit;
                found = true;
            }
    if (PlayListEntry* last = LastEntry<PlayListEntry>(&first->si_PlayListEntryList))
        end = last->ple_EndZeit;
    run.vsw_RangeStart = run.vsw_FirstStart = start;
    run.vsw_RangeEnd = run.vsw_LastEnd = end;
}

// Takes the range from the two markers and tells whether it is the whole movie. If either marker
// is missing it returns false and leaves the run state untouched.
bool InitRangeFromMarkers(StyleRunState& run)
{
    ProjektInfo* project = run.vsw_Project;
    MarkerListEntry* start = project ? FindMarkerOfType(project, MARKER_TYPE_START) : nullptr;
    MarkerListEntry* end = project ? FindMarkerOfType(project, MARKER_TYPE_END) : nullptr;
    if (!start || !end)
        return false;
    SampleInfo* first = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    PlayListEntry* head = first ? FirstEntry<PlayListEntry>(&first->si_PlayListEntryList) : nullptr;
    const int32_t movieEnd = GetProjektEnd(project, false);
    // Markers with no visual object between them would give the run nothing to style, so they are
    // moved out to the whole movie.
    if (head && CountObjectsInRange(first, start->mle_StartSample, end->mle_StartSample, MF_VISUAL_MASK) == 0) {
        MoveCursorEntry(project, start, head->ple_StartZeit, 0, 0, nullptr);
        MoveCursorEntry(project, end, movieEnd, 0, 0, nullptr);
    }
    const bool wholeMovie = head && start->mle_StartSample == head->ple_StartZeit && end->mle_StartSample == movieEnd;
    // For the whole movie the marker range is switched off, so PrepareRange measures the objects
    // and cuts none. The setting is never switched on here.
    if (wholeMovie)
        run.vsw_UseMarkerRange = 0;
    run.vsw_MarkerStart = run.vsw_RangeStart = run.vsw_FirstStart = start->mle_StartSample;
    run.vsw_MarkerEnd = run.vsw_RangeEnd = run.vsw_LastEnd = end->mle_StartSample;
    return wholeMovie;
}

void MarkRangeObjects(StyleRunState& run)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* first = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    // An object must lie completely inside the bounds; one that sticks out at either side is not
    // styled.
    for (PlayListEntry* o : TrackObjects(first))
        if (!IsAuxiliary(o) && o->ple_StartZeit >= run.vsw_FirstStart && o->ple_EndZeit <= run.vsw_LastEnd)
            o->ple_StyleFlags |= STYLE_MARK_STYLED;
    // Each styled end lies on the view's raster; what follows keeps its
    // distance to it.
    for (PlayListEntry* o : TrackObjects(first)) {
        if (!(o->ple_StyleFlags & (STYLE_MARK_STYLED | STYLE_MARK_INSERT)))
            continue;
        const int32_t end = o->ple_EndZeit;
        // With an end at 1003 and the nearest raster point at 1000, delta is -3. Ends are read one
        // at a time in the loop, since each correction also shifts the objects behind.
        const int32_t delta = GetViewServices().SnapPositionInCurrentView(project, end, 0.5, 6) - end;
        // Snapping that would leave the object with no length is skipped.
        if (delta == 0 || end + delta <= o->ple_StartZeit)
            continue;
        PlayListEntry* follower = NextEntry(o);
        // Room first when the object grows, so that it never runs into its follower.
        if (follower && delta > 0)
            ShiftTrackFrom(follower, delta, project);
        (void)MoveObjectInTime(project, delta, o, kMoveFlags);
        // When the end moves back, the followers close up only afterwards, or they would run into
        // the object.
        if (follower && delta < 0)
            ShiftTrackFrom(follower, delta, project);
    }
}

// Reads the bounds again from the first and last styled object; without any, both become 0.
void UpdateRangeBounds(StyleRunState& run)
{
    PlayListEntry* first = GetFirstStyledObject(run.vsw_Project);
    PlayListEntry* last = GetLastStyledObject(run.vsw_Project);
    run.vsw_FirstStart = first ? first->ple_StartZeit : kNoPosition;
    const int32_t lastEnd = last ? last->ple_EndZeit : 0;
    // This must come before vsw_LastEnd is overwritten, because ShiftTrailingObjects compares with
    // the old end to tell which objects lie behind the movie.
    ShiftTrailingObjects(run, lastEnd - run.vsw_LastEnd);
    run.vsw_LastEnd = lastEnd;
}

// Keeps foreign objects on the music track at their distance from the movie's end. Those that end
// after the old vsw_LastEnd are moved; styled, inserted and grouped ones stay where they are.
// Nothing happens when the run uses no music.
void ShiftTrailingObjects(StyleRunState& run, int32_t delta)
{
    if (!run.vsw_UseMusic || delta == 0 || !run.vsw_Project)
        return;
    std::vector<PlayListEntry*> trailing;
    for (PlayListEntry* o : TrackObjects(GetProjektTrackAt(run.vsw_Project, STYLE_MUSIC_TRACK)))
        if (!(o->ple_StyleFlags & (STYLE_MARK_STYLED | STYLE_MARK_INSERT)) && !o->ple_Group &&
            o->ple_EndZeit > run.vsw_LastEnd)
            trailing.push_back(o);
    // Moved from the end that makes no room for another.
    if (delta > 0)
        std::reverse(trailing.begin(), trailing.end());
    for (PlayListEntry* o : trailing)
        (void)MoveObject(run.vsw_Project, delta, 0, o, kMoveFlags);
    if (!trailing.empty())
        GetViewServices().RedrawArrangement(run.vsw_Project, 0);
}

// Removes objects foreign to the run from the other tracks, or with testOnly just reports the
// first one found and changes nothing. An empty range or a null project gives false.
bool ClearRange(StyleRunState& run, int32_t from, int32_t to, bool testOnly)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || from >= to)
        return false;
    bool foreign = false;
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(project)) {
        if (index++ == STYLE_RUN_TRACK)
            continue;
        // The index has already been raised in the check above, hence the 1 taken off.
        const bool musicTrack = index - 1 == STYLE_MUSIC_TRACK;
        for (PlayListEntry* o : TrackObjects(track)) {
            // Objects that only touch the range at an edge are outside it.
            if (o->ple_EndZeit <= from || o->ple_StartZeit >= to)
                continue;
            // Sound that belongs to an object on the track before it stays, and so does a border
            // file with such a neighbour; removing them would tear linked objects apart.
            if (IsAudio(o) && FindObjectOnPrevTrack(o, track, 2, o->ple_StartZeit))
                continue;
            if (StrStrNoCase(ForwardSlashes(o->ple_SourceFileName).c_str(), "/borders/") &&
                FindObjectOnPrevTrack(o, track, 0, o->ple_StartZeit))
                continue;
            // Existing music gives way only when the run lays music of its own, and music already
            // marked as styled is kept.
            if (musicTrack && IsAudio(o) && (!run.vsw_UseMusic || (o->ple_StyleFlags & STYLE_MARK_STYLED)))
                continue;
            if (!musicTrack && (MediaOf(o) & MF_TITLE))
                continue;
            foreign = true;
            if (testOnly)
                return true;
            // Music is cut at the edges so that only the part inside goes: for 0 to 1000 and a
            // range of 300 to 600, the first cut leaves 300 to 1000, the second 300 to 600, and
            // only that piece is removed. Other objects are removed whole, even where they reach
            // beyond the range.
            PlayListEntry* inside = o;
            if (musicTrack && IsAudio(o)) {
                if (inside->ple_StartZeit < from)
                    inside = SplitObjectAt(inside, from);
                if (inside && inside->ple_EndZeit > to)
                    (void)SplitObjectAt(inside, to);
            }
            if (inside)
                RemovePlayListEntry(track, inside);
        }
    }
    return foreign;
}

// Estimates the lengths the styled movie will have, as a basis for fitting music and movie. The
// fields are zeroed before any exit, so no plan of an earlier run survives.
void PlanStyleLengths(StyleRunState& run, VideoStyleListEntry* style)
{
    run.vsw_PlanTotal = run.vsw_PlanVideo = run.vsw_PlanPictures = run.vsw_PlanTransitions = 0;
    run.vsw_AvgTransition = run.vsw_PlanInserts = run.vsw_PlanExtra = 0;
    if (!style)
        return;
    const std::vector<PlayListEntry*> styled = GetStyledRun(run.vsw_Project);
    int64_t videoLength = 0;
    int32_t videos = 0, pictures = 0;
    for (const PlayListEntry* o : styled) {
        if (MediaOf(o) & MF_VIDEO) {
            ++videos;
            videoLength += o->ple_EndZeit - o->ple_StartZeit;
        } else if (MediaOf(o) & MF_PICTURE) {
            ++pictures;
        }
    }
    if (!videos && !pictures)
        return;
    const int32_t rate = run.vsw_SampleRate;
    // Entries of frequency 2 are multiplied by the intensity factor, those of frequency 1 count
    // once. Two of the former at factor 3.0 and one of the latter give 7, cut to 4 if only 4
    // objects may take an effect.
    const int32_t inserts = std::min(
        static_cast<int32_t>(CountEntriesMatching(style, STYLE_INSERT_EFFECT, 2) * style->vsle_IntensityFactor) +
            CountEntriesMatching(style, STYLE_INSERT_EFFECT, 1),
        GetEffectObjectCount(run.vsw_Project, style));
    run.vsw_PlanVideo = Clamp32(videoLength);
    const int32_t pictureLength = std::max(GetAverageMinLength(style, STYLE_COMBI_EFFECT, 0, rate),
                                           GetAverageMinLength(style, STYLE_COMBI_EFFECT_ALT, 0, rate));
    run.vsw_PlanPictures = Clamp32(int64_t(pictures) * pictureLength);
    run.vsw_PlanInserts = Clamp32(int64_t(GetAverageMinLength(style, STYLE_INSERT_EFFECT, 0, rate)) * inserts);
    for (const auto& e : style->vsle_Effects)
        if (e->vsee_Type == STYLE_DELETING && EntryMatches(e.get(), STYLE_DELETING, -1, 0)) {
            run.vsw_RunFlags |= VSW_RUN_DELETING;
            // Each step of the deleting entry takes 5 percent off the video length, and 0 counts
            // as 1: a value of 3 leaves 85 percent, 0 leaves 95. Only the first matching entry
            // counts.
            const int32_t step = e->vsee_MinLength == 0 ? 1 : e->vsee_MinLength;
            run.vsw_PlanVideo = static_cast<int32_t>((100 - 5 * step) * 0.01 * double(videoLength));
            break;
        }
    PlanTransitions(run, style, styled);
    // A picture is planned at least twice as long as the average transition, which leaves room for
    // an overlap at both ends. This needs vsw_AvgTransition, so it follows PlanTransitions.
    run.vsw_PlanPictures = std::max(run.vsw_PlanPictures, Clamp32(2 * int64_t(run.vsw_AvgTransition) * pictures));
    const int32_t longest = std::max(GetAverageMaxLength(style, STYLE_COMBI_EFFECT, 0),
                                     GetAverageMaxLength(style, STYLE_COMBI_EFFECT_ALT, 0));
    // -1 means no upper limit, when neither combi type yields a maximum. Otherwise, with a longest
    // length of 100, 3 objects, 50 of inserts and 30 of transitions, the total is 300 + 50 - 30 =
    // 320.
    run.vsw_PlanTotal = longest == 0 ? -1
                                     : Clamp32(int64_t(longest) * (videos + pictures) + run.vsw_PlanInserts -
                                               run.vsw_PlanTransitions);
}

// Gives each object of the track the next entry not yet used, until the entries run out; further
// objects are then left alone.
void RunStyleTest(StyleRunState& run, VideoStyleListEntry* style)
{
    if (!style || !run.vsw_Project)
        return;
    TestLog log(run.vsw_Project, style->vsle_Name);
    for (PlayListEntry* o : TrackObjects(GetProjektTrackAt(run.vsw_Project, STYLE_RUN_TRACK))) {
        if (IsAuxiliary(o))
            continue;
        VideoStyleEffectEntry* entry = FindEntryInUse(style);
        while (entry && entry->vsee_Type != STYLE_COMBI_EFFECT && entry->vsee_Type != STYLE_INSERT_EFFECT &&
               entry->vsee_Type != STYLE_COMBI_EFFECT_ALT && entry->vsee_Type != STYLE_INTRO &&
               entry->vsee_Type != STYLE_OUTRO) {
            // Availability 0 takes an entry out of the search. Entries of types that cannot be
            // shown on a single object are used up this way, and without it the loop would find
            // the same one again.
            entry->vsee_Availability = 0;
            entry = FindEntryInUse(style);
        }
        if (!entry)
            continue;
        if (entry->vsee_Type == STYLE_INTRO || entry->vsee_Type == STYLE_OUTRO)
            InsertBeforeObject(run, style, entry, o);
        else
            (void)ApplyStyleEntry(run.vsw_Project, o, style, entry, APPLY_ENTRY_NO_SUBSTITUTE);
        // The entry is used up whether or not applying it succeeded, so the next object gets a
        // different one.
        entry->vsee_Availability = 0;
        log.Entry(o, entry);
    }
}
