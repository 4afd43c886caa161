// The recorder window's states (normal, maximised, full screen, minimised),
// its status bar and the container of its bars, and the picture's menu.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"

#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VCRStatusBar.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "ResourceIds.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SectionScope.h"
#include "core/ProgramOptions.h"
#include "gui/controls/Menu.h"
#include "platform/mfc/Frame.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/Styles.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/DirectShowController.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// The buttons that ShowWindowButtons switches together. The edit button is missing because it has
// a condition of its own there.
constexpr UINT kWindowButtons[] = {ID_RECORDER_CLOSE_MC, ID_RECORDER_MINIMIZE, ID_RECORDER_HELP,
                                   ID_RECORDER_FULLSCREEN};

void ShowControl(HWND dialog, UINT id, int command)
{
    if (HWND control = ::GetDlgItem(dialog, int(id)))
        ::ShowWindow(control, command);
}

// Gives the child's rectangle in the parent's client coordinates, and an empty one for a null
// child.
RECT ChildRect(HWND child, HWND parent)
{
    RECT rect{0, 0, 0, 0};
    if (!child)
        return rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Separators at the top, at the bottom and after another separator go.
void TidySeparators(HMENU menu)
{
    // Starting with true makes the top of the menu count as a separator, so a leading one goes
    // too. Separator, A, separator, separator, B, separator ends as A, separator, B.
    bool previousSeparator = true;
    for (int i = 0; i < ::GetMenuItemCount(menu);) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU;
        ::GetMenuItemInfo(menu, UINT(i), TRUE, &info);
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        if (separator && previousSeparator) {
            ::DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            // The next item has moved up to this position, so the index must not advance.
            continue;
        }
        previousSeparator = separator;
        ++i;
    }
    const int count = ::GetMenuItemCount(menu);
    // The flag is still true for an empty menu, hence the test of the count before the last item
    // is removed.
    if (count > 0 && previousSeparator)
        ::DeleteMenu(menu, UINT(count - 1), MF_BYPOSITION);
}

} // namespace

// ---- window states ------------------------------------------------------------------------

bool CRecorder::IsMaximized() const { return (SaveSampleBase.VidRecFlags & VRF_MAXIMIZED) != 0; }

// Maximised is the recorder's own saved flag together with a window sized to the monitor's work
// rectangle; the system's maximised state is not used.
void CRecorder::Maximize()
{
    SaveSampleBase.VidRecFlags |= VRF_MAXIMIZED;
    // Must come before the move. The move and size messages would otherwise store the large
    // rectangle over the normal placement that RestoreWindow returns to.
    EnableLayout(false);
    RECT display;
    if (SUCCEEDED(GetMonitorWorkRect(&display, false)))
        ::SetWindowPos(m_hWnd, nullptr, display.left, display.top, display.right - display.left,
                       display.bottom - display.top, SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CRecorder::RestoreWindow(bool resize)
{
    SaveSampleBase.VidRecFlags &= ~VRF_MAXIMIZED;
    EnableLayout(true);
    // The caller sets the size itself, as ResizeToPicture does; the stored placement would only
    // move the window twice.
    if (resize)
        return;
    // After a reset the stored size is negative, so the default rectangle is stored first and then
    // used.
    if (SaveSampleBase.VidRecVideoMonitorWidth <= 0 || SaveSampleBase.VidRecVideoMonitorHeight <= 0) {
        const RECT maximised = DefaultWindowRect();
        SaveSampleBase.VidRecVideoMonitorXPos = maximised.left, SaveSampleBase.VidRecVideoMonitorYPos = maximised.top;
        SaveSampleBase.VidRecVideoMonitorWidth = maximised.right - maximised.left;
        SaveSampleBase.VidRecVideoMonitorHeight = maximised.bottom - maximised.top;
    }
    ::SetWindowPos(m_hWnd, nullptr, SaveSampleBase.VidRecVideoMonitorXPos, SaveSampleBase.VidRecVideoMonitorYPos,
                   SaveSampleBase.VidRecVideoMonitorWidth, SaveSampleBase.VidRecVideoMonitorHeight,
                   SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Switches between the window and full screen. The return value tells whether there is a window,
// not whether anything changed: asking for the present state also gives 1.
int CRecorder::SetFullScreen(bool on)
{
    if (!m_hWnd || on == IsFullScreen())
        return m_hWnd ? 1 : 0;
    // Remembered so that switching a hidden recorder does not bring it onto the screen.
    const bool visible = IsWindowVisible() != FALSE;
    // The widened 16:9 picture belongs to full screen and goes with it.
    if (!on && SaveSampleBase.VidRecStretchFlags == 2)
        SetPreviewStretch(2);
    const bool startScreen = IsStartScreenShown();
    // While this is set, WM_PAINT leaves the status bar alone.
    m_bSwitchingFullScreen = true;
    // The style and size changes below send move and size messages; with the layout off they
    // cannot overwrite the stored placement.
    EnableLayout(false);
    if (SlaveCount() == 0)
        ShowWindowButtons(on ? SW_HIDE : SW_SHOW);
    if (on) {
        CCRMSession::CountUse("UseVCR_preview_Fullscreen", "VCR", 0, 1, 1);
        if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
            m_pStatusBar->ShowWindow(SW_HIDE);
        if (m_pControlsContainer && m_pControlsContainer->GetSafeHwnd())
            m_pControlsContainer->ShowWindow(SW_HIDE);
        ReparentOverlays(nullptr);
        SetLayoutFlags(true, GetShowControlsFlag());
        // Where the window goes back to is the stored placement.
        EnableLayout(false);
        ApplyWindowLayout(false);
        // The saved style is -1 until ApplyWindowPlacement has run. Only the sizing frame comes
        // off then, because -1 taken as a mask would clear every style bit.
        ModifyStyle(WS_THICKFRAME | (m_nSavedStyle > 0 ? DWORD(m_nSavedStyle) : 0), 0, SWP_FRAMECHANGED);
        if (visible)
            ShowWindow(SW_SHOW);
        // Over a start screen or the explorer the controls stand below the picture.
        if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd() && (startScreen || IsExplorerShown())) {
            PlaceFullscreenControls(true);
            m_pFullscreenControls->ShowControls(SW_SHOW);
        }
        // Works only after SetLayoutFlags above, since ShowControls gives up early outside full
        // screen.
        ShowControls(true);
        SaveSampleBase.VidRecFlags |= VRF_FULLSCREEN;
        if (HWND self = m_hWnd)
            ::SetWindowPos(self, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        // The sizing frame comes back but the caption bits do not, as the skin paints its own
        // caption strip.
        ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
        // The saved flag decides, not the state before the switch, because entering full screen
        // hid the bar without changing either.
        if (!startScreen && (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE))
            ShowStatusBar(SW_SHOW);
        SetLayoutFlags(false, GetShowControlsFlag());
        SetPictureMargins(kRecorderMargins);
        if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
            m_pFullscreenControls->ShowWindow(SW_HIDE);
        // Going back means the work rectangle for a maximised recorder and the stored placement
        // for a normal one.
        if (IsMaximized())
            Maximize();
        else
            RestoreWindow(false);
        if (visible)
            ShowWindow(SW_SHOW);
        ReparentOverlays(this);
        SaveSampleBase.VidRecFlags &= ~VRF_FULLSCREEN;
        if (!startScreen)
            ShowControlsContainer(SW_SHOW);
    }
    ShowMousePointer(on);
    // Run by hand because the buttons and bars depend on the state as well as on the size.
    LayoutAfterSize();
    m_bSwitchingFullScreen = false;
    // Only a window in its normal state may store its placement from here on.
    EnableLayout(!IsMaximized() && !on);
    // The window buttons of the navigation are the full-screen controls' now, or the window's again.
    UpdateRemoteSubDialogs();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return 1;
}

void CRecorder::ShowWindowButtons(int command)
{
    for (UINT id : kWindowButtons)
        ShowControl(m_hWnd, id, command);
    const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
    const bool mediaCentre = SaveSampleBase.VidRecMCStartMode == 1 || SaveSampleBase.VidRecMCStartMode == 2;
    // The edit button needs both a program start made for the recorder and start mode 1 or 2.
    // Otherwise it is hidden, even when the other buttons are being shown.
    ShowControl(m_hWnd, ID_RECORDER_EDIT, startedForRecorder && mediaCentre ? command : SW_HIDE);
    ShowControl(m_hWnd, IDC_RECORDER_CAPTION_TEXT, command);
    ShowControl(m_hWnd, IDC_RECORDER_CAPTION_LOGO, command);
}

// With a parent both overlays are put into that window. With null they keep the parent they have
// and are only raised above their siblings.
void CRecorder::ReparentOverlays(CWnd* parent)
{
    for (CWnd* overlay : {static_cast<CWnd*>(m_pControlsContainer), static_cast<CWnd*>(m_pFullscreenControls)}) {
        if (!overlay || !overlay->GetSafeHwnd())
            continue;
        if (parent) {
            ::SetParent(overlay->GetSafeHwnd(), parent->GetSafeHwnd());
        } else {
            // Clipping keeps an overlay from painting over the siblings that lie above it.
            overlay->ModifyStyle(0, WS_CLIPSIBLINGS);
            ::SetWindowPos(overlay->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
}

// Either start screen counts. IsWindowVisible also looks at the parents, so a screen inside a
// hidden window is not counted.
bool CRecorder::IsStartScreenShown() const
{
    for (const CWnd* screen :
         {static_cast<const CWnd*>(m_pMediaCenterStartDlg), static_cast<const CWnd*>(m_pExplorerStartDlg)})
        if (screen && screen->GetSafeHwnd() && ::IsWindowVisible(screen->GetSafeHwnd()))
            return true;
    return false;
}

// Lays the controls over the picture's full width at their own height, along its bottom or its top
// edge. With a picture from 0 to 1080 and controls of 90, the top is at 990 or 0.
void CRecorder::PlaceFullscreenControls(bool bottom)
{
    if (!m_pFullscreenControls || !m_pFullscreenControls->GetSafeHwnd())
        return;
    RECT picture{}, own{};
    GetPictureRect(&picture);
    m_pFullscreenControls->GetWindowRect(&own);
    const int height = own.bottom - own.top;
    ::SetWindowPos(m_pFullscreenControls->GetSafeHwnd(), nullptr, picture.left,
                   bottom ? picture.bottom - height : picture.top, picture.right - picture.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRecorder::ShowControls(bool show)
{
    ShowMousePointer(!show);
    // The pointer has been dealt with by now; the rest applies only to full screen with both
    // overlays present.
    if (!m_pControlsContainer || !m_pFullscreenControls || !IsFullScreen())
        return;
    // An open programme guide keeps the controls as they are, shown or hidden.
    if (const CEPGDlg* guide = GetProgrammeGuideDialog(); guide && guide->GetSafeHwnd() && guide->IsWindowVisible())
        return;
    const bool active = GetMainFrameServices().IsApplicationActive();
    if (show) {
        // Another application in front keeps the controls away.
        if (!active)
            return;
        // Controls already showing are only raised again, which avoids the flicker of hiding and
        // showing them.
        if (m_pControlsContainer->IsWindowVisible()) {
            if (m_pControlsContainer->GetParent() && m_pFullscreenControls->GetParent())
                ReparentOverlays(nullptr);
            return;
        }
    } else if (::GetCapture()) {
        // A window holding the mouse, as during a drag on a slider, puts off the hiding.
        return;
    }
    // A start screen keeps its own controls.
    if (IsStartScreenShown())
        return;
    // Both ways start from everything hidden; showing then builds the set up again below.
    m_pControlsContainer->ShowWindow(SW_HIDE);
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->ShowWindow(SW_HIDE);
    // Over the explorer these controls stay, as they are its navigation in full screen.
    if (!IsExplorerShown())
        m_pFullscreenControls->ShowWindow(SW_HIDE);
    if (!show) {
        if (!active)
            ReparentOverlays(this);
        return;
    }
    PlaceFullscreenControls(false);
    // The status bar comes back by the saved flag, independently of the two overlays below, which
    // a recorder with slaves does not show.
    if (m_pStatusBar && (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE))
        m_pStatusBar->ShowWindow(SW_SHOW);
    if (SlaveCount() == 0) {
        m_pControlsContainer->ShowWindow(SW_SHOW);
        m_pFullscreenControls->ShowWindow(SW_SHOW);
    }
}

// ---- status bar ---------------------------------------------------------------------------

bool CRecorder::CreateStatusBar(CWnd* parent)
{
    // At most one status bar exists. A second call reports the present one, and a recorder with
    // slaves gets none.
    if (SlaveCount() > 0 || m_pStatusBar)
        return m_pStatusBar != nullptr;
    auto* bar = new CVCRStatusBarCtrl(this);
    if (!bar->Create(IDD_VCR_STATUS_BAR, parent ? parent : this)) {
        // The member has not been set yet, so a failed creation leaves no trace and can be tried
        // again.
        delete bar;
        return false;
    }
    // The dialog is created as a pop-up window. Its style must turn into a child's before
    // SetParent, which does not change these bits itself.
    bar->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ::SetParent(bar->GetSafeHwnd(), parent ? parent->GetSafeHwnd() : m_hWnd);
    ::SetWindowPos(bar->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Set before placing, because PlaceStatusBar works on the member.
    m_pStatusBar = bar;
    PlaceStatusBar();
    return true;
}

void CRecorder::PlaceStatusBar()
{
    if (!m_pStatusBar || !m_pStatusBar->GetSafeHwnd())
        return;
    HWND bar = m_pStatusBar->GetSafeHwnd();
    // The bar keeps its own height; only its place and width are set here.
    const int height = int(ChildRect(bar, ::GetParent(bar)).bottom - ChildRect(bar, ::GetParent(bar)).top);
    RECT place{0, 0, 0, 0};
    if (m_pControlsContainer && m_pControlsContainer->GetSafeHwnd()) {
        // Below the container's transport bar, over its width.
        RECT container;
        ::GetClientRect(m_pControlsContainer->GetSafeHwnd(), &container);
        // The strip starts right where the transport bar ends. A container no taller than that bar
        // cuts the strip off, which is how ToggleStatusBar gets it out of sight.
        place = RECT{0, kControlsContainerHeight, container.right, kControlsContainerHeight + height};
    } else {
        // Without the bars' container the bar lies at the foot of the bars' strip.
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        place = RECT{0, client.bottom - height, client.right, client.bottom};
    }
    ::SetWindowPos(bar, nullptr, place.left, place.top, place.right - place.left,
                   height > 0 ? height : place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CRecorder::DestroyStatusBar()
{
    if (!m_pStatusBar)
        return false;
    if (m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->DestroyWindow();
    delete m_pStatusBar;
    m_pStatusBar = nullptr;
    m_bStatusBarVisible = false;
    return true;
}

void CRecorder::ShowStatusBar(int command)
{
    // A recorder with slaves never shows the bar, whatever is asked for.
    if (SlaveCount() > 0)
        command = SW_HIDE;
    // Noted even when there is no bar. The saved flag is left alone here; only ToggleStatusBar
    // changes it.
    m_bStatusBarVisible = command != SW_HIDE;
    if (!m_pStatusBar || !m_pStatusBar->GetSafeHwnd())
        return;
    m_pStatusBar->ShowWindow(command);
    m_pStatusBar->SetStatusText(m_pStatusBar->MainText(), VCR_STATUS_MAIN_AGAIN, 0);
    if (m_pBottomBar)
        m_pBottomBar->UpdateControls();
}

bool CRecorder::IsStatusBarVisible() const { return m_bStatusBarVisible; }

void CRecorder::ToggleStatusBar()
{
    if (!m_pStatusBar || !m_pStatusBar->GetSafeHwnd())
        return;
    // Goes by the shown state rather than the saved flag, since the two can differ, for instance
    // after ApplyWindowPlacement has hidden the bar.
    const bool show = !IsStatusBarVisible();
    if (m_pControlsContainer && m_pControlsContainer->GetSafeHwnd()) {
        // The status bar's strip lies below the transport bar: the container
        // reaches down over it to show the bar and ends above it to hide it.
        HWND container = m_pControlsContainer->GetSafeHwnd();
        const RECT bar = ChildRect(m_pStatusBar->GetSafeHwnd(), container);
        RECT window = ChildRect(container, m_hWnd);
        // The lower edge stays and the upper one moves. With a lower edge of 600, a transport bar
        // of 60 and a status bar of 20, the top is 520 to show it and 540 to hide it.
        window.top = window.bottom - kControlsContainerHeight - (show ? bar.bottom - bar.top : 0);
        // Only the placeholder is resized here; LayoutAfterSize below fits the container to it.
        if (HWND area = ::GetDlgItem(m_hWnd, int(IDC_RECORDER_BARS_AREA)))
            ::SetWindowPos(area, nullptr, window.left, window.top, window.right - window.left,
                           window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowStatusBar(show ? SW_SHOW : SW_HIDE);
    if (show)
        SaveSampleBase.VidRecFlags |= VRF_STATUSBAR_VISIBLE;
    else
        SaveSampleBase.VidRecFlags &= ~VRF_STATUSBAR_VISIBLE;
    if (m_pBottomBar)
        m_pBottomBar->UpdateControls();
    // The layout is off during the rearrangement so that switching the bar does not store a
    // placement, and then returns to what it was, which is off for a maximised or full-screen
    // recorder.
    const bool kept = IsLayoutEnabled();
    EnableLayout(false);
    LayoutAfterSize();
    EnableLayout(kept);
}

void CRecorder::SetStatusText(const std::string& text, int kind, unsigned flags)
{
    // A text that arrives while there is no bar is dropped.
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->SetStatusText(text, kind, flags);
}

// ---- the bars' container ------------------------------------------------------------------

bool CRecorder::CreateControlsContainer()
{
    // The container is a child on top of the window's other children; the
    // status bar lies on its placeholder, and the TV page's bar is shown.
    if (!m_pControlsContainer && m_hWnd) {
        auto* container = new CVCRControlsContainer(this);
        if (!container->Create(IDD_VCR_CONTROLS_CONTAINER, this)) {
            // A failed container leaves the member null, so a later call tries again.
            delete container;
            return false;
        }
        container->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        ::SetParent(container->GetSafeHwnd(), m_hWnd);
        ::SetWindowPos(container->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Set before the next calls: the positioning reads the member, and so does the status bar,
        // which would otherwise place itself at the foot of the window.
        m_pControlsContainer = container;
        PositionControlsContainer();
        CreateStatusBar(m_pControlsContainer);
        m_pControlsContainer->OnPage(ID_PAGE_TV);
    }
    return m_pControlsContainer != nullptr;
}

void CRecorder::DestroyControlsContainer()
{
    // The status bar is a child of the container, so its window and object go first, while the
    // parent still exists.
    DestroyStatusBar();
    // The member is null before the window goes, so code reached by messages during the
    // destruction finds no container. The object itself is deleted at the end of this method.
    std::unique_ptr<CVCRControlsContainer> container(std::exchange(m_pControlsContainer, nullptr));
    if (container && container->GetSafeHwnd())
        container->DestroyWindow();
}

void CRecorder::ShowControlsContainer(int command)
{
    if (m_pControlsContainer && m_pControlsContainer->GetSafeHwnd())
        m_pControlsContainer->ShowWindow(command);
}

void CRecorder::PositionControlsContainer()
{
    if (!m_pControlsContainer || !m_pControlsContainer->GetSafeHwnd())
        return;
    // The container takes its rectangle from the placeholder, so a change of place or height
    // belongs there. Without the placeholder it shrinks to nothing.
    const RECT area = ChildRect(::GetDlgItem(m_hWnd, int(IDC_RECORDER_BARS_AREA)), m_hWnd);
    m_pControlsContainer->MoveWindow(&area, TRUE);
    m_pControlsContainer->Invalidate();
    m_pControlsContainer->UpdateWindow();
}

// ---- the picture's menu -------------------------------------------------------------------

HMENU CRecorder::BuildPictureMenu()
{
    // A start screen shown has its own menu; so has playback and the media
    // centre, unless a video of the explorer shows.
    const bool startScreen = (m_pMediaCenterStartDlg && m_pMediaCenterStartDlg->IsWindowVisible()) ||
                             (m_pExplorerStartDlg && m_pExplorerStartDlg->IsWindowVisible());
    // Playback counts only while no explorer video runs, so kind 0, music and pictures lead to the
    // start screen's menu.
    const bool screenMenu = startScreen ||
                            (IsPlaybackState() && (m_nExplorerKind == 0 || m_nExplorerKind == MEDIA_KIND_MUSIC ||
                                                   m_nExplorerKind == MEDIA_KIND_PICTURE));
    HMENU menu = ::LoadFirstPopup(MAKEINTRESOURCE(screenMenu ? IDM_VCR_START_SCREEN : IDM_VCR_PICTURE));
    if (!menu)
        return nullptr;
    const bool fullScreen = IsFullScreen();
    if (screenMenu) {
        // In a window, or over a start screen, the controls show anyway.
        if (!fullScreen || startScreen) {
            ::DeleteMenu(menu, ID_VCR_SHOW_CONTROLS, MF_BYCOMMAND);
            ::DeleteMenu(menu, 0, MF_BYPOSITION);
        }
        // Both stretch modes act on the preview monitor, so without a visible one their items go.
        if (!GetRecorderPreviewMonitor() || !GetRecorderPreviewMonitor()->IsWindowVisible()) {
            ::DeleteMenu(menu, ID_VCR_WIDE_PICTURE, MF_BYCOMMAND);
            ::DeleteMenu(menu, ID_VCR_NOISE_LINES, MF_BYCOMMAND);
        }
    } else {
        const SIZE capture = CaptureSize();
        if (!fullScreen && capture.cx > 0 && capture.cy > 0) {
            // The placeholder becomes a real item with the size in its text, such as 720 x 576,
            // and gets the id of the command.
            char text[128];
            std::snprintf(text, sizeof text, LoadResStringDefault(5120, "%d x %d (Dimensioni acquisizione)"),
                          int(capture.cx), int(capture.cy));
            ::ModifyMenu(menu, ID_VCR_CAPTURE_SIZE_PLACEHOLDER, MF_BYCOMMAND | MF_STRING, ID_VCR_CAPTURE_SIZE, text);
            // The main frame carries the size out; the window owns the menu, so it shows the frame's state.
            const bool fitting = IsRecorderVideoSizeFitting();
            ::EnableMenuItem(menu, ID_VCR_CAPTURE_SIZE, MF_BYCOMMAND | (fitting ? MF_ENABLED : MF_GRAYED));
            ::CheckMenuItem(menu, ID_VCR_CAPTURE_SIZE,
                            MF_BYCOMMAND | (fitting && IsRecorderAtVideoSize() ? MF_CHECKED : MF_UNCHECKED));
        } else {
            ::DeleteMenu(menu, ID_VCR_CAPTURE_SIZE_PLACEHOLDER, MF_BYCOMMAND);
        }
        // An NTSC program offers no 768-pixel PAL picture, a 768-pixel one no NTSC picture.
        if (ProgramUsesNtsc() || fullScreen)
            ::DeleteMenu(menu, ID_VCR_SIZE_PAL_768, MF_BYCOMMAND);
        if ((ProgramOptionFlags() & kProgramOption768Pal) || fullScreen)
            ::DeleteMenu(menu, ID_VCR_SIZE_NTSC, MF_BYCOMMAND);
        if (!IsDVBDevice()) {
            // On a device that is not DVB this item is left out while a recording runs.
            if (IsRecordingActive())
                ::DeleteMenu(menu, ID_VCR_NOISE_LINES, MF_BYCOMMAND);
            ::DeleteMenu(menu, ID_VCR_WHATS_ON, MF_BYCOMMAND);
        }
        // The newest recordings in their submenu, its placeholder while there are none.
        const int last = ::GetMenuItemCount(menu) - 1;
        // The submenu is found by its place as the last item, so the count is taken after the
        // deletions above, and the menu must keep this submenu at its end.
        if (HMENU recordings = last >= 0 ? ::GetSubMenu(menu, last) : nullptr) {
            ScanLastRecordings();
            AddLastRecordingsToMenu(recordings);
            ::EnableMenuItem(recordings, ID_LAST_RECORDINGS_PLACEHOLDER, MF_BYCOMMAND | MF_GRAYED);
        }
        // Found by place as well: the one-touch submenu has to stay the first item.
        if (HMENU oneTouch = ::GetSubMenu(menu, 0))
            for (UINT id = ID_ONE_TOUCH_FIRST; id <= ID_ONE_TOUCH_TO_PROGRAMME_END; ++id)
                ::CheckMenuItem(oneTouch, id, MF_BYCOMMAND | (IsOneTouchRecord(id) ? MF_CHECKED : MF_UNCHECKED));
    }
    // The first id stands for stretch value 1. The wide picture must have the very next id to come
    // out as 2, the value that SetFullScreen tests for.
    for (UINT id : {ID_VCR_NOISE_LINES, ID_VCR_WIDE_PICTURE})
        ::CheckMenuItem(
            menu, id,
            MF_BYCOMMAND |
                (SaveSampleBase.VidRecStretchFlags == int(id - ID_VCR_NOISE_LINES + 1) ? MF_CHECKED : MF_UNCHECKED));
    ::DeleteMenu(menu, fullScreen ? ID_VCR_STANDARD_SIZE : ID_VCR_SHOW_CONTROLS, MF_BYCOMMAND);
    // Has to follow all deletions, since they can leave separators side by side or at the ends.
    TidySeparators(menu);
    return menu;
}

void CRecorder::ShowPictureMenu(POINT client)
{
    SetFocus();
    // The menu handed over belongs to this method, which destroys it once the drawn menu has been
    // made from it.
    HMENU source = BuildPictureMenu();
    if (!source)
        return;
    CZQ_Menu menu(source, ZQM_DEFAULT_FLAGS);
    ::DestroyMenu(source);
    POINT at = client;
    ClientToScreen(&at);
    // The window owns the menu (the main window would disable what it does
    // not carry out itself) and hands the main window its commands.
    const UINT command = UINT(::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x + 10,
                                               at.y + 10, 0, m_hWnd, nullptr));
    // The call above returns the chosen id instead of sending a command, and 0 when the menu is
    // dismissed. The recorder tries the command first, and only what it declines goes to the main
    // frame.
    if (command == 0 || OnRecorderCommand(command))
        return;
    if (HWND frame = RecorderMainFrameWindow())
        ::PostMessage(frame, WM_COMMAND, command, 0);
}

SIZE CRecorder::CaptureSize()
{
    if (!Controller())
        return SIZE{0, 0};
    VideoFormatRecord format{};
    if (!Controller()->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN))
        return SIZE{0, 0};
    // A bitmap height is negative when its rows run from the top down, so -576 is taken as 576.
    return SIZE{format.info.bmiHeader.biWidth, std::abs(format.info.bmiHeader.biHeight)};
}

SIZE CRecorder::GetVideoWindowSize(bool withFrames)
{
    // Held until the method returns, so the capture size and what is worked out from it belong
    // together.
    CSectionScope lock(&m_CaptureLock, __FILE__, __LINE__, 0);
    SIZE picture = CaptureSize();
    // A size of -1 x -1 tells the caller that no capture format is known.
    if (picture.cx < 1 || picture.cy < 1)
        return SIZE{-1, -1};
    // The margins, the bars' strip and the frame, as the window places its picture.
    RECT around{0, 0, 0, 0};
    // Growing an empty rectangle leaves just the surroundings: from (-8, -40) to (8, 70) they are
    // 16 x 110.
    PictureToWindowRect(&around);
    const SIZE extra{around.right - around.left, around.bottom - around.top};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR display = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (display && ::GetMonitorInfo(display, &info)) {
        const SIZE screen{info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
        // If either side does not fit, both are set to fill the monitor. A 1920 x 1080 picture on
        // such a monitor with surroundings of 16 x 110 becomes 1904 x 970, or 1920 x 1080 with
        // frames.
        if (screen.cx < picture.cx + extra.cx || screen.cy < picture.cy + extra.cy)
            picture = SIZE{screen.cx - extra.cx, screen.cy - extra.cy};
    }
    return withFrames ? SIZE{picture.cx + extra.cx, picture.cy + extra.cy} : picture;
}

// True means that the command was carried out or swallowed here; false leaves it to the caller.
bool CRecorder::OnPictureMenuCommand(UINT command)
{
    switch (command) {
    case ID_VCR_SIZE_PAL_768: ResizeToPicture(SIZE{768, 576}); return true;
    case ID_VCR_SIZE_NTSC: ResizeToPicture(SIZE{720, 480}); return true;
    case ID_VCR_SHOW_CONTROLS:
        // Outside full screen the command does nothing but still counts as handled.
        if (IsFullScreen())
            ShowControls(!(m_pControlsContainer && m_pControlsContainer->IsWindowVisible()));
        return true;
    case ID_LAST_RECORDINGS_PLACEHOLDER: return true;
    default: return false;
    }
}

void CRecorder::SetPreviewStretch(int mode)
{
    CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor();
    if (!monitor || !monitor->GetSafeHwnd())
        return;
    // Works as a switch: from 0 to the given mode, from any other value back to 0. That is why
    // SetFullScreen passes 2 to turn the widened picture off.
    SaveSampleBase.VidRecStretchFlags = SaveSampleBase.VidRecStretchFlags == 0 ? mode : 0;
    // Written at once, so the choice is kept without waiting for the other settings to be saved.
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt("Video Settings", "VidRecStretchFlags", SaveSampleBase.VidRecStretchFlags, nullptr);
    monitor->RefreshVideoMode();
    GivePreviewWindowToEngine();
}

namespace {

// Gives the rectangle in screen coordinates. A missing object, window or target gives false and
// leaves the rectangle as it was.
bool WindowRectOf(const CWnd* window, RECT* rect)
{
    return window && rect && window->GetSafeHwnd() && ::GetWindowRect(window->GetSafeHwnd(), rect);
}

} // namespace

bool CRecorder::GetStatusBarRect(RECT* rect) const { return WindowRectOf(m_pStatusBar, rect); }

bool CRecorder::GetControlsContainerRect(RECT* rect) const { return WindowRectOf(m_pControlsContainer, rect); }
