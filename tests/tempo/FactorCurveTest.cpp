#include "tempo/FactorCurve.h"

#include "tempo/ResamplerStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An active curve of `capacity` values holding `factors`.
void Fill(FactorCurve& curve, std::initializer_list<float> factors, int32_t perSample, int32_t capacity = 0)
{
    ASSERT_TRUE(curve.Alloc(capacity ? capacity : static_cast<int32_t>(factors.size())));
    for (float f : factors)
        curve.Append(f);
    BindFactorCurve(curve, nullptr, 0, 1, 1.0);
    curve.perSample = perSample;
}

// Output frames of 1000 input frames at a stage factor of 2.
int32_t Made(FactorCurve* curve)
{
    std::vector<float> in(2 * 1000, 0.25f), out(2 * 4000);
    ResamplerState state;
    return LinearResampleFloat(in.data(), 1000, out.data(), 2, 2.0, state, curve);
}

} // namespace

// Factors per output frame, inverse factors per input frame; where the
// curve holds none the stage's factor stands.
TEST(FactorCurve, TheLinearResamplerFollowsTheCurveAndFallsBackToItsFactor)
{
    EXPECT_EQ(Made(nullptr), 1999); // one input frame behind
    FactorCurve half, inverse, empty, zeros;
    Fill(half, {0.5f}, 1);
    EXPECT_NEAR(Made(&half), 500, 1);
    Fill(inverse, {2.0f, 2.0f}, 0);
    EXPECT_NEAR(Made(&inverse), 500, 1);
    Fill(empty, {}, 1, 10);
    EXPECT_EQ(Made(&empty), 1999);
    Fill(zeros, {0.0f, -1.0f}, 1);
    EXPECT_EQ(Made(&zeros), 1999);
    // The frames made beyond those the stage's factor asks for.
    EXPECT_NEAR(half.pendingFrames, 500 - 2000, 1);
}

// An active curve runs the resampler even at a neutral factor.
TEST(FactorCurve, AnActiveCurveResamplesAtFactorOne)
{
    std::vector<float> in(2 * 100, 0.25f), out(2 * 400);
    ResamplerState state;
    FactorCurve twice;
    Fill(twice, {2.0f}, 1);
    EXPECT_NEAR(LinearResampleFloat(in.data(), 100, out.data(), 2, 1.0, state, &twice), 200, 1);
    twice.active = 0;
    EXPECT_EQ(LinearResampleFloat(in.data(), 100, out.data(), 2, 1.0, state, &twice), 0);
}

TEST(FactorCurve, TheMeanAveragesTheInverseFactorsOfTheWindow)
{
    FactorCurve curve;
    Fill(curve, {4.0f, 2.0f, 0.0f}, 1);
    EXPECT_DOUBLE_EQ(MeanInverseFactor(curve, 2), (0.5 + 1.0) / 2);
    EXPECT_DOUBLE_EQ(MeanInverseFactor(curve, 10), (0.25 + 0.5 + 1.0) / 3);
    // The ring keeps the newest values.
    curve.Append(8.0f);
    EXPECT_DOUBLE_EQ(MeanInverseFactor(curve, 3), (0.125 + 0.5 + 1.0) / 3);
    curve.Clear();
    curve.lastMean = 0.75;
    EXPECT_DOUBLE_EQ(MeanInverseFactor(curve, 3), 0.75);
}

// A curve allocated again for another capacity starts empty.
TEST(FactorCurve, ANewCapacityEmptiesTheCurve)
{
    FactorCurve curve;
    Fill(curve, {0.5f, 0.5f}, 1);
    ASSERT_TRUE(curve.Alloc(10));
    EXPECT_EQ(curve.count, 0);
    EXPECT_EQ(curve.Next(3.0), 3.0);
}
