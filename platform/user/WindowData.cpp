#include "platform/user/WindowData.h"

#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstring>

using namespace tev::user;

namespace {

std::string PropKey(LPCSTR name)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(name);
    if (v <= 0xFFFF) {
        // Appended rather than "#" + string: GCC 12 at -O3 warns falsely about that form (-Wrestrict).
        std::string key = "#";
        return key.append(std::to_string(v));
    }
    return Lower(name);
}

// The bar's state after a change, kept consistent.
void Normalize(Window::Scroll& sb)
{
    if (sb.max < sb.min)
        sb.max = sb.min;
    UINT span = static_cast<UINT>(sb.max - sb.min + 1);
    sb.page = std::min(sb.page, span);
    int top = sb.max - std::max<int>(static_cast<int>(sb.page) - 1, 0);
    sb.pos = std::clamp(sb.pos, sb.min, std::max(sb.min, top));
}

Window::Scroll* Bar(Window* w, int bar) { return bar >= SB_HORZ && bar <= SB_CTL ? &w->scroll[bar] : nullptr; }

struct DeferredMove {
    HWND hwnd, insertAfter;
    int x, y, cx, cy;
    UINT flags;
};
std::map<HDWP, std::vector<DeferredMove>> g_batches;
uintptr_t g_nextBatch = 1;

void DialogFont(LOGFONT& lf, bool bold)
{
    lf = LOGFONT{};
    lf.lfHeight = -11;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Tahoma");
}

} // namespace

// ---- properties ------------------------------------------------------------------------------

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w || !name)
        return FALSE;
    w->props[PropKey(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

// ---- scroll bars -------------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (bar == SB_CTL && redraw) // a scroll bar control shows the change
        InvalidateRect(hwnd, nullptr, TRUE);
    int pos = 0;
    bool shown = false;
    {
        Lock lock(S().mutex);
        Window* w = FindOrError(hwnd);
        Window::Scroll* sb = w ? Bar(w, bar) : nullptr;
        if (!sb || !info)
            return 0;
        if (info->fMask & SIF_RANGE) {
            sb->min = info->nMin;
            sb->max = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            sb->page = info->nPage;
        if (info->fMask & SIF_POS)
            sb->pos = info->nPos;
        Normalize(*sb);
        pos = sb->pos;
        shown = bar != SB_CTL && (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL));
    }
    // A bar in the window's frame is drawn again with the next paint.
    if (shown && redraw)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INTERNALPAINT | RDW_NOCHILDREN);
    return pos;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    DWORD bits = bar == SB_BOTH   ? WS_HSCROLL | WS_VSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                                  : 0;
    if (!IsWindow(hwnd) || !bits)
        return FALSE;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD wanted = show ? style | bits : style & ~bits;
    if (wanted != style) {
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (bar == SB_CTL)
        return IsWindow(hwnd) && SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w || (bar != SB_BOTH && bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == SB_BOTH || static_cast<UINT>(b) == bar)
            w->scroll[b].disabledArrows = arrows & ESB_DISABLE_BOTH;
    return TRUE;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    Window::Scroll* sb = w ? Bar(w, bar) : nullptr;
    if (!sb || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = sb->min;
        info->nMax = sb->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = sb->page;
    if (info->fMask & SIF_POS)
        info->nPos = sb->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = sb->trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
    return IsWindow(hwnd) && (SetScrollInfo(hwnd, bar, &si, redraw), true);
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (min)
        *min = si.nMin;
    if (max)
        *max = si.nMax;
    return TRUE;
}

// ---- monitor and parameters ----------------------------------------------------------------------

namespace {

std::vector<DisplayMonitor> Monitors()
{
    State& s = S();
    Lock lock(s.mutex);
    if (!s.monitors.empty())
        return s.monitors;
    RECT whole{0, 0, s.screenWidth, s.screenHeight};
    return {DisplayMonitor{whole, whole}};
}

HMONITOR HandleOfMonitor(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

// The monitor sharing the largest area with the rectangle; without one, the
// nearest (by the gap between the rectangles) or the primary, as asked.
HMONITOR PickMonitor(const RECT& rect, DWORD flags)
{
    const std::vector<DisplayMonitor> monitors = Monitors();
    long long bestArea = 0, bestGap = -1;
    size_t best = 0, nearest = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& m = monitors[i].monitor;
        RECT common;
        if (IntersectRect(&common, &rect, &m)) {
            long long area = 1LL * (common.right - common.left) * (common.bottom - common.top);
            if (area > bestArea)
                bestArea = area, best = i;
        }
        long long dx = std::max<long long>({0, m.left - rect.right, rect.left - m.right});
        long long dy = std::max<long long>({0, m.top - rect.bottom, rect.top - m.bottom});
        if (bestGap < 0 || dx * dx + dy * dy < bestGap)
            bestGap = dx * dx + dy * dy, nearest = i;
    }
    if (bestArea > 0)
        return HandleOfMonitor(best);
    if (flags == MONITOR_DEFAULTTONEAREST)
        return HandleOfMonitor(nearest);
    return flags == MONITOR_DEFAULTTOPRIMARY ? HandleOfMonitor(0) : nullptr;
}

BOOL SendDisplayChange(HWND hwnd, LPARAM size)
{
    SendMessage(hwnd, WM_DISPLAYCHANGE, 32, size);
    return TRUE;
}

} // namespace

void SetDisplayMonitors(const std::vector<DisplayMonitor>& monitors)
{
    if (monitors.empty())
        return;
    LONG right = 1, bottom = 1;
    for (const DisplayMonitor& m : monitors)
        right = std::max(right, m.monitor.right), bottom = std::max(bottom, m.monitor.bottom);
    SetVirtualScreenSize(right, bottom);
    {
        State& s = S();
        Lock lock(s.mutex);
        s.monitors = monitors;
    }
    const RECT& primary = monitors.front().monitor;
    EnumWindows([](HWND hwnd, LPARAM size) { return SendDisplayChange(hwnd, size); },
                MAKELPARAM(primary.right - primary.left, primary.bottom - primary.top));
}

std::vector<DisplayMonitor> GetDisplayMonitors() { return Monitors(); }

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
    return PickMonitor(r, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfMonitor(0);
    RECT r = *rect;
    // An empty rectangle counts by its corner, as a point does.
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    return PickMonitor(r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfMonitor(0);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    const std::vector<DisplayMonitor> monitors = Monitors();
    const uintptr_t index = reinterpret_cast<uintptr_t>(monitor);
    if (index == 0 || index > monitors.size() || !info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    info->rcMonitor = monitors[index - 1].monitor;
    info->rcWork = monitors[index - 1].work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    const std::vector<DisplayMonitor> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT common = monitors[i].monitor;
        if (clip && !IntersectRect(&common, clip, &monitors[i].monitor))
            continue;
        if (!proc(HandleOfMonitor(i), nullptr, &common, data))
            return FALSE;
    }
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, void* data, UINT)
{
    if (!data)
        return FALSE;
    switch (action) {
    case SPI_GETWORKAREA: *static_cast<RECT*>(data) = Monitors().front().work; return TRUE;
    case SPI_GETDRAGFULLWINDOWS: *static_cast<BOOL*>(data) = TRUE; return TRUE;
    case SPI_GETMOUSEHOVERTIME: *static_cast<UINT*>(data) = 400; return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: *static_cast<UINT*>(data) = 3; return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(data);
        if (m->cbSize != sizeof(NONCLIENTMETRICS))
            return FALSE;
        m->iBorderWidth = GetSystemMetrics(SM_CXBORDER);
        m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        DialogFont(m->lfCaptionFont, true);
        m->iSmCaptionWidth = GetSystemMetrics(SM_CYSMCAPTION);
        m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
        DialogFont(m->lfSmCaptionFont, true);
        m->iMenuWidth = GetSystemMetrics(SM_CYMENU);
        m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
        DialogFont(m->lfMenuFont, false);
        DialogFont(m->lfStatusFont, false);
        DialogFont(m->lfMessageFont, false);
        m->iPaddedBorderWidth = 0;
        return TRUE;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

// ---- batched placement and the rest ----------------------------------------------------------------

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(S().mutex);
    HDWP batch = reinterpret_cast<HDWP>(g_nextBatch++);
    g_batches[batch].reserve(static_cast<size_t>(count));
    return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Lock lock(S().mutex);
    auto it = g_batches.find(batch);
    if (it == g_batches.end() || !FindOrError(hwnd)) {
        if (it != g_batches.end())
            g_batches.erase(it); // as on Windows, a failed step ends the batch
        return nullptr;
    }
    it->second.push_back(DeferredMove{hwnd, insertAfter, x, y, cx, cy, flags});
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch)
{
    std::vector<DeferredMove> moves;
    {
        Lock lock(S().mutex);
        auto it = g_batches.find(batch);
        if (it == g_batches.end())
            return FALSE;
        moves = std::move(it->second);
        g_batches.erase(it);
    }
    for (const auto& m : moves)
        SetWindowPos(m.hwnd, m.insertAfter, m.x, m.y, m.cx, m.cy, m.flags);
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    HWND unlocked = nullptr;
    {
        State& s = S();
        Lock lock(s.mutex);
        if (hwnd) {
            if (!FindOrError(hwnd) || (s.lockedUpdate && Find(s.lockedUpdate)))
                return FALSE;
            s.lockedUpdate = hwnd;
            return TRUE;
        }
        unlocked = s.lockedUpdate;
        s.lockedUpdate = nullptr;
    }
    if (unlocked && IsWindow(unlocked))
        RedrawWindow(unlocked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd) && GetActiveWindow() == hwnd; }

BOOL MessageBeep(UINT) { return TRUE; }

HWND GetLastActivePopup(HWND owner)
{
    HWND active = GetActiveWindow();
    if (active && active != owner && GetWindow(active, GW_OWNER) == owner)
        return active;
    return IsWindow(owner) ? owner : nullptr;
}
