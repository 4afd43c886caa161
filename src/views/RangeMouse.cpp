#include "views/RangeMouse.h"

#include "views/ArrangerMouse.h"
#include "views/CurveEditing.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ArrangementRedraw.h"
#include "views/MarkerDrawing.h"
#include "views/MarkerSkin.h"
#include "views/PlayCursorLines.h"
#include "views/PositionMapping.h"
#include "views/RangeCursor.h"
#include "views/RedrawMarks.h"
#include "views/ScrollGadgets.h"
#include "views/Snapping.h"
#include "views/TrackAtPoint.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"
#include "views/ViewGadgets.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "audio/MouseModes.h"
#include "audio/Playback.h"
#include "audio/TempoServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kMarkerDragRuns = 0x10;
constexpr uint32_t kDragZoomed = 0x4;
// Snap targets of a press in the marker strip: cursor, object edges, close grid.
constexpr uint32_t kMarkerStripTargets = SNAP_CURSOR | SNAP_RESERVED | SNAP_OBJECTS | SNAP_GRID_CLOSE | SNAP_FRAMES;
// Move flags of the marker moves.
constexpr uint32_t kDragMoveStart = MCE_CACHED_FRAME | MCE_NO_GROUP_FOLLOW;
constexpr uint32_t kReleaseMove = MCE_PASS_POSITION | MCE_STOP_IF_NEEDED;
// Beside the tempo finder the release leaves the end pin and the group alone.
constexpr uint32_t kReleaseMoveBesideFinder = kReleaseMove | MCE_NO_GROUP_FOLLOW | MCE_NO_PIN_CHECK;
constexpr uint32_t kJumpToMouse = MCE_KEEP_START_TARGET;
constexpr int kEdgeHorizontal = 1, kEdgeVertical = 3;
// The END marker taken along by the START marker.
constexpr uint32_t kLinkedEndMove = MCE_STOP_IF_NEEDED | MCE_NO_VIDEO_FRAME | MCE_NO_PIN_CHECK;
// A commercial border's drag: the picture waits for the release.
constexpr uint32_t kDragMoveCommercial = kDragMoveStart | MCE_NO_VIDEO_FRAME | MCE_NO_REDRAW;
// A mouse mode that works the cursor range alone, over objects too.
constexpr uint32_t kRangeOnlyMouseMode = 0x1;

struct RangeDrag {
    TrackViewRect* dragView = nullptr; // the marker strip pressed
    uint32_t flags = 0;
    int64_t startLength = 0;
    int pressX = 0, pressY = 0;
    int32_t pressCursor = 0;
    bool extend = false;
    bool objectMode = false; // the arranger's object handling has the gesture
    bool rangeDrag = false;
    bool moveRange = false;
    bool moved = false;
    int edgeState = 0; // kEdgeHorizontal or kEdgeVertical once an edge of a moved range is dragged
    int32_t lastPosition = 0;
    int32_t clickedMarker = -1;
    int32_t zoomSteps = 0;
};

// Modifiers recorded at the press that armed the auto-scroll.
constexpr uint32_t kPressShift = 0x1, kPressControl = 0x2, kPressInMarkerArea = 0x4;

struct AutoScrollState {
    ProjektInfo* project = nullptr;
    bool armed = false;
    uint32_t pressKeys = 0;
    int overshoot = 0; // pixels above the first row or below the last, summed over the ticks
};

bool KeyDown(int key) { return GetAsyncKeyState(key) & 0x8000; }

RangeDrag& RangeDragState()
{
    static RangeDrag drag;
    return drag;
}

AutoScrollState& AutoScroll()
{
    static AutoScrollState state;
    return state;
}

// The arrangement whose arranger took a right press, until its release.
ProjektInfo*& RightPressProject()
{
    static ProjektInfo* project = nullptr;
    return project;
}

bool IsRangeEnd(const MarkerListEntry* marker)
{
    return marker && (marker->mle_Type == MARKER_START || marker->mle_Type == MARKER_END);
}

// The range borders: START and END, and the commercial borders.
bool IsRangeMarker(const MarkerListEntry* marker)
{
    return IsRangeEnd(marker) ||
           (marker && (marker->mle_Type == MARKER_COMM_START || marker->mle_Type == MARKER_COMM_END));
}

bool IsCommercialBorder(const MarkerListEntry* marker) { return IsRangeMarker(marker) && !IsRangeEnd(marker); }

// The markers a press in the marker strip can pick.
bool IsPickableMarker(const MarkerListEntry* marker)
{
    return IsRangeMarker(marker) || marker->mle_Type == MARKER_SCENE || marker->mle_Type == MARKER_POSITION ||
           marker->mle_Type == MARKER_EMOTION;
}

// A wave project's range spans values too; in an arrangement the same
// words of the range hold its tracks.
bool HasValueRange(const ProjektInfo* project) { return project->pi_Kind != PROJEKT_KIND_VIP; }

// x of the marker's picture, from its tip; false without picture.
bool MarkerPictureSpan(const MarkerListEntry* marker, const TrackViewRect& view, ProjektInfo* project, int* left,
                       int* right)
{
    SIZE size{};
    int32_t peak = 0;
    if (!GetMarkerBitmapSize(marker, &size, &peak))
        return false;
    *left = SampleToViewX(marker->mle_StartSample, view, project) - peak;
    *right = *left + size.cx;
    return true;
}

// In an arrangement every press off the marker strip belongs to the
// arranger's object handling (objects, lasso, ruler scroll), unless object
// editing is off or the mouse mode works the cursor range alone; elsewhere
// it works the range.
bool IsObjectMode(ProjektInfo* project)
{
    return project->pi_Kind == PROJEKT_KIND_VIP && IsObjectEditingOn() &&
           !IsMouseModeFlagSet(kRangeOnlyMouseMode, project);
}

// The arranger reads Alt with the mouse flags, where a mouse message has none.
uint32_t ArrangerKeys(UINT mouseFlags)
{
    return (mouseFlags & ~MOUSE_KEY_ALT) | (GetKeyState(VK_MENU) < 0 ? MOUSE_KEY_ALT : 0);
}

void StoreRange(ProjektInfo* project, int64_t left, int64_t right)
{
    RangeInfoRecord range = project->RangeInfo;
    range.ri_Left = static_cast<int32_t>(left);
    range.ri_Right = static_cast<int32_t>(right);
    project->RangeInfo = range;
}

void StoreValueRange(ProjektInfo* project, int32_t top, int32_t bottom)
{
    RangeInfoRecord range = project->RangeInfo;
    range.ri_Top = top;
    range.ri_Bottom = bottom;
    project->RangeInfo = range;
}

void BroadcastAndStop(ProjektInfo* project)
{
    GetTransportServices().BroadcastPlayPosition(project, project->RangeInfo.ri_Left, false);
    GetAudioEngineServices().RequestStopIfPlaying(project, -1, true);
}

// Ctrl held on a dragged START or END marker: the vertical distance from
// the press zooms around it. True when the move was taken as a zoom.
bool DragZoom(ProjektInfo* project, int y, UINT mouseFlags)
{
    RangeDrag& drag = RangeDragState();
    MarkerListEntry* marker = project->pi_CurrentCursor;
    if (!(drag.flags & kMarkerDragRuns) || !(mouseFlags & RANGE_MOUSE_CONTROL) || !IsRangeEnd(marker) ||
        drag.startLength == 0)
        return false;
    const int64_t anchor = marker->mle_Type == MARKER_START ? project->RangeInfo.ri_Left : project->RangeInfo.ri_Right;
    TrackViewRect* view = FirstTrackView(project, CurrentViewIndex(project));
    if (std::abs(y - drag.pressY) <= kDragZoomDeadZone) {
        if (drag.flags & kDragZoomed)
            RestoreDragZoom(project, anchor);
        return true;
    }
    const int32_t steps = ZoomStepsForY(y);
    int64_t length = static_cast<int64_t>(static_cast<double>(drag.startLength) * std::exp(0.05 * steps));
    length = std::max<int64_t>(std::min<int64_t>(length, project->pi_Size), kMinimumKnobSamples);
    if (view && length != int64_t{view->tv_LastPos} - view->tv_FirstPos) {
        drag.flags |= kDragZoomed;
        SetViewRangeAround(project, view, length, anchor);
        ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
        RedrawRangeViews(project, true, DRAW_MODE_FAST); // quickly first, then completely
        RedrawRangeViews(project, true, 0);
    }
    return true;
}

bool TempoFinderOpen() { return GetTempoServices().IsTempoFinderOpen(); }

// The END marker that a START marker's drag may take along.
MarkerListEntry* GetEndMarkerIfStart(ProjektInfo* project, const MarkerListEntry* marker)
{
    return marker && marker->mle_Type == MARKER_START ? FindEndMarker(project) : nullptr;
}

// In bars and beats an END marker grouped with the START marker moves right
// along with it; how far it moved, or the delta itself when it is not linked.
int64_t MoveLinkedEndMarker(ProjektInfo* project, MarkerListEntry* start, int64_t delta, uint32_t flags)
{
    MarkerListEntry* end = GetEndMarkerIfStart(project, start);
    if (delta <= 0 || project->pi_TimeUnit != TIMEUNIT_BARS || !end || end->mle_Group == 0 ||
        end->mle_Group != start->mle_Group)
        return delta;
    const int32_t old = end->mle_StartSample;
    MoveCursorEntry(project, end, static_cast<int32_t>(std::min<int64_t>(old + delta, ENDLESS)), -1,
                    flags | kLinkedEndMove, nullptr);
    return int64_t{end->mle_StartSample} - old;
}

// The START marker dragged well right of a linked END marker that cannot
// follow leaves it behind: the END marker loses its group and stays at the
// project end when it stands there.
void BreakEndLink(ProjektInfo* project, MarkerListEntry* start)
{
    MarkerListEntry* end = GetEndMarkerIfStart(project, start);
    if (!end)
        return;
    ClearCursorEntryGroup(end);
    if (end->mle_StartSample == GetProjektEnd(project, true))
        end->mle_Flags |= MLE_AT_PROJECT_BOUND;
    ResortCursorEntry(project, start);
}

// START in an arrangement (or with the tempo finder open) first takes a
// linked END marker along; the position the START marker goes to.
int64_t FollowLinkedEnd(ProjektInfo* project, MarkerListEntry* marker, int64_t position, int x)
{
    const bool finder = TempoFinderOpen();
    if (project->pi_Kind != PROJEKT_KIND_VIP && !finder)
        return position;
    const int64_t moved = MoveLinkedEndMarker(project, marker, position - marker->mle_StartSample,
                                              finder ? MCE_NO_GROUP_FOLLOW : 0);
    if (position == marker->mle_StartSample || (moved != 0 && !finder))
        return position;
    const TrackViewRect& view = *RangeDragState().dragView;
    if (x - SampleToViewX(marker->mle_StartSample, view, project) > view.tv_Width / 20) {
        BreakEndLink(project, marker);
        return position;
    }
    return marker->mle_StartSample + moved;
}

void MoveDraggedMarker(ProjektInfo* project, int x)
{
    RangeDrag& drag = RangeDragState();
    MarkerListEntry* marker = project->pi_CurrentCursor;
    if (!IsRangeMarker(marker) || !drag.dragView)
        return;
    int32_t position = ViewXToSampleClamped(x, *drag.dragView, project);
    marker->mle_Flags &= ~MLE_AT_PROJECT_BOUND;
    if (marker->mle_Type == MARKER_END) {
        drag.moved = true;
        StoreRange(project, project->RangeInfo.ri_Left, position);
        MoveCursorEntry(project, marker, position, 0, MCE_STOP_IF_NEEDED, nullptr);
        if (!TempoFinderOpen())
            CheckEndMarkerAtProjektEnd(project, marker);
        return;
    }
    drag.moved = true;
    position = static_cast<int32_t>(std::clamp<int64_t>(FollowLinkedEnd(project, marker, position, x),
                                                        drag.dragView->tv_FirstPos, drag.dragView->tv_LastPos));
    const int32_t oldCursor = project->RangeInfo.ri_Left;
    StoreRange(project, position, project->RangeInfo.ri_Right);
    DrawPlayCursorInAllViews(project, position, oldCursor);
    if (marker->mle_Type == MARKER_START) {
        MoveCursorEntry(project, marker, position, 0, kDragMoveStart, nullptr);
        return;
    }
    // A commercial border takes the play cursor along.
    MoveCursorEntry(project, marker, position, 0, kDragMoveCommercial, nullptr);
    if (MarkerListEntry* start = FindStartMarker(project))
        MoveCursorEntry(project, start, position, 0, kDragMoveStart, nullptr);
}

// The range follows the mouse: its right end (and in a wave project its
// lower value) while selecting, both ends with Shift held inside it, and an
// edge once the mouse leaves a range it was pressed in.
void DragRange(ProjektInfo* project, int x, int y, UINT mouseFlags)
{
    RangeDrag& drag = RangeDragState();
    SampleInfo* track = nullptr;
    TrackViewRect* view = nullptr;
    if (FindTrackAtPoint(project, -1, x, y, &track, &view) < 0)
        return;
    const int32_t position = SnapPositionForViewTrack(project, view, ViewXToSample(x, *view, project), 0.5, 0);
    const bool values = HasValueRange(project);
    const int32_t value = PixelToValue(view, y);
    int64_t left = project->RangeInfo.ri_Left, right = project->RangeInfo.ri_Right;
    int32_t top = project->RangeInfo.ri_Top, bottom = project->RangeInfo.ri_Bottom;
    if (!drag.moveRange) {
        if (drag.edgeState != kEdgeVertical)
            right = position;
        if (drag.edgeState != kEdgeHorizontal)
            bottom = value;
    } else if (mouseFlags & RANGE_MOUSE_SHIFT) {
        const int64_t delta = int64_t{drag.lastPosition} - position;
        if ((left > 0 || delta < 0) && (right < project->pi_Size || delta > 0)) {
            left -= delta;
            right -= delta;
            if (left < 0) {
                right -= left;
                left = 0;
            }
            if (right > project->pi_Size) {
                left -= right - project->pi_Size;
                right = project->pi_Size;
            }
        }
        drag.lastPosition = position;
    } else {
        const bool insideValues = !values || (value > bottom && value < top);
        if (position >= left && position <= right && insideValues)
            return;
        if (position < left) {
            left = right;
            right = position;
            drag.edgeState = kEdgeHorizontal;
        } else if (position > right) {
            right = position;
            drag.edgeState = kEdgeHorizontal;
        }
        if (values && value <= bottom) {
            drag.edgeState = kEdgeVertical;
            bottom = value;
        } else if (values && value >= top) {
            drag.edgeState = kEdgeVertical;
            top = bottom;
            bottom = value;
        }
        drag.moveRange = false;
    }
    StoreRange(project, left, right);
    if (values)
        StoreValueRange(project, top, bottom);
}

// The release orders the range; in a wave project an empty range takes
// half the first track's value bounds.
void NormaliseRange(ProjektInfo* project)
{
    if (project->RangeInfo.ri_Left > project->RangeInfo.ri_Right)
        StoreRange(project, project->RangeInfo.ri_Right, project->RangeInfo.ri_Left);
    if (!HasValueRange(project))
        return;
    const SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    const RangeInfoRecord& range = project->RangeInfo;
    if (range.ri_Left == range.ri_Right && first)
        StoreValueRange(project, first->si_MaxValue / 2, first->si_MinValue / 2);
    else if (range.ri_Bottom > range.ri_Top)
        StoreValueRange(project, range.ri_Bottom, range.ri_Top);
}

} // namespace

int32_t ZoomStepsForY(int y)
{
    RangeDrag& drag = RangeDragState();
    const int distance = std::abs(y - drag.pressY);
    if (distance <= kDragZoomDeadZone)
        return drag.zoomSteps;
    const int32_t steps = (distance - kDragZoomDeadZone) / 4;
    drag.zoomSteps = y > drag.pressY ? -4 * steps : 4 * steps;
    return drag.zoomSteps;
}

void SetViewRangeAround(ProjektInfo* project, TrackViewRect* view, int64_t length, int64_t position)
{
    length = std::max<int64_t>(length, 2);
    const int64_t start = view->tv_FirstPos, end = view->tv_LastPos;
    const int64_t cursor = project->RangeInfo.ri_Left, rangeEnd = project->RangeInfo.ri_Right;
    // A range that begins at the window's start and ends inside it is seen
    // from its inside, not at the cursor.
    const bool cursorShown = cursor >= start && cursor <= end &&
                             !(cursor != rangeEnd && cursor <= start && rangeEnd >= start && rangeEnd <= end);
    int64_t from, to;
    if (position < 0 || position < start || position > end) {
        const int64_t centre = cursorShown ? cursor : start + (end - start) / 2;
        from = centre - length / 2;
        to = centre + length / 2;
    } else {
        const double place = end > start ? static_cast<double>(position - start) / (end - start) : 0.5;
        from = position - static_cast<int64_t>(place * length);
        to = from + length; // the length stays exact whatever the rounding
    }
    if (to > project->pi_Size) {
        from = std::max<int64_t>(0, from - (to - project->pi_Size));
        to = project->pi_Size;
    }
    if (from < 0) {
        to = std::min<int64_t>(project->pi_Size, to - from);
        from = 0;
    }
    view->tv_FirstPos = static_cast<int32_t>(from);
    view->tv_LastPos = static_cast<int32_t>(to);
    view->tv_Flags |= TV_STATE_REDRAW;
}

void RestoreDragZoom(ProjektInfo* project, int64_t position)
{
    TrackViewRect* view = FirstTrackView(project, CurrentViewIndex(project));
    if (!view)
        return;
    SetViewRangeAround(project, view, RangeDragState().startLength, position);
    ApplyViewRangeToAllTracks(project, CurrentViewIndex(project));
    RedrawRangeViews(project, true, 1);
    RangeDragState().flags &= ~kDragZoomed;
}

TrackViewRect* HandleMarkerAreaClick(ProjektInfo* project, int x, int y, bool pick)
{
    RangeDrag& drag = RangeDragState();
    drag.moved = false;
    for (int32_t v = 0; v < ShownViewCount(project); ++v) {
        SampleInfo* first = FirstVisibleTrack(project, v);
        if (!first)
            continue;
        TrackViewRect& view = first->si_Views[v];
        if (x < view.tv_X - 11 || x > view.tv_X + view.tv_Width + 11 || y < view.tv_Top - kMarkerStripHeight + 4 ||
            y > view.tv_Top - 1)
            continue;
        const int32_t at = ViewXToSampleClamped(x, view, project);
        MarkerListEntry *rangeStart = nullptr, *rangeEnd = nullptr, *candidate = nullptr;
        for (MarkerListEntry* marker : ListWalk<MarkerListEntry>(&project->pi_CursorList)) {
            if (marker->mle_Type == MARKER_START)
                rangeStart = marker;
            if (marker->mle_Type == MARKER_END) {
                rangeEnd = marker;
                MarkerListEntry* next = NextEntry(marker);
                if (!rangeStart && next && next->mle_Type == MARKER_START)
                    rangeStart = next;
            }
            if (!IsPickableMarker(marker))
                continue;
            int left = 0, right = 0;
            const bool pictured = MarkerPictureSpan(marker, view, project, &left, &right);
            const bool under = pictured && x >= left && x < right;
            if (IsRangeMarker(marker)) {
                if (under && (marker == rangeStart || marker == rangeEnd)) {
                    drag.clickedMarker = -1;
                    NotifyMarkerEvent(project, marker, MarkerEvent::Picked);
                    project->pi_CurrentCursor = marker;
                    return &view;
                }
                if (under) { // a commercial border
                    project->pi_CurrentCursor = marker;
                    candidate = marker;
                }
                if (pictured && x < left && rangeStart && rangeEnd)
                    break;
            } else if (under) {
                NotifyMarkerEvent(project, marker, MarkerEvent::Picked);
                if (pick)
                    candidate = marker;
            }
        }
        if (candidate) {
            drag.clickedMarker = candidate->mle_StartSample;
            if (MarkerListEntry* start = FindStartMarker(project)) {
                MoveCursorEntry(project, start, candidate->mle_StartSample, -1, 0, nullptr);
                if (!IsRangeMarker(candidate))
                    project->pi_CurrentCursor = start;
            }
            NotifyMarkerEvent(project, candidate, MarkerEvent::Picked);
            return &view;
        }
        drag.clickedMarker = -1;
        if (!pick) {
            if (MarkerListEntry* end = FindEndMarker(project)) {
                MoveCursorEntry(project, end, SnapPositionForViewTrack(project, &view, at, 0.5, 0), 0,
                                MCE_STOP_IF_NEEDED | (TempoFinderOpen() ? MCE_NO_PIN_CHECK : 0u), nullptr);
                project->pi_CurrentCursor = end;
                NotifyMarkerEvent(project, end, MarkerEvent::Changed);
                return &view;
            }
        } else if (MarkerListEntry* start = FindStartMarker(project)) {
            const int32_t snapped = SnapPositionWithTargets(project, &view, at, 0.5, kMarkerStripTargets);
            const uint32_t follow = TempoFinderOpen()             ? MCE_NO_PIN_CHECK | MCE_NO_GROUP_FOLLOW
                                    : GetKeyState(VK_CONTROL) < 0 ? MCE_NO_GROUP_FOLLOW
                                                                  : 0u;
            MoveCursorEntry(project, start, snapped, 0, MCE_CACHED_FRAME | follow, nullptr);
            project->pi_CurrentCursor = start;
            return &view;
        }
    }
    return nullptr;
}

void BeginMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags, bool noMarkerPick)
{
    if (!project)
        return;
    RightPressProject() = nullptr; // a right release missed (a menu took it)
    RangeDrag& drag = RangeDragState();
    drag = RangeDrag{};
    drag.pressX = x;
    drag.pressY = y;
    drag.pressCursor = IsPlaying(nullptr, 0) ? GetPlayPosition(project) : project->RangeInfo.ri_Left;
    if (IsOnScrollArea(project, x, y)) {
        OnScrollAreaButtonDown(project, x, y);
        return;
    }
    if (TrackViewRect* view = HandleMarkerAreaClick(project, x, y, !noMarkerPick)) {
        drag.dragView = view;
        drag.flags |= kMarkerDragRuns;
        drag.startLength = int64_t{view->tv_LastPos} - view->tv_FirstPos;
        MarkerListEntry* marker = project->pi_CurrentCursor;
        if (marker && (mouseFlags & RANGE_MOUSE_SHIFT)) {
            drag.extend = true;
            if (marker->mle_StartSample > project->RangeInfo.ri_Left)
                StoreRange(project, project->RangeInfo.ri_Left, marker->mle_StartSample);
            else
                StoreRange(project, marker->mle_StartSample, project->RangeInfo.ri_Left);
        } else if (marker && marker->mle_Type == MARKER_END) {
            StoreRange(project, project->RangeInfo.ri_Left, marker->mle_StartSample);
        } else if (marker && marker->mle_Type == MARKER_START) {
            DrawPlayCursorInAllViews(project, marker->mle_StartSample, project->RangeInfo.ri_Left);
            StoreRange(project, marker->mle_StartSample, project->RangeInfo.ri_Right);
        }
        GetDiscServices().SendViewPositionNotice(project);
        return;
    }
    if (IsObjectMode(project)) {
        drag.objectMode = true;
        CDC* dc = GetViewDC(project, project->pi_ActiveView);
        OnArrangerMouseDown(dc, project, x, y, mouseFlags, (mouseFlags & MOUSE_KEY_RIGHT) != 0);
        ReleaseViewDC(project, project->pi_ActiveView, dc);
        return;
    }
    SampleInfo* track = nullptr;
    TrackViewRect* view = nullptr;
    if (FindTrackAtPoint(project, -1, x, y, &track, &view) < 0)
        return;
    const int32_t position = ViewXToSample(x, *view, project);
    const int32_t value = PixelToValue(view, y);
    const bool values = HasValueRange(project);
    const RangeInfoRecord& range = project->RangeInfo;
    drag.lastPosition = position;
    drag.rangeDrag = true;
    SaveCursorRange(project);
    if (range.ri_Left < position && position < range.ri_Right &&
        (!values || (range.ri_Bottom < value && value < range.ri_Top))) {
        drag.moveRange = true;
        GetDiscServices().SendViewPositionNotice(project);
        return;
    }
    if (mouseFlags & RANGE_MOUSE_SHIFT) {
        drag.extend = true;
        StoreRange(project, std::min(range.ri_Left, position), std::max(range.ri_Right, position));
    } else if (values) {
        StoreValueRange(project, value, value); // the ends follow from the first move
    }
    BroadcastAndStop(project);
    GetDiscServices().SendViewPositionNotice(project);
}

void TrackMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags)
{
    if (!project)
        return;
    OnScrollAreaDrag(project, x, y);
    if (DragZoom(project, y, mouseFlags))
        return;
    RangeDrag& drag = RangeDragState();
    if (drag.flags & kMarkerDragRuns) {
        if (!drag.extend)
            MoveDraggedMarker(project, x);
        return;
    }
    if (drag.objectMode)
        OnArrangerMouseMove({project, x, y, ArrangerKeys(mouseFlags), (mouseFlags & RANGE_MOUSE_LBUTTON) != 0,
                             (mouseFlags & MOUSE_KEY_RIGHT) != 0});
    else if (drag.rangeDrag)
        DragRange(project, x, y, mouseFlags);
}

namespace {

// The marker of a drag goes where the release puts it: on the storyboard to
// the nearest snap; a START marker clicked quickly while playing, off its
// picture, takes the play cursor to the mouse; a marker picked without a move
// goes back to where it was picked; a commercial border takes START along.
void ReleaseDraggedMarker(ProjektInfo* project, MarkerListEntry* marker, int x, DWORD heldMilliseconds)
{
    const RangeDrag& drag = RangeDragState();
    uint32_t flags = TempoFinderOpen() ? kReleaseMoveBesideFinder : kReleaseMove;
    if (GetViewModeFlags(project) & VM_SLIDES) {
        MoveCursorEntry(project, marker,
                        SnapPositionForViewTrack(project, drag.dragView, marker->mle_StartSample, 0.5,
                                                 SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_OBJECTS),
                        0, flags, nullptr);
        RedrawArrangement(project, 0);
        NotifyMarkerEvent(project, marker, MarkerEvent::Changed);
        return;
    }
    int32_t target = marker->mle_StartSample;
    int left = 0, right = 0;
    const bool onPicture = MarkerPictureSpan(marker, *drag.dragView, project, &left, &right) && x >= left && x < right;
    if (marker->mle_Type == MARKER_START && heldMilliseconds < kQuickClickMs && IsPlaying(nullptr, 0) && !onPicture) {
        target = ViewXToSampleClamped(x, *drag.dragView, project);
        flags |= kJumpToMouse;
    }
    if (project->pi_RasterOn)
        target = SnapPositionForViewTrack(project, drag.dragView, target, 0.5,
                                          SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_RESERVED);
    if (IsCommercialBorder(marker)) {
        MoveCursorEntry(project, marker, target, 0, flags, nullptr);
        GetTvRecorderServices().MoveSourceCommercialMarker(project);
        if (MarkerListEntry* start = FindStartMarker(project))
            MoveCursorEntry(project, start, target, 0, flags, nullptr);
    } else if (drag.clickedMarker == -1 || drag.moved) {
        MoveCursorEntry(project, marker, target, 0, flags | MCE_NO_GROUP_FOLLOW, nullptr);
    } else {
        MoveCursorEntry(project, marker, drag.clickedMarker, 0, flags, nullptr);
    }
    NotifyMarkerEvent(project, marker, MarkerEvent::Changed);
}

} // namespace

void EndMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags, DWORD heldMilliseconds)
{
    if (!project)
        return;
    OnScrollAreaButtonUp(project, x, y);
    RangeDrag& drag = RangeDragState();
    MarkerListEntry* marker = project->pi_CurrentCursor;
    if ((drag.flags & kMarkerDragRuns) && drag.extend)
        DrawMarkersInViews(project, nullptr, -1, 1);
    else if ((drag.flags & kMarkerDragRuns) && IsRangeMarker(marker) && drag.dragView)
        ReleaseDraggedMarker(project, marker, x, heldMilliseconds);
    if (drag.objectMode)
        OnArrangerMouseUp({project, x, y, ArrangerKeys(mouseFlags), false, false});
    if (drag.rangeDrag)
        NormaliseRange(project);
    drag = RangeDrag{};
    project->pi_CurrentCursor = nullptr;
}

void OnRangeViewLButtonDblClk(ProjektInfo* project, int x, int y, UINT mouseFlags)
{
    if (!project)
        return;
    const bool slides = GetViewModeFlags(project) & VM_SLIDES;
    if (const int32_t gadget = HitTestViewArea(project, x, y); gadget >= 0 && !slides) {
        OnScrollAreaDoubleClick(project, gadget, x, y);
        return;
    }
    if (HitTestGadgetButtons(project, x, y))
        return;
    // The neutral volume line runs along the first track's top rows, under
    // the range strip: a double click on a curve there is the curve's.
    if (!(!slides && IsObjectMode(project) && IsOnEditedCurve(project, x, y)) && SelectRangeAt(project, x, y))
        return;
    if (slides || IsObjectMode(project)) {
        OnObjectDoubleClick(project, x, y, mouseFlags);
        return;
    }
    SampleInfo* track = nullptr;
    TrackViewRect* view = nullptr;
    if (FindTrackAtPoint(project, -1, x, y, &track, &view) < 0)
        return;
    const int32_t position = ViewXToSample(x, *view, project);
    // The range the zoom closes can be had back.
    SaveCursorRange(project);
    const RangeInfoRecord& range = project->RangeInfo;
    const bool inside = range.ri_Left < position && position < range.ri_Right;
    const bool wholeWindow = range.ri_Left <= view->tv_FirstPos && range.ri_Right >= view->tv_LastPos;
    if (inside && !wholeWindow) {
        ZoomToCursorRange(project, true);
        StoreRange(project, project->RangeInfo.ri_Left, project->RangeInfo.ri_Left);
    } else {
        ZoomOutAtCenter(project, true);
    }
}

void OnRangeViewRButtonDown(ProjektInfo* project, int x, int y, UINT mouseFlags)
{
    if (!project)
        return;
    const int32_t gadget = HitTestViewArea(project, x, y);
    if (gadget < 0 && project->pi_Kind == PROJEKT_KIND_VIP) {
        // The arranger's press: an unselected object is selected for the
        // menu, a selection under the point stays whole. The release ends it.
        CDC* dc = GetViewDC(project, project->pi_ActiveView);
        OnArrangerMouseDown(dc, project, x, y, ArrangerKeys(mouseFlags) | MOUSE_KEY_RIGHT, true);
        ReleaseViewDC(project, project->pi_ActiveView, dc);
        RightPressProject() = project;
        return;
    }
    if (gadget < 3)
        return; // a vertical gadget does nothing
    const int32_t view = ViewIndexFromGadget(gadget);
    project->pi_ActiveView = view;
    RECT knob{};
    const TrackViewRect* strip = FirstTrackView(project, view);
    if (!strip || !GetScrollThumbRect(&knob, *strip, project, &project->pi_Gadgets[gadget]))
        return;
    if (x < knob.left)
        ScrollViewToPreviousObjectEdge(project);
    else if (x > knob.right)
        ScrollViewToNextObjectEdge(project);
}

void OnRangeViewRButtonUp(ProjektInfo* project, int x, int y, UINT mouseFlags)
{
    if (!project || !RightPressProject())
        return;
    RightPressProject() = nullptr;
    OnArrangerMouseUp({project, x, y, ArrangerKeys(mouseFlags) | MOUSE_KEY_RIGHT, false, true});
}

bool IsMarkerDragActive() { return RangeDragState().dragView != nullptr || RangeDragState().rangeDrag; }

bool IsRangeDragActive() { return RangeDragState().rangeDrag; }

void BeginRangeViewCapture(ProjektInfo* project, TrackViewRect* view, bool inMarkerArea)
{
    if (!project || !view || !project->pi_View)
        return;
    AutoScroll() = AutoScrollState{project, true,
                                   (KeyDown(VK_SHIFT) ? kPressShift : 0u) | (KeyDown(VK_CONTROL) ? kPressControl : 0u) |
                                       (inMarkerArea ? kPressInMarkerArea : 0u),
                                   0};
}

void EndRangeViewCapture() { AutoScroll().armed = false; }

namespace {

// Ctrl pressed during the drag: the window widens by one and a half times
// the overshoot past the track's edge, the range end following it.
void AutoZoomOut(ProjektInfo* project, TrackViewRect* view, const TrackViewRect& area, int x)
{
    const int64_t start = view->tv_FirstPos, end = view->tv_LastPos, length = end - start;
    int64_t a = 0;
    if (x < area.tv_X)
        a = static_cast<int64_t>((area.tv_X - x) * static_cast<double>(length) * 1.5 / area.tv_Width);
    else if (x > area.tv_X + area.tv_Width)
        a = static_cast<int64_t>((x - area.tv_X - area.tv_Width) * static_cast<double>(length) * 1.5 / area.tv_Width);
    if (a == 0)
        return;
    const int64_t from = std::max<int64_t>(0, start - a), to = std::min<int64_t>(project->pi_Size, end + a);
    if (RangeDragState().rangeDrag)
        StoreRange(project, project->RangeInfo.ri_Left,
                   x < area.tv_X ? std::min<int64_t>(project->RangeInfo.ri_Right, from) : to);
    view->tv_FirstPos = static_cast<int32_t>(from);
    view->tv_LastPos = static_cast<int32_t>(to);
    view->tv_Flags |= TV_STATE_REDRAW;
    ApplyViewRangeToAllTracks(project, 0);
    RedrawRangeViews(project, true, 1);
}

// Rows to scroll for a mouse above the first visible row or below the last.
int32_t OvershootRows(ProjektInfo* project, int32_t nearest, const TrackViewRect& area, int* y)
{
    AutoScrollState& state = AutoScroll();
    const bool firstRow = nearest == project->pi_FirstVisibleTrack[0];
    const bool lastRow = nearest == project->pi_EndVisibleTrack[0] - 1;
    if (firstRow && *y < area.tv_Top)
        state.overshoot += *y - area.tv_Top;
    else if (lastRow && *y > area.tv_Top + area.tv_Height)
        state.overshoot += *y - (area.tv_Top + area.tv_Height);
    else
        state.overshoot = 0;
    int32_t rows = area.tv_Height > 0 ? state.overshoot / area.tv_Height : 0;
    if (rows != 0)
        state.overshoot = 0;
    // Rows past the first or last track would refuse the whole scroll.
    rows = std::clamp(rows, -project->pi_FirstVisibleTrack[0],
                      std::max(0, project->pi_SampleInfoCount - project->pi_EndVisibleTrack[0]));
    *y = area.tv_Top + 1;
    return rows;
}

} // namespace

void AutoScrollTick()
{
    AutoScrollState& state = AutoScroll();
    ProjektInfo* project = state.project;
    if (!state.armed || !project || !project->pi_View || IsPlaying(nullptr, 0))
        return;
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(static_cast<CWnd*>(project->pi_View)->GetSafeHwnd(), &mouse);
    TrackViewRect* view = FirstTrackView(project, 0);
    TrackViewRect* nearest = nullptr;
    const int32_t row = view ? FindNearestTrack(project, 0, mouse.x, mouse.y, nullptr, &nearest) : -1;
    if (row < 0 || (GetViewModeFlags(project) & VM_NO_AUTO_SCROLL))
        return;
    const TrackViewRect& area = *nearest;
    if (area.tv_Width <= 0)
        return;
    const bool slides = GetViewModeFlags(project) & VM_SLIDES;
    if (KeyDown(VK_CONTROL) && !(state.pressKeys & kPressControl) && !slides) {
        AutoZoomOut(project, view, area, mouse.x);
        return;
    }
    int y = mouse.y;
    const int32_t rows = !(state.pressKeys & kPressInMarkerArea) && !slides ? OvershootRows(project, row, area, &y) : 0;
    const int64_t start = view->tv_FirstPos, end = view->tv_LastPos, length = end - start;
    int64_t step = 0;
    double percent = 0;
    int x = mouse.x;
    if (mouse.x > area.tv_X + area.tv_Width) {
        const double f = (mouse.x - area.tv_X - area.tv_Width) * 2.0 / area.tv_Width;
        step = std::min<int64_t>(static_cast<int64_t>(f * length), project->pi_Size - end);
        percent = f * 100;
        x = area.tv_X + area.tv_Width - 1;
    } else if (mouse.x < area.tv_X) {
        const double f = (area.tv_X - mouse.x) * 2.0 / area.tv_Width;
        step = -std::min<int64_t>(static_cast<int64_t>(f * length), start);
        percent = f * -100;
        x = area.tv_X + 1;
    }
    if (step == 0 && rows == 0)
        return;
    RangeDrag& drag = RangeDragState();
    if (drag.rangeDrag && step != 0) {
        int64_t left = project->RangeInfo.ri_Left;
        if (state.pressKeys & (kPressShift | kPressControl))
            left = std::clamp<int64_t>(left + step, 0, project->pi_Size);
        StoreRange(project, left, std::clamp<int64_t>(project->RangeInfo.ri_Right + step, 0, project->pi_Size));
        drag.lastPosition = project->RangeInfo.ri_Right;
    }
    bool changed = true;
    if (slides) {
        ScrollViewByPercent(project, percent * 5, SCROLL_MAY_GROW);
        MarkAllTracksForRedraw(project, 0);
    } else {
        changed = SetViewTrackWindowAndRange(project, 0, static_cast<int32_t>(start + step),
                                             static_cast<int32_t>(end + step), project->pi_FirstVisibleTrack[0] + rows,
                                             project->pi_EndVisibleTrack[0] + rows, true);
    }
    // A marker or object drag goes on at the pinned point, as a mouse move would.
    if (!drag.rangeDrag && changed)
        TrackMarkerDrag(project, x, y, RANGE_MOUSE_LBUTTON | (KeyDown(VK_SHIFT) ? RANGE_MOUSE_SHIFT : 0u));
}
