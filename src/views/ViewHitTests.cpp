/*
 * Finds the visible track, strip rectangle or marker area at or near a point by comparing it with
 * the rectangles stored in each track's si_Views. The searches share WalkVisibleTracks, which
 * hands the tracks of one or more views to a callback until the callback answers true; each search
 * differs only in what it keeps and when it stops. Strip coordinates are client coordinates of the
 * view window, so HitTestTrackIndexAt and HitTestTrackUnderCursor convert screen points before
 * they ask HitTestTrackIndex.
 */
#include "views/ViewHitTests.h"

#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"
#include "views/ViewWindows.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"

#include "platform/gdi/Rect.h"
#include "transport/controls/SkinValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The cap at 3 keeps view indices within 0 to 2, the same bound FindTrackByEdge checks by hand.
int32_t ViewCount(const ProjektInfo* project) { return std::min(project->pi_ViewCount, 3); }

// Calls body(track, record, index) for every visible track of the views
// from first to last, until it answers true.
template <class Body>
void WalkVisibleTracks(ProjektInfo* project, int32_t first, int32_t last, Body body)
{
    // The index counts the tracks outside the visible range too, so the body receives the track's
    // position in the project, not its row on screen. The range includes its first index and
    // excludes its end. A true answer leaves both loops, so later views are not walked either.
    for (int32_t v = first; v <= last; ++v) {
        int32_t index = 0;
        for (SampleInfo* track : TracksOf(project)) {
            if (index >= project->pi_FirstVisibleTrack[v] && index < project->pi_EndVisibleTrack[v] &&
                body(track, &track->si_Views[v], index))
                return;
            ++index;
        }
    }
}

// Relies on strips stacked downwards: the distance to y shrinks and then grows, so the first track
// that is no closer ends the walk. With tops 0, 40 and 80 and y 50 the distances are 50, 10 and
// 30, which gives index 1. On a tie the upper track stays. A valid view without visible tracks
// gives -1, an invalid one 0 with a null track.
int32_t FindTrackByEdge(ProjektInfo* project, int32_t viewIndex, int y, SampleInfo** track, bool bottom)
{
    if (track)
        *track = nullptr;
    if (!project || viewIndex < 0 || viewIndex > 2 || viewIndex >= project->pi_ViewCount)
        return 0;
    int32_t found = -1;
    int64_t best = INT64_MAX;
    WalkVisibleTracks(project, viewIndex, viewIndex, [&](SampleInfo* t, TrackViewRect* view, int32_t index) {
        const int64_t edge = view->tv_Top + (bottom ? view->tv_Height : 0);
        const int64_t distance = std::llabs(edge - y);
        if (distance >= best)
            return true;
        best = distance;
        found = index;
        if (track)
            *track = t;
        return false;
    });
    return found;
}

} // namespace

TrackViewRect* HitTestObject(ProjektInfo* project, int x, int y, SampleInfo** track)
{
    TrackViewRect* hit = nullptr;
    if (track)
        *track = nullptr;
    if (!project)
        return nullptr;
    WalkVisibleTracks(project, 0, ViewCount(project) - 1, [&](SampleInfo* t, TrackViewRect* view, int32_t) {
        if (!ViewHoldsPoint(*view, x, y))
            return false;
        hit = view;
        if (track)
            *track = t;
        return true;
    });
    return hit;
}

int32_t HitTestTrackIndex(ProjektInfo* project, int x, int y)
{
    int32_t found = -1;
    if (project)
        WalkVisibleTracks(project, 0, ViewCount(project) - 1, [&](SampleInfo*, TrackViewRect* view, int32_t index) {
            if (ViewHoldsPoint(*view, x, y))
                found = index;
            return found >= 0;
        });
    return found;
}

int32_t HitTestTrackIndexAt(const TrackHitRequest& request)
{
    // The drawing gets the request with its point and flags unconverted. A negative answer means
    // it found nothing, and the strip search below takes over.
    if (IProjectViewDrawing* drawing = request.project ? QueryProjectViewInterface(request.project) : nullptr)
        if (const int32_t answer = drawing->HitTestTrackIndex(request); answer >= 0)
            return answer;
    POINT point = request.point;
    if ((request.flags & TRACK_HIT_SCREEN_POINT) && request.project && request.project->pi_View)
        ScreenToClient(static_cast<CWnd*>(request.project->pi_View)->GetSafeHwnd(), &point);
    return HitTestTrackIndex(request.project, point.x, point.y);
}

int32_t HitTestTrackUnderCursor(ProjektInfo* project)
{
    if (!project || !project->pi_View)
        return -1;
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(static_cast<CWnd*>(project->pi_View)->GetSafeHwnd(), &mouse);
    return HitTestTrackIndex(project, mouse.x, mouse.y);
}

int32_t DistanceToTrackArea(const TrackViewRect* view, int x, int y)
{
    if (!view)
        return INT_MAX;
    // The far edges count as inside, so x equal to tv_X + tv_Width gives 0. The 64-bit type keeps
    // the differences and their squares from overflowing.
    const int64_t dx = x < view->tv_X                    ? int64_t{view->tv_X} - x
                       : x > view->tv_X + view->tv_Width ? int64_t{x} - view->tv_X - view->tv_Width
                                                         : 0;
    const int64_t dy = y < view->tv_Top                     ? int64_t{view->tv_Top} - y
                       : y > view->tv_Top + view->tv_Height ? int64_t{y} - view->tv_Top - view->tv_Height
                                                            : 0;
    // Beside, above or inside the strip at most one part is non-zero, so the sum is the exact
    // distance. Off a corner, 3 across and 4 down gives 5. The root is cut to a whole number but
    // stays at least 1 there, so 0 still means inside or on the edge.
    if (dx == 0 || dy == 0)
        return static_cast<int32_t>(dx + dy);
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

int32_t FindNearestTrack(ProjektInfo* project, int32_t viewIndex, int x, int y, SampleInfo** track,
                         TrackViewRect** view)
{
    int32_t found = -1;
    int32_t best = INT_MAX;
    if (track)
        *track = nullptr;
    if (view)
        *view = nullptr;
    if (!project)
        return -1;
    // A viewIndex of 0 or more is used as it stands and must be a valid index into si_Views.
    const int32_t first = viewIndex < 0 ? 0 : viewIndex;
    const int32_t last = viewIndex < 0 ? ViewCount(project) - 1 : viewIndex;
    WalkVisibleTracks(project, first, last, [&](SampleInfo* t, TrackViewRect* record, int32_t index) {
        const int32_t distance = DistanceToTrackArea(record, x, y);
        if (distance < best) {
            best = distance;
            found = index;
            if (track)
                *track = t;
            if (view)
                *view = record;
        }
        // Nothing can beat a distance of 0, so the walk ends at the first strip that holds the
        // point.
        return distance == 0;
    });
    return found;
}

int32_t FindTrackByTop(ProjektInfo* project, int32_t viewIndex, int y, SampleInfo** track)
{
    return FindTrackByEdge(project, viewIndex, y, track, false);
}

int32_t FindTrackByBottom(ProjektInfo* project, int32_t viewIndex, int y, SampleInfo** track)
{
    return FindTrackByEdge(project, viewIndex, y, track, true);
}

int32_t GetGridMarkerAreaOffset(int32_t defaultOffset)
{
    // Read once: the default of the first call stays with it.
    static const int32_t offset = [defaultOffset] {
        RECT point{};
        return GetSkinRectWithOffset("TIMELINE", "GridMarkerAreaOffset", &point) == 1 ? point.left : defaultOffset;
    }();
    return offset;
}

int IsInMarkerArea(ProjektInfo* project, int x, int y, RECT* rect)
{
    if (!project)
        return 0;
    for (int32_t v = 0; v < ViewCount(project); ++v) {
        // The first visible track's strip supplies the view's left, width and top; a view that
        // shows no track has no marker area.
        SampleInfo* first = FirstVisibleTrack(project, v);
        if (!first)
            continue;
        // The area reaches 11 pixels past the strip on both sides. PtInRect leaves out the right
        // and bottom edges: a strip at x 20, top 60 and width 200 is hit from x 9 to 230 and down
        // to y 58.
        const TrackViewRect& view = first->si_Views[v];
        const RECT area{view.tv_X - 11, view.tv_Top + GetGridMarkerAreaOffset(-view.tv_Top),
                        view.tv_X + view.tv_Width + 11, view.tv_Top - 1};
        if (PtInRect(&area, POINT{x, y})) {
            if (rect)
                *rect = area;
            return 1;
        }
    }
    return 0;
}
