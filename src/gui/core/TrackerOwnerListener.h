// The listener side of a preview monitor's quadrangle tracker: the monitor
// (the tracker owner) reports finished and running drags, its size, a click
// beside the quadrangle and key presses to the pages that edit geometry,
// and tells them when it goes away. The video monitor's tracker owner is
// found through GetVideoMonitorTrackerOwner while the monitor exists.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

class CTrackerOwnerListenerAccu;

// Corners top-left, top-right, bottom-right, bottom-left in the monitor's
// client coordinates.
struct TrackerQuad {
    POINT p[4];
};

class CTrackerOwnerListener {
public:
    virtual ~CTrackerOwnerListener() = default;
    virtual void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad& /*old*/, const TrackerQuad& /*now*/,
                                   int /*value*/)
    {
    }
    // A drag step of handle 0 to 8 (-1 for none) from the old to the new
    // quadrangle; the listener may replace the new one with what the tracker
    // is to show, and answers whether it handled the step.
    virtual bool QuadrangleTracking(CTrackerOwnerListenerAccu*, int /*handle*/, const TrackerQuad& /*old*/,
                                    TrackerQuad* /*now*/)
    {
        return false;
    }
    virtual void MonitorResized(CTrackerOwnerListenerAccu*, int /*cx*/, int /*cy*/) {}
    virtual void TrackerOwnerGone() {}
    // The point as the monitor saw it, with the client rectangle of the
    // monitor's picture window.
    virtual void ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT /*point*/, const RECT& /*client*/) {}
    virtual void KeyPressed(CTrackerOwnerListenerAccu*, UINT /*key*/, bool* /*handled*/) {}
};

class CTrackerOwnerListenerAccu : public CListenerAccu<CTrackerOwnerListener> {
public:
    ~CTrackerOwnerListenerAccu() override;

    void FireQuadrangleChanged(const TrackerQuad& old, const TrackerQuad& now, int value);
    // True when a listener handled the step; now holds what it made of it.
    bool FireQuadrangleTracking(int handle, const TrackerQuad& old, TrackerQuad* now);
    void FireMonitorResized(int cx, int cy);
    void FireClickBesideQuadrangle(POINT point, const RECT& client);
    // True when a listener took the key.
    bool FireKeyPressed(UINT key);

    // What the monitor does for its listeners; nothing without a tracker.
    virtual void SetTrackerQuad(const TrackerQuad&, bool /*redraw*/) {}
    // Answers the previous mode.
    virtual int SetTrackerMode(int) { return 0; }
    // Bit 0 lets the user draw rectangles on the picture, each reported
    // finished through QuadrangleChanged; 0 stops it. Answers the previous flags.
    virtual int SetTrackerFlags(int) { return 0; }
    // False when the monitor cannot tell where its picture lies.
    virtual bool GetTrackerMonitorRect(RECT*) { return false; }
    // False when the monitor cannot tell the quadrangle it shows.
    virtual bool GetTrackerQuad(TrackerQuad*) { return false; }
    // The window the monitor draws its picture into; null without one.
    virtual HWND GetTrackerPictureWindow() { return nullptr; }
};

// The owner of a quadrangle tracker, as the monitor's own code drives it;
// the base answers neutrally.
class CTrackerOwnerBase {
public:
    virtual ~CTrackerOwnerBase() = default;
    // Bits of the tracker state.
    static constexpr int NEW_QUADRANGLE = 1, HANDLES_ACTIVE = 2, NEW_FROM_INSIDE = 4, NEW_QUADRANGLE_CURSOR = 8,
                         NO_CURSOR_FEEDBACK = 16;
    // 0 removes the tracker; answers the state before.
    virtual int SetTrackerState(int) { return 0; }
    // Minimum width, minimum height, handle flags and the frame's colour.
    virtual bool SetTrackerParams(const int*) { return false; }
    virtual void SetQuadrangle(const POINT*, bool /*show*/) {}
    virtual bool GetQuadrangle(TrackerQuad*) { return false; }
    virtual bool GetOwnerClientRect(RECT*) { return false; }
};

// The video monitor registers its tracker owner while it exists; null
// without a monitor.
CTrackerOwnerListenerAccu* GetVideoMonitorTrackerOwner();
void SetVideoMonitorTrackerOwner(CTrackerOwnerListenerAccu* owner);
