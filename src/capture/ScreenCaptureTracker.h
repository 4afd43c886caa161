// The frame of a screen recording on the screen: a four-corner tracker in a
// topmost window over the whole virtual screen whose shape is only the
// frame's band (the 3 pixels around the area) and its handles, so the
// windows beneath stay visible and take their clicks. The user drags the
// handles to size the area and the band to move it; the frame can keep an
// aspect ratio and snap to the standard picture sizes of the capture
// format. While the screen is recorded it shows the band without handles
// and cannot be dragged.
#pragma once

#include "gui/core/QuadrangleTracker.h"
#include "gui/core/SelectionFrame.h"
#include "platform/com/Com.h"

#include <memory>
#include <vector>

// The margin around the recorded area that the frame takes.
constexpr int kScreenTrackerMargin = 3;

class CQuadrangleScreenTracker : public ISelectionFrame {
public:
    // desktop: the window the frame covers (its rectangle); parent: the
    // window that owns the frame, kept in front of it.
    CQuadrangleScreenTracker(HWND desktop, HWND parent);
    virtual ~CQuadrangleScreenTracker();
    CQuadrangleScreenTracker(const CQuadrangleScreenTracker&) = delete;
    CQuadrangleScreenTracker& operator=(const CQuadrangleScreenTracker&) = delete;

    // Corners in the coordinates of the virtual screen.
    void SetQuadrangle(const TrackerQuad& quad, bool show);
    bool GetQuadrangle(TrackerQuad* quad) const { return m_tracker && m_tracker->GetQuadrangle(quad); }
    // The frame with its margin, in virtual-screen coordinates.
    RECT GetInvalidRect() const;
    void SetHandleCursor(int handle, HCURSOR cursor);
    HCURSOR GetHandleCursor(int handle) const;
    void SetReferencePoint(COLORREF handles, COLORREF frame);

    virtual void SetAspectRatio(double aspect);
    void KeepAspectRatio(bool keep) override;
    void SnapToStandardSizes(bool snap) override;
    // The format's standard sizes, margins included.
    virtual void SetVideoSubtype(const GUID& subtype);
    // The band alone, not to be dragged, while the screen is recorded.
    virtual void SetRecordingDisplay();

    double AspectRatio() const override { return m_aspect; }
    bool KeepsAspectRatio() const { return m_keepAspect; }
    bool SnapsToStandardSizes() const { return m_snap; }
    const std::vector<SIZE>& StandardSizes() const { return m_standardSizes; }
    HWND Window() const { return m_window; }
    bool IsShown() const;

    // A drag in the frame window's coordinates, as its mouse messages run it.
    bool BeginDrag(POINT point);
    void DragTo(POINT point);
    void EndDrag(POINT point);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateShape();
    void PaintBand(HDC dc) const;
    // The step of a drag with the ratio kept and the size snapped.
    void AdjustStep(int handle, const TrackerQuad& before, TrackerQuad* now) const;

    HWND m_window = nullptr;
    std::unique_ptr<CQuadrangleTracker> m_tracker;
    double m_aspect = 4.0 / 3.0;
    bool m_keepAspect = true;
    bool m_snap = false;
    bool m_recording = false;
    bool m_shown = false;
    COLORREF m_frameColor = RGB(255, 255, 255);
    std::vector<SIZE> m_standardSizes;
};
