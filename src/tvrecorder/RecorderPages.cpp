// The recorder's pages and its remote-control navigation: switching between
// the TV and recordings pages and the media-centre start screen, the child
// screens made with the window, and the fixed navigation table of each
// screen situation in place of the geometric one.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/RecorderBarFocus.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "ResourceIds.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"

#include <memory>
#include <utility>

// A cell of a navigation table: a control and the window that holds it.
enum class RecorderNavOwner : uint8_t { None, StartScreen, Bar, WindowButtons };
struct RecorderNavCell {
    int id;
    RecorderNavOwner owner;
};
struct RecorderNavRow {
    RecorderNavCell control, left, right, up, down, alternate;
};

namespace {

using NavOwner = RecorderNavOwner;
using NavCell = RecorderNavCell;
using NavRow = RecorderNavRow;

// The controls the media pages' explorer shows in the window.
constexpr UINT kExplorerRootButtons[] = {7104, 7105, 7107, 7106};

// Stands for 7489 when that button shows among the window buttons, else 7221.
constexpr int kEditOrHelp = -3;
constexpr NavCell None{-1, NavOwner::None};
constexpr NavCell S(int id) { return {id, NavOwner::StartScreen}; }
constexpr NavCell B(int id) { return {id, NavOwner::Bar}; }
constexpr NavCell W(int id) { return {id, NavOwner::WindowButtons}; }
constexpr NavCell kEdit = W(kEditOrHelp);

// The window buttons of the recorder (or of the full-screen controls).
constexpr int kHelp = 7221, kFull = 4951, kMinimise = 4855, kClose = 6618, kEditButton = 7489;
// The full-screen controls' button that stands for the window's full-screen button.
constexpr int kLeaveFullScreen = 6959;

constexpr NavRow kMediaCentreStartTable[] = {
    {S(6950), S(6949), W(kHelp), W(kHelp), S(6952), None},    {S(6952), S(6949), S(6953), S(6950), S(6954), None},
    {S(6953), S(6952), W(kHelp), S(6950), S(6955), None},     {S(6954), S(6949), S(6955), S(6952), S(6949), None},
    {S(6955), S(6954), W(kHelp), S(6953), S(6949), None},     {S(6949), None, S(6954), S(6954), None, None},
    {W(kHelp), S(6950), W(kFull), None, S(6950), None},       {W(kFull), W(kHelp), W(kMinimise), None, S(6950), None},
    {W(kMinimise), W(kFull), W(kClose), None, S(6950), None}, {W(kClose), W(kMinimise), None, None, S(6950), None},
};

constexpr NavRow kTvTable[] = {
    {B(6947), None, B(4178), kEdit, None, None},
    {B(4178), B(6947), B(4185), kEdit, B(4177), B(7503)},
    {B(7503), B(6947), B(4185), kEdit, B(4177), B(4178)},
    {B(4185), B(4178), B(4184), kEdit, B(4168), B(7502)},
    {B(7502), B(4178), B(4184), kEdit, B(4168), B(4185)},
    {B(4184), B(4185), B(4205), kEdit, B(4168), B(7501)},
    {B(7501), B(4185), B(4205), kEdit, B(4168), B(4184)},
    {B(4205), B(4184), B(4165), kEdit, B(4173), None},
    {B(4165), B(4205), B(4198), kEdit, B(4173), None},
    {B(4198), B(4165), B(4197), kEdit, B(4164), None},
    {B(4197), B(4198), B(4218), kEdit, B(4164), None},
    {B(4218), B(4197), B(6975), kEdit, B(4164), B(7505)},
    {B(7505), B(4197), B(6975), kEdit, B(4164), B(4218)},
    {B(6975), B(4218), B(6973), kEdit, B(4164), None},
    {B(6973), B(6975), kEdit, kEdit, B(6945), None},
    {B(4177), B(6947), B(4168), B(4178), None, None},
    {B(4168), B(4177), B(4173), B(4185), None, None},
    {B(4173), B(4168), B(4164), B(4205), None, None},
    {B(4164), B(4173), B(6945), B(4218), None, None},
    {B(6945), B(4164), kEdit, B(6973), None, B(7499)},
    {B(7499), B(4164), kEdit, B(6973), None, B(6945)},
    {W(kEditButton), None, W(kHelp), None, B(6973), None},
    {W(kHelp), W(kEditButton), W(kFull), None, B(6973), None},
    {W(kFull), W(kHelp), W(kMinimise), None, B(6973), None},
    {W(kMinimise), W(kFull), W(kClose), None, B(6973), None},
    {W(kClose), W(kMinimise), None, None, B(6973), None},
};

constexpr NavRow kRecordingsTable[] = {
    {B(6947), None, B(4178), kEdit, None, None},
    {B(4178), B(6947), B(4185), kEdit, B(4177), B(7503)},
    {B(7503), B(6947), B(4185), kEdit, B(4177), B(4178)},
    {B(4185), B(4178), B(4184), kEdit, B(4168), B(7502)},
    {B(7502), B(4178), B(4184), kEdit, B(4168), B(4185)},
    {B(4184), B(7502), B(4205), kEdit, B(4168), B(7501)},
    {B(7501), B(7502), B(4205), kEdit, B(4168), B(4184)},
    {B(4205), B(4184), B(6958), kEdit, B(4173), None},
    {B(6958), B(4205), B(4179), kEdit, B(4177), None},
    {B(4179), B(6958), B(4181), kEdit, B(4177), None},
    {B(4181), B(4179), B(4182), kEdit, B(4164), None},
    {B(4182), B(4181), B(4180), kEdit, B(4164), B(7504)},
    {B(7504), B(4181), B(4180), kEdit, B(4164), B(4182)},
    {B(4180), B(7504), B(4183), kEdit, B(4164), None},
    {B(4183), B(4180), B(4218), kEdit, B(4164), None},
    {B(4218), B(4183), B(6975), kEdit, B(4164), B(7505)},
    {B(7505), B(4183), B(6975), kEdit, B(4164), B(4218)},
    {B(6975), B(4218), B(6973), kEdit, B(4164), None},
    {B(6973), B(6975), kEdit, kEdit, B(6945), None},
    {B(4177), B(6947), B(4164), B(4178), None, None},
    {B(4164), B(4177), B(6945), B(4218), None, None},
    {B(6945), B(4164), kEdit, B(6973), None, B(7499)},
    {B(7499), B(4164), kEdit, B(6973), None, B(6945)},
    {W(kEditButton), None, W(kHelp), None, B(6973), None},
    {W(kHelp), W(kEditButton), W(kFull), None, B(6973), None},
    {W(kFull), W(kHelp), W(kMinimise), None, B(6973), None},
    {W(kMinimise), W(kFull), W(kClose), None, B(6973), None},
    {W(kClose), W(kMinimise), None, None, B(6973), None},
};

bool IsShown(CWnd* window) { return window && window->GetSafeHwnd() && ::IsWindowVisible(window->GetSafeHwnd()); }

// The cursor keys and Enter only reveal the hidden controls; the volume,
// channel and spooling keys also act at once.
bool IsRecorderRevealKey(int command, bool* keep)
{
    switch (command) {
    case BAR_REMOTE_VOLUME_UP:
    case BAR_REMOTE_VOLUME_DOWN:
    case BAR_REMOTE_NEXT:
    case BAR_REMOTE_PREVIOUS:
    case BAR_REMOTE_REWIND:
    case BAR_REMOTE_FORWARD: *keep = true; return true;
    case REMOTE_NAV_LEFT:
    case REMOTE_NAV_RIGHT:
    case REMOTE_NAV_UP:
    case REMOTE_NAV_DOWN:
    case REMOTE_NAV_ENTER: *keep = false; return true;
    default: return false;
    }
}

} // namespace

// ---- the child screens ----------------------------------------------------------------------

void CRecorder::CreateMediaCenterScreens()
{
    DestroyMediaCenterScreens();
    auto make = [this](auto screen, UINT templateId) -> decltype(screen) {
        if (!screen->Create(templateId, this)) {
            delete screen;
            return nullptr;
        }
        screen->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        return screen;
    };
    m_pMediaCenterStartDlg = make(new CVCRMediaCenterStartDialog(this), IDD_VCR_MEDIACENTER_START);
    if (!m_pMediaCenterStartDlg)
        return;
    ::SetParent(m_pMediaCenterStartDlg->GetSafeHwnd(), m_hWnd);
    // The explorer start screen comes with the media pages' explorer.
    m_pFullscreenControls = make(new CVCRControlsFullscreen(this), IDD_VCR_CONTROLS_FULLSCREEN);
    if (m_pFullscreenControls)
        ::SetWindowPos(m_pFullscreenControls->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CRecorder::DestroyMediaCenterScreens()
{
    std::unique_ptr<CVCRMediaCenterStartDialog> start(std::exchange(m_pMediaCenterStartDlg, nullptr));
    std::unique_ptr<CVCRControlsFullscreen> controls(std::exchange(m_pFullscreenControls, nullptr));
    for (CWnd* screen : {static_cast<CWnd*>(start.get()), static_cast<CWnd*>(controls.get())}) {
        if (!screen)
            continue;
        std::erase(m_RemoteSubDialogs, screen);
        if (screen->GetSafeHwnd())
            screen->DestroyWindow();
    }
    InvalidateRemoteNavigation();
}

// ---- pages ----------------------------------------------------------------------------------

void CRecorder::ShowPreview(bool show)
{
    if (CGraphicsPreviewMonitor* monitor = GetPreviewMonitor(); monitor && monitor->GetSafeHwnd())
        monitor->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRecorder::CloseMediaCenterStart(bool selectTv)
{
    if (!m_pMediaCenterStartDlg || !m_pMediaCenterStartDlg->GetSafeHwnd())
        return;
    if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->ShowWindow(SW_HIDE);
    if (selectTv) {
        SelectMediaCenterSection(ID_PAGE_TV);
        return;
    }
    m_pMediaCenterStartDlg->ShowWindow(SW_HIDE);
    ShowControlOf(IDC_RECORDER_CAPTION_LOGO, IsFullScreen() ? SW_HIDE : SW_SHOW);
    ShowControlOf(IDC_RECORDER_CAPTION_TEXT, SW_HIDE);
}

void CRecorder::CenterMediaCenterStart()
{
    if (!IsShown(m_pMediaCenterStartDlg) || !GetPreviewMonitor())
        return;
    RECT client{}, own{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_pMediaCenterStartDlg->GetSafeHwnd(), &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const int x = client.left + (client.right - client.left - width) / 2;
    const int y = client.top + (client.bottom - client.top - height) / 2;
    ::SetWindowPos(m_pMediaCenterStartDlg->GetSafeHwnd(), nullptr, x, y, 0, 0,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void CRecorder::SelectMediaCenterSection(UINT page)
{
    if (!m_pControlsContainer)
        return;
    const UINT old = m_pControlsContainer->CurrentPage();
    const bool tvPage = page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS;
    const bool fromTv = old == ID_PAGE_TV || old == ID_PAGE_RECORDINGS;
    const bool mediaCentre = RecorderState() == VRS_MEDIACENTER;
    // The videos, photos and music pages come with the recorder's explorer.
    if (!mediaCentre && page >= ID_PAGE_TV + 2 && page <= ID_PAGE_TV + 4) {
        SelectMediaPage(page);
        return;
    }
    CloseExplorerWindow();
    SaveSampleBase.VidRecMCStartMode = 0;
    for (UINT id : kExplorerRootButtons)
        ShowControlOf(id, SW_HIDE);
    bool keepControls = false;
    if (mediaCentre) {
        ShowPreview(true);
        CloseMediaCenterStart(false);
    } else {
        if (!tvPage)
            return;
        CloseMediaCenterStart(false);
        SaveSampleBase.VidRecMCStartMode = page == ID_PAGE_TV ? 1 : 2;
        keepControls = true;
        if (!IsLiveState(RecorderState()) && !IsRecordingActive()) {
            SetRecorderState(IsDVBDevice() ? VRS_LIVE_DIGITAL : VRS_LIVE);
            keepControls = false;
        }
        MatchStatusBarToFlag();
        ShowControlsContainer(SW_SHOW);
        if (IsFullScreen() && m_pFullscreenControls)
            m_pFullscreenControls->ShowControls(SW_SHOW);
        ShowPreview(true);
        if (!IsFullScreen()) {
            const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
            ShowControlOf(ID_RECORDER_EDIT, startedForRecorder ? SW_SHOW : SW_HIDE);
        }
    }
    // Between the TV and the recordings page the bar stays: it follows the state.
    if (!(fromTv && tvPage)) {
        if (keepControls)
            ShowControls(false);
        m_pControlsContainer->SendMessage(WM_COMMAND, page);
        if (keepControls)
            ShowControls(true);
        if (mediaCentre && tvPage) {
            ShowControlsContainer(SW_SHOW);
            if (!IsFullScreen())
                MatchStatusBarToFlag();
        }
    }
    m_pControlsContainer->UpdatePageButtons();
    UpdateBottomBarControls();
    UpdateRemoteSubDialogs();
    const std::string title = TitleText();
    ::SetDlgItemText(m_hWnd, int(IDC_RECORDER_CAPTION_TEXT), title.c_str());
    if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->SetCaptionText(title.c_str());
}

void CRecorder::OnSelectSection(UINT page)
{
    if (RecorderState() == VRS_MEDIACENTER && page == ID_PAGE_TV) {
        SetRecorderState(VRS_STOPPED);
        SelectMediaCenterSection(page);
        // Without channels on the TV page the channel list opens to find some.
        if (ChannelStore().IsChannelListEmpty(true, false))
            ChannelStore().ShowDialog(true);
        return;
    }
    SelectMediaCenterSection(page);
}

void CRecorder::MatchStatusBarToFlag()
{
    if (IsStatusBarVisible() != ((SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) != 0))
        ToggleStatusBar();
}

int CRecorder::UpdateBottomBarControls()
{
    if (!m_pControlsContainer || !m_pControlsContainer->CurrentBar())
        return 0;
    m_pControlsContainer->CurrentBar()->UpdateControls();
    return 1;
}

void CRecorder::ShowControlOf(UINT id, int command)
{
    if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
        ::ShowWindow(control, command);
}

// ---- remote-control navigation --------------------------------------------------------------

void CRecorder::UpdateRemoteSubDialogs()
{
    for (CWnd* screen : {static_cast<CWnd*>(m_pMediaCenterStartDlg), static_cast<CWnd*>(m_pFullscreenControls)}) {
        if (!screen)
            continue;
        std::erase(m_RemoteSubDialogs, screen);
        if (IsShown(screen))
            m_RemoteSubDialogs.push_back(screen);
    }
    RebuildRemoteNavigation();
}

int CRecorder::CollectNavigableControls()
{
    const UINT page = m_pControlsContainer ? m_pControlsContainer->CurrentPage() : UINT(-1);
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if (IsShown(m_pMediaCenterStartDlg)) {
        AddFixedNavItems(kMediaCentreStartTable, std::size(kMediaCentreStartTable));
    } else if (bar && page == ID_PAGE_TV && SaveSampleBase.VidRecMCStartMode == 1) {
        AddFixedNavItems(kTvTable, std::size(kTvTable));
    } else if (bar && (page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS)) {
        AddFixedNavItems(kRecordingsTable, std::size(kRecordingsTable));
    }
    SetInitialRemoteFocus();
    return 1;
}

void CRecorder::AddFixedNavItems(const RecorderNavRow* rows, size_t count)
{
    const bool fullScreen = IsFullScreen() && m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd();
    const HWND buttons = fullScreen ? m_pFullscreenControls->GetSafeHwnd() : m_hWnd;
    const HWND bar = m_pControlsContainer && m_pControlsContainer->CurrentBar()
                         ? m_pControlsContainer->CurrentBar()->GetSafeHwnd()
                         : nullptr;
    const HWND start = m_pMediaCenterStartDlg ? m_pMediaCenterStartDlg->GetSafeHwnd() : nullptr;
    const HWND edit = ::GetDlgItem(buttons, kEditButton);
    const bool editShown = edit && ::IsWindowVisible(edit);
    auto target = [&](const NavCell& cell) -> NavTarget {
        int id = cell.id;
        if (id == kEditOrHelp)
            id = editShown ? kEditButton : kHelp;
        if (id == kFull && fullScreen)
            id = kLeaveFullScreen;
        switch (cell.owner) {
        case NavOwner::StartScreen: return {id, NAV_PLAIN, start};
        case NavOwner::Bar: return {id, NAV_PLAIN, bar};
        case NavOwner::WindowButtons: return {id, NAV_PLAIN, buttons};
        case NavOwner::None: break;
        }
        return {};
    };
    for (size_t i = 0; i < count; ++i) {
        const NavRow& row = rows[i];
        const NavTarget self = target(row.control);
        if (self.id == -1 || !self.owner)
            continue;
        RemoteNavItem& item = AddNavItem(self.id, RECT{0, 0, 0, 0}, self.owner, NAV_PLAIN | NAV_NEIGHBOURS_FIXED);
        item.Neighbour(NavDirection::Left) = target(row.left);
        item.Neighbour(NavDirection::Right) = target(row.right);
        item.Neighbour(NavDirection::Up) = target(row.up);
        item.Neighbour(NavDirection::Down) = target(row.down);
        if (row.alternate.id != -1)
            item.alternate = target(row.alternate);
    }
}

void CRecorder::SetInitialRemoteFocus()
{
    const int last = m_nLastRemoteFocusId;
    if (IsShown(m_pMediaCenterStartDlg)) {
        CVCRMediaCenterStartDialog* start = m_pMediaCenterStartDlg;
        if (FocusBarControl(start, start->m_nLastRemoteFocusId) || FocusBarControl(start, last))
            return;
        FocusBarControl(start, start->GetDefaultRemoteFocusId());
        return;
    }
    if (last > 0)
        if (HWND control = ::GetDlgItem(m_hWnd, last);
            control && ::IsWindowVisible(control) && ::IsWindowEnabled(control)) {
            ::SetFocus(control);
            return;
        }
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if (bar && bar->GetSafeHwnd())
        FocusRecorderBarControl(bar, last, int(bar->LastRemoteFocusId()), bar->GetDefaultRemoteFocusId(), 0);
}

BOOL CRecorder::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && IsFullScreen() && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        OnCancel();
        return TRUE;
    }
    return CRemoteControlDialog<CGraphics>::PreTranslateMessage(msg);
}

int CRecorder::PreRemoteCommand(int command, int state)
{
    if (IsShown(m_pMediaCenterStartDlg))
        return m_pMediaCenterStartDlg->PreRemoteCommand(command, state);
    bool keep = false;
    if (IsFullScreen() && IsRecorderRevealKey(command, &keep)) {
        const bool wasShown = IsShown(m_pControlsContainer);
        KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
        SetTimer(ID_RECORDER_HIDE_CONTROLS_TIMER, UINT(SaveSampleBase.HideControlsTimeOut) * 1000);
        m_bControlsTimerRunning = true;
        ShowControls(true);
        if (!wasShown && !keep) {
            CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
            const HWND focus = ::GetFocus();
            if (!bar || !focus || ::GetParent(focus) != bar->GetSafeHwnd())
                SetInitialRemoteFocus();
            return 1;
        }
    }
    const UINT page = m_pControlsContainer ? m_pControlsContainer->CurrentPage() : 0;
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if ((page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS) && bar)
        return bar->PreRemoteCommand(command, state) ? 1 : 0;
    if (CVCRContainerBottomBar* mediaBar = m_pControlsContainer ? m_pControlsContainer->CurrentMediaBar() : nullptr;
        mediaBar && page >= ID_RECORDER_BROWSE_VIDEO && page <= ID_RECORDER_BROWSE_MUSIC)
        return mediaBar->PreRemoteCommand(command, state) ? 1 : 0;
    return 0;
}
