// The level meter on the composed screen: bars from each end and from the
// centre, linear and in decibels, the hold and its fall on the steppable
// clock, the analog needle's geometry and its fall-back, the rectangle
// check and the bar kept in proportion on a resize.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/transport/controls/SkinPictures.h"

#include "core/HeadlessUiSink.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "transport/controls/PeakMeterCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tev::test;

namespace {

// Puts a meter window at a known spot on a recording parent, feeds it levels and checks the bar or
// needle either as numbers or as pixels of the composed screen. SetUp only switches to the manual
// clock; each test then creates the window itself, through a helper or directly, before it sets a
// level. Hold and needle fall move when a test advances that clock, never by waiting. The pictures
// are plain dark and lit colours, so one sampled pixel tells which side of the bar's edge it is
// on.
constexpr COLORREF kDark = RGB(20, 20, 60), kLit = RGB(250, 200, 20);
constexpr int kMeterParentX = 200, kMeterParentY = 100, kMeterX = 10, kMeterY = 10;

struct PeakMeterFixture : ::testing::Test {
    void SetUp() override { UseManualUserClock(4000000); }
    // The order matters: the window goes first, its last messages are drained, and only then does
    // the real clock return, so nothing of this test is handled under the other clock.
    void TearDown() override
    {
        if (meter.GetSafeHwnd())
            meter.DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    void Make(int width, int height, DWORD flags, float maximum = 100)
    {
        ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE, CRect(kMeterX, kMeterY, kMeterX + width, kMeterY + height),
                                 &parent, 3));
        dark = MakeSkinPicture(width, height, {kDark});
        lit = MakeSkinPicture(width, height, {kLit});
        // The rectangle covers the whole picture, which keeps it inside the bounds check. The last
        // four zeros are the places that MakeNeedle fills with the needle's geometry.
        meter.SetBitmaps(maximum, dark.get(), lit.get(), flags, 0, 0, width, height, 0, 0, 0, 0);
        PumpMessages();
    }
    // Takes meter coordinates and adds both offsets: (10, 75) in the meter is (220, 185) on the
    // screen.
    COLORREF Pixel(int x, int y) { return PixelAt(kMeterParentX + kMeterX + x, kMeterParentY + kMeterY + y); }
    // Passing FALSE leaves the background unerased, so asking does not change what is pending.
    bool NothingToPaint()
    {
        RECT r;
        return !::GetUpdateRect(meter.GetSafeHwnd(), &r, FALSE);
    }

    // Declared before the meter, so it is built first and destroyed last; the meter is its child
    // window.
    RecordingParent parent{kMeterParentX, kMeterParentY, 200, 160};
    ZJ_PeakMeterCtrl meter;
    std::unique_ptr<CDIB> dark, lit;
};

TEST_F(PeakMeterFixture, BarsGrowFromTheirEndOrTheCentre)
{
    // The points lie on either side of the bar's edge. With 30 of 100 lit from the bottom the edge
    // is at y = 70, so 75 is lit and 65 dark; reversed, the edge is at 30. The centred bar covers
    // 30 to 50, so 40 is lit and 20 dark.
    struct Case {
        DWORD flags;
        int width, height;
        POINT litPoint, darkPoint;
    } cases[] = {
        {0, 20, 100, {10, 75}, {10, 65}},                               // vertical: from the bottom, 30 of 100
        {ZJPM_REVERSED, 20, 100, {10, 25}, {10, 35}},                   // from the top
        {ZJPM_HORIZONTAL, 100, 20, {25, 10}, {35, 10}},                 // from the left
        {ZJPM_HORIZONTAL | ZJPM_REVERSED, 100, 20, {75, 10}, {65, 10}}, // from the right
        {ZJPM_HORIZONTAL | ZJPM_CENTRED, 100, 20, {40, 10}, {20, 10}},  // between 30 and the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The same meter object serves all cases, so its old window has to go before Make creates
        // the next.
        if (meter.GetSafeHwnd())
            meter.DestroyWindow();
        Make(c.width, c.height, c.flags);
        meter.SetLevel(30);
        EXPECT_EQ(meter.GetBar(), 30);
        EXPECT_EQ(Pixel(c.litPoint.x, c.litPoint.y), kLit);
        EXPECT_EQ(Pixel(c.darkPoint.x, c.darkPoint.y), kDark);
        // No messages are pumped between this call and the check: a paint would empty the update
        // region and hide an invalidation.
        meter.SetLevel(30);
        EXPECT_TRUE(NothingToPaint()) << "the same level invalidates nothing";
    }
}

TEST_F(PeakMeterFixture, DecibelsRunFromFiftyBelowTheMaximumToIt)
{
    Make(20, 100, ZJPM_DECIBEL);
    // The length follows 100 * (1 + dB / 50) with dB = 20 * log10(level / 100). At -25 dB that is
    // 50 pixels; 0.2 is about -54 dB and ends at 0, and 200 is cut to the full 100. Zero and
    // negative levels have no logarithm and must also give 0.
    struct Case {
        float level;
        int pixels;
    } cases[] = {{0, 0}, {-3, 0}, {100, 100}, {200, 100}, {100 * std::pow(10.0f, -25.0f / 20), 50}, {0.2f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_NEAR(meter.LevelToPixels(c.level), c.pixels, 1);
    }
    meter.SetLevel(100);
    EXPECT_EQ(Pixel(10, 1), kLit) << "full";
}

TEST_F(PeakMeterFixture, HoldIgnoresLowerLevelsUntilTheTimerBringsTheBarDown)
{
    Make(20, 100, ZJPM_HOLD);
    meter.SetLevel(80);
    meter.SetLevel(40);
    EXPECT_EQ(meter.GetBar(), 80);
    AdvanceClock(ZJPM_HOLD_INTERVAL, 5);
    EXPECT_EQ(meter.GetBar(), 75) << "5 percent of the length a tick";
    // Eight more ticks of 5 take the bar from 75 to 35.
    AdvanceClock(ZJPM_HOLD_INTERVAL * 8, 5);
    EXPECT_EQ(meter.GetBar(), 35);
    // The level that was ignored before is now above the fallen bar and is taken at once. Its edge
    // is at y = 60, between the two sampled points.
    meter.SetLevel(40);
    EXPECT_EQ(meter.GetBar(), 40);
    EXPECT_EQ(Pixel(10, 65), kLit);
    EXPECT_EQ(Pixel(10, 55), kDark);
}

TEST_F(PeakMeterFixture, StepsQuantiseTheLevelUpwards)
{
    Make(20, 100, 0);
    // 31 lies in the fourth step, so the bar is rounded up to that step's end at 40.
    meter.m_steps = 10; // steps of 10
    meter.SetLevel(31);
    EXPECT_EQ(meter.GetBar(), 40);
}

TEST_F(PeakMeterFixture, ABarKeepsItsProportionWhenTheMeterIsResized)
{
    Make(20, 100, 0);
    meter.SetLevel(30);
    meter.SetWindowPos(nullptr, 0, 0, 20, 50, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(meter.GetLength(), 50);
    EXPECT_EQ(meter.GetBar(), 15);
}

TEST_F(PeakMeterFixture, ARectangleOutsideThePictureIsReportedAndReplaced)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Created by hand because Make would pass a rectangle that fits the picture.
    ASSERT_TRUE(
        meter.Create("", WS_CHILD | WS_VISIBLE, CRect(kMeterX, kMeterY, kMeterX + 20, kMeterY + 100), &parent, 3));
    dark = MakeSkinPicture(20, 100, {kDark});
    lit = MakeSkinPicture(20, 100, {kLit});
    // Wrong twice over: the left edge is -1 and the height 120 exceeds the picture's 100. The sink
    // must already be in place here, since the report comes from this call.
    meter.SetBitmaps(100, dark.get(), lit.get(), 0, -1, 0, 20, 120, 0, 0, 0, 0);
    ASSERT_EQ(sink.Events().size(), 1u);
    EXPECT_EQ(sink.Events()[0].text, "Wrong Peakmeter: -1,0,20,120");
    meter.SetLevel(100);
    PumpMessages();
    EXPECT_EQ(Pixel(5, 5), kLit) << "the bar still shows, cut from (0, 0, 10, 10)";
}

struct NeedleFixture : PeakMeterFixture {
    // A 100 x 60 dial: the outer end from (0, 40) over the top to (100, 40),
    // the inner from (20, 60) over (50, 30).
    void MakeNeedle()
    {
        ASSERT_TRUE(
            meter.Create("", WS_CHILD | WS_VISIBLE, CRect(kMeterX, kMeterY, kMeterX + 100, kMeterY + 60), &parent, 3));
        dark = MakeSkinPicture(100, 60, {kDark});
        // No lit picture is given, as the needle is drawn over the dial. The last four numbers
        // return in the expected points: the outer end starts at (0, 40), the inner end starts at
        // x = 20 and peaks at y = 30.
        meter.SetBitmaps(1000, dark.get(), nullptr, ZJPM_NEEDLE, 0, 0, 100, 60, 0, 40, 20, 30);
        PumpMessages();
    }
};

TEST_F(NeedleFixture, TheNeedleEndsRunOnTheirCircles)
{
    MakeNeedle();
    // Indexes 0 to 255 run from left to right. Three points fix each circle: the outer has radius
    // 51.25 around (50, 51.25), the inner radius 30 around (50, 60). The tolerance also covers
    // that 128 is not the exact middle, which is 127.5.
    struct Case {
        POINT point, expected;
    } cases[] = {
        {meter.GetOuterPoint(0), {0, 40}},  {meter.GetOuterPoint(128), {50, 0}},  {meter.GetOuterPoint(255), {100, 40}},
        {meter.GetInnerPoint(0), {20, 60}}, {meter.GetInnerPoint(128), {50, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.point.x, c.expected.x, 1.5);
        EXPECT_NEAR(c.point.y, c.expected.y, 1.5);
    }
    // The scale is not linear in decibels. -60 dB gives 0, -40 dB gives 85, -15 dB the middle at
    // 128 and 0 dB 256, whereas a straight line would put -15 dB at 192.
    struct Level {
        float value;
        int index;
    } levels[] = {{1, 0}, {1000, 256}, {1000 * std::pow(10.0f, -15.0f / 20), 128}, {10, 85} /* -40 dB */};
    for (const Level& l : levels)
        EXPECT_NEAR(meter.NeedleIndex(l.value), l.index, 1) << l.value;
}

TEST_F(NeedleFixture, TheNeedleHoldsItsPeakAndFallsFivePositionsEveryFiftyMilliseconds)
{
    MakeNeedle();
    meter.SetLevel(1000);
    PumpMessages();
    EXPECT_EQ(meter.GetHeldPosition(), 256);
    meter.SetLevel(1);    // at rest, but held
    meter.SetLevel(5000); // above the maximum: ignored
    PumpMessages();
    for (int tick = 1; tick <= 4; ++tick) {
        AdvanceClock(ZJPM_NEEDLE_INTERVAL, 5);
        meter.Invalidate(TRUE);
        PumpMessages();
        EXPECT_EQ(meter.GetHeldPosition(), 256 - 5 * tick) << tick;
    }
    // 22 more ticks bring the peak to 126: the needle stands there.
    AdvanceClock(ZJPM_NEEDLE_INTERVAL * 22, 5);
    meter.Invalidate(TRUE);
    PumpMessages();
    EXPECT_EQ(meter.GetHeldPosition(), 126);
    const POINT outer = meter.GetOuterPoint(126), inner = meter.GetInnerPoint(126);
    // Halfway between the two ends is a point on the needle itself, which is drawn in white.
    EXPECT_EQ(Pixel((outer.x + inner.x) / 2, (outer.y + inner.y) / 2), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(10, 50), kDark) << "the dial around it";
}

} // namespace
