/*
 * Tests the mouse against the time ruler by walking the label positions from the first one shown
 * and comparing distances in pixels, until a label lies past the strip's end or the limit is
 * reached.
 */
#include "views/RulerLabels.h"

#include "views/ArrangerHitTests.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewWindows.h"

#include <cstdlib>

bool IsNearRulerLabel(CDC* dc, ProjektInfo* project, int32_t x, int32_t y, int32_t pixels)
{
    const TrackViewRect* strip = project ? FirstTrackView(project, project->pi_ActiveView) : nullptr;
    if (!strip || !PtInRectInclusive(GetRulerRect(project, *strip, 0), x, y))
        return false;
    const RulerStep labels = CalcRulerLabelStep(dc, project, *strip, 0);
    // Without a positive step the loop would never move past the first label.
    if (labels.step <= 0)
        return false;
    for (int32_t i = 0; i < kGrabbableRulerLabels; ++i) {
        const double position = labels.first + i * labels.step;
        if (position > strip->tv_LastPos)
            break;
        if (std::abs(SampleToViewX(static_cast<int32_t>(position), *strip, project) - x) <= pixels)
            return true;
    }
    return false;
}
