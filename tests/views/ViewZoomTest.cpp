// Zooming and scrolling the time window of a real view: the limits of
// zooming in, the 2^30 limit of zooming out, alignments, paging at the ends
// of arrangements and wave projects, and the zoom slider.
#include "ProjectViewFixture.h"

#include "views/PositionMapping.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "listeners/ViewServices.h"

#include <vector>

namespace {

// The x of a position in the record's own mapping.
int XOfPosition(const TrackViewRect& view, int32_t position) { return SampleToPixel(&view, position); }

// Three tracks over 100000 samples, all of them in the window. The tests set a window, call one
// zoom or scroll and compare the resulting span, whose end is exclusive.
struct ViewZoom : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(3);
        p->pi_Size = 100000;
        DrawStrips();
        SetWindow(0, 100000);
    }
    // Counts the boxes by a piece of their text, so a reworded message would count as none. Boxes
    // stay in the sink, which makes the expected numbers running totals within a test.
    size_t MaxZoomMessages()
    {
        size_t n = 0;
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            n += e.text.find("Livello massimo di zoom") != std::string::npos;
        return n;
    }
};

TEST_F(ViewZoom, ZoomingInHalvesAroundTheCursorUntilSamplesAreWide)
{
    // 100000 samples halve to 50000 around the cursor: 40000 - 25000 = 15000 to 65000.
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 40000;
    ZoomInAtCursor(p, true);
    EXPECT_EQ(Window(), std::make_pair(15000, 65000));
    EXPECT_EQ(Window(2), Window(0)) << "every track shows the window";
    // A cursor range whose far end lies inside, with the cursor before the window.
    SetWindow(50000, 90000);
    // The left end at 10000 is out of view, so the right end at 60000 becomes the centre: 40000
    // samples halve to 20000, 50000 to 70000.
    p->RangeInfo.ri_Left = 10000;
    p->RangeInfo.ri_Right = 60000;
    ZoomInAtCursor(p, false);
    EXPECT_EQ(Window(), std::make_pair(50000, 70000));
    // Near the end the window is pushed back inside the project.
    SetWindow(80000, 100000);
    // 10000 samples around 99000 would reach 104000, so the window is moved back by 4000 with its
    // length kept.
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 99000;
    ZoomInAtCursor(p, false);
    EXPECT_EQ(Window(), std::make_pair(90000, 100000));

    const int32_t width = Strip(0).tv_Width;
    Strip(0).tv_Width = 12; // so that 7 and 8 samples are both under three pixels each
    // Seven samples would halve to three and are refused; eight halve to four and are still
    // allowed.
    for (auto [length, zooms] : {std::pair{7, false}, std::pair{8, true}}) {
        SetWindow(1000, 1000 + length);
        p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 1002;
        ZoomInAtCursor(p, false);
        EXPECT_EQ(Window().second - Window().first != length, zooms) << length;
    }
    // The real width has to be back before the next case, which derives its window length from it.
    Strip(0).tv_Width = width;
    // Three pixels a sample and more: the window stays.
    SetWindow(1000, 1000 + width / 3 - 1);
    const auto before = Window();
    ZoomInAtCursor(p, false);
    EXPECT_EQ(Window(), before);
}

TEST_F(ViewZoom, ZoomingOutStopsBeforeTwoToTheThirty)
{
    // Zooming out doubles the window around its centre: 20000 samples around 40000 become 40000,
    // from 20000 to 60000.
    SetWindow(30000, 50000);
    ZoomOutAtCenter(p, true);
    EXPECT_EQ(Window(), std::make_pair(20000, 60000));
    // Doubled around 30000 the window would run from -10000 to 70000. It starts at 0 instead and
    // keeps its 80000 samples.
    SetWindow(10000, 50000);
    ZoomOutAtCenter(p, true);
    EXPECT_EQ(Window(), std::make_pair(0, 80000)) << "the shortfall at 0 goes to the end";
    ZoomOutAtCenter(p, false);
    EXPECT_EQ(Window(), std::make_pair(0, 160000));
    EXPECT_EQ(p->pi_Size, 160000) << "an arrangement grows";

    p->pi_Size = 1 << 30;
    // The doubled length of 1000000000 would fit below 2^30, but around this centre the window
    // would end 150000000 past the limit. The zoom is refused as a whole, with a message, rather
    // than shifted or cut.
    SetWindow((1 << 30) - 600000000, (1 << 30) - 100000000);
    const auto before = Window();
    ZoomOutAtCenter(p, false);
    EXPECT_EQ(Window(), before);
    EXPECT_EQ(MaxZoomMessages(), 1u);
    // The shift is done in 64 bits and the length is one past the limit. A refusal leaves pi_Size
    // alone and adds a second message.
    EXPECT_FALSE(SetProjectLength(p, (int64_t{1} << 30) + 1));
    EXPECT_EQ(MaxZoomMessages(), 2u);
    EXPECT_EQ(p->pi_Size, 1 << 30);
}

TEST_F(ViewZoom, ScrollingAlignsAndStopsAtTheEnds)
{
    SetWindow(0, 8000);
    TrackViewRect* view = FirstTrackView(p, 0);
    // A window of 8000 is placed for position 50000: starting there, 4000 before it, 8000 before
    // it, or an eighth of its length, 1000, before it. The bare 7 ends up like the eighth.
    const struct {
        int alignment;
        int32_t start;
    } cases[] = {{SCROLL_ALIGN_LEFT, 50000},
                 {SCROLL_ALIGN_CENTRE, 46000},
                 {SCROLL_ALIGN_RIGHT, 42000},
                 {SCROLL_ALIGN_EIGHTH, 49000},
                 {7, 49000}};
    for (const auto& c : cases) {
        ScrollViewToPosition(p, view, 50000, c.alignment, 0);
        EXPECT_EQ(Window(1), std::make_pair(c.start, c.start + 8000)) << c.alignment;
    }
    // Only 2000 samples lie before the window, so the page back stops at 0 and keeps the length of
    // 8000.
    SetWindow(2000, 10000);
    ScrollViewPageBack(p);
    EXPECT_EQ(Window(), std::make_pair(0, 8000));
    // A page is the window's own length. From 95000 it moves on by 5000, wholly past the old end,
    // and the arrangement grows to 105000.
    SetWindow(95000, 100000);
    ScrollViewPageForward(p);
    EXPECT_EQ(Window(), std::make_pair(100000, 105000));
    EXPECT_EQ(p->pi_Size, 105000);
    ScrollViewToPosition(p, view, 200000, SCROLL_ALIGN_LEFT, 0);
    EXPECT_EQ(Window(), std::make_pair(100000, 105000)) << "without growth the window is pushed back";

    p->pi_Kind = PROJEKT_KIND_WAVE;
    SetWindow(95000, 100000);
    // Undoes the growth to 105000 from the paging above, so the window ends exactly at the
    // project's end again.
    p->pi_Size = 100000;
    ScrollViewPageForward(p);
    EXPECT_EQ(Window(), std::make_pair(95000, 100000));
    EXPECT_EQ(p->pi_Size, 100000) << "a wave project never grows";
    p->pi_Kind = PROJEKT_KIND_VIP;
}

TEST_F(ViewZoom, CursorRangeProjectAndLength)
{
    SetWindow(0, 10000);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 30000;
    ZoomToCursorRange(p, true);
    EXPECT_EQ(Window(), std::make_pair(25000, 35000)) << "an empty range only centres";
    p->RangeInfo.ri_Right = 42000;
    ZoomToCursorRange(p, true);
    EXPECT_EQ(Window(2), std::make_pair(30000, 42000));
    ZoomToProject(p, true);
    EXPECT_EQ(Window(1), std::make_pair(0, 100000));
    // 99000 lies inside the window and becomes the centre, but 89000 to 109000 passes the end and
    // is moved back by 9000.
    ZoomToLength(p, FirstTrackView(p, 0), 20000, 99000, true);
    EXPECT_EQ(Window(), std::make_pair(80000, 100000)) << "pushed back inside the project";
    SetWindow(40000, 60000);
    ZoomToLength(p, FirstTrackView(p, 0), 10000, 99000, true);
    EXPECT_EQ(Window(), std::make_pair(45000, 55000)) << "a centre outside the window keeps the window's";
    // 52000 lies inside the window of 45000 to 55000, so this time the given centre counts: 4000
    // samples to either side.
    ZoomToLength(p, FirstTrackView(p, 0), 8000, 52000, true);
    EXPECT_EQ(Window(), std::make_pair(48000, 56000));
    // Centre 0 is out of view, so the window's own 52000 is used. That would start at -8000; the
    // start goes to 0, the length stays, and the project grows to hold it.
    ZoomToLength(p, FirstTrackView(p, 0), 120000, 0, true);
    EXPECT_EQ(Window(), std::make_pair(0, 120000));
    EXPECT_EQ(p->pi_Size, 120000);
    // pi_Periods is the number of samples in a second, so half a second is half of it.
    ZoomToSeconds(p, 0.5, true);
    EXPECT_EQ(Window().second - Window().first, p->pi_Periods / 2);
}

// The middle of the slider gives the current length, the ends give the longest and the shortest.
// Between them the length follows a sine: at 25, halfway to the left end, sin(45 degrees) * 85000
// is cut to 60104 and makes 65104, where a straight line would give 47500.
TEST_F(ViewZoom, TheSliderRunsFromTheLongestToTheShortestLength)
{
    EXPECT_EQ(ZoomSliderLength(50, 100, 90000, 100, 5000), 5000);
    EXPECT_EQ(ZoomSliderLength(0, 100, 90000, 100, 5000), 90000);
    EXPECT_EQ(ZoomSliderLength(100, 100, 90000, 100, 5000), 100);
    EXPECT_EQ(ZoomSliderLength(25, 100, 90000, 100, 5000), 5000 + static_cast<int64_t>(std::sin(M_PI / 4) * 85000));
    p->RangeInfo.ri_Left = 1000;
    // 5000 samples around the cursor at 1000 would start at -1500.
    OnZoomSlider(p, 50, 100, 90000, 100, 5000);
    EXPECT_EQ(Window(), std::make_pair(0, 5000)) << "the shortfall left of 0 goes to the end";
}

// With one row visible, a step and a page are the same distance, so both values of the last
// argument move by one here. The number of rows stays the same at either end of the three tracks.
TEST_F(ViewZoom, RowsScrollByOneOrAPage)
{
    p->pi_FirstVisibleTrack[0] = 1;
    p->pi_EndVisibleTrack[0] = 2;
    ScrollRowsDown(p, 1);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 2);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 3);
    ScrollRowsDown(p, 1);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 3) << "already at the last row";
    ScrollRowsUp(p, 0);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1);
    ScrollRowsUp(p, 0);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 0);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 1);
}

// The third argument is the marker's last position and gives its direction, the fourth the margin
// in percent of the window. With 40000 samples 10 % is 4000: a marker at 57000 has passed 56000,
// so the window moves until it ends 4000 after the marker, at 61000.
TEST_F(ViewZoom, AMovingMarkerKeepsItsMarginFromTheEdge)
{
    SetWindow(20000, 60000);
    EXPECT_FALSE(AutoScrollToMarker(p, 50000, 49000, 10)) << "still 10 % from the right edge";
    EXPECT_TRUE(AutoScrollToMarker(p, 57000, 56000, 10));
    EXPECT_EQ(Window(), std::make_pair(21000, 61000)) << "the marker stands at the margin";
    EXPECT_FALSE(AutoScrollToMarker(p, 60000, 59000, 0)) << "margin 0: only once it left the view";
    EXPECT_TRUE(AutoScrollToMarker(p, 62000, 61000, 0));
    EXPECT_EQ(Window(), std::make_pair(22000, 62000));
    // Moving left, the marker has come below 22000 + 4000, so the window starts 4000 before it, at
    // 19000.
    EXPECT_TRUE(AutoScrollToMarker(p, 23000, 24000, 10));
    EXPECT_EQ(Window(), std::make_pair(19000, 59000)) << "moving left into the left margin";
    EXPECT_FALSE(AutoScrollToMarker(p, 20000, 21000, -1)) << "-1 never scrolls";
    SetWindow(0, 40000);
    EXPECT_FALSE(AutoScrollToMarker(p, 1000, 2000, 10)) << "a view at the start stays";
    SetWindow(60000, 100000);
    EXPECT_FALSE(AutoScrollToMarker(p, 99000, 98000, 10)) << "a view at the project end stays";
}

TEST_F(ViewZoom, RulerStepsFollowTheZoom)
{
    ViewServices& views = GetViewServices();
    const double label = views.GetRulerStep(p, 5);
    ASSERT_GT(label, 0);
    EXPECT_DOUBLE_EQ(views.GetRulerStep(p, 4), label / 100);
    EXPECT_EQ(views.GetRulerStep(p, 6), 0) << "unknown: the caller takes its snap step";
    // The window gets twenty times shorter; the test checks only that the step shrinks, not by how
    // much.
    SetWindow(0, 5000);
    EXPECT_LT(views.GetRulerStep(p, 5), label) << "a closer view has finer labels";
}

TEST_F(ViewZoom, RowsZoomAndTheWindowOfRowsAndTimes)
{
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 3;
    ZoomRowsIn(p);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 1) << "three rows lose two";
    ZoomRowsIn(p);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 1) << "one row stays";
    ZoomRowsOut(p);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 2);
    // Rows 1 and 2 already end at the last of the three tracks, so another row can only come in
    // from above.
    p->pi_FirstVisibleTrack[0] = 1;
    p->pi_EndVisibleTrack[0] = 3;
    ZoomRowsOut(p);
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 0) << "the excess past the last track moves the first row up";
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 3);

    // A view index of 3, an empty time span and a request equal to the present state all answer
    // false, so true means that something changed.
    EXPECT_FALSE(SetViewTrackWindowAndRange(p, 3, 0, 10, 0, 1, true));
    EXPECT_FALSE(SetViewTrackWindowAndRange(p, 0, 10, 10, 0, 1, true));
    EXPECT_FALSE(SetViewTrackWindowAndRange(p, 0, 0, 100000, 0, 3, true)) << "nothing changes";
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 1000, 9000, 0, 3, true));
    EXPECT_EQ(Window(2), std::make_pair(1000, 9000));
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 2;
    // The times are already 1000 to 9000, so the rows alone make this a change. Rows 2 to 4 pass
    // the three tracks and are moved up to 1 to 3, not cut to one row.
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 1000, 9000, 2, 4, false));
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1) << "a page past the end keeps its size";
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 3);
}

// Rows set without a redraw are laid out by the view host at once; the
// storyboard keeps its rows and lays them out itself.
TEST_F(ViewZoom, NewRowsAreLaidOutAndTheStoryboardKeepsItsOwn)
{
    static std::vector<int> laidOut;
    laidOut.clear();
    // The replaced entry is kept and put back at the end, because the service table is shared with
    // the other tests.
    const auto kept = GetViewServices().UpdateTrackLayoutHeights.Provided();
    GetViewServices().UpdateTrackLayoutHeights = [](ProjektInfo*, int recompute) { laidOut.push_back(recompute); };
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 2;
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 1000, 9000, 0, 2, false));
    EXPECT_TRUE(laidOut.empty()) << "the window alone";
    // Same times, other rows: this is the request that has to reach the layout, with recompute 0.
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 1000, 9000, 1, 3, false));
    EXPECT_EQ(laidOut, std::vector<int>{0});

    ViewModeEntry* mode = GetViewModeEntry(p->pi_DrawMode);
    // The entry lives in the shared mode table, so a copy is kept. Setting VM_SLIDES there makes
    // the project's present mode behave as a storyboard without a switch.
    const ViewModeEntry keptMode = *mode;
    mode->flags = VM_SLIDES;
    laidOut.clear();
    // The times are taken over, while the requested rows 0 to 3 only trigger the layout and are
    // not stored.
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 2000, 9000, 0, 3, true));
    EXPECT_EQ(laidOut, std::vector<int>{0});
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1) << "the rows stay";
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 3);
    EXPECT_EQ(Window(2), std::make_pair(2000, 9000));
    laidOut.clear();
    EXPECT_TRUE(SetViewTrackWindowAndRange(p, 0, 3000, 9000, 1, 3, true));
    EXPECT_TRUE(laidOut.empty()) << "the rows it has";
    *mode = keptMode;
    GetViewServices().UpdateTrackLayoutHeights = kept;
}

TEST_F(ViewZoom, ARectangleOfOneRowBecomesTheWindow)
{
    p->pi_ViewCount = 1;
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 3;
    const TrackViewRect& second = Strip(1);
    // The rectangle stays one pixel inside the second strip at top and bottom, so it touches no
    // neighbouring row.
    const RECT rect{XOfPosition(second, 20000), second.tv_Top + 1, XOfPosition(second, 40000),
                    second.tv_Top + second.tv_Height - 1};
    ASSERT_TRUE(ZoomViewToRect(p, 0, rect, 0));
    EXPECT_EQ(p->pi_FirstVisibleTrack[0], 1);
    EXPECT_EQ(p->pi_EndVisibleTrack[0], 2);
    // A pixel stands for many samples at this zoom, so the edges are compared with a tolerance.
    EXPECT_NEAR(Window().first, 20000, 400);
    EXPECT_NEAR(Window().second, 40000, 400);
}

} // namespace
