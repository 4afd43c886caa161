/*
 * Passes a monitor's events to its listeners and keeps the process-wide pointer to the video
 * monitor's tracker owner. Each Fire method walks the listeners with a callback whose result tells
 * whether to go on. The pointer owns nothing; the destructor clears it only if it still names the
 * dying object.
 */
#include "gui/core/TrackerOwnerListener.h"

namespace {

CTrackerOwnerListenerAccu*& VideoMonitorTrackerOwner()
{
    static CTrackerOwnerListenerAccu* owner = nullptr;
    return owner;
}

} // namespace

CTrackerOwnerListenerAccu::~CTrackerOwnerListenerAccu()
{
    if (VideoMonitorTrackerOwner() == this)
        VideoMonitorTrackerOwner() = nullptr;
    // The derived part of the monitor is already destroyed here, so virtual calls back to this
    // object reach the base versions.
    Walk([](CTrackerOwnerListener* l) {
        l->TrackerOwnerGone();
        return true;
    });
}

void CTrackerOwnerListenerAccu::FireQuadrangleChanged(const TrackerQuad& old, const TrackerQuad& now, int value)
{
    Walk([&](CTrackerOwnerListener* l) {
        l->QuadrangleChanged(this, old, now, value);
        return true;
    });
}

bool CTrackerOwnerListenerAccu::FireQuadrangleTracking(int handle, const TrackerQuad& old, TrackerQuad* now)
{
    bool handled = false;
    Walk([&](CTrackerOwnerListener* l) {
        // The call stands left of the || so that each listener runs even after an earlier one
        // handled the step, and sees the earlier changes to now.
        handled = l->QuadrangleTracking(this, handle, old, now) || handled;
        return true;
    });
    return handled;
}

void CTrackerOwnerListenerAccu::FireMonitorResized(int cx, int cy)
{
    Walk([&](CTrackerOwnerListener* l) {
        l->MonitorResized(this, cx, cy);
        return true;
    });
}

void CTrackerOwnerListenerAccu::FireClickBesideQuadrangle(POINT point, const RECT& client)
{
    Walk([&](CTrackerOwnerListener* l) {
        l->ClickBesideQuadrangle(this, point, client);
        return true;
    });
}

bool CTrackerOwnerListenerAccu::FireKeyPressed(UINT key)
{
    bool handled = false;
    Walk([&](CTrackerOwnerListener* l) {
        l->KeyPressed(this, key, &handled);
        return !handled;
    });
    return handled;
}

CTrackerOwnerListenerAccu* GetVideoMonitorTrackerOwner() { return VideoMonitorTrackerOwner(); }

void SetVideoMonitorTrackerOwner(CTrackerOwnerListenerAccu* owner) { VideoMonitorTrackerOwner() = owner; }
