/*
 * Lets the user draw, move and reshape a quadrangle on top of the preview picture, or pick a point
 * on it. SetTrackerState decides which gestures are allowed and whether a tracker exists;
 * parameters and aspect are kept in the monitor, so they survive the tracker and are applied to
 * the next one. A press starts a drag and captures the mouse, moves feed the tracker, and the
 * release ends the drag and tells the listeners and the parent window. Button and move messages
 * also go on to the base class, which forwards them to the parent.
 */
#include "monitor/TrackerPreviewMonitor.h"

#include "monitor/MonitorCursors.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The tracker's frame is a child over the picture, hidden until it has a quadrangle.
constexpr DWORD kTrackerStyle = WS_CHILD;

// Shared by every tracker monitor: handles 0 to 8.
const HCURSOR* TrackerCursors()
{
    // The table is filled on the first call and then reused. Predefined system cursors are shared,
    // so they are never destroyed. Handles 0 to 3 alternate between the two diagonal shapes, 4 to
    // 7 between vertical and horizontal, and 8 gets the four-way arrow.
    static const auto table = [] {
        static const LPCSTR kShapes[TRACKER_HANDLE_COUNT] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE,
                                                             IDC_SIZENESW, IDC_SIZENS,   IDC_SIZEWE,
                                                             IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
        std::array<HCURSOR, TRACKER_HANDLE_COUNT> cursors{};
        for (int i = 0; i < TRACKER_HANDLE_COUNT; ++i)
            cursors[i] = LoadCursor(nullptr, kShapes[i]);
        return cursors;
    }();
    return table.data();
}

void SetArrowCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

} // namespace

CTrackerPreviewMonitor::CTrackerPreviewMonitor(uint32_t activateFlags) : CPreviewMonitor(activateFlags)
{
    TrackerCursors();
}

CTrackerPreviewMonitor::~CTrackerPreviewMonitor() { m_tracker.reset(); }

// Does nothing when a tracker exists or there is no window yet, so callers may ask for one at any
// time.
void CTrackerPreviewMonitor::CreateTracker()
{
    if (m_tracker || !m_hWnd)
        return;
    m_tracker = std::make_unique<CQuadrangleTracker>(m_hWnd, kTrackerStyle);
    for (int i = 0; i < TRACKER_HANDLE_COUNT; ++i)
        m_tracker->SetHandleCursor(i, TrackerCursors()[i]);
    ApplyTrackerParams();
}

void CTrackerPreviewMonitor::ApplyTrackerParams()
{
    if (!m_tracker)
        return;
    // The four numbers are the minimum width and height, the handle flags and one colour that is
    // used for both arguments of the reference point.
    m_tracker->SetMinimumSize(m_params[0], m_params[1]);
    m_tracker->SetHandleFlags(m_params[2]);
    m_tracker->SetReferencePoint(COLORREF(m_params[3]), COLORREF(m_params[3]));
    m_tracker->SetFixedAspect(m_fixedAspect);
}

// Takes a set of bits and returns the previous set. Zero removes the tracker; a drawing or handle
// bit creates one if needed and hides it until a quadrangle is set. Other bits alone leave the
// tracker and m_handlesActive as they are.
int CTrackerPreviewMonitor::SetTrackerState(int state)
{
    if (state == 0 && m_tracker) {
        // A drag under way ends with its tracker; the mouse is free again.
        if (IsTracking() && ::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_tracker.reset();
        m_handlesActive = false;
    }
    if (state & (NEW_QUADRANGLE | HANDLES_ACTIVE | NEW_FROM_INSIDE)) {
        CreateTracker();
        if (m_tracker)
            m_tracker->ShowTrackerWindow(false);
        m_handlesActive = (state & HANDLES_ACTIVE) != 0;
    }
    m_newAllowed = (state & NEW_QUADRANGLE) != 0;
    m_newFromInside = (state & NEW_FROM_INSIDE) != 0;
    m_newCursor = (state & NEW_QUADRANGLE_CURSOR) != 0;
    m_noCursorFeedback = (state & NO_CURSOR_FEEDBACK) != 0;
    return std::exchange(m_state, state);
}

bool CTrackerPreviewMonitor::SetTrackerParams(const int* params)
{
    if (!params)
        return false;
    // Exactly four values are read, so the caller's array must hold at least that many.
    std::copy(params, params + 4, m_params);
    ApplyTrackerParams();
    return true;
}

void CTrackerPreviewMonitor::SetQuadrangle(const POINT* points, bool show)
{
    // The tracker holds the quadrangle one pixel smaller on each side. GetQuadrangle adds that
    // pixel back, so callers deal in the same outline both ways.
    if (m_tracker && points)
        m_tracker->SetQuadrangle(DeflateQuadrangle(QuadrangleFromPoints(points), 1, 1), show);
}

bool CTrackerPreviewMonitor::GetQuadrangle(TrackerQuad* quad)
{
    TrackerQuad held{};
    if (!m_tracker || !quad || !m_tracker->GetQuadrangle(&held))
        return false;
    *quad = InflateQuadrangle(held, 1, 1);
    return true;
}

bool CTrackerPreviewMonitor::GetOwnerClientRect(RECT* rect)
{
    if (!rect || !m_hWnd)
        return false;
    ::GetClientRect(m_hWnd, rect);
    return true;
}

void CTrackerPreviewMonitor::SetTrackerQuad(const TrackerQuad& quad, bool redraw) { SetQuadrangle(quad.p, redraw); }

int CTrackerPreviewMonitor::SetTrackerMode(int mode) { return SetTrackerState(mode); }

int CTrackerPreviewMonitor::SetTrackerFlags(int flags)
{
    // The pipette and the tracker exclude each other: flags switch the pipette off, and switching
    // the pipette on clears the tracker state. Flags of 0 leave the pipette as it is.
    if (flags)
        SetPipetteOn(false);
    return SetTrackerState(flags);
}

void CTrackerPreviewMonitor::SetPipetteOn(bool on)
{
    if (on)
        SetTrackerState(0);
    m_pickMode = on;
    if (!on && m_hWnd)
        SetArrowCursor();
}

void CTrackerPreviewMonitor::SetPickCursor(bool on)
{
    // This affects the cursor alone; a click is reported as a pick only in m_pickMode.
    m_pickCursor = on;
    if (!on && m_hWnd)
        SetArrowCursor();
}

bool CTrackerPreviewMonitor::GetTrackerBounds(RECT* bounds)
{
    TrackerQuad quad{};
    if (!bounds || !GetQuadrangle(&quad))
        return false;
    *bounds = QuadrangleBounds(quad);
    return true;
}

double CTrackerPreviewMonitor::SetTrackerAspectRatio(double aspect)
{
    // The value is kept even without a tracker, and ApplyTrackerParams hands it to the next one.
    // The former aspect is returned so that a caller can restore it.
    if (m_tracker)
        m_tracker->SetFixedAspect(aspect);
    return std::exchange(m_fixedAspect, aspect);
}

void CTrackerPreviewMonitor::ShowHandleCursor(int hit) const
{
    // A hit outside the handle range leaves the cursor alone. The tracker must exist, which both
    // callers have checked.
    if (hit >= 0 && hit < TRACKER_HANDLE_COUNT)
        SetCursor(m_tracker->GetHandleCursor(hit));
}

void CTrackerPreviewMonitor::OnLeftButtonDown(POINT point)
{
    // An armed rectangle tool may draw without any tracker state being set, so its tracker is made
    // on demand at the press.
    const bool toolWanted = NewQuadrangleWanted();
    if (toolWanted)
        CreateTracker();
    if (!m_tracker)
        return;
    const int hit = m_handlesActive ? m_tracker->HitTest(point) : TRACKER_HIT_NONE;
    m_pressHit = hit;
    // The outline before the drag is kept for the change event that the release fires.
    m_hadQuad = GetQuadrangle(&m_pressQuad);
    auto step = [this](int handle, const TrackerQuad& before, TrackerQuad* now) {
        FireQuadrangleTracking(handle, before, now);
    };
    // A new quadrangle starts beside the present one, or inside it when m_newFromInside is set.
    // This is tried before the handles, so that with that bit a press inside draws anew where it
    // would otherwise move the old one.
    const bool fromHere = hit == TRACKER_HIT_NONE || (hit == TRACKER_HIT_INSIDE && m_newFromInside);
    bool started = false;
    if ((m_newAllowed || toolWanted) && !IsTrackingLocked() && fromHere) {
        if (m_newCursor)
            SetCursor(MonitorZoomRectCursor());
        // When the tracker refuses the start, both flags end up false and the press is handled
        // below as a click.
        started = m_trackingNew = m_tracker->TrackNew(point, step);
        m_toolGesture = toolWanted;
    } else if (m_handlesActive && hit != TRACKER_HIT_NONE) {
        ShowHandleCursor(hit);
        m_trackingNew = m_toolGesture = false;
        started = m_tracker->Track(point, hit, step);
    }
    if (started) {
        // With the mouse captured, moves and the release still arrive when the pointer leaves the
        // window.
        SetCapture();
    } else if (hit == TRACKER_HIT_NONE || hit == TRACKER_HIT_INSIDE) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        FireClickBesideQuadrangle(point, client);
    }
}

void CTrackerPreviewMonitor::OnLeftButtonUp(POINT point)
{
    if (m_tracker && m_tracker->IsTracking()) {
        // The release point is tracked as a last step, as no move message need have come for it.
        m_tracker->TrackTo(point);
        TrackerQuad now{};
        bool bigEnough = true;
        if (m_trackingNew && m_tracker->GetQuadrangle(&now)) {
            const RECT r = QuadrangleBounds(InflateQuadrangle(now, 1, 1));
            const SIZE minimum = m_tracker->GetMinimumSize();
            // A new quadrangle must be larger than the minimum in both directions. With a minimum
            // of 8 x 8, one of 8 x 20 is cancelled and one of 9 x 9 is kept.
            bigEnough = r.right - r.left > minimum.cx && r.bottom - r.top > minimum.cy;
        }
        // The drag ends before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at
        // once, and its handler cancels a drag that is still under way.
        const bool done = m_tracker->EndTrack(point, !bigEnough);
        ::ReleaseCapture();
        // Reading and writing go straight to the tracker, without the one-pixel change, so the
        // outline keeps its size. It stays visible only with active handles.
        if (m_tracker->GetQuadrangle(&now))
            m_tracker->SetQuadrangle(now, m_handlesActive);
        if (done) {
            TrackerQuad before = m_pressQuad, after{};
            GetQuadrangle(&after);
            // With no earlier quadrangle, listeners get the new one as both states rather than an
            // empty outline.
            if (!m_hadQuad)
                before = after;
            // A rectangle tool's quadrangle is the monitor's alone.
            if (!m_toolGesture)
                FireQuadrangleChanged(before, after, 0);
            if (HWND parent = ::GetParent(m_hWnd))
                ::SendMessage(parent, WM_TRACKER_FINISHED, 0, 0);
        } else if (m_pressHit == TRACKER_HIT_NONE || m_pressHit == TRACKER_HIT_INSIDE) {
            // A drag that came to nothing counts as a click if it began beside or inside the
            // quadrangle. The press did not report it, because a drag had started then.
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            FireClickBesideQuadrangle(point, client);
        }
    }
    if (m_pickMode) {
        // The point is stored before the parent is told, so it is already current while the parent
        // handles the message.
        m_lastPick = point;
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessage(parent, WM_TRACKER_RELEASED, 0, 0);
        FirePipetteClicked(point);
    }
}

void CTrackerPreviewMonitor::OnMouseMove(POINT point)
{
    if (m_pickMode || m_pickCursor)
        SetCursor(MonitorPickCursor());
    if (m_tracker && m_tracker->IsTracking()) {
        // During a drag the tracker only follows the mouse; the hover cursors below are left out.
        m_tracker->TrackTo(point);
        return;
    }
    if (!m_tracker || !m_handlesActive || m_noCursorFeedback)
        return;
    const int hit = m_tracker->HitTest(point);
    // The hover cursor follows the rule of the press: where a press would draw a new quadrangle
    // the zoom cursor appears, elsewhere that of the handle.
    if (!(m_newAllowed && m_newCursor))
        ShowHandleCursor(hit);
    else if (hit == TRACKER_HIT_NONE || (hit == TRACKER_HIT_INSIDE && m_newFromInside))
        SetCursor(MonitorZoomRectCursor());
    else
        ShowHandleCursor(hit);
}

LRESULT CTrackerPreviewMonitor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // A quick second press of a tool is a press of its own, not a double click.
    if (message == WM_LBUTTONDBLCLK && (m_pickMode || m_state || NewQuadrangleWanted()))
        message = WM_LBUTTONDOWN;
    // The base class receives the changed message as well, so the parent also sees the quick
    // second press as WM_LBUTTONDOWN.
    switch (message) {
    case WM_LBUTTONDOWN: OnLeftButtonDown(point); break;
    case WM_LBUTTONUP: OnLeftButtonUp(point); break;
    case WM_MOUSEMOVE: {
        // The move reaches the parent before the hover cursor is chosen.
        const bool dragging = IsTracking();
        // The state is read once before the base call, so each move is handled exactly once even
        // if the parent ends or starts a drag in between.
        if (dragging)
            OnMouseMove(point);
        const LRESULT result = CPreviewMonitor::WindowProc(message, wParam, lParam);
        if (!dragging)
            OnMouseMove(point);
        return result;
    }
    case WM_CREATE: {
        const LRESULT result = CPreviewMonitor::WindowProc(message, wParam, lParam);
        // Clipping siblings keeps the picture from being painted over windows that lie above the
        // monitor in the same parent.
        if (result != -1 && !(GetStyle() & WS_CLIPSIBLINGS))
            ModifyStyle(0, WS_CLIPSIBLINGS);
        return result;
    }
    case WM_CAPTURECHANGED:
        // A drag that lost the mouse to another window ends where it began.
        if (IsTracking() && reinterpret_cast<HWND>(lParam) != m_hWnd)
            m_tracker->EndTrack(point, true);
        break;
    // WM_DESTROY reaches a window before its children are destroyed, so the tracker goes while its
    // frame window still exists.
    case WM_DESTROY: m_tracker.reset(); break;
    case WM_SIZE: {
        const LRESULT result = CPreviewMonitor::WindowProc(message, wParam, lParam);
        RECT client{0, 0, LOWORD(lParam), HIWORD(lParam)};
        // The base class has already fitted the device to the new size when the tracker's limits
        // and the listeners follow.
        if (m_tracker)
            m_tracker->SetBounds(client);
        FireMonitorResized(client.right, client.bottom);
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CPreviewMonitor::WindowProc(message, wParam, lParam);
        RECT client{};
        if (m_tracker && GetOwnerClientRect(&client))
            m_tracker->SetBounds(client);
        return result;
    }
    default: break;
    }
    return CPreviewMonitor::WindowProc(message, wParam, lParam);
}
