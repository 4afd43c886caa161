#include "monitor/GraphicsLayoutWnd.h"

#include "core/InstallationFiles.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameAccess.h"
#include "monitor/MonitorSizes.h"

#include "platform/user/Styles.h"

namespace {
// The ini kind of the program's surface skin file.
constexpr DWORD kSurfaceIniKind = 0x10009;
constexpr const char* kMonitorTransportSection = "NEWTRAKO:CGRAPH";

int TransportSkinNumber(const char* key, int fallback)
{
    return ReadInstallationInt(kSurfaceIniKind, kMonitorTransportSection, key, fallback);
}
} // namespace

int CGraphicsLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    RegisterVideoMonitorTemplate();
    if (Create(IDD_VIDEO_MONITOR, CWnd::FromHandle(parent)) != TRUE)
        return 0;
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
    if (detach == IsFullScreen() && !force)
        return false;
    if (GetCurrentLayoutOptions() & LAYOUT_OPT_EMBEDDED) {
        if (detach) {
            RECT r;
            ::GetWindowRect(m_hWnd, &r);
            ::SetParent(m_hWnd, nullptr);
            ModifyStyle(WS_CHILD, WS_POPUP);
            ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ModifyStyle(WS_POPUP, WS_CHILD);
            ::SetParent(m_hWnd, GetMainFrameHwnd());
        }
    }
    CGraphics::SetFullScreen(detach);
    return false;
}

int CGraphicsLayoutWnd::SetFullScreen(bool on)
{
    if (!CLayoutWnd::GetLayoutManager())
        return CGraphics::SetFullScreen(on);
    const _tLayoutWndID id = GetLayoutWndID();
    ShowLayoutWindows(GetVisibleLayoutWindows(), GetCurrentLayoutOptions(), LAYOUT_APPLY_FORCE, on ? id : 0,
                      on ? 0 : id);
    return 1;
}

bool CGraphicsLayoutWnd::AdjustRect(RECT& rect, int direction)
{
    static constexpr uint32_t kFlags[] = {MONITOR_SIZE_SMALLER, MONITOR_SIZE_LARGER, MONITOR_SIZE_LARGEST};
    RECT picture;
    GetPictureRect(&picture, &rect);
    const SIZE size{picture.right - picture.left, picture.bottom - picture.top};
    const double aspect = size.cx > 0 && size.cy > 0 ? double(size.cx) / size.cy : -1.0;
    SIZE chosen{};
    const uint32_t flags = direction >= 0 && direction < 3 ? kFlags[direction] : 0;
    if (!SelectMonitorSize(size, &chosen, aspect, flags))
        return false;
    picture.right = picture.left + chosen.cx;
    picture.bottom = picture.top + chosen.cy;
    PictureToClientRect(&picture);
    rect = picture;
    return true;
}

CTheNewTrakoGraphics::CTheNewTrakoGraphics() { SetBottomMargin(GetTransportHeight()); }

int CTheNewTrakoGraphics::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title)
{
    if (!CGraphicsLayoutWnd::CreateLayoutWindow(parent, id, title))
        return 0;
    if (m_transport.Create(this, GetTransportRect(), IDC_MONITOR_TRANSPORT) != TRUE) {
        DestroyWindow();
        return 0;
    }
    return 1;
}

int CTheNewTrakoGraphics::GetTransportHeight() const
{
    if (TransportSkinNumber("trako_rect_fixed", 0))
        return GetPictureMargins().bottom;
    int height = TransportSkinNumber("height_normal", GetSkinMargins().bottom);
    if (CNewTrakoWindowBase::IsAltLayoutActive())
        height = TransportSkinNumber("height_extended", height);
    return height + TransportSkinNumber("height_offset", 0);
}

RECT CTheNewTrakoGraphics::GetTransportRect() const
{
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return RECT{client.left, client.bottom - GetPictureMargins().bottom, client.right, client.bottom};
}

void CTheNewTrakoGraphics::PlaceTransport()
{
    if (m_transport.GetSafeHwnd()) {
        const RECT band = GetTransportRect();
        m_transport.MoveWindow(&band, TRUE);
    }
}

LRESULT CTheNewTrakoGraphics::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CGraphicsLayoutWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        PlaceTransport();
    return result;
}

void RegisterVideoMonitorLayoutWindow()
{
    auto& table = CLayoutWndManager::CreationTable();
    for (const _creationEntry& entry : table)
        if (entry.id == LAYOUT_WINDOW_VISIBLE_VIDEO)
            return;
    table.push_back({[]() -> CLayoutWnd* { return new CTheNewTrakoGraphics; }, LAYOUT_WINDOW_VISIBLE_VIDEO,
                     IDS_VIDEO_MONITOR_LAYOUT});
}
