// The LED level meters: thresholds along the fader curve, feeding, the 10 %
// fall-back per update, the held peak, the clip mark and the two resets, and
// the segments as drawn into a bitmap.
#include "MixerSkinFixture.h"

#include "mixer/LedMeter.h"

#include <string>

namespace {

LedMeter MadeMeter(uint32_t flags = 0, bool altOutput = false)
{
    LedMeter meter;
    InitLedMeter(&meter, 2, 4, 8, 200, flags, altOutput);
    return meter;
}

TEST(LedMeterLevels, FullScaleLightsThirtySegmentsAndClips)
{
    LedMeter meter = MadeMeter();
    EXPECT_EQ(meter.segments[0].threshold, 0);
    EXPECT_EQ(meter.segments[1].threshold, 10); // the fader's bottom, −70 dB: 32768 × 10^−3.5
    EXPECT_NEAR(meter.segments[30].threshold, 32866, 2);
    EXPECT_EQ(meter.segments[38].threshold, 65534);
    EXPECT_EQ(meter.segments[39].threshold, 66000);
    for (int k = 2; k < kLedSegments; ++k)
        EXPECT_GT(meter.segments[k].threshold, meter.segments[k - 1].threshold) << k;

    FeedMeter(&meter, 32766, 10);
    EXPECT_EQ(HighestLitSegment(&meter), 29);
    EXPECT_FALSE(meter.flags & kMeterFlagClipped);
    FeedMeter(&meter, 32767, 20);
    EXPECT_EQ(HighestLitSegment(&meter), 29);
    EXPECT_TRUE(meter.flags & kMeterFlagClipped);
    EXPECT_EQ(meter.peakTime, 20u);
    EXPECT_EQ(meter.peak, meter.segments[29].threshold);
}

TEST(LedMeterLevels, AFedLevelFallsByTenPercentPerUpdateAndThePeakHolds)
{
    LedMeter meter = MadeMeter();
    FeedMeter(&meter, 20000, 5);
    const int32_t held = meter.peak;
    EXPECT_EQ(held, meter.segments[HighestLitSegment(&meter)].threshold);
    int32_t expected = 20000;
    int updates = 0;
    while (meter.level > 0) {
        FallMeter(&meter, -1);
        expected = int32_t(expected * 0.9);
        ASSERT_EQ(meter.level, expected) << updates;
        ++updates;
    }
    EXPECT_EQ(updates, 78); // truncation speeds up the tail
    EXPECT_EQ(meter.peak, held);

    // A lower level does not lower the meter; a higher one lifts it.
    FeedMeter(&meter, 1000, 6);
    FeedMeter(&meter, 500, 7);
    EXPECT_EQ(meter.level, 1000);
    EXPECT_EQ(meter.peakTime, 6u);
    FallMeter(&meter, 950);
    EXPECT_EQ(meter.level, 950); // the larger of 900 and the level
    FallMeter(&meter, 2000);
    EXPECT_EQ(meter.level, 950); // above the level: no fall
}

TEST(LedMeterLevels, AFullResetClearsTheClipMarkAndAPartialResetKeepsIt)
{
    LedMeter meter = MadeMeter();
    FeedMeter(&meter, 40000, 1);
    const int32_t held = meter.segments[HighestLitSegment(&meter)].threshold;
    meter.fallFactor = 0.5;
    ResetMeter(&meter, false);
    EXPECT_EQ(meter.level, 0);
    EXPECT_EQ(meter.fallFactor, kMeterFallFactor);
    EXPECT_TRUE(meter.flags & kMeterFlagClipped);
    EXPECT_EQ(meter.peak, held);
    ResetMeter(&meter, true);
    EXPECT_FALSE(meter.flags & kMeterFlagClipped);
    EXPECT_EQ(meter.peak, 0);
}

TEST(LedMeterLevels, PeakTexts)
{
    const struct {
        double dB;
        const char* text;
    } cases[] = {{0.0, "0.0"}, {-9.9, "-9.9"}, {-9.96, "-10"}, {-70.0, "-70"}, {-70.5, "-99"}, {-100, "-99"}};
    for (const auto& c : cases) {
        char text[16];
        FormatPeakText(c.dB, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.dB;
    }
}

// The segment's pixel, in the middle of its box.
COLORREF SegmentPixel(const MixerCanvas& canvas, const LedMeter& meter, int k)
{
    const LedSegment& s = meter.segments[k];
    return canvas.At((s.left + s.right) / 2, (s.top + s.bottom) / 2);
}

TEST(LedMeterDrawing, SegmentsSitInTheBoxAndLightUpToTheLevelAndThePeak)
{
    LedMeter meter = MadeMeter();
    EXPECT_EQ(meter.segments[0].left, 3);
    EXPECT_EQ(meter.segments[0].right, 9);
    EXPECT_EQ(meter.segments[0].bottom, 4 + 200 - 3);
    EXPECT_EQ(meter.segments[39].top, 4 + 200 - 3 - 200);
    EXPECT_EQ(meter.segments[1].bottom, meter.segments[0].top);

    MixerCanvas canvas(12, 210);
    FeedMeter(&meter, 32767, 1);
    DrawLedMeter(&meter, canvas.dc);
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(SegmentPixel(canvas, meter, k), 0x00FF00u) << k;
    for (int k = 21; k <= 29; ++k)
        EXPECT_EQ(SegmentPixel(canvas, meter, k), 0x00FFFFu) << k;
    for (int k = 30; k <= 37; ++k)
        EXPECT_EQ(SegmentPixel(canvas, meter, k), 0x808080u) << k;
    EXPECT_EQ(SegmentPixel(canvas, meter, 38), 0x404040u);
    EXPECT_EQ(canvas.At(2, 100), MixerCanvas::kFill); // the one-pixel inset

    // Falling back darkens what lies above the level but not the peak.
    for (int i = 0; i < 30; ++i)
        FallMeter(&meter, -1);
    const int lit = HighestLitSegment(&meter);
    ASSERT_LT(lit, 20);
    DrawLedMeter(&meter, canvas.dc);
    EXPECT_EQ(SegmentPixel(canvas, meter, lit), 0x00FF00u);
    EXPECT_EQ(SegmentPixel(canvas, meter, lit + 1), 0x404040u);
    EXPECT_EQ(SegmentPixel(canvas, meter, 28), 0x808080u);
    EXPECT_EQ(SegmentPixel(canvas, meter, 29), 0x00FFFFu);
    EXPECT_EQ(meter.segments[29].state, kSegmentLit);

    // Over the top: the red segment, or its alternative in output mode 2.
    FeedMeter(&meter, 70000, 2);
    DrawLedMeter(&meter, canvas.dc);
    EXPECT_EQ(SegmentPixel(canvas, meter, 38), 0x0080FFu);
    EXPECT_EQ(SegmentPixel(canvas, meter, 39), 0x0000FFu);
    EXPECT_EQ(MadeMeter(kMeterFlagAltTopColour, true).segments[39].onColour, 0x6400C8u);
    EXPECT_EQ(MadeMeter(kMeterFlagAltTopColour, false).segments[39].onColour, 0x0000FFu);
    EXPECT_EQ(MadeMeter(0, true).segments[39].onColour, 0x0000FFu);
}

TEST(LedMeterDrawing, OnlySegmentsWhoseStateChangesAreDrawn)
{
    LedMeter meter = MadeMeter();
    MixerCanvas canvas(12, 210);
    FeedMeter(&meter, 10000, 1);
    DrawLedMeter(&meter, canvas.dc);
    // Paint over a lit segment: a second pass with no change leaves it alone.
    const LedSegment& s = meter.segments[3];
    const RECT box{s.left, s.top, s.right, s.bottom};
    FillMeterRect(canvas.dc, &box, 0x123456);
    DrawLedMeter(&meter, canvas.dc);
    EXPECT_EQ(SegmentPixel(canvas, meter, 3), 0x123456u);
}

} // namespace
