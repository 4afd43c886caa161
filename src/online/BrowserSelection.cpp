/*
 * Converts between rectangles and the four-corner frames of a tracker, and steers how the tracker
 * is dragged. BeginDrag gives the tracker a callback, so its steps go through Step, which builds
 * the new rectangle, applies the ratio lock, and then accepts the result or puts the last accepted
 * frame back. m_accepted carries that state from step to step, which is why SetSelection and
 * BeginDrag refresh it first.
 */
#include "online/BrowserSelection.h"

#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>

RECT SelectionOfQuadrangle(const TrackerQuad& quad)
{
    // The corners are outermost pixels that belong to the selection, while a RECT ends one past
    // its last pixel, hence the + 1 on the right and bottom.
    const RECT bounds = QuadrangleBounds(quad);
    return RECT{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1};
}

TrackerQuad QuadrangleOfSelection(const RECT& r)
{
    // Clockwise from the top left, the order MovedSides relies on. {10, 20, 110, 70} gives
    // (10,20), (109,20), (109,69), (10,69), which SelectionOfQuadrangle turns back into the same
    // rectangle.
    const POINT corners[4] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    return QuadrangleFromPoints(corners);
}

CBrowserSelection::CBrowserSelection(HWND browserWindow)
    : m_browserWindow(browserWindow), m_tracker(std::make_unique<CQuadrangleTracker>(browserWindow, WS_VISIBLE))
{
    m_tracker->SetReferencePoint(kColor, kColor);
    m_tracker->SetHandleFlags(TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_EDGES | TRACKER_HANDLES_INSIDE);
    m_tracker->SetHandleSize(kHandleSize, kHandleSize);
    // Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom
    // and left edges, and the last is the inside.
    const LPCSTR cursors[TRACKER_HANDLE_COUNT] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                                  IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
    for (int handle = 0; handle < TRACKER_HANDLE_COUNT; ++handle)
        m_tracker->SetHandleCursor(handle, LoadCursor(nullptr, cursors[handle]));
}

HWND CBrowserSelection::GetTrackerWindow() const { return m_tracker->Window(); }

void CBrowserSelection::SetSelection(const RECT& rect)
{
    m_accepted = QuadrangleOfSelection(rect);
    m_tracker->SetQuadrangle(m_accepted, true);
}

RECT CBrowserSelection::GetSelection() const
{
    TrackerQuad quad{};
    return m_tracker->GetQuadrangle(&quad) ? SelectionOfQuadrangle(quad) : RECT{0, 0, 0, 0};
}

double CBrowserSelection::SetFixedRatio(double ratio)
{
    const double before = m_ratio;
    m_ratio = ratio;
    return before;
}

void CBrowserSelection::SetFrozen(bool frozen)
{
    m_frozen = frozen;
    Redraw();
}

void CBrowserSelection::Redraw() { m_tracker->ShowTrackerWindow(true); }

int CBrowserSelection::HitTest(POINT point) const { return m_tracker->HitTest(point); }

HCURSOR CBrowserSelection::HandleCursor(int handle) const { return m_tracker->GetHandleCursor(handle); }

bool CBrowserSelection::BeginDrag(POINT point, int handle)
{
    // Being frozen only stops new drags; SetSelection and FitInto still move the frame.
    if (m_frozen || handle == TRACKER_HIT_NONE)
        return false;
    m_tracker->GetQuadrangle(&m_accepted);
    return m_tracker->Track(point, handle, [this](int h, const TrackerQuad&, TrackerQuad* now) { Step(h, now); });
}

void CBrowserSelection::DragTo(POINT point) { m_tracker->TrackTo(point); }

void CBrowserSelection::EndDrag(POINT point) { m_tracker->EndTrack(point, false); }

// The side or corner the handle moves, on the selection before the step.
RECT CBrowserSelection::MovedSides(int handle, const TrackerQuad& now) const
{
    RECT r = SelectionOfQuadrangle(m_accepted);
    switch (handle) {
    case 0: r.left = now.p[0].x, r.top = now.p[0].y; break;
    case 1: r.right = now.p[1].x + 1, r.top = now.p[1].y; break;
    case 2: r.right = now.p[2].x + 1, r.bottom = now.p[2].y + 1; break;
    case 3: r.left = now.p[3].x, r.bottom = now.p[3].y + 1; break;
    case 4: r.top = now.p[0].y; break;
    case 5: r.right = now.p[1].x + 1; break;
    case 6: r.bottom = now.p[2].y + 1; break;
    case 7: r.left = now.p[0].x; break;
    default: r = SelectionOfQuadrangle(now); break; // moved whole
    }
    return r;
}

void CBrowserSelection::Step(int handle, TrackerQuad* now)
{
    RECT r = MovedSides(handle, *now);
    if (m_aspectLocked && m_ratio > 0 && handle != TRACKER_HIT_INSIDE) {
        // The side the handle moves decides; the other follows from the
        // ratio, away from the corner or edge that stays.
        const RECT before = SelectionOfQuadrangle(m_accepted);
        // The top and bottom edges set the height; the other handles, corners included, set the
        // width. With ratio 2, dragging corner 2 of {10, 10, 110, 60} to x 129 makes the width
        // 120, so the height becomes 60 and the result is {10, 10, 130, 70}, wherever the mouse's
        // y was.
        const bool heightLeads = handle == 4 || handle == 6;
        const LONG width = r.right - r.left, height = r.bottom - r.top;
        const LONG newWidth = heightLeads ? LONG(std::lround(height * m_ratio)) : width;
        const LONG newHeight = heightLeads ? height : LONG(std::lround(width / m_ratio));
        const bool fromRight = handle == 0 || handle == 3 || handle == 7;
        const bool fromBottom = handle == 0 || handle == 1 || handle == 4;
        r.left = fromRight ? before.right - newWidth : r.left;
        r.right = r.left + newWidth;
        r.top = fromBottom ? before.bottom - newHeight : r.top;
        r.bottom = r.top + newHeight;
    }
    RECT client{};
    ::GetClientRect(m_browserWindow, &client);
    // A step is taken whole or not at all, never clipped, since clipping would break the ratio.
    // Empty and turned-over rectangles are refused too.
    const bool inside = r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom && r.right > r.left && r.bottom > r.top;
    if (inside)
        m_accepted = QuadrangleOfSelection(r);
    *now = m_accepted;
}

void CBrowserSelection::FitInto(const RECT& area)
{
    m_tracker->SetBounds(area);
    RECT r = GetSelection();
    const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (r.right - r.left > areaWidth || r.bottom - r.top > areaHeight) {
        r = RECT{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2};
        if (m_aspectLocked && m_ratio > 0) {
            // The width is tried first and the height leads only if that is too tall: in a 204 x
            // 104 area at ratio 1, the 200 x 100 inset would need height 200, so the width shrinks
            // to 100.
            const LONG height = LONG(std::lround((r.right - r.left) / m_ratio));
            if (height <= r.bottom - r.top)
                r.bottom = r.top + height;
            else
                r.right = r.left + LONG(std::lround((r.bottom - r.top) * m_ratio));
        }
    } else {
        // The first term pulls back what sticks out on the right, the second pushes in what starts
        // left of the first inner pixel. A selection from 350 to 450 in an area 400 wide moves by
        // -50.
        const LONG dx = std::min<LONG>(0, area.right - r.right) + std::max<LONG>(0, area.left + 1 - r.left);
        const LONG dy = std::min<LONG>(0, area.bottom - r.bottom) + std::max<LONG>(0, area.top + 1 - r.top);
        OffsetRect(&r, dx, dy);
    }
    SetSelection(r);
}
