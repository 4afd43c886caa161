// The recorder window's frame: its skin, where it lies and how large it
// is, the picture inside the dark frame, the title, the tooltips that
// write into the status bar, and the minutes watched and recorded.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/VCRControlsContainer.h"

#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRStatusBar.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/ToolTips.h"
#include "platform/user/WindowData.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/UsageMinutes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The window buttons of the caption strip, from the right edge leftwards.
constexpr UINT kCaptionButtons[] = {ID_RECORDER_CLOSE_MC, ID_RECORDER_HELP, ID_RECORDER_FULLSCREEN,
                                    ID_RECORDER_MINIMIZE, ID_RECORDER_EDIT};
constexpr int kCaptionButtonGap = 2, kCaptionButtonTop = 10;
// The slave operation's place: "VCRSlave" of the program ini.
constexpr SIZE kSlaveSize{180, 144};
constexpr COLORREF kFrameFace = RGB(20, 20, 20), kFrameLine = RGB(120, 120, 120);
// The face of the caption strip and of the bars' strip, and the line under the caption.
constexpr COLORREF kStripFace = RGB(32, 34, 40), kStripLine = RGB(58, 62, 72);
constexpr int kCaptionStripHeight = 32;

// Gives the control's rectangle in the dialog's client coordinates. A hidden control still has
// one; a missing control gives an empty rectangle, which BarsAreaHeight turns into a height of 0.
RECT ControlRect(HWND dialog, UINT id)
{
    RECT rect{0, 0, 0, 0};
    HWND control = ::GetDlgItem(dialog, int(id));
    if (!control)
        return rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void MoveControl(HWND dialog, UINT id, int x, int y)
{
    if (HWND control = ::GetDlgItem(dialog, int(id)))
        ::SetWindowPos(control, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int64_t NowSeconds() { return int64_t(CTime::GetCurrentTime().GetTime()); }

} // namespace

// ---- skin and title -----------------------------------------------------------------------

bool CRecorder::LoadSkin()
{
    // Without the skin's layout nothing else is set up, and the caller learns it from the false.
    if (!LoadDialogLayout("vcr/CVideoRecorder.ini", false))
        return false;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The faces carry the buttons' signs; the edit button is named by its text.
    for (UINT id : kCaptionButtons)
        if (id != ID_RECORDER_EDIT)
            SetDlgItemText(int(id), "");
    SetDlgItemText(int(ID_RECORDER_RESTORE), "");
    return true;
}

// A return of 1 tells the system that the background is done, so it does not erase again; 0 means
// that nothing was painted.
int CRecorder::EraseBackground(HDC dc)
{
    if (!dc || !m_hWnd)
        return 0;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const auto fill = [dc](RECT rect, COLORREF colour) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &rect, brush);
        ::DeleteObject(brush);
    };
    // The whole client area gets the dark face first and the strips are painted over it. With a
    // client height of 600 and bars of 60, the caption strip takes rows 0 to 31, its line row 32
    // and the bars' strip rows 540 to 599.
    fill(client, kFrameFace);
    if (IsFullScreen())
        return 1;
    fill(RECT{client.left, client.top, client.right, client.top + kCaptionStripHeight}, kStripFace);
    fill(RECT{client.left, client.top + kCaptionStripHeight, client.right, client.top + kCaptionStripHeight + 1},
         kStripLine);
    fill(RECT{client.left, client.bottom - BarsAreaHeight(), client.right, client.bottom}, kStripFace);
    return 1;
}

std::string CRecorder::TitleText() { return LoadResStringDefault(4698, "Videoregistratore"); }

void CRecorder::UpdateTitle()
{
    const std::string title = TitleText();
    SetDlgItemText(int(IDC_RECORDER_CAPTION_TEXT), title.c_str());
    char text[300];
    std::snprintf(text, sizeof text, "ORVEX %s", title.c_str());
    // This sends WM_SETTEXT, after which OnWindowMessage paints the frame again when the recorder
    // is in a window.
    SetWindowText(text);
}

// ---- placement ----------------------------------------------------------------------------

RECT CRecorder::DefaultWindowRect() const
{
    // With several monitors the default is the whole rectangle of the one nearest to the window; a
    // failed query falls through to the single-screen sizes.
    if (::GetSystemMetrics(SM_CMONITORS) > 1) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        HMONITOR display = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
        if (display && ::GetMonitorInfo(display, &info))
            return info.rcMonitor;
    }
    int width = ::GetSystemMetrics(SM_CXMAXIMIZED), height = ::GetSystemMetrics(SM_CYMAXIMIZED);
    // A maximised window's frame lies outside the screen; the window keeps it inside.
    if (width < ::GetSystemMetrics(SM_CXSCREEN) || height < ::GetSystemMetrics(SM_CYSCREEN)) {
        // Take a 1920 x 1080 screen with a 40-pixel task bar at the bottom and frames of 8: the
        // maximised size is 1936 x 1056. Since 1056 is below 1080, both sides lose 16 and 1920 x
        // 1040 remains.
        width -= 2 * ::GetSystemMetrics(SM_CXFRAME);
        height -= 2 * ::GetSystemMetrics(SM_CYFRAME);
    }
    return RECT{0, 0, width, height};
}

// Brings the window to its stored place, a slave's ini place or the default one, then restyles it
// and makes sure that its bars exist. Nothing happens before the main frame and the window are
// there.
void CRecorder::ApplyWindowPlacement(bool updateTitle)
{
    if (!GetMainFrameServices().GetMainFrame() || !m_hWnd)
        return;
    SetPictureMargins(kRecorderMargins);
    int left = SaveSampleBase.VidRecVideoMonitorXPos, top = SaveSampleBase.VidRecVideoMonitorYPos;
    if (left <= 0 && top <= 0)
        left = top = 0;
    int width = SaveSampleBase.VidRecVideoMonitorWidth, height = SaveSampleBase.VidRecVideoMonitorHeight;
    // A size that is zero or negative counts as not stored, such as the -1 that
    // ResetWindowPlacement writes. The default rectangle then supplies position and size together.
    if (width <= 0 || height <= 0) {
        const RECT fallback = DefaultWindowRect();
        left = fallback.left, top = fallback.top;
        width = fallback.right - fallback.left, height = fallback.bottom - fallback.top;
    }
    const bool slave = SlaveCount() > 0;
    if (slave) {
        // A slave takes its place from the ini alone, and the recorder's minimum size is not
        // applied to it.
        left = GetAppIniInt("VCRSlave", "startx", 0);
        top = GetAppIniInt("VCRSlave", "starty", 0);
        width = GetAppIniInt("VCRSlave", "width", kSlaveSize.cx);
        height = GetAppIniInt("VCRSlave", "height", kSlaveSize.cy);
    } else {
        const SIZE minimum = GetRecorderMinimumSize();
        width = std::max<int>(width, minimum.cx);
        height = std::max<int>(height, minimum.cy);
    }
    // The corrected values are written back before the window moves, because RestoreWindow below
    // places the window from these same fields.
    SaveSampleBase.VidRecVideoMonitorXPos = left, SaveSampleBase.VidRecVideoMonitorYPos = top;
    SaveSampleBase.VidRecVideoMonitorWidth = width, SaveSampleBase.VidRecVideoMonitorHeight = height;
    // The skin paints its own caption strip: the system's caption goes.
    if (m_nSavedStyle == -1)
        m_nSavedStyle = int64_t(GetStyle() & (WS_CAPTION | WS_SYSMENU));
    // The caption bits were saved just before, as the style no longer shows them after this call;
    // SetFullScreen reads the saved bits as well. A slave gets no sizing frame added.
    ModifyStyle(DWORD(m_nSavedStyle), slave ? 0 : WS_THICKFRAME);
    const HWND order = (SaveSampleBase.VidRecFlags & VRF_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    ::SetWindowPos(m_hWnd, order, left, top, width, height, SWP_FRAMECHANGED);
    SetTransportLayoutFlag(0);
    // This clears the shown state but leaves VRF_STATUSBAR_VISIBLE alone, so ResetWindowPlacement
    // can bring the bar back from that flag.
    if (!slave)
        ShowStatusBar(SW_HIDE);
    if (IsMaximized())
        Maximize();
    else
        RestoreWindow(false);
    // Creates the container on the first call and does nothing on later ones, so the placement can
    // be applied again at will.
    CreateControlsContainer();
    PositionControlsContainer();
    if (updateTitle)
        UpdateTitle();
}

// Keeps the window's present rectangle as the stored placement. The container is brought into
// place first, even when nothing gets stored.
void CRecorder::StoreMonitorPlacement()
{
    PositionControlsContainer();
    // The layout is off while the window is maximised or in full screen, so those rectangles never
    // replace the normal one. A minimised window is skipped because it reports a place off the
    // screen.
    if (!IsLayoutEnabled() || !m_hWnd || ::IsIconic(m_hWnd))
        return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    SaveSampleBase.VidRecVideoMonitorXPos = window.left, SaveSampleBase.VidRecVideoMonitorYPos = window.top;
    SaveSampleBase.VidRecVideoMonitorWidth = window.right - window.left;
    SaveSampleBase.VidRecVideoMonitorHeight = window.bottom - window.top;
}

void CRecorder::ResetWindowPlacement()
{
    // The -1 values make ApplyWindowPlacement fall back to the default rectangle.
    SaveSampleBase.VidRecVideoMonitorXPos = SaveSampleBase.VidRecVideoMonitorYPos = -1;
    SaveSampleBase.VidRecVideoMonitorWidth = SaveSampleBase.VidRecVideoMonitorHeight = -1;
    ApplyWindowPlacement(false);
    // ApplyWindowPlacement has just hidden the status bar, so it is compared with the saved wish
    // and switched only where the two differ. Full screen does not bring it back here.
    const bool wanted = (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) != 0;
    if (wanted && !IsFullScreen() && !IsStatusBarVisible())
        ToggleStatusBar();
    else if (!wanted && IsStatusBarVisible())
        ToggleStatusBar();
}

void CRecorder::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (SlaveCount() > 0) {
        // Equal minimum and maximum sizes keep a slave from being resized with the mouse.
        info->ptMinTrackSize = info->ptMaxTrackSize = POINT{kSlaveSize.cx, kSlaveSize.cy};
        return;
    }
    const SIZE minimum = GetRecorderMinimumSize();
    if (minimum.cx >= 0 && minimum.cy >= 0)
        info->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
}

// ---- the picture inside the frame ---------------------------------------------------------

int CRecorder::BarsAreaHeight() const
{
    // The placeholder control is the one source for this height. ToggleStatusBar resizes it, and
    // the picture, the background and the container follow from there. Without the control the
    // height is 0.
    const RECT area = ControlRect(m_hWnd, IDC_RECORDER_BARS_AREA);
    return std::max(0, int(area.bottom - area.top));
}

void CRecorder::GetPictureRect(RECT* out, const RECT* rect) const
{
    CGraphics::GetPictureRect(out, rect);
    // In a window the bars' strip is the bottom margin.
    const int bars = BarsAreaHeight();
    // Swaps the bottom margin for the bars' height: with a margin of 10 and bars of 60 the
    // picture's bottom moves up by 50. Full screen and a missing strip keep the plain margin.
    if (out && bars != 0 && !IsFullScreen())
        out->bottom += GetPictureMargins().bottom - bars;
}

void CRecorder::PictureToClientRect(RECT* rect) const
{
    if (!rect)
        return;
    // The reverse of GetPictureRect, growing the rectangle by the margins. Both must treat the
    // bottom edge alike, or a window sized from a picture would not give that picture back.
    const PictureMargins& m = GetPictureMargins();
    const int bars = BarsAreaHeight();
    rect->left -= m.left, rect->top -= m.top, rect->right += m.right;
    rect->bottom += bars != 0 && !IsFullScreen() ? bars : m.bottom;
}

bool CRecorder::ResizeToPicture(SIZE size)
{
    // With true, RestoreWindow only drops the maximised state and leaves the placing to the code
    // below.
    if (IsMaximized())
        RestoreWindow(true);
    RECT picture;
    GetPictureRect(&picture);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&picture), 2);
    // The picture's top left corner stays where it is on the screen and the window grows to the
    // right and downwards. A picture at (100, 80) set to 768 x 576 ends at (868, 656) before the
    // surroundings are added.
    picture.right = picture.left + size.cx, picture.bottom = picture.top + size.cy;
    PictureToWindowRect(&picture);
    ::SetWindowPos(m_hWnd, nullptr, picture.left, picture.top, picture.right - picture.left,
                   picture.bottom - picture.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CRecorder::SetLayoutFlags(bool fullScreen, bool showControls)
{
    // Only a timeshift's picture, a project's, shows the controls of the monitor.
    CGraphics::SetLayoutFlags(fullScreen, IsRecorderTimeshiftActive() ? showControls : GetShowControlsFlag());
}

// Places what lies inside the window for its present size and then stores the placement. Besides
// WM_SIZE, SetFullScreen and ToggleStatusBar call it directly.
void CRecorder::LayoutAfterSize()
{
    if (!m_hWnd)
        return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The buttons keep to the caption strip's right end, the bars' strip to the bottom.
    int right = client.right - GetPictureMargins().right;
    // A hidden button stands where it would show but takes no room, so the
    // last one, shown later, comes up in its place.
    const auto styled = [this](UINT id) {
        // Reads the control's own style bit, since IsWindowVisible would also say no while the
        // recorder itself is hidden, and the buttons would then all land in one place.
        HWND control = ::GetDlgItem(m_hWnd, int(id));
        return control && (::GetWindowLong(control, GWL_STYLE) & WS_VISIBLE);
    };
    for (UINT id : kCaptionButtons) {
        const RECT button = ControlRect(m_hWnd, id);
        if (!::GetDlgItem(m_hWnd, int(id)))
            continue;
        // With a right limit of 790 and a button 24 wide, the button starts at 766 and the next
        // one ends at 764, after the gap of 2.
        const int left = right - (button.right - button.left);
        MoveControl(m_hWnd, id, left, kCaptionButtonTop);
        // The restore button shares the full-screen button's place. The place counts as taken when
        // either of the two shows.
        if (id == ID_RECORDER_FULLSCREEN)
            MoveControl(m_hWnd, ID_RECORDER_RESTORE, left, kCaptionButtonTop);
        if (styled(id) || (id == ID_RECORDER_FULLSCREEN && styled(ID_RECORDER_RESTORE)))
            right = left - kCaptionButtonGap;
    }
    if (HWND bars = ::GetDlgItem(m_hWnd, int(IDC_RECORDER_BARS_AREA))) {
        const int height = BarsAreaHeight();
        ::SetWindowPos(bars, nullptr, 0, client.bottom - height, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The order matters: the container copies the rectangle of the strip moved just above, and the
    // status bar is then measured against the container.
    PositionControlsContainer();
    PlaceStatusBar();
    CenterMediaCenterStart();
    if (IsExplorerShown())
        LayoutExplorer();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    PlacePreviewMonitor();
    GivePreviewWindowToEngine();
    StoreMonitorPlacement();
}

// ---- painting, tooltips, messages ---------------------------------------------------------

void CRecorder::OnNcPaint()
{
    // This device context covers the whole window with its origin at the window's corner, not the
    // client area's, so both rectangles are shifted to that origin below. For a window at (100,
    // 50), a client corner at (108, 58) becomes (8, 8).
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::OffsetRect(&client, -window.left, -window.top);
    ::OffsetRect(&window, -window.left, -window.top);
    HBRUSH face = ::CreateSolidBrush(kFrameFace);
    // The left and right strips run the full height and the top and bottom ones only between them,
    // so none overlap and the client area is left untouched.
    const RECT strips[] = {{window.left, window.top, client.left, window.bottom},
                           {client.left, window.top, client.right, client.top},
                           {client.right, window.top, window.right, window.bottom},
                           {client.left, client.bottom, client.right, window.bottom}};
    for (const RECT& strip : strips)
        if (!::IsRectEmpty(&strip))
            ::FillRect(dc, &strip, face);
    ::DeleteObject(face);
    HBRUSH line = ::CreateSolidBrush(kFrameLine);
    ::FrameRect(dc, &window, line);
    ::DeleteObject(line);
    ::ReleaseDC(m_hWnd, dc);
}

bool CRecorder::OnToolTipNeedText(NMHDR* header)
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    // The sender's id is a window handle only when this flag is set; otherwise it could not be
    // used to look up a control below.
    if ((m_pControlsContainer && !m_pControlsContainer->IsWindowVisible()) || !(info->uFlags & TTF_IDISHWND))
        return false;
    // The control's id is also the id of its help string.
    const UINT id = UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)));
    if (id == 0)
        return false;
    std::string text = LoadResStringDefault(id, "");
    if (id == ID_RECORDER_EDIT) {
        char formatted[300];
        // The edit button's string serves as a format that takes the program's title; a result
        // over 299 characters is cut.
        std::snprintf(formatted, sizeof formatted, text.c_str(), GetShellServices().GetProgramTitle().c_str());
        text = formatted;
    }
    if (text.empty())
        return false;
    SetStatusText(text, VCR_STATUS_MAIN, VCR_STATUS_TIMED);
    // The text has gone to the status bar, and an empty tooltip text keeps the tooltip's own
    // window from appearing.
    info->szText[0] = '\0';
    info->lpszText = info->szText;
    return true;
}

// True means that the message has been dealt with here. Cases that also need the standard handling
// call it themselves first and add their part afterwards.
bool CRecorder::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_NCPAINT:
        if (IsFullScreen())
            return false;
        OnNcPaint();
        return true;
    // The standard handling would draw the system's caption over the skin's. Answering 1 lets the
    // change of activation go ahead without it.
    case WM_NCACTIVATE: *result = 1; return true;
    case WM_SETTEXT:
        // The system's handling paints its own frame with the new text.
        *result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        if (!IsFullScreen())
            OnNcPaint();
        return true;
    case WM_GETMINMAXINFO:
        *result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        // Comes after the standard handling, so the recorder's limits have the last word.
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return true;
    case WM_MOVE:
        *result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        StoreMonitorPlacement();
        return true;
    case WM_SIZE: {
        *result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        // Minimising reports a size of 0 x 0. Such a size is not laid out, since the buttons and
        // bars would be placed against an empty client area.
        const bool empty = LOWORD(lParam) == 0 || HIWORD(lParam) == 0 || wParam == SIZE_MINIMIZED;
        if (IChannelListWindow* list = ChannelStore().Dialog(); list && empty && list->IsVisible()) {
            // Remembers that the list was hidden along with the window, so only a list that was
            // open comes back; one closed earlier stays closed.
            m_bChannelListWasVisible = true;
            ChannelStore().ShowDialog(false);
        } else if (!empty && m_bChannelListWasVisible) {
            m_bChannelListWasVisible = false;
            ChannelStore().ShowDialog(true);
        }
        if (!empty)
            LayoutAfterSize();
        return true;
    }
    case WM_PAINT:
        *result = CRemoteControlDialog<CGraphics>::WindowProc(message, wParam, lParam);
        // The status bar is redrawn at once after the picture's painting, but not in the middle of
        // a full-screen switch, when the windows are still being moved.
        if (!m_bSwitchingFullScreen && m_pStatusBar && m_pStatusBar->GetSafeHwnd() && SlaveCount() == 0) {
            ::InvalidateRect(m_pStatusBar->GetSafeHwnd(), nullptr, FALSE);
            ::UpdateWindow(m_pStatusBar->GetSafeHwnd());
        }
        return true;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT &&
            OnToolTipNeedText(reinterpret_cast<NMHDR*>(lParam))) {
            *result = 1;
            return true;
        }
        return false;
    case WM_CAPTURE_GRAPH_EVENT: OnCaptureGraphEvent(); return false;
    case WM_RBUTTONDOWN: ShowPictureMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return true;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of this value itself, so they are masked off: 0xF022
        // still counts as SC_MINIMIZE, 0xF020.
        if ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_RESTORE) {
            ShowWindow((wParam & 0xFFF0) == SC_MINIMIZE ? SW_MINIMIZE : SW_RESTORE);
            return true;
        }
        return false;
    default: return false;
    }
}

// ---- usage counters -----------------------------------------------------------------------

void CRecorder::OnStateChangedForUsage(int32_t oldState, int32_t newState)
{
    // The minutes belong to the state being left, so the old state picks the counter and the new
    // one only decides whether to count now.
    const bool watched = oldState == VRS_LIVE || oldState == VRS_LIVE_DIGITAL;
    const bool recorded = oldState == VRS_RECORD || oldState == VRS_RECORD_TIMESHIFT || oldState == VRS_RECORD_DIGITAL;
    if (newState == VRS_STOPPED || newState == VRS_LIVE || newState == VRS_LIVE_DIGITAL) {
        if (watched)
            CountPreviewMinutes(oldState);
        else if (recorded)
            CountRecordMinutes(oldState);
    } else if (newState <= VRS_MEDIACENTER && watched) {
        CountPreviewMinutes(oldState);
    }
    // Both clocks start again on each change, counted or not, so that no stretch is booked twice.
    m_nPreviewStart = m_nRecordStart = NowSeconds();
}

void CRecorder::CountPreviewMinutes(int32_t state)
{
    // Only whole minutes count: 150 seconds give 2 and the other 30 are dropped. A system clock
    // set back gives zero or less and books nothing.
    const int minutes = int((NowSeconds() - m_nPreviewStart) / 60);
    if (minutes < 1)
        return;
    CCRMSession::CountUse(state == VRS_LIVE_DIGITAL ? "UseVCR_previewminutes_Digital" : "UseVCR_previewminutes_Analog",
                          "VCR", 0, minutes, 1);
    AddDeviceMinutes(CAPTURE_MINUTES_VCR_PREVIEW, minutes);
}

void CRecorder::AddDeviceMinutes(int type, int minutes)
{
    // The minutes are kept under the device's name, so without a controller there is nothing to
    // book them on.
    if (Controller())
        AddCaptureMinutes(Controller()->GetDeviceName().c_str(), type, minutes);
}

void CRecorder::CountRecordMinutes(int32_t state)
{
    const int minutes = int((NowSeconds() - m_nRecordStart) / 60);
    if (minutes < 1)
        return;
    // The caller passes only the three recording states, so the last name stands for
    // VRS_RECORD_DIGITAL. A timeshift has one state for both kinds of device and must ask the
    // device itself.
    const char* name = state == VRS_RECORD_TIMESHIFT ? (IsDVBDevice() ? "UseVCR_recordminutes_TimeshiftDigital"
                                                                      : "UseVCR_recordminutes_TimeshiftAnalog")
                       : state == VRS_RECORD         ? "UseVCR_recordminutes_NormalAnalog"
                                                     : "UseVCR_recordminutes_NormalDigital";
    CCRMSession::CountUse(name, "VCR", 0, minutes, 1);
    AddDeviceMinutes(state == VRS_RECORD_TIMESHIFT ? CAPTURE_MINUTES_VCR_TIMESHIFT : CAPTURE_MINUTES_VCR_RECORD,
                     minutes);
}
