// The TV recorder window. In recorder mode it takes the place of the video
// monitor: it is the program's monitor window (its CGraphics part) and the
// capture engine that drives the recorder's device. It shows the live
// picture of the device in its preview monitor, keeps the program-wide
// recorder state, the projects its recordings made and, while it lives,
// its own video settings for new projects (put back when it goes).
#pragma once

#include "capture/CaptureEngine.h"
#include "shell/RemoteControlDialog.h"
#include "monitor/Graphics.h"
#include "platform/win32/Sync.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/CommercialAnalysis.h"
#include "tvrecorder/RecorderMediaBrowser.h"
#include "tvrecorder/RecorderPreviewMonitor.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CEPGInterface;
class CEPGOverView;
class CVCRControlsContainer;
class CVCRContainerBottomBar;
struct RecorderNavRow;
class CVCRControlsFullscreen;
class CVCRExplorerStartDialog;
class CVCRMediaCenterStartDialog;
class CVCRStatusBarCtrl;
class CVideoRecorderBottomBar;
class CZQEPG;
class IGuideHost;
class CVideoRecorderINFO;
class RecordItem;
struct struct_ExtendedRecordList;
struct ProjektInfo;
struct PlayListEntry;

constexpr UINT IDD_RECORDER = 4154;
// Window commands of the recorder.
constexpr UINT ID_RECORDER_CLOSE = 4283, ID_RECORDER_CLOSE_MC = 6618, ID_RECORDER_MINIMIZE = 4855,
               ID_RECORDER_MAXIMIZE = 4856, ID_RECORDER_RESTORE = 4857, ID_RECORDER_FULLSCREEN = 4951,
               ID_RECORDER_TOPMOST = 6046, ID_RECORDER_HELP = 7221, ID_RECORDER_EDIT = 7489;
// The caption text and the placeholder of the bars' strip at the bottom.
constexpr UINT IDC_RECORDER_CAPTION_TEXT = 5831, IDC_RECORDER_CAPTION_LOGO = 6960, IDC_RECORDER_BARS_AREA = 7341;
// The picture inside the window's frame: the caption strip above, the bars' strip below.
constexpr PictureMargins kRecorderMargins{7, 39, 99, 7};
// The help topic of the recorder.
constexpr uint32_t kRecorderHelpTopic = 135226;
// Channel up and down (also Page Down and Page Up).
constexpr UINT ID_RECORDER_CHANNEL_UP = 4197, ID_RECORDER_CHANNEL_DOWN = 4198;
// The button of the bottom bar that starts and stops a recording.
constexpr UINT ID_RECORDER_RECORD = 4185;
// The timer list: the scheduled recordings beside the current channel's programmes.
constexpr UINT ID_RECORDER_TIMER_LIST = 4173;
// The bottom bar's "Programma": the full-screen programme guide with its grid.
constexpr UINT ID_RECORDER_PROGRAMME_GRID = 4168;
// The one-touch recording commands.
constexpr UINT ID_ONE_TOUCH_FIRST = 34382, ID_ONE_TOUCH_TO_PROGRAMME_END = 34388;
// The menu of the newest recordings: its placeholder entry and the entries
// that open them.
constexpr UINT ID_LAST_RECORDINGS_PLACEHOLDER = 34389, ID_LAST_RECORDING_FIRST = 34390;
constexpr size_t kLastRecordingsInMenu = 4;
// The scheduler's timer and its period.
constexpr UINT ID_RECORDER_SCHEDULE_TIMER = 34394, kScheduleTickMs = 300;
// The wait of a channel change and the restart of the digital writer after a writer error.
constexpr UINT ID_RECORDER_TUNING_GUARD_TIMER = 2050, ID_RECORDER_RESET_WRITER_TIMER = 2051;
constexpr DWORD kTuningGuardMs = 10000;
// Timeshift: the play cursor placed a second into the recording, and the
// poll of a stop that waits for the user to stop watching.
constexpr UINT ID_RECORDER_TIMESHIFT_STOP_TIMER = 2063, ID_RECORDER_TIMESHIFT_CURSOR_TIMER = 2089;
constexpr UINT kTimeshiftStopPollMs = 500, kTimeshiftCursorDelayMs = 1000;
constexpr UINT kTuningGuardPollMs = 500, kResetWriterDelayMs = 500;
// The longest a stopped digital capture waits for its writer.
constexpr DWORD kDigitalStopWaitMs = 10000;
// The programme guide of a digital tuner: the running programme read once
// the worker has it (polled again while it has not), the broadcast time
// awaited, and the background request of the schedule watched.
constexpr UINT ID_RECORDER_PROGRAM_INFO_TIMER = 2052, ID_RECORDER_BROADCAST_TIME_TIMER = 2054,
               ID_RECORDER_SCHEDULE_REQUEST_TIMER = 2090;
// The mouse pointer over the picture hides after a pause of the mouse; in
// full screen the controls hide after the pause the settings give.
constexpr UINT ID_RECORDER_POINTER_TIMER = 2079, ID_RECORDER_HIDE_CONTROLS_TIMER = 34380, kPointerIdleMs = 5000;
constexpr UINT kProgramInfoFirstMs = 3000, kProgramInfoRetryMs = 2000, kBroadcastTimePollMs = 500,
               kScheduleRequestPollMs = 500;

// Opens the channel-list window (lParam other than 1) or closes it (1).
constexpr UINT WM_RECORDER_CHANNEL_LIST = WM_USER + 1050;
// A notification icon's call-back: a double click (lParam) fetches the window.
constexpr UINT WM_RECORDER_ICON_NOTIFY = 1216;

// The message the recorder posts itself to leave: leaving destroys the
// window, so it waits until the message that asked for it has ended.
UINT RecorderLeaveMessage();
// The message the recorder posts itself to hand its last recording to the
// disc maker once a recording made to be burnt has stopped; it leaves too.
UINT RecorderDiscHandOverMessage();

// The program settings a recorder overrides while it lives, copied when it
// is made and written back when it goes.
class CRecorderOriginalSettingsKeeper {
public:
    CRecorderOriginalSettingsKeeper();
    virtual ~CRecorderOriginalSettingsKeeper();
    CRecorderOriginalSettingsKeeper(const CRecorderOriginalSettingsKeeper&) = delete;
    CRecorderOriginalSettingsKeeper& operator=(const CRecorderOriginalSettingsKeeper&) = delete;

    // The recorder's own values: a PAL or NTSC picture of 720 pixels, 4:3,
    // the recorder's preview precision, stretched when maximised, no
    // anti-cropping frame.
    static void ApplyRecorderValues(bool ntsc);

private:
    int32_t m_videoMonitorMaximized, m_ddrawStretchForMaximized, m_videoOptimizationMode, m_keepAspRatioForVideoMonitor;
    int32_t m_width, m_height;
    double m_aspectRatio, m_frameRate;
    int32_t m_realtimePrecision, m_antiCroppingShowFrame;
};

// The recorder's preview precision.
constexpr int32_t RECORDER_REALTIME_PRECISION = 0x20001;

class CRecorder : public CRemoteControlDialog<CGraphics>, public CCaptureEngine {
public:
    CRecorder();
    ~CRecorder() override;

    BOOL OnInitDialog() override;

    // The state switch: the live preview comes back in the live and
    // recording states.
    void SetRecorderState(int32_t state);
    // Restarts the live preview of the device (unless keep is set) for the
    // live and recording states.
    using CCaptureEngine::StartPreview;
    using CCaptureEngine::StopPreview;
    void StartPreview(int keep);
    // Opens the device of the recorder settings and goes live; false when
    // the user gave up on a missing device.
    bool GoLive();

    // The record button: starts a recording named after its start in the
    // recording folder, or stops the one that runs.
    using CCaptureEngine::StartRecording;
    void StartRecording(bool timeshift);
    void StartCapture(bool timeshift);
    // Stops the capture; the recording becomes a movie project beside its
    // files. With closing the recorder is about to go.
    int StopCapture(bool closing);
    void FinishCapture();
    // The capture graph's events: a lost device ends the capture and the
    // preview starts again.
    void OnCaptureGraphEvent();
    // The recorded file as a new movie project (the project of the
    // recording); false when it could not be imported.
    bool OpenRecordFileAsProject(const char* path, bool timeshift);
    // Names the recording's project after its file (or the name given) and saves it.
    int SaveRecordVIP(const char* name);
    ProjektInfo* RecordProject() const { return m_RecordVIP; }
    // The file the capture writes (or wrote last): the first file of the take, else the next file name.
    std::string CurrentRecordFile() const;
    // The name dialog of a finished recording; a deleted one turns burning after recording off.
    void AskRecordName();
    ProjektInfo* RecordVIP() const { return m_RecordVIP; }
    void CloseRecordVIP();
    // A recording (a movie or disc project, used as it is when loaded) or
    // any media file in a new movie project, to be watched; false when
    // nothing could be opened.
    bool OpenAsPlaybackProject(const char* path, DWORD importFlags);
    void ClosePlaybackProject();
    ProjektInfo* PlaybackProject() const { return m_pPlaybackProject; }
    // The sound channels of the project's first source, 0 when it has none to tell.
    static int GetNumberOfAudioChannels(ProjektInfo* project);
    // The movie projects of the recording folder, newest first; the menu
    // offers the first few, each entry opening its recording for playback.
    void ScanLastRecordings();
    void AddLastRecordingsToMenu(HMENU menu);
    void PlayLastRecording(UINT command);
    static void CloseRecorderProject(ProjektInfo* project);
    // A stop of a watched timeshift recording waits for its playback to end.
    bool IsStopPending() const { return m_bStopPending; }
    bool HasTimeshiftFailed() const { return m_bTimeshiftFailed; }
    bool IsSavingRecordVIP() const { return m_bSavingRecordVIP; }
    // A stopped digital capture waits for its writer before it is finished.
    bool IsDigitalStopPending() const { return m_nDigitalStopTime != 0; }
    // The recording's project while a digital tuner's timeshift capture writes it.
    bool IsDigitalTimeshiftProject(const ProjektInfo* project);
    DWORD TimeshiftStartTime() const { return m_nTimeshiftStartTime; }

    // Arms the first scheduled recording as the engine's record item and
    // starts the scheduler's tick; without one the armed item goes.
    void NextRecord();
    void ClearNextRecord();
    // The list learns that the recording just made is done; the next one is armed.
    int FinishScheduledRecord();
    void OnScheduleTimer();
    // The one-touch commands: each records 30 minutes more than the one
    // before (the last one to the end of the programme); the active one
    // chosen again cancels it. The next recording stops after that time.
    void SetOneTouchRecord(UINT command);
    bool IsOneTouchRecord(UINT command) const;
    int OneTouchMinutes() const { return m_nOneTouchMinutes; }
    // Seconds a scheduled recording starts early: a digital tuner needs longer.
    int64_t StartLeadSeconds();

    // Answers 0 when the user chose to keep the recorder, 1 when it may go.
    int PrepareLeave();
    void OnCloseRequest();
    // Non-zero while a channel change holds the window commands back.
    int IsBusy();
    bool IsBurnAfterRecord() const;
    void SetBurnAfterRecord(bool on);

    CRecorderPreviewMonitor* GetRecorderPreviewMonitor() const;
    // The recording projects of this window, oldest first; the newest that
    // is still a loaded project.
    const std::vector<ProjektInfo*>& RecordProjects() const { return m_RecordProjects; }
    void AddRecordProject(ProjektInfo* project) { m_RecordProjects.push_back(project); }
    ProjektInfo* GetLastValidRecordProject() const;
    // Holds the window commands back while a channel change settles: on
    // until the time-out has passed (polled every pollMs), or until switched off.
    void ArmTuningGuard(bool on, DWORD timeoutMs, UINT pollMs);
    bool IsTuningGuardOn() const { return m_bTuning != 0; }
    // After an error of the digital device's multiplexer: restarts it a
    // moment later; a multiplexer that does not restart has its files closed.
    void ScheduleDigitalWriterReset() { SetTimer(ID_RECORDER_RESET_WRITER_TIMER, kResetWriterDelayMs); }
    int ResetDigitalWriter();
    // The digital live view. A channel change (or a restarted writer, or
    // a stopped capture) waits for the buffer again: false in the
    // recording states or while a wait is pending.
    bool RestartLiveBuffering();
    bool IsLiveBufferingPending() const { return m_nLiveBufferStart != -1; }
    // The live project over the multiplexer's ring buffer, played; 0 when
    // the buffer cannot be read. Closing it with close false only lets its
    // reader stop following the buffer.
    int OpenDigitalLiveProject();
    void CloseDigitalLiveProject(bool close);
    ProjektInfo* DigitalLiveProject() const { return m_pDigitalLiveProject; }
    // The running programme of the tuned digital channel: the guide's
    // worker starts over (forced, or while live on a digital tuner) and its
    // answer is read a moment later.
    void RefreshProgramInfo(bool force);
    void CheckCurrentEPGInfo();
    const TZQEvent& CurrentProgram() const { return m_CurrentProgram; }
    // The online commercial analysis of a digital recording: a captured
    // frame measured (its result; 0 while the analysis does not run).
    int AnalyseFrameForCommercials(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame);
    bool IsCommercialAnalysisActive() const { return m_CommercialAnalysis.IsRunning(); }
    const CCutCommercialFrameAnalysis& CommercialAnalysis() const { return m_CommercialAnalysis; }
    // The frames of the last analysed recording measured while it ran.
    int32_t OnlineAnalysedFrames() const { return m_nOnlineAnalysedFrames; }
    // The programme of the armed recording (the guide's event of longest
    // overlap on the current channel) into each recorded video object.
    void StoreProgramInfoInRecording();
    const std::string& ProgramText() const { return m_strProgramText; }
    // A text for the main field of the status bar, cleared after a moment.
    void ShowTimedStatusText(const std::string& text);
    // The status bar's standing texts: while capturing the processor load,
    // otherwise the next scheduled recording; the capture folder's free
    // space; the sound's volume. The volume and mute change the engine's
    // sound and show the new volume.
    void UpdateStatus(bool capturing);
    void ShowFreeSpace();
    void ShowVolume();
    int SetMute(bool on);
    int SetPlayVolume(uint8_t volume, int flags) override;
    // The capture controller's programme-guide side; null for an analog device.
    CEPGInterface* ProgrammeGuideInterface() const { return ProgrammeGuide(); }
    // The programme guide's data of the recorder's channels, built with the window.
    CZQEPG* GuideData() const { return m_pGuide.get(); }
    // The timer list (4173): the guide's window beside the recorder.
    void ShowTimerList();
    // "Programma" (4168): the full-screen guide, modal; the channel chosen there is tuned afterwards.
    void ShowProgrammeOverview();
    // The full-screen guide while it runs, else null.
    CEPGOverView* ProgrammeOverview() const { return m_pEPGOverView; }
    // A guide window closed for a due recording: the live stream waits for its buffer afresh.
    void CancelLiveBufferWait() { m_nLiveBufferStart = -1; }

    // ---- the window: skin, placement, picture geometry ----
    // The layout of the window and its caption font; false without the layout.
    bool LoadSkin();
    void ShowRecorderIcon();
    // The stored place and size (the display's maximised size at first, the
    // slave place in slave operation), at least the recorder's minimum.
    void ApplyWindowPlacement(bool updateTitle);
    // After every move the place is stored while the layout follows the window.
    void StoreMonitorPlacement();
    // The picture lies inside the dark frame: 7 pixels left and right, the
    // caption strip above, the strip of the bars below.
    void GetPictureRect(RECT* out, const RECT* rect = nullptr) const override;
    void PictureToClientRect(RECT* rect) const override;
    // The dark face, the caption strip and the bars' strip.
    int EraseBackground(HDC dc) override;
    // The window resized so that its picture is that size.
    bool ResizeToPicture(SIZE size) override;
    // "ORVEX Videoregistratore", and the caption text the title.
    void UpdateTitle();
    static std::string TitleText();
    void SetLayoutFlags(bool fullScreen, bool showControls) override;
    // Normal, maximised, full screen and minimised.
    int SetFullScreen(bool on) override;
    void Maximize();
    void RestoreWindow(bool resize);
    bool IsMaximized() const;
    // The stored placement forgotten: the window takes its first-start place.
    void ResetWindowPlacement();
    void EnableLayout(bool on) { m_bLayoutEnabled = on; }
    bool IsLayoutEnabled() const { return m_bLayoutEnabled; }
    // The window's buttons: shown in a window, hidden in full screen.
    void ShowWindowButtons(int command);
    // After a size: the picture, the bars' strip and the buttons placed anew.
    void LayoutAfterSize();
    // The slave operation of the capture engine shows a small picture only;
    // what starts it lies outside the window.
    int SlaveCount() const { return m_nSlaveCount; }
    void SetSlaveCount(int count) { m_nSlaveCount = count; }

    // ---- status bar and the bars' container ----
    bool CreateStatusBar(CWnd* parent);
    bool DestroyStatusBar();
    void ShowStatusBar(int command);
    void ToggleStatusBar();
    bool IsStatusBarVisible() const;
    // The window rectangles of the status bar and of the controls container;
    // false without the window or the rectangle.
    bool GetStatusBarRect(RECT* rect) const;
    bool GetControlsContainerRect(RECT* rect) const;
    CVCRStatusBarCtrl* StatusBar() const { return m_pStatusBar; }
    // The status bar's texts (kinds and flags of CVCRStatusBarCtrl).
    void SetStatusText(const std::string& text, int kind, unsigned flags);
    bool CreateControlsContainer();
    void DestroyControlsContainer();
    void ShowControlsContainer(int command);
    void PositionControlsContainer();
    CVCRControlsContainer* ControlsContainer() const { return m_pControlsContainer; }
    // The bars' container and the full-screen controls as children of the
    // window (null) or of the parent given.
    void ReparentOverlays(CWnd* parent);

    // ---- the picture's menu ----
    // The menu for the window's state: one-touch recording, sizes, stretch
    // and the newest recordings (a start screen's own menu while one shows).
    HMENU BuildPictureMenu();
    void ShowPictureMenu(POINT client);
    // The picture size of the capture format; 0, 0 without a device.
    SIZE CaptureSize();
    // The capture format's picture as the display can show it beside the
    // window's margins, frame and bars; with `withFrames` the window's size
    // for it. -1, -1 without a capture format.
    SIZE GetVideoWindowSize(bool withFrames);
    // The commands of that menu the window carries out itself.
    bool OnPictureMenuCommand(UINT command);
    // The preview's stretch: the noise lines cut (1) or a wide picture (2);
    // the same mode again gives the whole picture back.
    void SetPreviewStretch(int mode);

    // ---- usage counters of the minutes watched and recorded ----
    void OnStateChangedForUsage(int32_t oldState, int32_t newState);
    void CountPreviewMinutes(int32_t state);
    void CountRecordMinutes(int32_t state);
    // The same minutes on the device's own counter of that kind of use.
    void AddDeviceMinutes(int type, int minutes);

    // Any mouse move shows the pointer and starts the pause after which it
    // hides; in full screen the controls show while the mouse is over the
    // bars' zones and hide after a pause elsewhere. True when the move
    // dragged the window.
    bool OnMouseMove(UINT keys, int x, int y);
    void ShowMousePointer(bool hide);
    void ShowControls(bool show);
    // The media-centre or an explorer start screen is shown.
    bool IsStartScreenShown() const;
    // The full-screen controls, as tall as they are, along the picture's top or bottom edge.
    void PlaceFullscreenControls(bool bottom);
    bool IsControlsTimerRunning() const { return m_bControlsTimerRunning; }
    CVideoRecorderINFO* InfoWindow() const { return m_pInfoWnd; }
    void SetInfoWindow(CVideoRecorderINFO* info) { m_pInfoWnd = info; }
    void ForgetInfoWindow(const CVideoRecorderINFO* info)
    {
        if (m_pInfoWnd == info)
            m_pInfoWnd = nullptr;
    }
    // Every timer message while the status window is open: the figures of
    // the capture, of the picture watched and of the multiplexer's buffer.
    void UpdateInfoWindow();
    // "Go" opens the digital live picture (Shift: at 480 x 576); " + " and
    // " - " move its picture object by a frame (Shift: back to where it was).
    void OnInfoWindowButton(UINT id, bool shift);
    // Samples the status window's buttons have moved the live picture object.
    int32_t InfoWindowCorrection() const { return m_nInfoCorrection; }

    // The media browser of the browsing mode (ID_RECORDER_BROWSE_...),
    // made at its first need; it opens where the last one was, the media
    // database at first. False for another mode or when none could be made.
    bool OpenMediaBrowser(UINT mode);
    // The browser goes; its location is kept for the next one.
    void CloseMediaBrowser();
    // The browser's location becomes the last folder of its page.
    void KeepPageFolder();
    IRecorderMediaBrowser* MediaBrowser() const { return m_mediaBrowser.get(); }
    UINT BrowseMode() const { return m_browseMode; }
    const std::string& BrowseLocation() const { return m_browseLocation; }
    // Up one level, except out of the database's top views.
    void BrowseUp();
    // Opens the folder the settings give the current media page and keeps it as the page's last one.
    void OpenPageFolder();
    // The explorer's location in the line above it (without the scheme,
    // its levels joined by " >> "); back and forward as the explorer can step.
    void SetExplorerTitle(const std::string& location);

    // ---- the media pages' viewer on the explorer's files ----
    // The bar of a videos, photos or music page, or null.
    CVCRContainerBottomBar* MediaBar() const;
    // The explorer of the media page shown (6613 to 6615) at the location
    // (where it stands, "db::" at first, for an empty one), with the page's
    // buttons above it and the file of the viewer selected.
    void OpenExplorer(const std::string& location);
    // Starts what the explorer has selected: 0 when nothing could be started.
    int StartExplorerSelection();
    bool CollectExplorerFiles();
    void ClearExplorerFiles();
    int PlayExplorerVideo();
    int PlayExplorerMusic();
    PlayListEntry* ShowExplorerPicture();
    int StepExplorerMusic(int offset);
    void StepExplorerVideo(int offset);
    void StepExplorerPicture(int offset);
    void BuildPhotoShow();
    bool ExplorerNext(bool keyMode);
    bool ExplorerPrevious(bool keyMode);
    void ApplyPhotoLength();
    // A media file (the file chooser's without a path) as the playback project.
    bool OpenMediaFile(const char* path, bool switchState, int32_t state);
    int ResetPlaybackVideoFormat();
    void EnsureRecorderVideoMode();
    // While the recorder itself makes its monitor's mode anew.
    bool IsSwitchingVideoMode() const { return m_bSwitchingVideoMode; }
    bool IsExplorerShown() const;
    // The explorer's window hides while its selection plays or a start screen shows.
    void CloseExplorerWindow();
    // The explorer over the picture below its navigation buttons.
    void LayoutExplorer();
    void ShowExplorerButtons(UINT page);
    // The playback project's picture as large as the picture area, in its own aspect.
    void FitPlaybackFormatToPicture();
    const std::vector<std::string>& ExplorerFiles() const { return m_ExplorerFiles; }
    int ExplorerIndex() const { return m_nExplorerIndex; }
    int ExplorerKind() const { return m_nExplorerKind; }
    bool IsPhotoShowBuilt() const { return m_bPhotoShowBuilt; }
    bool IsPreviewPlayerActive() const { return m_bPreviewPlayerActive; }
    int ExplorerBusy() const { return m_nExplorerBusy; }
    void CancelPhotoShow() { m_bPhotoShowCancel = true; }
    int PicturesShown() const { return m_nPicturesShown; }
    PlayListEntry* CurrentPicture() const { return m_pCurrentPicture; }

    // ---- pages and the remote-control navigation ----
    // The media-centre start screen and the controls over the full-screen
    // picture, children of the window, made anew (both hidden).
    void CreateMediaCenterScreens();
    void DestroyMediaCenterScreens();
    CVCRMediaCenterStartDialog* MediaCenterStart() const { return m_pMediaCenterStartDlg; }
    CVCRExplorerStartDialog* ExplorerStart() const { return m_pExplorerStartDlg; }
    // The media page's start screen of the template (made anew), or with 0
    // the one there is, shown in the middle of the window in place of the
    // explorer.
    void ShowExplorerStart(UINT templateId);
    void CenterExplorerStart();
    CVCRControlsFullscreen* FullscreenControls() const { return m_pFullscreenControls; }
    // Switches to the TV (ID_PAGE_TV) or the recordings page: the start
    // screen closes, the recorder goes live when nothing is captured, and
    // the navigation follows the page. Between these two pages the bar stays.
    void SelectMediaCenterSection(UINT page);
    // What WM_RECORDER_SELECT_SECTION asks: from the media centre the TV page
    // starts stopped and, without channels, opens the channel list.
    void OnSelectSection(UINT page);
    // Hides the start screen, or (selectTv) selects the TV page instead.
    void CloseMediaCenterStart(bool selectTv);
    // Keeps a shown start screen in the middle of the client area.
    void CenterMediaCenterStart();
    void ShowPreview(bool show);
    // The current page's bar brings its controls up to date; 0 without a bar.
    int UpdateBottomBarControls();
    // The panels shown join the navigation, whose table is built anew for
    // what is on the screen, and the focus is set.
    void UpdateRemoteSubDialogs();
    // The fixed table of the screen shown: the start screen's, the TV
    // page's or the recordings page's.
    int CollectNavigableControls() override;
    // The start screen's last or default control, the window's remembered
    // control, else the bar's.
    void SetInitialRemoteFocus() override;
    // The start screen takes the commands while shown; in full screen a key
    // first shows the hidden controls; then the media page's explorer
    // (while its list has the focus) and the page's bar.
    int PreRemoteCommand(int command, int state) override;
    // Exit, the arrows and Enter step through the explorer's list while it
    // has the focus: Exit goes one level up, Enter opens the entry. 1 when
    // the command was taken (an arrow: when the selection moved).
    int HandleExplorerKey(int command, int state);
    // Arrow moves start from the explorer's list while it has the focus.
    CWnd* GetRemoteFocusOverride() override;
    // The explorer's list takes the focus with a first entry selected.
    void EnterCustomControl() override;
    bool CanEnterCustomControl() override;
    // The keyboard's Escape leaves full screen, even where the remote
    // control's profile reads the key as its Exit (which goes back).
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- the controls container at the window's foot and its bars ----
    // Made at the window's start on the TV page; it lies along the bottom
    // of the window over the whole width.
    // The transport bar of the current page, or null.
    void AttachBottomBar(CVideoRecorderBottomBar* bar);
    CVideoRecorderBottomBar* BottomBar() const { return m_pBottomBar; }
    // The bars' navigation is built again at the next remote command.
    void InvalidateRemoteNavigation()
    {
        FreeNavItems();
        m_bNavBuilt = false;
    }
    void AddRemoteSubDialog(CWnd* dialog);
    void RemoveRemoteSubDialog(CWnd* dialog);
    // Offers a key to the bar of the current page; true when it used it.
    bool ForwardBarKey(UINT message, WPARAM key);
    // With the engine's sound mixing off only a sound the recorder plays itself can be muted.
    bool CanMute() { return ManualSoundMix() != SOUND_MIX_OFF || IsTimeshiftOrDigital(); }
    bool CanTimeshift() { return Controller() != nullptr && !IsDVBDevice(); }
    bool IsPlaybackState() const;
    // A button and its twin that shows instead while the switch is on
    // (state not BST_UNCHECKED); the remote focus follows to the one shown.
    // 0 unless the dialog holds both.
    int SetTwinButtons(CWnd* dialog, UINT a, UINT b, WPARAM state);
    bool IsCurrentChannelRadio();
    // A recording that stops now is not followed by the armed one.
    void SetNoFollowUp(bool on) { m_bNoFollowUp = on; }
    bool NoFollowUp() const { return m_bNoFollowUp; }
    // The transport's speed in the status bar: "%2.0f X", nothing for 0.
    void ShowSpeedText(double speed);
    const std::string& SpeedText() const { return m_speedText; }
    // The play cursor of the transport's project moved by steps of 30
    // seconds from position, kept within the project; the new position.
    int32_t JumpPlayback(int steps, int32_t position);
    static constexpr int kJumpSeconds = 30;
    // The length of a project whose file is still written, in samples.
    int64_t GrowingLength(ProjektInfo* project);
    // The programme guide's dialog is open (the bars then take only the sound keys).
    bool IsGuideOpen() const;
    bool IsGuideVisible() const { return IsGuideOpen(); }
    void OnBarSlider(int perMille);
    void KeepControlsShown();
    // The recorder's sound volume pop-up with its top-left corner there (client coordinates).
    void ShowVolumePopup(POINT corner);
    void SaveCurrentDiscProject();
    void CheckRecordingGap();

protected:
    CGraphicsPreviewMonitor* MakePreviewMonitor() override { return new CRecorderPreviewMonitor; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // One navigation item per row of a table, with the neighbours the row names.
    void AddFixedNavItems(const RecorderNavRow* rows, size_t count);
    void MatchStatusBarToFlag();
    void ShowControlOf(UINT id, int command);
    // A child screen placed in the middle of the client area, keeping its size.
    void CenterChildScreen(CWnd* screen);
    // The explorer's list while the explorer shows and the focus is on it; else null.
    CWnd* FocusedExplorerList() const;
    bool OnRecorderCommand(UINT command);
    // The work of the window's timers; false when that message ends there.
    bool OnRecorderTimer(UINT id);
    // The waiting window of the armed recording: device, then the start in
    // time; false when the tick ends here.
    bool StartScheduledRecording(const RecordItem& item, int64_t now);
    bool CloseIdleGuideWindows();
    bool TakeScreensBackForRecording();
    // The free disk space and the six-hour limit of a running capture.
    void SuperviseCapture();
    // The devices and the channel a scheduled recording names, unless they are in use already.
    void UseEntryDevices(const struct_ExtendedRecordList& entry);
    void SelectEntryChannel(const struct_ExtendedRecordList& entry);
    // Within a minute of a scheduled start the user keeps the recorder
    // (false) or gives the recording up.
    bool AskBeforeLeavingForScheduledStart();
    // A scheduled recording is armed to start within the next minute.
    bool IsScheduledStartWithinAMinute() const;
    void GivePreviewWindowToEngine();
    // Every timer message: once the ring buffer holds enough after the wait
    // began, the live picture opens.
    void OnLiveBuffering();
    void UseDigitalPlaybackBuffers(bool digital);
    // Every tick of a timeshift capture until its file is open as the recording's project.
    void OpenTimeshiftProject();
    // Every timer message of an analog timeshift: the file the writer went
    // on to when the last grew too big joins the watched project.
    void FollowTimeshiftSplitFiles();
    void OnTimeshiftCursorTimer();
    // False when the stop went ahead (the message ends there).
    bool OnTimeshiftStopTimer();
    bool IsWatchingTimeshift() const;
    void DeferTimeshiftStop();
    void ShareTimeshiftWriter(bool share);
    void SwitchRecorderState(int32_t state);
    void PlayPlaybackProjectFromStart();
    // The window rectangle the first start takes: the display of the
    // window when there are several, else the maximised size at (0, 0).
    RECT DefaultWindowRect() const;
    int BarsAreaHeight() const;
    // The messages of the window's frame, size, menu and tooltips; true
    // when handled (with the result).
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The dark frame instead of the system's.
    void OnNcPaint();
    bool OnToolTipNeedText(NMHDR* header);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void PlaceStatusBar();
    // The programme-guide side of the capture controller; null for an analog device.
    CEPGInterface* ProgrammeGuide() const;
    void OnBroadcastTimeTimer();
    // "Stereo", or the AC3 stream's channel layout when the channel's sound is known.
    std::string ProgramSoundText();
    void OnScheduleRequestTimer();
    // The guide's data made with the window (its day files read in the
    // background) and handed to the guide's window; gone with the window.
    void OpenGuideData();
    void CloseGuideData();

    // The frames of the recording the analysis has not had yet, up to its end.
    void FeedRecordedFramesToAnalysis();

    CRITICAL_SECTION m_CaptureLock;
    CCutCommercialFrameAnalysis m_CommercialAnalysis;
    // Written by the picture path while the recording runs.
    std::atomic<int32_t> m_nAnalysedFrames = 0;
    int32_t m_nOnlineAnalysedFrames = 0;
    CVideoRecorderINFO* m_pInfoWnd = nullptr;
    int32_t m_nInfoCorrection = 0;
    int m_bTuning = 0;
    DWORD m_nTuneStart = 0, m_nTuneTimeout = 0;
    bool m_bCaptureStartFailed = false;
    bool m_bSavingRecordVIP = false;
    bool m_bStopPending = false;
    bool m_bTimeshiftFailed = false;
    DWORD m_nCaptureStartTime = 0, m_nTimeshiftStartTime = 0; // window clock
    int m_nTimeshiftOpenAttempts = 0;
    int m_nOneTouchMinutes = 0;
    bool m_bRecordToProgramEnd = false;
    // The times of the record item the last stop let go.
    uint32_t m_finishedStart = 0, m_finishedEnd = 0;
    // The capture that stopped last was a scheduled recording (it is not named by the user).
    bool m_bScheduledStop = false;
    // The digital stream's aspect at the last stop, for its recording; 0 for none.
    double m_dRecordAspectRatio = 0.0;
    ProjektInfo* m_RecordVIP = nullptr;
    ProjektInfo* m_pPlaybackProject = nullptr;
    PlayListEntry* m_pCurrentPicture = nullptr; // the object of the file opened last for playback
    struct LastRecording {
        std::string path, title;
        std::filesystem::file_time_type written;
    };
    std::vector<LastRecording> m_LastRecordings;
    POINT m_ptLastMouse{0, 0};
    bool m_bControlsTimerRunning = false;
    CVCRStatusBarCtrl* m_pStatusBar = nullptr;
    bool m_bStatusBarVisible = false;
    // The container of the bars (template 6608) and the controls over the
    // full-screen picture; null until they are made.
    CVCRControlsContainer* m_pControlsContainer = nullptr;
    CVCRControlsFullscreen* m_pFullscreenControls = nullptr;
    CVCRMediaCenterStartDialog* m_pMediaCenterStartDlg = nullptr;
    CVCRExplorerStartDialog* m_pExplorerStartDlg = nullptr;
    bool m_bTearingDown = false;
    // Off until the window has its first placement: the sizes of its
    // creation and of its layout are not the user's.
    bool m_bLayoutEnabled = false;
    bool m_bSwitchingFullScreen = false;
    // The caption bits the skin's own caption strip replaces; -1 until saved.
    int64_t m_nSavedStyle = -1;
    bool m_bChannelListWasVisible = false;
    int m_nSlaveCount = 0;
    // Window clock seconds at the start of watching and of recording.
    int64_t m_nPreviewStart = 0, m_nRecordStart = 0;
    TZQEvent m_CurrentProgram;
    std::string m_strProgramText;
    ProjektInfo* m_pDigitalLiveProject = nullptr;
    int64_t m_nLiveBufferStart = -1; // window clock; -1 while no wait is pending
    DWORD m_nDigitalStopTime = 0;    // window clock; 0 while no stop waits
    // The video playback's buffer settings while the live project plays.
    struct {
        bool active = false;
        int32_t maxFrameCaches = 0, preLoadFrames = 0, studioBuffer = 0, playBuffers = 0;
    } m_digitalBuffers;
    std::vector<ProjektInfo*> m_RecordProjects;
    std::unique_ptr<CRecorderOriginalSettingsKeeper> m_SettingsKeeper;
    CVideoRecorderBottomBar* m_pBottomBar = nullptr;
    bool m_bNoFollowUp = false;
    std::string m_speedText;
    std::unique_ptr<IRecorderMediaBrowser> m_mediaBrowser;
    std::unique_ptr<IGuideHost> m_guideHost;
    std::unique_ptr<CZQEPG> m_pGuide;
    CEPGOverView* m_pEPGOverView = nullptr;
    UINT m_browseMode = ID_RECORDER_BROWSE_VIDEO;
    std::string m_browseLocation;
    // The files of the explorer folder the media pages step through.
    std::vector<std::string> m_ExplorerFiles;
    int m_nExplorerIndex = 0, m_nExplorerKind = 0;
    bool m_bPreviewPlayerActive = false, m_bPhotoShowBuilt = false;
    int m_nExplorerBusy = 0;
    bool m_bPhotoShowCancel = false, m_bSwitchingVideoMode = false;
    int m_nPicturesShown = 0;
};

// The digital live view opened (the recorder's flag set) or closed.
void OpenRecorderDigitalLive();
void CloseRecorderDigitalLive(bool closeProject);
// The digital graph stopped: the live file's readers take their full form again.
void NotifyRecorderGraphStopped();
// The main frame's entries of the newest recordings.
void OpenRecorderLastRecording(UINT command);
// A decoded picture of the stream being recorded, to the recorder's online
// commercial analysis; its result, 0 without recorder or analysis.
int ForwardFrameToRecorder(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame);
bool IsRecorderCommercialAnalysisActive();
// The objects of a project whose files are still written grow with them.
void UpdateGrowingProjectPosition(ProjektInfo* project);
bool UpdateGrowingObject(PlayListEntry* object, ProjektInfo* project);
int64_t GetGrowingObjectLength(ProjektInfo* project, const PlayListEntry* object);
// The object's end moved to `length` samples after its start.
void ExtendObject(PlayListEntry* object, int32_t length);
// The readers of the project's pictures stop following a live stream.
bool ExpireRecorderPlayback(ProjektInfo* project);

// The length of the recording that runs, in samples of its project, for
// the play-position display; false while none runs or its stop waits.
bool GetRecorderTimeshiftLength(int64_t* samples);

// Marks a recording's project, its objects and their sources as the recorder's.
void MarkRecorderProject(ProjektInfo* project);
// The project and the sources of its first track take the aspect ratio
// (0.1 to 10; others, and a project without tracks, are left as they are).
void SetProjectAspectRatio(ProjektInfo* project, double ratio);
// A digital recording's first picture object plays its content 2 s earlier
// against the sound. It keeps its place, as nothing goes before the
// project's start, and ends 2 s sooner.
void ShiftProjectStartBack(ProjektInfo* project);

// ---- the program's ways to the recorder ----------------------------------------------------

// The video monitor when it is the recorder window, else null.
CRecorder* GetRecorderWindow();
bool IsRecorderMode();
// Recorder mode on the TV or recordings page of the media centre.
bool IsMediaCenterStartMode();
// Recorder mode with the picture from a project (states 2 and 4).
bool IsRecorderTimeshiftActive();
// Recorder mode with a digital tuner live or recording (states 5 and 6).
bool IsRecorderDigitalLiveActive();
// A recording runs (states 3, 4 and 6), recorder or not.
bool IsRecorderRecording();
CCaptureEngine* GetRecorderCaptureEngine();

// Enters recorder mode: the recorder window replaces the video monitor and
// goes live. A second call only marks the program as started for the recorder.
void SwitchToRecorderMode();
// Leaves recorder mode unless the user keeps it; closes the program when
// asked, except when a program started for the recorder still has to
// process its recordings.
void LeaveRecorderMode(bool closeProgram);
// Whether leaving closes the program (with the close request of the user).
bool LeavingClosesProgram(bool closeProgram);
// The smallest window that shows a whole PAL or NTSC picture with the
// recorder's bars; -1, -1 without recorder.
SIZE GetRecorderMinimumSize();
// The automatic processing of recordings the capture options ask for.
void FinishRecorderSession(ProjektInfo* project);

// Fills the recorder's entries of the recorder services.
void InstallRecorderServices();
