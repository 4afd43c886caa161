// The view host's layout of the tracks: the slot rectangles, how many tracks
// fit slot 0, and the row height of each visible track in the plain, the
// template and the storyboard-like layouts.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/ViewHostLayout.h"
#include "views/ViewModes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Fixture for the layout tests. It holds one project at a time, and the tests change that
// project's fields directly before they call the layout functions.
struct ViewHostLayout : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetDefaultViewModes();
    }
    // The builder goes before the base fixture is torn down, so its destructor still runs with the
    // model set up.
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    // Replaces the builder of an earlier call, so a pointer returned before must not be used
    // afterwards. One view is set because these tests lay out slot 0 only.
    ProjektInfo* Make(int32_t tracks)
    {
        built = std::make_unique<ArrangementBuilder>(tracks);
        built->vip->pi_ViewCount = 1;
        return built->vip;
    }
    std::unique_ptr<ArrangementBuilder> built;
};

} // namespace

TEST_F(ViewHostLayout, RowsFillSlotZeroByLayoutType)
{
    // The plain layout divides evenly and gives the remainder to the last row: 100 / 7 is 14, and
    // the seventh row gets 100 - 6 * 14 = 16. In layouts 2 and 4 track 0 is twice as high as
    // tracks 1 and 2, and track 3 gets no height. Six tracks in 300 pixels make shares of 50, two
    // of them for track 0. With eight tracks, tracks 5 to 7 have height only when hidden ones are
    // shown; otherwise track 4 takes what is left, 401 - 300 = 101.
    const struct {
        int32_t tracks, height, layoutType;
        bool showHidden;
        std::vector<int32_t> rows;
    } cases[] = {
        {8, 400, 0, false, {50, 50, 50, 50, 50, 50, 50, 50}}, {7, 100, 0, false, {14, 14, 14, 14, 14, 14, 16}},
        {8, 400, 2, false, {150, 75, 75, 0, 100, 0, 0, 0}},   {8, 401, 4, false, {150, 75, 75, 0, 101, 0, 0, 0}},
        {8, 400, 4, true, {100, 50, 50, 0, 50, 50, 50, 50}},  {6, 300, 2, false, {100, 50, 50, 0, 50, 50}},
    };
    for (const auto& c : cases) {
        ProjektInfo* p = Make(c.tracks);
        // The range covers all tracks, so a row of 0 comes from the layout type and not from the
        // range.
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = c.tracks;
        const std::vector<int32_t> rows = TrackRowHeights(p, c.height, c.layoutType, c.showHidden);
        EXPECT_EQ(rows, c.rows) << c.tracks << " tracks, layout " << c.layoutType;
        if (c.layoutType == 0 || c.showHidden || c.tracks != 8) {
            EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0), c.height);
        }
    }
}

// The draw mode overrides the layout type: type 0 alone would give four rows of 75.
TEST_F(ViewHostLayout, StoryboardModeShowsTrackZeroAtFullHeight)
{
    ProjektInfo* p = Make(4);
    p->pi_DrawMode = FirstDrawModeWith(VM_WND_STORYBOARD);
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 4;
    EXPECT_EQ(TrackRowHeights(p, 300, 0, false), (std::vector<int32_t>{300, 0, 0, 0}));
}

// The end of the range is exclusive, so 0 to 4 means tracks 0 to 3.
TEST_F(ViewHostLayout, VisibleTrackRangeIsEvenAndFitsTheTracks)
{
    const struct {
        int32_t tracks, first, height, wantFirst, wantEnd;
    } cases[] = {
        {5, 0, 1000, 0, 4},  // five tracks in a tall view: four shown
        {20, 0, 100, 0, 20}, // 80 rows fit, all twenty shown
        {20, 0, 10, 0, 8},   // at least eight
        {20, 16, 100, 0, 20} // a range past the end moves back
    };
    for (const auto& c : cases) {
        ProjektInfo* p = Make(c.tracks);
        p->pi_FirstVisibleTrack[0] = c.first;
        EXPECT_TRUE(FitVisibleTrackRange(p, c.height, 1, true));
        EXPECT_EQ(p->pi_FirstVisibleTrack[0], c.wantFirst) << c.tracks << " tracks, height " << c.height;
        EXPECT_EQ(p->pi_EndVisibleTrack[0], c.wantEnd) << c.tracks << " tracks, height " << c.height;
    }
    ProjektInfo* empty = Make(1);
    empty->pi_FirstVisibleTrack[0] = 0;
    EXPECT_FALSE(FitVisibleTrackRange(empty, 100, 1, true)) << "one track rounds down to none";
}

TEST_F(ViewHostLayout, SlotZeroLeavesTheTitleBandAndTheMarkerStripAndStacksTheRows)
{
    ProjektInfo* p = Make(3);
    RECT slots[3]{};
    ComputeViewAreas(p, slots, RECT{0, 0, 800, 400}, ViewFrameInsets{});
    EXPECT_EQ(slots[0].top, 44) << "24 pixels of buttons, then the 20 of the marker strip";
    EXPECT_EQ(slots[0].bottom, 400 - kGadgetBandHeight);
    // The slot ends 4 pixels short of the window's right edge, even with default insets.
    EXPECT_EQ(slots[0].right, 796);
    ComputeViewAreas(p, slots, RECT{0, 0, 800, 30}, ViewFrameInsets{});
    EXPECT_EQ(slots[0].top, 0) << "a window lower than the bands keeps its whole height";
    EXPECT_EQ(slots[0].bottom, 30);

    // Computed again because the call for the low window overwrote the slots.
    ComputeViewAreas(p, slots, RECT{0, 0, 800, 400}, ViewFrameInsets{});
    p->pi_FirstVisibleTrack[0] = 0;
    // Top to bottom: each call is given its own height only, so a row's top depends on the tracks
    // above being placed first.
    for (int32_t i = 0; i < 3; ++i)
        SetTrackViewRows(p, built->Track(i), i, slots, 100 + i);
    // The heights were 100, 101 and 102, so the tops are 44, 44 + 100 = 144 and 144 + 101 = 245.
    EXPECT_EQ(built->Track(0)->si_Views[0].tv_Top, 44);
    EXPECT_EQ(built->Track(1)->si_Views[0].tv_Top, 144);
    EXPECT_EQ(built->Track(2)->si_Views[0].tv_Top, 245);
    EXPECT_EQ(built->Track(2)->si_Views[0].tv_Width, 796);
    EXPECT_TRUE(built->Track(2)->si_Views[0].tv_Flags & TV_STATE_REDRAW);
}

TEST_F(ViewHostLayout, GadgetBandSitsBelowTheSlotWithAStepButtonAtEachEnd)
{
    ProjektInfo* p = Make(2);
    RECT slots[3]{};
    ComputeViewAreas(p, slots, RECT{0, 0, 800, 400}, ViewFrameInsets{});
    EXPECT_EQ(slots[0].bottom, 400 - kGadgetBandHeight);
    LayoutViewGadgets(p, 0, slots[0]);
    const TrackViewRect& bar = p->pi_Gadgets[3].vg_Rect;
    EXPECT_EQ(bar.tv_Top, slots[0].bottom);
    // The bar is inset by the band's height at both ends, which leaves the room for the step
    // buttons.
    EXPECT_EQ(bar.tv_X, kGadgetBandHeight);
    EXPECT_EQ(bar.tv_X + bar.tv_Width, slots[0].right - kGadgetBandHeight);
    const ViewButton& back = p->pi_ViewButtons[kStepBackButton][0];
    const ViewButton& forward = p->pi_ViewButtons[kStepForwardButton][0];
    EXPECT_EQ(back.vb_X + back.vb_Width, bar.tv_X) << "the buttons touch the bar";
    EXPECT_EQ(forward.vb_X, bar.tv_X + bar.tv_Width);
    EXPECT_EQ(forward.vb_Y + forward.vb_Height, 400) << "the band ends at the window's bottom";
}

TEST_F(ViewHostLayout, ReadableRowsLeaveOnlyEmptyTracksOutOfView)
{
    // Eight rows of 25 pixels, or six of 34 with the last two tracks out of
    // view; an object reaching a track out of view brings all back.
    const struct {
        // With end 6 the last track in view is 5, so an object there changes nothing, while one on
        // track 6 needs all eight. The last case starts from a range already cut to six and must
        // grow again.
        int32_t objectOnTrack; // -1: none
        int32_t end, wantEnd;
    } cases[] = {{-1, 8, 6}, {0, 8, 6}, {5, 8, 6}, {6, 8, 8}, {7, 6, 8}};
    for (const auto& c : cases) {
        ProjektInfo* p = Make(8);
        if (c.objectOnTrack >= 0)
            built->Add(c.objectOnTrack, 0, 44100);
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = c.end;
        // 207 / 8 gives rows of 25, below the 34 asked for; 207 / 6 gives 34, which is just
        // enough.
        ASSERT_TRUE(FitReadableTrackRange(p, 207, 34, false)) << "an object on track " << c.objectOnTrack;
        EXPECT_EQ(p->pi_FirstVisibleTrack[0], 0) << "an object on track " << c.objectOnTrack;
        EXPECT_EQ(p->pi_EndVisibleTrack[0], c.wantEnd) << "an object on track " << c.objectOnTrack;
    }
    ProjektInfo* single = Make(1);
    single->pi_FirstVisibleTrack[0] = 0;
    EXPECT_FALSE(FitReadableTrackRange(single, 207, 34, true)) << "one track rounds down to none";
}
