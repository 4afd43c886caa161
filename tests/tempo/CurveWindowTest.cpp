#include "tempo/CurveWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> Window(const std::vector<float>& curve, int32_t m, int32_t cycle, int32_t position,
                          int32_t offset = 0, bool* complete = nullptr)
{
    std::vector<float> out(static_cast<size_t>(m), -1.0f);
    const bool done = ReadCurveWindow(curve.data(), static_cast<int32_t>(curve.size()), out.data(), m, cycle, position,
                                      offset);
    if (complete)
        *complete = done;
    return out;
}

} // namespace

// As many points as positions: each position reads its own point, and the
// start wraps around the cycle.
TEST(CurveWindow, EveryPositionReadsItsOwnPointAndTheStartWraps)
{
    const std::vector<float> curve{0, 10, 20, 30, 40, 50};
    EXPECT_EQ(Window(curve, 3, 6, 2), (std::vector<float>{20, 30, 40}));
    EXPECT_EQ(Window(curve, 2, 6, 5, 3), (std::vector<float>{20, 30})); // 5 + 3 wraps to 2
}

// Twice as many positions as points: positions between two points ramp
// toward the next point, the window's last value lies one position past
// it, and a run ending on a marker takes the marker.
TEST(CurveWindow, PositionsBetweenPointsRampAndMarkersAreKept)
{
    const std::vector<float> ramp = Window({0, 10, 20}, 5, 6, 0);
    const float expected[] = {0, 10 / 3.0f, 20 / 3.0f, 10, 15};
    for (size_t i = 0; i < ramp.size(); ++i)
        EXPECT_FLOAT_EQ(ramp[i], expected[i]) << i;
    EXPECT_EQ(Window({0, kCurveNoValue, 20}, 5, 6, 0),
              (std::vector<float>{0, kCurveNoValue, kCurveNoValue, kCurveNoValue, kCurveLockedPoint}));
}

// Single values, as the voices read them: a point, the point held up to
// the next one, a value interpolated toward the next point, the locked
// marker toward a marker, and the last point at the end.
TEST(CurveWindow, SingleValuesHoldOrInterpolate)
{
    const std::vector<float> five{0, 10, 20, kCurveNoValue, 40};
    EXPECT_EQ(Window(five, 1, 10, 2), (std::vector<float>{10}));
    EXPECT_EQ(Window(five, 1, 10, 3), (std::vector<float>{10}));
    EXPECT_EQ(Window(five, 1, 10, 9), (std::vector<float>{40}));
    EXPECT_FLOAT_EQ(Window({0, 10, 20, 30}, 1, 10, 3)[0], 16.0f); // 1.2 to 1.6 of the curve
    EXPECT_EQ(Window({0, 10, kCurveNoValue, 30}, 1, 10, 3), (std::vector<float>{kCurveLockedPoint}));
}

// A window whose last positions fall on a point already taken is left
// incomplete; missing arguments produce nothing.
TEST(CurveWindow, IncompleteWindowsAndMissingArgumentsFail)
{
    const std::vector<float> curve{1, 2, 3, 4};
    bool complete = true;
    EXPECT_EQ(Window(curve, 3, 2, 1, 0, &complete)[0], 3.0f);
    EXPECT_FALSE(complete);
    float out = 0;
    EXPECT_FALSE(ReadCurveWindow(nullptr, 4, &out, 1, 4, 0, 0));
    EXPECT_FALSE(ReadCurveWindow(curve.data(), 0, &out, 1, 4, 0, 0));
    EXPECT_FALSE(ReadCurveWindow(curve.data(), 4, &out, 0, 4, 0, 0));
    EXPECT_FALSE(ReadCurveWindow(curve.data(), 4, &out, 1, 0, 0, 0));
}
