/*
 * Moves and resizes the time window of a view and chooses its visible rows. Time operations work
 * out a start and an end in 64 bits, fit them to the project length, store them in the first
 * track's record, have them copied to the other tracks and then redraw; the store comes first
 * because the redraw is given nothing but the project. Scrolls keep the window's length and mostly
 * pass through ScrollViewToPosition, where the project's drawing interface or the storyboard may
 * take over. Row operations change the view's first and end row in the project, or hand over to
 * the wave window functions.
 */
#include "views/ViewZoom.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingDriver.h"
#include "views/PositionMapping.h"
#include "views/RedrawMarks.h"
#include "views/ViewGadgets.h"
#include "views/ViewHitTests.h"
#include "views/ViewModes.h"
#include "views/ViewNavigation.h"
#include "views/ViewWindows.h"

#include "core/Rounding.h"
#include "core/UiSink.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/Queries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT IDS_MAX_ZOOM = 381;

// One flag for all projects. ScrollViewToPosition raises it before it knows whether the window
// will move, so a raised flag does not prove that a window differs.
bool g_viewsChanged = false;

void ShowMaxZoom() { ShowMessageId(IDS_MAX_ZOOM, 0); }

// Any kind but PROJEKT_KIND_VIP takes the wave branches, so a newly added kind would too.
bool IsWaveProject(const ProjektInfo* project) { return project->pi_Kind != PROJEKT_KIND_VIP; }

// Stores [start, end] in the current view and copies it to every track.
void ApplyWindow(ProjektInfo* project, TrackViewRect* view, int64_t start, int64_t end)
{
    // The values must fit 32 bits by now. Callers get there by bounding the end with pi_Size or by
    // passing it through SetProjectLength first.
    view->tv_FirstPos = static_cast<int32_t>(start);
    view->tv_LastPos = static_cast<int32_t>(end);
    // The copy below starts from the first track's record, which would compare equal with itself,
    // so the mark is set here. `view` therefore has to be that record, of the current view.
    view->tv_Flags |= TV_STATE_REDRAW;
    ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
}

// An end past the project: a wave project pulls the window back, an
// arrangement grows. False when the growth is refused.
bool FitEnd(ProjektInfo* project, int64_t* start, int64_t* end, bool mayGrow)
{
    if (*end <= project->pi_Size)
        return true;
    if (IsWaveProject(project) || !mayGrow) {
        // The length is kept while it fits: in a project of 1000, a window from 800 to 1200
        // becomes 600 to 1000. A window longer than the project starts at 0 and comes out shorter.
        const int64_t length = *end - *start;
        *end = project->pi_Size;
        *start = std::max<int64_t>(0, *end - length);
        return true;
    }
    // The window stays as asked and the project grows to its end; after a refusal neither has
    // changed.
    return SetProjectLength(project, *end);
}

void ScrollCurrentView(ProjektInfo* project, int64_t position, int alignment, uint32_t flags)
{
    if (project)
        ScrollViewToPosition(project, CurrentTrackView(project), position, alignment, flags);
}

} // namespace

// Only the upper limit is checked and a shorter length is accepted as well, so the callers here
// compare with pi_Size before they call.
bool SetProjectLength(ProjektInfo* project, int64_t length)
{
    if (length > kMaxViewPosition) {
        ShowMaxZoom();
        return false;
    }
    project->pi_Size = static_cast<int32_t>(length);
    UpdateProjectInfoTexts(project);
    return true;
}

// Keeps the window's length and moves its start; the alignment says which point of the window is
// to stand at `position`.
void ScrollViewToPosition(ProjektInfo* project, TrackViewRect* view, int64_t position, int alignment, uint32_t flags)
{
    if (!project || !view)
        return;
    g_viewsChanged = true;
    // A result of 0 or more means the interface has done the scroll: nothing below runs, neither
    // the copy to the other tracks nor the redraw. A negative result goes on as if there were no
    // interface.
    if (IProjectViewDrawing* drawing = QueryProjectViewInterface(project);
        drawing && drawing->ScrollViewToPosition(view, position, alignment, flags) >= 0)
        return;
    if (GetViewModeFlags(project) & VM_SLIDES) {
        // The position is clamped before it is narrowed to 32 bits, since callers may pass values
        // below 0, as ScrollViewToStart does with -1.
        ScrollStoryboardToPosition(static_cast<int32_t>(std::clamp<int64_t>(position, 0, kMaxViewPosition)), project,
                                   CurrentViewIndex(project) + 3, view, alignment);
        return;
    }
    const int64_t length = int64_t{view->tv_LastPos} - view->tv_FirstPos;
    int64_t start = view->tv_FirstPos;
    // For a window of 800 and position 1000 the start becomes 1000 (left), 600 (centre), 200
    // (right) or 900 (eighth). An unknown alignment keeps the present start.
    switch (alignment) {
    case SCROLL_ALIGN_LEFT: start = position; break;
    case SCROLL_ALIGN_CENTRE: start = position - length / 2; break;
    case SCROLL_ALIGN_RIGHT: start = position - length; break;
    case SCROLL_ALIGN_EIGHTH: start = position - length / 8; break;
    default: break;
    }
    // Raised to 0 before the end is derived from it, so a window pushed against the project start
    // keeps its full length.
    start = std::max<int64_t>(start, 0);
    int64_t end = start + length;
    // Has to come before FitEnd: a refusal there goes through SetProjectLength, which shows the
    // message whether or not a recording is running.
    if (end > project->pi_Size && !IsWaveProject(project) && (flags & SCROLL_MAY_GROW) &&
        length + position > kMaxViewPosition) {
        // A DVB recording running in the recorder is reset rather than stopped by the message.
        TvRecorderServices& recorder = GetTvRecorderServices();
        if (recorder.GetRecorderWindow() && recorder.IsDvbRecordingRunning())
            recorder.ScheduleRecorderReset();
        else
            ShowMaxZoom();
        return;
    }
    if (!FitEnd(project, &start, &end, flags & SCROLL_MAY_GROW))
        return;
    view->tv_FirstPos = static_cast<int32_t>(start);
    view->tv_LastPos = static_cast<int32_t>(end);
    view->tv_Flags |= TV_STATE_REDRAW;
    // The copy reads the first track's record of the current view, not `view`. A caller with
    // another track's record of that view needs SCROLL_NO_APPLY, or the copy puts the first
    // track's window over it.
    if (!(flags & SCROLL_NO_APPLY))
        ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
    if (!(flags & SCROLL_NO_REDRAW))
        RedrawViewsAfterScroll(project);
}

// The scroll raises -1 to 0 itself, but the project's drawing interface receives the -1 as it is.
void ScrollViewToStart(ProjektInfo* project) { ScrollCurrentView(project, -1, SCROLL_ALIGN_LEFT, 0); }

void ScrollViewToProjectEnd(ProjektInfo* project)
{
    if (project)
        ScrollCurrentView(project, project->pi_Size, SCROLL_ALIGN_RIGHT, 0);
}

void ScrollViewByPercent(ProjektInfo* project, double percent, uint32_t flags)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    // The storyboard scroll takes the rounded percentage itself, not a distance in samples. It
    // does not pass through ScrollViewToPosition, so the copy and the redraw are done here.
    if (GetViewModeFlags(project) & VM_SLIDES) {
        ScrollStoryboardByPercent(RoundToLong(percent, 0.5), project, CurrentViewIndex(project) + 3, view);
        ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
        if (!(flags & SCROLL_NO_REDRAW))
            RedrawViewsAfterScroll(project);
        return;
    }
    // The percentage is one of the window's length: in a window of 800, 50 moves it by 400 and
    // -100 by 800 back.
    const LONG step = RoundToLong(percent * 0.01 * (int64_t{view->tv_LastPos} - view->tv_FirstPos), 0.5);
    ScrollViewToPosition(project, view, int64_t{view->tv_FirstPos} + step, SCROLL_ALIGN_LEFT, flags);
}

void ScrollViewPageBack(ProjektInfo* project) { ScrollViewByPercent(project, -100, 0); }
void ScrollViewHalfPageBack(ProjektInfo* project) { ScrollViewByPercent(project, -50, 0); }
// Steps forward may lengthen an arrangement: a window from 600 to 1000 in a project of 1000 goes a
// page on to 1000 to 1400, and the project becomes 1400 long. A wave project stops at its end.
void ScrollViewHalfPageForward(ProjektInfo* project) { ScrollViewByPercent(project, 50, SCROLL_MAY_GROW); }
void ScrollViewPageForward(ProjektInfo* project) { ScrollViewByPercent(project, 100, SCROLL_MAY_GROW); }

namespace {

} // namespace

void ScrollViewToPreviousObjectEdge(ProjektInfo* project)
{
    // The search starts from the middle of the view, not from the cursor. The edge found becomes
    // the new middle, so the next call goes on from there, unless the project start holds the
    // window back.
    if (TrackViewRect* view = project ? CurrentTrackView(project) : nullptr) {
        const int64_t centre = ViewCentre(*view);
        ScrollCurrentView(project, centre - DistanceToPrevObjectEdge(project, static_cast<int32_t>(centre)),
                          SCROLL_ALIGN_CENTRE, 0);
    }
}

void ScrollViewToNextObjectEdge(ProjektInfo* project)
{
    if (TrackViewRect* view = project ? CurrentTrackView(project) : nullptr) {
        const int64_t centre = ViewCentre(*view);
        ScrollCurrentView(project, centre + DistanceToNextObjectEdge(project, static_cast<int32_t>(centre)),
                          SCROLL_ALIGN_CENTRE, 0);
    }
}

void ZoomToOneSamplePerPixel(ProjektInfo* project)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    // The width in pixels is added as a number of samples: a view 800 wide starting at 5000 ends
    // at 5800. Near the project end the window is cut, and a sample then takes more than one
    // pixel.
    ApplyWindow(project, view, view->tv_FirstPos,
                std::min<int64_t>(int64_t{view->tv_FirstPos} + view->tv_Width, project->pi_Size));
    RedrawViewsAfterScroll(project);
}

// Halves the window's length. Where it lands depends on which ends of the cursor range are in
// sight. Without `redraw` the window is stored and copied, but drawing is left to the caller.
void ZoomInAtCursor(ProjektInfo* project, bool redraw)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    const int64_t start = view->tv_FirstPos, end = view->tv_LastPos, length = end - start;
    const int64_t half = length / 2, quarter = length / 4;
    const int64_t cursor = project->RangeInfo.ri_Left, other = project->RangeInfo.ri_Right;
    // Two limits stop the zoom: a window of 7 or less, and one whose length times three is below
    // the width in pixels. A view 900 wide still zooms in at a length of 300, but not at 299.
    if (length <= 7 || length * 3 < view->tv_Width)
        return;
    int64_t from, to;
    const auto around = [&](int64_t centre) {
        from = centre - quarter;
        to = centre + quarter;
    };
    const bool cursorOutside = cursor < start || cursor > end;
    if (cursor == other) {
        // A cursor without a range, out of sight or right on an edge, is ignored and the view's
        // middle is kept: 1000 to 1800 becomes 1200 to 1600. With the cursor inside, at 1300, the
        // result is 1100 to 1500.
        if (start >= cursor || other >= end) {
            from = start + quarter;
            to = end - quarter;
        } else {
            around(cursor);
        }
    } else if (other > start && other < end) {
        // The right end of the range is in sight here. It becomes the middle when the left end is
        // hidden before the window; a left end past the window starts the new one, and one in
        // sight is its middle.
        if (cursor < start)
            around(other);
        else if (cursor > end) {
            from = cursor;
            to = cursor + half;
        } else
            around(cursor);
    } else if (cursorOutside) {
        // With no end in sight the new window begins at the left end of the range.
        from = cursor;
        to = cursor + half;
    } else {
        around(cursor);
    }
    // At the borders the window is shifted rather than cut, to keep half the old length. From 0 to
    // 800 with the cursor at 50, the result -150 to 250 becomes 0 to 400.
    if (from < 0) {
        from = 0;
        to = half;
    } else if (to > project->pi_Size) {
        to = project->pi_Size;
        from = std::max<int64_t>(0, to - half);
    }
    ApplyWindow(project, view, from, to);
    if (redraw)
        DrawAllViewsFastThenSlow(project);
}

void ZoomOutAtCenter(ProjektInfo* project, bool redraw)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    int64_t start = view->tv_FirstPos, end = view->tv_LastPos;
    const int64_t half = (end - start) / 2;
    // Tested before anything is changed. Length cut off at 0 is not yet counted; an arrangement's
    // final end is tested again in SetProjectLength.
    if ((end - start) * 0.5 + end > kMaxViewPosition) {
        ShowMaxZoom();
        return;
    }
    start -= half;
    // What does not fit before 0 is added at the end, so the length still doubles: 100 to 500
    // would start at -100 and becomes 0 to 800.
    const int64_t shortfall = start < 0 ? -start : 0;
    start = std::max<int64_t>(start, 0);
    end += half + shortfall;
    if (end > project->pi_Size) {
        // A wave project's window is cut at the end and its start stays, so it may grow to less
        // than double.
        if (IsWaveProject(project))
            end = project->pi_Size;
        else if (!SetProjectLength(project, end))
            return;
    }
    ApplyWindow(project, view, start, end);
    if (redraw)
        DrawAllViewsFastThenSlow(project);
}

void ZoomToLength(ProjektInfo* project, TrackViewRect* view, int64_t length, int64_t centre, bool redraw)
{
    if (!project || !view || length <= 0)
        return;
    int64_t start, end;
    if (length > project->pi_Size) {
        if (!SetProjectLength(project, length))
            return;
        start = 0;
        end = length;
    } else {
        // A centre out of sight is replaced by the view's middle, so ZoomToLengthAtCursor zooms
        // around the cursor only while the view shows it.
        if (centre < view->tv_FirstPos || centre > view->tv_LastPos)
            centre = ViewCentre(*view);
        start = centre - length / 2;
        end = centre + length / 2;
        // The length fits the project here, so shifting is enough: length 400 around 900 in a
        // project of 1000 gives 700 to 1100, moved to 600 to 1000.
        if (start < 0) {
            start = 0;
            end = length;
        } else if (end > project->pi_Size) {
            end = project->pi_Size;
            start = std::max<int64_t>(0, end - length);
        }
    }
    ApplyWindow(project, view, start, end);
    if (redraw)
        RedrawViewsAfterScroll(project);
}

void ZoomToLengthAtCursor(ProjektInfo* project, TrackViewRect* view, int64_t length, bool redraw)
{
    if (project)
        ZoomToLength(project, view, length, project->RangeInfo.ri_Left, redraw);
}

void ZoomToSeconds(ProjektInfo* project, double seconds, bool redraw)
{
    // pi_Periods counts positions per second: at 48000, 2.5 seconds give 120000. A result of 0 or
    // less is ignored by ZoomToLength.
    if (project)
        ZoomToLengthAtCursor(project, CurrentTrackView(project),
                             static_cast<int64_t>(std::trunc(project->pi_Periods * seconds)), redraw);
}

void ZoomToCursorRange(ProjektInfo* project, bool redraw)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    const int32_t left = project->RangeInfo.ri_Left, right = project->RangeInfo.ri_Right;
    // An empty range would give a window without length, so the view keeps its length and centres
    // on the cursor.
    if (left == right) {
        ScrollViewToPosition(project, view, left, SCROLL_ALIGN_CENTRE, 0);
        return;
    }
    // Without `redraw` the range stays in the first track's record alone, without the mark and the
    // copy ApplyWindow makes.
    view->tv_FirstPos = left;
    view->tv_LastPos = right;
    if (redraw) {
        ApplyWindow(project, view, left, right);
        RedrawViewsAfterScroll(project);
    }
}

void ZoomToProject(ProjektInfo* project, bool redraw)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    ApplyWindow(project, view, 0, project->pi_Size);
    if (redraw)
        RedrawViewsAfterScroll(project);
}

void SetViewRange(ProjektInfo* project, int32_t start, int32_t end)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view)
        return;
    if (start == end) {
        ScrollViewToPosition(project, view, start, SCROLL_ALIGN_CENTRE, 0);
        return;
    }
    // Both ends are taken as given, without fitting them to the project, so the caller has to pass
    // them in order and inside it.
    ApplyWindow(project, view, start, end);
    RedrawViewsAfterScroll(project);
}

int64_t ZoomSliderLength(int32_t position, int32_t range, int64_t longest, int64_t shortest, int64_t centreLength)
{
    // `range` must be at least 2, or the divisions by `middle` have no meaning; OnZoomSlider
    // checks this. With range 200, longest 100000, centre 10000 and shortest 100, position 0 gives
    // 100000, 50 gives 73639, 100 gives 10000 and 200 gives 100.
    const int32_t middle = range / 2;
    const double quarterTurn = 1.57079632675;
    double length;
    if (position < middle)
        length = std::sin(static_cast<double>(middle - position) / middle * quarterTurn) *
                     static_cast<double>(longest - centreLength) +
                 static_cast<double>(centreLength);
    else
        length = static_cast<double>(centreLength) -
                 std::sin(static_cast<double>(position - middle) / middle * quarterTurn) *
                     static_cast<double>(centreLength - shortest);
    auto result = static_cast<int64_t>(std::trunc(length));
    if (result == 0)
        result = centreLength;
    // The longest length is applied last and wins if the limits contradict each other.
    result = std::min(result, kMaxViewPosition);
    return std::min(std::max(result, shortest), longest);
}

void OnZoomSlider(ProjektInfo* project, int32_t position, int32_t range, int64_t longest, int64_t shortest,
                  int64_t centreLength)
{
    TrackViewRect* view = project ? CurrentTrackView(project) : nullptr;
    if (!view || range / 2 < 1)
        return;
    const int64_t length = ZoomSliderLength(position, range, longest, shortest, centreLength);
    const double cursor = project->RangeInfo.ri_Left;
    auto start = static_cast<int64_t>(std::trunc(cursor - length / 2.0));
    // The window is centred on the cursor, and what is missing before 0 goes to the end: cursor
    // 100 with length 1000 gives 0 to 1000, not 0 to 600.
    const int64_t shortfall = start < 0 ? -start : 0;
    start = std::max<int64_t>(start, 0);
    auto end = static_cast<int64_t>(std::trunc(cursor + length / 2.0 + shortfall));
    if (end > project->pi_Size) {
        // Zooming in does not lengthen a project: the end is cut and the start stays. An
        // arrangement grows only for a window at least as long as the present one.
        const bool shorter = length < int64_t{view->tv_LastPos} - view->tv_FirstPos;
        if (shorter || IsWaveProject(project))
            end = project->pi_Size;
        else if (!SetProjectLength(project, end))
            return;
    }
    ApplyWindow(project, view, start, end);
    DrawAllViewsFastThenSlow(project);
}

void ScrollRowsUp(ProjektInfo* project, int stepMode)
{
    if (!project)
        return;
    if (IsWaveProject(project)) {
        ScrollWaveWindowUp(project);
        return;
    }
    const int32_t view = CurrentViewIndex(project);
    int32_t& first = project->pi_FirstVisibleTrack[view];
    int32_t& end = project->pi_EndVisibleTrack[view];
    if (first == 0)
        return;
    const int32_t page = end - first;
    const int32_t step = stepMode == 1 ? 1 : page;
    // The number of rows shown is kept. A page up from rows 10 to 18 goes to 2 to 10, while from 5
    // to 13 it stops at 0 to 8.
    if (step < first) {
        first -= step;
        end -= step;
    } else {
        first = 0;
        end = page;
    }
    // The time window has not changed, so no record is marked by the scroll; without these marks
    // the quick redraw could take the tracks for unchanged.
    MarkAllTracksForRedraw(project, -1);
    RedrawViewsAfterScroll(project);
}

void ScrollRowsDown(ProjektInfo* project, int stepMode)
{
    if (!project)
        return;
    if (IsWaveProject(project)) {
        ScrollWaveWindowDown(project);
        return;
    }
    const int32_t view = CurrentViewIndex(project);
    int32_t& first = project->pi_FirstVisibleTrack[view];
    int32_t& end = project->pi_EndVisibleTrack[view];
    const int32_t count = project->pi_SampleInfoCount;
    if (end >= count)
        return;
    const int32_t page = end - first;
    const int32_t step = stepMode == 1 ? 1 : page;
    // With 20 tracks, a page down from rows 10 to 18 would end at 26 and stops at 12 to 20.
    if (end + step < count) {
        first += step;
        end += step;
    } else {
        first = count - page;
        end = count;
    }
    MarkAllTracksForRedraw(project, -1);
    RedrawViewsAfterScroll(project);
}

void RedrawViewsAfterScroll(ProjektInfo* project)
{
    DrawAllViewsQuick(project, DRAW_MODE_NORMAL);
    DrawScrollGadgetsOfViews(project);
}

bool AutoScrollToMarker(ProjektInfo* project, int32_t position, int32_t old, int32_t margin)
{
    TrackViewRect* view = project && margin >= 0 ? CurrentTrackView(project) : nullptr;
    if (!view)
        return false;
    const int64_t start = view->tv_FirstPos, end = view->tv_LastPos, length = end - start;
    // The margin is capped at half the window; beyond that the zones at both edges would overlap.
    // With 1000 to 2000 and a margin of 20 the zone is 200: a marker moving right to 1850 shifts
    // the start to 1050 and stands 200 before the new end.
    const int64_t room = length * std::min(margin, 50) / 100;
    int64_t newStart = start;
    if (position < old && start > 0 && position < start + room)
        newStart = std::max<int64_t>(0, position - room);
    else if (position > old && end < project->pi_Size && position > end - room)
        newStart = std::min<int64_t>(position + room, project->pi_Size) - length;
    if (newStart == start)
        return false;
    ScrollViewToPosition(project, view, newStart, SCROLL_ALIGN_LEFT, 0);
    return true;
}

namespace {

// The views are built again for the new number of rows.
void RebuildViews(ProjektInfo* project)
{
    MarkAllTracksForRedraw(project, -1);
    GetViewServices().RefreshProjectViews(project, 0);
    RedrawViewsAfterScroll(project);
}

} // namespace

void ZoomRowsIn(ProjektInfo* project)
{
    if (!project)
        return;
    if (IsWaveProject(project)) {
        ZoomWaveWindowIn(project);
        return;
    }
    const int32_t view = CurrentViewIndex(project);
    const int32_t rows = project->pi_EndVisibleTrack[view] - project->pi_FirstVisibleTrack[view];
    if (rows < 2)
        return;
    // The first row stays and rows go at the bottom: 2 become 1, 3 become 1, 8 become 6 and 9
    // become 5.
    project->pi_EndVisibleTrack[view] -= rows < 3 ? 1 : rows <= 8 ? 2 : 4;
    RebuildViews(project);
}

void ZoomRowsOut(ProjektInfo* project)
{
    if (!project)
        return;
    if (IsWaveProject(project)) {
        ZoomWaveWindowOut(project);
        return;
    }
    const int32_t view = CurrentViewIndex(project);
    int32_t& first = project->pi_FirstVisibleTrack[view];
    int32_t& end = project->pi_EndVisibleTrack[view];
    const int32_t rows = end - first, count = project->pi_SampleInfoCount;
    // One row becomes 2, 7 become 9 and 8 become 12. Rows past the last track are taken above the
    // first instead: of 10 tracks, rows 4 to 9 become 3 to 10.
    end += rows == 1 ? 1 : rows > 7 ? 4 : 2;
    if (end > count) {
        first = std::max(0, first - (end - count));
        end = count;
    }
    RebuildViews(project);
}

bool SetViewTrackWindowAndRange(ProjektInfo* project, int32_t view, int32_t start, int32_t end, int32_t firstTrack,
                                int32_t endTrack, bool redraw)
{
    TrackViewRect* record = project && view >= 0 && view <= 2 ? FirstTrackView(project, view) : nullptr;
    // Refusals come before the first write, so a refused call leaves window and rows as they were.
    if (!record || start < 0 || start >= end || firstTrack < 0 || firstTrack >= endTrack)
        return false;
    const bool windowChanged = record->tv_FirstPos != start || record->tv_LastPos != end;
    record->tv_FirstPos = start;
    record->tv_LastPos = end;
    if (windowChanged)
        record->tv_Flags |= TV_STATE_REDRAW;
    ApplyViewRangeToAllTracks(project, view);
    int32_t& first = project->pi_FirstVisibleTrack[view];
    int32_t& last = project->pi_EndVisibleTrack[view];
    const int32_t count = project->pi_SampleInfoCount;
    // Has to be taken here, since `first` and `last` refer into the project and are overwritten
    // below. The same number of rows counts as a scroll and keeps its size at the borders; another
    // number is cut.
    const bool sameSize = endTrack - firstTrack == last - first;
    bool rowsChanged = false;
    const bool rowsAsked = firstTrack != first || endTrack != last;
    if (rowsAsked && (GetViewModeFlags(project) & VM_SLIDES)) {
        // The storyboard lays its rows out itself.
        GetViewServices().UpdateTrackLayoutHeights(project, 0);
    } else if (rowsAsked) {
        const int32_t size = endTrack - firstTrack;
        // With 10 tracks, a request for rows 7 to 12 becomes 5 to 10 when five rows are shown now,
        // and 7 to 10 otherwise.
        if (endTrack > count) {
            endTrack = count;
            if (sameSize)
                firstTrack = count - size;
        }
        if (firstTrack > count - 1)
            firstTrack = count - 1;
        if (firstTrack < 0) {
            firstTrack = 0;
            if (sameSize)
                endTrack = std::min(count, size);
        }
        // After the fitting the request may equal what is shown or, in a project without tracks,
        // be empty; both leave the rows alone.
        if ((firstTrack != first || endTrack != last) && firstTrack < endTrack) {
            first = firstTrack;
            last = endTrack;
            rowsChanged = true;
        }
    }
    if (!redraw) {
        MarkAllTracksForRedraw(project, -1);
        // The view host lays the new rows out now; they are drawn later.
        if (rowsChanged)
            GetViewServices().UpdateTrackLayoutHeights(project, 0);
        return windowChanged || rowsChanged;
    }
    if (rowsChanged) {
        g_viewsChanged = true;
        if (sameSize)
            RedrawViewsAfterScroll(project);
        else
            RebuildViews(project);
        return true;
    }
    if (windowChanged) {
        RedrawViewsAfterScroll(project);
        return true;
    }
    return false;
}

bool ZoomViewToRect(ProjektInfo* project, int32_t targetView, const RECT& rect, int32_t sourceView)
{
    SampleInfo* track = nullptr;
    const int32_t first = FindTrackByTop(project, sourceView, rect.top, &track);
    const int32_t last = FindTrackByBottom(project, sourceView, rect.bottom, nullptr);
    if (first < 0 || last < 0 || !track)
        return false;
    // The rectangle's pixels belong to the source view, so its record converts them, even when the
    // window goes to another view.
    const TrackViewRect* record = &track->si_Views[sourceView];
    // The end row is exclusive. When the search from below stops one row above the first, as with
    // first 4 and last 3, the end becomes 5 and row 4 is shown.
    const int32_t end = last + 1 + (first == last + 1 ? 1 : 0);
    return SetViewTrackWindowAndRange(project, targetView, PixelToSample(record, rect.left),
                                      PixelToSample(record, rect.right), first, end, true);
}

bool ViewsChanged() { return g_viewsChanged; }
void ClearViewsChanged() { g_viewsChanged = false; }
