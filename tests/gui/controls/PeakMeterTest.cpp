// The level meter and the progress bar: level-to-pixel tables on the three
// scales, bar layout, peak colours, stored levels, recoil on the manual
// clock, the drawn bars and peak marks, and the progress bar's bounds.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ProgressCtrl.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The parent's corner on the screen; PixelAt takes screen positions, so each sample point is
// offset by it.
constexpr int kMeterX = 100, kMeterY = 300;
constexpr COLORREF kUnlit = RGB(20, 40, 20), kLit = RGB(60, 240, 60), kSeparation = RGB(200, 0, 200);

struct MeterFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(500000);
        // Both pictures are plain and at least as large as the meters made here, so a single pixel
        // tells lit from unlit.
        unlit = MakeStrip(200, 120, {kUnlit});
        lit = MakeStrip(200, 120, {kLit});
    }
    void TearDown() override
    {
        // The windows are destroyed while their objects still exist. The check for a window is
        // needed because a test may have destroyed its meter already.
        for (auto& m : meters)
            if (m->GetSafeHwnd())
                m->DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    template <class Control = CZQ_PeakMeterCtrl>
    Control* Make(RECT rect, unsigned flags, float range = 100.0f, DWORD extra = 0)
    {
        tagsZQPMDescription d;
        d.options = ZQPM_OPT_CREATE | ZQPM_OPT_MOVEWINDOW | ZQPM_OPT_INIT | extra;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = rect;
        d.flags = flags;
        d.range = range;
        d.backgroundDib = unlit.get();
        d.ledDib = lit.get();
        d.placement = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
        d.barCount = 2;
        // The bar fields are always filled in, but the tests that depend on two bars also pass
        // ZQPM_OPT_SETBARS in `extra`.
        d.barThickness = 10;
        d.barDistance = 4;
        d.barOffset = 3;
        d.barSeparationColor = kSeparation;
        auto* m = new Control;
        // The meter is owned before Setup runs, so a failed expectation cannot leak it. The size
        // has already grown by then, which makes the first ID 901.
        meters.emplace_back(m);
        EXPECT_TRUE(m->Setup(&parent, 900 + static_cast<UINT>(meters.size()), &d));
        PumpMessages();
        return m;
    }
    RecordingParent parent{kMeterX, kMeterY, 300, 200};
    std::unique_ptr<CZQ_DIB> unlit, lit;
    std::vector<std::unique_ptr<CZQ_PeakMeterCtrl>> meters;
};

TEST_F(MeterFixture, LevelToPixelOnTheThreeScales)
{
    struct Case {
        unsigned flags;
        float range;
        int length, headBuffer;
        float level;
        int pixel;
    };
    // With a head buffer of 20 the range covers 200 - 20 = 180 pixels, so level 110 of 100 gives
    // 1.1 * 180 = 198. On the logarithmic scale 0.1 is -20 dB and lands at 60 of 100, which fits a
    // floor of -50 dB: (50 - 20) / 50 = 0.6. A level of 0 has no logarithm and must still give 0.
    const Case cases[] = {
        {0, 100, 200, 0, 50, 100},
        {0, 100, 200, 0, 150, 200}, // overshoot clamped to the length
        {0, 100, 200, 0, -5, 0},
        {0, 100, 200, 20, 100, 180},
        {0, 100, 200, 20, 110, 198}, // the head buffer takes the overshoot
        {ZQP_LOGARITHMIC, 1, 100, 0, 1.0f, 100},
        {ZQP_LOGARITHMIC, 1, 100, 0, 0.1f, 60},
        {ZQP_LOGARITHMIC, 1, 100, 0, 0.001f, 0},
        {ZQP_LOGARITHMIC, 1, 100, 0, 0.0f, 0},
        {ZQP_TEVPEAK, 90, 100, 0, 20, 10},
        {ZQP_TEVPEAK, 90, 100, 0, 80, 70},
        {ZQP_TEVPEAK, 90, 100, 0, 90, 100},
        {0, 0, 100, 0, 0, 0}, // an empty range divides by nothing
    };
    CZQ_PeakMeterCtrl* m = Make({0, 0, 20, 100}, 0);
    CZQ_PeakMeterCtrlGUIBase* r = m->GetRenderer();
    for (const Case& c : cases) {
        // The length and head buffer are set straight on the renderer, so one meter serves every
        // case without being resized.
        m->SetFlags(c.flags);
        m->StoreRangeSpan(c.range);
        r->Length.Set(c.length);
        r->HeadBuffer.Set(c.headBuffer);
        EXPECT_EQ(m->LevelToPixel(c.level), c.pixel) << c.flags << " level " << c.level;
    }
    // A ceiling on the floor: empty below it, full at it.
    m->SetFlags(ZQP_LOGARITHMIC);
    m->StoreRangeSpan(1);
    r->Length.Set(100);
    r->HeadBuffer.Set(0);
    // With both ends at -20 dB the span is zero and cannot be divided by. 0.01 is -40 dB, below
    // the floor, and 1.0 is 0 dB, above the ceiling.
    m->SetDecibelRange(-20, -20);
    EXPECT_EQ(m->LevelToPixel(0.01f), 0);
    EXPECT_EQ(m->LevelToPixel(1.0f), 100);
}

TEST_F(MeterFixture, BarLayoutAndPeakColours)
{
    CZQ_PeakMeterCtrl* m = Make({0, 0, 200, 40}, ZQP_HORIZONTAL, 100, ZQPM_OPT_SETBARS);
    CZQ_PeakMeterCtrlGUIBase* r = m->GetRenderer();
    // This pointer is read again after further SetBars calls, so the bar array has to stay in
    // place when the bars are laid out anew.
    const tagsZQPMBARDrawing* bars = r->BarDrawing.Get();
    EXPECT_EQ(m->GetChannelCount(), 2);
    EXPECT_EQ(bars[0].offset, 3);
    // The second bar starts after the first offset, one thickness and one gap: 3 + 10 + 4 = 17.
    EXPECT_EQ(bars[1].offset, 17);
    EXPECT_EQ(bars[1].thickness, 10);
    EXPECT_EQ(ToColorRef(r->SeparationColor.Get()), kSeparation);
    m->SetBars(15, 1, 1, 0, 0);
    m->SetBars(0, 1, 1, 0, 0);
    EXPECT_EQ(m->GetChannelCount(), 2) << "counts outside 1..14 are refused";

    // Cross 40, gap 4: free = 40 - 8 + 4 = 36, and 50 % of it with the
    // single-precision 0.01 gives 17.
    m->SetBars(2, 10, 4, 0, 0xFFFFFFFF);
    EXPECT_EQ(ToColorRef(r->SeparationColor.Get()), kSeparation) << "all bits set keeps the colour";
    r->SetBarThicknessPercent(0, 50, 2, m);
    EXPECT_EQ(bars[0].thickness, 17);
    // The bars after the changed one move along: 0 + 17 + 4 = 21, while their own thickness stays.
    EXPECT_EQ(bars[1].offset, 21);
    EXPECT_EQ(bars[1].thickness, 10);
    r->SetBarThicknessPercent(1, 10, 2, m);
    // The 10 percent asked for is ignored for the last bar, which takes 40 - 21 = 19.
    EXPECT_EQ(bars[1].thickness, 40 - 21) << "the last bar fills the rest";

    // Each entry holds up to its level, and the lowest one that still covers the value wins: 120
    // is past 100 but within 150, and 90 is within 100. A value of 200 is past both and gets the
    // colour from SetMaxColor.
    const tagsZQPMMaxColor colours[] = {{RGB(255, 255, 0), 150}, {RGB(0, 255, 0), 100}};
    m->SetMaxColor(RGB(255, 0, 0), 5, 1);
    m->SetMaxColors(colours, 2);
    EXPECT_EQ(r->FindMaxColor(120).colour, RGB(255, 255, 0));
    EXPECT_EQ(r->FindMaxColor(90).colour, RGB(0, 255, 0));
    EXPECT_EQ(r->FindMaxColor(200).colour, RGB(255, 0, 0));
}

TEST_F(MeterFixture, StoredLevelsWithShiftsAndChannelBounds)
{
    CZQ_PeakMeterCtrl* m = Make({0, 0, 20, 100}, ZQP_NEGATIVE, 60);
    // Channels -1 and 1 both lie outside this meter, and the call answers 0.
    EXPECT_EQ(m->SetLevel(5, FALSE, -1, TRUE), 0.0f);
    EXPECT_EQ(m->SetLevel(5, FALSE, 1, TRUE), 0.0f);
    // Levels run from -60 to 0 here and are stored shifted up by the range of 60, so -60 is kept
    // as 0 and 0 as 60. GetLevel takes the shift off again.
    m->SetLevel(-60, FALSE, 0, TRUE);
    EXPECT_EQ(m->GetBarValues()[0].level, 0.0f);
    EXPECT_EQ(m->GetLevel(0), -60.0f);
    m->SetLevel(0, FALSE, 0, TRUE);
    EXPECT_EQ(m->GetBarValues()[0].level, 60.0f);
    EXPECT_EQ(m->GetLevel(0), 0.0f);
    EXPECT_EQ(m->GetPeak(0), 0.0f);
    // SetLevel answers with the channel's peak. Without the reset it would still be the 0 stored
    // before.
    EXPECT_EQ(m->SetLevel(-30, TRUE, 0, TRUE), -30.0f) << "a reset peak takes the new level";

    // This mode shifts by half the range, so level 0 is stored as 2 / 2 = 1 and the bar stands at
    // 1 / 2 of 100 pixels.
    CZQ_PeakMeterCtrl* bipolar = Make({30, 0, 50, 100}, ZQP_REDUCTION, 2);
    bipolar->SetLevel(0, FALSE, 0, TRUE);
    EXPECT_EQ(bipolar->GetBarValues()[0].level, 1.0f);
    EXPECT_EQ(bipolar->GetRenderer()->GetBarPosition(0, bipolar), 50) << "the middle of the bar";

    // A negative span is turned positive.
    bipolar->SetRangeSpan(-5);
    EXPECT_EQ(bipolar->GetRangeSpan(), 5.0f);
}

TEST_F(MeterFixture, TimedBarsHoldThenFallToTheLevelAndPeaksFallToTheLevel)
{
    CZQ_PeakMeterCtrl* m = Make({0, 0, 20, 100}, ZQP_TIMED_RECOIL, 100);
    CZQ_PeakMeterCtrlGUIBase* r = m->GetRenderer();
    m->SetRecoilParameters(80, 1000, 0, 2000);
    m->SetLevel(80, FALSE, 0, TRUE);
    EXPECT_EQ(r->GetBarPosition(0, m), 80);
    m->SetLevel(20, FALSE, 0, TRUE);
    EXPECT_EQ(r->GetBarPosition(0, m), 80) << "a falling level leaves the bar to the timer";
    // One millisecond short of the hold time.
    AdvanceClock(79, 1);
    EXPECT_EQ(r->GetBarPosition(0, m), 80) << "held for 80 ms";
    std::vector<int> seen;
    // The limit of 40 rounds ends the loop even if the bar never reaches the level.
    for (int i = 0; i < 40 && r->GetBarPosition(0, m) != 20; ++i) {
        AdvanceClock(80, 5);
        seen.push_back(r->GetBarPosition(0, m));
    }
    ASSERT_GE(seen.size(), 2u) << "falls in steps";
    // The positions are checked from back to front, so ascending order there means the bar never
    // rose on its way down.
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    EXPECT_EQ(r->GetBarPosition(0, m), 20) << "stops exactly at the level";
    // The peak (80) falls with 2 ranges per second squared, never below the level.
    EXPECT_LT(m->GetPeak(0), 80.0f);
    AdvanceClock(400, 20);
    EXPECT_EQ(m->GetPeak(0), 20.0f);
}

TEST_F(MeterFixture, DrawsLitUnlitSeparationAndPeakMarks)
{
    CZQ_PeakMeterCtrl* m = Make({0, 0, 100, 30}, ZQP_HORIZONTAL | ZQP_DRAWSEPARATION | ZQP_DRAWPEAKMAX, 100,
                                ZQPM_OPT_SETBARS | ZQPM_OPT_MAXCOLOR);
    m->SetMaxColor(RGB(255, 0, 0), 4, 0);
    // Bar 0 rests at its own peak. Bar 1 goes up to 90 and back to 30, which leaves its peak mark
    // standing apart from the lit part.
    m->SetLevel(60, FALSE, 0, TRUE);
    m->SetLevel(90, FALSE, 1, TRUE);
    m->SetLevel(30, FALSE, 1, TRUE);
    struct Sample {
        int x, y;
        COLORREF colour;
    };
    // The bars cover y = 3 to 12 and 17 to 26, with the gap at 13 to 16. The range of 100 spans
    // 100 pixels, so levels read directly as x. A mark 4 wide that ends at its level fits the
    // samples: bar 0 is still lit at 55 and marked at 59, and bar 1 is marked at 87.
    const Sample samples[] = {
        {10, 1, kUnlit}, // before the first bar
        {10, 5, kLit},           {55, 5, kLit},         {60, 5, kUnlit},
        {95, 5, kUnlit},         {10, 14, kSeparation},                           // the gap between the bars
        {20, 20, kLit},          {40, 20, kUnlit},      {87, 20, RGB(255, 0, 0)}, // the peak mark of bar 1 at 90
        {59, 5, RGB(255, 0, 0)},                                                  // bar 0's peak equals its level
    };
    for (const Sample& s : samples)
        EXPECT_EQ(PixelAt(kMeterX + s.x, kMeterY + s.y), s.colour) << s.x << "," << s.y;

    // A vertical reversed meter grows downwards, its peak mark too.
    CZQ_PeakMeterCtrl* v = Make({150, 0, 170, 100}, ZQP_REVERSE | ZQP_DRAWPEAKMAX, 100, ZQPM_OPT_MAXCOLOR);
    v->SetMaxColor(RGB(0, 0, 255), 5, 0);
    // The level drops from 70 to 40, so the meter is lit down to y = 39. The mark lies just above
    // 70, which puts 66 inside it and 71 beyond it.
    v->SetLevel(70, FALSE, 0, TRUE);
    v->SetLevel(40, FALSE, 0, TRUE);
    EXPECT_EQ(PixelAt(kMeterX + 160, kMeterY + 10), kLit);
    EXPECT_EQ(PixelAt(kMeterX + 160, kMeterY + 50), kUnlit);
    EXPECT_EQ(PixelAt(kMeterX + 160, kMeterY + 66), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(kMeterX + 160, kMeterY + 71), kUnlit);
    WriteScreenPng("peak-meters.png", {kMeterX, kMeterY, kMeterX + 180, kMeterY + 110});
}

TEST_F(MeterFixture, ResizeRescalesTheBars)
{
    CZQ_PeakMeterCtrl* m = Make({0, 0, 100, 20}, ZQP_HORIZONTAL, 100);
    m->SetLevel(40, FALSE, 0, TRUE);
    EXPECT_EQ(m->GetRenderer()->GetBarPosition(0, m), 40);
    // The level is unchanged and only its position is worked out again: 40 of 100 on 150 pixels is
    // 60.
    m->SetSize({150, 20});
    PumpMessages();
    EXPECT_EQ(m->GetRenderer()->GetBarPosition(0, m), 60);
    // Destroying a meter whose timer never started is harmless.
    m->DestroyWindow();
}

TEST_F(MeterFixture, ProgressBarBoundsStepsAndDisplayOffset)
{
    auto* p = Make<CZQ_ProgressCtrl>({0, 0, 100, 20}, ZQP_HORIZONTAL, 100);
    // An empty range is widened, so the upper bound becomes 1.
    p->SetRange(0, 0);
    int lower = -1, upper = -1;
    p->GetRange(&lower, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    p->SetRange(0, 100);
    // SetPos answers with the position before the call, and 200 is clamped to the upper bound.
    EXPECT_EQ(p->SetPos(200), 0);
    EXPECT_EQ(p->GetPos(), 100);
    p->SetPos(95);
    // StepIt also answers with the old position. The position then neither returns to the lower
    // bound nor moves on to 100.
    EXPECT_EQ(p->StepIt(), 95);
    EXPECT_EQ(p->GetPos(), 95) << "no wrap-around";

    // What is drawn is the distance from the lower bound: position 5 gives an empty bar and 10 a
    // full one. Without that offset 5 would light half the bar, and the sample at x = 2 would be
    // lit.
    p->SetRange(5, 10);
    p->SetPos(5);
    PumpMessages();
    EXPECT_EQ(PixelAt(kMeterX + 2, kMeterY + 10), kUnlit);
    p->SetPos(10);
    PumpMessages();
    EXPECT_EQ(PixelAt(kMeterX + 98, kMeterY + 10), kLit);
}

} // namespace
