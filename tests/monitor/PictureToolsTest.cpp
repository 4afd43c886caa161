// The monitor's picture tools on objects of a built arrangement: the zoom
// commands and their check marks, the rectangle zoom from a selection on
// the picture, and what counts as a modified object.
#include "monitor/PictureTools.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "monitor/Graphics.h"
#include "video/ObjectGeometry.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include <gtest/gtest.h>

namespace {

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
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        builder.reset();
        ModelFixture::TearDown();
    }
    int32_t Value(int32_t id) { return SFXGetValue(object, id); }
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
    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    SetObjectTool(object, project, OBJECT_TOOL_ZOOM2);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);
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
    EXPECT_FALSE(IsObjectZoomedIn(object));
    SetObjectZoom(object, 1.0);
    EXPECT_FALSE(SFXIsActive(object, RFX_WIDTH));
    EXPECT_EQ(CheckMarks(), (std::vector<bool>(5, false)));
    SetObjectTool(object, project, OBJECT_TOOL_RESET);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);
}

TEST_F(PictureToolsTest, AToolSwitchesOffTheSizeCurvesAndKeepsTheObjectsOtherCurves)
{
    ASSERT_NE(GetRubberCurve(object, RFX_VOLUME, true), nullptr);
    ASSERT_NE(GetRubberCurve(object, RFX_WIDTH, true), nullptr);
    RubberSetActive(object, RFX_VOLUME);
    RubberSetActive(object, RFX_WIDTH);
    SetObjectTool(object, project, OBJECT_TOOL_ZOOM2);
    EXPECT_NE(GetRubberCurve(object, RFX_VOLUME, false), nullptr);
    EXPECT_TRUE(RubberIsActive(object, RFX_VOLUME, 0));
    EXPECT_FALSE(RubberIsActive(object, RFX_WIDTH, 0));
}

TEST_F(PictureToolsTest, AnAspectRectangleOffCentreChecksTheAspectTool)
{
    // The monitor picture 512 x 288 shows the 1024 x 576 frame at half size.
    const RECT picture{0, 0, 512, 288};
    ApplyMonitorRectangle(object, project, picture, RECT{256, 0, 512, 100}, MONITOR_TOOL_ASPECT_RECT);
    EXPECT_TRUE(IsObjectZoomUniform(object));
    EXPECT_FALSE(IsObjectCentred(object));
    EXPECT_NEAR(EffectValueToFactor(Value(RFX_WIDTH)), 2.0, 0.01); // half the picture's width
    EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(PictureToolsTest, TheCheckMarksFollowTheZoom)
{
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
        ResetObjectSizePos(object);
        SFXSetValue(object, RFX_WIDTH, EffectValueToPoint(c.width), false);
        SFXSetValue(object, RFX_HEIGHT, EffectValueToPoint(c.height), false);
        SFXSetActive(object, RFX_WIDTH);
        SFXSetActive(object, RFX_HEIGHT);
        if (c.x) {
            SFXSetValue(object, RFX_X_POSITION, EffectValueToPoint(1.0 + c.x), false);
            SFXSetActive(object, RFX_X_POSITION);
        }
        EXPECT_EQ(CheckMarks(), c.marks) << c.width << " x " << c.height << " at " << c.x;
    }
}

TEST_F(PictureToolsTest, ASelectionOfThreeByThreeIsIgnoredAndThreeByAHundredApplied)
{
    const RECT picture{0, 0, 512, 288};
    ApplyMonitorRectangle(object, project, picture, RECT{10, 10, 13, 13}, MONITOR_TOOL_FREE_RECT);
    EXPECT_FALSE(IsObjectZoomedIn(object));
    ApplyMonitorRectangle(object, project, picture, RECT{10, 10, 13, 110}, MONITOR_TOOL_FREE_RECT);
    EXPECT_TRUE(IsObjectZoomedIn(object));
}

TEST_F(PictureToolsTest, ALetterboxedFullSelectionLeavesTheObjectAsItIs)
{
    // A 16:9 picture letterboxed into a 400 x 300 monitor.
    const RECT picture = FitRectToAspect(RECT{0, 0, 400, 300}, 16.0 / 9.0, FIT_INSIDE);
    ASSERT_GT(picture.top, 0);
    ApplyMonitorRectangle(object, project, picture, picture, MONITOR_TOOL_FREE_RECT);
    EXPECT_EQ(Value(RFX_WIDTH), 0);
    EXPECT_EQ(Value(RFX_HEIGHT), 0);
    EXPECT_EQ(Value(RFX_X_POSITION), 0);
    EXPECT_FALSE(IsObjectZoomedIn(object));
}

TEST_F(PictureToolsTest, AnObjectCountsAsModifiedByAnyChangeFromThePlainOne)
{
    object->ple_Flags = 0x400;
    object->ple_Volume = 0xFFFF;
    ASSERT_FALSE(IsObjectModified(object));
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

} // namespace
