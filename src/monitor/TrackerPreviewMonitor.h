// A preview monitor with a quadrangle tracker over its picture and a point
// pick mode. The tracker state says what a drag on the picture does: draw a
// new quadrangle, drag the handles of the shown one, or both. Each drag step
// and each finished quadrangle goes to the owner listeners (the effect
// pages), a click beside the quadrangle too; a finished quadrangle also
// sends WM_TRACKER_FINISHED to the parent, a pick WM_TRACKER_RELEASED and
// the point to the pipette listeners.
#pragma once

#include "gui/core/PipetteOwnerListener.h"
#include "gui/core/QuadrangleTracker.h"
#include "gui/core/TrackerOwnerListener.h"
#include "monitor/PreviewMonitor.h"

#include <memory>

// The tracker monitor's reports: a gesture ended; the pick button was released.
constexpr UINT WM_TRACKER_FINISHED = 1824, WM_TRACKER_RELEASED = 1825;

class CTrackerPreviewMonitor : public CPreviewMonitor,
                               public CTrackerOwnerListenerAccu,
                               public CTrackerOwnerBase,
                               public CPipetteOwnerListenerAccu {
public:
    explicit CTrackerPreviewMonitor(uint32_t activateFlags = 0);
    ~CTrackerPreviewMonitor() override;

    int SetTrackerState(int state) override;
    bool SetTrackerParams(const int* params) override;
    // In the monitor's client coordinates; the tracker keeps its frame a
    // pixel inside.
    void SetQuadrangle(const POINT* points, bool show) override;
    bool GetQuadrangle(TrackerQuad* quad) override;
    bool GetOwnerClientRect(RECT* rect) override;

    // What the effect pages ask for.
    void SetTrackerQuad(const TrackerQuad& quad, bool redraw) override;
    int SetTrackerMode(int mode) override;
    // Any rectangle tool ends the pick mode.
    int SetTrackerFlags(int flags) override;
    bool GetTrackerMonitorRect(RECT* rect) override { return GetOwnerClientRect(rect); }
    bool GetTrackerQuad(TrackerQuad* quad) override { return GetQuadrangle(quad); }
    HWND GetTrackerPictureWindow() override { return m_hWnd; }
    // On ends the tracker; off gives the arrow cursor back.
    void SetPipetteOn(bool on) override;
    // The pick cursor over the picture; off gives the arrow cursor back.
    void SetPickCursor(bool on);

    POINT GetLastPickPoint() const { return m_lastPick; }
    // Leaves the output alone when the tracker holds no quadrangle.
    bool GetTrackerBounds(RECT* bounds);
    // The ratio new quadrangles keep, also for a tracker made later; -1
    // frees it. Answers the ratio before.
    double SetTrackerAspectRatio(double aspect);
    bool IsTracking() const { return m_tracker && m_tracker->IsTracking(); }
    // True when a listener used the key.
    bool HandleKey(UINT key) { return FireKeyPressed(key); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A drag may start a new quadrangle even outside the tracker state.
    virtual bool NewQuadrangleWanted() const { return false; }
    virtual bool IsTrackingLocked() const { return false; }

private:
    void CreateTracker();
    void ApplyTrackerParams();
    void OnLeftButtonDown(POINT point);
    void OnLeftButtonUp(POINT point);
    void OnMouseMove(POINT point);
    void ShowHandleCursor(int hit) const;

    std::unique_ptr<CQuadrangleTracker> m_tracker;
    // Minimum width, minimum height, handle flags, frame colour.
    int m_params[4]{};
    int m_state = 0;
    bool m_newAllowed = false, m_handlesActive = false, m_newFromInside = false, m_newCursor = false,
         m_noCursorFeedback = false;
    double m_fixedAspect = -1.0;
    int m_pickMode = 0;
    bool m_pickCursor = false;
    POINT m_lastPick{0, 0};

    // The gesture under way: the handle pressed, the quadrangle before.
    int m_pressHit = TRACKER_HIT_NONE;
    bool m_trackingNew = false;
    bool m_toolGesture = false;
    bool m_hadQuad = false;
    TrackerQuad m_pressQuad{};
};
