// The video monitor's preview as a tracker owner that records what it is
// shown, as the tracker holds it (a pixel inside), and keeps its tracker mode.
#pragma once

#include "gui/core/QuadrangleTracker.h"
#include "gui/core/TrackerOwnerListener.h"

#include <vector>

// A monitor whose picture is 320 x 180 at its top-left: half the frame.
class RecordingMonitor : public CTrackerOwnerListenerAccu {
public:
    void SetTrackerQuad(const TrackerQuad& quad, bool) override { shown.push_back(DeflateQuadrangle(quad, 1, 1)); }
    int SetTrackerMode(int m) override
    {
        const int previous = mode;
        mode = m;
        return previous;
    }
    bool GetTrackerMonitorRect(RECT* rect) override
    {
        *rect = RECT{0, 0, 320, 180};
        return true;
    }
    bool GetTrackerQuad(TrackerQuad* quad) override
    {
        if (shown.empty())
            return false;
        *quad = InflateQuadrangle(shown.back(), 1, 1);
        return true;
    }
    std::vector<TrackerQuad> shown;
    int mode = 7;
};
