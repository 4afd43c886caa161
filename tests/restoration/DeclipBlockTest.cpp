// One buffer of the declipper effect after another: a CAEDeclipper pulls
// its input from a test source, and the block leaves the delay line
// repaired, limited, as the correction alone or as the delayed input.
#include "ClippedSignals.h"
#include "PulledSource.h"
#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DeclipBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One effect, one DeclipState and one level record serve all runs of a test, so parameters, bypass
// and meter settings carry over from one Run to the next. A test sets what it wants changed before
// Run and reads `level` after it.
class DeclipBlockTest : public testing::Test {
protected:
    // The effect pulls `signal`; returns the output of blocks of `frames`
    // frames in 16-bit units. The effect reads the delay line's length
    // ahead, so the output keeps the input's time.
    std::vector<float> Run(const std::vector<float>& signal, bool mono, bool isFloat, int32_t frames = 512)
    {
        const int stride = mono ? 1 : 2;
        source.values = signal;
        source.isFloat = isFloat;
        source.read = 0;
        const int format = (mono ? AFX_FORMAT_MONO16 : AFX_FORMAT_STEREO16) | (isFloat ? 1 : 0);
        effect->SetAudioProperty(4, format);
        effect->SetAudioProperty(5, format);
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
        EXPECT_GE(effect->GlobalPlayStart(&playSpec), 0);
        // The fill function reaches its source through `owner`, so the pointer is in place before
        // the function is registered.
        owner.data = &source;
        EXPECT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillFromSource), 0);
        EXPECT_GE(effect->LocalPlayStart(0), 0);

        context.mono = mono;
        EXPECT_TRUE(PrepareDeclipBuffers(context, frames, 600));
        // One value more than a block, which must stay as it is.
        std::vector<float> out, block(static_cast<size_t>(frames * stride) + 1, 7.0f);
        std::vector<int16_t> shorts(block.size(), 7);
        void* outputs[] = {isFloat ? static_cast<void*>(block.data()) : static_cast<void*>(shorts.data())};
        context.outputs = outputs;
        const auto total = static_cast<int32_t>(signal.size()) / stride;
        // Only whole blocks are processed, so the last may pass the end: 20000 frames in blocks of
        // 512 take 40 blocks or 20480 frames, and the resize below cuts the surplus 480.
        for (int32_t done = 0; done < total; done += frames) {
            ProcessDeclipBlock(context, isFloat, done == 0, frames);
            // Stops one short of the guard value. Float samples are scaled by 32768, so both
            // formats compare with the same signal.
            for (size_t i = 0; i + 1 < block.size(); ++i)
                out.push_back(isFloat ? block[i] * 32768 : shorts[i]);
            EXPECT_EQ(block.back(), 7.0f);
            EXPECT_EQ(shorts.back(), 7);
        }
        ReleaseDeclipBuffers(context);
        effect->LocalPlayStop();
        effect->GlobalPlayStop();
        out.resize(static_cast<size_t>(total * stride));
        return out;
    }

    void TearDown() override { effect->Release(); }

    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CAEDeclipper* effect = new CAEDeclipper(&playSpec);
    PulledSource source;
    AEOwnerData owner;
    std::unique_ptr<DeclipState> state = std::make_unique<DeclipState>();
    DeclipBuffers buffers{};
    DeclipRings rings{};
    DeclipLevelRecord level{};
    // Copies state.get() and `effect`, so it must stay declared after them: members are
    // initialised in the order of declaration.
    DeclipContext context{state.get(), &buffers, &rings, &level, 1, false, effect, nullptr};
};

// Interleaved samples in 16-bit units. i / stride is the frame, so both samples of a stereo frame
// share one time, and i % stride shifts the second channel by one radian, so swapped channels
// would show. Rounding to whole numbers lets the 16-bit and float paths carry the same values.
std::vector<float> Sine(size_t frames, int stride, double amplitude, double period)
{
    std::vector<float> v(frames * static_cast<size_t>(stride));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(std::round(amplitude * std::sin(2 * M_PI * static_cast<double>(i / stride) / period +
                                                                  static_cast<double>(i % stride))));
    return v;
}

std::vector<float> Clipped(std::vector<float> v, float level)
{
    for (float& x : v)
        x = std::clamp(x, -level, level);
    return v;
}

// Equality can be exact because the signal holds whole 16-bit values, and scaling them by 32768, a
// power of two, loses nothing in float. Blocks run from 100 frames through 2022, the kDelayFrames
// of DeclipTest.cpp, to 4096.
TEST_F(DeclipBlockTest, BypassGivesTheDelayedInput)
{
    effect->SetBypass(true);
    struct Case {
        bool mono, isFloat;
        int32_t frames;
    };
    for (const Case c : {Case{false, true, 512}, {false, false, 100}, {true, true, 2022}, {true, false, 4096}}) {
        const int stride = c.mono ? 1 : 2;
        const auto signal = Clipped(Sine(20000, stride, 20000, 97.3), 15000);
        const auto out = Run(signal, c.mono, c.isFloat, c.frames);
        SCOPED_TRACE(testing::Message() << "mono " << c.mono << " float " << c.isFloat << " frames " << c.frames);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], signal[i]) << i;
    }
}

TEST_F(DeclipBlockTest, DifferenceModeGivesTheCorrectionOnly)
{
    // 14900 is about -6.85 dB, just under the flat tops at 15000, so these count as clipped. With
    // the limiter off, the repair is the only change to the signal.
    effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, 20 * std::log10(14900.0f / 32768));
    effect->SetParameterValueById(DECLIP_LIMITER, 0);
    const auto signal = Clipped(Sine(20000, 2, 20000, 197.3), 15000);
    const auto repaired = Run(signal, false, true);
    effect->SetParameterValueById(DECLIP_DIFFERENCE, 1);
    const auto correction = Run(signal, false, true);
    // Nothing but the corrections: zero wherever the signal stayed below the level.
    size_t changed = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        // The correction is the input minus the repaired output: a top at 15000 raised to 18000
        // gives -3000.
        ASSERT_NEAR(repaired[i] + correction[i], signal[i], 0.02) << i;
        // The bound lies well under 14900 because a repair also replaces some falling samples just
        // below the level.
        if (std::fabs(signal[i]) < 12000) {
            ASSERT_EQ(correction[i], 0.0f) << i;
        }
        changed += correction[i] != 0;
    }
    // A sine of 20000 is beyond 14900 for about 46 % of the time, so one value in ten is a loose
    // lower bound.
    EXPECT_GT(changed, signal.size() / 10);
    // Quiet audio needs no correction.
    const auto quiet = Run(Sine(5000, 2, 3000, 50.1), false, true);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float x) { return x == 0; }));
}

TEST_F(DeclipBlockTest, LimiterKeepsRestoredPeaksBelowFullScale)
{
    // Peaks of 1.3 times full scale, clipped at full scale, come back above it.
    effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, -0.3f);
    // Peaks of about 42598 are cut to 32767, and -0.3 dB puts the level near 31655, below them.
    // The run without the limiter must pass 33000 first, or the bounds checked with it would hold
    // with nothing to limit.
    const auto signal = Clipped(Sine(30000, 2, 1.3 * 32768, 301.7), 32767);
    effect->SetParameterValueById(DECLIP_LIMITER, 0);
    const auto unlimited = Run(signal, false, true);
    EXPECT_GT(*std::max_element(unlimited.begin(), unlimited.end()), 33000);
    effect->SetParameterValueById(DECLIP_LIMITER, 1);
    for (bool isFloat : {true, false}) {
        const auto out = Run(signal, false, isFloat);
        EXPECT_LE(*std::max_element(out.begin(), out.end()), 32392) << isFloat;
        EXPECT_GE(*std::min_element(out.begin(), out.end()), -32392) << isFloat;
    }
}

// No parameter is set here, so the effect runs on its defaults. 29000 comes close to the peak of
// 32392 that the limiter test accepts, but stays under it.
TEST_F(DeclipBlockTest, LimiterLeavesAudioBelowTheCeilingAsItIs)
{
    for (double amplitude : {3000.0, 29000.0}) {
        const auto signal = Sine(20000, 2, amplitude, 397.1);
        const auto out = Run(signal, false, true);
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR(out[i], signal[i], 0.01) << i << " " << amplitude;
    }
}

TEST_F(DeclipBlockTest, OutputLevelScalesTheOutputAndSixteenBitsAreClamped)
{
    effect->SetParameterValueById(DECLIP_LIMITER, 0);
    effect->SetParameterValueById(DECLIP_OUTPUT_LEVEL, 6);
    const auto signal = Sine(10000, 2, 20000, 97.3);
    const auto out = Run(signal, false, false);
    // 6 dB is a factor of 1.99526: 10000 becomes 19953, while 20000 would become 39905 and stops
    // at 32767. The clamp is symmetrical, so the lowest output is -32767, not -32768. The
    // tolerance leaves one unit for rounding.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], std::clamp(std::round(signal[i] * 1.99526f), -32767.0f, 32767.0f), 1.01f) << i;
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
}

TEST_F(DeclipBlockTest, LevelRecordMetersInputOutputAndTheRemovedPart)
{
    level.levels.enabled = 1;
    // The last block of the run spans frames 19968 to 20479, of which only 32 belong to a signal
    // played once.
    source.loop = true; // the meters show the last block
    effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, 20 * std::log10(16000.0f / 32768));
    Run(Clipped(Sine(20000, 2, 24000, 211.1), 16384), false, true);
    EXPECT_NEAR(level.input, 20 * std::log10(16384.0f / 32767), 0.05);
    // The repair rises towards the original peaks.
    EXPECT_GT(level.levels.overall, level.input + 1);
    EXPECT_GT(level.clipping, -30);
    // Silence has no finite level in dB, so the three meters must show their floor of -140. The
    // record still holds the readings of the loud run, which this run has to replace.
    Run(std::vector<float>(20000), false, true);
    EXPECT_EQ(level.input, -140.0f);
    EXPECT_EQ(level.levels.overall, -140.0f);
    EXPECT_EQ(level.clipping, -140.0f);
}

// numpy clips a sweep and a music-like signal; through the effect the RMS
// error against the original is at most half the clipped one. The cubic
// overshoots full scale on the sweep's long runs, where the limiter then
// holds the level down for a while, so the sweep goes without it.
TEST_F(DeclipBlockTest, RepairsNumpyClippedAudioAsSixteenBitStereo)
{
    struct Case {
        const char* kind;
        const char* db;
        bool limiter;
    };
    for (const auto [kind, db, limiter] :
         {Case{"sweep", "-6", false}, {"sweep", "-3", false}, {"music", "-6", true}, {"music", "-3", false}}) {
        SCOPED_TRACE(testing::Message() << kind << " " << db << " limiter " << limiter);
        // A tenth of a dB under the clipping point: for -6 dB the tops lie near 16423 and the
        // level near 16235, so they are found.
        effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, std::stof(db) - 0.1f);
        effect->SetParameterValueById(DECLIP_LIMITER, limiter);
        declip_test::ExpectRepairHalvesTheError(kind, db, [&](std::vector<float> in) {
            for (float& x : in)
                x = std::round(x);
            return Run(in, false, false);
        });
    }
}

// Two channel buffers of mono data: the effect hands one stream per buffer
// and each buffer leaves with its own samples.
struct ChannelSource {
    std::vector<float> values[2]; // in 16-bit units
    bool isFloat = true;
    size_t read[2]{};
};

// `length` counts bytes per channel, so it is divided by the sample size: 2800 bytes are 700
// floats or 1400 shorts. Each channel keeps its own read position and gets zeros past its end. The
// cast to 16 bits drops fractions, which costs nothing here as Sine gives whole numbers. A return
// of 0 refuses a request that does not bring exactly two channel buffers.
int FillChannels(AEOwnerDataHolder* holder)
{
    auto* source = static_cast<ChannelSource*>(holder->ownerData->data);
    const int bytes = source->isFloat ? 4 : 2;
    if (!holder->channelBuffers || holder->channelBuffers->CountChannels() != 2)
        return 0;
    for (int ch = 0; ch < 2; ++ch) {
        auto* target = static_cast<char*>(holder->channelBuffers->GetChannel(ch, holder->length));
        if (!target)
            return 0;
        const std::vector<float>& values = source->values[ch];
        for (int32_t i = 0; i < holder->length / bytes; ++i, ++source->read[ch]) {
            const float v = source->read[ch] < values.size() ? values[source->read[ch]] : 0.0f;
            if (source->isFloat) {
                const float f = v / 32768;
                std::memcpy(target + 4 * i, &f, 4);
            } else {
                const auto s = static_cast<int16_t>(v);
                std::memcpy(target + 2 * i, &s, 2);
            }
        }
    }
    return 1;
}

TEST_F(DeclipBlockTest, EachChannelBufferGetsItsOwnStream)
{
    effect->SetParameterValueById(DECLIP_LIMITER, 0);
    // Amplitude and period both differ, so a swapped or mixed channel cannot pass the comparison.
    const std::vector<float> signals[2] = {Sine(12000, 1, 20000, 97.3), Sine(12000, 1, 9000, 31.7)};
    struct Case {
        bool isFloat, bypass;
    };
    for (const Case c : {Case{true, true}, {false, true}, {true, false}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "float " << c.isFloat << " bypass " << c.bypass);
        effect->SetBypass(c.bypass);
        ChannelSource channels;
        channels.values[0] = signals[0];
        channels.values[1] = signals[1];
        channels.isFloat = c.isFloat;
        const int format = AFX_FORMAT_MONO16 | (c.isFloat ? 1 : 0);
        effect->SetAudioProperty(4, format);
        effect->SetAudioProperty(5, format);
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
        ASSERT_GE(effect->GlobalPlayStart(&playSpec), 0);
        owner.data = &channels;
        ASSERT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillChannels), 0);
        ASSERT_GE(effect->LocalPlayStart(0), 0);
        // Each stream is mono but there are two of them, so the context gets two channels and
        // `outputs` one pointer for each. Run passes a single pointer, which is why its steps are
        // repeated here.
        context.mono = true;
        context.channels = 2;
        constexpr int32_t frames = 700;
        ASSERT_TRUE(PrepareDeclipBuffers(context, frames, 600));
        std::vector<float> floats[2];
        std::vector<int16_t> shorts[2];
        void* outputs[2];
        for (int ch = 0; ch < 2; ++ch) {
            floats[ch].resize(frames);
            shorts[ch].resize(frames);
            outputs[ch] = c.isFloat ? static_cast<void*>(floats[ch].data()) : static_cast<void*>(shorts[ch].data());
        }
        context.outputs = outputs;
        std::vector<float> out[2];
        for (int32_t done = 0; done < 12000; done += frames) {
            ProcessDeclipBlock(context, c.isFloat, done == 0, frames);
            for (int ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < frames; ++i)
                    out[ch].push_back(c.isFloat ? floats[ch][i] * 32768 : shorts[ch][i]);
        }
        ReleaseDeclipBuffers(context);
        effect->LocalPlayStop();
        effect->GlobalPlayStop();
        // Bypass must be exact. In the other cases 0.01 allows for float arithmetic, while for
        // 16-bit output, always whole numbers, it still means equality. The 18 blocks give 12600
        // frames, of which the signal's 12000 are compared.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < signals[ch].size(); ++i)
                ASSERT_NEAR(out[ch][i], signals[ch][i], c.bypass ? 0.0 : 0.01) << "channel " << ch << " at " << i;
    }
}

} // namespace
