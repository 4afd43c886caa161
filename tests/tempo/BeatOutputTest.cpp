#include "tempo/BeatOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(BeatOutput, TheReferenceDecidesWhichBeatStartsTheBar)
{
    constexpr int32_t kPeriod = 22050, kBeat = 100000;
    struct Case {
        int32_t reference, shift;
    } const cases[] = {
        {kBeat, 0},                 // on the bar's first beat
        {kBeat + kPeriod + 300, 1}, // a beat later: the bar starts at its last beat
        {kBeat + 2 * kPeriod - 500, 2},
        {kBeat + 3 * kPeriod, 3},
        {kBeat - kPeriod, 3},        // a beat before: the bar's second beat is on the grid
        {kBeat + kPeriod / 2, -999}, // between beats: none is clearly nearest
        {kBeat + 4 * kPeriod + kPeriod / 2, -999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarShiftOf(c.reference, kBeat, kPeriod), c.shift) << c.reference - kBeat;
    EXPECT_EQ(BarShiftOf(kBeat, kBeat, 0), -999);
}

TEST(BeatOutput, ClickTonesAreSinesOf1000And500Hertz)
{
    const ClickTones tones;
    for (int32_t i : {0, 11, 100, 249}) {
        EXPECT_NEAR(tones.high[static_cast<size_t>(i)], std::sin(2 * M_PI * 1000 * i / 44100), 1e-5);
        EXPECT_NEAR(tones.low[static_cast<size_t>(i)], std::sin(2 * M_PI * 500 * i / 44100), 1e-5);
    }
}

// A click near the block's end stops there and goes on in the next block
// with the tone where it stopped.
TEST(BeatOutput, TheClickNeverWritesPastTheBlock)
{
    const ClickTones tones;
    std::vector<float> block(2 * 1000 + 2, 7.0f);
    int32_t index = 0;
    WriteClick(block.data(), 1000, 2, 900, tones.high, 0.5f, index);
    EXPECT_EQ(index, 100);
    EXPECT_FLOAT_EQ(block[2 * 899], 7.0f);
    EXPECT_FLOAT_EQ(block[2 * 901 + 1], tones.high[1] * 0.5f);
    EXPECT_FLOAT_EQ(block[2 * 1000], 7.0f);
    std::vector<float> next(1000, 7.0f);
    WriteClick(next.data(), 1000, 1, 0, tones.high, 0.5f, index);
    EXPECT_FLOAT_EQ(next[0], tones.high[100] * 0.5f);
    EXPECT_EQ(index, 100); // wrapped at the click's length
}
