/*
 * Checks how the engine turns a time ratio and a resample factor into a stretch factor and grain
 * lengths, and how it sizes its input block by block. Settings are applied first, then the sample
 * rate and resample factor are set, and only then are the lengths selected, since the selection
 * reads them. For streaming, BeginBlock says how many synthesized frames to supply and FinishBlock
 * resamples them through the FIFO, in strict alternation. The FIFO's fill steers the next request.
 */
#include "tempo/StretchEngine.h"

#include "dsp/TimeStretchKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// `a` and `b` are the lengths before scaling to the sample rate and in either order; the short and
// long lengths are sorted and scaled.
struct Lengths {
    double tempo;
    float pitch;
    int32_t rate;
    double stretch;
    int32_t a, b, shortLength, longLength;
};

} // namespace

TEST(StretchEngine, GrainLengthsFollowTheStretchFactor)
{
    // An octave up resamples to half the frames, so the stretch doubles to make up for it. For the
    // rate, 2200 * 48000 / 44100 is 2394.6, cut to 2394.
    const Lengths cases[] = {
        {1.0, 12, 44100, 2.0, 900, 900, 900, 900},     // at 1.99 or above the default, forced to 900
        {1.25, 0, 44100, 0.8, 2200, 1200, 1200, 2200}, // q > 0.71 is the last row that holds
        {1.25, 0, 48000, 0.8, 2200, 1200, 1306, 2394}, // lengths scale with the rate
        {0.9, 0, 44100, 1.0 / 0.9, 3900, 1450, 1450, 3900},
        {1.0, 0, 44100, 1.0, 1000, 1000, 1000, 1000}, // exactly 1 keeps the default
        {0.5, 0, 44100, 2.0, 900, 900, 900, 900},
        {1.0 / 1.0015, 0, 44100, 1.0015, 1400, 1000, 1000, 1400},
    };
    for (const Lengths& c : cases) {
        // A new engine for each case matters because a stretch of exactly 1 leaves the lengths as
        // they were; a reused engine would still hold the previous row's.
        StretchEngine engine(1024, 1);
        EngineSettings settings;
        engine.ApplySettingsMode(settings);
        engine.sampleRate = c.rate;
        engine.resampleFactor = SemitonesToFactor(c.pitch);
        // The engine takes a time ratio, the inverse of the tempo: 1.25 times as fast means 0.8
        // times as long.
        engine.SelectGrainLengths(settings, 1.0 / c.tempo);
        EXPECT_NEAR(engine.stretchFactor, c.stretch, 1e-9) << c.tempo << " " << c.pitch;
        EXPECT_EQ(engine.lengthA, c.a) << c.tempo << " " << c.pitch;
        EXPECT_EQ(engine.lengthB, c.b) << c.tempo << " " << c.pitch;
        EXPECT_EQ(engine.grainLengthShort, c.shortLength) << c.tempo;
        EXPECT_EQ(engine.grainLengthLong, c.longLength) << c.tempo;
    }
}

TEST(StretchEngine, ModesSetTheirFactors)
{
    StretchEngine engine(1024, 1);
    EngineSettings settings;
    // The mode overwrites the caller's settings too, so this 700 must not survive.
    settings.defaultGrainLength = 700;
    engine.ApplySettingsMode(settings);
    EXPECT_EQ(settings.defaultGrainLength, 1000);
    EXPECT_EQ(engine.slots[39].grainLength, 1000); // the template reached every slot
    engine.resampleFactor = 0.5;
    engine.grainMode = StretchEngine::kBeatSlicing;
    // Beat slicing takes the ratio as it is and resets the resample factor to 1. Grain splicing
    // would have divided by the factor and given 3.
    engine.SelectGrainLengths(settings, 1.5);
    EXPECT_EQ(engine.stretchFactor, 1.5);
    EXPECT_EQ(engine.resampleFactor, 1.0);
    engine.grainMode = StretchEngine::kGrainSplicing;
    // The slicing call above reset the factor, so it has to be set again.
    engine.resampleFactor = 0.5;
    engine.resampleOnly = 1;
    engine.SelectGrainLengths(settings, 1.5);
    EXPECT_EQ(engine.stretchFactor, 1.0);
    engine.longTransitions = 1;
    engine.sampleRate = 48000;
    engine.SelectGrainLengths(settings, 1.5);
    EXPECT_EQ(engine.grainLengthShort, 1034);
    EXPECT_EQ(engine.grainLengthLong, 1034);
}

TEST(StretchEngine, TheCorrectionKeepsTheFifoJustAboveTwiceTheLatency)
{
    // The fill counts single values and the latency stereo frames, hence twice the latency in the
    // target. The correction is the number of extra frames to ask for, and these cases never let
    // it fall below -2.
    struct Case {
        int32_t correction;
        int64_t fill;
        int32_t latency;
        int32_t expected;
    } const cases[] = {
        {5, 0, 0, 8},       // too little: three more
        {5, 211, 100, 5},   // 2h + 11: steady
        {5, 213, 100, 4},   // 2h + 13: one less
        {5, 5220, 100, -2}, // 20 above 2h + 5000: -10101, then clamped
        {-2, 11, 0, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchEngine::AdaptCorrection(c.correction, c.fill, c.latency), c.expected) << c.fill;
}

TEST(StretchEngine, AnOctaveUpAsksForTwiceTheFramesPlusTheFilterDelay)
{
    StretchEngine engine(1024, 1);
    EngineSettings settings;
    engine.ApplySettingsMode(settings);
    engine.resampleFactor = 0.5;
    engine.SelectGrainLengths(settings, 1.0);
    ASSERT_TRUE(engine.AllocBuffers(false));
    const int32_t first = engine.BeginBlock(1024, false);
    const int32_t latency = static_cast<int32_t>(64 * 0.5);
    EXPECT_EQ(engine.latency, latency);
    // 1024 output frames at factor 0.5 need 2048 input frames, and the 32 frames of filter delay
    // need another 64. With 5 spare frames the first request is 2117.
    EXPECT_EQ(first, 2048 + 2 * latency + 5);
    EXPECT_EQ(engine.stage.coefficients.firstBlock, 1);

    // Synthesized frames of a 440 Hz tone go through the stage; the blocks
    // that follow converge on the size of the block.
    std::vector<float> synthesized, out(2 * 1024);
    // Counts the frames synthesized so far, so that the tone's phase runs on across blocks of
    // varying size.
    int64_t produced = 0;
    int32_t frames = first;
    for (int block = 0; block < 40; ++block) {
        synthesized.resize(2 * static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i)
            synthesized[2 * static_cast<size_t>(i)] = synthesized[2 * static_cast<size_t>(i) + 1] = static_cast<float>(
                0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(produced + i) / 44100));
        produced += frames;
        StageBlock b;
        b.inFloat = synthesized.data();
        b.inFrames = frames;
        b.outFloat = out.data();
        b.outFrames = 1024;
        engine.FinishBlock(b);
        // The next request follows FinishBlock because it depends on what that block left in the
        // FIFO.
        frames = engine.BeginBlock(1024, false);
    }
    // The delay is paid for once, in the first request; later blocks add nothing for it.
    EXPECT_EQ(engine.latency, 0);
    // The reserve must neither run dry nor pile up: it stays between the latency term and one
    // block more, both doubled to count values.
    EXPECT_GE(engine.stage.fifo.Fill(), 2 * engine.latencyTerm);
    EXPECT_LE(engine.stage.fifo.Fill(), 2 * engine.latencyTerm + 2 * 1024);
    EXPECT_NEAR(frames, 2048, 8);
    // The last block holds 880 Hz: 1024 frames of 44.1 kHz are about 20.4 periods.
    float largestStep = 0;
    // Looks at the left channel only; both channels carry the same tone.
    for (int32_t i = 1; i < 1024; ++i)
        largestStep = std::max(largestStep,
                               std::fabs(out[2 * static_cast<size_t>(i)] - out[2 * static_cast<size_t>(i - 1)]));
    // A sine of amplitude 0.5 at 880 Hz moves at most about 0.063 per frame. With a tenth of
    // tolerance the limit is 0.069, which a jump in the signal would exceed.
    EXPECT_LT(largestStep, 0.5 * 2 * std::numbers::pi * 880 / 44100 * 1.1); // no gap or overwritten piece
    int crossings = 0;
    for (int32_t i = 1; i < 1024; ++i)
        crossings += (out[2 * static_cast<size_t>(i - 1)] < 0) != (out[2 * static_cast<size_t>(i)] < 0);
    // A sine crosses zero twice per period, so about 41 crossings are due. A tone left at 440 Hz
    // would give only half as many.
    EXPECT_NEAR(crossings, 2 * 1024 * 880.0 / 44100, 2);
}

// An offline run starts its onset detection afresh.
TEST(StretchEngine, APreparedRunStartsTheOnsetDetectorAfresh)
{
    StretchEngine engine(1024, 1);
    // Plants leftovers of an earlier run, so the zeros below can only come from PrepareRun.
    engine.onsetDetector.consumed = 5000;
    engine.onsetDetector.ringAt = 7;
    ASSERT_TRUE(engine.PrepareRun(false));
    EXPECT_EQ(engine.onsetDetector.consumed, 0);
    EXPECT_EQ(engine.onsetDetector.ringAt, 0);
}
