// The video monitor as the pages see it: a tracker and pipette owner whose
// picture is 280 x 140, noting what the pages switch on, and drawing
// rectangles as the user would.
#pragma once

#include "gui/core/PipetteOwnerListener.h"
#include "gui/core/TrackerOwnerListener.h"

#include <utility>

struct FakeVideoMonitor : CTrackerOwnerListenerAccu, CPipetteOwnerListenerAccu {
    FakeVideoMonitor() { SetVideoMonitorTrackerOwner(this); }
    int SetTrackerFlags(int f) override { return std::exchange(flags, f); }
    bool GetTrackerMonitorRect(RECT* rect) override
    {
        *rect = RECT{0, 0, 280, 140};
        return true;
    }
    void SetPipetteOn(bool on) override { pipette = on; }
    void Draw(RECT r)
    {
        const TrackerQuad quad{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
        FireQuadrangleChanged(quad, quad, 0);
    }
    int flags = 0;
    bool pipette = false;
};
