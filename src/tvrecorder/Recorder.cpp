/*
 * Runs the recorder window from construction to leaving. It swaps the program's new-project and
 * preview settings for the recorder's own, opens the capture device and switches between stopped,
 * live, recording and playback. Buttons, Page Up and Page Down and the close box meet in
 * OnRecorderCommand, which WindowProc calls. The current state lives in
 * SampleBase->sb_nVideoRecorderState: SetRecorderState changes it through SwitchRecorderState, and
 * StartPreview may replace it once the device turns out to be digital. Leaving goes by a posted
 * message, while PrepareLeave ends the capture, asks the user and closes the device.
 */
#include "tvrecorder/Recorder.h"
#include "ResourceIds.h"
#include "tvrecorder/MediaCentreHelpers.h"

#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/RecorderState.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/RecorderWindows.h"
#include "tvrecorder/VCRChannelList.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "audio/TvCaptureServices.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SectionScope.h"
#include "editing/ProjectNaming.h"
#include "listeners/DiscServices.h"
#include "model/ObjectNumbers.h"
#include "core/Logger.h"
#include "listeners/VideoServices.h"
#include "model/Projekt.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/mfc/Dialog.h"
#include "shell/GlobalUserInterface.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/EPGInterface.h"

#include <algorithm>
#include <filesystem>

namespace {
constexpr UINT IDI_PROGRAM = 101;
} // namespace

// RegisterWindowMessage gives the same string the same number for the whole Windows session, from
// a range that cannot meet the WM_USER messages this window also takes. The number is known only
// at run time, so WindowProc compares it with if and cannot use a case label.
UINT RecorderLeaveMessage()
{
    static const UINT message = RegisterWindowMessage("tev4 recorder leave");
    return message;
}

UINT RecorderDiscHandOverMessage()
{
    static const UINT message = RegisterWindowMessage("tev4 recorder disc hand-over");
    return message;
}

// ---- the settings kept while the recorder lives --------------------------------------------

namespace {
// The preview follows a changed precision at once: every project's video is read anew.
void SetRecorderPreviewPrecision(int32_t precision)
{
    // An unchanged precision costs nothing. This matters when the user's own setting already
    // equals the recorder's, as both the change and its undoing come through here.
    if (SaveSampleBase.RealtimePrecision == precision)
        return;
    SaveSampleBase.RealtimePrecision = precision;
    GetVideoServices().ForEachVIPRefreshVideo(precision, ~0u, MEDIASUBTYPE_RGB24);
}
} // namespace

// The copy has to be taken before ApplyRecorderValues runs; CRecorder ensures this by making the
// keeper in its initialiser list. VideoMonitorMaximized, VideoOptimizationMode and
// KeepAspRatioForVideoMonitor are not set by ApplyRecorderValues, but are kept too, so that a
// change to them during the recorder's life is undone as well.
CRecorderOriginalSettingsKeeper::CRecorderOriginalSettingsKeeper()
    : m_videoMonitorMaximized(SaveSampleBase.VideoMonitorMaximized),
      m_ddrawStretchForMaximized(SaveSampleBase.DDrawStretchForMaximized),
      m_videoOptimizationMode(SaveSampleBase.VideoOptimizationMode),
      m_keepAspRatioForVideoMonitor(SaveSampleBase.KeepAspRatioForVideoMonitor),
      m_width(SampleBase ? SampleBase->sb_NewProjektRes[0] : 0),
      m_height(SampleBase ? SampleBase->sb_NewProjektRes[1] : 0),
      m_aspectRatio(SampleBase ? SampleBase->sb_NewProjektAspectRatio : 0.0),
      m_frameRate(SampleBase ? SampleBase->sb_NewProjektFrameRate : 0.0),
      m_realtimePrecision(SaveSampleBase.RealtimePrecision),
      m_antiCroppingShowFrame(SaveSampleBase.AntiCroppingShowFrame)
{
}

// Static, because it writes the program's settings and never the kept copy. Without SampleBase the
// new-project values are skipped and the others still apply.
void CRecorderOriginalSettingsKeeper::ApplyRecorderValues(bool ntsc)
{
    if (SampleBase) {
        SampleBase->sb_NewProjektRes[0] = 720;
        SampleBase->sb_NewProjektRes[1] = ntsc ? 480 : 576;
        // NTSC runs at 30000 / 1001 = 29.97 frames a second, PAL at 25.
        SampleBase->sb_NewProjektFrameRate = ntsc ? 30000.0 / 1001.0 : 25.0;
        // This is the shape of the shown picture, not of the pixel grid: 720 / 576 is 1.25 and 720
        // / 480 is 1.5, yet both are shown at 1.33.
        SampleBase->sb_NewProjektAspectRatio = 4.0 / 3.0;
    }
    SetRecorderPreviewPrecision(RECORDER_REALTIME_PRECISION);
    SetUserInterfaceMode(1);
    SaveSampleBase.DDrawStretchForMaximized = 1;
    SaveSampleBase.AntiCroppingShowFrame = 0;
}

// Runs when CRecorder's members are destroyed, that is after its destructor body has closed the
// device. Loaded projects are read anew here if the precision differs. The user interface mode is
// not among the kept values: it goes to 0 whatever it was before.
CRecorderOriginalSettingsKeeper::~CRecorderOriginalSettingsKeeper()
{
    SaveSampleBase.VideoMonitorMaximized = m_videoMonitorMaximized;
    SaveSampleBase.DDrawStretchForMaximized = m_ddrawStretchForMaximized;
    SaveSampleBase.VideoOptimizationMode = m_videoOptimizationMode;
    SaveSampleBase.KeepAspRatioForVideoMonitor = m_keepAspRatioForVideoMonitor;
    if (SampleBase) {
        SampleBase->sb_NewProjektRes[0] = m_width;
        SampleBase->sb_NewProjektRes[1] = m_height;
        SampleBase->sb_NewProjektAspectRatio = m_aspectRatio;
        SampleBase->sb_NewProjektFrameRate = m_frameRate;
    }
    SetRecorderPreviewPrecision(m_realtimePrecision);
    SaveSampleBase.AntiCroppingShowFrame = m_antiCroppingShowFrame;
    SetUserInterfaceMode(0);
}

// ---- the window ----------------------------------------------------------------------------

CRecorder::CRecorder() : m_SettingsKeeper(std::make_unique<CRecorderOriginalSettingsKeeper>())
{
    m_bAcceptDigits = true; // channel numbers come as digits
    // Made before the window exists, because OnInitDialog enters it at once.
    InitializeCriticalSection(&m_CaptureLock);
    CRecorderOriginalSettingsKeeper::ApplyRecorderValues(GetTvCaptureServices().IsNTSCCountry());
    LoadSettings(nullptr);
    // Both usage clocks start now, in seconds since 1970. Left at 0, a first difference taken from
    // them would span decades.
    m_nPreviewStart = m_nRecordStart = int64_t(CTime::GetCurrentTime().GetTime());
}

CRecorder::~CRecorder()
{
    // The focus moving while the children go finds no page any more.
    m_bTearingDown = true;
    // The browser's window is a child of this one, as are the bars.
    m_mediaBrowser.reset();
    DestroyMediaCenterScreens();
    DestroyControlsContainer();
    CloseGuideData();
    // The device goes before the window it draws into, the live picture's
    // hold on its buffer before the device.
    // The live picture stops playing with the window: its project outlives
    // the recorder as a document and must not play on from a closed device.
    if (m_pDigitalLiveProject && IsVIPInList(m_pDigitalLiveProject))
        CloseDigitalLiveProject(false);
    CloseDevice();
    // The status window is unlinked before it is destroyed, so that it holds no pointer to the
    // recorder while it goes.
    if (m_pInfoWnd) {
        m_pInfoWnd->LinkRecorder(nullptr);
        if (m_pInfoWnd->GetSafeHwnd())
            m_pInfoWnd->DestroyWindow();
    }
    // Goes last in the body, as a deleted critical section must not be entered again by anything
    // the steps above call.
    DeleteCriticalSection(&m_CaptureLock);
}

// The cast is unchecked. It holds because MakePreviewMonitor of this class makes a
// CRecorderPreviewMonitor; a different monitor made there would break it. Null stays null.
CRecorderPreviewMonitor* CRecorder::GetRecorderPreviewMonitor() const
{
    return static_cast<CRecorderPreviewMonitor*>(GetPreviewMonitor());
}

// The recorder's icon stands for the program too while the recorder is open.
void CRecorder::ShowRecorderIcon()
{
    HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_VCR_RECORDER));
    if (!icon)
        return;
    for (CWnd* window : {static_cast<CWnd*>(this), static_cast<CWnd*>(GetMainFrameServices().GetMainFrame())}) {
        if (!window || !window->GetSafeHwnd())
            continue;
        window->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        window->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

// The lock is held through the whole set-up. GoLive reaches StartPreview, which enters it again;
// that works because a critical section lets its own thread in repeatedly.
BOOL CRecorder::OnInitDialog()
{
    CSectionScope lock(&m_CaptureLock, __FILE__, __LINE__, 0);
    const BOOL result = CRemoteControlDialog<CGraphics>::OnInitDialog();
    LoadSkin();
    ShowRecorderIcon();
    ModifyStyleEx(0, WS_EX_APPWINDOW);
    OpenGuideData();
    NextRecord();
    CCRMSession::CountUse("UseVCR", "MODULES", 0, 1, 1);
    ApplyWindowPlacement(true);
    // Again with the recorder placed: the bar shows the next recording.
    NextRecord();
    UpdateBottomBarControls();
    CreateMediaCenterScreens();
    if (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE)
        ToggleStatusBar();
    if (SaveSampleBase.VidRecFlags & VRF_FULLSCREEN)
        SetFullScreen(true);
    // The taskbar takes up the WS_EX_APPWINDOW style set above only when the window is hidden and
    // shown again.
    ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOW);
    GoLive();
    // Start mode 2 becomes 1 before the page is chosen below, so it leads to the TV page.
    if (SaveSampleBase.VidRecMCStartMode == 2)
        SaveSampleBase.VidRecMCStartMode = 1;
    for (UINT id : {ID_RECORDER_TOPMOST, ID_RECORDER_RESTORE, ID_RECORDER_MAXIMIZE, 7042u, 7108u, 7109u, 7104u, 7105u,
                    7107u, 7110u, 7106u})
        if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
            ::ShowWindow(control, SW_HIDE);
    // The page of the last session; without one the TV page.
    const int32_t startPage = SaveSampleBase.VidRecMCStartMode;
    // Mode 1 selects the TV page, and 3, 4 and 5 select photos, videos and music. Any other value,
    // such as 0, hides the preview and closes the start screen with selectTv set, which selects
    // the TV page too.
    if (startPage == 1) {
        SelectMediaCenterSection(ID_PAGE_TV);
    } else if (startPage >= 3 && startPage <= 5) {
        SelectMediaCenterSection(startPage == 3   ? ID_RECORDER_BROWSE_PHOTO
                                 : startPage == 4 ? ID_RECORDER_BROWSE_VIDEO
                                                  : ID_RECORDER_BROWSE_MUSIC);
    } else {
        ShowPreview(false);
        CloseMediaCenterStart(true);
    }
    UpdateRemoteSubDialogs();
    // Counted after GoLive, so that the answer is about the device opened there.
    CCRMSession::CountUse(IsDVBDevice() ? "UseVCR_DVB" : "UseVCR_Analog", "VCR", 0, 1, 1);
    return result;
}

// The state becomes live even when no device could be opened; only the result tells the caller,
// being false when there is no controller afterwards.
bool CRecorder::GoLive()
{
    ReopenDevice();
    SetRecorderState(VRS_LIVE);
    return Controller() != nullptr;
}

// Prefers the preview monitor's window and falls back to the recorder's own. With an empty client
// area, as in a minimised window, it returns early and the engine keeps the window and rectangle
// it had.
void CRecorder::GivePreviewWindowToEngine()
{
    CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor();
    HWND window = monitor && monitor->GetSafeHwnd() ? monitor->GetSafeHwnd() : m_hWnd;
    RECT client{0, 0, 0, 0};
    if (window)
        ::GetClientRect(window, &client);
    if (::IsRectEmpty(&client))
        return;
    SetPreviewWindow(window, client);
}

// Asking for the current state does not restart the preview, but asking for playback again starts
// the project from its beginning. A digital device turns VRS_LIVE into VRS_LIVE_DIGITAL, so a
// later request for VRS_LIVE counts as a change and restarts the preview. Without SampleBase
// nothing happens.
void CRecorder::SetRecorderState(int32_t state)
{
    if (!SampleBase)
        return;
    if (state != SampleBase->sb_nVideoRecorderState)
        SwitchRecorderState(state);
    // The state is read back instead of using the argument, because the switch may have stored a
    // different one.
    if (SampleBase->sb_nVideoRecorderState == VRS_PLAYBACK)
        PlayPlaybackProjectFromStart();
    if (m_pBottomBar)
        m_pBottomBar->UpdateControls();
}

// SampleBase must exist; SetRecorderState has checked it. An analog recording starts no preview
// here, so the one that runs goes on.
void CRecorder::SwitchRecorderState(int32_t state)
{
    if (CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor())
        monitor->ReleaseVideoMode();
    // Comes before the assignment, as the old state is read from the field that the next line
    // overwrites.
    OnStateChangedForUsage(SampleBase->sb_nVideoRecorderState, state);
    SampleBase->sb_nVideoRecorderState = state;
    switch (state) {
    case VRS_STOPPED: break;
    case VRS_RECORD:
    case VRS_RECORD_DIGITAL:
        // A digital device's recording shows in the monitor's own mode.
        if (IsDVBDevice()) {
            SampleBase->sb_nVideoRecorderState = VRS_RECORD_DIGITAL;
            if (CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor())
                monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false);
            if (m_pDigitalLiveProject)
                PlayMarkedRange(m_pDigitalLiveProject);
        }
        break;
    // Takes the live and playback states and the timeshift recording. StartPreview sorts them out:
    // it restarts the device's picture for live, stops it for playback and returns at once for
    // timeshift.
    default: StartPreview(0); break;
    }
}

// Acts on the stored state, so the caller must set that first. The monitor's video mode is
// released in every case, even when keep is set or the state needs no preview.
void CRecorder::StartPreview(int keep)
{
    CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor();
    if (monitor)
        monitor->ReleaseVideoMode();
    CSectionScope lock(&m_CaptureLock, __FILE__, __LINE__, 0);
    const int32_t state = SampleBase ? SampleBase->sb_nVideoRecorderState : VRS_STOPPED;
    if (state == VRS_RECORD_TIMESHIFT)
        return;
    // A recording plays back: the device's picture is not shown.
    if (state == VRS_PLAYBACK) {
        CCaptureEngine::StopPreview();
        return;
    }
    if (state == VRS_LIVE || state == VRS_RECORD || state == VRS_LIVE_DIGITAL) {
        if (keep)
            return;
        // A restarted preview brings a new ring buffer: the live picture waits for it.
        CloseRecorderDigitalLive(true);
        // Stopped first: the engine starts only a preview it does not think runs,
        // and a preset put in place may have stopped its graph behind its back.
        CCaptureEngine::StopPreview();
        GivePreviewWindowToEngine();
        CCaptureEngine::StartPreview(ENGINE_PREVIEW_RESTART);
        int32_t network = 0;
        // The network type stays 0 without a controller or when the query fails, and such a device
        // is treated as analog.
        const bool digital = Controller() && SUCCEEDED(GetNetworkType(&network)) && network != 0;
        if (digital) {
            // Set before RestartLiveBuffering, which goes by the recorder state and refuses while
            // recording.
            SampleBase->sb_nVideoRecorderState = VRS_LIVE_DIGITAL;
            if (monitor)
                monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false);
            RestartLiveBuffering();
        }
        // The restarted preview gets the current channel again, and the window is handed over once
        // more after that selection. For a digital tuner the guard then holds the window commands
        // back for at most 10000 ms, polled every 500 ms, so about 20 times; for an analog one the
        // same call switches it off.
        if (CHANNEL_LIST_ENTRY* channel = ChannelStore().GetCurrentChannel()) {
            ChannelStore().SelectChannel(channel, false);
            GivePreviewWindowToEngine();
            // A digital tuner takes a while to deliver the new channel.
            ArmTuningGuard(digital, kTuningGuardMs, kTuningGuardPollMs);
        }
        return;
    }
    // Reached in the stopped state and in others not handled above, such as a digital recording;
    // the monitor then shows its default mode without a device preview.
    if (monitor)
        monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false);
}

// Walks from the newest recording to the oldest. The list may still hold pointers to projects
// closed since, so an entry must not be used before IsVIPInList has confirmed it.
ProjektInfo* CRecorder::GetLastValidRecordProject() const
{
    for (auto it = m_RecordProjects.rbegin(); it != m_RecordProjects.rend(); ++it)
        if (IsVIPInList(*it))
            return *it;
    return nullptr;
}

namespace {

// A recording the user named gives the disc project its name, unique in the disc project's folder.
void NameDiscProjectAfter(ProjektInfo* recording)
{
    // Without a disc project or a recording, or with a recording the user has not named, the disc
    // project keeps its name.
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!disc || !recording || !IsProjectNamed(recording))
        return;
    const std::string folder = GetDiscProjectFolder(disc);
    // Handed to MakeUniqueDiscProjectName as the current folder and compared afterwards: only if
    // it came back changed is the disc project moved. The name comes from the file without its
    // last extension, so "News 20.15.hdp" gives "News 20.15".
    std::string renamedFolder = folder;
    const std::string name = MakeUniqueDiscProjectName(std::filesystem::path(recording->pi_FileName).stem().string(),
                                                       renamedFolder);
    // The name is set before the folder, because the path joined below reads disc->pi_FileName.
    SetDiscProjectName(disc, name.c_str());
    if (renamedFolder != folder)
        SetDiscProjectFolder(disc, JoinPathString(renamedFolder.c_str(), disc->pi_FileName).c_str());
}

} // namespace

// Runs in a fixed order: finish or stop the capture, ask the user, then take the recorder apart. A
// 0 comes back before the state, the projects and the device are touched.
int CRecorder::PrepareLeave()
{
    KillTimer(ID_RECORDER_PROGRAM_INFO_TIMER);
    KillTimer(ID_RECORDER_SCHEDULE_REQUEST_TIMER);
    // A digital stop still waiting for its writer is finished now instead of being left to a later
    // timer message.
    if (IsDigitalStopPending())
        FinishCapture();
    if (IsRecordingActive())
        StopCapture(true);
    if (!AskBeforeLeavingForScheduledStart())
        return 0;
    // Stopped only after the user's answer: when the recorder stays, this timer must go on ticking
    // to start the scheduled recording.
    KillTimer(ID_RECORDER_SCHEDULE_TIMER);
    KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
    {
        // The projects go before the device, since the live one reads from the device's buffer.
        // The braces release the lock before the icon messages are sent to the main frame.
        CSectionScope lock(&m_CaptureLock, __FILE__, __LINE__, 0);
        SetRecorderState(VRS_STOPPED);
        ClosePlaybackProject();
        CloseDigitalLiveProject(true);
        ChannelStore().CloseDialog();
        // Closing writes the engine's settings back and ends the preview.
        CloseDevice();
    }
    // The editor shows under the program's own icon again.
    if (CWnd* frame = GetMainFrameServices().GetMainFrame(); frame && frame->GetSafeHwnd()) {
        HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_PROGRAM));
        frame->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        frame->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    // The widened 16:9 picture belongs to the recorder's full screen.
    if (SaveSampleBase.VidRecStretchFlags == 2)
        SaveSampleBase.VidRecStretchFlags = 0;
    // With no recording still loaded this passes null, which leaves the disc project as it is.
    NameDiscProjectAfter(GetLastValidRecordProject());
    return 1;
}

bool CRecorder::IsBurnAfterRecord() const { return (SaveSampleBase.VidRecFlags & VRF_BURN_AFTER_RECORD) != 0; }

void CRecorder::SetBurnAfterRecord(bool on)
{
    if (on)
        SaveSampleBase.VidRecFlags |= VRF_BURN_AFTER_RECORD;
    else
        SaveSampleBase.VidRecFlags &= ~VRF_BURN_AFTER_RECORD;
}

// While a recording that is to be burnt runs, closing only ends that recording. The window does
// not leave here but later, through the hand-over message.
void CRecorder::OnCloseRequest()
{
    if (IsRecordingActive() && IsBurnAfterRecord()) {
        // The bar's record button ends the recording and hands it on to the disc.
        PostMessage(WM_COMMAND, ID_RECORDER_RECORD);
        return;
    }
    PostMessage(RecorderLeaveMessage());
}

// More than a query: it also clears the guard. Without a controller, on an analog device or
// without a programme guide the answer is 0, so the window commands cannot stay blocked there.
int CRecorder::IsBusy()
{
    if (!m_bTuning || !Controller() || !IsDVBDevice())
        return m_bTuning = 0;
    // The tuner has settled once the new channel's running programme has come.
    CEPGInterface* guide = ProgrammeGuide();
    m_bTuning = guide && guide->IsCurrentEventComplete() ? 0 : 1;
    return m_bTuning;
}

// True means the command was taken, even if it did nothing, as with a channel step outside the
// live states. False lets WindowProc pass it on. The commands before the first switch run even
// while a channel change settles; those listed in it wait.
bool CRecorder::OnRecorderCommand(UINT command)
{
    if (command == ID_RECORDER_CHANNEL_UP || command == ID_RECORDER_CHANNEL_DOWN) {
        // Without channels to step through the channel list opens, to scan or choose some.
        if (!IsLiveState(RecorderState()))
            return true;
        CChannelListStore& store = ChannelStore();
        if (store.IsChannelListEmpty(true, false)) {
            store.ShowDialog(true);
            return true;
        }
        store.GetCurrentChannel();
        if (command == ID_RECORDER_CHANNEL_UP)
            store.NextChannel();
        else
            store.PreviousChannel();
        return true;
    }
    if (command == ID_RECORDER_TIMER_LIST) {
        ShowTimerList();
        return true;
    }
    if (command == ID_RECORDER_PROGRAMME_GRID) {
        ShowProgrammeOverview();
        return true;
    }
    if (command == ID_RECORDER_RECORD) {
        StartRecording(false);
        return true;
    }
    // Both ends belong to the range: 34382 to 34388 are seven commands, and 34389 is already the
    // placeholder of the recordings menu.
    if (command >= ID_ONE_TOUCH_FIRST && command <= ID_ONE_TOUCH_TO_PROGRAMME_END) {
        SetOneTouchRecord(command);
        return true;
    }
    if (command == ID_RECORDER_BROWSE_VIDEO || command == ID_RECORDER_BROWSE_PHOTO ||
        command == ID_RECORDER_BROWSE_MUSIC) {
        (void)OpenMediaBrowser(command);
        return true;
    }
    if (command == ID_RECORDER_BROWSE_UP || command == ID_RECORDER_BROWSE_BACK ||
        command == ID_RECORDER_BROWSE_FORWARD) {
        if (command == ID_RECORDER_BROWSE_UP)
            BrowseUp();
        else if (m_mediaBrowser)
            m_mediaBrowser->StepHistory(command == ID_RECORDER_BROWSE_FORWARD);
        if (m_mediaBrowser)
            SetExplorerTitle(m_mediaBrowser->GetCurrentLocation());
        UpdateRemoteSubDialogs();
        return true;
    }
    if (command >= ID_RECORDER_BROWSE_ROOT && command <= ID_RECORDER_BROWSE_ROOT_VIDEOS) {
        OpenPageFolder();
        return true;
    }
    // Here the end is excluded: with four entries the commands are 34390 to 34393.
    if (command >= ID_LAST_RECORDING_FIRST && command < ID_LAST_RECORDING_FIRST + kLastRecordingsInMenu) {
        PlayLastRecording(command);
        return true;
    }
    if (OnRecordArchiveCommand(this, command) || OnPictureMenuCommand(command))
        return true;
    // Lets only the window commands through to the busy check and the second switch. A command
    // added below must be listed here too, or it returns false before it gets there.
    switch (command) {
    case ID_RECORDER_CLOSE:
    case ID_RECORDER_CLOSE_MC:
    case ID_RECORDER_MINIMIZE:
    case ID_RECORDER_MAXIMIZE:
    case ID_RECORDER_RESTORE:
    case ID_RECORDER_FULLSCREEN:
    case ID_RECORDER_TOPMOST:
    case ID_RECORDER_HELP:
    case ID_RECORDER_EDIT: break;
    default: return false;
    }
    // A command that arrives during a channel change is dropped, not kept for later.
    if (IsBusy())
        return true;
    switch (command) {
    case ID_RECORDER_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case ID_RECORDER_MAXIMIZE: Maximize(); break;
    case ID_RECORDER_RESTORE: RestoreWindow(false); break;
    case ID_RECORDER_FULLSCREEN: SetFullScreen(true); break;
    case ID_RECORDER_TOPMOST: {
        // The button shows the state it switches to; the main window keeps the recorder above.
        const bool wasChecked = IsDlgButtonChecked(int(ID_RECORDER_TOPMOST)) != 0;
        // Clicked while checked, the button becomes unchecked and the frame goes on top; clicked
        // while unchecked, it becomes checked and the frame leaves the top.
        CheckDlgButton(int(ID_RECORDER_TOPMOST), wasChecked ? BST_UNCHECKED : BST_CHECKED);
        if (HWND frame = ::GetParent(m_hWnd))
            ::SetWindowPos(frame, wasChecked ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        break;
    }
    case ID_RECORDER_HELP: GetShellServices().ShowHelpTopic(kRecorderHelpTopic); break;
    case ID_RECORDER_EDIT:
        // The leave message reads these bits to decide whether the program closes as well.
        // Cleared, they let the recorder go while the editor stays.
        if (SampleBase)
            SampleBase->sb_Flags &= ~RECORDER_START_MASK;
        OnCloseRequest();
        break;
    // Only the two close commands are left for this branch, as the first switch has turned away
    // everything else.
    default: OnCloseRequest(); break;
    }
    return true;
}

// The order matters: the two registered messages come first and return at once, and the recorder's
// commands are tried before the base class sees them.
LRESULT CRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == RecorderLeaveMessage()) {
        // Nothing of the window may be touched after this.
        LeaveRecorderMode(SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK));
        return 0;
    }
    if (message == RecorderDiscHandOverMessage()) {
        // Nothing of the window may be touched after this either.
        OpenLastRecordingForDisc();
        return 0;
    }
    if (message == WM_COMMAND && OnRecorderCommand(LOWORD(wParam)))
        return 0;
    // VK_NEXT is Page Down and steps the channel up; VK_PRIOR is Page Up and steps it down.
    if (message == WM_KEYDOWN && (wParam == VK_NEXT || wParam == VK_PRIOR)) {
        OnRecorderCommand(wParam == VK_NEXT ? ID_RECORDER_CHANNEL_UP : ID_RECORDER_CHANNEL_DOWN);
        return 0;
    }
    if (message == WM_RECORDER_SELECT_SECTION) {
        OnSelectSection(UINT(wParam));
        return 0;
    }
    // Coming to the front, the window gives the focus on to its remote-control target.
    if (message == WM_ACTIVATE || message == WM_SETFOCUS) {
        // The base class goes first, because a dialog's own activation handling may set the focus
        // to a control, which would undo a focus set earlier.
        const LRESULT result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        // WM_SETFOCUS always counts. For WM_ACTIVATE the low word tells activation from
        // deactivation, and lParam names the other window involved. A minimised window or one
        // being destroyed takes no focus.
        const bool activated = message == WM_SETFOCUS || LOWORD(wParam) != WA_INACTIVE ||
                               reinterpret_cast<HWND>(lParam) == m_hWnd;
        if (activated && !IsIconic() && !m_bTearingDown)
            SetInitialRemoteFocus();
        return result;
    }
    if (message == WM_RECORDER_CHANNEL_LIST) {
        ChannelStore().ShowDialog(lParam != 1);
        return 0;
    }
    // The channel list's "Impostazione dispositivo": the transport bar opens the settings.
    if (message == WM_RECORDER_DEVICE_SETTINGS) {
        CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
        if (bar && bar->GetSafeHwnd())
            ::PostMessage(bar->GetSafeHwnd(), WM_BAR_OPEN_SETTINGS, 0, 0);
        return 0;
    }
    if (message == WM_RECORDER_ICON_NOTIFY) {
        if (lParam == WM_LBUTTONDBLCLK)
            ::SetForegroundWindow(m_hWnd);
        return 0;
    }
    // The window's close box is the recorder's close command.
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
        // The mask before this drops the low four bits of wParam, which the system uses itself:
        // 0xF063 becomes 0xF060, which is SC_CLOSE. Returning 0 keeps the default handling from
        // closing the window directly, so the close goes through the busy check and the posted
        // message.
        OnRecorderCommand(ID_RECORDER_CLOSE);
        return 0;
    }
    if (message == WM_TIMER) {
        // False means the timer's work ends the message here, without the base class or the
        // split-file check.
        if (!OnRecorderTimer(UINT(wParam)))
            return 0;
        const LRESULT result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        FollowTimeshiftSplitFiles();
        return result;
    }
    // The macros keep the sign of the coordinates, which can be negative when the mouse is
    // captured and leaves the client area. Only a move that dragged the window ends here; others
    // go on to the handlers below.
    if (message == WM_MOUSEMOVE && OnMouseMove(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        return 0;
    if (LRESULT result = 0; OnWindowMessage(message, wParam, lParam, &result))
        return result;
    // The window has no control to take the keys: a click gives it the focus.
    if (message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN)
        SetFocus();
    return CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
}
