// A title's relative position in the usable area of the picture, written
// to and read from its position effects.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "titles/TitlePlacement.h"
#include "video/ObjectGeometry.h"

#include <gtest/gtest.h>

namespace {

// The tests move the title through the placement functions and measure the outcome with Frame(),
// the rectangle from the video geometry. Relative positions run against the pixels: 1 is the left
// or top edge of the usable area, 0 the right or bottom edge and 0.5 the centre.
class TitlePlacementTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallVideoGeometryServices();
        builder = std::make_unique<ArrangementBuilder>(1);
        vip = builder->vip;
        vip->pi_Res[0] = 720;
        vip->pi_Res[1] = 576;
        vip->pi_AspectRatio = 4.0 / 3;
        source.pi_Kind = PROJEKT_KIND_VIP;
        source.pi_Res[0] = 720;
        source.pi_Res[1] = 576;
        // The title's rendered picture: 180 x 144, a quarter of the frame.
        BITMAPINFOHEADER* picture = AllocDib(180, 144, 24);
        ASSERT_TRUE(SaveDibAsBmp((temp.Path() / "title.bmp").string(), picture, DibBits(picture)));
        FreeDib(picture);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", (temp.Path() / "title.bmp").c_str());
        title = builder->Add(0, 0, 10000, MF_TITLE);
        // The object only points at the fixture's `source`, whose file name leads to the picture
        // just saved. The picture's 180 x 144 pixels give the title its size.
        title->ple_PI = &source;
        Effect(RFX_X_POSITION, 0);
        Effect(RFX_Y_POSITION, 0);
    }
    void TearDown() override
    {
        FreeCachedBitmaps();
        // Members are destroyed in reverse order, so `source` would go before `builder`. Resetting
        // the builder here ends its objects while the source they point at still exists.
        builder.reset();
        RemoveVideoGeometryServices();
        ModelFixture::TearDown();
    }
    // Switches the effect on as well as setting its value, so a call after SFXSetPassive makes the
    // effect count again.
    void Effect(int32_t id, int32_t value)
    {
        SFXSetActive(title, id);
        title->ple_FXValues[id] = value;
    }
    // Needs both halves: the project's safe area with its margins, and the title's own effect. A
    // test can later turn off the effect alone.
    void AntiCropping(int32_t percent)
    {
        vip->pi_SafeAreaOn = 1;
        for (int32_t& m : vip->pi_SafeAreaMargins)
            m = percent;
        SFXSetActive(title, RFX_ANTI_CROPPING);
    }
    RECT Frame() { return GetObjectSourceRectInt(title, vip, 0, SIZE{720, 576}, 4.0 / 3, 0, 0); }

    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* vip = nullptr;
    ProjektInfo source{};
    PlayListEntry* title = nullptr;
};

TEST_F(TitlePlacementTest, ACentredTitleIsAtAHalfAndTheEdgesOfTheAreaAreOneAndZero)
{
    // The pixel figures below rest on this size. The title has 720 - 180 = 540 pixels to travel
    // across and 576 - 144 = 432 down.
    ASSERT_EQ(Frame().right - Frame().left, 180);
    ASSERT_EQ(Frame().bottom - Frame().top, 144);
    EXPECT_DOUBLE_EQ(GetTitlePosX(title), 0.5);
    EXPECT_DOUBLE_EQ(GetTitlePosY(title), 0.5);
    SetTitlePosX(title, 1.0);
    SetTitlePosY(title, 0.0);
    EXPECT_NEAR(Frame().left, 0, 1);
    EXPECT_NEAR(Frame().bottom, 576, 1);
    EXPECT_NEAR(GetTitlePosX(title), 1.0, 0.01);
    EXPECT_NEAR(GetTitlePosY(title), 0.0, 0.01);
    SetTitlePosX(title, 7.0); // clamped to the left edge
    EXPECT_NEAR(Frame().left, 0, 1);
}

TEST_F(TitlePlacementTest, TheAntiCroppingAreaOfTenPercentMarginsIsTheUsableArea)
{
    AntiCropping(10);
    // Each edge moves by 5 %, rounded to the nearest pixel (28.8 is 29).
    const RECT area = GetAntiCroppingArea(RECT{0, 0, 720, 576}, vip);
    EXPECT_EQ(area.left, 36);
    EXPECT_EQ(area.top, 29);
    EXPECT_EQ(area.right, 684);
    // 576 - 28.8 is 547.2, which rounds to 547.
    EXPECT_EQ(area.bottom, 547);
    // The area is 684 - 36 = 648 wide and leaves the title 468 pixels of travel: at 1 its left
    // edge is at 36, at 0 it is at 504 and the right edge at 684.
    SetTitlePosX(title, 1.0);
    SetTitlePosY(title, 1.0);
    EXPECT_NEAR(Frame().left, 36, 1);
    EXPECT_NEAR(Frame().top, 29, 1);
    SetTitlePosX(title, 0.0);
    SetTitlePosY(title, 0.0);
    EXPECT_NEAR(Frame().right, 684, 1);
    EXPECT_NEAR(Frame().bottom, 547, 1);
}

TEST_F(TitlePlacementTest, WithoutTheXEffectTheTitleIsCentredAndAWideTitleDoesNotMove)
{
    Effect(RFX_X_POSITION, 20000);
    // The value 20000 stays stored, but a passive effect does not count, so the position reads as
    // centred.
    SFXSetPassive(title, RFX_X_POSITION);
    EXPECT_DOUBLE_EQ(GetTitlePosX(title), 0.5);

    AntiCropping(10);
    Effect(RFX_WIDTH, EffectValueToPoint(3.8)); // wider than the usable area
    Effect(RFX_X_POSITION, 1000);
    // A title wider than the 648 pixels of the area has no room to travel, so the setter must
    // leave the stored 1000 alone.
    ASSERT_GT(Frame().right - Frame().left, 684 - 36);
    SetTitlePosX(title, 1.0);
    EXPECT_EQ(title->ple_FXValues[RFX_X_POSITION], 1000);
}

TEST_F(TitlePlacementTest, AScrollingTitleIsKeptInTheFrameOnlyAcrossItsScroll)
{
    AntiCropping(10);
    Effect(RFX_X_POSITION, 30000); // far out on the right
    Effect(RFX_Y_POSITION, 30000); // far out above
    title->ple_TitleMotion = 0x10;
    TitlePlacement before(title, SIZE{720, 576}, 4.0 / 3);
    EXPECT_DOUBLE_EQ(before.GetRelX(), 0.5) << "along its way a ticker spans the frame";
    // 1 is the top edge of the area, so a title above it reads as more than 1.
    EXPECT_GT(before.GetRelY(), 1.0);
    KeepTitleInFrame(title, SIZE{720, 576}, 4.0 / 3);
    EXPECT_EQ(title->ple_FXValues[RFX_X_POSITION], 30000);
    EXPECT_NEAR(Frame().top, 29, 1);

    // The same X value, now on a still title, is pulled in until the right edge meets 684.
    title->ple_TitleMotion = 0;
    KeepTitleInFrame(title, SIZE{720, 576}, 4.0 / 3);
    EXPECT_NEAR(Frame().right, 684, 1);
    SFXSetPassive(title, RFX_ANTI_CROPPING);
    // Set again because the call before has changed it.
    Effect(RFX_X_POSITION, 30000);
    KeepTitleInFrame(title, SIZE{720, 576}, 4.0 / 3);
    EXPECT_EQ(title->ple_FXValues[RFX_X_POSITION], 30000) << "without anti-cropping nothing is pulled in";
}

TEST_F(TitlePlacementTest, CurvesAreActiveAfterwardsExactlyAsBefore)
{
    // Three states are covered: a curve that is active, one that is passive, and the width, for
    // which no curve is requested. Both a setter and a getter run before the states are checked.
    for (int32_t id : {RFX_X_POSITION, RFX_HEIGHT})
        ASSERT_NE(GetRubberCurve(title, id, true), nullptr);
    RubberSetActive(title, RFX_X_POSITION);
    RubberSetPassive(title, RFX_HEIGHT);
    SetTitlePosX(title, 0.2);
    (void)GetTitlePosY(title);
    EXPECT_TRUE(RubberIsActive(title, RFX_X_POSITION, 0));
    EXPECT_FALSE(RubberIsActive(title, RFX_HEIGHT, 0));
    EXPECT_FALSE(RubberIsActive(title, RFX_WIDTH, 0));
}

TEST_F(TitlePlacementTest, WithoutAnObjectTheHandleIsCentredAndNothingMoves)
{
    EXPECT_DOUBLE_EQ(GetTitlePosX(nullptr), 0.5);
    EXPECT_DOUBLE_EQ(GetTitlePosY(nullptr), 0.5);
    // These two calls have no result to check; with a null object they simply have to return.
    SetTitlePosX(nullptr, 1.0);
    KeepTitleInFrame(nullptr, SIZE{720, 576}, 1.0);
}

} // namespace
