/*
 * Places the video monitor in the main screen's layout, switches it between docked window and full
 * screen, and keeps a transport panel below its picture. The state shared by the transport code is
 * the bottom margin: its height comes from the skin, the panel's window covers that strip of the
 * client area, and the controls are scaled into a rectangle computed from it. So a new height has
 * to be set as margin before the panel is placed. Full-screen requests go through the layout
 * manager where there is one, and SetMaximized does the actual detaching.
 */
#include "monitor/GraphicsLayoutWnd.h"

#include "core/InstallationFiles.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameAccess.h"
#include "monitor/MonitorSizes.h"
#include "monitor/MonitorTransportBand.h"
#include "monitor/VideoMonitorServices.h"
#include "shell/ProcessMonitor.h"

#include "platform/user/Styles.h"

namespace {
// The ini kind of the program's surface skin file.
constexpr DWORD kSurfaceIniKind = 0x10009;
constexpr const char* kMonitorTransportSection = "NEWTRAKO:CGRAPH";

} // namespace

int CGraphicsLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // After the start-up the step goes to the log alone.
    ProcessMonitorStepId(IDS_VIDEO_SYSTEM_STARTING, __FILE__, __LINE__, ProcessMonitorIsOpen() ? 0 : kStepTraceOnly);
    RegisterVideoMonitorTemplate();
    if (Create(IDD_VIDEO_MONITOR, CWnd::FromHandle(parent)) != TRUE)
        return 0;
    // Registered only once the window exists, so a failed Create leaves no entry behind. The title
    // passed in is not used.
    RegisterLayoutWindow("Graphics", id, nullptr);
    UpdateCaption();
    return 1;
}

bool CGraphicsLayoutWnd::OnLayoutChanged(_tLayoutWndID windows, DWORD options)
{
    if (IsFullScreen())
        return false;
    return CGraphicsLayoutWindowBase::OnLayoutChanged(windows, options);
}

bool CGraphicsLayoutWnd::SetMaximized(bool detach, bool force)
{
    // A repeated request ends here; force runs the change of parent and style once more.
    if (detach == IsFullScreen() && !force)
        return false;
    if (GetCurrentLayoutOptions() & LAYOUT_OPT_EMBEDDED) {
        if (detach) {
            // The position is read in screen coordinates and set again after detaching, since a
            // child's position counts from its parent's client area and a popup's from the screen.
            RECT r;
            ::GetWindowRect(m_hWnd, &r);
            ::SetParent(m_hWnd, nullptr);
            // SetParent changes neither WS_CHILD nor WS_POPUP, so the style is switched by hand:
            // after the call when the parent goes, before it when a parent comes.
            ModifyStyle(WS_CHILD, WS_POPUP);
            ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ModifyStyle(WS_POPUP, WS_CHILD);
            ::SetParent(m_hWnd, GetMainFrameHwnd());
        }
    }
    // The qualified call passes by this class's own SetFullScreen, which would start another
    // layout pass.
    CGraphics::SetFullScreen(detach);
    return false;
}

int CGraphicsLayoutWnd::SetFullScreen(bool on)
{
    // Without a manager there is no layout pass to detach the window, so the monitor switches by
    // itself.
    if (!CLayoutWnd::GetLayoutManager())
        return CGraphics::SetFullScreen(on);
    const _tLayoutWndID id = GetLayoutWndID();
    // Window set and options stay as they are. The id goes into the first of the last two
    // arguments to enter full screen and into the second to leave it, with 0 in the other.
    ShowLayoutWindows(GetVisibleLayoutWindows(), GetCurrentLayoutOptions(), LAYOUT_APPLY_FORCE, on ? id : 0,
                      on ? 0 : id);
    return 1;
}

void CGraphicsLayoutWnd::ShowFullScreen()
{
    SetFeedback(0);
    CGraphics::ShowFullScreen();
    SetFeedback(1);
}

// Works on the picture, not the pane: the margins come off, a size is selected, and the margins go
// back around it. The picture's top left corner stays, and rect is written on success only.
bool CGraphicsLayoutWnd::AdjustRect(RECT& rect, int direction)
{
    static constexpr uint32_t kFlags[] = {MONITOR_SIZE_SMALLER, MONITOR_SIZE_LARGER, MONITOR_SIZE_LARGEST};
    RECT picture;
    GetPictureRect(&picture, &rect);
    const SIZE size{picture.right - picture.left, picture.bottom - picture.top};
    // An empty picture has no aspect, so -1.0 is passed and the division by zero avoided; 1280 by
    // 720 gives about 1.78.
    const double aspect = size.cx > 0 && size.cy > 0 ? double(size.cx) / size.cy : -1.0;
    SIZE chosen{};
    // A direction outside 0 to 2 passes no flag instead of reading beyond the table.
    const uint32_t flags = direction >= 0 && direction < 3 ? kFlags[direction] : 0;
    if (!SelectMonitorSize(size, &chosen, aspect, flags))
        return false;
    picture.right = picture.left + chosen.cx;
    picture.bottom = picture.top + chosen.cy;
    PictureToClientRect(&picture);
    rect = picture;
    return true;
}

namespace {
// The display of the window's owner (or parent), the primary one without.
HMONITOR OwnerDisplay(HWND window)
{
    // GetParent gives the parent of a child window and the owner of a popup, so one call serves
    // both.
    return MonitorFromWindow(window ? ::GetParent(window) : nullptr, MONITOR_DEFAULTTOPRIMARY);
}
} // namespace

bool CGraphicsLayoutWnd::IsOffOwnerDisplay(bool check) const
{
    RECT rect;
    if (!check || !GetLayoutRect(&rect, 0))
        return true;
    return MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY) != OwnerDisplay(m_hWnd);
}

void CGraphicsLayoutWnd::AdjustPlacementRecord(CLayout*, _tLayoutWindowInfo& info) const
{
    // Changes the record alone, the window stays in full screen. On another display the flag is
    // left as it came.
    if (IsFullScreen() && MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY) == OwnerDisplay(m_hWnd))
        info.isMaximized = 0;
}

void CMonitorTransportPanel::GetLayoutRects(RECT* scale, RECT* align)
{
    auto* host = dynamic_cast<CTheNewTrakoGraphics*>(GetParent());
    // The panel lays itself out when its parent is no such monitor or when it has no window to
    // measure yet.
    if (!host || !GetSafeHwnd()) {
        CTransportPanel::GetLayoutRects(scale, align);
        return;
    }
    *scale = host->GetTransportRect(align);
    // From the monitor's client area to the panel's.
    RECT window;
    // With the panel's top at 600 in the monitor, a rectangle from 610 to 650 becomes 10 to 50.
    GetWindowRect(&window);
    host->ScreenToClient(&window);
    ::OffsetRect(scale, -window.left, -window.top);
    ::OffsetRect(align, -window.left, -window.top);
}

void CMonitorTransportPanel::PrepareControls()
{
    if (auto* host = dynamic_cast<CTheNewTrakoGraphics*>(GetParent()))
        host->OnTransportHeightChanged();
}

CTheNewTrakoGraphics::CTheNewTrakoGraphics()
{
    // The source comes first, because GetTransportHeight reads the skin. CreateTransport later
    // cuts the band from the margin set here.
    m_bandSkin.SetSource(GetDeviceIniPath(kSurfaceIniKind), kMonitorTransportSection);
    SetBottomMargin(GetTransportHeight());
}

int CTheNewTrakoGraphics::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title)
{
    if (!CGraphicsLayoutWnd::CreateLayoutWindow(parent, id, title))
        return 0;
    if (m_bandSkin.GetSkinNumber("late_creation", 0)) {
        PostMessage(WM_CREATE_TRANSPORT_BAND);
        return 1;
    }
    if (!CreateTransport()) {
        // The caller still waits for the result here, so a failed panel takes the monitor down
        // with it. The posted way has already answered 1.
        DestroyWindow();
        return 0;
    }
    return 1;
}

bool CTheNewTrakoGraphics::CreateTransport()
{
    RECT client;
    GetClientRect(&client);
    // The lowest strip of the client area: a height of 600 with a margin of 80 gives 520 to 600.
    const RECT band{client.left, client.bottom - GetPictureMargins().bottom, client.right, client.bottom};
    return m_transport.Create(this, band, IDC_MONITOR_TRANSPORT) == TRUE;
}

int CTheNewTrakoGraphics::GetTransportHeight() const
{
    // Answering with the current margin makes a following SetBottomMargin change nothing.
    if (m_bandSkin.GetSkinNumber("trako_rect_fixed", 0))
        return GetPictureMargins().bottom;
    // Each value is the default of the next: skin margin, normal height, extended height. With 60,
    // 90 and an offset of 4 the plain layout gets 64 and the alternate one 94.
    int height = m_bandSkin.GetSkinNumber("height_normal", GetSkinMargins().bottom);
    if (CNewTrakoWindowBase::IsAltLayoutActive())
        height = m_bandSkin.GetSkinNumber("height_extended", height);
    return height + m_bandSkin.GetSkinNumber("height_offset", 0);
}

RECT CTheNewTrakoGraphics::GetTransportRect(RECT* band) const
{
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    const PictureMargins& margins = GetPictureMargins();
    // A skin without its own rectangle: the bottom margin across the monitor.
    const RECT plain{0, 0, client.right - client.left, margins.bottom};
    TransportBandSkin skin;
    skin.fixed = m_bandSkin.GetSkinRect("trako_fixed", RECT{0, 0, 0, 0});
    // A skin without the key for the active layout gets the plain rectangle; the extended layout
    // does not fall back to "trako_rect".
    skin.skin = m_bandSkin.GetSkinRect(CNewTrakoWindowBase::IsAltLayoutActive() ? "trako_rect_extended" : "trako_rect",
                                       plain);
    skin.deflate = ParseTransportSkinInsets(m_bandSkin.GetSkinString("trako_rect_deflate", ""));
    skin.rectFixed = m_bandSkin.GetSkinNumber("trako_rect_fixed", 0) != 0;
    const TransportBandRects rects = ComputeTransportBandRects(skin, client, margins.bottom, margins.left,
                                                               margins.right);
    if (band)
        *band = rects.band;
    return rects.controls;
}

void CTheNewTrakoGraphics::OnTransportHeightChanged()
{
    if (m_bandSkin.GetSkinNumber("trako_rect_fixed", 0))
        return;
    // Taken before the margin changes, so that the resize below can restore this size and the
    // window absorbs the difference.
    const int width = GetVideoMonitorWidth(), height = GetVideoMonitorHeight();
    const int bottom = GetTransportHeight();
    // An unchanged height must not resize the window.
    if (bottom == GetPictureMargins().bottom)
        return;
    SetBottomMargin(bottom);
    if (IsFullScreen())
        ShowFullScreen();
    else
        ResizeVideoMonitorTo(width, height);
}

void CTheNewTrakoGraphics::OnBeforeShow(DWORD applyFlags, bool maximized)
{
    CGraphicsLayoutWnd::OnBeforeShow(applyFlags, maximized);
    if (!(applyFlags & LAYOUT_APPLY_WINDOWS_CHANGED))
        return;
    // The margin goes first, as PlaceTransport cuts the band from it and would otherwise use the
    // old strip.
    SetBottomMargin(GetTransportHeight());
    PlaceTransport();
}

void CTheNewTrakoGraphics::PlaceTransport()
{
    // WM_SIZE can arrive before the panel exists, during creation and with "late_creation" also
    // after it.
    if (!m_transport.GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    const RECT band{client.left, client.bottom - GetPictureMargins().bottom, client.right, client.bottom};
    m_transport.MoveWindow(&band, TRUE);
    // Moving to the same rectangle brings no WM_SIZE, so the controls are laid out by an explicit
    // call.
    m_transport.Relayout();
}

LRESULT CTheNewTrakoGraphics::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE_TRANSPORT_BAND) {
        // A late failure leaves the monitor without its band.
        if (!m_transport.GetSafeHwnd())
            CreateTransport();
        return 0;
    }
    // The base handles the new size before the panel is moved.
    const LRESULT result = CGraphicsLayoutWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        PlaceTransport();
    return result;
}

void RegisterVideoMonitorLayoutWindow()
{
    auto& table = CLayoutWndManager::CreationTable();
    // The id is the key: a second registration finds its entry and adds nothing.
    for (const _creationEntry& entry : table)
        if (entry.id == LAYOUT_WINDOW_VISIBLE_VIDEO)
            return;
    // One monitor at a time: while another (the recorder window) is the
    // program's monitor, a layout does not make a second one.
    table.push_back({[]() -> CLayoutWnd* { return GetVideoMonitor() ? nullptr : new CTheNewTrakoGraphics; },
                     LAYOUT_WINDOW_VISIBLE_VIDEO, IDS_VIDEO_MONITOR_LAYOUT});
}
