/*
 * Checks how one block of stereo float frames is resampled and handed on through a FIFO. The
 * fixture holds one stage whose FIFO and filter state live across calls, so a test prepares it for
 * a quality and then feeds it blocks in order. Each run returns the frames the resampler made,
 * which may be more than the caller took; the rest waits in the FIFO for the next block. Two tests
 * call the filter design and the 16-bit linear resampler directly.
 */
#include "tempo/ResamplerStage.h"

#include "DiagnosticLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

class StageTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a bare return. Only the polyphase
    // branch sets `used`; for the linear qualities it stays 0, so those tests pass their own
    // factor to Run.
    void Prepare(int32_t quality, double factor, int32_t block)
    {
        stage.quality = quality;
        ASSERT_TRUE(stage.fifo.Alloc(4 * block, false));
        if (quality == ResamplerStage::kPolyphase)
            used = DesignPolyphaseResampler(block, factor, 64, stage.coefficients, stage.polyphase, false);
        else
            ASSERT_TRUE(PrepareStageBuffersFloat(block, factor, stage.coefficients, stage.polyphase));
    }
    // One block of input through the stage; the frames the resampler wrote.
    int32_t Run(const std::vector<float>& in, std::vector<float>& out, int32_t outFrames, double factor)
    {
        // The filler lies outside the values the tests feed in, so a frame the stage fails to
        // write shows up, for instance as a peak of 7 in the tone test.
        out.assign(2 * static_cast<size_t>(outFrames), -7.0f);
        StageBlock block;
        block.inFloat = in.data();
        block.inFrames = static_cast<int32_t>(in.size() / 2);
        block.outFloat = out.data();
        block.outFrames = outFrames;
        return ResampleIntoFifo(stage, block, factor);
    }

    ResamplerStage stage;
    double used = 0;
};

std::vector<float> Ramp(int32_t frames)
{
    // Each value equals its index: frame n holds 2n on the left and 2n + 1 on the right, so an
    // output value tells which input frame it came from.
    std::vector<float> r(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<float>(i);
    return r;
}

TEST(ResamplerDesign, FactorsChooseExactOrNudgedRatePairs)
{
    // The factor is target rate over source rate. With the source at 44100, 1.5 gives 66150 and
    // 0.75 gives 33075.
    struct Case {
        double factor;
        int32_t q, p;
    } const cases[] = {
        {48000.0 / 44100, 48000, 44100}, {44100.0 / 32000, 44100, 32000}, {1.5, 66150, 44100}, {0.75, 33075, 44100}};
    for (const Case& c : cases) {
        PolyphaseCoefficients coefficients;
        PolyphaseState state;
        EXPECT_EQ(DesignPolyphaseResampler(512, c.factor, 64, coefficients, state, false), c.factor);
        EXPECT_EQ(coefficients.targetRate, c.q) << c.factor;
        EXPECT_EQ(coefficients.sourceRate, c.p) << c.factor;
    }
    PolyphaseCoefficients coefficients;
    PolyphaseState state;
    EXPECT_EQ(DesignPolyphaseResampler(512, 0, 64, coefficients, state, false), 0);
    // 22 semitones down: 157154/44100 needs far more than 1280 × 44100.
    const double down22 = std::pow(2.0, 22 / 12.0);
    // The design returns the factor it really uses, which may differ slightly from the one asked
    // for. Callers have to resample with the returned one, as the tone test does.
    const double used = DesignPolyphaseResampler(512, down22, 64, coefficients, state, false);
    EXPECT_GT(used, down22);
    EXPECT_LT(used / down22, 1.001); // steps of 0.001 %
    EXPECT_LE(LeastCommonMultiple(coefficients.sourceRate, coefficients.targetRate) / 44100, 1280);
    EXPECT_EQ(PolyphaseDelay(coefficients),
              static_cast<int32_t>(64.0 * coefficients.targetRate / coefficients.sourceRate));
}

TEST_F(StageTest, AFactorOfOneCopiesTheFramesThroughTheFifo)
{
    Prepare(ResamplerStage::kLinear, 1.0, 256);
    std::vector<float> out;
    // The result counts all 256 frames made, not the 100 delivered. The other 156 stay behind as
    // 312 single values, the unit Fill() counts in.
    EXPECT_EQ(Run(Ramp(256), out, 100, 1.0), 256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[199], 199.0f);
    EXPECT_EQ(stage.fifo.Fill(), 2 * 156);
    EXPECT_EQ(Run(Ramp(256), out, 200, 1.0), 256);
    EXPECT_EQ(out[0], 200.0f); // the FIFO keeps its order across blocks
}

TEST_F(StageTest, LinearResamplingAtHalfMakesHalfTheFrames)
{
    // At half the rate 256 frames become 128, of which the block takes 64.
    Prepare(ResamplerStage::kLinearFine, 0.5, 256);
    std::vector<float> out;
    EXPECT_EQ(Run(Ramp(256), out, 64, 0.5), 128);
    // Every second input frame: 0, 2, 4... (left samples 0, 4, 8...).
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 4.0f);
    EXPECT_EQ(out[3], 5.0f);
}

TEST(LinearResample, SixteenBitStereoKeepsHeadroom)
{
    ResamplerState state;
    const int16_t in[] = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
    int16_t out[8] = {};
    // Left and right are constant, so interpolation cannot change them and the drop from 1000 to
    // 980 is purely the stereo gain.
    EXPECT_EQ(LinearResample16(in, 4, out, 2, 0.5, state), 2);
    EXPECT_EQ(out[0], 980);
    EXPECT_EQ(out[1], -980);
    ResamplerState mono;
    EXPECT_EQ(LinearResample16(in, 4, out, 1, 2.0, mono), 7); // one input frame behind
    EXPECT_EQ(out[0], 1000);                                  // no gain in mono
    EXPECT_EQ(out[1], 0);                                     // halfway between 1000 and -1000
    // A factor of exactly 1 makes no frames here, while the stage itself handles that factor by
    // copying.
    EXPECT_EQ(LinearResample16(in, 4, out, 1, 1.0, mono), 0);
}

TEST_F(StageTest, ThePolyphaseStageDropsItsDelayOnceAndKeepsTheTone)
{
    Prepare(ResamplerStage::kPolyphase, 48000.0 / 44100, 1024);
    // 160/147 is 48000/44100 in lowest terms. Half of the 64 taps scaled by it is 34.8, cut to 34
    // output frames that are dropped at the start.
    const int32_t skip = static_cast<int32_t>(160.0 / 147 * 64 * 0.5);
    std::vector<float> in(2 * 1024), out;
    int64_t made = 0;
    for (int block = 0; block < 20; ++block) {
        // The sine's phase runs on from block to block; restarting it would put a step at each
        // border and disturb the peak.
        for (int32_t i = 0; i < 1024; ++i)
            in[2 * static_cast<size_t>(i)] = in[2 * static_cast<size_t>(i) + 1] = static_cast<float>(
                0.5 * std::sin(2 * std::numbers::pi * 1000 * (block * 1024 + i) / 44100.0));
        // A block makes about 1114 frames and delivers 1000, so the FIFO grows by roughly 114 each
        // time. Even the first block, short by 34, has enough.
        made += Run(in, out, 1000, used);
    }
    // The flag is cleared once the delay has been dropped, so later blocks lose nothing.
    EXPECT_EQ(stage.coefficients.firstBlock, 0);
    EXPECT_NEAR(static_cast<double>(made), 20 * 1024 * 48000.0 / 44100 - skip, 2.0);
    EXPECT_EQ(stage.fifo.Fill(), 2 * (made - 20 * 1000));
    // Run refills `out` on each call, so this peak covers the last block only, well after the
    // filter has settled.
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

TEST_F(StageTest, MissingBuffersOrAnUnknownQualityMakeNothing)
{
    DiagnosticLog log;
    std::vector<float> out;
    // Prepare has not run yet, so the stage has no buffers.
    EXPECT_EQ(Run(Ramp(16), out, 8, 0.5), 0);
    EXPECT_TRUE(log.Has("Resample Buffer fehlt"));
    Prepare(ResamplerStage::kLinear, 0.5, 64);
    // Now the buffers exist, and the unknown quality alone has to stop the run. Nothing may have
    // reached the FIFO in either attempt.
    stage.quality = 12;
    EXPECT_EQ(Run(Ramp(16), out, 8, 0.5), 0);
    EXPECT_EQ(stage.fifo.written, 0);
}

} // namespace
