#include "tempo/FactorCurve.h"
#include "tempo/GrainEngine.h"
#include "tempo/GrainSplicing.h"
#include "tempo/ProcessSlots.h"

#include <gtest/gtest.h>

#include "DiagnosticLog.h"

#include <cmath>
#include <numbers>
#include <vector>

TEST(GrainSplicing, GeometryFollowsTheStretchFactor)
{
    struct Case {
        double q, w;
        int32_t blockInput, material;
        int32_t length, hop, fade;
    } const cases[] = {
        {2.0, 900, 0, 100000, 2700, 900, 900},  // output hop L - w = 1800
        {0.5, 900, 0, 100000, 1800, 1800, 900}, // output hop 900
        {1.0, 900, 512, 100000, 2312, 1412, 900}, {1.25, 1000, 0, 100000, 6000, 4000, 1000},
        {2.0, 900, 0, 2700, 2700, 900, 900},  // a material of one grain is not short
        {2.0, 900, 0, 2000, 2000, 2000, 0},   // short material: no room for a fade
        {1.5, 900, 0, 2000, 2000, 1100, 900}, // fade min(w, 2000 - 1000)
        {0.8, 900, 0, 3000, 2400, 2100, 900}, // L = M - (M - Mq), fade min(w, M - 2(M - Mq))
    };
    for (const Case& c : cases) {
        const SpliceGeometry g = SpliceGeometryFor(c.q, c.w, c.blockInput, c.material);
        EXPECT_EQ(g.length, c.length) << c.q << " " << c.material;
        EXPECT_EQ(g.hop, c.hop) << c.q << " " << c.material;
        EXPECT_EQ(g.fade, c.fade) << c.q << " " << c.material;
    }
}

TEST(GrainSplicing, AutomationTakesFactorsNearOneAsOne)
{
    EXPECT_EQ(SnapNearUnitFactor(1.03), 1.0);
    EXPECT_EQ(SnapNearUnitFactor(0.951), 1.0);
    EXPECT_EQ(SnapNearUnitFactor(1.05), 1.05);
    EXPECT_EQ(SnapNearUnitFactor(0.95), 0.95);
}

TEST(GrainSplicing, UnderAutomationTheStretchFollowsTheCurvesMean)
{
    FactorCurve curve;
    ASSERT_TRUE(curve.Alloc(100));
    struct Case {
        float value; // the curve's resample factor
        double inverseTempo;
        double stretch;
    } const cases[] = {
        {0.5f, 1.0, 2.0},
        {1.0f, 0.8, 0.8},
        {1.0f, 1.03, 1.0}, // near one: exactly one
        {1.0f, 1.06, 1.06},
    };
    for (const Case& c : cases) {
        curve.Clear();
        for (int i = 0; i < 50; ++i)
            curve.Append(c.value);
        FactorSet factors;
        factors.inverseTempo = c.inverseTempo;
        factors.stretchFactor = 3.0;
        FollowFactorCurve(factors, curve);
        EXPECT_NEAR(factors.stretchFactor, c.stretch, 1e-9) << c.value << " " << c.inverseTempo;
    }
}

TEST(GrainSplicing, SplicesMoveBeforeOnsetsAndBeats)
{
    ProcessSlot slot;
    const int32_t x = 8000, y = 12000;
    struct Case {
        std::vector<int32_t> onsets;
        int32_t snap;
    } const onsetCases[] = {
        {{5000, y - 400, y - 100}, -650},            // the first onset in the window counts
        {{y + 5000, y + 2000, 5000, y - 400}, -650}, // a wrapped ring: its newest entries first
        {{y - 3000}, -3000},
        {{y + 1}, 0},
        {{y + 300}, 0},
        {{}, 0},
    };
    for (const Case& c : onsetCases)
        EXPECT_EQ(SnapToOnset(c.onsets, x, y, slot), c.snap) << c.snap;
    EXPECT_EQ(slot.beatsUsed, 3);
    const std::vector<int32_t> onsets{y - 400};
    EXPECT_EQ(SnapToOnset(onsets, 0, y, slot), 0); // no search from the start

    const std::vector<int32_t> beats{0, 0, y - 400, y + 50};
    EXPECT_EQ(SnapToBeat(beats, x, y), -500);
    EXPECT_EQ(SnapToBeat(std::vector<int32_t>{y + 50}, x, y), 0);
    EXPECT_EQ(SnapToBeat(std::vector<int32_t>{y + 50, y - 400}, x, y), -500);
    EXPECT_EQ(SnapToBeat(beats, 0, y), 0);
}

TEST(GrainSplicing, CorrelationFindsTheLagOfTheBestContinuation)
{
    constexpr int32_t w = 900;
    auto window = [](int32_t from) {
        std::vector<float> v(4 * w + 2, 0.0f); // w frames and 3 × w zero samples
        for (int32_t i = 0; i < w; ++i) {
            const double t = from + i;
            v[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * std::numbers::pi * t / 211) +
                                                           0.5 * std::sin(2 * std::numbers::pi * t / 67));
        }
        return v;
    };
    for (const int32_t shift : {0, 37, -53}) {
        std::vector<float> tail = window(5000), head = window(5000 + shift);
        double similarity = -1;
        const int32_t lag = Correlate(tail.data(), head.data(), w, 1.0, &similarity);
        EXPECT_NEAR(lag, shift, 1) << shift;         // positive: the head window starts later
        EXPECT_NEAR(similarity, 0.0, 0.05) << shift; // the same material
    }
    DiagnosticLog log;
    std::vector<float> tail = window(0), head = window(0);
    EXPECT_EQ(Correlate(tail.data(), nullptr, w, 1.0, nullptr), 0);
    EXPECT_TRUE(log.Has("Problem Korrelation"));
    log.texts.clear();
    EXPECT_EQ(Correlate(tail.data(), head.data(), 0, 1.0, nullptr), 0);
    EXPECT_TRUE(log.Has("Problem Korrelation"));
}
