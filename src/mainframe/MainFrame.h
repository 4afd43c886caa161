// The program's one multi-document frame window: the menu, the project
// windows in its client area, the main screen's bars and the status line
// with the progress display of long operations.
#pragma once

#include "mainframe/CaptionButtonIds.h"
#include "mainframe/FramePainting.h"
#include "mainframe/MDIClientLayoutWnd.h"
#include "mainframe/MainFrameCommands.h"
#include "mainframe/MainFrameSkin.h"
#include "mainframe/ToolDialogBar.h"
#include "mainframe/StoryboardSkin.h"
#include "mainframe/VelocityColors.h"

#include "gui/core/DIB.h"
#include "gui/core/TexFontMapper.h"
#include "gui/dialogs/DarkenWndProvider.h"
#include "gui/dialogs/DialogToolTips.h"
#include "platform/mfc/Frame.h"
#include "shell/CaptionPainter.h"
#include "shell/ChildCaptionButtons.h"
#include "shell/PakoToolTip.h"
#include "shell/RichEditCtrlEx.h"
#include "transport/controls/MainMenuBar.h"

#include <cstdint>
#include <memory>
#include <string>

class CHelpWizardCtrl;
class CZQGUIToolBar;
class COldWorkDisplay;
class CZQ_Static;
class CZQ_NewsFeedControl;
struct NMTTDISPINFO;
struct ProjektInfo;

// What the frame draws of the long operation running now: its range and
// value, set by the operation that starts it.
struct ProgressValues {
    bool running = false;
    int64_t start = 0;
    int64_t end = 0;
    int64_t current = 0;
    // The bar's right end as last drawn, in pixels.
    int lastBarX = 0;
    // The status text from before the remaining time was shown.
    char rememberedText[1024] = {};
};
ProgressValues& GetProgressValues();

// An object's share of a progress: two values of the object, and the two
// bounds of the object it is measured against.
struct ObjectProgress {
    bool enabled = false;
    int64_t first = 0;
    int64_t second = 0;
};

// The progress kinds of SetProgressStatus.
constexpr int PROGRESS_KIND_TIMED = 1;
constexpr int PROGRESS_KIND_COUNTED = 2;
// The reset reason that also empties the status text.
constexpr int PROGRESS_RESET_ALL = 1574;

// The menus' skin entries: skin 0 to 9.
constexpr UINT kFirstSkinCommand = 34832;
constexpr UINT kLastSkinCommand = 34841;

// The frame's caption bar.
constexpr UINT IDC_MAIN_CAPTION = 9008;
// The top bar's news opener.
constexpr UINT ID_MAIN_LED = 7055;
// From the news feed control: (code, value).
constexpr UINT kNewsFeedMessage = 2068;
// To the frame: start the separate updater program.
constexpr UINT kStartUpdaterMessage = 0x8CF;

// The frame darkens itself while a modal dialog runs over it.
class CMainFrame : public CMDIFrameWnd, public CZQ_DarkenWndProvider {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The arrangement shown in the active project window.
    ProjektInfo* GetActiveProject() const;

    void SetStatusText(const char* text);
    // The text on the status line and, while the TV recorder's window
    // exists, on the recorder's status.
    void SetStatusTextEverywhere(const char* text, bool redraw);
    const char* GetStatusText() const { return m_statusText; }
    // The program's option to darken the frame while a modal dialog runs over it.
    static bool IsDarkeningOptionSet();
    bool IsApplicationActive() const { return m_applicationActive; }
    // The previous lock.
    bool LockStatusText(bool lock);
    void SetProgressTitle(const char* title) { m_progressTitle = title ? title : ""; }
    void SetProgressStatus(const char* text, int current, int total, int kind);
    int ResetProgressStatus(int reason);
    // A negative position is an increment.
    LRESULT OnProgressPosition(int64_t position);
    void ShowObjectProgress(const ObjectProgress& object, const ObjectProgress& reference);
    // The help wizard panel and the tooltip shown over the frame.
    void HideFloatingTips();
    // The help wizard panel below the wizard button of the menu bar; none
    // before the window is made or when it could not be made.
    void ShowHelpWizard();
    CHelpWizardCtrl* GetHelpWizard() const { return m_helpWizard.get(); }
    // The frame's rich tooltip; none before the window is made.
    CZQPako_ToolTip* GetToolTip() const { return m_toolTip.get(); }
    // The news feed opener's tip text: the message shown, or that there is none.
    std::string GetNewsFeedToolText() const;
    // The news feed control of the top bar; none without its opener.
    CZQ_NewsFeedControl* GetNewsFeed() const { return m_newsFeed.get(); }
    // The opener shown (unless the bar is too narrow for it) and the control
    // enabled, or both off.
    void ShowNewsFeedOpener(bool on);
    // As the settings say.
    void RefreshNewsFeedOpener();
    // A dialog of the top bar loaded its controls: its opener 7055, when it
    // has one, takes the control. Before it unloads them, the control lets
    // go of an opener among them.
    void AttachNewsFeedOpener(CWnd* dialog);
    void DetachNewsFeedOpener(CWnd* dialog);
    // The application's idle work: wave-out units left open but idle are
    // closed while nothing plays.
    void OnIdleWork();

    // The frame's own commands: menus, screen and mouse modes, disc fill level.
    CMainFrameCommands& GetCommands() { return m_commands; }
    // The row of main-menu buttons as a menu bar.
    CMainMenuBar& GetMenuBar() { return m_menuBar; }
    BOOL PreTranslateMessage(MSG* msg) override;
    int GetMainScreenMode() const { return m_commands.GetMainScreenMode(); }

    // The disc's texts and level on the bottom bar.
    void ShowInfoBar(const InfoBarTexts& texts);
    CToolDialogBar* GetBottomBar() const { return m_bottomBar.get(); }
    CZQGUIToolBar* GetTopBar() const { return m_topBar.get(); }
    // The top bar takes the layout of a main screen mode.
    void ShowTopBarOfMode(int mode);
    // The bottom bar's sign of work running in the background, when the
    // skin's info-bar templates have one.
    CZQ_Static* GetBackgroundAnimation() const { return m_backgroundAnimation.get(); }
    void RecalcLayout(BOOL notify = TRUE) override;

    // The bottom tool bar's status area; none until the bar exists.
    void SetWorkDisplay(COldWorkDisplay* display) { m_workDisplay = display; }

    // A picture of the program folder (a path such as "bitmaps\\background.bmp",
    // in any case) into target; the result is kept as the last load result.
    bool LoadFrameBitmap(const char* path, CZQ_DIB& target);
    const CZQ_DIB& GetBackgroundBitmap() const { return m_background; }
    const CZQ_DIB& GetVideoRecorderBitmap() const { return m_videoRecorder; }
    const CZQ_DIB& GetDragBitmap() const { return m_drag; }
    const COLORREF (&GetVelocityColors() const)[kVelocityColorCount] { return m_velocityColors; }
    const MainFramePieces& GetFramePieces() const { return *m_framePieces; }
    const ArrangerPieces& GetArrangerPieces() const { return *m_arrangerPieces; }
    const StoryboardPieces& GetStoryboardPieces() const { return *m_storyboardPieces; }
    StoryboardSkinPictures& GetStoryboardSkinPictures() { return m_storyboardSkin; }
    // The bitmap font of the caption; not loaded without the skin's font.
    const CZQTexFontMapper& GetCaptionFont() const { return m_captionFont; }

    // The frame's timers: the frame-cache preparation and backup check, the
    // monitor's preview step, the recording schedule check, the news feed.
    static constexpr UINT_PTR kFrameTimer = 1;
    static constexpr UINT_PTR kPreviewTimer = 23;
    static constexpr UINT_PTR kScheduleTimer = 34394;
    static constexpr UINT_PTR kNewsTimer = 35177;

protected:
    // The caption text goes to the top tool bar too; minimising is always
    // the plain minimised show.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Refused accelerators are swallowed; "select all" goes to the focus first.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // After the frame's own routing, its command object.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    int OnCreate(LPCREATESTRUCT cs);
    // Every question first; the program's state goes only once all agreed.
    void OnClose();
    void OnTimer(UINT_PTR id);
    // The wave devices report to the frame: a played buffer, a recorded one.
    LRESULT OnWaveOutDoneMessage(WPARAM device, LPARAM header);
    LRESULT OnWaveInDataMessage(WPARAM device, LPARAM header);
    LRESULT OnActivateApp(WPARAM active, LPARAM);
    LRESULT OnMenuSelect(WPARAM item, LPARAM menu);
    // The program-wide brushes go with the window.
    void OnDestroy();
    // With a round-corner size from the skin, the window's corners are
    // rounded; the darkening keeps the window's size and place (an owned
    // window, it stays above the frame).
    void OnSize(UINT type, int cx, int cy);
    // What no docked window covers shows the MDI client's backdrop.
    void OnPaint();
    void OnMove(int x, int y);
    // A modal dialog over the frame darkens it; the frame enabled again
    // lets the darkening fade.
    void OnEnable(BOOL enable);
    void OnLButtonDown(UINT flags, CPoint point);
    // The skinned caption, drawn into the caption painter's picture (a
    // CaptionPaintRecord; none: the caption fonts go).
    LRESULT OnPaintCaption(WPARAM active, LPARAM record);
    // The skinned border over the default frame.
    void OnNcPaint();
    // The caption's own buttons: pressed, tracked while held, acted on at
    // the release over the same button.
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // The menus' skin entries (ids from kFirstSkinCommand, skins 0 to 9): the
    // save question when a project has changes, then the number stored for
    // the next start. The entry of the chosen skin is checked.
    void OnSkinChange(UINT id);
    // Commands 35217 and 34181.
    void OnRestoreDefaultSettings();
    void OnOnlineUpdate();
    void OnUpdateSkinChange(CCmdUI* item);
    // The skin the program ini will hold at exit.
    static int GetChosenSkinNumber();
    void OnLButtonUp(UINT flags, CPoint point);
    // The tooltip texts of the frame's controls: the status line takes the
    // part of a prompt before its line break, the tooltip the rest.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnToolTipNeedText(NMTTDISPINFO* info);
    // The rich tooltip goes when the mouse leaves the tool it shows the text of.
    void OnToolTipPop(HWND tool);
    // A plug-in changed what it renders for the objects of one effect host
    // record (lParam points at it): they are drawn again, or (+5) enter the
    // transition preview.
    LRESULT OnObjectFileChanged(WPARAM, LPARAM hostRecord);
    LRESULT OnObjectPluginChanged(WPARAM, LPARAM hostRecord);
    // A second start recognises a running program by this answer: the
    // message's own registered number.
    LRESULT OnCheckMultipleInstances(WPARAM, LPARAM);
    LRESULT OnProgressPositionMessage(WPARAM position, LPARAM);
    LRESULT OnStatusTextMessage(WPARAM, LPARAM text);
    // Only the first query of a session asks the projects.
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    // Requesters of worker threads, flex requests and the export
    // connectors' messages run here, on the user-interface thread.
    LRESULT OnShowRequester(WPARAM, LPARAM requester);
    LRESULT OnFlexRequest(WPARAM request, LPARAM);
    LRESULT OnUiConnector(WPARAM connector, LPARAM code);
    LRESULT OnDeviceBurnCheck(WPARAM state, LPARAM unitMask);
    LRESULT OnRunLinkAction(WPARAM type, LPARAM text);
    // The news feed control's messages (code, value).
    LRESULT OnNewsFeedMessage(WPARAM code, LPARAM value);
    // The online services were updated: the online menu's entries follow.
    LRESULT OnOnlineServicesUpdated(WPARAM, LPARAM);
    void OnUpdateNewsFeedOpener(CCmdUI* item);
    // The separate updater program, started through the restart coordinator.
    LRESULT OnStartUpdater(WPARAM, LPARAM);
    // The help wizard's messages: a topic chosen (its entry), the text of
    // the entry under the pointer (and the point), the panel hidden.
    LRESULT OnHelpWizardLink(WPARAM entry, LPARAM);
    LRESULT OnHelpWizardText(WPARAM entry, LPARAM point);
    LRESULT OnHelpWizardHidden(WPARAM byUser, LPARAM);
    // The logging console (Ctrl+Alt+Shift+L).
    void OnLoggingConsole();
    // Asked for idle work (kIdleRequest): the requests queued behind are
    // dropped, the application's idle work runs once.
    LRESULT OnIdleRequest(WPARAM, LPARAM);
    // The skinned buttons of the main screen follow the state of their
    // commands, then the frame's own menus.
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    static constexpr UINT kIdleRequest = 0x493;
    LRESULT OnAnswerTrue(WPARAM, LPARAM) { return 1; }
    LRESULT OnAnswerZero(WPARAM, LPARAM) { return 0; }
    LRESULT OnIgnore(WPARAM, LPARAM) { return 0; }

    DECLARE_MESSAGE_MAP()

private:
    // The start-up's pictures: frame, recorder, effect flags, drag object
    // and the velocity colours; false when a mandatory one is missing.
    bool LoadStartUpPictures(const CREATESTRUCT& cs);
    bool LoadVideoRecorderBitmap();
    // The common work of every timer but the preview step.
    void RunTimerWork();
    // The project backup when nothing plays, records or is burnt and the
    // interval set in minutes has passed since the last one.
    void RunDueBackup(DWORD now);
    // Switches into recorder mode when the first scheduled recording begins
    // within a minute and has not ended, unless the recorder, an export or
    // the disc maker is busy.
    void CheckRecordingSchedule();
    // The close questions in order; true when all agreed.
    bool MayClose();
    // The skin's pieces, cut from the four faces of the frame's pictures
    // and the storyboard's picture; the caption's pieces only for a frame
    // with a caption or border.
    bool LoadMainFrameSkin(const CZQ_DIB (&faces)[kFaceCount], const CREATESTRUCT& cs);
    bool LoadArrangerSkin(const CZQ_DIB (&faces)[kFaceCount]);
    bool LoadStoryboardSkin(const CZQ_DIB& picture);
    bool LoadTransitionBitmaps() { return m_storyboardSkin.LoadTransitionMarkers(); }
    bool LoadStoryBoardGUI() { return m_storyboardSkin.Load(); }
    // The caption font of the skin, drawn over the caption strip.
    void LoadCaptionFont();
    void CreateCaptionFonts();
    void DeleteCaptionFonts();
    // Releases every piece the skin loaders cut.
    void ReleaseSkinPieces();
    // The top bar with the menu buttons and the screen-mode tabs, its
    // layout that of the starting screen mode; none when it fails.
    bool CreateTopBars();
    // The news feed control on the top bar's opener; false without one.
    bool CreateNewsFeed();
    // The first news timer: the control fetches its feed, and the timer ends.
    void SynchroniseNewsOnce();
    // A delivery the user asked for: what arrived, or that nothing did.
    void ReportNewsDelivery(uint32_t bits);
    // The item states go to the settings for the next run, then the control.
    void CloseNewsFeed();
    void PlaceTopBar();
    int GetTopBarHeight() const;
    // The bottom bar with the status line and the disc's fill level; placed
    // below the project windows.
    bool CreateInfoBar();
    void PlaceBottomBar();
    void CreateBackgroundAnimation();
    // The frame's own tooltip and, with the program's tooltips on, the
    // requests of its controls' tips.
    void CreateToolTips();
    void CreateHelpWizard();
    // The wizard button of the menu bar drawn normal, no menu open.
    void ReleaseHelpWizardButton();
    // The darkening window and its settings, when the program wants it.
    void SetUpDarkening();
    // Every document's project path as "file0", "file1"... and their "count".
    void SaveOpenProjectList(const char* section);
    // The skin's caption painting and the project frames' buttons, when the
    // skin has their pieces.
    void SetUpSkinnedFrame();
    void DrawCaptionButtons();
    // The pressed caption button in window coordinates of the point (screen).
    int CaptionButtonAtScreenPoint(POINT screen) const;

    void ShowRemainingTime(const ProgressValues& progress, uint32_t now);
    // Draws the bar up to x; false when the 25 ms since the last drawing
    // have not passed.
    bool DrawProgressBar(int x);

    char m_statusText[1024] = {};
    bool m_statusLocked = false;
    std::string m_progressTitle;
    // 0: no remaining time is estimated.
    uint32_t m_progressStartTime = 0;
    int m_lastPercent = 0;
    uint32_t m_lastBarDrawTime = 0;
    COldWorkDisplay* m_workDisplay = nullptr;
    int m_endSessionQueries = 0;
    CRichEditCtrlEx m_richEdit;
    // The ellipse of the window's rounded corners; none without a skin value.
    SIZE m_roundCorner{0, 0};
    bool m_lastBitmapLoad = true;
    CZQ_DIB m_background;
    CZQ_DIB m_videoRecorder;
    // Selected and unselected effect marks, up then down.
    CZQ_DIB m_effectFlags[4];
    CZQ_DIB m_drag;
    CZQ_DIB m_velocityMap;
    COLORREF m_velocityColors[kVelocityColorCount] = {};
    // Made anew when the pieces are released.
    std::unique_ptr<MainFramePieces> m_framePieces = std::make_unique<MainFramePieces>();
    std::unique_ptr<ArrangerPieces> m_arrangerPieces = std::make_unique<ArrangerPieces>();
    std::unique_ptr<StoryboardPieces> m_storyboardPieces = std::make_unique<StoryboardPieces>();
    StoryboardSkinPictures m_storyboardSkin;
    ViewScrollBarPictures m_viewScrollBar;
    CZQTexFontMapper m_captionFont;
    CCaptionPainter m_captionPainter;
    CMDIClientLayoutWnd m_mdiClient;
    // 0 none, 1 close, 2 minimise, 3 maximise or restore, 4 held over none.
    int m_pressedCaptionButton = 0;
    // The system's caption font and the program's caption font (the one
    // the caption is drawn with), made on the first caption painting.
    HFONT m_systemCaptionFont = nullptr;
    HFONT m_captionTextFont = nullptr;
    CaptionButtonLook m_childButtonLook;
    // False while another application is active.
    bool m_applicationActive = true;
    DWORD m_lastBackupTime = 0;
    std::unique_ptr<CHelpWizardCtrl> m_helpWizard;
    // The entry whose text the tooltip shows last.
    WPARAM m_helpWizardTextEntry = 0;
    std::unique_ptr<CZQPako_ToolTip> m_toolTip;
    HWND m_toolTipTool = nullptr; // whose text the rich tooltip was given last
    std::unique_ptr<CZQ_DialogToolTips> m_controlTips;
    CMainMenuBar m_menuBar;
    CMainFrameCommands m_commands{*this};
    std::unique_ptr<CZQGUIToolBar> m_topBar;
    std::unique_ptr<CZQ_NewsFeedControl> m_newsFeed;
    std::unique_ptr<CToolDialogBar> m_bottomBar;
    std::unique_ptr<CZQ_Static> m_backgroundAnimation;
    int m_bottomBarHeight = 0;
};

// The screen's bits per pixel, read when the main frame's window is made.
int GetScreenColorDepth();

// Registered once: the message a second start sends to find this one.
UINT GetCheckMultipleInstancesMessage();
