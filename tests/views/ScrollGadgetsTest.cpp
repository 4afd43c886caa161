// The views' own scroll gadgets as scripted presses, drags, releases and
// double clicks on a real view, the gadget buttons, and the step
// navigation at the ends of the project.
#include "ProjectViewFixture.h"

#include "views/PositionMapping.h"
#include "views/RangeMouse.h"
#include "views/ScrollGadgets.h"
#include "views/SkinPieces.h"
#include "views/ViewCursors.h"
#include "views/Snapping.h"
#include "views/ViewModes.h"
#include "views/ViewNavigation.h"

#include "core/Rounding.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"

#include "model/Markers.h"

namespace {

struct ScrollGadgets : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(3);
        p->pi_Size = 100000;
        DrawStrips();
        SetWindow(40000, 60000);
        // Horizontal gadget of view 0: 200 px for the project, 500 samples a pixel.
        Place(Gadget(3), 0, 180, 200, 10);
        // Vertical gadget of view 0: 30 px for the three tracks.
        Place(Gadget(0), 290, 0, 10, 30);
        p->pi_FirstVisibleTrack[0] = 1;
        p->pi_EndVisibleTrack[0] = 2;
    }
    TrackViewRect& Gadget(int n) { return p->pi_Gadgets[n].vg_Rect; }
    // Button k of view 0, 10 pixels square at (x, y).
    ViewButton& PlaceButton(int k, int x, int y)
    {
        ViewButton& button = p->pi_ViewButtons[k][0];
        button.vb_X = x;
        button.vb_Width = 10;
        button.vb_Y = y;
        button.vb_Height = 10;
        return button;
    }
    static void Place(TrackViewRect& area, int x, int y, int width, int height)
    {
        area = TrackViewRect{};
        area.tv_X = x;
        area.tv_Top = y;
        area.tv_Width = width;
        area.tv_Height = height;
    }
    // A press at x, moves to each of `to`, a release at the last.
    void DragKnob(int x, std::initializer_list<int> to)
    {
        ASSERT_EQ(OnScrollAreaButtonDown(p, x, 185), 1);
        int last = x;
        for (int m : to)
            OnScrollAreaDrag(p, last = m, 185);
        OnScrollAreaButtonUp(p, last, 185);
    }
};

TEST_F(ScrollGadgets, TheKnobsEdgesZoomAroundTheMiddleAndItsBodyScrolls)
{
    // The knob covers x 80..120.
    DragKnob(80, {60});
    EXPECT_EQ(Window(), std::make_pair(30000, 70000)) << "the left edge keeps the middle";
    SetWindow(40000, 60000);
    DragKnob(86, {76});
    EXPECT_EQ(Window(2), std::make_pair(38000, 62000)) << "6 px inside still grabs the edge";
    SetWindow(40000, 60000);
    DragKnob(120, {130});
    EXPECT_EQ(Window(), std::make_pair(35000, 65000)) << "the right edge";
    SetWindow(40000, 60000);
    DragKnob(100, {110});
    EXPECT_EQ(Window(1), std::make_pair(45000, 65000)) << "the body moves the window";
    SetWindow(40000, 60000);
    DragKnob(80, {110});
    EXPECT_EQ(Window(), std::make_pair(40000, 60000)) << "the left edge past the middle changes nothing";
}

// The companion programs are told of the project each time its shown range
// scrolls under the knob.
TEST_F(ScrollGadgets, ScrollingTheKnobTellsTheCompanionPrograms)
{
    static std::vector<ProjektInfo*> told;
    told.clear();
    GetDiscServices().SendViewPositionNotice = [](ProjektInfo* project) { told.push_back(project); };
    DragKnob(100, {110, 115});
    EXPECT_EQ(told, (std::vector<ProjektInfo*>{p, p}));
    told.clear();
    DragKnob(100, {});
    EXPECT_TRUE(told.empty()) << "a press alone scrolls nothing";
    GetDiscServices().SendViewPositionNotice = nullptr;
}

TEST_F(ScrollGadgets, AnEdgeStopsEightSamplesBeforeTheOtherEnd)
{
    p->pi_Size = 200; // one sample a pixel
    SetWindow(100, 130);
    // The knob is widened to 20 px; its left edge is at x 100 still.
    DragKnob(100, {112});
    EXPECT_EQ(Window(), std::make_pair(112, 118));
    SetWindow(100, 110);
    DragKnob(100, {104});
    EXPECT_EQ(Window().first, 102) << "at most 8 samples before the old end";
}

TEST_F(ScrollGadgets, PressesBesideTheKnobPageAndADoubleClickOnItShowsAll)
{
    ASSERT_EQ(OnScrollAreaButtonDown(p, 150, 185), 1);
    OnScrollAreaButtonUp(p, 150, 185);
    EXPECT_EQ(Window(), std::make_pair(60000, 80000));
    ASSERT_EQ(OnScrollAreaButtonDown(p, 10, 185), 1);
    OnScrollAreaButtonUp(p, 10, 185);
    EXPECT_EQ(Window(), std::make_pair(40000, 60000));
    OnScrollAreaDoubleClick(p, 3, 100, 185);
    EXPECT_EQ(Window(), std::make_pair(0, 100000));
    EXPECT_EQ(OnScrollAreaButtonDown(p, 250, 10), 0) << "no gadget there";
}

TEST_F(ScrollGadgets, TheVerticalGadgetPagesTheRows)
{
    // Rows 1..2 of 3: the knob covers y 10..20.
    ASSERT_EQ(OnScrollAreaButtonDown(p, 295, 25), 1);
    OnScrollAreaButtonUp(p, 295, 25);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 2);
    ASSERT_EQ(OnScrollAreaButtonDown(p, 295, 2), 1);
    OnScrollAreaButtonUp(p, 295, 2);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1);
    EXPECT_EQ(HitTestViewArea(p, 295, 2), 0);
    EXPECT_EQ(HitTestViewArea(p, 100, 185), 3);
}

// The range view's press on view 0's vertical gadget (gadget 0) goes to the
// gadget, not to the range; a drag after a press beside a knob (a page
// step, no knob held) moves nothing.
TEST_F(ScrollGadgets, ThePressOfTheRangeViewPagesTheFirstGadgetAndADragAfterAPageStaysPut)
{
    BeginMarkerDrag(p, 295, 25, RANGE_MOUSE_LBUTTON, false);
    EndMarkerDrag(p, 295, 25, RANGE_MOUSE_LBUTTON, 10);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 2);

    ASSERT_EQ(OnScrollAreaButtonDown(p, 150, 185), 1);
    const auto paged = Window();
    OnScrollAreaDrag(p, 190, 185);
    OnScrollAreaButtonUp(p, 190, 185);
    EXPECT_EQ(Window(), paged);
}

TEST_F(ScrollGadgets, AButtonZoomsAndADisabledOneIsNeverHit)
{
    ViewButton& zoomIn = PlaceButton(2, 250, 180);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 50000;
    EXPECT_EQ(HitTestGadgetButtons(p, 255, 185), 1);
    EXPECT_EQ(Window(), std::make_pair(45000, 55000));
    zoomIn.vb_Flags = VIEW_BUTTON_DISABLED;
    EXPECT_EQ(HitTestGadgetButtons(p, 255, 185), 0);
}

// The range view's press on a step button runs its step once, shows the
// button pressed only while it runs, and hits on the button's edges; moving
// the mouse over a button of view 0 lights it and off it clears it.
TEST_F(ScrollGadgets, AStepButtonPressedInTheViewStepsOnceAndHoversUnderTheMouse)
{
    ViewButton& forward = PlaceButton(5, 250, 180);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 50000;
    StepRequest(p, StepMode::Unit, STEP_FORWARD, -1, -1);
    const auto oneStep = Window();
    SetWindow(40000, 60000);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 50000;

    BeginMarkerDrag(p, 260, 190, RANGE_MOUSE_LBUTTON, false); // the bottom-right corner
    EndMarkerDrag(p, 260, 190, RANGE_MOUSE_LBUTTON, 10);
    EXPECT_NE(oneStep, std::make_pair(40000, 60000));
    EXPECT_EQ(Window(), oneStep) << "one press, one step";
    EXPECT_EQ(forward.vb_Flags & (VIEW_BUTTON_ON | VIEW_BUTTON_ON2), 0u) << "the pressed look is gone";
    forward.vb_Flags = VIEW_BUTTON_ON; // a button shown on comes back on, not in its second state
    BeginMarkerDrag(p, 255, 185, RANGE_MOUSE_LBUTTON, false);
    EndMarkerDrag(p, 255, 185, RANGE_MOUSE_LBUTTON, 10);
    EXPECT_EQ(forward.vb_Flags & (VIEW_BUTTON_ON | VIEW_BUTTON_ON2), VIEW_BUTTON_ON);

    OnScrollAreaDrag(p, 255, 185);
    EXPECT_TRUE(forward.vb_Flags & VIEW_BUTTON_HOVER);
    OnScrollAreaDrag(p, 250, 185); // on the edge: no longer inside
    EXPECT_FALSE(forward.vb_Flags & VIEW_BUTTON_HOVER);
}

TEST_F(ScrollGadgets, StepsAtTheEndsAndWithTheCursorOutOfSight)
{
    SetWindow(80000, 100000);
    p->RangeInfo.ri_Left = 90000;
    StepRequest(p, StepMode::Page, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window(), std::make_pair(80000, 100000)) << "the window already ends at the project end";
    SetWindow(0, 20000);
    p->RangeInfo.ri_Left = 5000;
    StepRequest(p, StepMode::Page, STEP_BACKWARD, -1, -1);
    EXPECT_EQ(Window(), std::make_pair(0, 20000));
    EXPECT_EQ(p->RangeInfo.ri_Left, 5000);

    p->RangeInfo.ri_Left = 70000; // out of sight
    StepRequest(p, StepMode::Unit, STEP_FORWARD, -1, -1);
    EXPECT_GT(Window().first, 0);
    EXPECT_EQ(p->RangeInfo.ri_Left, 70000) << "the cursor stays";

    SetWindow(0, 20000);
    p->RangeInfo.ri_Left = 5000;
    StepRequest(p, StepMode::Marker, STEP_FORWARD, MARKER_ANY, MARKER_GENERAL);
    EXPECT_EQ(p->RangeInfo.ri_Left, 5000) << "no marker: the cursor stays";
    EXPECT_EQ(Window(), std::make_pair(2500, 22500)) << "the view goes to it, an eighth from the left";
}

// The document's edge and marker commands reach the steps through the
// views' services: the cursor and the view go to the next object edge or
// marker; a kind the steps do not know does nothing.
TEST_F(ScrollGadgets, TheDocumentsEdgeAndMarkerCommandsStepTheCursorAndTheView)
{
    built->Add(0, 30000, 52000);
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = 75000;
    placement.mp_Name = "";
    NewCursorEntry(p, MARKER_POSITION, &placement, nullptr);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 45000;
    GetViewServices().MoveCursorToEdge(p, 3, STEP_FORWARD, -1, -1);
    EXPECT_EQ(p->RangeInfo.ri_Left, 52000);
    EXPECT_EQ(Window(), std::make_pair(49500, 69500));
    GetViewServices().MoveCursorToEdge(p, 4, STEP_FORWARD, MARKER_ANY, -1);
    EXPECT_EQ(p->RangeInfo.ri_Left, 75000);
    EXPECT_EQ(Window(), std::make_pair(72500, 92500));
    GetViewServices().MoveCursorToEdge(p, 5, STEP_BACKWARD, MARKER_ANY, -1);
    EXPECT_EQ(p->RangeInfo.ri_Left, 75000);
    EXPECT_EQ(Window(), std::make_pair(72500, 92500));
    GetViewServices().MoveCursorToEdge(p, 1, STEP_BACKWARD, -1, -1);
    EXPECT_EQ(Window(), std::make_pair(52500, 72500)) << "a page back";
}

// In a wave project the vertical gadget stands for the first track's value
// bounds: a press beside the knob pages the value window, a drag moves it
// keeping its height, and it stops at the bounds.
TEST_F(ScrollGadgets, AWaveProjectsVerticalGadgetMovesTheValueWindow)
{
    p->pi_Kind = PROJEKT_KIND_WAVE;
    built->Track(0)->si_MaxValue = 30000;
    built->Track(0)->si_MinValue = -30000;
    const auto show = [&](int32_t top, int32_t bottom) {
        for (int32_t n = 0; n < 3; ++n) {
            Strip(n).tv_ValueTop = top;
            Strip(n).tv_ValueBottom = bottom;
        }
    };
    const auto values = [&](int32_t n) { return std::make_pair(Strip(n).tv_ValueTop, Strip(n).tv_ValueBottom); };
    // 30 px for 60000 values: the knob of [10000, -10000] covers y 10..20.
    show(10000, -10000);
    ASSERT_EQ(OnScrollAreaButtonDown(p, 295, 25), 1);
    OnScrollAreaButtonUp(p, 295, 25);
    EXPECT_EQ(values(0), std::make_pair(-10000, -30000)) << "a page down, against the lower bound";
    show(10000, -10000);
    ASSERT_EQ(OnScrollAreaButtonDown(p, 295, 15), 1);
    OnScrollAreaDrag(p, 295, 12);
    EXPECT_EQ(values(2), std::make_pair(16000, -4000)) << "3 px up: 6000 values";
    OnScrollAreaDrag(p, 295, 0);
    EXPECT_EQ(values(0), std::make_pair(30000, 10000)) << "held at the upper bound";
    OnScrollAreaButtonUp(p, 295, 0);
}

// A redraw after a scroll draws only the tracks whose window changed, a
// full one every visible track; each leaves its strip marked as drawn.
TEST_F(ScrollGadgets, TheRangeRedrawDrawsWhatChanged)
{
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 3;
    RedrawRangeViews(p, false, 0);
    EXPECT_FALSE(RedrawRangeViews(p, false, 2)) << "nothing changed since";
    Strip(1).tv_FirstPos += 1000;
    EXPECT_TRUE(RedrawRangeViews(p, true, 2));
    EXPECT_EQ(Strip(1).tv_DrawnFirstPos, Strip(1).tv_FirstPos);
    Strip(2).tv_ValueTop -= 100;
    EXPECT_TRUE(RedrawRangeViews(p, true, 1));
    EXPECT_EQ(Strip(2).tv_DrawnValueTop, Strip(2).tv_ValueTop);
    EXPECT_TRUE(RedrawRangeViews(p, false, 0)) << "a full redraw always draws";
}

TEST_F(ScrollGadgets, TheUnitStepIsTheRulersMiddleStepAtLeastAFrame)
{
    p->pi_Periods = 44100;
    EXPECT_DOUBLE_EQ(GetTimeStepLength(p, 1), 44.1);
    EXPECT_DOUBLE_EQ(GetTimeStepLength(p, 2), GetSamplesPerFrameUnit(p));
    const double step = GetTimeStepLength(p, 6);
    ASSERT_GT(step, 0);
    EXPECT_LE(step, GetTimeStepLength(p, 5)) << "no coarser than the labels";
    EXPECT_EQ(GetTimeStepLength(p, 7), 0);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 50000;
    StepRequest(p, StepMode::Unit, STEP_FORWARD, -1, -1);
    const int64_t expected = std::max<int64_t>(RoundToLong(step, 0.5), static_cast<int64_t>(GetSamplesPerFrameUnit(p)));
    EXPECT_EQ(Window().first, 40000 + expected);
}

} // namespace

namespace {

TEST_F(ScrollGadgets, TheKnobsEdgesShowTheSizingCursor)
{
    const auto shape = [this](int x) { return ViewCursorAt(p, x, 185, false); };
    const auto sizing = reinterpret_cast<uintptr_t>(IDC_SIZEWE), arrow = reinterpret_cast<uintptr_t>(IDC_ARROW);
    // The knob covers x 80..120: its edges are grabbed from a pixel outside to 7 inside.
    EXPECT_EQ(shape(79), sizing);
    EXPECT_EQ(shape(86), sizing);
    EXPECT_EQ(shape(87), arrow);
    EXPECT_EQ(shape(100), arrow);
    EXPECT_EQ(shape(114), sizing);
    EXPECT_EQ(shape(121), sizing);
    // While the body is dragged the edges keep the arrow.
    ASSERT_EQ(OnScrollAreaButtonDown(p, 100, 185), 1);
    EXPECT_EQ(shape(80), arrow);
    OnScrollAreaButtonUp(p, 100, 185);
}

} // namespace

// Storyboard slides 100 pixels wide with 20 between them: the 280 pixels of
// the view hold two, and six slides of a second each lie on the first track.
struct StoryboardSteps : ScrollGadgets {
    void SetUp() override
    {
        ScrollGadgets::SetUp();
        GetStoryboardSlideMetrics() = {100, 80, 20, {4, 6, 96, 66}};
        GetViewModeEntry(0)->flags = VM_SLIDES;
        p->pi_DrawMode = 0;
        for (int32_t slide = 0; slide < kSlides; ++slide)
            built->Add(0, slide * kSlide, (slide + 1) * kSlide);
        p->pi_Size = kSlides * kSlide;
        SetWindow(kSlide, 3 * kSlide);
    }
    void TearDown() override
    {
        GetStoryboardSlideMetrics() = {};
        *GetViewModeEntry(0) = {};
        ScrollGadgets::TearDown();
    }
    static constexpr int32_t kSlide = 44100, kSlides = 20;
};

TEST_F(StoryboardSteps, APageIsAViewOfSlidesAndAUnitOneSlide)
{
    EXPECT_EQ(GetStoryboardSlidesPerView(Strip(0)), 2);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 2 * kSlide + 100; // on the second slide in view
    StepRequest(p, StepMode::Page, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window().first, 3 * kSlide) << "two slides on";
    EXPECT_EQ(p->RangeInfo.ri_Left, 4 * kSlide) << "the cursor keeps its place on the page";
    StepRequest(p, StepMode::Unit, STEP_BACKWARD, -1, -1);
    EXPECT_EQ(Window().first, 2 * kSlide);
    EXPECT_EQ(p->RangeInfo.ri_Left, 3 * kSlide) << "the cursor's slide steps too";
    StepRequest(p, StepMode::Unit, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window().first, 3 * kSlide);
    EXPECT_EQ(p->RangeInfo.ri_Left, 4 * kSlide);
    StepRequest(p, StepMode::Unit, STEP_BACKWARD, -1, -1);
    StepRequest(p, StepMode::ObjectEdge, STEP_BACKWARD, -1, -1);
    EXPECT_EQ(Window().first, kSlide) << "an object edge step is a slide step here";
    EXPECT_EQ(p->RangeInfo.ri_Left, 2 * kSlide);

    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 5 * kSlide; // out of sight
    StepRequest(p, StepMode::Page, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window().first, 3 * kSlide);
    EXPECT_EQ(p->RangeInfo.ri_Left, 5 * kSlide) << "a cursor out of sight stays";
    SetWindow(kSlide, 3 * kSlide);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = kSlides * kSlide; // past the last slide
    StepRequest(p, StepMode::Page, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window().first, 3 * kSlide) << "a cursor on no slide leaves the page step alone";
    EXPECT_EQ(p->RangeInfo.ri_Left, kSlides * kSlide);
    SetWindow((kSlides - 2) * kSlide, kSlides * kSlide);
    StepRequest(p, StepMode::Page, STEP_FORWARD, -1, -1);
    EXPECT_EQ(Window().first, (kSlides - 2) * kSlide) << "no slide a page after the last but one";
    SetWindow(0, 2 * kSlide);
    StepRequest(p, StepMode::Unit, STEP_BACKWARD, -1, -1);
    EXPECT_EQ(Window().first, 0) << "none before the first";
    GetStoryboardSlideMetrics() = {};
    EXPECT_EQ(GetStoryboardSlidesPerView(Strip(0)), 0) << "no slide width, no page";
}

TEST_F(ScrollGadgets, APressOnAGadgetMakesItsViewCurrentForEveryTrack)
{
    p->pi_ViewCount = 2;
    Place(Gadget(4), 0, 150, 200, 10); // the horizontal gadget of view 1
    ASSERT_EQ(OnScrollAreaButtonDown(p, 100, 155), 1);
    OnScrollAreaButtonUp(p, 100, 155);
    EXPECT_EQ(p->pi_ActiveView, 1);
    for (int32_t n = 0; built->Track(n); ++n) {
        EXPECT_EQ(built->Track(n)->si_Views[0].tv_IsCurrentView, 0) << n;
        EXPECT_EQ(built->Track(n)->si_Views[1].tv_IsCurrentView, 1) << n;
    }
}
