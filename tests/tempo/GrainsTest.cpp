#include "tempo/FactorCurve.h"
#include "tempo/GrainBuilder.h"
#include "tempo/GrainStretch.h"
#include "tempo/InputRing.h"
#include "tempo/ProcessSlots.h"

#include "DiagnosticLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Upstream audio of constant level.
class LevelSource : public UpstreamSource {
public:
    explicit LevelSource(float level) : m_level(level) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
    {
        std::fill_n(static_cast<float*>(target), bytes / 4, m_level);
        return true;
    }

private:
    float m_level;
};

class GrainsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        feed.source = &level;
        ASSERT_TRUE(ring.Init(0, 1, 100000, 0));
        table.Init();
        slot.end = 1000000;
        slot.limit = 1000000;
    }
    GrainRequest Request(int32_t inStart, int32_t outStart, int32_t length, int32_t fade)
    {
        GrainRequest r;
        r.inStart = inStart;
        r.outStart = outStart;
        r.length = length;
        r.materialLength = 1000000;
        r.fadeIn = r.fadeOut = fade;
        return r;
    }

    LevelSource level{1.0f};
    RingFeed feed;
    InputRing ring;
    GrainTable table;
    GrainFades fades;
    GrainSource source{table, fades, ring, feed};
    ProcessSlot slot;
};

TEST(GrainFades, ShapesRiseAndFallOverTheirLengths)
{
    struct Case {
        int32_t shape;
        int32_t frame;
        double gain;
    } const cases[] = {{GrainFades::kLinear, 0, 0.0},
                       {GrainFades::kLinear, 150, 0.5},
                       {GrainFades::kLinear, 850, 0.5},
                       {GrainFades::kLinear, 999, 1.0 / 300},
                       {GrainFades::kLinear, 500, 1.0},
                       {GrainFades::kRaisedCosine, 0, 0.0},
                       {GrainFades::kRaisedCosine, 150, (1 - std::cos(2 * M_PI * 150 / 599.0)) / 2},
                       {GrainFades::kRaisedCosine, 999, (1 - std::cos(2 * M_PI / 599.0)) / 2}};
    for (const Case& c : cases) {
        GrainFades fades;
        fades.shape = c.shape;
        std::vector<float> grain(2 * 1000, 1.0f);
        ApplyFadesFloat(fades, grain.data(), 1000, 300, 300, 2, false);
        EXPECT_NEAR(grain[2 * static_cast<size_t>(c.frame) + 1], c.gain, 1e-6) << c.shape << " " << c.frame;
    }
    GrainFades fades;
    std::vector<int16_t> shorts(1000, 32767);
    ApplyFades16(fades, shorts.data(), 1000, 300, 300, 1, false);
    EXPECT_EQ(shorts[150], 16383); // gains in steps of 1/65536
}

TEST(GrainFades, TheAdaptiveFadeOutSimilarityCarriesIntoTheNextFadeIn)
{
    GrainFades fades;
    fades.shape = GrainFades::kAdaptive;
    fades.fadeOutCoefficient = 0.8;
    std::vector<float> grain(100, 1.0f);
    ApplyFadesFloat(fades, grain.data(), 100, 10, 10, 1, false);
    EXPECT_NEAR(grain[95], 0.5 * (0.8 * 0.5 + 1), 1e-6);
    EXPECT_NEAR(grain[5], 0.5, 1e-6); // the first fade-in had no coefficient
    EXPECT_EQ(fades.fadeInCoefficient, 0.8);
    EXPECT_EQ(fades.fadeOutCoefficient, 0);
    std::fill(grain.begin(), grain.end(), 1.0f);
    ApplyFadesFloat(fades, grain.data(), 100, 10, 10, 1, false);
    EXPECT_NEAR(grain[5], 0.5 * (0.8 * 0.5 + 1), 1e-6);
}

TEST(GrainResampling, HalfTheFactorHalvesTheGrainAtTheStereoLevel)
{
    std::vector<float> in(2 * 1000, 1.0f), out(4 * 1000 + 1000);
    EXPECT_EQ(ResampleGrainFloat(in.data(), 1000, out.data(), 0.5), 500);
    EXPECT_NEAR(out[2 * 250], 0.98f, 1e-6);
    EXPECT_EQ(ResampleGrainFloat(in.data(), 1000, out.data(), 1.0), 0);
    std::vector<int16_t> in16(2 * 10, 1000), out16(100);
    EXPECT_EQ(ResampleGrain16(in16.data(), 10, out16.data(), 2.0), 19);
    EXPECT_EQ(out16[0], 980);
    EXPECT_EQ(out16[2], 980);
}

TEST(GrainResampling, ABoundPerSampleCurveSetsTheFactorOfEveryInputFrame)
{
    FactorCurve curve;
    ASSERT_TRUE(curve.Alloc(1000));
    curve.active = 1;
    curve.perSample = 1;
    for (int i = 0; i < 1000; ++i)
        curve.Append(i < 500 ? 0.5f : 2.0f);
    std::vector<float> in(2 * 1000, 1.0f), out(4 * 1500 + 1000);
    // 500 frames at half the factor, 500 at twice it; even a factor of 1.0 follows the curve.
    EXPECT_NEAR(ResampleGrainFloat(in.data(), 1000, out.data(), 1.0, &curve), 250 + 1000, 2);
    EXPECT_EQ(curve.readAt, 0); // wrapped after the whole curve

    curve.perSample = 0; // one factor per output frame: not the grain resampler's
    EXPECT_EQ(ResampleGrainFloat(in.data(), 1000, out.data(), 0.5, &curve), 500);
}

// Stereo frames of a sine at `hz` (44.1 kHz) and the given amplitude.
template <typename Sample>
std::vector<Sample> Tone(int32_t frames, double hz, double amplitude)
{
    std::vector<Sample> out(2 * static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = static_cast<Sample>(amplitude * std::sin(2 * M_PI * hz * i / 44100));
    return out;
}

// The root mean square of the left channel over [from, from + frames).
template <typename Sample>
double Rms(const std::vector<Sample>& v, int32_t from, int32_t frames)
{
    double sum = 0;
    for (int32_t i = from; i < from + frames; ++i)
        sum += static_cast<double>(v[2 * i]) * v[2 * i];
    return std::sqrt(sum / frames);
}

// Rising zero crossings of the left channel per frame.
template <typename Sample>
double Crossings(const std::vector<Sample>& v, int32_t frames)
{
    int32_t n = 0;
    for (int32_t i = 1; i < frames; ++i)
        n += v[2 * (i - 1)] < 0 && v[2 * i] >= 0;
    return static_cast<double>(n) / frames;
}

template <typename Sample>
void ExpectStretchedTone(double factor, double amplitude)
{
    constexpr int32_t kFrames = 20000, kCrossfade = 900;
    const std::vector<Sample> in = Tone<Sample>(kFrames, 437.3, amplitude);
    std::vector<Sample> out(2 * static_cast<size_t>(kFrames * factor) + 2000);
    const int32_t made = std::is_same_v<Sample, int16_t>
                             ? StretchGrain16(kFrames, reinterpret_cast<const int16_t*>(in.data()),
                                              reinterpret_cast<int16_t*>(out.data()), factor, kCrossfade)
                             : StretchGrainFloat(kFrames, reinterpret_cast<const float*>(in.data()),
                                                 reinterpret_cast<float*>(out.data()), factor, kCrossfade);
    ASSERT_EQ(made, static_cast<int32_t>(kFrames * factor)) << factor;
    // The pitch stays: as many periods per frame as the input has.
    EXPECT_NEAR(Crossings(out, made), Crossings(in, kFrames), 0.0002) << factor;
    // Aligned segments keep the level through every crossfade.
    const double level = Rms(in, 0, kFrames);
    for (int32_t at = 0; at + 500 <= made; at += 250)
        EXPECT_NEAR(Rms(out, at, 500) / level, 1.0, 0.12) << factor << " at " << at;
}

TEST(GrainStretching, ALongGrainKeepsItsToneAndLevelAtTheNewLength)
{
    for (const double factor : {1.5, 1.13, 0.75, 0.9}) {
        ExpectStretchedTone<float>(factor, 0.5);
        ExpectStretchedTone<int16_t>(factor, 16000);
    }
}

TEST(GrainStretching, SegmentsShorterThanTwoCrossfadesAreReported)
{
    DiagnosticLog log;
    std::vector<float> in(2 * 1000, 0.5f), out(2 * 2000 + 1000);
    EXPECT_EQ(StretchGrainFloat(1000, in.data(), out.data(), 2.0, 900), 2000);
    EXPECT_TRUE(log.Has("Grainlänge zu klein"));
    // An unchanged length copies the grain.
    std::fill(out.begin(), out.end(), 0.0f);
    EXPECT_EQ(StretchGrainFloat(1000, in.data(), out.data(), 1.0005, 100), 1000);
    EXPECT_EQ(out[2 * 999 + 1], 0.5f);
}

TEST_F(GrainsTest, BuildingAGrainReadsFadesAndPlacesIt)
{
    ASSERT_EQ(BuildGrain(source, Request(0, 500, 1000, 300), slot), GrainBuilt::Made);
    const GrainRecord& grain = table[0];
    EXPECT_EQ(grain.outEnd, 1500);
    EXPECT_EQ(grain.inEnd, 1000);
    EXPECT_FLOAT_EQ(grain.SamplesFloat()[2 * 150], 0.5f);
    EXPECT_EQ(table.InUse(), 1);
    EXPECT_EQ(source.grainsMade, 1);
    GrainRequest fadeInOnly = Request(0, 0, 1000, 300);
    fadeInOnly.fadeOut = 0;
    ASSERT_EQ(BuildGrain(source, fadeInOnly, slot), GrainBuilt::Made);
    EXPECT_FLOAT_EQ(table[1].SamplesFloat()[2 * 150], 0.5f);
    EXPECT_FLOAT_EQ(table[1].SamplesFloat()[2 * 999], 1.0f);
    // A grain stretch factor lengthens the grain at its level.
    GrainRequest longer = Request(0, 0, 3000, 0);
    longer.grainStretchFactor = 2.0;
    slot.grainLength = 200;
    ASSERT_EQ(BuildGrain(source, longer, slot), GrainBuilt::Made);
    EXPECT_EQ(table[2].length, 6000);
    EXPECT_EQ(table[2].outEnd, 6000);
    EXPECT_FLOAT_EQ(table[2].SamplesFloat()[2 * 4500], 1.0f);
}

TEST_F(GrainsTest, FadesAreShortenedAndClampedToTheGrain)
{
    DiagnosticLog log;
    slot.fadeIn = 400;
    GrainRequest shortened = Request(1000, 2000, 1000, 400);
    shortened.shortenFadeIn = true;
    ASSERT_EQ(BuildGrain(source, shortened, slot), GrainBuilt::Made);
    EXPECT_EQ(table[0].inStart, 1100);
    EXPECT_EQ(table[0].outStart, 2100);
    EXPECT_EQ(table[0].readLength, 900);
    EXPECT_EQ(table[0].fadeInLength, 200);

    GrainRequest longFade = Request(0, 0, 1000, 1200);
    ASSERT_EQ(BuildGrain(source, longFade, slot), GrainBuilt::Made);
    EXPECT_EQ(table[1].fadeInLength, 1000);
    EXPECT_TRUE(log.Has("Grainlänge FadeIn geht schief"));

    EXPECT_EQ(BuildGrain(source, Request(2000000, 0, 100, 0), slot), GrainBuilt::Skipped);
    EXPECT_TRUE(log.Has("Problem Grainlänge"));
    EXPECT_EQ(table.InUse(), 2);
    EXPECT_FALSE(log.Has("PS Faktor Null"));

    // An empty grain is made and a negative one refused; a zero factor is reported.
    EXPECT_EQ(BuildGrain(source, Request(0, 0, 0, 0), slot), GrainBuilt::Made);
    EXPECT_EQ(BuildGrain(source, Request(0, 0, -1, 0), slot), GrainBuilt::OutOfMemory);
    GrainRequest zero = Request(0, 0, 100, 0);
    zero.grainResampleFactor = 0;
    EXPECT_EQ(BuildGrain(source, zero, slot), GrainBuilt::Made);
    EXPECT_TRUE(log.Has("PS Faktor Null"));
}

TEST_F(GrainsTest, ComplementaryFadesOverlapToTheUnfadedLevel)
{
    ASSERT_EQ(BuildGrain(source, Request(0, 0, 1000, 300), slot), GrainBuilt::Made);
    ASSERT_EQ(BuildGrain(source, Request(700, 700, 1000, 300), slot), GrainBuilt::Made);
    std::vector<float> out(2 * 512);
    table.WriteGrainsFloat(out.data(), 512, 1024, 2, 1.0);
    for (int32_t i = 300 - 100; i < 512; ++i)
        ASSERT_NEAR(out[2 * static_cast<size_t>(i)], 1.0f, 1e-5) << 512 + i;
    EXPECT_EQ(table.InUse(), 1); // the writer of the first grain's last frame freed it
    table.WriteGrainsFloat(out.data(), 1024, 1536, 2, 1.0);
    EXPECT_EQ(table.InUse(), 1);
    table.WriteGrainsFloat(out.data(), 1536, 2048, 2, 1.0);
    EXPECT_EQ(table.InUse(), 0);
}

TEST_F(GrainsTest, StaleGrainsAreFreedUnmixedAndShortsSaturate)
{
    level = LevelSource(30000.0f);
    InputRing ring16;
    ASSERT_TRUE(ring16.Init(InputRing::kFormat16, 1, 100000, 0));
    struct Loud : UpstreamSource {
        bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
        {
            std::fill_n(static_cast<int16_t*>(target), bytes / 2, static_cast<int16_t>(30000));
            return true;
        }
    } loud;
    RingFeed feed16;
    feed16.source = &loud;
    GrainSource source16{table, fades, ring16, feed16};
    ASSERT_EQ(BuildGrain(source16, Request(0, 0, 100, 0), slot), GrainBuilt::Made);
    ASSERT_EQ(BuildGrain(source16, Request(0, 0, 100, 0), slot), GrainBuilt::Made);
    ASSERT_EQ(BuildGrain(source16, Request(0, 5000, 100, 0), slot), GrainBuilt::Made);
    std::vector<int16_t> out(2 * 64);
    table.WriteGrains16(out.data(), 0, 64, 2, 1.0);
    EXPECT_EQ(out[0], 32767);
    table.WriteGrains16(out.data(), 4000, 4064, 2, 0.5);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(table.InUse(), 1); // the two early grains were past, the third waits
}

} // namespace
