/*
 * Runs the frame as a popup window over the desktop window's rectangle, cut down by a window
 * region to the band and the handles. Mouse messages reach WindowProc, which passes them to
 * BeginDrag, DragTo and EndDrag; these drive the CQuadrangleTracker, which takes AdjustStep as the
 * rule for a step. The tracker holds the quadrangle, and code that changes it must call
 * UpdateShape afterwards, or the region stays at the old place. If the window cannot be made there
 * is no tracker, and placing or dragging the frame does nothing.
 */
#include "capture/ScreenCaptureTracker.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kScreenTrackerClass = "TevScreenCaptureFrame";
// A drag ends on a standard size when both sides come this close to it.
constexpr int kScreenTrackerSnapDistance = 12;

// The first call in the process sets the static. Later calls get the stored result, so another
// proc is ignored and a failed registration is not tried again.
bool RegisterScreenTrackerClass(WNDPROC proc)
{
    static const bool registered = [proc] {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kScreenTrackerClass;
        wc.hbrBackground = nullptr;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

TrackerQuad ScreenTrackerQuadOf(const RECT& r)
{
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    return QuadrangleFromPoints(corners);
}

// Picture sizes of the formats, each with the frame's margins on both sides.
std::vector<SIZE> ScreenTrackerSizesOf(const GUID& subtype)
{
    // Any subtype but MPEG-2 video gets the longer list. 640 x 480 is stored as 646 x 486, because
    // AdjustStep compares these sizes with the frame's outer rectangle.
    const std::vector<SIZE> pictures = subtype == MEDIASUBTYPE_MPEG2_VIDEO
                                           ? std::vector<SIZE>{{352, 288}, {720, 576}}
                                           : std::vector<SIZE>{{320, 240}, {352, 288}, {640, 480}, {720, 576},
                                                               {768, 576}, {800, 600}, {1024, 768}};
    std::vector<SIZE> sizes;
    for (const SIZE& picture : pictures)
        sizes.push_back(SIZE{picture.cx + 2 * kScreenTrackerMargin, picture.cy + 2 * kScreenTrackerMargin});
    return sizes;
}

} // namespace

CQuadrangleScreenTracker::CQuadrangleScreenTracker(HWND desktop, HWND parent)
    : m_standardSizes(ScreenTrackerSizesOf(GUID{}))
{
    if (!desktop || !RegisterScreenTrackerClass(&CQuadrangleScreenTracker::WindowProc))
        return;
    RECT screen{};
    GetWindowRect(desktop, &screen);
    m_window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kScreenTrackerClass, "", WS_POPUP,
                              screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, parent,
                              nullptr, nullptr, nullptr);
    if (!m_window)
        return;
    // Messages sent during CreateWindowEx arrive before this pointer is set, so WindowProc has to
    // test it for null.
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_tracker = std::make_unique<CQuadrangleTracker>(m_window, WS_VISIBLE);
    UpdateShape();
}

CQuadrangleScreenTracker::~CQuadrangleScreenTracker()
{
    // The tracker was built on m_window, so it goes before the window does.
    m_tracker.reset();
    if (m_window) {
        // Messages that DestroyWindow sends then find no object, instead of one half taken down.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void CQuadrangleScreenTracker::SetQuadrangle(const TrackerQuad& quad, bool show)
{
    if (!m_tracker)
        return;
    m_shown = show;
    m_tracker->SetQuadrangle(quad, show);
    UpdateShape();
}

RECT CQuadrangleScreenTracker::GetInvalidRect() const
{
    TrackerQuad quad{};
    return GetQuadrangle(&quad) ? QuadrangleBounds(quad) : RECT{0, 0, 0, 0};
}

bool CQuadrangleScreenTracker::IsShown() const { return m_window && IsWindowVisible(m_window); }

void CQuadrangleScreenTracker::SetHandleCursor(int handle, HCURSOR cursor)
{
    if (m_tracker)
        m_tracker->SetHandleCursor(handle, cursor);
}

HCURSOR CQuadrangleScreenTracker::GetHandleCursor(int handle) const
{
    return m_tracker ? m_tracker->GetHandleCursor(handle) : nullptr;
}

void CQuadrangleScreenTracker::SetReferencePoint(COLORREF handles, COLORREF frame)
{
    m_frameColor = frame;
    if (m_tracker)
        m_tracker->SetReferencePoint(handles, frame);
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
}

// Drags keep the ratio and the sizes in AdjustStep.
void CQuadrangleScreenTracker::SetAspectRatio(double aspect)
{
    // Zero or a negative value leaves the last ratio in force, so AdjustStep has no zero to divide
    // by.
    if (aspect > 0)
        m_aspect = aspect;
}

void CQuadrangleScreenTracker::KeepAspectRatio(bool keep) { m_keepAspect = keep; }

void CQuadrangleScreenTracker::SnapToStandardSizes(bool snap) { m_snap = snap; }

void CQuadrangleScreenTracker::SetVideoSubtype(const GUID& subtype) { m_standardSizes = ScreenTrackerSizesOf(subtype); }

void CQuadrangleScreenTracker::SetRecordingDisplay()
{
    // Nothing in this class sets the flag back: a frame that has shown a recording refuses new
    // drags from then on.
    m_recording = true;
    if (m_tracker)
        m_tracker->SetHandleFlags(0);
    UpdateShape();
}

// Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom and
// left edges. The least size is applied first, then the ratio, then the snap, so a standard size
// has the last word over the ratio.
void CQuadrangleScreenTracker::AdjustStep(int handle, const TrackerQuad& before, TrackerQuad* now) const
{
    // The area stays a rectangle: a corner moves both of its edges.
    RECT r = QuadrangleBounds(before);
    const POINT corner = handle >= 0 && handle < 4 ? now->p[handle] : POINT{};
    const bool movesLeft = handle == 0 || handle == 3 || handle == 7,
               movesTop = handle == 0 || handle == 1 || handle == 4;
    switch (handle) {
    case 0: r.left = corner.x, r.top = corner.y; break;
    case 1: r.right = corner.x, r.top = corner.y; break;
    case 2: r.right = corner.x, r.bottom = corner.y; break;
    case 3: r.left = corner.x, r.bottom = corner.y; break;
    default: r = QuadrangleBounds(*now); break;
    }
    // A move keeps the size it has, so the limit, the ratio and the snap are skipped.
    if (handle == TRACKER_HIT_INSIDE) {
        *now = ScreenTrackerQuadOf(r);
        return;
    }
    // This is 2 * 3 + 12 = 18 pixels. A corner dragged past the opposite one gives a negative
    // width, which also falls below the limit, so the moved edge stops 18 pixels from the fixed
    // one.
    const int least = 2 * kScreenTrackerMargin + kScreenTrackerSnapDistance;
    if (r.right - r.left < least)
        movesLeft ? void(r.left = r.right - least) : void(r.right = r.left + least);
    if (r.bottom - r.top < least)
        movesTop ? void(r.top = r.bottom - least) : void(r.bottom = r.top + least);
    // The ratio holds for the area inside the margins.
    const int margins = 2 * kScreenTrackerMargin;
    if (m_keepAspect && m_aspect > 0) {
        // The top and bottom handles change the height, so the width follows it; for the others
        // the height follows the width. At 4:3 an outer width of 650 leaves 644 inside, and the
        // height becomes 6 + 483 = 489.
        if (handle == 4 || handle == 6) {
            r.right = r.left + margins + LONG(std::lround((r.bottom - r.top - margins) * m_aspect));
        } else {
            const LONG height = margins + LONG(std::lround((r.right - r.left - margins) / m_aspect));
            movesTop ? void(r.top = r.bottom - height) : void(r.bottom = r.top + height);
        }
    }
    if (m_snap)
        for (const SIZE& size : m_standardSizes) {
            // Both sides must be near: 650 x 489 is 4 and 3 away from 646 x 486 and snaps to it.
            // The listed widths are at least 32 apart, so no second size can match and the order
            // of the list does not matter.
            if (std::abs(r.right - r.left - size.cx) > kScreenTrackerSnapDistance ||
                std::abs(r.bottom - r.top - size.cy) > kScreenTrackerSnapDistance)
                continue;
            // The edges the handle moves give way; the opposite ones stay.
            movesLeft ? void(r.left = r.right - size.cx) : void(r.right = r.left + size.cx);
            movesTop ? void(r.top = r.bottom - size.cy) : void(r.bottom = r.top + size.cy);
            break;
        }
    *now = ScreenTrackerQuadOf(r);
}

bool CQuadrangleScreenTracker::BeginDrag(POINT point)
{
    if (!m_tracker || m_recording)
        return false;
    const int handle = m_tracker->HitTest(point);
    if (handle == TRACKER_HIT_NONE)
        return false;
    m_tracker->Track(point, handle,
                     [this](int h, const TrackerQuad& before, TrackerQuad* now) { AdjustStep(h, before, now); });
    // The band is three pixels wide. Without the capture the pointer would soon leave the window's
    // region, and the drag would miss its moves and the release of the button.
    SetCapture(m_window);
    return true;
}

void CQuadrangleScreenTracker::DragTo(POINT point)
{
    if (m_tracker && m_tracker->IsTracking()) {
        m_tracker->TrackTo(point);
        UpdateShape();
    }
}

void CQuadrangleScreenTracker::EndDrag(POINT point)
{
    if (!m_tracker || !m_tracker->IsTracking())
        return;
    m_tracker->EndTrack(point, false);
    ReleaseCapture();
    UpdateShape();
}

void CQuadrangleScreenTracker::UpdateShape()
{
    if (!m_window)
        return;
    TrackerQuad quad{};
    if (!m_shown || !GetQuadrangle(&quad)) {
        ShowWindow(m_window, SW_HIDE);
        return;
    }
    // The band around the area, and the tracker's own line and handles.
    const RECT outer = QuadrangleBounds(quad);
    HRGN shape = CreateRectRgnIndirect(&outer);
    // An outer rectangle of 646 x 486 gets a hole of 640 x 480. The hole is no part of the window,
    // so clicks there go to the windows beneath.
    HRGN inner = CreateRectRgn(outer.left + kScreenTrackerMargin, outer.top + kScreenTrackerMargin,
                               outer.right - kScreenTrackerMargin, outer.bottom - kScreenTrackerMargin);
    CombineRgn(shape, shape, inner, RGN_DIFF);
    DeleteObject(inner);
    HRGN drawn = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one above. A
    // child without a region of its own returns ERROR and adds nothing.
    if (m_tracker->IsTrackerWindowShown())
        for (HWND child = GetWindow(m_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetWindowRgn(child, drawn) != ERROR)
                CombineRgn(shape, shape, drawn, RGN_OR);
    DeleteObject(drawn);
    // The system owns the region once it is set, so shape must not be deleted or used again,
    // unlike inner and drawn.
    SetWindowRgn(m_window, shape, TRUE);
    ShowWindow(m_window, SW_SHOWNA);
    InvalidateRect(m_window, nullptr, TRUE);
}

void CQuadrangleScreenTracker::PaintBand(HDC dc) const
{
    RECT client{};
    GetClientRect(m_window, &client);
    // Filling the whole client area is enough, as the window region clips the colour to the band
    // and the handles.
    HBRUSH band = CreateSolidBrush(m_frameColor);
    FillRect(dc, &client, band);
    DeleteObject(band);
}

LRESULT CALLBACK CQuadrangleScreenTracker::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* tracker = reinterpret_cast<CQuadrangleScreenTracker*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // While the mouse is captured the pointer can be left of or above the window, so the
    // coordinates must be read as signed. Only the mouse button and move cases use the point.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND:
        // The class has no background brush, so the band is painted here; the default WM_PAINT
        // handling asks for this erase after an InvalidateRect with TRUE. Returning 1 reports it
        // as done.
        if (tracker)
            tracker->PaintBand(reinterpret_cast<HDC>(wParam));
        return 1;
    // A click on the frame starts a drag without activating the frame's window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        if (tracker)
            tracker->BeginDrag(point);
        return 0;
    case WM_MOUSEMOVE:
        if (tracker)
            tracker->DragTo(point);
        return 0;
    case WM_LBUTTONUP:
        if (tracker)
            tracker->EndDrag(point);
        return 0;
    case WM_SETCURSOR:
        if (tracker && tracker->m_tracker && !tracker->m_recording) {
            // This message carries no position in lParam, so the cursor is asked for it. Returning
            // TRUE keeps the default handling from replacing the shape.
            POINT cursor{};
            GetCursorPos(&cursor);
            ScreenToClient(hwnd, &cursor);
            if (HCURSOR shape = tracker->GetHandleCursor(tracker->m_tracker->HitTest(cursor))) {
                SetCursor(shape);
                return TRUE;
            }
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
