#include "gui/core/QuadrangleTracker.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr char kWindowClass[] = "ZqQuadrangleTracker";

bool RegisterTrackerClass(WNDPROC proc)
{
    static const bool registered = [proc] {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kWindowClass;
        wc.hbrBackground = nullptr;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

POINT Middle(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Every pixel of the line from a to b, both ends included.
template <class Plot>
void ForEachLinePixel(POINT a, POINT b, Plot plot)
{
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (POINT p = a;;) {
        plot(p);
        if (p.x == b.x && p.y == b.y)
            return;
        const int twice = 2 * error;
        if (twice >= dy)
            error += dy, p.x += sx;
        if (twice <= dx)
            error += dx, p.y += sy;
    }
}

// Even-odd test against the four edges.
bool InsideQuadrangle(const TrackerQuad& q, POINT p)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const POINT a = q.p[i], b = q.p[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < double(b.x - a.x) * (p.y - a.y) / double(b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

TrackerQuad Shifted(TrackerQuad q, LONG dx, LONG dy)
{
    for (POINT& p : q.p)
        p = POINT{p.x + dx, p.y + dy};
    return q;
}

} // namespace

TrackerQuad QuadrangleFromPoints(const POINT points[4])
{
    TrackerQuad q{};
    std::copy(points, points + 4, q.p);
    return q;
}

TrackerQuad DeflateQuadrangle(const TrackerQuad& quad, int dx, int dy) { return InflateQuadrangle(quad, -dx, -dy); }

TrackerQuad InflateQuadrangle(const TrackerQuad& quad, int dx, int dy)
{
    static constexpr int kOutX[4] = {-1, 1, 1, -1}, kOutY[4] = {-1, -1, 1, 1};
    TrackerQuad q = quad;
    for (int i = 0; i < 4; ++i)
        q.p[i] = POINT{q.p[i].x + kOutX[i] * dx, q.p[i].y + kOutY[i] * dy};
    return q;
}

RECT QuadrangleBounds(const TrackerQuad& quad)
{
    RECT r{quad.p[0].x, quad.p[0].y, quad.p[0].x, quad.p[0].y};
    for (const POINT& p : quad.p)
        r = RECT{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    return r;
}

CQuadrangleTracker::CQuadrangleTracker(HWND owner, DWORD style) : m_owner(owner)
{
    if (!owner || !RegisterTrackerClass(&CQuadrangleTracker::WindowProc))
        return;
    RECT client{};
    GetClientRect(owner, &client);
    m_window = CreateWindowEx(0, kWindowClass, "", WS_CHILD, 0, 0, client.right, client.bottom, owner, nullptr, nullptr,
                              nullptr);
    if (m_window)
        SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetBounds(client);
    m_shown = (style & WS_VISIBLE) != 0;
}

CQuadrangleTracker::~CQuadrangleTracker()
{
    if (m_window) {
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void CQuadrangleTracker::SetQuadrangle(const TrackerQuad& quad, bool show)
{
    m_quad = quad;
    m_hasQuad = true;
    m_shown = show;
    UpdateWindowShape();
}

bool CQuadrangleTracker::GetQuadrangle(TrackerQuad* quad) const
{
    if (!quad || !m_hasQuad)
        return false;
    *quad = m_quad;
    return true;
}

void CQuadrangleTracker::SetReferencePoint(COLORREF handles, COLORREF frame)
{
    m_handleColor = handles;
    m_frameColor = frame;
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void CQuadrangleTracker::ShowTrackerWindow(bool show)
{
    m_shown = show;
    UpdateWindowShape();
}

bool CQuadrangleTracker::IsTrackerWindowShown() const { return m_window && IsWindowVisible(m_window); }

double CQuadrangleTracker::SetFixedAspect(double aspect)
{
    const double before = m_fixedAspect;
    m_fixedAspect = aspect;
    return before;
}

void CQuadrangleTracker::SetMinimumSize(int width, int height) { m_minimum = SIZE{width, height}; }

void CQuadrangleTracker::SetHandleFlags(int flags)
{
    m_handleFlags = flags;
    UpdateWindowShape();
}

void CQuadrangleTracker::SetHandleSize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    m_handleSize = SIZE{width, height};
    UpdateWindowShape();
}

void CQuadrangleTracker::SetBounds(const RECT& bounds)
{
    m_bounds = bounds;
    m_hasBounds = bounds.right > bounds.left && bounds.bottom > bounds.top;
    if (m_window)
        MoveWindow(m_window, 0, 0, bounds.right, bounds.bottom, FALSE);
    UpdateWindowShape();
}

void CQuadrangleTracker::SetHandleCursor(int handle, HCURSOR cursor)
{
    if (handle >= 0 && handle < TRACKER_HANDLE_COUNT)
        m_cursors[handle] = cursor;
}

HCURSOR CQuadrangleTracker::GetHandleCursor(int handle) const
{
    return handle >= 0 && handle < TRACKER_HANDLE_COUNT ? m_cursors[handle] : nullptr;
}

RECT CQuadrangleTracker::HandleRect(int handle) const
{
    const POINT c = handle < 4 ? m_quad.p[handle] : Middle(m_quad.p[handle - 4], m_quad.p[(handle - 3) % 4]);
    const LONG left = c.x - m_handleSize.cx / 2, top = c.y - m_handleSize.cy / 2;
    return RECT{left, top, left + m_handleSize.cx, top + m_handleSize.cy};
}

bool CQuadrangleTracker::HandleShown(int handle) const
{
    if (handle < 4)
        return m_handleFlags & TRACKER_HANDLES_CORNERS;
    if (handle < 8)
        return m_handleFlags & TRACKER_HANDLES_EDGES;
    return m_handleFlags & TRACKER_HANDLES_INSIDE;
}

int CQuadrangleTracker::HitTest(POINT point) const
{
    if (!m_hasQuad)
        return TRACKER_HIT_NONE;
    for (int h = 0; h < 8; ++h) {
        const RECT r = HandleRect(h);
        if (HandleShown(h) && PtInRect(&r, point))
            return h;
    }
    return HandleShown(TRACKER_HIT_INSIDE) && InsideQuadrangle(m_quad, point) ? TRACKER_HIT_INSIDE : TRACKER_HIT_NONE;
}

POINT CQuadrangleTracker::Clamped(POINT p) const
{
    if (!m_hasBounds)
        return p;
    return POINT{std::clamp(p.x, m_bounds.left, m_bounds.right - 1),
                 std::clamp(p.y, m_bounds.top, m_bounds.bottom - 1)};
}

TrackerQuad CQuadrangleTracker::Dragged(POINT point) const
{
    const POINT to = Clamped(point);
    const LONG dx = to.x - m_start.x, dy = to.y - m_start.y;
    TrackerQuad q = m_before;
    switch (m_handle) {
    case TRACKER_HIT_NONE: {
        LONG width = dx, height = dy;
        if (m_fixedAspect > 0.0)
            height = LONG(std::lround(std::abs(width) / m_fixedAspect)) * (dy < 0 ? -1 : 1);
        const RECT r{std::min(m_start.x, m_start.x + width), std::min(m_start.y, m_start.y + height),
                     std::max(m_start.x, m_start.x + width), std::max(m_start.y, m_start.y + height)};
        const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        return DeflateQuadrangle(QuadrangleFromPoints(corners), 1, 1);
    }
    case 0:
    case 1:
    case 2:
    case 3: q.p[m_handle] = POINT{q.p[m_handle].x + dx, q.p[m_handle].y + dy}; break;
    case 4: q.p[0].y += dy, q.p[1].y += dy; break;
    case 5: q.p[1].x += dx, q.p[2].x += dx; break;
    case 6: q.p[2].y += dy, q.p[3].y += dy; break;
    case 7: q.p[3].x += dx, q.p[0].x += dx; break;
    case TRACKER_HIT_INSIDE: {
        q = Shifted(q, dx, dy);
        if (!m_hasBounds)
            break;
        // The whole quadrangle stops at the bounds instead of leaving them.
        const RECT r = QuadrangleBounds(q);
        const LONG backX = r.left < m_bounds.left         ? m_bounds.left - r.left
                           : r.right > m_bounds.right - 1 ? m_bounds.right - 1 - r.right
                                                          : 0;
        const LONG backY = r.top < m_bounds.top             ? m_bounds.top - r.top
                           : r.bottom > m_bounds.bottom - 1 ? m_bounds.bottom - 1 - r.bottom
                                                            : 0;
        q = Shifted(q, backX, backY);
        break;
    }
    default: break;
    }
    return q;
}

bool CQuadrangleTracker::Track(POINT point, int handle, StepCallback step)
{
    if (!m_hasQuad || handle < 0 || handle >= TRACKER_HANDLE_COUNT)
        return false;
    BeginTrack(handle, point, std::move(step));
    return true;
}

bool CQuadrangleTracker::TrackNew(POINT point, StepCallback step)
{
    BeginTrack(TRACKER_HIT_NONE, point, std::move(step));
    return true;
}

void CQuadrangleTracker::BeginTrack(int handle, POINT point, StepCallback step)
{
    m_handle = handle;
    m_start = Clamped(point);
    m_before = m_quad;
    m_hadQuad = m_hasQuad;
    m_step = std::move(step);
}

void CQuadrangleTracker::TrackTo(POINT point)
{
    if (!IsTracking())
        return;
    TrackerQuad now = Dragged(point);
    if (m_step)
        m_step(m_handle, m_before, &now);
    m_quad = now;
    m_hasQuad = true;
    m_shown = true;
    UpdateWindowShape();
}

bool CQuadrangleTracker::EndTrack(POINT point, bool cancel)
{
    if (!IsTracking())
        return false;
    if (cancel) {
        m_quad = m_before;
        m_hasQuad = m_hadQuad;
    } else {
        TrackTo(point);
    }
    m_handle = kNotTracking;
    m_step = nullptr;
    UpdateWindowShape();
    if (cancel)
        return false;
    return !m_hadQuad || !std::equal(std::begin(m_quad.p), std::end(m_quad.p), std::begin(m_before.p),
                                     [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; });
}

// The window's region is the frame's pixels and the shown handles, so
// nothing else of the picture is covered.
void CQuadrangleTracker::UpdateWindowShape()
{
    if (!m_window)
        return;
    if (!m_shown || !m_hasQuad) {
        ShowWindow(m_window, SW_HIDE);
        return;
    }
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        // Runs of the line along rows, so a straight edge is one rectangle.
        const POINT a = m_quad.p[i], b = m_quad.p[(i + 1) % 4];
        RECT run{a.x, a.y, a.x, a.y + 1};
        auto flush = [&] {
            HRGN piece = CreateRectRgnIndirect(&run);
            CombineRgn(shape, shape, piece, RGN_OR);
            DeleteObject(piece);
        };
        ForEachLinePixel(a, b, [&](POINT p) {
            const bool oneRow = run.bottom == run.top + 1, oneColumn = run.right == run.left + 1;
            if (oneRow && p.y == run.top && p.x == run.right) {
                ++run.right;
            } else if (oneRow && p.y == run.top && p.x == run.left - 1) {
                --run.left;
            } else if (oneColumn && p.x == run.left && p.y == run.bottom) {
                ++run.bottom;
            } else if (oneColumn && p.x == run.left && p.y == run.top - 1) {
                --run.top;
            } else {
                if (run.right > run.left)
                    flush();
                run = RECT{p.x, p.y, p.x + 1, p.y + 1};
            }
        });
        flush();
    }
    for (int h = 0; h < 8; ++h)
        if (HandleShown(h)) {
            const RECT r = HandleRect(h);
            HRGN piece = CreateRectRgnIndirect(&r);
            CombineRgn(shape, shape, piece, RGN_OR);
            DeleteObject(piece);
        }
    SetWindowRgn(m_window, shape, FALSE);
    SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_window, nullptr, FALSE);
}

void CQuadrangleTracker::Paint(HDC dc) const
{
    RECT client{};
    GetClientRect(m_window, &client);
    HBRUSH frame = CreateSolidBrush(m_frameColor), handles = CreateSolidBrush(m_handleColor);
    FillRect(dc, &client, frame);
    for (int h = 0; h < 8; ++h)
        if (HandleShown(h)) {
            RECT r = HandleRect(h);
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
            FillRect(dc, &r, handles);
        }
    DeleteObject(frame);
    DeleteObject(handles);
}

LRESULT CALLBACK CQuadrangleTracker::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* tracker = reinterpret_cast<CQuadrangleTracker*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    // The mouse goes through the frame to the picture beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (tracker)
            tracker->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
