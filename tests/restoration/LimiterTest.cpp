#include "restoration/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kCeiling = 32392.0f; // -0.1 dB of 32767, rounded up

struct Limited {
    std::vector<float> output;
    DynamicsRecord record;
};

// Runs the signal through the declipper's limiter in blocks of `block`
// values, reading from a delay line of `delay` samples that wraps every
// `ringLength` values.
Limited Limit(const std::vector<float>& signal, bool mono, int32_t delay = 600, int32_t block = 512,
              int32_t ringLength = 4000, int32_t rate = 44100)
{
    Limited r{};
    ConfigureDeclipLimiter(r.record, rate);
    std::vector<float> ring(static_cast<size_t>(ringLength)), ceiling(2048), out(static_cast<size_t>(block));
    const auto at = [&](size_t i) { return i < signal.size() ? signal[i] : 0.0f; };
    // The ring holds every sample from the block start to the end of the look-ahead.
    size_t written = 0;
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(block)) {
        for (; written < start + static_cast<size_t>(block) + 1200; ++written)
            ring[written % ring.size()] = at(written);
        DelayLine line{};
        line.base[0] = ring.data();
        line.current[0] = ring.data() + start % ring.size();
        line.length = ringLength;
        line.delay = delay;
        float* outputs[] = {out.data()};
        float* ceilings[] = {ceiling.data()};
        DynamicsProcess(r.record, outputs, block, 1, 600, mono, line, ceilings, rate);
        r.output.insert(r.output.end(), out.begin(), out.end());
    }
    r.output.resize(signal.size());
    return r;
}

float Peak(const std::vector<float>& v)
{
    float p = 0;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

std::vector<float> Sine(size_t n, float amplitude, double period)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * static_cast<double>(i) / period));
    return v;
}

TEST(Limiter, SetUpDerivesTheDeclipperCoefficientsAndTable)
{
    DynamicsRecord r{};
    ConfigureDeclipLimiter(r, 44100);
    EXPECT_EQ(r.leadSamples, 661);
    EXPECT_EQ(r.decimation, 8);
    EXPECT_NEAR(r.attackCoef, 8.8 / 88200 / std::log(1.015), 1e-9);
    EXPECT_NEAR(r.releaseCoef, 8.8 / 88200 / std::log(1.03), 1e-9);
    EXPECT_NEAR(r.correctionRiseCoef, 0.1 * 8.8 / 88200 / std::log(1.03), 1e-10);
    EXPECT_NEAR(r.correctionFallCoef, 0.04, 1e-7);
    EXPECT_NEAR(r.gainRiseCoef, 2.2 / 44100 * 8 / std::log(1.015), 1e-9);
    EXPECT_NEAR(r.gainFallCoef, 2.2 / 44100 * 8 / std::log(1.03), 1e-9);
    EXPECT_NEAR(r.gainTable[0], 0.98855, 1e-5);
    EXPECT_EQ(r.gainTable[1], 1.0f);
    EXPECT_EQ(r.gainTable[255], 1.0f);
    EXPECT_TRUE(std::equal(std::begin(r.gainTable), std::end(r.gainTable), r.gainTableCopy));
    const float points[6] = {0, 0, 0, 0, -0.1f, -0.1f};
    EXPECT_TRUE(std::equal(std::begin(points), std::end(points), r.curvePoints));
    EXPECT_EQ(r.floorLevel, -80.0f);
    EXPECT_EQ(r.ceilingLevel, -0.1f);
    EXPECT_NEAR(r.channels[0].heldPeak, 32391.9f, 0.1);
    EXPECT_EQ(r.firstBlock, -1.0f);

    ConfigureDeclipLimiter(r, 48000);
    EXPECT_EQ(r.leadSamples, 720);
    EXPECT_NEAR(r.correctionFallCoef, 0.04 * 44100 / 48000, 1e-7);
}

TEST(Limiter, TimesSelectTheDecimationAndTheRiseCoefficient)
{
    struct Case {
        float attack, release;
        int32_t decimation;
        double riseLog; // the logarithm the rise coefficient divides by
    };
    const Case cases[] = {
        {15, 30, 8, std::log(1.03)},     {1.5f, 30, 2, std::log(1.03)}, {2, 30, 8, std::log(1.03)},
        {30, 1.5f, 2, std::log(1.0015)}, {40, 40, 16, std::log(1.04)},  {40, 39, 8, std::log(1.039)},
        {39, 40, 8, std::log(1.04)},     {15, 1, 2, std::log(1.001)},   {15, 0.5f, 2, std::log(1.001)},
    };
    for (const Case& c : cases) {
        DynamicsRecord r{};
        r.attack = c.attack;
        r.release = c.release;
        DynamicsSetUp(r, 44100);
        EXPECT_EQ(r.decimation, c.decimation) << c.attack << " " << c.release;
        EXPECT_NEAR(r.correctionRiseCoef, 0.1 * 8.8 / 88200 / c.riseLog, 1e-9) << c.attack << " " << c.release;
    }
}

TEST(Limiter, GateMakeupAndCeilingShapeTheTable)
{
    struct Case {
        float gate, makeup, ceiling;
        int firstZero; // 256: none
        float entry0, entry1, entry200;
    };
    const Case cases[] = {
        {-100, 0, -0.1f, 256, 0.98855f, 1.0f, 1.0f},
        {-60, 0, -0.1f, 150, 0.98855f, 1.0f, 0.0f},
        {-100, 6, -0.1f, 256, 0.98855f, 1.03514f, 1.99526f}, // entries 0 to 15 reach the ceiling
        {-100, 0, -1.0f, 256, 0.89125f, 0.93325f, 1.0f},     // entries 0 to 2 reach the ceiling
    };
    for (const Case& c : cases) {
        DynamicsRecord r{};
        r.attack = 15;
        r.release = 30;
        r.gateLevel = c.gate;
        r.makeup = c.makeup;
        r.ceiling = c.ceiling;
        DynamicsSetUp(r, 44100);
        SCOPED_TRACE(testing::Message() << "gate " << c.gate << " makeup " << c.makeup << " ceiling " << c.ceiling);
        EXPECT_NEAR(r.gainTable[0], c.entry0, 1e-4);
        EXPECT_NEAR(r.gainTable[1], c.entry1, 1e-4);
        EXPECT_NEAR(r.gainTable[200], c.entry200, 1e-4);
        const auto zero = std::find(std::begin(r.gainTable), std::end(r.gainTable), 0.0f);
        EXPECT_EQ(zero - std::begin(r.gainTable), c.firstZero);
    }
}

TEST(Limiter, FullScaleAndLouderSinesNeverPassTheCeiling)
{
    for (bool mono : {true, false})
        for (float amplitude : {32767.0f, 48000.0f}) {
            const auto out = Limit(Sine(44100, amplitude, 100.3), mono).output;
            SCOPED_TRACE(testing::Message() << "mono " << mono << " amplitude " << amplitude);
            EXPECT_LE(Peak(out), kCeiling);
            // Limited, not muted: the peaks stay close to the ceiling.
            EXPECT_GT(Peak({out.begin() + 22050, out.end()}), 0.9f * kCeiling);
        }
}

TEST(Limiter, QuietSignalAndSilenceComeOutUnchanged)
{
    const auto quiet = Sine(20000, 3000, 77.7);
    const auto out = Limit(quiet, true).output;
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_NEAR(out[i], quiet[i], 0.01f) << i;
    const auto silent = Limit(std::vector<float>(5000), false).output;
    EXPECT_EQ(Peak(silent), 0.0f);
}

// A level of 10000 with one spike of 40000 at 3000: the correction starts
// to fall `lookahead` samples before the spike reaches the output, falls
// towards 32392 / 40000 while the peak is held and then rises slowly.
struct SpikeCase {
    bool mono;
    int32_t delay;
    int lookahead; // values
};

class LimiterSpike : public testing::TestWithParam<SpikeCase> {};

TEST_P(LimiterSpike, ShowsTheLookAheadRamp)
{
    const SpikeCase c = GetParam();
    constexpr int kSpike = 3000;
    std::vector<float> signal(8000, 10000.0f);
    signal[kSpike] = 40000;
    const auto out = Limit(signal, c.mono, c.delay).output;
    const int first = kSpike - c.lookahead;
    for (int i = 100; i < first; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], 10000, 1) << i;
    for (int i = first; i < kSpike; ++i)
        ASSERT_LT(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)] - 1) << i;
    EXPECT_NEAR(out[kSpike], kCeiling, 0.5);
    const float after = out[kSpike + 1];
    EXPECT_GT(after, 0.81f * 10000);
    EXPECT_LT(after, 0.9f * 10000);
    for (size_t i = kSpike + 2; i < kSpike + 3000; ++i)
        ASSERT_GE(out[i], out[i - 1]) << i;
    EXPECT_GT(out[kSpike + 3000], after + 100);
    EXPECT_LT(out.back(), 10000);
}

INSTANTIATE_TEST_SUITE_P(Delays, LimiterSpike,
                         testing::Values(SpikeCase{true, 600, 50}, SpikeCase{false, 600, 100},
                                         // Not enough delay: the lead goes first, then the look-ahead.
                                         SpikeCase{true, 60, 50}, SpikeCase{true, 30, 30}),
                         // Named by its fields: the bytes of the struct hold padding.
                         [](const testing::TestParamInfo<SpikeCase>& info) {
                             return (info.param.mono ? "Mono" : "Stereo") + std::to_string(info.param.delay);
                         });

// Once the peak's hold ends, the correction closes a tenth of the rise
// coefficient of what is left to 1 with every sample: the recovery speed.
TEST(Limiter, AfterThePeakTheCorrectionRecoversAtATenthOfTheRiseCoefficient)
{
    constexpr size_t kSpike = 3000, kFrom = kSpike + 500, kSpan = 2000;
    std::vector<float> signal(8000, 10000.0f);
    signal[kSpike] = 40000;
    const Limited limited = Limit(signal, true);
    const double left = 1 - limited.output[kFrom] / 10000.0, later = 1 - limited.output[kFrom + kSpan] / 10000.0;
    ASSERT_GT(left, 0.1);
    EXPECT_NEAR(later / left, std::pow(1 - 0.1 * limited.record.correctionRiseCoef, kSpan), 1e-3);
}

TEST(Limiter, PeakInTheFirstLookAheadIsCorrectedFromTheStart)
{
    std::vector<float> signal(2000, 10000.0f);
    signal[20] = 40000;
    const auto out = Limit(signal, true).output;
    EXPECT_LT(out[5], out[0]);
    EXPECT_LT(out[19], 0.9f * 10000);
    EXPECT_NEAR(out[20], kCeiling, 0.5);
}

TEST(Limiter, LoudLevelLowersTheTableGain)
{
    // Well before the end, where the look-ahead sees silence.
    const auto out = Limit(std::vector<float>(30000, 32700.0f), true).output;
    // The correction of the first peaks still recovers, by less than 1 %.
    EXPECT_LT(out[20000], 32700 * 0.98855f);
    EXPECT_GT(out[20000], 0.99f * 32700 * 0.98855f);
}

// One mono block of `samples` samples from the start of a delay line of
// 4000 samples that all hold `level`; without `level`, no delay line.
std::vector<float> OneBlock(DynamicsRecord& r, size_t samples, const float* level)
{
    std::vector<float> ring(4000, level ? *level : 0.0f), out(samples, 7.0f), ceiling(200);
    DelayLine line{};
    line.base[0] = ring.data();
    line.current[0] = level ? ring.data() : nullptr;
    line.length = 4000;
    line.delay = 600;
    float* outputs[] = {out.data()};
    float* ceilings[] = {ceiling.data()};
    DynamicsProcess(r, outputs, static_cast<int32_t>(samples), 1, 600, true, line, ceilings, 44100);
    return out;
}

// The envelope rises with the attack coefficient and falls with the release
// one, whichever of the two times is the shorter.
TEST(Limiter, EnvelopeRisesWithTheAttackAndFallsWithTheRelease)
{
    struct Case {
        float attack, release;
        float start; // the envelope before the block, 1.0 full scale
    };
    const Case cases[] = {{15, 30, 0.0f}, {15, 30, 1.0f}, {40, 10, 0.0f}, {40, 10, 1.0f}};
    for (const Case& c : cases) {
        DynamicsRecord r{};
        r.attack = c.attack;
        r.release = c.release;
        r.ceiling = -0.1f;
        DynamicsSetUp(r, 44100);
        DynamicsReset(r);
        r.flags = 0;
        r.firstBlock = 0;
        r.envelope = c.start;
        const float level = 16384;
        OneBlock(r, 400, &level);
        const double a = level / 32767.0, coef = c.start < a ? r.attackCoef : r.releaseCoef;
        EXPECT_NEAR(r.envelope, a + (c.start - a) * std::pow(1 - coef, 400), 1e-4)
            << c.attack << " " << c.release << " from " << c.start;
    }
}

TEST(Limiter, GainFallsTowardsARepeatedTableGainWithTheFallCoefficient)
{
    // Primed and at full level: every update reads the same entry 0.
    DynamicsRecord r{};
    ConfigureDeclipLimiter(r, 44100);
    r.flags = 0;
    r.firstBlock = 0;
    r.envelope = 1;
    r.smoothedGain = 1;
    r.lastTableGain = r.gainTable[0];
    const float level = 32767;
    const auto out = OneBlock(r, 90, &level);
    // Ten updates in 90 samples.
    const double g = r.gainTable[0], expected = g + (1 - g) * std::pow(1 - r.gainFallCoef, 10);
    EXPECT_NEAR(r.smoothedGain, expected, 1e-6);
    EXPECT_NEAR(out.back(), 32767 * expected, 0.05);
}

TEST(Limiter, FirstBlockPrimesTheEnvelopeAndTheGainOverTheSamplesAhead)
{
    DynamicsRecord r{};
    ConfigureDeclipLimiter(r, 44100);
    r.flags = 0;
    const float level = 32700;
    const auto out = OneBlock(r, 1, &level);
    // 600 samples of the delay line at almost full scale went through the
    // detector before the first output: its table gain is already below 1.
    EXPECT_EQ(r.firstBlock, 0.0f);
    EXPECT_GT(r.envelope, 0.95f);
    EXPECT_LT(out[0], 0.999f * level);
}

TEST(Limiter, WithoutCeilingStageTheTableGainAloneApplies)
{
    DynamicsRecord r{};
    ConfigureDeclipLimiter(r, 44100);
    r.flags = 0;
    const float level = 48000;
    const auto out = OneBlock(r, 200, &level);
    EXPECT_GT(out.back(), 40000); // nothing brings it to the ceiling yet
    EXPECT_LT(out.back(), 48000);
}

TEST(Limiter, ChannelWithoutDelayLineLeavesEverythingAsItWas)
{
    DynamicsRecord r{};
    ConfigureDeclipLimiter(r, 44100);
    const auto out = OneBlock(r, 100, nullptr);
    EXPECT_EQ(r.firstBlock, -1.0f);
    EXPECT_EQ(out[0], 7.0f);
}

} // namespace

// The table's index against the logarithm: every level within 4096 steps
// of each place the index changes, every 997th level of the whole range,
// and the levels outside it.
TEST(Limiter, LevelIndexFromItsTableEqualsTheLogarithm)
{
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    std::vector<uint32_t> levels;
    for (int i = 0; i <= 256; ++i) {
        const uint32_t step = bits(static_cast<float>(std::pow(10.0, -i / 50.0)));
        for (uint32_t b = step - 4096; b <= step + 4096; ++b)
            levels.push_back(b);
    }
    for (uint32_t b = bits(0x1p-18f); b <= bits(1.5f); b += 997)
        levels.push_back(b);
    int wrong = 0;
    for (const uint32_t b : levels) {
        const float level = std::bit_cast<float>(b);
        wrong += LimiterLevelIndex(level) != LimiterLevelIndexByLog(level);
    }
    EXPECT_EQ(wrong, 0);
    const float outside[] = {0.0f, -0.0f, -1.0f, 1e-45f, 0x1p-17f, 1.0f, 1e30f, INFINITY, NAN};
    for (const float level : outside)
        EXPECT_EQ(LimiterLevelIndex(level), LimiterLevelIndexByLog(level)) << level;
    EXPECT_EQ(LimiterLevelIndex(0.5f), 15);
    EXPECT_EQ(LimiterLevelIndex(0.0f), 255);
}
