/*
 * Turns mouse input on the scroll gadgets and their buttons into scrolling and zooming, steps view
 * and cursor by page, unit, object edge or marker, and redraws the strips of the views. A press
 * stores the gadget, the knob part and the mouse coordinate in one static GadgetDrag, moves
 * measure from it, and the release redraws and resets it, so the calls must come in that order.
 * Gadgets 0 to 2 are the vertical ones of the three views, 3 to 5 the horizontal ones. A drag that
 * changes a time or value window changes one strip of the view first, then calls
 * ApplyViewRangeToAllTracks and redraws.
 */
#include "views/ScrollGadgets.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/PositionMapping.h"
#include "views/RangeCursor.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "views/SlideLayout.h"
#include "views/Snapping.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewButtons.h"
#include "views/ViewGadgets.h"
#include "views/ViewKeys.h"
#include "views/ViewModes.h"
#include "views/ViewNavigation.h"
#include "views/ViewState.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "listeners/DiscServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Geometry.h"

#include <algorithm>

namespace {

enum class KnobPart { Body = 0, LeftEdge = 1, RightEdge = 2 };

// One gadget press at a time in the whole program.
struct GadgetDrag {
    // Index as HitTestViewArea returns it, -1 while no gadget is held.
    int32_t gadget = -1;
    // Stays false when the press paged beside the knob, so the moves after it drag nothing.
    bool knobActive = false;
    KnobPart part = KnobPart::Body;
    // The coordinate the next move is measured from: y for a vertical gadget, x for a horizontal
    // one.
    int last = 0;
    bool redrawAtRelease = false;
};

GadgetDrag& GadgetDragState()
{
    static GadgetDrag drag;
    return drag;
}

bool InStoryboard(const ProjektInfo* project) { return GetViewModeFlags(project) & VM_SLIDES; }

// The view becomes current, and every track's records say which it is.
void MakeCurrent(ProjektInfo* project, int32_t view)
{
    project->pi_ActiveView = view;
    SetViewTrackSelection(project);
}

// The vertical gadget as a scale: its pixels stand, top to bottom, for the
// first track's value bounds in a wave project and for the track count
// down to 0 in an arrangement.
TrackViewRect VerticalScale(ProjektInfo* project, int32_t view)
{
    // A copy, so the new value bounds do not get into the gadget's own record.
    TrackViewRect scale = project->pi_Gadgets[view].vg_Rect;
    const SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    const bool wave = project->pi_Kind != PROJEKT_KIND_VIP;
    scale.tv_ValueTop = wave && first ? first->si_MaxValue : project->pi_SampleInfoCount;
    scale.tv_ValueBottom = wave && first ? first->si_MinValue : 0;
    return scale;
}

// The knob of a vertical gadget, top and bottom: the value window of a wave
// project, the rows of an arrangement.
void VerticalKnob(ProjektInfo* project, int32_t view, int* top, int* bottom)
{
    const TrackViewRect scale = VerticalScale(project, view);
    const TrackViewRect* strip = FirstTrackView(project, view);
    if (project->pi_Kind != PROJEKT_KIND_VIP && strip) {
        *top = ValueToPixel(&scale, strip->tv_ValueTop);
        *bottom = ValueToPixel(&scale, strip->tv_ValueBottom);
        return;
    }
    // Rows count downward but the scale's values upward, hence the subtraction: with 12 tracks,
    // first row 3 and end row 7, the knob runs from value 9 down to value 5.
    const int32_t count = project->pi_SampleInfoCount;
    *top = ValueToPixel(&scale, count - project->pi_FirstVisibleTrack[view]);
    *bottom = ValueToPixel(&scale, count - project->pi_EndVisibleTrack[view]);
}

bool KnobRect(ProjektInfo* project, int32_t view, RECT* knob)
{
    const TrackViewRect* strip = FirstTrackView(project, view);
    return strip && GetScrollThumbRect(knob, *strip, project, ScrollGadgetOf(project, view));
}

// A page of rows up above the knob, down below it; false on the knob.
bool PageRowsBesideKnob(ProjektInfo* project, int32_t view, int y)
{
    int top = 0, bottom = 0;
    VerticalKnob(project, view, &top, &bottom);
    if (y < top)
        ScrollRowsUp(project, 2);
    else if (y > bottom)
        ScrollRowsDown(project, 2);
    // Uses the edges taken before the rows scrolled, so the answer tells where the press was, not
    // where the knob has gone since.
    return y < top || y > bottom;
}

// The edges are grabbed from a pixel outside to seven pixels inside.
KnobPart KnobPartAt(const RECT& knob, int x)
{
    // A knob from 100 to 200 has its left edge at x 99 to 106 and its right edge at 194 to 201. On
    // a knob too narrow for both, the left edge wins.
    if (x >= knob.left - 1 && x < knob.left + 7)
        return KnobPart::LeftEdge;
    if (x > knob.right - 7 && x <= knob.right + 1)
        return KnobPart::RightEdge;
    return KnobPart::Body;
}

void PressVertical(ProjektInfo* project, int32_t view, int y)
{
    if (!PageRowsBesideKnob(project, view, y)) {
        GadgetDragState().knobActive = true;
        // OnScrollAreaButtonDown stored x here; a vertical drag is measured in y.
        GadgetDragState().last = y;
    }
}

void PressHorizontal(ProjektInfo* project, int32_t view, int x)
{
    GadgetDrag& drag = GadgetDragState();
    drag.part = KnobPart::Body;
    RECT knob{};
    if (!KnobRect(project, view, &knob))
        return;
    // The same one pixel outside that KnobPartAt still counts as an edge, so a near miss grabs the
    // edge and does not page.
    if (x < knob.left - 1) {
        StepRequest(project, StepMode::Page, STEP_BACKWARD, -1, -1);
        return;
    }
    if (x > knob.right + 1) {
        StepRequest(project, StepMode::Page, STEP_FORWARD, -1, -1);
        return;
    }
    // In the storyboard the knob can only be moved as a whole; its edges do not resize the view.
    if (!InStoryboard(project))
        drag.part = KnobPartAt(knob, x);
    drag.knobActive = true;
    drag.last = x;
}

// The edge drags keep the window's middle where it is.
void DragHorizontal(ProjektInfo* project, int32_t gadgetIndex, int x)
{
    GadgetDrag& drag = GadgetDragState();
    const int32_t view = ViewIndexFromGadget(gadgetIndex);
    TrackViewRect* strip = FirstTrackView(project, view);
    const TrackViewRect& gadget = project->pi_Gadgets[gadgetIndex].vg_Rect;
    if (!strip)
        return;
    // A mouse beyond the gadget's end gives the same clamped x on every move, so the next check
    // ends those moves without a redraw.
    x = std::clamp(x, gadget.tv_X, gadget.tv_X + gadget.tv_Width);
    if (x == drag.last)
        return;
    // The gadget as a time scale of the whole project, so that PixelToSample gives the project
    // position under the mouse.
    TrackViewRect scale = gadget;
    scale.tv_FirstPos = 0;
    scale.tv_LastPos = project->pi_Size;
    const int64_t start = strip->tv_FirstPos, end = strip->tv_LastPos;
    const int64_t middle = start + (end - start) / 2;
    const int64_t t = PixelToSample(&scale, x);
    int64_t from = start, to = end;
    switch (drag.part) {
    case KnobPart::Body: MoveScrollThumbBy(x - drag.last, project, gadgetIndex, strip); break;
    case KnobPart::LeftEdge:
        // The right end is mirrored around the middle: in a window from 1000 to 3000, the left
        // edge dragged to 1500 gives the end 2 * 2000 - 1500 = 2500 (with a kMinimumKnobSamples of
        // at most 1500). At or past the middle the window stays as it is.
        if (t < middle) {
            from = std::min(t, end - kMinimumKnobSamples);
            to = 2 * middle - from;
        }
        break;
    case KnobPart::RightEdge:
        if (t > middle) {
            to = std::max(t, start + kMinimumKnobSamples);
            from = 2 * middle - to;
        } else if (x < drag.last) {
            from = std::min(t, end - kMinimumKnobSamples);
        }
        break;
    }
    // For the knob's body, MoveScrollThumbBy was given the strip itself, so no range is written
    // here.
    if (drag.part != KnobPart::Body) {
        // The mirrored end can fall outside the project and is cut at 0 or pi_Size. The middle
        // then shifts, and the next move works from the cut window.
        strip->tv_FirstPos = static_cast<int32_t>(std::max<int64_t>(from, 0));
        strip->tv_LastPos = static_cast<int32_t>(std::min<int64_t>(to, project->pi_Size));
        strip->tv_Flags |= TV_STATE_REDRAW;
    }
    // Updated only now, because the body case needs the old value for its distance.
    drag.last = x;
    ApplyViewRangeToAllTracks(project, view);
    RedrawRangeViews(project, true, 2);
    GetDiscServices().SendViewPositionNotice(project);
}

// A wave project's value window follows the knob inside the track's
// bounds, keeping its height.
void DragWaveWindow(ProjektInfo* project, int32_t view, int y)
{
    GadgetDrag& drag = GadgetDragState();
    TrackViewRect* strip = FirstTrackView(project, view);
    const TrackViewRect scale = VerticalScale(project, view);
    if (!strip || scale.tv_Height <= 0)
        return;
    // Up the gadget is up the values.
    const int64_t offset = int64_t{PixelToValue(&scale, scale.tv_Top + y - drag.last)} -
                           PixelToValue(&scale, scale.tv_Top);
    // Taken in 64 bits, since the difference of two 32-bit values may not fit in 32.
    const int64_t height = int64_t{strip->tv_ValueTop} - strip->tv_ValueBottom;
    // The lowest top is the lower bound plus the window's height, which keeps the bottom inside as
    // well: bounds of -100 and 100 with a height of 50 allow tops from -50 to 100.
    const int64_t top = std::clamp<int64_t>(strip->tv_ValueTop + offset, int64_t{scale.tv_ValueBottom} + height,
                                            scale.tv_ValueTop);
    TrackViewRect window = *strip;
    window.tv_ValueTop = static_cast<int32_t>(top);
    window.tv_ValueBottom = static_cast<int32_t>(top - height);
    SetTrackViewWindow(strip, window);
    drag.last = y;
    ApplyViewRangeToAllTracks(project, view);
    RedrawRangeViews(project, true, 1);
}

// Rows follow the knob: each pixel stands for count / height rows.
void DragVertical(ProjektInfo* project, int32_t view, int y)
{
    GadgetDrag& drag = GadgetDragState();
    if (y == drag.last)
        return;
    if (project->pi_Kind != PROJEKT_KIND_VIP) {
        DragWaveWindow(project, view, y);
        return;
    }
    const TrackViewRect& gadget = project->pi_Gadgets[view].vg_Rect;
    const int32_t count = project->pi_SampleInfoCount;
    if (gadget.tv_Height <= 0)
        return;
    // References into the project, so assigning them below moves the visible rows directly.
    int32_t& first = project->pi_FirstVisibleTrack[view];
    int32_t& end = project->pi_EndVisibleTrack[view];
    // With 10 tracks on a gadget 200 pixels high, 40 pixels make 2 rows and 19 make none.
    const int32_t rows = static_cast<int32_t>(int64_t{y - drag.last} * count / gadget.tv_Height);
    // drag.last is left alone here, so slow moves of a pixel or two add up until they are worth a
    // row. Storing y at this point would make a slow drag stand still.
    if (rows == 0)
        return;
    const int32_t page = end - first;
    // The number of rows shown is kept: with 10 tracks and a page of 4, first can go from 0 to 6.
    // The inner max covers a page longer than the track list, where first has to be 0.
    first = std::clamp(first + rows, 0, std::max(count - page, 0));
    end = first + page;
    drag.last = y;
    MarkAllTracksForRedraw(project, -1);
    RedrawViewsAfterScroll(project);
}

} // namespace

int32_t HitTestViewArea(ProjektInfo* project, int x, int y)
{
    if (!project)
        return -1;
    for (int32_t view = 0; view < 3; ++view) {
        if (ViewHoldsPoint(project->pi_Gadgets[view].vg_Rect, x, y))
            return view;
        // A horizontal gadget stands three places after its view's vertical one, so index 4
        // belongs to view 1.
        if (ViewHoldsPoint(project->pi_Gadgets[view + 3].vg_Rect, x, y))
            return view + 3;
    }
    return -1;
}

namespace {

// The first enabled gadget button of any view that holds the point, with its
// view and number; null for none.
ViewButton* FindGadgetButton(ProjektInfo* project, int x, int y, int32_t* view, int32_t* number)
{
    // The button array is indexed by button number first and view second. The view and number of
    // the caller are written only on a hit.
    for (int32_t v = 0; v < ShownViewCount(project); ++v)
        for (int32_t k = 0; k < VIEW_BUTTON_COUNT; ++k)
            if (ViewButton* button = &project->pi_ViewButtons[k][v]; HitTestViewButton(button, x, y)) {
                *view = v;
                *number = k;
                return button;
            }
    return nullptr;
}

void RunGadgetButtonAction(ProjektInfo* project, int32_t number)
{
    switch (number) {
    case 0: ZoomRowsIn(project); break;
    case 1: ZoomRowsOut(project); break;
    case 2: ZoomInAtCursor(project, true); break;
    case 3: ZoomOutAtCenter(project, true); break;
    case 4: StepRequest(project, StepMode::Unit, STEP_BACKWARD, -1, -1); break;
    case 5: StepRequest(project, StepMode::Unit, STEP_FORWARD, -1, -1); break;
    case 6: ScrollRowsUp(project, 1); break;
    case 7: ScrollRowsDown(project, 1); break;
    default: break;
    }
}

} // namespace

bool IsOnScrollArea(ProjektInfo* project, int x, int y)
{
    int32_t view = 0, number = 0;
    return project && (HitTestViewArea(project, x, y) >= 0 || FindGadgetButton(project, x, y, &view, &number));
}

int HitTestGadgetButtons(ProjektInfo* project, int x, int y)
{
    int32_t view = 0, number = 0;
    ViewButton* button = project ? FindGadgetButton(project, x, y, &view, &number) : nullptr;
    if (!button)
        return 0;
    // Has to be set before the action runs, as the scroll and zoom calls get the project but no
    // view.
    project->pi_ActiveView = view;
    // The button shows pressed while its action runs.
    ToggleViewButton(project, button, false);
    RunGadgetButtonAction(project, number);
    // The second toggle undoes the first, so the two must stay paired around the action.
    ToggleViewButton(project, button, false);
    // Numbers 0 to 3 are the zoom buttons; after one of them the release draws the visible tracks
    // once more.
    if (number < 4)
        GadgetDragState().redrawAtRelease = true;
    return 1;
}

int OnScrollAreaButtonDown(ProjektInfo* project, int x, int y)
{
    // Buttons are tried first. A hit returns before a gadget is stored, so the moves that follow
    // find no knob to drag.
    if (HitTestGadgetButtons(project, x, y))
        return 1;
    GadgetDrag& drag = GadgetDragState();
    // Only a press on a knob sets this again, in PressVertical or PressHorizontal.
    drag.knobActive = false;
    const int32_t gadget = HitTestViewArea(project, x, y);
    if (gadget < 0)
        return 0;
    drag.redrawAtRelease = true;
    drag.last = x;
    drag.gadget = gadget;
    // Comes before the press is handled, because paging beside the knob gets only the project and
    // must act on the pressed view.
    MakeCurrent(project, ViewIndexFromGadget(gadget));
    if (gadget < 3)
        PressVertical(project, gadget, y);
    else
        PressHorizontal(project, gadget - 3, x);
    TracePrintf("PotiNum %ld\n", static_cast<long>(gadget));
    return 1;
}

void OnScrollAreaDrag(ProjektInfo* project, int x, int y)
{
    if (!project)
        return;
    // Runs on every move, also when no gadget is held, so it has to stand before the checks that
    // return.
    UpdateViewButtonsHover(project, x, y);
    const GadgetDrag& drag = GadgetDragState();
    if (drag.gadget < 0 || !drag.knobActive)
        return;
    if (drag.gadget < 3)
        DragVertical(project, drag.gadget, y);
    else
        DragHorizontal(project, drag.gadget, x);
}

// Ends the gesture and returns the gadget under the mouse at the release, which need not be the
// one pressed; -1 when there is none.
int32_t OnScrollAreaButtonUp(ProjektInfo* project, int x, int y)
{
    GadgetDrag& drag = GadgetDragState();
    // Level 0 draws the visible tracks whether or not their bounds changed. The flag has to be
    // read before the reset below clears it.
    if (project && drag.redrawAtRelease)
        RedrawRangeViews(project, true, 0);
    const int32_t under = HitTestViewArea(project, x, y);
    // Done without a project too; otherwise a knob left active would go on following later moves.
    drag = GadgetDrag{};
    return under;
}

void OnScrollAreaDoubleClick(ProjektInfo* project, int32_t gadget, int x, int y)
{
    if (!project || gadget < 0 || gadget >= VIEW_GADGET_COUNT || InStoryboard(project))
        return;
    const int32_t view = ViewIndexFromGadget(gadget);
    MakeCurrent(project, view);
    if (gadget >= 3) {
        const TrackViewRect* strip = FirstTrackView(project, view);
        if (!strip)
            return;
        TrackViewRect scale = project->pi_Gadgets[gadget].vg_Rect;
        scale.tv_FirstPos = 0;
        scale.tv_LastPos = project->pi_Size;
        // With the knob from 100 to 200, an x of 97 pages back, 203 pages forward, and 98 to 202
        // calls ZoomToProject.
        const int left = SampleToPixel(&scale, strip->tv_FirstPos), right = SampleToPixel(&scale, strip->tv_LastPos);
        if (x < left - 2)
            ScrollViewPageBack(project);
        else if (x > right + 2)
            ScrollViewPageForward(project);
        else
            ZoomToProject(project, true);
        return;
    }
    // On a vertical gadget only an arrangement reacts, and only beside the knob.
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        PageRowsBesideKnob(project, view, y);
}

namespace {

// Queued mouse or key input that should be answered before drawing goes on.
bool InputWaits(ProjektInfo* project)
{
    MSG msg{};
    // PM_NOREMOVE leaves the message in the queue, so the input is noticed here and still reaches
    // the message loop later.
    return (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) &&
            IsInterruptingInput(project, &msg)) ||
           (::PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && IsInterruptingInput(project, &msg));
}

// False when waiting input made it give up.
bool RedrawViews(ProjektInfo* project, bool drawGadgets, int level, bool interruptible, bool* drawn)
{
    // Read once, so the line is drawn at one position in every strip of this pass, even if
    // playback moves on meanwhile.
    const int32_t cursor = GetPlayCursorPos(project);
    bool complete = true;
    for (int32_t view = 0; view < ShownViewCount(project) && complete; ++view) {
        CDC* dc = GetViewDC(project, view);
        // A view without a drawing context is passed over and does not count as an interruption.
        if (!dc)
            continue;
        ForVisibleTracks(project, view, [&](SampleInfo* track, bool first) {
            // ForVisibleTracks cannot be left early, so after a stop the body returns at once for
            // the remaining tracks. Testing the flag first also spares them another look at the
            // queue.
            if (!complete || (interruptible && InputWaits(project))) {
                complete = false;
                return;
            }
            TrackViewRect* strip = &track->si_Views[view];
            const bool values = strip->tv_ValueTop != strip->tv_DrawnValueTop ||
                                strip->tv_ValueBottom != strip->tv_DrawnValueBottom;
            const bool times = strip->tv_FirstPos != strip->tv_DrawnFirstPos ||
                               strip->tv_LastPos != strip->tv_DrawnLastPos;
            // Any level but 0 skips a strip whose value and time bounds equal those last drawn.
            if (level != 0 && !values && !times)
                return;
            if (values)
                strip->tv_Flags |= TV_STATE_REDRAW; // the height's picture is drawn anew
            // The gadgets belong to the view, so they are drawn with its first track only. Each
            // follows its own bounds, the vertical one the values and the horizontal one the
            // times; a level 0 redraw with no change leaves both alone.
            if (first && drawGadgets) {
                if (values)
                    DrawGadget(dc, project, track, *strip, &project->pi_Gadgets[view], false);
                if (times)
                    DrawGadget(dc, project, track, *strip, ScrollGadgetOf(project, view), false);
            }
            DrawOneCompleteView(dc, project, track, strip, first, 0,
                                level == DRAW_MODE_FAST ? DRAW_MODE_FAST : DRAW_MODE_NORMAL, "RANGVIEW", 0);
            // Comes after the strip, whose picture would otherwise cover the line.
            DrawPositionLine(dc, project, track, *strip, cursor, false, GetCursorColor());
            *drawn = true;
        });
        // Reached after an interruption as well, so the context is given back either way.
        ReleaseViewDC(project, view, dc);
    }
    return complete;
}

} // namespace

// Returns whether at least one strip was drawn: false for a null project, or when a level other
// than 0 found nothing changed.
bool RedrawRangeViews(ProjektInfo* project, bool drawGadgets, int level)
{
    bool drawn = false;
    if (project)
        RedrawViews(project, drawGadgets, level, false, &drawn);
    return drawn;
}

// True when the pass ran to its end, and for a null project. After false, the strips behind the
// stop have not been drawn.
bool RedrawRangeViewsUnlessInterrupted(ProjektInfo* project)
{
    bool drawn = false;
    return !project || RedrawViews(project, true, 0, true, &drawn);
}

int32_t GetStoryboardSlidesPerView(const TrackViewRect& view)
{
    const int32_t slideWidth = GetStoryboardSlideWidth(true);
    // Counts whole slides only: a width of 500 with slides of 120 gives 4. A view narrower than
    // one slide gives 0, which makes a storyboard page step do nothing.
    return slideWidth > 0 ? ContentArea(view).tv_Width / slideWidth : 0;
}

namespace {

// The storyboard's page and unit steps: the first slide in view moves by a
// page of `slides`, or by one slide as the cursor's slide does; on a page
// step the cursor, on one of the slides passed over, keeps its place among
// them. False when there is no slide to go to.
bool StepStoryboardSlides(ProjektInfo* project, const TrackViewRect& view, bool forward, bool page, int64_t* newStart,
                          int64_t* newCursor)
{
    const int32_t slides = page ? GetStoryboardSlidesPerView(view) : 1;
    const SlideAxis axis(project, ContentArea(view));
    size_t first = 0;
    if (slides <= 0 || !axis.SlotOfPosition(view.tv_FirstPos, &first))
        return false;
    const auto by = static_cast<size_t>(slides);
    // Without this a step back from the first slide would report success with slide 0 as its
    // target.
    if (!forward && first == 0)
        return false;
    // size_t is unsigned, so the step back is limited first: from slide 2 back by a page of 5, min
    // takes 2 and the target is 0 instead of a huge number.
    const size_t target = forward ? first + by : first - std::min(first, by);
    int32_t start = 0;
    if (!axis.SlotStart(target, &start))
        return false;
    *newStart = start;
    size_t cursorSlot = 0;
    // A cursor that stands on no slide does not stop the view; newCursor keeps the value the
    // caller gave it.
    if (!axis.SlotOfPosition(project->RangeInfo.ri_Left, &cursorSlot))
        return true;
    int32_t cursorStart = 0;
    // On a page step from slide 4 by 3 slides to target 7, a cursor on slide 5 goes to 5 - 4 + 7 =
    // 8, while one on slide 8 lies beyond 4 + 3 and stays. A unit step moves the cursor one slide
    // wherever it stands. If SlotStart finds no such slide, the cursor stays and the view still
    // steps.
    if (page ? cursorSlot >= first && cursorSlot <= first + by &&
                   axis.SlotStart(cursorSlot - first + target, &cursorStart)
             : (forward || cursorSlot > 0) && axis.SlotStart(forward ? cursorSlot + 1 : cursorSlot - 1, &cursorStart))
        *newCursor = cursorStart;
    return true;
}

} // namespace

void StepRequest(ProjektInfo* project, StepMode mode, int direction, int32_t filterA, int32_t filterB)
{
    TrackViewRect* view = project ? FirstTrackView(project, CurrentViewIndex(project)) : nullptr;
    if (!view)
        return;
    // An object edge step in the storyboard is a step by one slide. Only marker steps pass the
    // storyboard branch and reach the general code below.
    if (InStoryboard(project) && mode == StepMode::ObjectEdge)
        mode = StepMode::Unit;
    const bool forward = direction == STEP_FORWARD;
    const bool cursorVisible = IsPlayCursorVisible(project);
    const int64_t cursor = project->RangeInfo.ri_Left;
    if (InStoryboard(project) && (mode == StepMode::Page || mode == StepMode::Unit)) {
        int64_t newStart = view->tv_FirstPos, newCursor = cursor;
        if (!StepStoryboardSlides(project, *view, forward, mode == StepMode::Page, &newStart, &newCursor))
            return;
        if (cursorVisible && newCursor != cursor && newCursor < project->pi_Size)
            SetPlayCursorPos(project, static_cast<int32_t>(newCursor), -1, 8);
        ScrollViewToPosition(project, view, newStart, SCROLL_ALIGN_LEFT, 0);
        return;
    }
    // Object edge and marker steps search from the cursor when it can be seen, else from the left
    // edge of the view.
    const int64_t reference = cursorVisible ? cursor : view->tv_FirstPos;
    const int64_t start = view->tv_FirstPos, length = int64_t{view->tv_LastPos} - view->tv_FirstPos;
    const int64_t size = project->pi_Size;
    int64_t newStart = start, newCursor = cursor;
    int alignment = SCROLL_ALIGN_LEFT;
    switch (mode) {
    case StepMode::Page: {
        // In a project of 10000 with a window from 8500 to 9500, a page forward gives min(9500,
        // 9000) = 9000, so the window ends with the project. The outer max gives 0 when the window
        // is longer than the project.
        newStart = std::max<int64_t>(0, std::min(start + (forward ? length : -length), size - length));
        // The cursor moves by the distance the view really goes, 500 in that example, and so keeps
        // its place in the window before snapping.
        const int64_t shift = newStart - start;
        newCursor = SnapClampedPosition(project, view, static_cast<int32_t>(cursor + shift), 0.5);
        // When snapping lands left of the new window, the position is snapped once more with 1.0,
        // the value the forward edge and marker steps use.
        if (newCursor < newStart)
            newCursor = SnapClampedPosition(project, view, static_cast<int32_t>(cursor + shift), 1.0);
        break;
    }
    case StepMode::Unit: {
        // The larger length wins, so GetSamplesPerFrameUnit sets the least step, however fine the
        // time scale gets.
        const int64_t step = std::max<int64_t>(RoundToLong(GetTimeStepLength(project, 6), 0.5),
                                               static_cast<int64_t>(GetSamplesPerFrameUnit(project)));
        const int64_t moved = forward ? start + step : start - step;
        // A step that would leave the project is dropped, not shortened: from 300 back by 500, the
        // view stays at 300.
        if (moved < size && moved >= 0)
            newStart = moved;
        // When the view could not move, the cursor still takes the full step and is then held
        // between 0 and size - 1, so it can reach the project's ends.
        const int64_t by = newStart != start ? newStart - start : (forward ? step : -step);
        newCursor = std::clamp<int64_t>(cursor + by, 0, size - 1);
        newCursor = SnapClampedPosition(project, view, static_cast<int32_t>(newCursor), 0.5);
        break;
    }
    case StepMode::ObjectEdge:
    case StepMode::Marker: {
        const auto at = static_cast<int32_t>(reference);
        int64_t target;
        if (mode == StepMode::ObjectEdge)
            target = forward ? reference + DistanceToNextObjectEdge(project, at)
                             : reference - DistanceToPrevObjectEdge(project, at);
        else if ((target = FindAdjacentMarkerPosition(project, at, forward ? 1 : -1, filterA, filterB)) < 0)
            target = reference; // no further marker
        target = SnapClampedPosition(project, view, static_cast<int32_t>(target), forward ? 1.0 : 0.0);
        // A negative position ends the request before cursor or view is touched.
        if (target < 0)
            return;
        newCursor = target;
        newStart = target;
        alignment = SCROLL_ALIGN_EIGHTH;
        break;
    }
    }
    // A cursor out of sight is left where it is by page and unit steps; edge and marker steps
    // bring it along in any case.
    const bool cursorMoves = mode == StepMode::ObjectEdge || mode == StepMode::Marker || cursorVisible;
    if (cursorMoves && newCursor != cursor && newCursor < size)
        SetPlayCursorPos(project, static_cast<int32_t>(newCursor), -1, 8);
    ScrollViewToPosition(project, view, newStart, alignment, 0);
}

bool IsOnScrollKnobEdge(ProjektInfo* project, int32_t gadget, int x)
{
    const GadgetDrag& drag = GadgetDragState();
    // While a knob is held, the part grabbed at the press decides, so the answer does not change
    // when the mouse slips off the edge during the drag.
    if (drag.knobActive)
        return drag.part != KnobPart::Body;
    RECT knob{};
    // Vertical gadgets have no edges to grab. Only x is compared, so the caller must already know
    // that the mouse is on this gadget.
    return project && gadget >= 3 && KnobRect(project, ViewIndexFromGadget(gadget), &knob) &&
           KnobPartAt(knob, x) != KnobPart::Body;
}
