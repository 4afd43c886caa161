#include "monitor/GraphicsLayoutWnd.h"

#include "core/InstallationFiles.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameAccess.h"
#include "monitor/MonitorSizes.h"

#include "platform/user/Styles.h"

namespace {
// The ini kind of the program's surface skin file.
constexpr DWORD kSurfaceIniKind = 0x10009;
constexpr const char* kTransportSkinSection = "NEWTRAKO:CGRAPH";

int TransportSkinNumber(const char* key, int fallback)
{
    return ReadInstallationInt(kSurfaceIniKind, kTransportSkinSection, key, fallback);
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

int CTheNewTrakoGraphics::GetTransportHeight() const
{
    if (TransportSkinNumber("trako_rect_fixed", 0))
        return GetPictureMargins().bottom;
    const int height = TransportSkinNumber("height_normal", GetSkinMargins().bottom);
    return height + TransportSkinNumber("height_offset", 0);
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
