// The four-corner tracker: a quadrangle drawn over a window's picture with
// nine handles (corners 0-3 from the top-left clockwise, the middles of the
// top, right, bottom and left edges 4-7, the inside 8) that the user drags.
// The frame and its handles are a child window of the owner whose window
// region is exactly what it draws, so the picture under it repaints freely
// and the frame stays on top. A drag runs from the owner's mouse messages:
// Track or TrackNew on the press, TrackTo on each move, EndTrack on the
// release. The tracker's quadrangle is its frame line, which lies a pixel
// inside the area it marks: a new quadrangle drawn from one point to another
// is held a pixel inside the rectangle between them.
#pragma once

#include "gui/core/TrackerOwnerListener.h"
#include "platform/user/UserTypes.h"

#include <functional>

// A quadrangle from four corners, top-left first and clockwise.
TrackerQuad QuadrangleFromPoints(const POINT points[4]);
// Each corner moved inward (deflate) or outward (inflate) by dx, dy.
TrackerQuad DeflateQuadrangle(const TrackerQuad& quad, int dx, int dy);
TrackerQuad InflateQuadrangle(const TrackerQuad& quad, int dx, int dy);
// The smallest rectangle holding the four corners.
RECT QuadrangleBounds(const TrackerQuad& quad);

// The handles the tracker shows and hit-tests.
constexpr int TRACKER_HANDLES_CORNERS = 1, TRACKER_HANDLES_EDGES = 2, TRACKER_HANDLES_INSIDE = 4;
constexpr int TRACKER_HIT_NONE = -1, TRACKER_HIT_INSIDE = 8, TRACKER_HANDLE_COUNT = 9;

class CQuadrangleTracker {
public:
    // A drag step: the handle (-1 for a new quadrangle), the quadrangle
    // before the drag and the one the mouse made, which the callback may
    // replace with what is to be shown.
    using StepCallback = std::function<void(int handle, const TrackerQuad& before, TrackerQuad* now)>;

    // The style's WS_VISIBLE (0x10000000) shows the frame at once.
    CQuadrangleTracker(HWND owner, DWORD style);
    ~CQuadrangleTracker();
    CQuadrangleTracker(const CQuadrangleTracker&) = delete;
    CQuadrangleTracker& operator=(const CQuadrangleTracker&) = delete;

    void SetQuadrangle(const TrackerQuad& quad, bool show);
    // False while the tracker holds no quadrangle.
    bool GetQuadrangle(TrackerQuad* quad) const;
    // The colours of the handles and of the frame.
    void SetReferencePoint(COLORREF handles, COLORREF frame);
    void ShowTrackerWindow(bool show);
    // The window the frame is drawn in, a child of the owner.
    HWND Window() const { return m_window; }
    bool IsTrackerWindowShown() const;
    // Answers the ratio before; -1 frees it. New quadrangles keep the ratio.
    double SetFixedAspect(double aspect);
    void SetMinimumSize(int width, int height);
    SIZE GetMinimumSize() const { return m_minimum; }
    // TRACKER_HANDLES_* bits.
    void SetHandleFlags(int flags);
    // Handles are squares of 7 x 7 pixels centred on their point unless set.
    void SetHandleSize(int width, int height);
    // Points are kept inside the bounds while dragging.
    void SetBounds(const RECT& bounds);
    void SetHandleCursor(int handle, HCURSOR cursor);
    HCURSOR GetHandleCursor(int handle) const;

    // The handle under a point in the owner's client coordinates: 0-8, or -1.
    int HitTest(POINT point) const;
    // A drag of a handle of the quadrangle begins at the point.
    bool Track(POINT point, int handle, StepCallback step);
    // A new quadrangle is drawn from the point.
    bool TrackNew(POINT point, StepCallback step);
    bool IsTracking() const { return m_handle != kNotTracking; }
    void TrackTo(POINT point);
    // Ends the drag (cancel puts the quadrangle back); true when it changed.
    bool EndTrack(POINT point, bool cancel);

private:
    static constexpr int kNotTracking = -2;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void BeginTrack(int handle, POINT point, StepCallback step);
    void Paint(HDC dc) const;
    void UpdateWindowShape();
    RECT HandleRect(int handle) const;
    bool HandleShown(int handle) const;
    POINT Clamped(POINT point) const;
    TrackerQuad Dragged(POINT point) const;

    HWND m_owner;
    HWND m_window = nullptr;
    TrackerQuad m_quad{};
    bool m_hasQuad = false;
    bool m_shown = false;
    COLORREF m_handleColor = RGB(255, 255, 255), m_frameColor = RGB(255, 255, 255);
    double m_fixedAspect = -1.0;
    SIZE m_minimum{0, 0};
    int m_handleFlags = TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_EDGES | TRACKER_HANDLES_INSIDE;
    SIZE m_handleSize{7, 7};
    RECT m_bounds{0, 0, 0, 0};
    bool m_hasBounds = false;
    HCURSOR m_cursors[TRACKER_HANDLE_COUNT]{};

    int m_handle = kNotTracking;
    POINT m_start{0, 0};
    TrackerQuad m_before{};
    bool m_hadQuad = false;
    StepCallback m_step;
};
