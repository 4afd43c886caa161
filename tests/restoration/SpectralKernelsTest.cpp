/*
 * Runs the spectral kernels on small hand-made arrays whose results can be worked out on paper,
 * and compares single bins with them. The tests call the kernels directly and share only the FFT
 * length, so they can run in any order. Where a kernel keeps state or writes to an output array,
 * the test owns that memory and presets it so that a wrong or missing write shows.
 */
#include "restoration/SpectralKernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr int32_t kFftLength = 256; // 128 bins; n/128 = 2, n/64 = 4
}

TEST(SpectralKernels, CloseIsolatedGainBinsClosesQuietSinglesAndPairs)
{
    std::vector<float> quiet(kFftLength, 1.0f), loud(kFftLength, 1e6f);
    struct Case {
        std::vector<std::pair<int, float>> open; // bins set open in a closed curve
        const std::vector<float>* reference;
        std::vector<std::pair<int, float>> expect;
        float closed = 0.0f; // the value of the closed bins around them
    };
    // Each case lists just the bins it checks. In the last two, 1e-5 around bin 20 still counts as
    // closed, so the bin is isolated and closes; at 2e-5 its neighbours count as open and it
    // stays.
    const Case cases[] = {
        {{{20, 1.0f}}, &quiet, {{20, 1e-5f}}},                          // a quiet single closes
        {{{20, 1.0f}}, &loud, {{20, 1.0f}}},                            // a loud one stays
        {{{2, 1.0f}}, &quiet, {{2, 1.0f}}},                             // below 2 (n/128) never touched
        {{{20, 1.0f}, {21, 1.0f}}, &quiet, {{20, 1e-5f}, {21, 1e-5f}}}, // a quiet pair closes as a pair
        {{{20, 1.0f}, {21, 1.0f}, {22, 1.0f}}, &quiet, {{20, 1.0f}, {21, 1.0f}, {22, 1.0f}}}, // three stay
        {{{20, 1.0f}}, &quiet, {{20, 1e-5f}}, 1e-5f}, // bins at the closed mark count as closed
        {{{20, 1.0f}}, &quiet, {{20, 1.0f}}, 2e-5f},  // bins above it do not
    };
    for (const Case& c : cases) {
        std::vector<float> src(kFftLength / 2 + 2, c.closed);
        for (auto [bin, value] : c.open)
            src[static_cast<size_t>(bin)] = value;
        // Starting from a copy means that a bin the kernel leaves unwritten reads as its input.
        std::vector<float> dst = src;
        CloseIsolatedGainBins(src.data(), dst.data(), kFftLength, -65, c.reference->data());
        for (auto [bin, value] : c.expect)
            EXPECT_FLOAT_EQ(dst[static_cast<size_t>(bin)], value) << "bin " << bin;
    }
}

TEST(SpectralKernels, BlockSmoothingPutsMeansAtTheCentres)
{
    // Squares make a shifted or wider block give another mean: dst[3] must be (9 + 16) / 2 = 12.5.
    // The preset -1 can't be mistaken for a result, as no square is negative.
    std::vector<float> src(kFftLength / 2 + 1), dst(kFftLength / 2 + 1, -1.0f);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<float>(i * i);
    SmoothBinsByBlocks(src.data(), dst.data(), kFftLength, 1);
    // w = 1: centres at 1, 2, 3, ...; block k holds bins k and k + 1 (the first 0..2).
    EXPECT_FLOAT_EQ(dst[3], (src[3] + src[4]) / 2);
    EXPECT_FLOAT_EQ(dst[10], (src[10] + src[11]) / 2);
    EXPECT_FLOAT_EQ(dst[2], src[2]); // bins 0..n/128 keep their input
    EXPECT_FLOAT_EQ(dst[0], src[0]);

    std::vector<float> flat(kFftLength / 2 + 1, 0.5f), out(kFftLength / 2 + 1, -1.0f);
    SmoothBinsByDisjointBlocks(flat.data(), out.data(), kFftLength, 4);
    for (size_t i = 0; i < 120; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f) << i;
}

TEST(SpectralKernels, TimeSmoothingRisesAndFallsWithItsOwnWeights)
{
    std::vector<float> src = {1.0f, 0.0f}, dst(2), state = {0.5f, 0.5f};
    SmoothGainsOverTime(src.data(), dst.data(), 4, state.data(), 0, 0);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(state, src);
    // The first call has overwritten the state, so it goes back to 0.5 before the weighted run,
    // which must give 0.75 rising and 0.25 falling.
    state = {0.5f, 0.5f};
    SmoothGainsOverTime(src.data(), dst.data(), 4, state.data(), 51, 50);
    EXPECT_FLOAT_EQ(dst[0], 0.5f * 0.5f + 0.5f * 1.0f); // rising: 51 x 1/102
    EXPECT_FLOAT_EQ(dst[1], 0.5f * 0.5f);               // falling: 50 %
    EXPECT_EQ(state, dst);
}

TEST(SpectralKernels, HarmonicMaskBumpsTheHarmonicsOfAPeak)
{
    const int32_t bins = 1024;
    std::vector<float> spectrum(bins + 1, 0.0f), mask(bins + 1, 0.0f);
    // A bin is 44100 / 2048, about 21.5 Hz wide, so the peak lies near 2153 Hz and bin 20 near 431
    // Hz. Bins 200 and 700 are its second and seventh harmonic.
    spectrum[100] = 2.0f * bins * 1.0f; // F = 1 at bin 100
    const float threshold = 0.002f;
    BuildHarmonicMask(spectrum.data(), bins, mask.data(), bins, &threshold, 44100);
    EXPECT_FLOAT_EQ(mask[100], 1.0f);
    EXPECT_FLOAT_EQ(mask[200], 0.5f);
    EXPECT_GE(mask[700], 0.15f);
    EXPECT_GT(mask[101], 0.0f);
    EXPECT_LT(mask[101], 1.0f);
    EXPECT_EQ(mask[20], 0.0f); // below 1 kHz nothing is marked
}

TEST(SpectralKernels, PeakLevels)
{
    std::vector<float> silent(64, 0.0f), full(64, 32767.0f), over(64, 60000.0f);
    EXPECT_EQ(MeasurePeakLevels(silent.data(), 64, 0, 1, 0, nullptr, nullptr), -140.0f);
    EXPECT_NEAR(MeasurePeakLevels(full.data(), 64, 0, 1, 0, nullptr, nullptr), 0.0f, 1e-5);
    // 60000 / 32767 would be about 5.25 dB, so this checks the upper limit of 2 dB.
    EXPECT_EQ(MeasurePeakLevels(over.data(), 64, 0, 1, 0, nullptr, nullptr), 2.0f);
    EXPECT_EQ(MeasurePeakLevels(over.data(), 64, 1, 1, 0, nullptr, nullptr), 0.0f);
    EXPECT_EQ(MeasurePeakLevels(nullptr, 64, 0, 1, 0, nullptr, nullptr), -100.0f);
    const float* channels[1] = {full.data()};
    PeakLevels levels;
    // The first array is silent, so the level must come from the channel: full scale times 0.5 is
    // 20 x log10(0.5) = -6.02 dB.
    EXPECT_NEAR(MeasurePeakLevels(silent.data(), 64, 0, 0.5f, 1, channels, &levels), -6.02f, 0.01);
    EXPECT_NEAR(levels.channels[0], -6.02f, 0.01);
    EXPECT_EQ(levels.overall, MeasurePeakLevels(silent.data(), 64, 0, 0.5f, 1, channels, nullptr));
    EXPECT_EQ(MaxAbs(over.data(), 0), 0.0f);
}
