#include "dsp/Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(RaisedCosineWindow, WritesTheHammingTapsAroundTheCentreOnly)
{
    struct Case {
        int32_t h;
        std::vector<float> taps; // the 2h + 1 taps, with one untouched guard on each side
    };
    const Case cases[] = {
        {0, {-7.0f, 1.0f, -7.0f}},
        {-3, {-7.0f, 1.0f, -7.0f}},
        {1, {-7.0f, 0.08f, 1.0f, 0.08f, -7.0f}},
        {2, {-7.0f, 0.08f, 0.54f, 1.0f, 0.54f, 0.08f, -7.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> table(c.taps.size(), -7.0f);
        MakeRaisedCosineWindow(&table[table.size() / 2], c.h);
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_NEAR(table[i], c.taps[i], 1e-6) << "h = " << c.h << ", tap " << i;
    }
}

TEST(RaisedCosineWindow, IsExactlySymmetric)
{
    std::vector<float> table(2 * 1023 + 1);
    MakeRaisedCosineWindow(&table[1023], 1023);
    for (int i = 1; i <= 1023; ++i)
        EXPECT_EQ(table[static_cast<size_t>(1023 - i)], table[static_cast<size_t>(1023 + i)]);
    EXPECT_NEAR(table[0], 0.08f, 1e-6);
}

TEST(AnalysisWindow, PeriodicHannStartsAtZeroAndPeaksInTheMiddle)
{
    std::vector<float> values(8, -1.0f);
    FillAnalysisWindow(values.data(), 8, kHannWindow, true);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(values[static_cast<size_t>(k)], (1 - std::cos(2 * M_PI * k / 8)) / 2, 1e-6);
    std::vector<float> symmetric(5, -1.0f);
    FillAnalysisWindow(symmetric.data(), 5, kHannWindow, false);
    EXPECT_NEAR(symmetric[4], 0.0f, 1e-6);
    EXPECT_NEAR(symmetric[2], 1.0f, 1e-6);
    std::vector<float> other(4, -1.0f);
    FillAnalysisWindow(other.data(), 4, 5, true);
    EXPECT_EQ(other, std::vector<float>(4, -1.0f));
}
