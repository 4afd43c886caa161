/*
 * Maps a point of the source view to a track index and a sample, then gives the target view a
 * window of unchanged size around them, pushed back inside the project where it would stick out.
 */
#include "views/ViewCentring.h"

#include "views/PositionMapping.h"
#include "views/ViewHitTests.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "model/records/ModelRecords.h"

#include <algorithm>

bool CentreViewOnPoint(ProjektInfo* project, int32_t targetView, POINT point, int32_t sourceView)
{
    if (!project || targetView < 0 || targetView > 2 || sourceView < 0 || sourceView > 2)
        return false;
    const TrackViewRect* target = FirstTrackView(project, targetView);
    if (!target)
        return false;
    const int32_t rows = std::max(project->pi_EndVisibleTrack[targetView] - project->pi_FirstVisibleTrack[targetView],
                                  1);
    // An even number of rows puts the track's top in the middle, an odd one the track itself.
    SampleInfo* track = nullptr;
    const int32_t index = rows % 2 == 0 ? FindTrackByTop(project, sourceView, point.y, &track)
                                        : FindNearestTrack(project, sourceView, point.x, point.y, &track, nullptr);
    if (index < 0 || !track)
        return false;
    const int32_t length = target->tv_LastPos - target->tv_FirstPos;
    // With a length of 1000 and sample 300 under the point the start would be -200 and becomes 0.
    // The inner max keeps the upper limit from falling below 0 when the view is longer than the
    // project.
    const int32_t start = std::clamp(PixelToSample(&track->si_Views[sourceView], point.x) - length / 2, 0,
                                     std::max(project->pi_Size - length, 0));
    // With 4 rows and index 1 the first row would be -1 and becomes 0.
    const int32_t first = std::clamp(index - rows / 2, 0, std::max(project->pi_SampleInfoCount - rows, 0));
    return SetViewTrackWindowAndRange(project, targetView, start, start + length, first, first + rows, true);
}
