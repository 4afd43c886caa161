/*
 * Links the TV recorder's media centre with the rest of the program. At start-up a table of shared
 * services is filled with functions from here, and the ones that need the recorder window look it
 * up at each call and cope with its absence. Key presses and mouse clicks are tallied from the
 * start of recorder mode and later compared to decide whether remote-control use is counted. The
 * rest handles the first-start question, remote keys, picture size checks, the hand-over of the
 * last recording to the disc project and a logging aid for aspect ratios.
 */
#include "tvrecorder/MediaCentreHelpers.h"

#include "audio/SampleBase.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "editing/MaintenanceServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/ObjectNumbers.h"
#include "monitor/VideoMonitorServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "shell/RemoteControlNavigation.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/TrayServer.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VideoRecorderWizard.h"

#include <filesystem>
#include <utility>

namespace {

constexpr UINT IDS_FIRST_START_QUESTION = 4916, IDS_WATCH_VIDEO = 4909, IDS_CANCEL = 1506;

// The remote-control use markers of the recorder's life.
struct RecorderInputCounts {
    int keyPresses = 0, mouseClicks = 0;
};
// Zeroed when recorder mode starts, raised by the two counting functions while it lasts and read
// by CountMediaCentreUse, which must therefore run before the next start.
RecorderInputCounts g_inputCounts;

} // namespace

std::string RecorderTutorialPath() { return ProgramFilePath("Tutorials/recorder.wmv"); }

// The wizard is the fallback for each case but one: a null recorder, a missing video or any answer
// other than 1 leads to it. Choosing the video returns early, so the wizard does not run in this
// call.
void ShowRecorderFirstStartQuestion(CRecorder* recorder)
{
    const std::string tutorial = RecorderTutorialPath();
    std::error_code error;
    // The file test comes before the dialog, so no video is offered that is not there. With the
    // error code overload a failing lookup counts as "no file" instead of throwing.
    if (recorder && std::filesystem::is_regular_file(tutorial, error) &&
        AskFlexTwoButtons(StringTableText(IDS_FIRST_START_QUESTION).c_str(), IDS_WATCH_VIDEO, IDS_CANCEL, nullptr,
                          recorder, MB_ICONQUESTION) == 1) {
        recorder->SetRecorderState(VRS_MEDIACENTER);
        // The message carries a pointer into the local string, so it has to be sent, not posted:
        // SendMessage returns only after the handler is done, while the string still exists.
        if (CFrameWnd* frame = GetMainFrameServices().GetMainFrame(); frame && frame->GetSafeHwnd())
            ::SendMessage(frame->GetSafeHwnd(), WM_MAINFRAME_PLAY_TUTORIAL, 1, LPARAM(tutorial.c_str()));
        return;
    }
    RunRecorderWizardIfNeeded(recorder);
}

void OnRecorderModeStarted(CRecorder* recorder)
{
    // All three remote-use markers restart together, even without a recorder, so that the later
    // comparison covers one session only.
    g_inputCounts = RecorderInputCounts{};
    ClearRemoteInputSeen();
    GetMaintenanceServices().ClearX10RemoteInputCount();
    if (!recorder || (SaveSampleBase.VidRecFlags & VRF_FIRST_START_DONE))
        return;
    // Set before the dialog opens, so another start while it is up does not ask again. A null
    // recorder returns above and leaves the question for a later start.
    SaveSampleBase.VidRecFlags |= VRF_FIRST_START_DONE;
    ShowRecorderFirstStartQuestion(recorder);
}

void CountRecorderKeyPress()
{
    if (IsRecorderMode())
        ++g_inputCounts.keyPresses;
}

void CountRecorderMouseClick()
{
    if (IsRecorderMode())
        ++g_inputCounts.mouseClicks;
}

void CountMediaCentreUse(CRecorder* recorder)
{
    if (const CVCRContainerBottomBar* bar = recorder ? recorder->MediaBar() : nullptr) {
        // Each kind counts once however often it was played; without a media bar none of the four
        // is counted.
        const std::pair<bool, const char*> playbacks[] = {
            {bar->m_bVideoPlaybackUsed, "MediaCenter_VideoPlayback"},
            {bar->m_bAudioPlaybackUsed, "MediaCenter_AudioPlayback"},
            {bar->m_bFotoshowPlaybackUsed, "MediaCenter_FotoshowPlayback"},
            {bar->m_bFotosPlaybackUsed, "MediaCenter_FotosPlayback"}};
        for (const auto& [used, key] : playbacks)
            if (used)
                CCRMSession::CountUse(key, nullptr, 0, 1, 1);
    }
    // Key presses must outnumber clicks strictly: 6 presses against 5 clicks count as remote use,
    // 5 against 5 do not.
    if (WasRemoteInputSeen() && g_inputCounts.keyPresses > g_inputCounts.mouseClicks)
        CCRMSession::CountUse("MediaCenter_RemoteControl_IR", nullptr, 0, 1, 1);
    if (GetMaintenanceServices().X10RemoteInputCount() > g_inputCounts.mouseClicks)
        CCRMSession::CountUse("MediaCenter_RemoteControl_X10", nullptr, 0, 1, 1);
}

bool IsRecorderRemoteKey(UINT message, WPARAM key, bool digitsAllowed)
{
    constexpr int kFirstDigit = 7, kLastDigit = 15;
    const int command = GetMaintenanceServices().TranslateRemoteControlInput(int(message), LPARAM(key));
    // Both ranges include their ends. The second relies on the navigation commands from left to
    // down having consecutive values.
    return (digitsAllowed && command >= kFirstDigit && command <= kLastDigit) ||
           (command >= REMOTE_NAV_LEFT && command <= REMOTE_NAV_DOWN);
}

bool ForwardRecorderRemoteKey(UINT message, WPARAM key)
{
    CRecorder* recorder = GetRecorderWindow();
    // Digits are refused here, so only navigation commands are forwarded. True means the key was
    // posted, not that the recorder has handled it yet.
    if (!recorder || !recorder->GetSafeHwnd() || !IsRecorderRemoteKey(message, key, false))
        return false;
    ::PostMessage(recorder->GetSafeHwnd(), message, key, 0);
    return true;
}

// The media bar of the recorder while no transport bar is shown.
static CVCRContainerBottomBar* PlayNoticeBar()
{
    CRecorder* recorder = GetRecorderWindow();
    return recorder && !recorder->BottomBar() ? recorder->MediaBar() : nullptr;
}

void NotifyRecorderPlayStart(ProjektInfo*)
{
    if (CVCRContainerBottomBar* bar = PlayNoticeBar())
        bar->OnMediaStarted();
}

void NotifyRecorderPlayStop()
{
    if (CVCRContainerBottomBar* bar = PlayNoticeBar())
        bar->OnMediaEnded();
}

void ResizeRecorderToVideo()
{
    CRecorder* recorder = GetRecorderWindow();
    // Without a recorder the size is -1 x -1, which the test below rejects just like an empty
    // picture.
    const SIZE picture = recorder ? recorder->GetVideoWindowSize(false) : SIZE{-1, -1};
    if (picture.cx > 0 && picture.cy > 0)
        ResizeVideoMonitorTo(picture.cx, picture.cy);
}

bool IsRecorderVideoSizeFitting()
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return false;
    const SIZE window = recorder->GetVideoWindowSize(true);
    const SIZE minimum = GetRecorderMinimumSize();
    // Both sides must reach the minimum: with a minimum of 300 x 200, a window of 400 x 150 does
    // not fit.
    return window.cx >= minimum.cx && window.cy >= minimum.cy;
}

bool IsRecorderAtVideoSize()
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return false;
    const SIZE picture = recorder->GetVideoWindowSize(false);
    const RECT shown = GetVideoMonitorPictureRect(0);
    // The shown size is the difference of the edges, so left 10 and right 730 give a width of 720.
    // One pixel off already means false.
    return shown.right - shown.left == picture.cx && shown.bottom - shown.top == picture.cy;
}

// -1 outside the full-screen view or without its control window.
int RecorderControlsShown()
{
    CRecorder* recorder = GetRecorderWindow();
    CVCRControlsContainer* controls = recorder ? recorder->ControlsContainer() : nullptr;
    if (!recorder || !recorder->IsFullScreen() || !controls || !controls->GetSafeHwnd())
        return -1;
    return controls->IsWindowVisible() ? 1 : 0;
}

void InstallMediaCentreServices()
{
    TvRecorderServices& services = GetTvRecorderServices();
    services.ResizeRecorderToVideo = &ResizeRecorderToVideo;
    services.IsRecorderVideoSizeFitting = &IsRecorderVideoSizeFitting;
    services.IsRecorderAtVideoSize = &IsRecorderAtVideoSize;
    services.ResetRecorderWindowPlacement = [] {
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->ResetWindowPlacement();
    };
    services.GetRecorderControlsShown = &RecorderControlsShown;
    services.ToggleRecorderControls = [] {
        const int shown = RecorderControlsShown();
        if (shown < 0)
            return false;
        // The recorder cannot be null here, since a result of 0 or 1 implies a window. Hidden
        // controls (0) are shown, visible ones (1) hidden.
        GetRecorderWindow()->ShowControls(shown == 0);
        return true;
    };
    services.StartRecorderTrayServer = [] { static_cast<void>(StartTrayServer()); };
    services.CloseRecorderTrayServer = [] { static_cast<void>(CloseTrayServer()); };
    services.RegisterRecorderTrayServer = [] { static_cast<void>(RegisterTrayServer()); };
    services.UnregisterRecorderTrayServer = [] { static_cast<void>(UnregisterTrayServer()); };
    services.CountKeyPress = &CountRecorderKeyPress;
    services.CountLeftClick = &CountRecorderMouseClick;
    services.NotifyRecorderBarPlayStart = &NotifyRecorderPlayStart;
    services.NotifyRecorderBarPlayStop = [](ProjektInfo*) { NotifyRecorderPlayStop(); };
}

void OpenLastRecordingForDisc()
{
    CRecorder* recorder = GetRecorderWindow();
    // The current project stands in only when there is no recorder window; a recorder without a
    // valid recording ends the call below with nothing changed.
    ProjektInfo* recording = recorder ? recorder->GetLastValidRecordProject()
                                      : GetMainFrameServices().GetCurrentProject();
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!recording || !disc)
        return;
    LeaveRecorderMode(false);
    if (!IsProjectNamed(recording) && (recording->pi_Flags & kRecordToCaptureFolderFlag))
        CCRMSession::CountUse("ProjektOrdnerVCR", "MODULES", 0, 1, 1);
    // A name the disc project already has is kept. This must precede the folder step, which
    // appends the disc's file name to the recording's project folder.
    if (!IsProjectNamed(disc))
        SetDiscProjectName(disc, recording->pi_FileName);
    std::string folder;
    GetPathSettingStr(kWorkFolderProjects, recording, &folder, 0);
    SetDiscProjectFolder(disc, JoinPathString(folder.c_str(), disc->pi_FileName).c_str());
    SetProjectNamed(disc, 1);
    GetMainFrameServices().SwitchToDiscMaker(SampleBase && SampleBase->sb_PLProjektCount > 1 ? kDiscPageSeveralMovies
                                                                                             : kDiscPageOneMovie);
    // Saved last, so that the name, folder and named mark set above are included.
    GetDiscServices().SaveProject(disc);
}

CLoggerRegistryItem& MediaCenterLogChannel()
{
    static CLoggerRegistryItem channel("MediaCenter", 1);
    return channel;
}

void CheckPIAspectRatio(ProjektInfo* project)
{
    const int level = MediaCenterLogChannel().GetLevel();
    if (!project) {
        LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - PI doesn't exist\n");
        LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - SI doesn't exist\n");
        LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - PLE doesn't exist\n");
        return;
    }
    LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - PI->pi_AspectRatio = %f\n", project->pi_AspectRatio);
    SampleInfo* first = nullptr;
    // Only the first track is wanted, so the loop ends after one step; an empty project leaves the
    // pointer null.
    for (SampleInfo* track : TracksOf(project)) {
        first = track;
        break;
    }
    if (!first)
        LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - SI doesn't exist\n");
    bool logged = false;
    if (first)
        for (PlayListEntry* object : ObjectsOf(first))
            if (object->ple_PI) {
                LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - PLE->ple_PI->pi_AspectRatio = %f\n",
                          object->ple_PI->pi_AspectRatio);
                logged = true;
            }
    // Also logged when the track has objects but none of them refers to a project.
    if (!logged)
        LogPrintf(level, "MediaCenter (): CheckPIAspectRatio - PLE doesn't exist\n");
}
