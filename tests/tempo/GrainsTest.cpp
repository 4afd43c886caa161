#include "tempo/GrainBuilder.h"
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

} // namespace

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
