// The monitor's picture tools on objects of a built arrangement: the zoom
// commands and their check marks, the rectangle zoom from a selection on
// the picture, and what counts as a modified object.
#include "monitor/PictureTools.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "monitor/Graphics.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "views/ViewModes.h"
#include "video/ObjectGeometry.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include <gtest/gtest.h>

namespace {

// The fixture holds one track with one video object on a frame of 1024 x 576, a 16:9 picture. The
// project and object pointers borrow from the builder, so they are valid only while it lives.
// Check marks are derived from the object's effect values, while the armed tool is kept outside
// the object.
class PictureToolsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(1);
        project = builder->vip;
        project->pi_Res[0] = 1024;
        project->pi_Res[1] = 576;
        project->pi_AspectRatio = 16.0 / 9.0;
        object = builder->Add(0, 0, 48000, MF_VIDEO);
    }
    void TearDown() override
    {
        // The armed tool lives outside the arrangement and would carry over into the next test if
        // it were not put back here.
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        // The arrangement goes before the base fixture takes down the model that it was built in.
        builder.reset();
        ModelFixture::TearDown();
    }
    int32_t Value(int32_t id) { return SFXGetValue(object, id); }
    // Asks for the mark of each object command in turn, so the tool constants from zoom 2 to reset
    // must stay consecutive. The order is zoom 2, zoom 3, free rectangle, aspect rectangle, reset,
    // and the expected vectors in the tests rely on it.
    std::vector<bool> CheckMarks()
    {
        std::vector<bool> marks;
        for (int tool = OBJECT_TOOL_ZOOM2; tool <= OBJECT_TOOL_RESET; ++tool)
            marks.push_back(IsObjectToolChecked(object, tool));
        return marks;
    }

    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* project = nullptr;
    PlayListEntry* object = nullptr;
};

TEST_F(PictureToolsTest, ZoomTwoStoresTheValueInWidthAndHeightAndChecksItsCommand)
{
    // A rectangle tool is armed beforehand so that the next check proves that a zoom command
    // disarms it.
    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    SetObjectTool(object, project, OBJECT_TOOL_ZOOM2);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);
    // Effect values count from the plain size: 0 is factor 1, 32768 is factor 2 and 65536 is
    // factor 3, which fits 1 + value / 32768.
    EXPECT_EQ(Value(RFX_WIDTH), 32768);
    EXPECT_EQ(Value(RFX_HEIGHT), 32768);
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH));
    EXPECT_TRUE(SFXIsActive(object, RFX_HEIGHT));
    EXPECT_EQ(CheckMarks(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_NEAR(GetObjectUniformZoom(object), 2.0, 1e-9);

    SetObjectTool(object, project, OBJECT_TOOL_ZOOM3);
    EXPECT_EQ(Value(RFX_WIDTH), 65536);
    EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, true, false, false, false}));

    // Arming a rectangle tool resets the object; a zoom of 1 only resets.
    SetObjectTool(object, project, OBJECT_TOOL_ASPECT_RECT);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_ASPECT_RECT);
    // The object still had factor 3 from the step before, so this shows that arming the tool took
    // the zoom away.
    EXPECT_FALSE(IsObjectZoomedIn(object));
    SetObjectZoom(object, 1.0);
    EXPECT_FALSE(SFXIsActive(object, RFX_WIDTH));
    // A plain object carries no mark at all, not even on the reset command.
    EXPECT_EQ(CheckMarks(), (std::vector<bool>(5, false)));
    SetObjectTool(object, project, OBJECT_TOOL_RESET);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);
}

TEST_F(PictureToolsTest, AToolSwitchesOffTheSizeCurvesAndKeepsTheObjectsOtherCurves)
{
    ASSERT_NE(GetRubberCurve(object, RFX_VOLUME, true), nullptr);
    ASSERT_NE(GetRubberCurve(object, RFX_WIDTH, true), nullptr);
    // Both curves are made active first, otherwise the inactive width curve at the end would prove
    // nothing.
    RubberSetActive(object, RFX_VOLUME);
    RubberSetActive(object, RFX_WIDTH);
    SetObjectTool(object, project, OBJECT_TOOL_ZOOM2);
    EXPECT_NE(GetRubberCurve(object, RFX_VOLUME, false), nullptr);
    // The zoom has to be the constant value it stores, so an active size curve gives way, while
    // the volume curve is no concern of the picture tools and stays on.
    EXPECT_TRUE(RubberIsActive(object, RFX_VOLUME, 0));
    EXPECT_FALSE(RubberIsActive(object, RFX_WIDTH, 0));
}

TEST_F(PictureToolsTest, AnAspectRectangleOffCentreChecksTheAspectTool)
{
    // The monitor picture 512 x 288 shows the 1024 x 576 frame at half size.
    const RECT picture{0, 0, 512, 288};
    // The selection is 256 of 512 pixels wide, which gives factor 2. Its height of 100 out of 288
    // would give 2.88 by itself, but the aspect tool keeps both factors equal. Its middle at x 256
    // + 128 = 384 lies right of the picture's middle at 256, so the object ends up off centre.
    ApplyMonitorRectangle(object, project, picture, RECT{256, 0, 512, 100}, MONITOR_TOOL_ASPECT_RECT);
    EXPECT_TRUE(IsObjectZoomUniform(object));
    EXPECT_FALSE(IsObjectCentred(object));
    EXPECT_NEAR(EffectValueToFactor(Value(RFX_WIDTH)), 2.0, 0.01); // half the picture's width
    // Factor 2 alone is not enough for the zoom 2 mark; the object must be centred as well.
    EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(PictureToolsTest, TheCheckMarksFollowTheZoom)
{
    // Each row gives the factors for width and height, the shift in x and the marks expected. The
    // last row sets the size effects active at factor 1 and still expects no mark, so the marks go
    // by the values and not by the active state.
    const struct {
        double width, height, x;
        std::vector<bool> marks;
    } cases[] = {
        {2.0, 2.0, 0, {true, false, false, false, false}},
        {3.0, 3.0, 0, {false, true, false, false, false}},
        {2.0, 2.0, 0.1, {false, false, false, true, false}}, // off centre: the aspect rectangle
        {2.5, 2.5, 0, {false, false, false, true, false}},
        {2.0, 4.0, 0, {false, false, true, false, false}}, // uneven: the free rectangle
        {1.0, 1.0, 0, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // The x position is written only for rows with a shift, so without this reset the shift of
        // 0.1 would stay on for the rows after it.
        ResetObjectSizePos(object);
        SFXSetValue(object, RFX_WIDTH, EffectValueToPoint(c.width), false);
        SFXSetValue(object, RFX_HEIGHT, EffectValueToPoint(c.height), false);
        SFXSetActive(object, RFX_WIDTH);
        SFXSetActive(object, RFX_HEIGHT);
        if (c.x) {
            // The conversion takes a factor whose neutral point is 1, so a shift of 0.1 is passed
            // as 1.1.
            SFXSetValue(object, RFX_X_POSITION, EffectValueToPoint(1.0 + c.x), false);
            SFXSetActive(object, RFX_X_POSITION);
        }
        EXPECT_EQ(CheckMarks(), c.marks) << c.width << " x " << c.height << " at " << c.x;
    }
}

TEST_F(PictureToolsTest, ASelectionOfThreeByThreeIsIgnoredAndThreeByAHundredApplied)
{
    const RECT picture{0, 0, 512, 288};
    // The tiny selection has to come first, since the one after it changes the object.
    ApplyMonitorRectangle(object, project, picture, RECT{10, 10, 13, 13}, MONITOR_TOOL_FREE_RECT);
    EXPECT_FALSE(IsObjectZoomedIn(object));
    // Only 3 pixels wide again, but 100 high: one small side does not make a selection count as a
    // stray click.
    ApplyMonitorRectangle(object, project, picture, RECT{10, 10, 13, 110}, MONITOR_TOOL_FREE_RECT);
    EXPECT_TRUE(IsObjectZoomedIn(object));
}

TEST_F(PictureToolsTest, ALetterboxedFullSelectionLeavesTheObjectAsItIs)
{
    // A 16:9 picture letterboxed into a 400 x 300 monitor.
    const RECT picture = FitRectToAspect(RECT{0, 0, 400, 300}, 16.0 / 9.0, FIT_INSIDE);
    // The fitted picture is 400 x 225, which leaves 75 rows for the bars. If the top were 0, the
    // test would not show that the picture's offset in the monitor is taken into account.
    ASSERT_GT(picture.top, 0);
    ApplyMonitorRectangle(object, project, picture, picture, MONITOR_TOOL_FREE_RECT);
    // The value 0 is factor 1, so selecting exactly the whole picture changes neither size nor
    // position.
    EXPECT_EQ(Value(RFX_WIDTH), 0);
    EXPECT_EQ(Value(RFX_HEIGHT), 0);
    EXPECT_EQ(Value(RFX_X_POSITION), 0);
    EXPECT_FALSE(IsObjectZoomedIn(object));
}

TEST_F(PictureToolsTest, AnObjectCountsAsModifiedByAnyChangeFromThePlainOne)
{
    // These two values make up the plain video object that the changes below depart from; the
    // assertion confirms it before any change is tried.
    object->ple_Flags = 0x400;
    object->ple_Volume = 0xFFFF;
    ASSERT_FALSE(IsObjectModified(object));
    // Each entry makes one change by itself, so a failure, reported by its index, points to the
    // one property that went unnoticed.
    const std::function<void(PlayListEntry*)> changes[] = {
        [](PlayListEntry* o) { o->ple_Flags |= 0x8000; },
        [](PlayListEntry* o) { o->ple_Flags2 |= 0x2000; },
        [](PlayListEntry* o) { o->ple_Flags3 |= 0x1000; },
        [](PlayListEntry* o) { o->ple_Volume = 0x8000; },
        [](PlayListEntry* o) { SFXSetActive(o, RFX_WIDTH); },
        [](PlayListEntry* o) { o->ple_Flags = 0x4000; }, // a title's flags on a video
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        PlayListEntry saved = *object;
        changes[i](object);
        EXPECT_TRUE(IsObjectModified(object)) << i;
        *object = saved;
        ASSERT_FALSE(IsObjectModified(object)) << i;
    }
    EXPECT_FALSE(IsObjectModified(nullptr));
}

// A page that notes whether it follows the object.
struct NotedPage : IEffectPage {
    bool InsertKeysAtPosition(int32_t) override { return false; }
    bool SelectItem(CRefCountPtr<IEffectItem>) override { return false; }
    bool HasSelectedItem() override { return false; }
    bool SelectedItemHasRowFlag() override { return false; }
    bool ApplyKeyEdit(int) override { return false; }
    void ReloadValues() override {}
    void Notify(int, int) override {}
    bool ReloadAndUpdate() override { return false; }
    bool ConfirmEdit() override { return false; }
    PlayListEntry* GetObject() override { return nullptr; }
    int GetFirstEffectId() override { return -1; }
    int GetNextEffectId(int) override { return -1; }
    bool ApplyToAllObjects(bool) override { return false; }
    // Keeps the last state the page was told, which is how the test sees whether the hub's message
    // arrived.
    bool SetActiveExternally(bool on) override
    {
        active = on;
        return true;
    }
    int32_t Redraw() override { return 0; }
    // Starts as true, so a page that was never told anything counts as following the object.
    bool active = true;
};

TEST_F(PictureToolsTest, WhileARectangleToolIsArmedTheEffectPagesRest)
{
    EffectPageMessagingCenter hub;
    // Two pages, to show that the message does not stop at the first one.
    NotedPage pages[2];
    for (NotedPage& page : pages)
        hub.Register(&page);
    // The global pointer refers to a hub on the stack. It is cleared on the test's last line, and
    // only non-fatal checks stand between, so a failed check cannot leave it dangling.
    SampleBase->sb_EffectPageHub = &hub;
    SetObjectTool(object, project, OBJECT_TOOL_ZOOM2);
    EXPECT_TRUE(pages[0].active && pages[1].active) << "a zoom arms no tool";
    SetObjectTool(object, project, OBJECT_TOOL_ASPECT_RECT);
    // Fails if even one of the pages is still active.
    EXPECT_FALSE(pages[0].active || pages[1].active);
    SetEffectPagesActive(true);
    EXPECT_TRUE(pages[0].active && pages[1].active);
    SampleBase->sb_EffectPageHub = nullptr;
}

// The overview shows the movie in view 1: four rows of 30 pixels, 400
// pixels for 480000 samples; view 0 shows two rows and one second.
class OverviewTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetDefaultViewModes();
        builder = std::make_unique<ArrangementBuilder>(4);
        project = builder->vip;
        project->pi_Size = 480000;
        int row = 0;
        for (SampleInfo* track : TracksOf(project)) {
            // Clearing the rectangle puts its first position and left edge at 0. With 480000
            // samples on 400 pixels, one pixel of the overview is then 1200 samples.
            track->si_Views[1] = TrackViewRect{};
            track->si_Views[1].tv_LastPos = 480000;
            // The tops come out as 0, 30, 60 and 90, so a y position divided by 30 gives the row.
            track->si_Views[1].tv_Top = 30 * row++;
            track->si_Views[1].tv_Height = 30;
            track->si_Views[1].tv_Width = 400;
            track->si_Views[0].tv_FirstPos = 0;
            track->si_Views[0].tv_LastPos = 48000;
        }
        project->pi_ViewCount = 2;
        project->pi_FirstVisibleTrack[0] = 0;
        // The end track is exclusive: 0 to 2 shows rows 0 and 1.
        project->pi_EndVisibleTrack[0] = 2;
        project->pi_FirstVisibleTrack[1] = 0;
        project->pi_EndVisibleTrack[1] = 4;
        project->pi_Flags2 |= PI_FLAG2_MOVIE_OVERVIEW;
    }
    void TearDown() override
    {
        builder.reset();
        ModelFixture::TearDown();
    }
    // Puts the arranger view into one string, for example "0..48000 rows 0..2" right after set-up.
    // The times are read from the first track only.
    std::string View0()
    {
        const TrackViewRect& v = FirstEntry<SampleInfo>(&project->pi_SampleInfoList)->si_Views[0];
        return std::to_string(v.tv_FirstPos) + ".." + std::to_string(v.tv_LastPos) + " rows " +
               std::to_string(project->pi_FirstVisibleTrack[0]) + ".." + std::to_string(project->pi_EndVisibleTrack[0]);
    }
    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* project = nullptr;
};

TEST_F(OverviewTest, ALargeRectangleZoomsTheArrangerViewToIt)
{
    project->pi_DrawMode = 0;
    // Put in order, the rectangle covers x 100 to 200 and y 30 to 90. That is 100 * 1200 = 120000
    // to 200 * 1200 = 240000 samples, and rows 1 and 2, with 3 as the exclusive end.
    NavigateOverview(project, RECT{200, 90, 100, 30}); // drawn from the bottom right
    EXPECT_EQ(View0(), "120000..240000 rows 1..3");
    EXPECT_FALSE(project->pi_Flags2 & PI_FLAG2_MOVIE_OVERVIEW);
}

TEST_F(OverviewTest, ASmallRectangleCentresTheViewOnItsCorner)
{
    project->pi_DrawMode = 0;
    // The rectangle is 100 pixels high, yet its small width is enough for the view to be centred
    // with its length of 48000 samples kept.
    NavigateOverview(project, RECT{100, 30, 102, 130}); // 2 pixels wide
    // The time at x 100 is 120000: half a second before it; the row under y 30 is the second of two.
    EXPECT_EQ(View0(), "96000..144000 rows 0..2");
}

TEST_F(OverviewTest, AStoryboardIsCentredAlongItsRowAndKeepsItsMode)
{
    const int32_t storyboard = FirstDrawModeWith(VM_STORYBOARD);
    // The mode is used as an index below, so a search that finds none has to end the test here.
    ASSERT_GE(storyboard, 0);
    project->pi_DrawMode = storyboard;
    const uint64_t before = DrawModeBits(storyboard);
    // The overview's own rows are moved away from the top so that their return to 0..2 can be
    // seen.
    project->pi_FirstVisibleTrack[1] = 1;
    project->pi_EndVisibleTrack[1] = 3;
    // In the plain draw mode a rectangle of this size would zoom. Here the view keeps its 48000
    // samples around x 100, which is 120000, and so runs from 96000 to 144000.
    NavigateOverview(project, RECT{100, 40, 300, 110}); // large, but the row has no height
    EXPECT_EQ(DrawModeBits(storyboard), before);
    EXPECT_EQ(project->pi_FirstVisibleTrack[1], 0);
    EXPECT_EQ(project->pi_EndVisibleTrack[1], 2);
    EXPECT_EQ(View0(), "96000..144000 rows 0..2") << "centred on (100, top of the first row)";
    EXPECT_FALSE(project->pi_Flags2 & PI_FLAG2_MOVIE_OVERVIEW);
}

} // namespace
