// The time ruler and grid: steps that keep every label inside its step,
// round first positions, bar labels, and the lines, ticks and range bars
// read back from the pixels of a memory DC.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "SkinnedViewHost.h"

#include "views/RangeBars.h"
#include "views/ShapeDrawing.h"
#include "views/StripRanges.h"
#include "views/TimeRuler.h"
#include "views/ViewModes.h"

#include "model/Ranges.h"
#include "model/TimeFormats.h"
#include "shell/CommonSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The bitmap is 40 columns wider than the strip, while the pixel checks stay within the strip's
// 400.
constexpr int kWidth = 400, kHeight = 80;
constexpr COLORREF kBlack = 0, kRulerBackground = RGB(17, 34, 51);

struct TimeRuler : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        // A movie's ruler shows the skin of the window around the view.
        host = std::make_unique<SkinnedViewHost>(kRulerBackground, kWidth + 40, kHeight);
        built = std::make_unique<ArrangementBuilder>(1);
        p = built->vip;
        p->pi_Periods = 44100;
        p->pi_TimeUnit = TIMEUNIT_MS;
        p->pi_FrameRate = 25;
        strip.tv_X = 0;
        strip.tv_Top = 30;
        strip.tv_Width = kWidth;
        strip.tv_Height = 40;
        strip.tv_FirstPos = 0;
        strip.tv_LastPos = 10 * 44100;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kWidth + 40, kHeight));
        old = dc.SelectObject(&bitmap);
        Clear();
    }
    // The host may be gone already, since one test drops it; resetting an empty pointer does
    // nothing. The old bitmap goes back first, before the members that hold the DC and the bitmap
    // are destroyed.
    void TearDown() override
    {
        dc.SelectObject(old);
        built.reset();
        host.reset();
        ModelFixture::TearDown();
    }
    void Clear(COLORREF colour = kBlack) { dc.FillSolidRect(0, 0, kWidth + 40, kHeight, colour); }
    // The step in pixels of the strip.
    double StepPixels(double step) const { return step * strip.tv_Width / (strip.tv_LastPos - strip.tv_FirstPos); }
    // The columns of a row that are not black.
    std::vector<int> LitColumns(int y)
    {
        std::vector<int> xs;
        for (int x = 0; x < kWidth; ++x)
            if (dc.GetPixel(x, y) != kBlack && dc.GetPixel(x, y) != kRulerBackground)
                xs.push_back(x);
        return xs;
    }

    std::unique_ptr<SkinnedViewHost> host;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TrackViewRect strip{};
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(TimeRuler, EveryLabelFitsItsStepAndTheStepIsTheSmallestThatDoes)
{
    for (int32_t unit : {TIMEUNIT_MS, TIMEUNIT_SAMPLES, TIMEUNIT_SMPTE, TIMEUNIT_FRAMES}) {
        p->pi_TimeUnit = unit;
        for (int32_t seconds : {1, 7, 60, 600, 3600}) {
            // The longest case, 3600 seconds, is 158760000 samples and still fits into 32 bits.
            strip.tv_LastPos = seconds * 44100;
            const RulerTickSteps steps = CalcRulerTickSteps(&dc, p, strip, 0);
            char text[TIME_TEXT_LEN + 2] = {};
            FormatPositionByUnit(p, strip.tv_LastPos, text, 0, false);
            // The text of the strip's last position with one more digit stands for the widest
            // label; the check below allows a pixel for rounding.
            const int widest = MeasureTextWidth(&dc, (std::string(text) + "0").c_str());
            EXPECT_GT(StepPixels(steps.label.step), widest - 1) << unit << " " << seconds;
            // The row's value before the chosen one is too narrow.
            if (steps.finer.step > 0) {
                EXPECT_LE(steps.finer.step, PixelsToSamples(strip, widest)) << unit << " " << seconds;
            }
        }
    }
}

TEST_F(TimeRuler, StepsAndFirstPositions)
{
    // Without a width there is no scale from pixels to samples. The result is then one second,
    // 44100 samples, counted from 0.
    strip.tv_Width = 0;
    const RulerStep none = CalcRulerLabelStep(&dc, p, strip, 0);
    EXPECT_EQ(none.step, 44100);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.index, 9);

    // The cases hold the edges of the rounding: 0 stays 0, but 88200, itself a multiple of the
    // step, moves on to 176400. In samples 1234 goes up to 1300, and in time code 1000 goes to the
    // next frame at 1764. The unit without a row gives the position back unrounded.
    struct Case {
        int32_t unit;
        int32_t position;
        double step;
        int32_t first;
    };
    // From 50000 (1133.8 ms) a step of 2 s reaches 3133.8 ms: 2000 ms is the
    // largest value with a multiple in between.
    for (const Case c : {Case{TIMEUNIT_MS, 0, 88200, 0}, Case{TIMEUNIT_MS, 50000, 88200, 88200},
                         Case{TIMEUNIT_MS, 88200, 88200, 176400}, Case{TIMEUNIT_SAMPLES, 1234, 100, 1300},
                         Case{TIMEUNIT_SMPTE, 1000, 1764, 1764}, Case{TIMEUNIT_CD, 1000, 1764, 1000}}) {
        p->pi_TimeUnit = c.unit;
        // The table depends on the project's time unit, so it is built again after the unit
        // changes and before a position is looked up.
        InitRulerStepTable(p);
        EXPECT_EQ(FindRoundPosition(p, c.position, c.step), c.first) << c.unit << " " << c.position;
    }
    // One frame at 25 fps is the finest time-code step; a unit without a row
    // takes the needed width itself.
    p->pi_FrameRate = 25;
    p->pi_TimeUnit = TIMEUNIT_SMPTE;
    int32_t index = -1;
    EXPECT_DOUBLE_EQ(FindRulerStep(p, 100, &index), 1764);
    EXPECT_EQ(index, 0);
    // A need equal to a step does not get that step: one frame, 1764 samples, leads to five
    // frames, 8820. The chosen step is larger than what was asked for.
    EXPECT_DOUBLE_EQ(FindRulerStep(p, 1764, &index), 8820);
    EXPECT_EQ(index, 1);
    // The second step is five frames from 10 fps, two from 2 fps, else one
    // (and the next step then is the second).
    struct RateCase {
        double fps, framesInStep;
        int32_t index;
    };
    // At 10 fps a frame is 4410 samples and five make 22050; at 9.5 fps two frames follow. At 1.5
    // fps a frame is 29400 and one and a half make 44100, a whole second. The second step equals
    // the first there and is passed over, which gives index 2.
    for (const RateCase c : {RateCase{10, 5, 1}, RateCase{9.5, 2, 1}, RateCase{2, 2, 1}, RateCase{1.5, 1.5, 2}}) {
        p->pi_FrameRate = c.fps;
        const double frame = 44100 / c.fps;
        // Asking for one percent more than a frame rules out the one-frame step, so the lookup has
        // to go on to the next larger one.
        EXPECT_NEAR(FindRulerStep(p, 1.01 * frame, &index), c.framesInStep * frame, 1e-6) << c.fps;
        EXPECT_EQ(index, c.index) << c.fps;
    }
    p->pi_TimeUnit = TIMEUNIT_CD;
    EXPECT_DOUBLE_EQ(FindRulerStep(p, 123, &index), 123);
}

TEST_F(TimeRuler, BarLabelsWidenWithTheLastBarAndBeatsInsideGetNone)
{
    p->pi_TimeUnit = TIMEUNIT_BARS;
    p->pi_BPM = 120;
    // At 120 beats a minute a beat lasts half a second, 22050 samples, and a bar of four beats two
    // seconds, 88200.
    const int32_t bar = 88200, beat = bar / 4;
    // The position of the colon is the number of characters the bar number takes. The labelled
    // position stays the same while the last bar grows, so a wider number can come only from the
    // last bar.
    auto barDigits = [&](int32_t lastBar) {
        const std::string label = FormatRulerLabel(p, lastBar * bar, 2 * bar + beat);
        return label.find(':');
    };
    EXPECT_EQ(barDigits(5), 1u);
    EXPECT_EQ(barDigits(50), 2u);
    EXPECT_EQ(barDigits(500), 3u);
    // Half a beat past the bar line is neither a bar nor a beat, so the label is empty.
    EXPECT_EQ(FormatRulerLabel(p, 5 * bar, 2 * bar + beat / 2), "");

    // One sample to either side still counts as on the line and two do not. With milliseconds as
    // the unit even an exact bar position is refused.
    EXPECT_TRUE(IsOnBarLine(3 * bar + 1, p));
    EXPECT_TRUE(IsOnBarLine(3 * bar - 1, p));
    EXPECT_FALSE(IsOnBarLine(3 * bar + 2, p));
    EXPECT_FALSE(IsOnBarLine(3 * bar + beat, p));
    p->pi_TimeUnit = TIMEUNIT_MS;
    EXPECT_FALSE(IsOnBarLine(3 * bar, p));
}

TEST_F(TimeRuler, GridLinesStandAtTheLabelsAndTicksAboveTheStrip)
{
    ForgetCommonSkinTables();
    const RulerTickSteps steps = CalcRulerTickSteps(&dc, p, strip, 0);
    // The loops below advance by the step, so a step of zero would never end; the same holds for
    // the finer row further down.
    ASSERT_GT(steps.finest.step, 0);
    DrawTimeGrid(&dc, p, strip, true, 0, kRulerBackground);

    std::vector<int> labels;
    for (double at = steps.label.first; at < strip.tv_LastPos; at += steps.label.step)
        labels.push_back(PositionToRangeX(strip, static_cast<int32_t>(at)));
    // Comparing whole lists catches a line too many as well as one missing or out of place. In the
    // middle of the strip the label lines are the ones expected.
    EXPECT_EQ(LitColumns(strip.tv_Top + strip.tv_Height / 2), labels);
    // The grid colour is the skin's.
    EXPECT_EQ(dc.GetPixel(labels[1], strip.tv_Top + 5), GetCommonSkinColor(28));

    // The finest row fills the row just above the strip, the second one three
    // rows more.
    auto columnsOf = [&](const RulerStep& row) {
        std::vector<int> xs;
        for (double at = row.first; at < strip.tv_LastPos; at += row.step)
            xs.push_back(PositionToRangeX(strip, static_cast<int32_t>(at)));
        return xs;
    };
    ASSERT_GT(steps.finer.step, 0);
    std::vector<int> both = columnsOf(steps.finest);
    for (int x : columnsOf(steps.finer))
        both.push_back(x);
    // The two rows can share columns, and LitColumns reports a column once. unique removes
    // neighbours that are equal, so the sort has to come first.
    std::sort(both.begin(), both.end());
    both.erase(std::unique(both.begin(), both.end()), both.end());
    EXPECT_EQ(LitColumns(strip.tv_Top - 1), both);
    EXPECT_EQ(LitColumns(strip.tv_Top - 3), columnsOf(steps.finer));
    EXPECT_EQ(LitColumns(strip.tv_Top - 2), columnsOf(steps.finer));
    // The ruler's background reaches up to its height and the labels sit in it.
    EXPECT_EQ(dc.GetPixel(kWidth - 1, strip.tv_Top - SampleBase->sb_RulerHeight - 4), kRulerBackground);
    EXPECT_EQ(dc.GetPixel(kWidth - 1, strip.tv_Top - SampleBase->sb_RulerHeight - 5), kBlack);
    // Counts what differs from the background strictly between the second and the third label
    // line, above the tick rows, so that neither lines nor ticks can pass for text.
    int labelPixels = 0;
    for (int y = strip.tv_Top - 16; y < strip.tv_Top - 4; ++y)
        for (int x = labels[1] + 1; x < labels[2]; ++x)
            labelPixels += dc.GetPixel(x, y) != kRulerBackground;
    EXPECT_GT(labelPixels, 10);
}

TEST_F(TimeRuler, SwitchesThatLeaveOutTheRulerOrTheGrid)
{
    struct Case {
        const char* name;
        int top;
        bool drawRuler;
        uint32_t flags;
        uint32_t modeFlags;
        bool ruler;
        bool grid;
    };
    for (const Case c : {Case{"a movie's strip at the top", 0, true, 0, 0, false, true},
                         Case{"no ruler asked", 30, false, 0, 0, false, true},
                         Case{"ruler switched off", 30, true, GRID_NO_RULER, 0, false, true},
                         Case{"no lines", 30, true, GRID_NO_LINES, 0, true, false},
                         Case{"no lines without a ruler", 30, false, GRID_NO_LINES, 0, false, false},
                         Case{"the view mode hides the grid", 30, true, 0, VM_NO_GRID, true, false}}) {
        Clear();
        strip.tv_Top = c.top;
        const ViewModeEntry saved = *GetViewModeEntry(p->pi_DrawMode);
        GetViewModeEntry(p->pi_DrawMode)->flags = c.modeFlags;
        DrawTimeGrid(&dc, p, strip, c.drawRuler, c.flags, kRulerBackground);
        *GetViewModeEntry(p->pi_DrawMode) = saved;
        // The test of the top comes first, so a strip at row 0 has no pixel read above the bitmap
        // and counts as having no ruler. Six rows above the strip is clear of the ticks checked
        // earlier, and the last column shows the plain background.
        EXPECT_EQ(c.top > 6 && dc.GetPixel(kWidth - 1, c.top - 6) == kRulerBackground, c.ruler) << c.name;
        EXPECT_EQ(!LitColumns(c.top + 20).empty(), c.grid) << c.name;
    }
}

TEST_F(TimeRuler, AMoviesRulerLiesOnTheSkinAroundItsViewOtherRulersOnTheirColour)
{
    constexpr COLORREF kGiven = RGB(90, 10, 10);
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t flags;
        bool hosted;
        COLORREF background;
    };
    for (const Case c : {Case{"a movie", PROJEKT_KIND_VIP, 0, true, kRulerBackground},
                         Case{"a movie's ruler inside its strip", PROJEKT_KIND_VIP, GRID_INSIDE_STRIP, true, kGiven},
                         Case{"a wave project", PROJEKT_KIND_WAVE, 0, true, kGiven},
                         Case{"a movie without a skinned window", PROJEKT_KIND_VIP, 0, false, kBlack}}) {
        Clear();
        // The host is not made again within the loop, so the case without one has to stay last.
        if (!c.hosted)
            host.reset();
        p->pi_Kind = c.kind;
        DrawTimeGrid(&dc, p, strip, true, c.flags, kGiven);
        p->pi_Kind = PROJEKT_KIND_VIP;
        const RECT ruler = GetRulerRect(p, strip, c.flags);
        // Reading the top row near both ends shows that the background covers the width of the
        // ruler and not just a part of it.
        EXPECT_EQ(dc.GetPixel(kWidth - 1, ruler.top), c.background) << c.name;
        EXPECT_EQ(dc.GetPixel(1, ruler.top), c.background) << c.name;
    }
}

// At 40 pixels a second the first bar runs from column 40 to 132 and the second from 120 to 240,
// so they overlap in the 12 columns from 120 on. The row and column checks below rest on these
// edges.
TEST_F(TimeRuler, RangeBarsShowTheirColourOverlapMarksAndLabels)
{
    const RangeDescription first{44100, 3 * 44100 + 13230, "intro", "A"};
    const RangeDescription second{3 * 44100, 6 * 44100, "", "S"};
    ASSERT_NE(SetRangeListEntry(p, &first), nullptr);
    ASSERT_NE(SetRangeListEntry(p, &second), nullptr);
    TimelineRangeColors colours{};
    ResetTimelineRangeColorCache();
    GetTimelineRangeColors(&colours);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    // White stands apart from black and from dark frame lines, so a column next to a bar shows
    // whether the drawing went past its end.
    Clear(kWhite);
    DrawRanges(&dc, p, strip, 0);

    const int middle = (colours.trc_Top + colours.trc_Bottom) / 2;
    const int x1 = PositionToRangeX(strip, 44100), x3 = PositionToRangeX(strip, 3 * 44100);
    const int x4 = PositionToRangeX(strip, first.rd_End), x6 = PositionToRangeX(strip, 6 * 44100);
    EXPECT_EQ(dc.GetPixel(x1 - 1, middle), kWhite);
    EXPECT_EQ(dc.GetPixel(x6 + 1, middle), kWhite);
    EXPECT_EQ(dc.GetPixel(x6 - 2, middle), colours.trc_Range[1]);
    EXPECT_EQ(dc.GetPixel(x1 + 2, colours.trc_Top), colours.trc_UpperFrame);
    EXPECT_EQ(dc.GetPixel(x1 + 2, colours.trc_Bottom), colours.trc_LowerFrame);
    // The later range marks where it overlaps the earlier one, darkened.
    const COLORREF mark = BlendColor(colours.trc_Range[1], 0, 50);
    int marks = 0, elsewhere = 0;
    for (int x = 0; x < kWidth; ++x) {
        const bool hit = dc.GetPixel(x, colours.trc_Top + 1) == mark;
        (x >= x3 && x < x4 ? marks : elsewhere) += hit;
    }
    // The first mark lies under the later bar's left line.
    EXPECT_EQ(marks, (x4 - x3 + 2) / 3 - 1);
    EXPECT_EQ(elsewhere, 0);
    // The first bar is wide enough for "A: intro", which starts 8 pixels in.
    auto textPixels = [&](int from, int to) {
        int text = 0;
        for (int x = from; x < to; ++x)
            for (int y = colours.trc_Top + 1; y < colours.trc_Bottom; ++y)
                text += dc.GetPixel(x, y) != colours.trc_Range[0] && dc.GetPixel(x, y) != mark;
        return text;
    };
    EXPECT_GT(textPixels(x1 + 8, x1 + 40), 40);
    EXPECT_EQ(textPixels(x1 + 1, x1 + 8), 0);
}

} // namespace

namespace {

TEST_F(TimeRuler, RangesAreDrawnInOrderOfTheirStartsAndAnUntypedOneInGrey)
{
    // Listed first but starting later: drawn last, its left line over the
    // earlier bar.
    const RangeDescription later{3 * 44100, 8 * 44100, "", "A"};
    const RangeDescription earlier{44100, 4 * 44100, "", "S"};
    const RangeDescription untyped{9 * 44100, 10 * 44100, "take", ""};
    ASSERT_NE(SetRangeListEntry(p, &later), nullptr);
    ASSERT_NE(SetRangeListEntry(p, &earlier), nullptr);
    ASSERT_NE(AddRangeEntry(p, &untyped), nullptr);
    TimelineRangeColors colours{};
    ResetTimelineRangeColorCache();
    GetTimelineRangeColors(&colours);
    DrawRanges(&dc, p, strip, 0);
    const int middle = (colours.trc_Top + colours.trc_Bottom) / 2;
    // The earlier range runs on to second 4, so its bar covers this column. If it were drawn in
    // list order, after the later one, its fill would hide the line.
    EXPECT_EQ(dc.GetPixel(PositionToRangeX(strip, 3 * 44100), middle), colours.trc_LowerFrame);
    // Three columns in is past the bar's left line and before the label, which starts 8 pixels in.
    EXPECT_EQ(dc.GetPixel(PositionToRangeX(strip, 9 * 44100) + 3, middle + 2), 0x888888u);
}

} // namespace
