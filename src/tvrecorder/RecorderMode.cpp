// Entering and leaving recorder mode, and the questions the rest of the
// program asks about it.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"

#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderWindows.h"
#include "tvrecorder/VCRChannelList.h"

#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "capture/PostRecording.h"
#include "core/Logger.h"
#include "core/ProgramOptions.h"
#include "core/MainFrameServices.h"
#include "editing/MaintenanceServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MixerServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "tvrecorder/CommercialAnalysis.h"
#include "tvrecorder/CutCommercial.h"
#include "tvrecorder/CutCommercialDlg.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "tvrecorder/RecorderProjectData.h"
#include "tvrecorder/RemoteControlResources.h"
#include "tvrecorder/TrayServer.h"
#include "mainframe/LayoutTypes.h"
#include "mainframe/LayoutWndManager.h"
#include "model/Projekt.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/mfc/Frame.h"
#include "shell/NewProjectDocument.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <climits>

namespace {

// The master mix's mute bit, which the recorder's mute button turns on the project.
constexpr uint32_t kRecorderMasterMuteBit = 0x2;

// The layout of the editor, kept while the recorder shows.
void SaveEditorLayout()
{
    // The number is read before the switch, because from then on the current layout is the
    // recorder's. RestoreEditorLayout asks for it again through GetSavedLayoutNumber.
    SetSavedLayoutNumber(GetCurrentLayoutNumber());
    SetCurrentLayout(LAYOUT_NUM_VCR);
}

// The counterpart of SaveEditorLayout. LeaveRecorderMode calls it after the recorder window is
// destroyed, and only when the program stays open.
void RestoreEditorLayout()
{
    if (CLayoutWndManager* manager = GetLayoutManager())
        manager->UpdateStateFlags(0, 0x4 | 0x8);
    // The editor's layout makes its monitor again in its place.
    const _tLayoutNumber saved = GetSavedLayoutNumber();
    // When the saved number is already the current one, the layout is applied again instead of
    // being set, so that its windows are laid out in both cases.
    if (GetCurrentLayoutNumber() == saved)
        ReapplyCurrentLayout();
    else
        SetCurrentLayout(saved);
    // If no monitor exists after the layout has been applied, one is opened here, because the
    // recorder took the place of the editor's monitor.
    if (!GetVideoMonitor())
        OpenVideoMonitorWindow(true);
}

// The recording the editor continues with, else the current movie, else a new one.
ProjektInfo* ProjectToEditAfterRecorder(ProjektInfo* lastRecording)
{
    // A recording wins over the current project. A new project is made only when neither exists,
    // and it is returned at once without the mute and volume steps below.
    ProjektInfo* project = lastRecording ? lastRecording : GetMainFrameServices().GetCurrentProject();
    if (!project)
        return CreateNewProjektDocument(nullptr, 4, nullptr);
    // The recorder's mute button muted the project's master and its volume set the master
    // volumes: the editor hears it again at the program's own master volumes.
    if (MixSettings* mix = GetMixSettingsOf(project, 0)) {
        // Only the mute bit is cleared and the other flags stay: flags of 0x7 become 0x5.
        mix->flags &= ~kRecorderMasterMuteBit;
        ApplyDefaultMasterVolumes(mix);
        // The faders are refreshed last, once the flag and the volumes both hold their new values.
        GetMixerServices().MixerUpdateMasterFaders(project);
    }
    return project;
}

} // namespace

// No separate pointer to the recorder is kept here: the recorder is the program's video monitor
// while its mode lasts. The cast gives null both when there is no monitor and when the monitor is
// of another class.
CRecorder* GetRecorderWindow() { return dynamic_cast<CRecorder*>(GetVideoMonitor()); }

// Recorder mode has no flag of its own, it is the existence of the window object. The answer is
// therefore already true in SwitchToRecorderMode between the construction of the recorder and its
// Create.
bool IsRecorderMode() { return GetRecorderWindow() != nullptr; }

bool IsMediaCenterStartMode()
{
    // The values 1 and 2 are what CRecorder::SelectMediaCenterSection stores for the TV and the
    // recordings page. The media pages store 3 to 5 and a choice made in the media-centre state
    // leaves 0, so these all answer false.
    return IsRecorderMode() && (SaveSampleBase.VidRecMCStartMode == 1 || SaveSampleBase.VidRecMCStartMode == 2);
}

// The state is asked only once a recorder window is known to exist; without one the answer is
// false whatever the state holds.
bool IsRecorderTimeshiftActive() { return IsRecorderMode() && IsProjectPictureState(RecorderState()); }

bool IsRecorderDigitalLiveActive() { return IsRecorderMode() && IsDigitalState(RecorderState()); }

// This asks the state alone, without testing for the window as the two questions above do, so the
// answer rests on what RecorderState gives while no recorder is open.
bool IsRecorderRecording() { return IsRecordingState(RecorderState()); }

// The recorder is itself the capture engine. A null window stays null in the conversion, so
// callers have to test the result.
CCaptureEngine* GetRecorderCaptureEngine() { return GetRecorderWindow(); }

// The order is fixed: playback stops, the editor's layout number is saved, the old monitor goes,
// and only then is the recorder built, because the recorder has to become the video monitor
// itself. A second call while the recorder is open does nothing.
void SwitchToRecorderMode()
{
    if (GetRecorderWindow())
        return;
    // Playback is stopped while the monitor it may be showing in still exists; DestroyVideoMonitor
    // follows two steps later.
    if (ProjektInfo* playing = GetPlayingProject(); playing && IsPlaying(nullptr, 0))
        StopPlaybackAndLocate(playing, true);
    SaveEditorLayout();
    DestroyVideoMonitor();
    // There is one place for a video monitor. If the old one is still in it, no recorder is made.
    if (GetVideoMonitor())
        return;
    auto* recorder = new CRecorder;
    // Nothing here assigns the new object as the video monitor, so this test relies on the
    // constructor having done it. When another object or none is found there, the recorder is
    // deleted before it ever has a window.
    if (GetRecorderWindow() != recorder) {
        delete recorder;
        return;
    }
    // Until Create succeeds this function owns the object and deletes it on failure. Afterwards
    // the recorder lives until DestroyVideoMonitor, which LeaveRecorderMode calls.
    if (!recorder->Create(IDD_RECORDER, CWnd::FromHandle(RecorderMainFrameWindow()))) {
        delete recorder;
        return;
    }
    recorder->ShowWindow(SW_SHOW);
    recorder->SetFocus();
    // The remote control is given the window handle, so it can start only after Create has
    // succeeded.
    GetMaintenanceServices().StartRecorderRemoteControl(recorder->GetSafeHwnd());
    if (!IsDebugDialogOff(int(IDD_RECORDER_INFO)))
        ShowRecorderInfoWindow();
    // This comes last, when the window is made, shown and focused and the remote control has been
    // started.
    OnRecorderModeStarted(recorder);
}

// Decides whether leaving may really close the program. A program started for the recorder stays
// open when recordings are processed afterwards. With the chapter option on and closeProgram true
// the result is false; without any of the processing options it is true. A false closeProgram
// stays false in every case.
bool LeavingClosesProgram(bool closeProgram)
{
    // SampleBase is tested first because it can be null; the program then counts as not started
    // for the recorder.
    const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
    const bool processesRecordings = (SaveSampleBase.CaptureOptionFlags &
                                      (CAPTURE_OPTION_FIND_COMMERCIALS | CAPTURE_OPTION_CHAPTERS |
                                       CAPTURE_OPTION_SCENES)) != 0 ||
                                     (SaveSampleBase.VidRecFlags & VRF_BURN_AFTER_RECORD) != 0;
    // The && binds tighter than the ?:, so both conditions together choose false and otherwise the
    // caller's wish passes through.
    return startedForRecorder && processesRecordings ? false : closeProgram;
}

// Takes the recorder down and hands its last recording to the editor. Whatever is needed from the
// window is read before DestroyVideoMonitor, since the recorder pointer must not be used after it.
void LeaveRecorderMode(bool closeProgram)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return;
    const bool closes = LeavingClosesProgram(closeProgram);
    // The recorder can refuse to be left. Then the function ends before the window, the layout or
    // the project has been touched here.
    if (!recorder->PrepareLeave())
        return;
    CountMediaCentreUse(recorder);
    static_cast<void>(WriteTrayServerIni());
    // The pointer to the recording is fetched while the recorder still exists; the steps after the
    // window is destroyed work with this copy.
    ProjektInfo* lastRecording = recorder->GetLastValidRecordProject();
    DestroyVideoMonitor();
    // The editor's layout is not rebuilt for a program that is about to close.
    if (!closes)
        RestoreEditorLayout();
    if (ProjektInfo* project = ProjectToEditAfterRecorder(lastRecording))
        ActivateProjektWindow(project);
    // This gets the recording itself and not the project chosen above. Without a recording it is
    // null and FinishRecorderSession returns at once, so a current or newly made project is never
    // cut or given chapters here.
    FinishRecorderSession(lastRecording);
    FreeRemoteControlResources();
    // The close message is posted, not sent, so the main window handles it from the message loop
    // after this function and its callers have returned.
    if (closes)
        if (HWND frame = RecorderMainFrameWindow())
            ::PostMessage(frame, WM_CLOSE, 0, 0);
}

// The smallest size of the recorder window, built from the picture, the window frame, the caption
// and the bars, with a fixed lower bound. Both values are -1 outside recorder mode, which callers
// must tell apart from a real size.
SIZE GetRecorderMinimumSize()
{
    if (!IsRecorderMode())
        return SIZE{-1, -1};
    // The program's picture options: 768-pixel PAL pictures, or NTSC ones.
    const uint32_t options = ProgramOptionFlags();
    // The 768-pixel option is asked first and wins over NTSC. With neither, the picture adds
    // nothing and the lower bounds at the end decide in most cases.
    const SIZE video = (options & kProgramOption768Pal) ? SIZE{768, 576}
                       : ProgramUsesNtsc()              ? SIZE{720, 480}
                                                        : SIZE{0, 0};
    const int frame = ::GetSystemMetrics(SM_CXFRAME) - ::GetSystemMetrics(SM_CXBORDER);
    constexpr int kPictureMargins = 7 + 7;
    // For a 768-pixel picture this gives 14 + 768 = 782 plus two frames. The lower bound of 845
    // below is therefore passed only from a frame of 32 pixels on, where the width becomes 846.
    const int width = kPictureMargins + 2 * frame + int(video.cx);
    // The status bar and the controls under the picture take their heights too.
    const CRecorder* recorder = GetRecorderWindow();
    RECT bar{}, controls{};
    // Each bar counts only when its rectangle could be fetched; otherwise it adds 0 and its empty
    // RECT is not used.
    const int bars = (recorder->GetStatusBarRect(&bar) ? bar.bottom - bar.top : 0) +
                     (recorder->GetControlsContainerRect(&controls) ? controls.bottom - controls.top : 0);
    const int height = ::GetSystemMetrics(SM_CYCAPTION) + 2 * frame + int(video.cy) + bars;
    return SIZE{std::max(width, 845), std::max(height, 738)};
}

// Processes a finished recording in a fixed order: commercials are cut first, scenes are then
// searched in the clips that remain, and chapters come last, on the finished project. Each step
// depends on its own option flag.
void FinishRecorderSession(ProjektInfo* project)
{
    // A null project or one without a track ends here, which is the normal case when nothing was
    // recorded.
    if (!project || project->pi_SampleInfoCount < 1)
        return;
    const uint32_t flags = uint32_t(SaveSampleBase.CaptureOptionFlags);
    std::vector<PlayListEntry*> clips;
    // The clips are copied into a vector of their own, so the steps below do not walk the track's
    // list while they change the project.
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* clip : ObjectsOf(track))
            clips.push_back(clip);
        // Only the first track is used: the break ends the outer loop once its clips have been
        // gathered.
        break;
    }
    // The returned list replaces the old one, because scene recognition must work with the clips
    // as they are after the cut.
    if (flags & PostRecordingSettings::kFindCommercials)
        clips = CutCommercials(project, clips);
    if (flags & PostRecordingSettings::kSceneRecognition)
        SaveScenesAsTakes(project, clips, true, (flags & PostRecordingSettings::kSaveScenesAsTakes) != 0);
    int32_t chapterParameters[16] = {};
    // The defaults are asked for only when chapters are wanted. If they cannot be had, no chapters
    // are made and the zeroed parameters are never used.
    if ((flags & PostRecordingSettings::kCreateChapters) &&
        GetDiscServices().GetChapterMarkerDefaults(kChapterMarkerDiscType, chapterParameters))
        GetDiscServices().GenerateChapterMarkersWith(project, chapterParameters, kChapterMarkerDiscType);
}

// Fills the table through which the rest of the program reaches the recorder. No lambda here
// captures anything, and those that need the recorder window look it up on each call, so the table
// stays valid while recorder windows come and go. Without a window they answer with null, false or
// 0, or do nothing.
void InstallRecorderServices()
{
    TvRecorderServices& services = GetTvRecorderServices();
    InstallMediaCentreServices();
    services.IsRecorderMode = &IsRecorderMode;
    services.SwitchToRecorderMode = &SwitchToRecorderMode;
    services.GetFirstScheduledRecording = [](int64_t* start, int64_t* end) {
        const CExtRecCtrl* list = GetScheduledRecordings();
        const struct_ExtendedRecordList* entry = list ? list->GetFirstEntry() : nullptr;
        // Both times must be present. Otherwise the answer is false and the caller's two variables
        // keep their old values.
        if (!entry || !entry->pStartTime || !entry->pEndTime)
            return false;
        *start = entry->pStartTime->GetTime(), *end = entry->pEndTime->GetTime();
        return true;
    };
    // A program started for the recorder asks to be closed along with it. LeavingClosesProgram can
    // still turn this down when recordings are to be processed.
    services.LeaveRecorderMode = [] { LeaveRecorderMode(SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK)); };
    services.GetRecorderWindow = []() -> HWND {
        CRecorder* recorder = GetRecorderWindow();
        return recorder ? recorder->GetSafeHwnd() : nullptr;
    };
    services.GetRecorderStatusWindow = []() -> HWND {
        CRecorder* recorder = GetRecorderWindow();
        return recorder && recorder->InfoWindow() ? recorder->InfoWindow()->GetSafeHwnd() : nullptr;
    };
    services.GetRecorderEventList = []() -> IServiceEventSink* { return CZQEPG::Current(); };
    services.GetRecorderChannelStore = []() -> CChannelListStore* {
        CRecorder* recorder = GetRecorderWindow();
        return recorder ? &recorder->ChannelStore() : nullptr;
    };
    services.CreateChannelListWindow = [](CChannelListStore* store, HWND parent) -> IChannelListWindow* {
        return CVCRChannelList::Open(store, parent);
    };
    services.IsMediaCenterStartMode = &IsMediaCenterStartMode;
    // The scheduled recordings live from start-up to exit, as the programme guide's base.
    services.CreateProgrammeGuide = &CreateScheduledRecordings;
    services.DeleteProgrammeGuide = &DeleteScheduledRecordings;
    services.IsEpgDialogWindowOpen = [] {
        const CEPGDlg* dialog = GetProgrammeGuideDialog();
        return dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible();
    };
    // The state is narrowed to one byte, and 0 also stands for "no recorder".
    services.GetRecorderStateByte = []() -> uint8_t { return IsRecorderMode() ? uint8_t(RecorderState()) : 0; };
    services.IsRecorderBusy = [] {
        CRecorder* recorder = GetRecorderWindow();
        return recorder && recorder->IsBusy() != 0;
    };
    services.SetRecorderBusy = [](bool on, DWORD timeoutMs, UINT pollMs) {
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->ArmTuningGuard(on, timeoutMs, pollMs);
    };
    services.GetRecorderRecordingLength = []() -> int32_t {
        int64_t samples = 0;
        // The 64-bit sample count is capped before it is narrowed: 3,000,000,000 samples are
        // reported as 2,147,483,647 instead of turning negative. A length that cannot be had is 0.
        return GetRecorderTimeshiftLength(&samples) ? int32_t(std::min<int64_t>(samples, INT32_MAX)) : 0;
    };
    services.IsDvbRecordingRunning = &IsRecorderDigitalLiveActive;
    services.OpenRecorderLastRecording = &OpenRecorderLastRecording;
    services.ScheduleRecorderReset = [] {
        TracePrintf("try reset\n");
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->ScheduleDigitalWriterReset();
    };
    services.CloseRecorderDigitalLive = &CloseRecorderDigitalLive;
    services.NotifyRecorderGraphStopped = &NotifyRecorderGraphStopped;
    services.RestartRecorderLiveBuffering = [] {
        CRecorder* recorder = GetRecorderWindow();
        return recorder && recorder->RestartLiveBuffering();
    };
    services.GetFrameAnalysis = &GetProjectFrameAnalysis;
    services.IsCommercialAnalysisActive = &IsRecorderCommercialAnalysisActive;
    services.ForwardFrameToRecorder = &ForwardFrameToRecorder;
    services.GetProjektEpgInfo = &GetProjektEpgInfo;
    services.ReleaseProjektRecorderData = &ReleaseRecorderProjectData;
    services.CutCommercialsOnTrack = [](ProjektInfo* project, SampleInfo* track, double threshold, int mode) {
        DetectAndCutCommercials(project, track, float(threshold), mode);
    };
    services.FindAndCutCommercials = &FindAndCutCommercials;
    services.ShowEpgInfoDialog = &ShowEpgInfoDialog;
    services.SampleBlackValue = &SampleBlackValue;
    services.RefreshCommercialMarkers = [](ProjektInfo* project, int flags) {
        SyncCommercialMarkers(project, flags != 0);
    };
    services.MoveSourceCommercialMarker = &MoveSourceCommercialMarker;
    services.DeleteCommercialBreaks = [](ProjektInfo* project) {
        // The arrangement is redrawn only when a break was really deleted.
        if (DeleteCommercialBreakAtMarker(project))
            GetViewServices().RedrawArrangement(project, 0);
    };
    services.CommercialSearchWholeMovie = [](ProjektInfo* project, int forward) {
        static_cast<void>(JumpToCommercialMarker(project, forward != 0));
    };
    services.DeleteCommercialMarkers = [](ProjektInfo* project) {
        if (DeleteCommercialMarkerPair(project))
            GetViewServices().RedrawArrangement(project, 0);
    };
    services.SetRecorderOption = [](int option) {
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->SetPreviewStretch(option);
    };
    services.GetRecorderOption = []() -> int { return IsRecorderMode() ? SaveSampleBase.VidRecStretchFlags : 0; };
    services.GetRecorderNetworkType = []() -> int32_t {
        int32_t type = 0;
        // The network type is asked for only when the recorder has a controller; otherwise the
        // type stays 0.
        if (CRecorder* recorder = GetRecorderWindow(); recorder && recorder->Controller())
            recorder->GetNetworkType(&type);
        return type;
    };
    services.GetRecorderTunerAnswer = []() -> uint32_t {
        CRecorder* recorder = GetRecorderWindow();
        // Null tells the query that only its return value is wanted. The entry below uses the same
        // query the other way round, for the tuner flag alone.
        return recorder ? uint32_t(recorder->QueryTunerSupport(nullptr)) : 0;
    };
    services.RecorderHasAnalogTuner = [] {
        bool analogTuner = false;
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->QueryTunerSupport(&analogTuner);
        return analogTuner;
    };
}
