#include "restoration/SegmentEngine.h"

#include "CompoundStage.h"
#include "audio/RunFlag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A tone over white noise, in 16-bit units.
std::vector<float> TestSignal(int32_t values, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-8000, 8000);
    std::vector<float> x(static_cast<size_t>(values));
    for (int32_t i = 0; i < values; ++i)
        x[static_cast<size_t>(i)] = 9000 * std::sin(0.013f * i) + noise(random);
    return x;
}

// The largest difference of the output against the input delayed by the
// latency, over the interleaved values after it, and the largest output
// before it.
struct Comparison {
    double worst = 0;
    double before = 0;
};

template <typename Sample>
Comparison RunThroughStage(int32_t quality, int format, const std::vector<Sample>& input, int32_t channels,
                           int32_t chunk, size_t settle = 0)
{
    CompoundStage stage(quality);
    std::vector<Sample> output = input;
    for (size_t at = 0; at < output.size(); at += static_cast<size_t>(chunk))
        stage.Process(output.data() + at, static_cast<int32_t>(std::min(output.size() - at, size_t(chunk))), format);
    const size_t latency = static_cast<size_t>(GetLatency(quality, 2048) * channels);
    Comparison c;
    for (size_t i = 0; i < output.size(); ++i) {
        if (i < latency)
            c.before = std::max(c.before, std::abs(static_cast<double>(output[i])));
        else if (i >= latency + settle)
            c.worst = std::max(c.worst, std::abs(static_cast<double>(output[i]) - input[i - latency]));
    }
    return c;
}

} // namespace

// A pass that leaves the spectrum as it is gives the input back after the
// latency, 16-bit within one step and float within float rounding, in
// every window mode of an unaliased window; before the latency it is silent.
TEST(SegmentEngine, NeutralStageGivesTheInputBackAfterTheLatency)
{
    const std::vector<float> signal = TestSignal(2 * 60000, 5);
    std::vector<int16_t> shorts(signal.size());
    std::vector<float> floats(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        shorts[i] = static_cast<int16_t>(signal[i]);
        floats[i] = signal[i] / 32768.0f;
    }
    for (int32_t quality : {2, 4, 6, 8, 11})
        for (int32_t channels : {1, 2}) {
            const int stereo = channels == 2 ? 2 : 0;
            // Chunks of an odd size cross the engine's steps everywhere.
            const Comparison s = RunThroughStage(quality, 4 | stereo, shorts, channels, 3001 * channels);
            EXPECT_LE(s.worst, 1.0) << "16-bit, quality " << quality << ", channels " << channels;
            EXPECT_EQ(s.before, 0.0) << "16-bit, quality " << quality;
            const Comparison f = RunThroughStage(quality, 5 | stereo, floats, channels, 4096 * channels);
            EXPECT_LE(f.worst, 2e-6) << "float, quality " << quality << ", channels " << channels;
            EXPECT_LE(f.before, 1e-5) << "float, quality " << quality;
        }
}

// The long windows of qualities 1 and 3 fold more than one period onto the
// FFT, and their time aliasing cancels only in part: once the start has
// passed through the window a constant comes back exactly, a tone within
// -20 dB (about -27 dB at quality 1, -45 dB at quality 3).
TEST(SegmentEngine, FoldedLongWindowsKeepConstantsAndNearlyEverythingElse)
{
    for (int32_t quality : {1, 3}) {
        const std::vector<float> constant(80000, 0.25f);
        EXPECT_LE(RunThroughStage(quality, 5, constant, 1, 4096, 4 * 8192).worst, 1e-6) << quality;
        std::vector<float> tone(80000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        EXPECT_LE(RunThroughStage(quality, 5, tone, 1, 4096, 4 * 8192).worst, 0.5 * 0.1) << quality;
    }
}

TEST(SegmentEngine, AChangeOfLayoutSetsTheEngineUpAgain)
{
    CompoundStage stage;
    std::vector<float> mono(4096, 0.5f);
    stage.Process(mono.data(), 4096, 5);
    EXPECT_EQ(stage.Engine().m_bMono, 1u);
    EXPECT_EQ(stage.Engine().wo2->channels, 1);
    std::vector<float> stereo(8192, 0.5f);
    stage.Process(stereo.data(), 8192, 7);
    EXPECT_EQ(stage.Engine().m_bMono, 0u);
    EXPECT_EQ(stage.Engine().wo2->channels, 2);
    // The stream restarted: the new layout is silent for the latency again.
    EXPECT_EQ(stereo[0], 0.0f);
    EXPECT_EQ(stage.Engine().m_pStream->lastLength, 4096);
}

// A quality change between buffers sets the engine up again; only a change
// of the ring factor (2 to 4: R 8 to 4) makes new rings.
TEST(SegmentEngine, AQualityChangeReallocatesOnlyForAnotherRingFactor)
{
    CompoundStage stage;
    std::vector<float> buffer(8192, 0.25f);
    stage.Process(buffer.data(), 8192, 7);
    const SegState& s = *stage.Engine().wo2;
    const float* ring = s.inputRing[0].data;
    EXPECT_EQ(s.inputRing[0].count, 8 * 2048);
    SetQuality(stage.Engine(), 1);
    stage.Process(buffer.data(), 8192, 7);
    EXPECT_EQ(s.windowMode, 8u);
    EXPECT_EQ(s.inputRing[0].data, ring);
    EXPECT_EQ(s.ringLength, 4 * 4096);
    SetQuality(stage.Engine(), 4);
    stage.Process(buffer.data(), 8192, 7);
    EXPECT_EQ(s.windowMode, 4u);
    EXPECT_EQ(s.inputRing[0].count, 4 * 2048);
    EXPECT_EQ(s.hop, 512);
}

// The run flag stops long operations of the user interface; playback and
// mixdown go on when an operation before them was cancelled.
TEST(SegmentEngine, AClearedRunFlagDoesNotSilenceTheStream)
{
    g_nRunFlag = 0;
    const std::vector<float> input(40000, 0.25f);
    const Comparison c = RunThroughStage(2, 5, input, 1, 4096, 4096);
    g_nRunFlag = 1;
    EXPECT_LE(c.worst, 1e-5); // silence would be 0.25 off
}
