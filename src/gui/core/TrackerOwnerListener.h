// The listener side of a preview monitor's quadrangle tracker: the monitor
// (the tracker owner) reports finished and running drags, its size, a click
// beside the quadrangle and key presses to the pages that edit geometry,
// and tells them when it goes away. The video monitor's tracker owner is
// found through GetVideoMonitorTrackerOwner while the monitor exists.
#pragma once

#include "gui/core/ListenerAccu.h"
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
    // Handle 0 to 8 while a handle is dragged, -1 for none.
    virtual void QuadrangleTracking(CTrackerOwnerListenerAccu*, int /*handle*/, int, int, int) {}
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
    void FireQuadrangleTracking(int handle, int a, int b, int c);
    void FireMonitorResized(int cx, int cy);
    void FireClickBesideQuadrangle(POINT point, const RECT& client);
    // True when a listener took the key.
    bool FireKeyPressed(UINT key);
};

// The video monitor registers its tracker owner while it exists; null
// without a monitor.
CTrackerOwnerListenerAccu* GetVideoMonitorTrackerOwner();
void SetVideoMonitorTrackerOwner(CTrackerOwnerListenerAccu* owner);
