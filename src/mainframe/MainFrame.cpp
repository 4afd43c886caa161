/*
 * Handles the main window's messages and shows the state of long operations on its status line and
 * progress bar. WindowProc sees a message before the message map does; many handlers just convert
 * the raw parameters and pass them to the object or service that does the work. A running
 * operation shares its range through GetProgressValues, sets its text with SetProgressStatus and
 * then reports positions, which OnProgressPosition turns into a bar length and, for timed work, a
 * remaining time. Without a work display SetStatusText and SetProgressStatus only store the text.
 * OnDestroy makes the users of shared drawing objects let go before those objects are deleted.
 */
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/DeviceEvents.h"
#include "mainframe/HelpWizardCtrl.h"
#include "mainframe/LinkActions.h"
#include "gui/newsfeed/NewsFeedControl.h"

#include "mainframe/ExternalPrograms.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ProgramBrushes.h"
#include "mainframe/WorkDisplay.h"
#include "mainframe/ToolDialogs.h"

#include "audio/PlayUnits.h"
#include "audio/RecordUnit.h"
#include "audio/SampleBase.h"
#include "core/InstallationFiles.h"
#include "core/List.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "export/UiConnectors.h"
#include "gui/controls/Static.h"
#include "gui/core/SkinIni.h"
#include "gui/core/Timers.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Edit.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/ChildCaptionButtons.h"
#include "shell/CommonSkin.h"
#include "shell/FlexReq.h"
#include "shell/ProgressDisplay.h"
#include "shell/ReqZQGUI.h"
#include "shell/SaveSampleBase.h"
#include "shell/Tev4App.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

// Set by the constructor and cleared by the destructor, so it can be null early in the start-up
// and late in the shutdown.
CMainFrame* g_mainFrame = nullptr;

int g_screenColorDepth = 0;

namespace {

constexpr UINT IDS_STEP_OF_STEPS = 3523;
constexpr UINT IDS_TIME_LEFT = 3524;
// The skin's common colour of the progress bar; undefined: inverted lines.
constexpr int kProgressBarColor = 13;
// The least time between two drawings of the bar, so that an operation reporting very often does
// not spend its time painting.
constexpr uint32_t kBarRedrawMs = 25;

// The whole name must match, in any case: "VIRTCLIP" counts, a path that merely ends in it does
// not.
bool IsVirtualClip(const ProjektInfo* project) { return strcasecmp(project->pi_FileName, "VirtClip") == 0; }

// "%.2d:%.2d:%.2d"; minutes and hours are split off only once there are
// enough seconds for them.
void FormatDuration(char* out, size_t size, int64_t ms)
{
    // Fractions of a second are dropped: 3725900 ms gives 3725 s, then 62 min 5 s, then 1 h 2 min
    // 5 s, written "01:02:05".
    int64_t seconds = ms / 1000, minutes = 0, hours = 0;
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds %= 60;
        if (minutes >= 60) {
            hours = minutes / 60;
            minutes %= 60;
        }
    }
    std::snprintf(out, size, "%.2d:%.2d:%.2d", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(seconds));
}

// The bar's right end for a value of the range across width pixels.
int BarX(const RECT& bar, const ProgressValues& progress)
{
    // The 2 leaves a pixel of border on either side. With left 10, right 212 and a range 0 to 400,
    // the width is 200 and the value 100 gives 10 + 1 + 50 = 61.
    const double width = bar.right - bar.left - 2;
    // A range may also run downwards, in which case both differences are turned round. Start and
    // end must differ, or the second branch divides by zero; OnProgressPosition returns before the
    // call when they are equal.
    const double done = progress.end > progress.start
                            ? static_cast<double>(progress.current - progress.start) / (progress.end - progress.start)
                            : static_cast<double>(progress.start - progress.current) / (progress.start - progress.end);
    return bar.left + 1 + static_cast<int>(done * width);
}

} // namespace

ProgressValues& GetProgressValues()
{
    // One set of values for the whole program: two operations running at once would overwrite each
    // other's range. Nothing here locks it.
    static ProgressValues values;
    return values;
}

UINT g_checkInstancesMessage = 0;

UINT GetCheckMultipleInstancesMessage()
{
    // The system gives the same number to every program that registers the same string, which is
    // how two running copies understand each other. A failed registration leaves 0, so the next
    // call tries again.
    if (!g_checkInstancesMessage)
        g_checkInstancesMessage = ::RegisterWindowMessage(kInstanceCheckMessage);
    return g_checkInstancesMessage;
}

// The wave device notices and messages the frame takes without work.
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
// Unlike the open and close messages, these two have handlers of their own, which pass the
// buffer's header on to the audio code.
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_DATA = 0x3C0;
// The end of the session closes only this program.
constexpr LPARAM kEndSessionCloseApp = 1;

// An ON_MESSAGE handler replaces the default processing unless it calls Default() itself. The map
// refers to the variable g_checkInstancesMessage, not to a fixed number, so the variable must be
// filled before that message can be matched; the constructor sees to it.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_ENABLE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_USER, OnPaintCaption)
    ON_WM_NCPAINT()
    ON_WM_PAINT()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_COMMAND_RANGE(kFirstSkinCommand, kLastSkinCommand, OnSkinChange)
    ON_UPDATE_COMMAND_UI_RANGE(kFirstSkinCommand, kLastSkinCommand, OnUpdateSkinChange)
    ON_REGISTERED_MESSAGE(g_checkInstancesMessage, OnCheckMultipleInstances)
    ON_MESSAGE(WM_USER + 3, OnProgressPositionMessage)
    ON_MESSAGE(WM_USER + 4, OnObjectFileChanged)
    ON_MESSAGE(WM_USER + 5, OnObjectPluginChanged)
    ON_MESSAGE(WM_USER + 0x78, OnStatusTextMessage)
    ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
    ON_MESSAGE(WM_SHOW_REQUESTER, OnShowRequester)
    ON_MESSAGE(WM_FLEX_REQUEST, OnFlexRequest)
    ON_MESSAGE(WM_UI_CONNECTOR, OnUiConnector)
    ON_MESSAGE(WM_DEVICE_BURN_CHECK, OnDeviceBurnCheck)
    ON_MESSAGE(WM_RUN_LINK_ACTION, OnRunLinkAction)
    ON_MESSAGE(kNewsFeedMessage, OnNewsFeedMessage)
    ON_MESSAGE(WM_ONLINE_SERVICES_UPDATED, OnOnlineServicesUpdated)
    ON_UPDATE_COMMAND_UI(ID_MAIN_LED, OnUpdateNewsFeedOpener)
    ON_MESSAGE(kStartUpdaterMessage, OnStartUpdater)
    ON_MESSAGE(WM_HELPWIZARD_CHOOSE, OnHelpWizardLink)
    ON_MESSAGE(WM_HELPWIZARD_SHOW_TEXT, OnHelpWizardText)
    ON_MESSAGE(WM_HELPWIZARD_HIDDEN, OnHelpWizardHidden)
    ON_COMMAND(ID_SHOW_HELP_WIZARD, ShowHelpWizard)
    ON_COMMAND(34229, OnLoggingConsole)
    ON_COMMAND(ID_RESTORE_DEFAULT_SETTINGS, OnRestoreDefaultSettings)
    ON_COMMAND(ID_ONLINE_UPDATE, OnOnlineUpdate)
    ON_MESSAGE(kIdleRequest, OnIdleRequest)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    // No background is erased and no default activation painting runs.
    ON_MESSAGE(WM_ERASEBKGND, OnAnswerTrue)
    ON_MESSAGE(WM_NCACTIVATE, OnAnswerTrue)
    ON_MESSAGE(WM_ACTIVATEAPP, OnActivateApp)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
    ON_MESSAGE(MM_WOM_DONE, OnWaveOutDoneMessage)
    ON_MESSAGE(MM_WIM_DATA, OnWaveInDataMessage)
    ON_MESSAGE(MM_WOM_OPEN, OnAnswerTrue)
    ON_MESSAGE(MM_WOM_CLOSE, OnAnswerTrue)
    ON_MESSAGE(0x4B1, OnAnswerTrue)
    ON_MESSAGE(0x603, OnAnswerTrue)
    ON_MESSAGE(0x80C, OnAnswerTrue)
    // Display changes are the layout window's.
    ON_MESSAGE(WM_DISPLAYCHANGE, OnAnswerZero)
    ON_MESSAGE(WM_DROPFILES, OnIgnore)
    ON_MESSAGE(WM_GETMINMAXINFO, OnIgnore)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    g_mainFrame = this;
    (void)GetCheckMultipleInstancesMessage();
    for (const TopBarMenuButton& button : GetTopBarMenuButtons())
        m_menuBar.AddMainMenuButton(static_cast<int32_t>(button.command), button.image, button.opensMenu);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // The menu bar is asked first; a message it takes is neither translated nor dispatched any
    // further.
    if (FilterMenuBarMessage(m_menuBar, msg))
        return TRUE;
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

LRESULT CMainFrame::OnMenuSelect(WPARAM item, LPARAM menu)
{
    // For an entry that opens a sub-menu the low word is its position in the menu, not a command,
    // so the flags must be tested before it is used as a string id.
    const UINT id = LOWORD(item), flags = HIWORD(item);
    m_menuBar.OnMenuSelect(id, flags, reinterpret_cast<HMENU>(menu));
    // As a frame does: a command's prompt, its text up to the line break,
    // goes to the status line while the item is lit (a closing menu's
    // flags 0xFFFF hold the sub-menu bit).
    if (id && !(flags & (MF_POPUP | MF_SEPARATOR))) {
        // A text "Open a file\nOpen" shows "Open a file"; one without a line break is shown whole,
        // as find then gives npos. A command without a text empties the status line.
        const std::string prompt = LoadResStringDefault(id, "");
        SetStatusText(prompt.substr(0, prompt.find('\n')).c_str());
    }
    return Default();
}

CMainFrame::~CMainFrame()
{
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
    // Reset here, these two go while the frame's other members still exist; left to the automatic
    // destruction they would outlive those declared after them.
    m_helpWizard.reset();
    m_toolTip.reset();
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The command object is asked only about what the frame's own routing left unhandled. The same
    // path serves the enabling and checking of menu entries, so a command handled in m_commands
    // needs no entry in the message map.
    return CMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo) || m_commands.OnCmdMsg(id, code, extra, handlerInfo);
}

ProjektInfo* CMainFrame::GetActiveProject() const
{
    if (!SampleBase)
        return nullptr;
    // With no active project window the first project that has a view is the answer. With one that
    // belongs to no listed project the result is null, so callers must expect null even while
    // projects are open.
    const CMDIChildWnd* child = MDIGetActive();
    for (ListNode* n = GetFirstNode(&SampleBase->sb_PLProjektList); n; n = GetNextNode(n)) {
        auto* project = static_cast<ProjektInfo*>(n);
        if (IsVirtualClip(project) || !project->pi_View)
            continue;
        if (!child || project->pi_FrameWindow == child)
            return project;
    }
    return nullptr;
}

// Returning the previous state lets calls nest: the caller keeps the result and hands it back at
// the end, so an inner user does not release the lock of an outer one.
bool CMainFrame::LockStatusText(bool lock) { return std::exchange(m_statusLocked, lock); }

void CMainFrame::SetStatusText(const char* text)
{
    if (m_statusLocked)
        return;
    if (!text)
        text = "";
    // An unchanged text stops here, which also leaves a progress display that is showing
    // untouched. A new text goes on to end that display through ResetProgressStatus.
    if (std::strcmp(text, m_statusText) == 0)
        return;
    std::snprintf(m_statusText, sizeof m_statusText, "%s", text);
    ResetProgressStatus(0);
}

void CMainFrame::SetStatusTextEverywhere(const char* text, bool redraw)
{
    // Only shows the text: m_statusText stays as it is and the lock is not asked.
    // ShowRemainingTime relies on this to display a time without losing the stored text.
    if (m_workDisplay)
        m_workDisplay->ShowStatusText(text, redraw);
    if (GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().SetRecorderStatusText(text);
}

int CMainFrame::ResetProgressStatus(int reason)
{
    // The title goes with every reset, including the one that opens SetProgressStatus and the one
    // a new status text causes. SetProgressTitle therefore has to be called after
    // SetProgressStatus to have an effect.
    m_progressTitle.clear();
    if (reason == PROGRESS_RESET_ALL)
        m_statusText[0] = 0;
    if (!m_workDisplay)
        return 0;
    // The order matters: the progress display is cleared first, then the stored text is put in its
    // place.
    m_workDisplay->ClearProgress();
    if (GetTvRecorderServices().IsRecorderMode())
        GetTvRecorderServices().SetRecorderStatusText("");
    SetStatusTextEverywhere(m_statusText, false);
    return 1;
}

void CMainFrame::SetProgressStatus(const char* text, int current, int total, int kind)
{
    // This empties m_statusText before text is read, so a pointer obtained from GetStatusText()
    // would arrive as an empty string. The status lock is not consulted on this path.
    ResetProgressStatus(PROGRESS_RESET_ALL);
    if (!text)
        text = "";
    std::snprintf(m_statusText, sizeof m_statusText, "%s", text);
    m_progressStartTime = 0;
    // Step 3 of 8 adds both numbers to the text. A total of 0, or a step beyond the total, leaves
    // the plain text set above.
    if (kind == PROGRESS_KIND_COUNTED && total > 0 && total >= current) {
        std::snprintf(m_statusText, sizeof m_statusText, LoadResStringDefault(IDS_STEP_OF_STEPS, "%s %d di %d"), text,
                      current, total);
    } else if (kind == PROGRESS_KIND_TIMED) {
        // A start time other than 0 is what makes OnProgressPosition estimate; the percentage
        // begins at 0 so that the first estimate remembers the current text.
        m_lastPercent = 0;
        m_progressStartTime = timeGetTime();
    }
    if (m_workDisplay)
        SetStatusTextEverywhere(m_statusText, true);
}

void CMainFrame::ShowRemainingTime(const ProgressValues& progress, uint32_t now)
{
    // Rounding the remaining share down rounds the done share up: 1 of 1000 leaves 99 and counts
    // as 1 percent done.
    const int64_t remaining = (progress.end - progress.current) * 100 /
                              std::max<int64_t>(progress.end - progress.start, 1);
    const int64_t done = 100 - remaining;
    if (m_lastPercent == 0)
        std::snprintf(GetProgressValues().rememberedText, sizeof progress.rememberedText, "%s", m_statusText);
    // The text is renewed only when the percentage has grown. As m_lastPercent is never below 0,
    // done is at least 1 after this line and can be divided by.
    if (done <= m_lastPercent)
        return;
    // The time per percent so far, times the percents left: 25 percent done after 10000 ms is 400
    // ms each, so 75 left make 30000 ms, shown as "00:00:30". The unsigned difference stays right
    // when the millisecond clock wraps round.
    const int64_t ms = remaining * (static_cast<int64_t>(now - m_progressStartTime) / done);
    if (ms >= 1000) {
        char time[32];
        FormatDuration(time, sizeof time, ms);
        const char* title = m_progressTitle.empty() ? progress.rememberedText : m_progressTitle.c_str();
        char text[sizeof m_statusText];
        std::snprintf(text, sizeof text, LoadResStringDefault(IDS_TIME_LEFT, "%s, tempo rimanente: %s"), title, time);
        if (std::strcmp(text, m_statusText) != 0)
            SetStatusTextEverywhere(text, false);
    }
    m_lastPercent = static_cast<int>(done);
}

LRESULT CMainFrame::OnProgressPosition(int64_t position)
{
    ProgressValues& progress = GetProgressValues();
    if (!progress.running || !m_workDisplay)
        return 0;
    // With 40 reached, a position of -5 gives 45, while 5 sets the value to 5. The next line keeps
    // the result from passing the end.
    progress.current = position < 0 ? progress.current - position : position;
    progress.current = std::min(progress.current, progress.end);
    if (progress.end == progress.start)
        return 0;
    if (m_progressStartTime)
        ShowRemainingTime(progress, timeGetTime());
    const int x = BarX(m_workDisplay->GetProgressRect(), progress);
    // lastBarX moves only after a real drawing. A step skipped because it came too soon is thus
    // tried again with the next report.
    if (x != progress.lastBarX && DrawProgressBar(x))
        progress.lastBarX = x;
    return 0;
}

void CMainFrame::ShowObjectProgress(const ObjectProgress& object, const ObjectProgress& reference)
{
    ProgressValues& progress = GetProgressValues();
    if (!progress.running || !m_workDisplay || !object.enabled)
        return;
    const RECT bar = m_workDisplay->GetProgressRect();
    const int64_t width = bar.right - bar.left - 2;
    // A bar without room has no step to draw in.
    if (width <= 0)
        return;
    // The sign tells the direction in which the object is measured; the last lines use the
    // reference's first bound for a positive difference and its second otherwise.
    const int64_t diff = object.second - object.first;
    // Units per pixel, never 0: inside the width it is 1 or -1, beyond it the quotient is at least
    // 1 in size. For a width of 200 and an object from 1000 to 5000, step is 20, and a reference
    // starting at 3000 ends the bar 100 pixels in.
    const int64_t step = diff > width || diff < -width ? diff / width : diff > 0 ? 1 : -1;
    const int64_t x = diff > 0 ? bar.left + 1 + (reference.first - object.first) / step
                               : bar.left + 1 - (object.first - reference.second) / step;
    if (x != progress.lastBarX && DrawProgressBar(static_cast<int>(x)))
        progress.lastBarX = static_cast<int>(x);
}

bool CMainFrame::DrawProgressBar(int x)
{
    const uint32_t now = timeGetTime();
    // The very first call only notes the time and draws nothing. Later calls draw once 25 ms have
    // passed since the last drawing; false tells the caller that the bar has not moved.
    if (!m_lastBarDrawTime || now - m_lastBarDrawTime < kBarRedrawMs) {
        if (!m_lastBarDrawTime)
            m_lastBarDrawTime = now;
        return false;
    }
    m_lastBarDrawTime = now;
    HDC dc = m_workDisplay->GetProgressDC();
    if (!dc)
        return false;
    const RECT bar = m_workDisplay->GetProgressRect();
    const COLORREF color = GetCommonSkinColor(kProgressBarColor);
    const bool coloured = color != static_cast<COLORREF>(-1);
    if (coloured) {
        const RECT fill{bar.left + 1, bar.top + 1, x, bar.bottom - 1};
        HBRUSH brush = ::CreateSolidBrush(color);
        ::FillRect(dc, &fill, brush);
        ::DeleteObject(brush);
    } else {
        // R2_NOT inverts what is on the screen and ignores the pen's colour, so the bar shows on
        // any background. The old mode is put back before the DC is released.
        const int old = ::SetROP2(dc, R2_NOT);
        for (int lineX = bar.left + 1; lineX < x; ++lineX) {
            ::MoveToEx(dc, lineX, bar.top + 1, nullptr);
            ::LineTo(dc, lineX, bar.bottom - 1);
        }
        ::SetROP2(dc, old);
    }
    // The display is told whether the bar was filled or inverted. Both ways of drawing must come
    // through here, or the DC stays taken.
    m_workDisplay->ReleaseProgressDC(dc, coloured);
    return true;
}

void CMainFrame::OnIdleWork()
{
    CloseIdlePlayUnits();
    CheckExternallyEditedFiles();
}

void CMainFrame::HideFloatingTips()
{
    // The panel can exist as an object without a window, so the handle is tested as well. It is
    // only hidden, not destroyed.
    if (m_helpWizard && m_helpWizard->GetSafeHwnd())
        m_helpWizard->ShowWindow(SW_HIDE);
    GetViewServices().HideViewToolTip(GetActiveProject());
    if (m_toolTip)
        m_toolTip->Hide();
}

LRESULT CMainFrame::OnCheckMultipleInstances(WPARAM, LPARAM) { return GetCheckMultipleInstancesMessage(); }

LRESULT CMainFrame::OnProgressPositionMessage(WPARAM position, LPARAM)
{
    // The step through the signed pointer-sized type keeps a negative increment negative where
    // WPARAM is 32 bits wide.
    return OnProgressPosition(static_cast<int64_t>(static_cast<intptr_t>(position)));
}

LRESULT CMainFrame::OnStatusTextMessage(WPARAM, LPARAM text)
{
    // The text is read while the message is handled: a sender that posts it instead of sending
    // must keep the buffer alive until then.
    SetStatusText(reinterpret_cast<const char*>(text));
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The top bar gets a copy of the caption text; the message still goes on to the frame, which
    // sets its own title.
    if (message == WM_SETTEXT)
        if (CWnd* bar = GetMainFrameDescendantWindow(IDC_TOP_TOOLBAR))
            bar->SetWindowText(reinterpret_cast<const char*>(lParam));
    // The system closes the program (lParam 1): the projects are kept under
    // automatic names. This system has no restart registration to hand the
    // saved path to.
    if (message == WM_QUERYENDSESSION && lParam == kEndSessionCloseApp) {
        (void)GetDiscServices().SaveProjectsWithAutoName();
        // Answered here, this query never reaches OnQueryEndSession: no project is asked about and
        // the count there does not rise. The comparison is exact, so a query with further bits set
        // in lParam takes the ordinary way.
        return 1;
    }
    if (message == WM_ENDSESSION && lParam == kEndSessionCloseApp) {
        OnClose();
        return lParam;
    }
    // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off:
    // 0xF022 still counts as SC_MINIMIZE, 0xF020.
    if ((message == WM_COMMAND && LOWORD(wParam) == ID_MAIN_MINIMIZE) ||
        (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE)) {
        ShowWindow(SW_SHOWMINIMIZED);
        return 0;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnShowRequester(WPARAM, LPARAM requester)
{
    // The requester's result is the message's result, so a thread that sends the message waits for
    // the answer and receives it directly.
    return ShowRequesterForThread(reinterpret_cast<CReqZQGUI*>(requester));
}

LRESULT CMainFrame::OnFlexRequest(WPARAM request, LPARAM) { return AnswerFlexRequest(request); }

LRESULT CMainFrame::OnUiConnector(WPARAM connector, LPARAM code)
{
    (void)OnUiConnectorWindowMessage(connector, code);
    return 0;
}

LRESULT CMainFrame::OnDeviceBurnCheck(WPARAM state, LPARAM unitMask)
{
    if (CDeviceEvents* events = GetProgramDeviceEvents())
        events->HandleCdBurning(int(state), DWORD(unitMask));
    return 0;
}

LRESULT CMainFrame::OnRunLinkAction(WPARAM type, LPARAM text)
{
    // Without a link action object the request is dropped; a null text is passed on as an empty
    // one.
    if (CLinkActions* links = GetProgramLinkActions())
        links->RunLinkAction(int(type), text ? reinterpret_cast<const char*>(text) : "");
    return 0;
}

void CMainFrame::OnLoggingConsole() { (void)ShowLoggingConsole(); }

LRESULT CMainFrame::OnWaveOutDoneMessage(WPARAM device, LPARAM header)
{
    OnWaveOutDone(reinterpret_cast<HWAVEOUT>(device), reinterpret_cast<WAVEHDR*>(header));
    return 1;
}

LRESULT CMainFrame::OnWaveInDataMessage(WPARAM device, LPARAM header)
{
    return OnWimData(reinterpret_cast<HWAVEIN>(device), reinterpret_cast<WAVEHDR*>(header));
}

LRESULT CMainFrame::OnActivateApp(WPARAM active, LPARAM)
{
    // The default handling runs first and its result is kept, so the menu bar and the tips react
    // after the frame has processed the change.
    const LRESULT result = Default();
    m_applicationActive = active != 0;
    m_menuBar.OnActivateApp(m_applicationActive);
    if (!m_applicationActive)
        HideFloatingTips();
    return result;
}

LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM)
{
    // Every query after the first is agreed to at once, so the user is not asked the same
    // questions again.
    if (++m_endSessionQueries > 1)
        return TRUE;
    if (GetTvRecorderServices().IsRecorderMode())
        GetTvRecorderServices().LeaveRecorderMode();
    CWinApp* app = AfxGetApp();
    // The documents are asked about only if CloseAllVIPs agreed, and either refusal makes the
    // answer to the system false. Without an application object there is nothing further to ask.
    return CloseAllVIPs() && (!app || app->SaveAllModified());
}

int GetScreenColorDepth() { return g_screenColorDepth; }

void CMainFrame::OnDestroy()
{
    // The media explorer goes first: its pages and lists still ask the frame.
    GetExplorerServices().DestroyExplorerLayoutWindow();
    // The control listens to its opener, which goes with the top bar.
    CloseNewsFeed();
    // The progress window belongs to the frame and goes before it.
    RemoveProgressDisplay();
    SetUiConnectorMainWindow(nullptr);
    // The look is withdrawn before its bitmaps are deleted, so that the project frames' buttons
    // are not drawn with freed handles. The exchange leaves null behind each deletion, which keeps
    // a second pass from deleting a handle twice.
    SetCaptionButtonLook(nullptr);
    for (CaptionButtonLook& look = m_childButtonLook; HBITMAP & bitmap : look.normal)
        if (bitmap)
            ::DeleteObject(std::exchange(bitmap, nullptr));
    for (HBITMAP& bitmap : m_childButtonLook.highlighted)
        if (bitmap)
            ::DeleteObject(std::exchange(bitmap, nullptr));
    // Called without a record, this paints nothing and frees the caption fonts.
    OnPaintCaption(0, 0);
    KillTimer(kPreviewTimer);
    KillTimer(kScheduleTimer);
    // The bottom bar draws the pieces until they go.
    if (m_bottomBar)
        m_bottomBar->SetupSkin(nullptr, 0, 0, 0, 0);
    // From here on the status and progress methods find no display and return early or only store
    // their text. The skin pieces follow after the bottom bar has let go of them, and the base
    // class comes last.
    SetWorkDisplay(nullptr);
    ReleaseSkinPieces();
    DeleteProgramBrushes();
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    if (m_roundCorner.cx || m_roundCorner.cy) {
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The region leaves out its right and bottom edge, hence the 1 added: a window of 800 by
        // 600 needs 801 by 601. It is not deleted here because the system owns it once
        // SetWindowRgn has accepted it.
        HRGN region = ::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                           m_roundCorner.cx, m_roundCorner.cy);
        ::SetWindowRgn(m_hWnd, region, TRUE);
    }
    CMDIFrameWnd::OnSize(type, cx, cy);
    // The darkening covers the whole window including its border, while cx and cy give only the
    // client area.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int size[2] = {static_cast<int>(window.right - window.left), static_cast<int>(window.bottom - window.top)};
    SetDarkenWindowSize(size);
}

void CMainFrame::OnMove(int, int)
{
    // The message reports the client area's corner, so the outer corner is read from the window
    // itself.
    Default();
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int position[2] = {static_cast<int>(window.left), static_cast<int>(window.top)};
    SetDarkenWindowPosition(position);
}

void CMainFrame::OnEnable(BOOL enable)
{
    Default();
    // With the option off, darkening that is still showing is nevertheless lifted when the frame
    // is enabled again; a disabled frame is left as it is.
    if (!IsDarkeningEnabled()) {
        if (enable)
            Darken(false);
        return;
    }
    // (The overlay video mode of systems that could not darken over it does not exist here.)
    if (!enable) {
        // The darkening window is raised before the fade begins, so that it already lies over the
        // frame when it becomes visible.
        BringDarkenWindowToTop();
        Darken(true);
        return;
    }
    // Fades that deliver too few frames are switched off for the next darkenings.
    CheckAnimationSpeed(0.3);
    Darken(false);
}

void CMainFrame::OnLButtonDown(UINT, CPoint)
{
    HideFloatingTips();
    Default();
}
