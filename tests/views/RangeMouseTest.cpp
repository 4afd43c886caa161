// The range view's mouse as scripted press, move and release sequences on a
// real view: selecting and extending the cursor range, moving it with
// Shift, picking and dragging the play cursor in the marker strip, the Ctrl
// drag zoom, and the auto-scroll past the edge on each timer tick.
#include "KeptServiceTables.h"
#include "MarkerSkinFiles.h"
#include "ProjectViewFixture.h"

#include "views/ArrangerMouse.h"
#include "views/PlayCursorLines.h"
#include "views/RedrawMarks.h"
#include "views/PositionMapping.h"
#include "views/RangeCursor.h"
#include "views/RangeMouse.h"
#include "views/TrackViewGeometry.h"
#include "views/SkinPieces.h"
#include "views/TimeRuler.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"

#include "audio/MouseModes.h"
#include "audio/Playback.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Markers.h"
#include "model/Ranges.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "shell/RestorationServices.h"
#include "platform/user/Input.h"

#include <cmath>

namespace {

struct RangeMouse : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(2);
        p->pi_Size = 100000;
        DrawStrips();
        SetWindow(0, 100000);
        // Room for the marker strip above the first track.
        for (int32_t n = 0; n < 2; ++n)
            Strip(n).tv_Top += 30;
        p->pi_RasterOn = 0;
        SetStartEndMarkers(p, 10000, 20000);
    }
    void TearDown() override
    {
        SetPlayingFlag(false);
        SetObjectEditing(true);
        ProjectViewFixture::TearDown();
    }
    TrackViewRect& Track0() { return Strip(0); }
    // x of a position on the first track.
    int X(int32_t position) { return SampleToViewX(position, Track0(), p); }
    int32_t Position(int x) { return ViewXToSample(x, Track0(), p); }
    int TrackY() { return Track0().tv_Top + Track0().tv_Height / 2; }
    int StripY() { return Track0().tv_Top - 5; }
    struct Step {
        enum { Press, Move, Release } kind;
        int x, y;
        UINT flags;
    };
    void Run(std::initializer_list<Step> steps)
    {
        for (const Step& s : steps) {
            if (s.kind == Step::Press)
                BeginMarkerDrag(p, s.x, s.y, s.flags | RANGE_MOUSE_LBUTTON, false);
            else if (s.kind == Step::Move)
                TrackMarkerDrag(p, s.x, s.y, s.flags | RANGE_MOUSE_LBUTTON);
            else
                EndMarkerDrag(p, s.x, s.y, s.flags, 1000);
        }
    }
    std::pair<int32_t, int32_t> Range() { return {p->RangeInfo.ri_Left, p->RangeInfo.ri_Right}; }
};

TEST_F(RangeMouse, GesturesOnATrackSelectExtendAndMoveTheRange)
{
    SetObjectEditing(false); // the presses on the tracks work the range
    ASSERT_GT(Track0().tv_Top, kMarkerStripHeight) << "the marker strip lies above the first track";
    const int y = TrackY();
    const auto position = [&](int x) { return Position(x); };
    // A plain press outside the range changes nothing; the move sets the right end.
    Run({{Step::Press, X(50000), y, 0}});
    EXPECT_EQ(Range(), std::make_pair(10000, 20000));
    Run({{Step::Move, X(60000), y, 0}, {Step::Release, X(60000), y, 0}});
    EXPECT_EQ(Range(), std::make_pair(10000, position(X(60000))));
    // Dragged left of the start, the release puts the ends in order.
    SetStartEndMarkers(p, 30000, 40000);
    Run({{Step::Press, X(50000), y, 0}, {Step::Move, X(5000), y, 0}, {Step::Release, X(5000), y, 0}});
    EXPECT_EQ(Range(), std::make_pair(position(X(5000)), 30000));
    // Shift extends the range to the press.
    SetStartEndMarkers(p, 30000, 40000);
    Run({{Step::Press, X(70000), y, RANGE_MOUSE_SHIFT}, {Step::Release, X(70000), y, RANGE_MOUSE_SHIFT}});
    EXPECT_EQ(Range(), std::make_pair(30000, position(X(70000))));
    // Shift inside the range carries it along.
    SetStartEndMarkers(p, 30000, 40000);
    const int from = X(35000), to = from + 10;
    Run({{Step::Press, from, y, RANGE_MOUSE_SHIFT},
         {Step::Move, to, y, RANGE_MOUSE_SHIFT},
         {Step::Release, to, y, RANGE_MOUSE_SHIFT}});
    const int32_t moved = position(to) - position(from);
    EXPECT_EQ(Range(), std::make_pair(30000 + moved, 40000 + moved));
}

// A range command from the keys while the mouse selects a range leaves the
// range to the mouse; after the release it takes effect.
TEST_F(RangeMouse, ARangeCommandWaitsForTheMouseSelectingARange)
{
    SetObjectEditing(false);
    const int y = TrackY();
    Run({{Step::Press, X(50000), y, 0}, {Step::Move, X(60000), y, 0}});
    const auto drawn = Range();
    MoveCursorRangeForward(p, RangeMove::WholeProject, 0);
    EXPECT_EQ(Range(), drawn);
    Run({{Step::Release, X(60000), y, 0}});
    MoveCursorRangeForward(p, RangeMove::WholeProject, 0);
    EXPECT_EQ(Range(), std::make_pair(0, 100000));
}

TEST_F(RangeMouse, AnObjectTakesTheDragUnlessTheMouseModeWorksTheRangeAlone)
{
    PlayListEntry* o = built->Add(0, 40000, 60000, MF_WAVEFILE);
    o->ple_EndSample = o->ple_OrigEndSample = 100000;
    p->pi_TimeUnit = 1; // samples: no frame grid
    const uint32_t saved = GetMouseModeWord();
    const int y = TrackY(), from = X(50000), to = X(55000);
    for (const uint32_t word : {0x402u, 0x403u}) {
        SetMouseModeWord(word);
        SetStartEndMarkers(p, 10000, 20000);
        o->ple_StartZeit = 40000;
        o->ple_EndZeit = o->ple_TempEndZeit = 60000;
        const int32_t undos = p->pi_UndoPICount;
        Run({{Step::Press, from, y, 0}, {Step::Move, to, y, 0}, {Step::Release, to, y, 0}});
        const bool objects = word == 0x402u;
        EXPECT_EQ(o->ple_StartZeit, objects ? 40000 + Position(to) - Position(from) : 40000) << word;
        EXPECT_EQ(p->pi_UndoPICount, undos + (objects ? 1 : 0)) << word;
        EXPECT_EQ(Range(), objects ? std::make_pair(10000, 20000) : std::make_pair(10000, Position(to))) << word;
    }
    // Alt, which no mouse message carries, slides the material under the object.
    SetMouseModeWord(0x402u);
    o->ple_StartZeit = 40000;
    o->ple_EndZeit = o->ple_TempEndZeit = 60000;
    o->ple_StartSample = o->ple_OrigStartSample = 20000;
    o->ple_EndSample = o->ple_OrigEndSample = 40000;
    InjectKey(VK_MENU, true);
    PumpPendingMessages();
    Run({{Step::Press, from, y, 0}, {Step::Move, to, y, 0}, {Step::Release, to, y, 0}});
    InjectKey(VK_MENU, false);
    PumpPendingMessages();
    EXPECT_EQ(o->ple_StartZeit, 40000);
    EXPECT_EQ(o->ple_StartSample, 20000 - (Position(to) - Position(from)));
    SetMouseModeWord(saved);
}

TEST_F(RangeMouse, APressInTheMarkerStripTakesThePlayCursorAlong)
{
    Run({{Step::Press, X(50000), StripY(), 0}});
    EXPECT_EQ(GetStartMarkerPosition(p), Position(X(50000)));
    Run({{Step::Move, X(60000), StripY(), 0}, {Step::Release, X(60000), StripY(), 0}});
    EXPECT_EQ(GetStartMarkerPosition(p), Position(X(60000)));
    EXPECT_EQ(p->RangeInfo.ri_Left, GetStartMarkerPosition(p));
}

// The companion programs follow the cursor: a drag of the play cursor and
// a press that starts a range drag each tell them once where the range now
// starts; the moves that follow tell nothing.
TEST_F(RangeMouse, ACursorDragStartTellsTheCompanionProgramsOnce)
{
    static std::vector<std::pair<ProjektInfo*, int32_t>> told;
    told.clear();
    GetDiscServices().SendViewPositionNotice = [](ProjektInfo* project) {
        told.emplace_back(project, project->RangeInfo.ri_Left);
    };
    Run({{Step::Press, X(50000), StripY(), 0}, {Step::Move, X(60000), StripY(), 0}});
    ASSERT_EQ(told.size(), 1u) << "the cursor drag";
    EXPECT_EQ(told[0], std::make_pair(p, Position(X(50000))));
    Run({{Step::Release, X(60000), StripY(), 0}});
    SetObjectEditing(false);
    Run({{Step::Press, X(70000), TrackY(), 0},
         {Step::Move, X(80000), TrackY(), 0},
         {Step::Release, X(80000), TrackY(), 0}});
    ASSERT_EQ(told.size(), 2u) << "the range drag";
    EXPECT_EQ(told[1].first, p);
    GetDiscServices().SendViewPositionNotice = nullptr;
}

TEST_F(RangeMouse, AQuickReleaseWhilePlayingJumpsTheCursorToTheMouse)
{
    SetPlayingFlag(true);
    for (auto [held, expected] : {std::pair<DWORD, int32_t>{600, 50000}, {100, 70000}}) {
        BeginMarkerDrag(p, X(50000), StripY(), RANGE_MOUSE_LBUTTON, false);
        ASSERT_EQ(GetStartMarkerPosition(p), Position(X(50000)));
        EndMarkerDrag(p, X(70000), StripY(), 0, held);
        EXPECT_EQ(GetStartMarkerPosition(p), Position(X(expected))) << "held " << held << " ms";
    }
}

TEST_F(RangeMouse, CtrlDraggingTheCursorZoomsWithTheHeight)
{
    SetWindow(20000, 60000);
    const int x = X(40000), pressY = StripY();
    BeginMarkerDrag(p, x, pressY, RANGE_MOUSE_LBUTTON, false);
    TrackMarkerDrag(p, x, pressY - 30, RANGE_MOUSE_LBUTTON | RANGE_MOUSE_CONTROL);
    EXPECT_EQ(Window(), std::make_pair(20000, 60000)) << "30 px changes nothing";
    TrackMarkerDrag(p, x, pressY - 34, RANGE_MOUSE_LBUTTON | RANGE_MOUSE_CONTROL);
    const int32_t length = Window().second - Window().first;
    EXPECT_NEAR(length, 40000 * std::exp(0.2), 2);
    TrackMarkerDrag(p, x, pressY - 46, RANGE_MOUSE_LBUTTON | RANGE_MOUSE_CONTROL);
    EXPECT_NEAR(Window().second - Window().first, 40000 * std::exp(0.8), 2) << "four steps of 4 at 46 px";
    TrackMarkerDrag(p, x, pressY + 34, RANGE_MOUSE_LBUTTON | RANGE_MOUSE_CONTROL);
    EXPECT_NEAR(Window().second - Window().first, 40000 * std::exp(-0.2), 2);
    TrackMarkerDrag(p, x, pressY + 10, RANGE_MOUSE_LBUTTON | RANGE_MOUSE_CONTROL);
    EXPECT_EQ(Window().second - Window().first, 40000) << "back near the press the length of the start returns";
    EndMarkerDrag(p, x, pressY + 10, 0, 1000);
}

// A window set around no position centres on the play cursor while it is
// seen; a range that begins at the window's start centres the window on its
// middle instead.
TEST_F(RangeMouse, AWindowAroundNoPositionCentresOnTheCursorWhileItIsSeen)
{
    const struct {
        int32_t left, right;
        std::pair<int32_t, int32_t> window;
    } cases[] = {
        {30000, 30000, {25000, 35000}}, // the cursor inside
        {20000, 20000, {15000, 25000}}, // the cursor at the start, no range
        {20000, 30000, {35000, 45000}}, // a range from the start
        {20000, 70000, {15000, 25000}}, // a range from the start past the end
        {70000, 70000, {35000, 45000}}, // the cursor past the end
    };
    for (const auto& c : cases) {
        SetWindow(20000, 60000);
        p->RangeInfo.ri_Left = c.left;
        p->RangeInfo.ri_Right = c.right;
        SetViewRangeAround(p, &Track0(), 10000, -1);
        EXPECT_EQ(Window(), c.window) << c.left << ".." << c.right;
    }
}

TEST_F(RangeMouse, DraggingPastTheEdgeScrollsAFifthPerTick)
{
    SetObjectEditing(false); // the presses on the tracks work the range
    SetWindow(10000, 30000);
    const int width = Track0().tv_Width;
    BeginMarkerDrag(p, X(15000), TrackY(), RANGE_MOUSE_LBUTTON, false);
    BeginRangeViewCapture(p, &Track0(), false);
    // A tenth of the width past the right edge: two tenths of the window a tick.
    SetCursorPos(Track0().tv_X + width + width / 10, TrackY());
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(14000, 34000));
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(18000, 38000));
    EXPECT_EQ(p->RangeInfo.ri_Right, 20000 + 8000) << "the range end follows the scroll";
    SetCursorPos(Track0().tv_X + width / 2, TrackY());
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(18000, 38000)) << "inside the track nothing scrolls";
    EndRangeViewCapture();
    SetCursorPos(Track0().tv_X + width + width / 10, TrackY());
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(18000, 38000)) << "disarmed";
    EndMarkerDrag(p, 0, 0, 0, 1000);
}

TEST_F(RangeMouse, DoubleClicksZoomToTheRangeOrOutAndARightPressStepsToAnEdge)
{
    SetObjectEditing(false); // the presses on the tracks work the range
    SetStartEndMarkers(p, 30000, 40000);
    SetWindow(0, 100000);
    OnRangeViewLButtonDblClk(p, X(35000), TrackY(), 0);
    EXPECT_EQ(Window(), std::make_pair(30000, 40000));
    EXPECT_EQ(Range(), std::make_pair(30000, 30000)) << "the range closes on its start";
    ASSERT_TRUE(RestoreSavedCursorRange(p));
    EXPECT_EQ(Range(), std::make_pair(30000, 40000)) << "and can be had back";
    SetCursorRange(p, 30000, 30000);
    OnRangeViewLButtonDblClk(p, X(38000), TrackY(), 0);
    EXPECT_EQ(Window(), std::make_pair(25000, 45000)) << "outside the range the view zooms out";

    built->Add(0, 10000, 20000);
    SetWindow(40000, 60000);
    TrackViewRect& gadget = p->pi_Gadgets[3].vg_Rect;
    gadget = TrackViewRect{};
    gadget.tv_Top = 180;
    gadget.tv_Width = 200;
    gadget.tv_Height = 10;
    OnRangeViewRButtonDown(p, 10, 185, 0);
    EXPECT_EQ(Window(), std::make_pair(10000, 30000)) << "centred on the edge before the window's middle";
    OnRangeViewRButtonDown(p, 100, 10, 0);
    EXPECT_EQ(Window(), std::make_pair(10000, 30000)) << "no gadget there";
}

// In an arrangement every press on the tracks goes to the arranger: beside
// the objects it draws a lasso and leaves the cursor range; with object
// editing off the same gesture selects the range.
TEST_F(RangeMouse, InAnArrangementAPressBesideTheObjectsDrawsALassoAndLeavesTheRange)
{
    PlayListEntry* inside = built->Add(0, 30000, 40000, MF_WAVEFILE);
    PlayListEntry* outside = built->Add(0, 60000, 70000, MF_WAVEFILE);
    const int y = TrackY();
    bool lassoDuringMove = false;
    BeginMarkerDrag(p, X(25000), y, RANGE_MOUSE_LBUTTON, false);
    TrackMarkerDrag(p, X(45000), y, RANGE_MOUSE_LBUTTON);
    lassoDuringMove = IsLassoActive();
    EndMarkerDrag(p, X(45000), y, 0, 1000);
    EXPECT_TRUE(lassoDuringMove);
    EXPECT_FALSE(IsLassoActive());
    EXPECT_TRUE(inside->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(outside->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(Range(), std::make_pair(10000, 20000));

    inside->ple_Flags &= ~PLE_SELECTED;
    SetObjectEditing(false);
    Run({{Step::Press, X(25000), y, 0}, {Step::Move, X(45000), y, 0}, {Step::Release, X(45000), y, 0}});
    EXPECT_FALSE(inside->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(Range(), std::make_pair(10000, Position(X(45000))));
}

// A double click on an object opens its editor in the arranger and in the
// storyboard alike; with object editing off the arranger zooms instead.
TEST_F(RangeMouse, ADoubleClickOnAnObjectOpensItsEditorInTheStoryboardToo)
{
    built->Add(0, 40000, 60000, MF_FILE | MF_WAVEFILE);
    static int opened;
    opened = 0;
    GetRestorationServices().OpenAudioCleaningDialog = [](ProjektInfo*) { ++opened; };
    OnRangeViewLButtonDblClk(p, X(50000), TrackY(), 0);
    EXPECT_EQ(opened, 1);
    SetDefaultViewModes();
    GetStoryboardSlideMetrics() = {100, 80, 20, {4, 6, 96, 66}};
    p->pi_DrawMode = FirstDrawModeWith(VM_STORYBOARD);
    ASSERT_TRUE(GetViewModeFlags(p) & VM_SLIDES);
    // The object's slide somewhere on the track.
    int slide = -1;
    for (int x = Track0().tv_X; x < Track0().tv_X + Track0().tv_Width && slide < 0; ++x)
        if (FindPressedObject(p, x, TrackY()))
            slide = x;
    ASSERT_GE(slide, 0);
    OnRangeViewLButtonDblClk(p, slide, TrackY(), 0);
    EXPECT_EQ(opened, 2);
    p->pi_DrawMode = 0;
    GetStoryboardSlideMetrics() = {};
    SetObjectEditing(false);
    OnRangeViewLButtonDblClk(p, X(50000), TrackY(), 0);
    EXPECT_EQ(opened, 2);
    GetRestorationServices().OpenAudioCleaningDialog = nullptr;
}

// A right press brings the menu over the selection under the point: it
// stays whole; an unselected object is selected alone.
TEST_F(RangeMouse, ARightPressKeepsTheSelectionUnderThePointForTheMenu)
{
    PlayListEntry* a = built->Add(0, 30000, 40000, MF_WAVEFILE);
    PlayListEntry* b = built->Add(0, 60000, 70000, MF_WAVEFILE);
    const auto selected = [&] {
        return std::make_pair((a->ple_Flags & PLE_SELECTED) != 0, (b->ple_Flags & PLE_SELECTED) != 0);
    };
    a->ple_Flags |= PLE_SELECTED;
    b->ple_Flags |= PLE_SELECTED;
    OnRangeViewRButtonDown(p, X(35000), TrackY(), 0);
    EXPECT_EQ(selected(), std::make_pair(true, true));
    // The view's own press and release with the right button.
    BeginMarkerDrag(p, X(65000), TrackY(), MOUSE_KEY_RIGHT, true);
    EndMarkerDrag(p, X(65000), TrackY(), MOUSE_KEY_RIGHT, 0);
    EXPECT_EQ(selected(), std::make_pair(true, true));
    EXPECT_EQ(a->ple_StartZeit, 30000);
    // A left click selects alone; a right press on the other object too.
    Run({{Step::Press, X(35000), TrackY(), 0}, {Step::Release, X(35000), TrackY(), 0}});
    EXPECT_EQ(selected(), std::make_pair(true, false));
    OnRangeViewRButtonDown(p, X(65000), TrackY(), 0);
    EXPECT_EQ(selected(), std::make_pair(false, true));
}

// The arranger holds a right press, on an object or beside the objects,
// until the right button comes up.
TEST_F(RangeMouse, TheArrangerHoldsARightPressUntilItsRelease)
{
    PlayListEntry* a = built->Add(0, 30000, 40000, MF_WAVEFILE);
    const int y = TrackY();
    OnRangeViewRButtonDown(p, X(35000), y, 0);
    EXPECT_EQ(GetGrabbedObject(), a);
    EXPECT_TRUE(a->ple_Flags & PLE_SELECTED) << "selected for the menu";
    OnRangeViewRButtonUp(p, X(35000), y, 0);
    EXPECT_EQ(GetGrabbedObject(), nullptr);
    EXPECT_EQ(a->ple_StartZeit, 30000);

    OnRangeViewRButtonDown(p, X(60000), y, 0);
    EXPECT_TRUE(IsLassoActive());
    OnRangeViewRButtonUp(p, X(60000), y, 0);
    EXPECT_FALSE(IsLassoActive());

    // A right release with no right press before it (the press went to a
    // menu) leaves a left-button lasso alone.
    BeginMarkerDrag(p, X(55000), y, RANGE_MOUSE_LBUTTON, false);
    TrackMarkerDrag(p, X(65000), y, RANGE_MOUSE_LBUTTON);
    OnRangeViewRButtonUp(p, X(65000), y, 0);
    EXPECT_TRUE(IsLassoActive());
    EndMarkerDrag(p, X(65000), y, 0, 1000);
    EXPECT_FALSE(IsLassoActive());
}

// Above the marker strip the ruler's labels scroll the view, through the
// range view's press as through the arranger's.
TEST_F(RangeMouse, APressOnARulerLabelAboveTheMarkerStripScrollsTheView)
{
    for (int32_t n = 0; n < 2; ++n)
        Strip(n).tv_Top += 40;
    SetWindow(10000, 38000);
    CDC* dc = view.GetDC();
    const RECT ruler = GetRulerRect(p, Track0(), 0);
    const RulerStep labels = CalcRulerLabelStep(dc, p, Track0(), 0);
    view.ReleaseDC(dc);
    ASSERT_GT(labels.step, 0);
    const int x = X(static_cast<int32_t>(labels.first + labels.step)) + 3;
    const int y = ruler.top + 1; // the ruler's upper part lies above the marker strip
    ASSERT_LT(y, Track0().tv_Top - kMarkerStripHeight + 4);
    const int32_t perPixel = Position(X(20000) + 1) - Position(X(20000));
    BeginMarkerDrag(p, x, y, RANGE_MOUSE_LBUTTON, false);
    EXPECT_TRUE(IsRulerScrollActive());
    TrackMarkerDrag(p, x - 50, y, RANGE_MOUSE_LBUTTON);
    EndMarkerDrag(p, x - 50, y, 0, 1000);
    EXPECT_FALSE(IsRulerScrollActive());
    EXPECT_EQ(Window(), std::make_pair(10000 + 50 * perPixel, 38000 + 50 * perPixel));
    EXPECT_EQ(Range(), std::make_pair(10000, 20000));
}

// In a wave project the range spans values too: a plain press sets only
// the value bounds (to the value pressed), the move sets the right end and
// the lower value, and the release orders the bounds.
TEST_F(RangeMouse, AWaveProjectsPressSetsTheValueBoundsFirst)
{
    p->pi_Kind = PROJEKT_KIND_WAVE;
    Track0().tv_ValueTop = 1000;
    Track0().tv_ValueBottom = -1000;
    const int top = Track0().tv_Top, height = Track0().tv_Height;
    const int pressY = top + height / 4, moveY = top + 3 * height / 4;
    Run({{Step::Press, X(50000), pressY, 0}});
    EXPECT_EQ(Range(), std::make_pair(10000, 20000)) << "the ends wait for the move";
    EXPECT_EQ(p->RangeInfo.ri_Top, PixelToValue(&Track0(), pressY));
    EXPECT_EQ(p->RangeInfo.ri_Bottom, PixelToValue(&Track0(), pressY));
    Run({{Step::Move, X(60000), moveY, 0}});
    EXPECT_EQ(p->RangeInfo.ri_Bottom, PixelToValue(&Track0(), moveY));
    EXPECT_EQ(p->RangeInfo.ri_Right, Position(X(60000)));
    // Dragged upward past the press the release swaps the bounds.
    Run({{Step::Move, X(60000), top + 2, 0}, {Step::Release, X(60000), top + 2, 0}});
    EXPECT_EQ(p->RangeInfo.ri_Top, PixelToValue(&Track0(), top + 2));
    EXPECT_EQ(p->RangeInfo.ri_Bottom, PixelToValue(&Track0(), pressY));
    // An empty range takes half the first track's bounds.
    built->Track(0)->si_MaxValue = 32767;
    built->Track(0)->si_MinValue = -32768;
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 30000;
    Run({{Step::Press, X(50000), pressY, 0}, {Step::Release, X(50000), pressY, 0}});
    EXPECT_EQ(p->RangeInfo.ri_Right, p->RangeInfo.ri_Left);
    EXPECT_EQ(p->RangeInfo.ri_Top, 16383);
    EXPECT_EQ(p->RangeInfo.ri_Bottom, -16384);
    p->pi_Kind = PROJEKT_KIND_VIP;
}

// A click on the range strip at the first track's top selects the named
// range under it, the gap between ranges, or the rest up to the end.
TEST_F(RangeMouse, TheRangeStripSelectsARangeOrTheGapAroundIt)
{
    for (auto [start, end] : {std::pair{20000, 30000}, std::pair{50000, 60000}}) {
        RangeDescription range{start, end, "", ""};
        ASSERT_TRUE(AddRangeEntry(p, &range));
    }
    const int y = Track0().tv_Top - 4;
    struct Row {
        int32_t at, left, right;
    } rows[] = {{25000, 20000, 30000}, {40000, 30000, 50000}, {80000, 60000, 100000}, {10000, 0, 20000}};
    for (const Row& row : rows) {
        EXPECT_EQ(SelectRangeAt(p, X(row.at), y), 1);
        EXPECT_EQ(Range(), std::make_pair(row.left, row.right)) << row.at;
        EXPECT_EQ(GetEndMarkerPosition(p), row.right);
    }
    EXPECT_EQ(SelectRangeAt(p, X(25000), Track0().tv_Top - 12), 0) << "above the strip";
    EXPECT_EQ(SelectRangeAt(p, X(25000), Track0().tv_Top + 3), 0) << "on the track";
    OnRangeViewLButtonDblClk(p, X(25000), y, 0);
    EXPECT_EQ(Range(), std::make_pair(20000, 30000)) << "a double click on the strip selects, it does not zoom";
    EXPECT_EQ(Window(), std::make_pair(0, 100000));
}

// The cursor line is drawn in the cursor colour at the position's x and
// erased back to the strip's picture.
TEST_F(RangeMouse, TheCursorLineMovesBetweenPositions)
{
    MarkAllTracksForRedraw(p, -1);
    RedrawDirtyTracks(p); // the pictures of the strips where the fixture moved them
    const int y = TrackY();
    const COLORREF before = Pixel(X(30000), y);
    DrawCursorInView(p, 30000, -1, 0, nullptr);
    EXPECT_EQ(Pixel(X(30000), y), GetCursorColor());
    DrawPlayCursorInAllViews(p, 40000, 30000);
    EXPECT_EQ(Pixel(X(30000), y), before) << "the old line is erased";
    EXPECT_EQ(Pixel(X(40000), y), GetCursorColor());
    SetCursorLinesSuppressed(true);
    DrawPlayCursorInAllViews(p, 60000, 40000);
    SetCursorLinesSuppressed(false);
    EXPECT_EQ(Pixel(X(40000), y), GetCursorColor()) << "suppressed: nothing changes";
    EXPECT_NE(Pixel(X(60000), y), GetCursorColor());
}

// While playing, the play line leaves the play cursor and follows the
// position given; with the follow option a position past the window
// scrolls the view to it.
TEST_F(RangeMouse, ThePlayLineFollowsPlaybackAndTheViewScrollsToItWhenAsked)
{
    MarkAllTracksForRedraw(p, -1);
    RedrawDirtyTracks(p);
    const int y = TrackY();
    const int32_t cursor = GetPlayCursorPos(p);
    const COLORREF atCursor = Pixel(X(cursor), y), at40 = Pixel(X(40000), y), at45 = Pixel(X(45000), y);
    DrawCursorInView(p, cursor, -1, 0, nullptr);
    ASSERT_EQ(Pixel(X(cursor), y), GetCursorColor());
    MovePlayLine(p, 40000);
    EXPECT_EQ(Pixel(X(cursor), y), atCursor) << "the play cursor's place shows the strip's picture again";
    EXPECT_EQ(Pixel(X(40000), y), GetCursorColor());
    MovePlayLine(p, 45000);
    EXPECT_EQ(Pixel(X(40000), y), at40) << "and the place it was drawn last";
    EXPECT_EQ(Pixel(X(45000), y), GetCursorColor());
    EXPECT_NE(at45, GetCursorColor());

    SetWindow(0, 20000);
    MovePlayLine(p, 50000);
    EXPECT_EQ(Window(), std::make_pair(0, 20000)) << "without the follow option the view stays";
    static uint32_t options = 0;
    options = 0x1;
    GetSettingsServices().GetProgramOptionFlags = [] { return options; };
    MovePlayLine(p, 60000);
    EXPECT_EQ(Window(), std::make_pair(60000, 80000)) << "the position starts the window";
    MovePlayLine(p, 70000);
    EXPECT_EQ(Window(), std::make_pair(60000, 80000)) << "a position in sight scrolls nothing";
    MovePlayLine(p, 0);
    EXPECT_EQ(Window(), std::make_pair(0, 20000)) << "back at the start";
    SetWindow(40000, 60000);
    MovePlayLine(p, -1);
    EXPECT_EQ(Window(), std::make_pair(40000, 60000)) << "a stop scrolls nothing";
    // A held left button (pressed where no window is) keeps the view where the user holds it.
    InjectMouseButton(MouseButton::Left, true, 1270, 1010);
    MovePlayLine(p, 90000);
    InjectMouseButton(MouseButton::Left, false, 1270, 1010);
    EXPECT_EQ(Window(), std::make_pair(40000, 60000));
    GetSettingsServices().GetProgramOptionFlags = nullptr;
}

// A commercial border is picked by its picture in the marker strip, takes
// the play cursor along while dragged and is announced when released.
TEST_F(RangeMouse, ACommercialBorderIsPickedAndDraggedWithTheCursor)
{
    tev::test::TempDir temp;
    MarkerSkinFiles skin;
    skin.Install(temp.Path() / "prog", "MarkerBitmap_09=comm.bmp\n");
    WriteMarkerPicture(skin.bitmaps / "comm.bmp", 10, 0, 9, 5, RGB(0, 200, 0));
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = 50000;
    placement.mp_Name = "";
    MarkerListEntry* border = NewCursorEntry(p, MARKER_COMM_START, &placement, nullptr);
    ASSERT_TRUE(border);
    Run({{Step::Press, X(50000), StripY(), 0}});
    EXPECT_EQ(p->pi_CurrentCursor, border);
    EXPECT_EQ(GetStartMarkerPosition(p), 50000) << "the cursor goes to the border";
    Run({{Step::Move, X(70000), StripY(), 0}});
    EXPECT_EQ(border->mle_StartSample, Position(X(70000)));
    EXPECT_EQ(GetStartMarkerPosition(p), Position(X(70000)));
    // The release has the recording's own marker follow, the border placed and current.
    KeptServiceTables kept;
    static std::vector<std::pair<MarkerListEntry*, int32_t>> followed;
    followed.clear();
    GetTvRecorderServices().MoveSourceCommercialMarker = [](ProjektInfo* project) {
        followed.emplace_back(project->pi_CurrentCursor, project->pi_CurrentCursor->mle_StartSample);
    };
    Run({{Step::Release, X(70000), StripY(), 0}});
    EXPECT_EQ(border->mle_StartSample, Position(X(70000)));
    EXPECT_EQ(p->pi_CurrentCursor, nullptr);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].first, border);
    EXPECT_EQ(followed[0].second, Position(X(70000)));
    // The play cursor's own drag leaves the recording alone.
    Run({{Step::Press, X(20000), StripY(), 0},
         {Step::Move, X(30000), StripY(), 0},
         {Step::Release, X(30000), StripY(), 0}});
    EXPECT_EQ(followed.size(), 1u);
}

// Ctrl pressed during a drag past the edge widens the window by one and a
// half times the overshoot instead of scrolling; the range end follows.
TEST_F(RangeMouse, CtrlDuringTheAutoScrollZoomsOut)
{
    SetObjectEditing(false); // the presses on the tracks work the range
    SetWindow(10000, 30000);
    const int width = Track0().tv_Width;
    BeginMarkerDrag(p, X(15000), TrackY(), RANGE_MOUSE_LBUTTON, false);
    BeginRangeViewCapture(p, &Track0(), false);
    InjectKey(VK_CONTROL, true);
    PumpPendingMessages();
    SetCursorPos(Track0().tv_X + width + width / 10, TrackY());
    AutoScrollTick();
    InjectKey(VK_CONTROL, false);
    PumpPendingMessages();
    EXPECT_EQ(Window(), std::make_pair(7000, 33000));
    EXPECT_EQ(p->RangeInfo.ri_Right, 33000);
    EndRangeViewCapture();
    EndMarkerDrag(p, 0, 0, 0, 1000);
}

// Below the last visible row the overshoot adds up over the ticks until it
// reaches a row's height, and the rows scroll by one.
TEST_F(RangeMouse, DraggingBelowTheLastRowScrollsTheRows)
{
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 1;
    const TrackViewRect& row = Track0();
    BeginMarkerDrag(p, X(50000), TrackY(), RANGE_MOUSE_LBUTTON, false);
    BeginRangeViewCapture(p, &Track0(), false);
    const int below = row.tv_Top + row.tv_Height + row.tv_Height / 2 + 1;
    SetCursorPos(X(50000), below);
    AutoScrollTick();
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 0) << "half a row so far";
    SetCursorPos(X(50000), below);
    AutoScrollTick();
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 2);
    EndRangeViewCapture();
    EndMarkerDrag(p, 0, 0, 0, 1000);
}

// With Shift held at the press the whole range rides along with the scroll.
TEST_F(RangeMouse, ARangeDragPressedWithShiftScrollsBothEnds)
{
    SetObjectEditing(false); // the presses on the tracks work the range
    SetWindow(10000, 30000);
    SetStartEndMarkers(p, 12000, 20000);
    const int width = Track0().tv_Width;
    InjectKey(VK_SHIFT, true);
    PumpPendingMessages();
    BeginMarkerDrag(p, X(25000), TrackY(), RANGE_MOUSE_LBUTTON | RANGE_MOUSE_SHIFT, false);
    BeginRangeViewCapture(p, &Track0(), false);
    InjectKey(VK_SHIFT, false);
    PumpPendingMessages();
    SetCursorPos(Track0().tv_X + width + width / 10, TrackY());
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(14000, 34000));
    EXPECT_EQ(Range(), std::make_pair(12000 + 4000, Position(X(25000)) + 4000));
    EndRangeViewCapture();
    EndMarkerDrag(p, 0, 0, 0, 1000);
}

// In bars and beats the END marker grouped with the START marker moves
// right along with it.
TEST_F(RangeMouse, InBarsTheLinkedEndFollowsTheStart)
{
    p->pi_TimeUnit = TIMEUNIT_BARS;
    ASSERT_NE(FindEndMarker(p)->mle_Group, 0);
    ASSERT_EQ(FindEndMarker(p)->mle_Group, FindStartMarker(p)->mle_Group);
    Run({{Step::Press, X(10000), StripY(), 0}});
    const int32_t start = GetStartMarkerPosition(p), end = GetEndMarkerPosition(p);
    Run({{Step::Move, X(15000), StripY(), 0}});
    const int32_t moved = GetStartMarkerPosition(p) - start;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(GetEndMarkerPosition(p), end + moved);
    Run({{Step::Release, X(15000), StripY(), 0}});

    p->pi_TimeUnit = TIMEUNIT_SAMPLES;
    const int32_t endBefore = GetEndMarkerPosition(p);
    Run({{Step::Press, X(16000), StripY(), 0}, {Step::Move, X(18000), StripY(), 0}});
    EXPECT_EQ(GetEndMarkerPosition(p), endBefore) << "other time units leave the END marker";
    Run({{Step::Release, X(18000), StripY(), 0}});
}

// An object dragged past the view's edge goes on moving as the view scrolls
// under it, and so does the corner of a lasso.
TEST_F(RangeMouse, TheAutoScrollCarriesAnObjectDragAndALassoOn)
{
    SetWindow(10000, 30000);
    PlayListEntry* o = built->Add(0, 12000, 16000, MF_WAVEFILE);
    const int width = Track0().tv_Width;
    Run({{Step::Press, X(14000), TrackY(), 0}, {Step::Move, X(14000) + 5, TrackY(), 0}});
    BeginRangeViewCapture(p, &Track0(), false);
    const int32_t before = o->ple_StartZeit;
    SetCursorPos(Track0().tv_X + width + width / 10, TrackY());
    AutoScrollTick();
    EXPECT_EQ(Window(), std::make_pair(14000, 34000));
    EXPECT_GT(o->ple_StartZeit, before + 4000) << "the object follows the scroll";
    EndRangeViewCapture();
    Run({{Step::Release, Track0().tv_X + width - 1, TrackY(), 0}});

    SetWindow(10000, 30000);
    PlayListEntry* far = built->Add(1, 36000, 38000, MF_WAVEFILE);
    DeselectObjectsInRange(p, 0, p->pi_Size);
    const int y1 = Strip(1).tv_Top + Strip(1).tv_Height / 2;
    Run({{Step::Press, X(29000), y1, 0}, {Step::Move, X(29500), y1, 0}});
    ASSERT_TRUE(IsLassoActive());
    BeginRangeViewCapture(p, &Track0(), false);
    SetCursorPos(Track0().tv_X + width + width / 2, y1);
    AutoScrollTick();
    AutoScrollTick();
    EndRangeViewCapture();
    Run({{Step::Release, Track0().tv_X + width - 1, y1, 0}});
    EXPECT_TRUE(far->ple_Flags & PLE_SELECTED) << "the lasso reached what the scroll brought into view";
}

} // namespace
