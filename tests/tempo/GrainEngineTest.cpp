#include "tempo/FactorCurve.h"
#include "tempo/GrainEngine.h"
#include "tempo/InputRing.h"
#include "tempo/StretchEngine.h"

#include "dsp/TimeStretchKernels.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTone = 440;
constexpr float kLevel = 0.5f;

// A stereo float tone of `frames` frames, then silence; "Data end" marks its end.
class ToneSource : public UpstreamSource {
public:
    explicit ToneSource(int32_t frames) : m_frames(frames) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>& markers) override
    {
        const int32_t frames = bytes / 8;
        auto* out = static_cast<float*>(target);
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t k = m_next + i;
            const float v = k < m_frames
                                ? static_cast<float>(kLevel * std::sin(2 * std::numbers::pi * kTone * k / kRate))
                                : 0.0f;
            out[2 * i] = out[2 * i + 1] = v;
        }
        if (m_frames >= m_next && m_frames < m_next + frames)
            markers.push_back({m_frames - m_next, "Data end", 0, -1});
        m_next += frames;
        return true;
    }

private:
    int32_t m_frames;
    int32_t m_next = 0;
};

// What the engine's ring is fed from: the source, the engine's slots and beat tables.
RingFeed FeedOf(UpstreamSource& source, StretchEngine& engine)
{
    RingFeed feed;
    feed.source = &source;
    feed.slots = &engine.slots;
    feed.beatTables = &engine.beatTables;
    return feed;
}

// The left channel of the whole input run through the engine in blocks of `block` frames.
std::vector<float> Stretch(int32_t inputFrames, double tempo, float pitch, int32_t block)
{
    ToneSource source(inputFrames);
    StretchEngine engine(1024, 4);
    EngineSettings settings;
    engine.ApplySettingsMode(settings);
    engine.resampleFactor = SemitonesToFactor(pitch);
    engine.SelectGrainLengths(settings, 1.0 / tempo);
    InputRing ring;
    EXPECT_TRUE(ring.Init(0, 1, 70000, 0));
    RingFeed feed = FeedOf(source, engine);
    feed.inverseTempo = 1.0 / tempo;
    const auto wanted = static_cast<int32_t>(inputFrames / tempo) + 20000;
    std::vector<float> out(2 * static_cast<size_t>(block)), left;
    while (static_cast<int32_t>(left.size()) < wanted) {
        EXPECT_GT(engine.ProcessBlock(out.data(), nullptr, block, ring, feed), 0);
        for (int32_t i = 0; i < block; ++i)
            left.push_back(out[2 * static_cast<size_t>(i)]);
    }
    return left;
}

int32_t SoundingLength(const std::vector<float>& samples)
{
    for (auto i = static_cast<int32_t>(samples.size()); i > 0; --i)
        if (std::fabs(samples[static_cast<size_t>(i - 1)]) > 1e-3f)
            return i;
    return 0;
}

// Frequency from the interpolated upward zero crossings of [from, to).
double Frequency(const std::vector<float>& s, int32_t from, int32_t to)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (int32_t i = from + 1; i < to; ++i) {
        const float a = s[static_cast<size_t>(i - 1)], b = s[static_cast<size_t>(i)];
        if (a < 0 && b >= 0) {
            const double at = i - 1 + a / (a - b);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0;
}

} // namespace

TEST(GrainEngine, AToneKeepsItsPitchAtAnotherTempoAndShiftsByTheSemitones)
{
    struct Case {
        double tempo;
        float pitch;
    } const cases[] = {{0.5, 0}, {1.5, 0}, {1.0, 7}, {1.0, -7}, {1.25, 7}, {1.0, 0}};
    const int32_t input = 3 * kRate;
    for (const Case& c : cases) {
        const std::vector<float> out = Stretch(input, c.tempo, c.pitch, 1024);
        const double expected = input / c.tempo;
        EXPECT_NEAR(SoundingLength(out), expected, 2000) << c.tempo << " " << c.pitch;
        const double frequency = Frequency(out, 5000, static_cast<int32_t>(expected) - 5000);
        // Within 0.1 %: a splice that lands off phase drops or repeats part of a period.
        const double wanted = kTone * std::pow(2.0, c.pitch / 12.0);
        EXPECT_NEAR(frequency, wanted, wanted * 0.001) << c.tempo << " " << c.pitch;
        float largest = 0;
        for (const float v : out)
            largest = std::max(largest, std::fabs(v));
        EXPECT_LT(largest, kLevel * 1.05f) << c.tempo << " " << c.pitch;
    }
}

TEST(GrainEngine, SmallAndLargeBlocksGiveTheSameOutput)
{
    const std::vector<float> small = Stretch(kRate, 0.8, 0, 256);
    const std::vector<float> large = Stretch(kRate, 0.8, 0, 4096);
    ASSERT_GT(SoundingLength(small), kRate);
    double largestDifference = 0;
    for (int32_t i = 0; i < SoundingLength(small); ++i)
        largestDifference = std::max(largestDifference, static_cast<double>(std::fabs(small[static_cast<size_t>(i)] -
                                                                                      large[static_cast<size_t>(i)])));
    EXPECT_LT(largestDifference, 1e-5);
}

namespace {

// Four blocks of 1024 frames of a tone under automation, with a factor
// curve that holds `value` throughout; the engine as they leave it.
void RunUnderAutomation(StretchEngine& engine, int32_t grainMode, float value)
{
    ToneSource source(kRate);
    EngineSettings settings;
    engine.ApplySettingsMode(settings);
    engine.SelectGrainLengths(settings, 1.0);
    engine.grainMode = grainMode;
    engine.automation = 1;
    FactorCurve& curve = engine.stage.curve;
    ASSERT_TRUE(curve.Alloc(20000));
    curve.active = 1;
    for (int i = 0; i < 20000; ++i)
        curve.Append(value);
    InputRing ring;
    ASSERT_TRUE(ring.Init(0, 1, 70000, 0));
    RingFeed feed = FeedOf(source, engine);
    std::vector<float> out(2 * 1024);
    for (int block = 0; block < 4; ++block)
        engine.ProcessBlock(out.data(), nullptr, 1024, ring, feed);
}

} // namespace

// Under automation the vocoder's analysis hop follows the curve's stretch,
// not the block's own factor.
TEST(GrainEngine, TheVocoderFollowsTheFactorCurveUnderAutomation)
{
    StretchEngine engine(1024, 4);
    RunUnderAutomation(engine, StretchEngine::kPhaseVocoder, 0.5f); // twice the length
    const VocoderState& state = engine.grainEngine.vocoders[0];
    EXPECT_EQ(state.geometry.analysisHop, VocoderGeometryOf(engine.grainEngine.vocoderQuality, 2.0).analysisHop);
    EXPECT_EQ(state.builtFactor, 2.0);
}

// Spliced grains under automation take the curve's stretch: at twice the
// length the input moves on by half a block per block. The first block's
// long copy comes before any spliced grain and keeps the block's factor.
TEST(GrainEngine, SplicingFollowsTheFactorCurveUnderAutomation)
{
    StretchEngine twice(1024, 4);
    RunUnderAutomation(twice, StretchEngine::kGrainSplicing, 0.5f);
    EXPECT_EQ(twice.inputPosition, 1024 + 3 * 512);
    StretchEngine same(1024, 4);
    RunUnderAutomation(same, StretchEngine::kGrainSplicing, 1.0f);
    EXPECT_EQ(same.inputPosition, 4 * 1024);
}

TEST(GrainEngine, VoicesShareTheOutputGain)
{
    struct Case {
        int32_t voiceType, voices;
        double gain;
    } const cases[] = {{0, 1, 1.0}, {1, 3, 1 / 1.8}, {6, 3, 1 / 1.8}, {7, 4, 1 / 2.4}, {8, 4, 1 / 2.4}, {9, 1, 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GrainEngine::VoicesOf(c.voiceType), c.voices) << c.voiceType;
        EXPECT_NEAR(GrainEngine::VoiceGain(c.voices), c.gain, 1e-12) << c.voiceType;
    }
    EXPECT_EQ(GrainEngine::VoiceGain(0), 1.0);
}
