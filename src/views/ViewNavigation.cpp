/*
 * Turns navigation commands into a new window for one of a project's views, and measures step
 * lengths, partly from the time ruler. The marker jumps find a sample position and pass it to
 * CentreOn, which scrolls the current view, while the zooms and CentreViewOnPoint work out a range
 * for the zoom helpers. The four value window commands share WaveTrack for their checks and
 * ApplyValueWindow for the writing. The state lives in the project and its tracks' view records;
 * without a project nothing changes.
 */
#include "views/ViewNavigation.h"

#include "views/DrawingContexts.h"
#include "views/PositionMapping.h"
#include "views/Snapping.h"
#include "views/TimeRuler.h"
#include "views/ViewHitTests.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "model/Markers.h"
#include "model/Queries.h"
#include "model/Sample.h"

#include <algorithm>

namespace {

// The picture zoom shows this many times the picture's length.
constexpr double kPictureZoomFactor = 9;

void CentreOn(ProjektInfo* project, int64_t position)
{
    if (TrackViewRect* view = CurrentTrackView(project))
        ScrollViewToPosition(project, view, position, SCROLL_ALIGN_CENTRE, 0);
}

// Applies the value window of the current view and redraws.
void ApplyValueWindow(ProjektInfo* project, TrackViewRect* view, int64_t top, int64_t bottom)
{
    // Working on a copy keeps the time range as it is. The view has to be the first track's
    // record, as CurrentTrackView returns it: ApplyViewRangeToAllTracks copies from that record to
    // the other tracks, so it must be written before that call.
    TrackViewRect window = *view;
    window.tv_ValueTop = static_cast<int32_t>(top);
    window.tv_ValueBottom = static_cast<int32_t>(bottom);
    SetTrackViewWindow(view, window);
    ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
    RedrawViewsAfterScroll(project);
}

// The first track of a wave project with its current view's record.
SampleInfo* WaveTrack(ProjektInfo* project, TrackViewRect** view)
{
    if (!project || project->pi_Kind == PROJEKT_KIND_VIP)
        return nullptr;
    *view = CurrentTrackView(project);
    // The view is null exactly when the project has no track, so a caller that got a track may use
    // the view unchecked.
    return *view ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
}

} // namespace

double GetTimeStepLength(ProjektInfo* project, int type)
{
    if (!project)
        return 0;
    // Divided as a double because the result need not be whole: a rate of 44100 gives 44.1
    // samples.
    if (type == 1)
        return project->pi_Periods / 1000.0;
    if (type == 2)
        return GetSamplesPerFrameUnit(project);
    const int32_t view = CurrentViewIndex(project);
    TrackViewRect* record = FirstTrackView(project, view);
    // The DC is taken only for the types that need the ruler, so an unknown type leaves below with
    // nothing to release.
    CDC* dc = record && type >= 3 && type <= 6 ? GetViewDC(project, view) : nullptr;
    if (!dc)
        return 0;
    const RulerTickSteps steps = CalcRulerTickSteps(dc, project, *record, 0);
    ReleaseViewDC(project, view, dc);
    const double label = steps.label.step > 0 ? steps.label.step : 0;
    switch (type) {
    case 3: return steps.finest.step > 0 ? steps.finest.step : 0;
    case 4: return label / 100;
    case 5: return label;
    // Only type 6 arrives here, as the other types outside 3 to 5 found no DC.
    default: return steps.finer.step > 0 ? steps.finer.step : label;
    }
}

void ScrollViewToPreviousMarker(ProjektInfo* project, int filter)
{
    if (TrackViewRect* view = CurrentTrackView(project)) {
        const int64_t centre = ViewCentre(*view);
        // The distance counts from the view's centre, not from the play cursor, so after a jump
        // has centred a marker the next one goes on from there.
        CentreOn(project, centre - DistanceToPrevMarker(project, static_cast<int32_t>(centre), filter));
    }
}

void ScrollViewToNextMarker(ProjektInfo* project, int filter)
{
    if (TrackViewRect* view = CurrentTrackView(project)) {
        const int64_t centre = ViewCentre(*view);
        CentreOn(project, centre + DistanceToNextMarker(project, static_cast<int32_t>(centre), filter));
    }
}

void ScrollViewToStartMarker(ProjektInfo* project)
{
    const MarkerListEntry* last = nullptr;
    // The walk has no early exit, so with several START markers the last in list order wins,
    // whatever their positions.
    if (project)
        for (MarkerListEntry* marker : ListWalk<MarkerListEntry>(&project->pi_CursorList))
            if (marker->mle_Type == MARKER_START)
                last = marker;
    if (last)
        CentreOn(project, last->mle_StartSample);
}

void ScrollViewToEndMarker(ProjektInfo* project)
{
    if (const MarkerListEntry* end = project ? FindEndMarker(project) : nullptr)
        CentreOn(project, end->mle_StartSample);
}

void ZoomToUsedLength(ProjektInfo* project, bool redraw)
{
    // Without a project the length is 0, so the test below also guards the project accesses in the
    // call.
    const int32_t used = project ? GetProjektEnd(project, true) : 0;
    if (used > 0)
        SetViewTrackWindowAndRange(project, CurrentViewIndex(project), 0, used,
                                   project->pi_FirstVisibleTrack[CurrentViewIndex(project)],
                                   project->pi_EndVisibleTrack[CurrentViewIndex(project)], redraw);
}

void ZoomToFirstPicture(ProjektInfo* project)
{
    // The rate is checked first because it is the divisor of the milliseconds below.
    const PlayListEntry* picture = project && project->pi_Periods > 0 ? FindFirstPictureObject(project) : nullptr;
    if (!picture)
        return;
    const double length = static_cast<double>(picture->ple_EndZeit) - picture->ple_StartZeit;
    // A picture of 96000 samples at a rate of 48000 lasts 2 seconds; times nine this gives 18000
    // milliseconds, passed on as 18 seconds.
    const double milliseconds = length * kPictureZoomFactor * 1000 / project->pi_Periods;
    ZoomToSeconds(project, milliseconds * 0.001, true);
}

bool CentreViewOnPoint(const ViewPointRequest& request)
{
    ProjektInfo* project = request.project;
    const int32_t target = request.targetView, source = request.sourceView;
    if (!project || target < 0 || target > 2 || source < 0 || source > 2)
        return false;
    // The end track is exclusive, so the difference is the number of rows shown; a negative one
    // counts as a single row.
    int32_t rows = project->pi_EndVisibleTrack[target] - project->pi_FirstVisibleTrack[target];
    if (rows < 0)
        rows = 1;
    SampleInfo* track = nullptr;
    const int32_t index = rows % 2 == 0
                              ? FindTrackByTop(project, source, request.point.y, &track)
                              : FindNearestTrack(project, source, request.point.x, request.point.y, &track, nullptr);
    const TrackViewRect* shown = FirstTrackView(project, target);
    if (index < 0 || !track || !shown)
        return false;
    const int64_t length = int64_t{shown->tv_LastPos} - shown->tv_FirstPos;
    const int64_t at = PixelToSample(&track->si_Views[source], request.point.x);
    // The outer maximum comes last so that 0 wins when the project is shorter than the window.
    // With a length of 1000, a point at 200 would start at -300 and is moved to 0, which keeps the
    // window's length.
    const int64_t start = std::max<int64_t>(0, std::min<int64_t>(at - length / 2, project->pi_Size - length));
    const int32_t count = project->pi_SampleInfoCount;
    // Puts the picked track in the middle row, held inside the track list. With 4 rows and 8
    // tracks, index 5 shows tracks 3 to 6; index 7 would start at 5 but is held at 4, so the last
    // row is track 7.
    const int32_t first = std::max(0, std::min(index - rows / 2, count - rows));
    return SetViewTrackWindowAndRange(project, target, static_cast<int32_t>(start),
                                      static_cast<int32_t>(std::min<int64_t>(start + length, kMaxViewPosition)), first,
                                      first + rows, true);
}

void ScrollWaveWindowUp(ProjektInfo* project)
{
    TrackViewRect* view = nullptr;
    const SampleInfo* track = WaveTrack(project, &view);
    if (!track)
        return;
    // The sums are made in 64 bits, since a bound plus the height can leave the 32-bit range
    // before it is compared.
    const int64_t top = view->tv_ValueTop, height = top - view->tv_ValueBottom;
    // Moves by a whole height, so the old top becomes the new bottom. A window of 100 to -100
    // under a maximum of 250 would reach 300, so it is placed at 250 to 50 with its height
    // unchanged.
    if (top + height < track->si_MaxValue)
        ApplyValueWindow(project, view, top + height, top);
    else
        ApplyValueWindow(project, view, track->si_MaxValue, int64_t{track->si_MaxValue} - height);
}

void ScrollWaveWindowDown(ProjektInfo* project)
{
    TrackViewRect* view = nullptr;
    const SampleInfo* track = WaveTrack(project, &view);
    if (!track)
        return;
    const int64_t bottom = view->tv_ValueBottom, height = view->tv_ValueTop - bottom;
    // The mirror of scrolling up: with a minimum of -250, a window of 100 to -100 would reach -300
    // and is placed at -50 to -250 instead.
    if (bottom - height > track->si_MinValue)
        ApplyValueWindow(project, view, bottom, bottom - height);
    else
        ApplyValueWindow(project, view, int64_t{track->si_MinValue} + height, track->si_MinValue);
}

void ZoomWaveWindowIn(ProjektInfo* project)
{
    TrackViewRect* view = nullptr;
    if (!WaveTrack(project, &view))
        return;
    // Taking a quarter off both sides halves the height: 1000 to -1000 becomes 500 to -500. Below
    // a height of 4 the division gives 0 and the window stays, so zooming in cannot collapse it.
    const int64_t quarter = (int64_t{view->tv_ValueTop} - view->tv_ValueBottom) / 4;
    if (quarter > 0)
        ApplyValueWindow(project, view, view->tv_ValueTop - quarter, view->tv_ValueBottom + quarter);
}

void ZoomWaveWindowOut(ProjektInfo* project)
{
    TrackViewRect* view = nullptr;
    const SampleInfo* track = WaveTrack(project, &view);
    if (!track)
        return;
    const int64_t half = (int64_t{view->tv_ValueTop} - view->tv_ValueBottom) / 2;
    // Doubles the height, undoing one zoom in unless a bound is met. The sides are limited
    // separately, so a window resting on one bound still grows at the other.
    ApplyValueWindow(project, view, std::min<int64_t>(view->tv_ValueTop + half, track->si_MaxValue),
                     std::max<int64_t>(view->tv_ValueBottom - half, track->si_MinValue));
}
