/*
 * Checks what one spectral frame looks like after the denoiser, the dehisser and the filter have
 * acted on it, with bins simple enough to work out the expected gains by hand. The tests set
 * parameters on the compound's stages, run ProcessNoiseFrame over the fixture's buffers and
 * compare the gain buffer or the bins. The bins are changed in place and keep the result, so a
 * test that runs twice refills them in between.
 */
#include "restoration/NoiseFrame.h"

#include "CompoundStage.h"
#include "restoration/EngineBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kFrameLength = 64;
constexpr int32_t kBins = kFrameLength / 2;

// One frame of bins (3, 4) (magnitude 5) against a flat print of 1, through
// a compound whose denoiser is on; transforms left out so the bins are seen.
struct FrameFixture : ::testing::Test {
    FrameFixture()
    {
        stage.Denoiser()->SwitchOn(true);
        Set(26, 0); // no camcorder shaping
        Set(27, 0); // smoothing widths 15, 15, 1
        Set(0, 0);  // A = 0.4
        stage.Engine().m_pCallInfo->firstCall = 1;
    }
    void Set(int32_t id, float value) { stage.Denoiser()->SetParameterValueById(id, value); }
    // The frame borrows raw pointers into the fixture's vectors, so gain can still be read after
    // the call. The returned vector is a copy, which a later refill of bins leaves as it was.
    std::vector<float> Run()
    {
        NoiseFrame f;
        f.spectrum = bins.data();
        f.drySpectrum = dry.data();
        f.N = kFrameLength;
        f.magnitude = magnitude.data();
        f.scratch = scratch.data();
        f.gain = gain.data();
        f.noiseReference = reference.data();
        f.gainState = state.data();
        f.subtracted = subtracted.data();
        f.transformMode = kNoTransform;
        ProcessNoiseFrame(stage.Engine(), f);
        return bins;
    }

    CompoundStage stage;
    std::vector<float> bins = Filled(3.0f, 4.0f);
    std::vector<float> dry = std::vector<float>(kFrameLength + 2), magnitude = std::vector<float>(kBins + 2);
    std::vector<float> scratch = std::vector<float>(kBins + 2), gain = std::vector<float>(kBins + 2);
    std::vector<float> reference = std::vector<float>(kBins, 1.0f), state = std::vector<float>(kBins);
    std::vector<float> subtracted = std::vector<float>(kBins);

    // Bin i sits at 2i and 2i + 1. The loop includes bin 32, the Nyquist bin, so all 66 values are
    // set.
    static std::vector<float> Filled(float re, float im)
    {
        std::vector<float> v(kFrameLength + 2);
        for (int32_t i = 0; i <= kBins; ++i) {
            v[static_cast<size_t>(2 * i)] = re;
            v[static_cast<size_t>(2 * i + 1)] = im;
        }
        return v;
    }
};

} // namespace

TEST_F(FrameFixture, MixDecidesHowMuchDrySignalStays)
{
    struct Case {
        float mix;
        int inverse;
        float factor; // of every bin
    };
    const float g = (5 - 0.4f) / 5; // the gain of a bin of magnitude 5
    const float d12 = std::pow(10.0f, -0.6f);
    // Mix 40 is expected to leave no dry part at all. Mix 12 keeps 10^(-12/20) = 0.251 of it: 0.92
    // x 0.749 + 0.251 = 0.940. The inverse case returns what was taken away, 1 - 0.92 = 0.08.
    const Case cases[] = {{40, 0, g}, {0, 0, 1.0f}, {12, 0, g * (1 - d12) + d12}, {40, 1, 1 - g}};
    for (const Case& c : cases) {
        bins = Filled(3, 4);
        Set(1, c.mix);
        Set(12, static_cast<float>(c.inverse));
        stage.Engine().m_pCallInfo->firstCall = 1;
        const std::vector<float> out = Run();
        for (int32_t i = 0; i < kBins; ++i) {
            EXPECT_NEAR(out[static_cast<size_t>(2 * i)], 3 * c.factor, 1e-4) << "mix " << c.mix << " bin " << i;
            EXPECT_NEAR(out[static_cast<size_t>(2 * i + 1)], 4 * c.factor, 1e-4);
        }
        EXPECT_EQ(out[kFrameLength], 3.0f); // the Nyquist bin is left alone
    }
}

TEST_F(FrameFixture, StrengthScalesTheSubtractedPrint)
{
    Set(1, 40);
    Set(0, 20); // A = 0.8
    Run();
    EXPECT_NEAR(gain[10], (5 - 0.8f) / 5, 1e-5);
    // Camcorder mode with a flat print (no peaks): 5 % of it, A / 1.1.
    Set(26, 1);
    stage.Engine().m_pCallInfo->firstCall = 1;
    // The first run left its result in bins; without the refill the magnitude would no longer be
    // 5.
    bins = Filled(3, 4);
    Run();
    // 0.8 / 1.1 x 0.05 = 0.036 is subtracted from 5, which gives a gain of 0.993.
    EXPECT_NEAR(gain[10], (5 - 0.8f / 1.1f * 0.05f) / 5, 1e-5);
}

TEST_F(FrameFixture, BinsBelowThePrintCloseAndTheRemovedPartKeepsThem)
{
    Set(1, 40);
    // 0.4 x 100 = 40 exceeds the magnitude of 5, so the gain must stop at 0 instead of going
    // negative.
    reference.assign(kBins, 100.0f);
    const std::vector<float> closed = Run();
    EXPECT_EQ(gain[10], 0.0f);
    EXPECT_EQ(closed[20], 0.0001f); // closed, then lifted off zero by the dehisser half
    // The inverse output has the factor 1 - gain, here 1 - 0, so the bins come back whole.
    Set(12, 1);
    bins = Filled(3, 4);
    const std::vector<float> removed = Run();
    EXPECT_EQ(removed[20], 3.0f);
    EXPECT_EQ(removed[21], 4.0f);
}

TEST_F(FrameFixture, SubBassFilterClosesTheLowestBins)
{
    Set(1, 40);
    Set(2, 1);
    Run();
    // The closed bins hold a tiny gain rather than 0. Bin 3 is a half step, 0.5 x 0.92 = 0.46, and
    // bin 4 has the full 0.92 again.
    EXPECT_FLOAT_EQ(gain[0], 0.00001f);
    EXPECT_FLOAT_EQ(gain[2], 0.00001f);
    EXPECT_NEAR(gain[3], 0.5f * (5 - 0.4f) / 5, 1e-6);
    EXPECT_NEAR(gain[4], (5 - 0.4f) / 5, 1e-6);
}

TEST_F(FrameFixture, WithTheDenoiserOffOnlyExactZerosChange)
{
    stage.Denoiser()->SwitchOn(false);
    // Clears the real part of bin 3 only. Its imaginary part at 7 must stay 4, so the lift off
    // zero works on single values, not on whole bins.
    bins[6] = 0.0f;
    const std::vector<float> out = Run();
    EXPECT_EQ(out[6], 0.0001f);
    EXPECT_EQ(out[7], 4.0f);
    EXPECT_EQ(out[8], 3.0f);
}

TEST_F(FrameFixture, DehisserSubtractsItsLevelAndTheFilterMultiplies)
{
    stage.Denoiser()->SwitchOn(false);
    stage.Dehisser()->SwitchOn(true);
    stage.Dehisser()->SetParameterValueById(0, 50); // level (10^1 - 1) x 0.7 = 6.3
    stage.Dehisser()->SetParameterValueById(1, 30);
    // The dry share at 30 is 10^(-30/20) = 0.0316. With g = 0 only that is left of the 3, about
    // 0.095. This local hides the fixture's dry buffer, which Run still uses.
    const float dry = std::pow(10.0f, -1.5f);
    const float g = std::max(0.0f, 1 - 6.3f / 5); // the level is above the magnitude: 0
    std::vector<float> out = Run();
    EXPECT_NEAR(out[10], 3 * (dry + (1 - dry) * g), 1e-4);
    // The filter too: its curve multiplies.
    AllocStreamBuffers(stage.Engine());
    stage.Filter()->SwitchOn(true);
    float* curve = stage.Parameters().GetFilterBufferById(10, 2048);
    ASSERT_NE(curve, nullptr);
    // Bin 5 is the pair at 10 and 11, so this halves the value compared below, from 0.095 to
    // 0.047.
    curve[5] = 0.5f;
    bins = Filled(3, 4);
    out = Run();
    EXPECT_NEAR(out[10], 3 * 0.5f * (dry + (1 - dry) * g), 1e-4);
}
