/*
 * Tests how a level and a contrast setting are worked into the filter curve and from there into
 * the working curve, which is the filter curve times the input spectrum. The curve is changed in
 * place, so the gain and exponent already applied are stored beside it and only the difference is
 * applied. The fixture uses an engine without effects; the contrast test needs a real filter
 * effect.
 */
#include "restoration/FilterLevel.h"

#include "CompoundStage.h"
#include "OwnedEngines.h"

#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An engine in filter mode with a flat filter curve of 1 and an input
// spectrum of 2.
struct FilterFixture : ::testing::Test {
    FilterFixture() : engine(CFFTMBFX_Create(kEngineFX, 1, 0, 2048))
    {
        // Has to come before the first Curve(): without a filter effect the curve is the engine's
        // analysis spectrum, and the getter answers null until the stream buffers exist.
        AllocStreamBuffers(*engine);
        engine->m_pStatus->bFilterMode = 1;
        for (int32_t i = 0; i < 2048; ++i)
            Curve()[i] = 1.0f;
        for (int32_t i = 0; i < 1024; ++i)
            engine->m_pDenoiserParams->Analysebuffer[i] = 2.0f;
    }
    float* Curve() const { return engine->m_pParamSet->GetFilterBufferById(10, 2048); }
    float Output(int32_t i) const { return engine->m_pSpectrum->workingCurve[i]; }
    CDspParameterSet& Set() const { return *engine->m_pParamSet; }
    std::unique_ptr<CFFTMBFX, EngineFree> engine;
};

} // namespace

TEST_F(FilterFixture, LevelScalesTheCurveAgainstTheLastGain)
{
    struct Case {
        float level;
        float stored;
        float curve;
    };
    // Levels are held to -40..20 and the held value is written back. A level of 20 gives
    // 10^(20/20) = 10, but negative ones count one dB lower: -6 gives 10^(-7 * 0.05), about 0.447.
    const Case cases[] = {{25, 20, 10.0f}, {-6, -6, std::pow(10.0f, -0.35f)}, {-50, -40, std::pow(10.0f, -41 * 0.05f)}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 2048; ++i)
            Curve()[i] = 1.0f;
        // Id 9 is the gain the curve already carries. It goes back to 1 along with the curve, or
        // the second case would be scaled relative to the first one's 10.
        Set().SetFilterParamById(9, 1, false);
        Set().SetFilterParamById(7, c.level, false);
        ApplyFilterLevel(*engine, false);
        EXPECT_EQ(Set().GetFilterParamById(7), c.stored) << c.level;
        EXPECT_NEAR(Curve()[100], c.curve, 1e-5) << c.level;
        EXPECT_NEAR(Output(100), 2 * c.curve, 1e-5) << c.level;
        EXPECT_NEAR(Set().GetFilterParamById(9), c.curve, 1e-5);
    }
}

TEST_F(FilterFixture, AnUnchangedLevelRebuildsOnlyWhenForced)
{
    Set().SetFilterParamById(9, 1, false);
    ApplyFilterLevel(*engine, false);
    // The -1 is a marker that no rebuild would produce: it survives the unforced call, and the
    // forced one replaces it with 1 * 2.
    engine->m_pSpectrum->workingCurve[5] = -1;
    ApplyFilterLevel(*engine, false);
    EXPECT_EQ(Output(5), -1);
    ApplyFilterLevel(*engine, true);
    EXPECT_EQ(Output(5), 2);
}

TEST(FilterLevel, ContrastRaisesTheCurveToItsExponentAtTheSameLevel)
{
    // 20 and 40 follow value / 20, but 0 gives 0.05: an exponent of 0 would turn every positive
    // point into 1 and lose the curve's shape.
    EXPECT_FLOAT_EQ(ContrastExponent(0), 0.05f);
    EXPECT_FLOAT_EQ(ContrastExponent(20), 1.0f);
    EXPECT_FLOAT_EQ(ContrastExponent(40), 2.0f);
    // The contrast settings live in the filter effect.
    CompoundStage stage;
    CFFTMBFX& e = stage.Engine();
    AllocStreamBuffers(e);
    e.m_pStatus->bFilterMode = 1;
    CDspParameterSet& set = stage.Parameters();
    float* curve = set.GetFilterBufferById(10, 2048);
    float* input = set.GetFilterBufferById(13, 1024);
    ASSERT_TRUE(curve && input);
    for (int32_t i = 0; i < 2048; ++i)
        curve[i] = 1.0f;
    curve[3] = 3.0f;
    input[3] = 2.0f;
    set.SetFilterParamById(9, 1, false);
    set.SetFilterParamById(30, 1, false); // applied: 1
    set.SetFilterParamById(1, 40, false); // wanted: 2
    // The curve goes from exponent 1 to 2, so 3 becomes 9 and a point at 1 stays. The output
    // follows as 9 * 2 = 18, and id 30 then records 2, which keeps a second call from squaring
    // again.
    ApplyFilterLevel(e, false);
    EXPECT_FLOAT_EQ(curve[3], 9.0f);
    EXPECT_FLOAT_EQ(curve[4], 1.0f);
    EXPECT_FLOAT_EQ(e.m_pSpectrum->workingCurve[3], 18.0f);
    EXPECT_FLOAT_EQ(set.GetFilterParamById(30), 2.0f);
    // Nothing changed: the second call leaves the curve.
    ApplyFilterLevel(e, false);
    EXPECT_FLOAT_EQ(curve[3], 9.0f);
}
