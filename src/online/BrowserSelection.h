// The selection of the content catalogue's capture tools: a four-corner
// frame over the page's window, with all eight handles and the inside,
// that the user drags with the mouse. It stays a rectangle inside the
// page's window, can keep an aspect ratio while it is dragged, and is
// frozen (shown, not draggable) while the capture tool works with it.
// Rectangles are in the page window's client coordinates.
#pragma once

#include "gui/core/QuadrangleTracker.h"
#include "gui/core/SelectionFrame.h"

#include <memory>

class CBrowserSelection : public ISelectionFrame {
public:
    // The frame's colour, handle size and handles.
    static constexpr COLORREF kColor = 0x3386FF;
    static constexpr int kHandleSize = 20;

    explicit CBrowserSelection(HWND browserWindow);

    HWND GetTrackerWindow() const;
    void SetSelection(const RECT& rect);
    RECT GetSelection() const;
    // The ratio kept while the aspect lock is on; answers the one before.
    double SetFixedRatio(double ratio);
    void SetAspectLock(bool on) { m_aspectLocked = on; }
    bool IsAspectLocked() const { return m_aspectLocked; }
    void SetFrozen(bool frozen);
    bool IsFrozen() const { return m_frozen; }
    void Redraw();

    // The handle under a point (TRACKER_HIT_NONE for none) and its cursor.
    int HitTest(POINT point) const;
    HCURSOR HandleCursor(int handle) const;
    bool BeginDrag(POINT point, int handle);
    bool IsDragging() const { return m_tracker->IsTracking(); }
    void DragTo(POINT point);
    void EndDrag(POINT point);
    // The page's window got the size of area: the selection is cut to it,
    // or moved back inside.
    void FitInto(const RECT& area);

    double AspectRatio() const override { return m_ratio; }
    void KeepAspectRatio(bool keep) override { m_aspectLocked = keep; }
    // A picture of the page has no standard video sizes to snap to.
    void SnapToStandardSizes(bool) override {}

private:
    // A drag step: the ratio kept when locked; a step that would leave the
    // page's window is refused (the last accepted one stays).
    void Step(int handle, TrackerQuad* now);
    RECT MovedSides(int handle, const TrackerQuad& now) const;

    HWND m_browserWindow;
    std::unique_ptr<CQuadrangleTracker> m_tracker;
    double m_ratio = -1.0;
    bool m_aspectLocked = false;
    bool m_frozen = false;
    TrackerQuad m_accepted{};
};

// The bounding rectangle of a selection frame's corners, and the frame of
// a rectangle (its outermost pixels).
RECT SelectionOfQuadrangle(const TrackerQuad& quad);
TrackerQuad QuadrangleOfSelection(const RECT& rect);
