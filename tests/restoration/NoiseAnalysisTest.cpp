#include "restoration/NoiseAnalysis.h"

#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "OwnedEngines.h"
#include "audio/VPointer.h"
#include "model/Sample.h"
#include "audio/RequesterServices.h"
#include "core/Messages.h"
#include "restoration/DspParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_shown;

// An analysis engine at an FFT length, with the messages it shows kept.
struct AnalysisFixture : ModelFixture {
    AnalysisFixture() : engine(CFFTMBFX_Create(kEngineAnalysis, 1, 0, 2048))
    {
        g_shown.clear();
        GetRequesterServices().ShowMessageText = [](const char* text) { g_shown.emplace_back(text); };
        Length(2048);
    }
    void Length(int32_t n) { engine->m_pAnaParams->m_nFFTLen = n; }
    float* Analysed() const { return engine->m_pParamSet->GetDenoiserBuffer("Analysebuffer"); }
    ~AnalysisFixture() override
    {
        for (SampleInfo* s : samples)
            DeleteSample(nullptr, s);
    }
    // A 16-bit sample in memory holding the values.
    SampleInfo* Sample(const std::vector<int16_t>& values)
    {
        NewSampleParams r;
        r.Init();
        r.nsp_Length = static_cast<int32_t>(values.size());
        r.nsp_Bits = 16;
        SampleInfo* s = CreateSample(nullptr, &r, nullptr, true);
        VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
        for (int16_t v : values)
            WriteSampleFromFloat(w, v);
        FreeVPointer(w, __FILE__, __LINE__);
        samples.push_back(s);
        return s;
    }
    // A single pass adds onto what the buffer holds (the second channel's
    // pass relies on it): each case starts from an empty buffer.
    int Analyse(SampleInfo* sample, int32_t length, int32_t stride = 1, int32_t offset = 0)
    {
        std::fill_n(Analysed(), 1024, 0.0f);
        return AnalyseNoiseSample(*engine, {sample, 0, length, stride, offset});
    }
    std::vector<SampleInfo*> samples;

    KeptServiceTables kept;
    std::unique_ptr<CFFTMBFX, EngineFree> engine;
};

std::vector<int16_t> Constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

} // namespace

TEST_F(AnalysisFixture, AShortSampleIsRepeatedAndNamed)
{
    SampleInfo* sample = Sample(Constant(2000, 100));
    EXPECT_EQ(Analyse(sample, 2000), 1);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], LoadResString(282));
    // One segment of 100 repeated: the mean bin 0 is 2048 x 100, in percent.
    EXPECT_NEAR(Analysed()[0], 2048 * 100 / 2048.0f * 100, 1e-2);
    EXPECT_EQ(Analysed()[5], 1.0f); // a constant has nothing above bin 0

    g_shown.clear();
    Length(4096);
    SampleInfo* longer = Sample(Constant(3000, 100));
    EXPECT_EQ(Analyse(longer, 3000), 1);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], LoadResString(281));
}

TEST_F(AnalysisFixture, SilenceGivesOneInEveryBin)
{
    Analysed()[1024] = -5; // past the N/2 bins: left alone
    SampleInfo* sample = Sample(Constant(8192, 0));
    EXPECT_EQ(Analyse(sample, 8192), 1);
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(Analysed()[i], 1.0f) << i;
    EXPECT_EQ(Analysed()[1024], -5.0f);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(samples[0]->si_VPointerCount, 0); // every reader gave its pointer back
}

// A sine on bin 64 at any phase: its magnitude, in percent of full scale.
TEST_F(AnalysisFixture, ASineGivesItsMagnitudeAtItsBin)
{
    std::vector<int16_t> values(4096);
    for (size_t t = 0; t < values.size(); ++t)
        values[t] = static_cast<int16_t>(
            std::lrint(1000 * std::sin(2 * M_PI * 64 * static_cast<double>(t) / 2048 + 0.7)));
    EXPECT_EQ(Analyse(Sample(values), 4096), 1);
    EXPECT_NEAR(Analysed()[64], 1000 * 2048 / 2 / 2048.0f * 100, 30);
}

// Mode 0 takes a shorter last segment only while fewer than 6 full ones fit.
TEST_F(AnalysisFixture, TheRemainderCountsOnlyAfterFewSegments)
{
    struct Case {
        int32_t full;
        float dc;
    };
    const Case cases[] = {{7, 10000.0f}, {5, 10000.0f * 5 / 6}};
    for (const Case& c : cases) {
        std::vector<int16_t> values = Constant(static_cast<size_t>(c.full) * 2048, 100);
        values.resize(values.size() + 500, 0); // a silent remainder
        SampleInfo* sample = Sample(values);
        EXPECT_EQ(Analyse(sample, static_cast<int32_t>(values.size())), 1);
        EXPECT_NEAR(Analysed()[0], c.dc, 0.5) << c.full << " full segments";
    }
}

TEST_F(AnalysisFixture, TheOddValuesOfAPairAreTheSecondChannel)
{
    std::vector<int16_t> pairs(2 * 4096);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = i % 2 ? 200 : 0;
    SampleInfo* sample = Sample(pairs);
    EXPECT_EQ(Analyse(sample, 4096, 2, 1), 1);
    EXPECT_NEAR(Analysed()[0], 200 * 100.0f, 0.5);
    EXPECT_EQ(Analyse(sample, 4096, 2, 0), 1);
    EXPECT_EQ(Analysed()[0], 1.0f);
}

TEST_F(AnalysisFixture, RefusalsReportZero)
{
    SampleInfo* sample = Sample(Constant(4096, 10));
    EXPECT_EQ(AnalyseNoiseSample(*engine, {sample, 100000, 4096, 1, 0}), 0); // no page there
    Length(8192); // half the length exceeds the print buffers
    EXPECT_EQ(Analyse(sample, 4096), 0);
}

TEST_F(AnalysisFixture, AnInteractiveAnalysisSetsTheShownRange)
{
    std::mt19937 random(4);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    std::vector<int16_t> values(8192);
    for (int16_t& v : values)
        v = static_cast<int16_t>(noise(random));
    SampleInfo* sample = Sample(values);
    engine->m_pPanelState->m_bInteractive = 1;
    engine->m_pAnaParams->m_nFilterType = 1;
    // Without a denoiser effect the range stays local: nothing to compare.
    EXPECT_EQ(Analyse(sample, 8192), 1);
    float high = 0, low = 1e9f;
    for (int32_t i = 5; i < 1024; ++i) {
        high = std::max(high, Analysed()[i]);
        low = std::min(low, Analysed()[i]);
    }
    EXPECT_GT(high, low);
}

TEST(NoiseProfile, PeaksStandAboveTheFloorBetweenThem)
{
    const int32_t N = 2048;
    std::vector<float> segment(N + 2), result(N / 2 + 1, -5.0f);
    std::mt19937 random(9);
    std::normal_distribution<float> noise(0, 1);
    for (int32_t t = 0; t < N; ++t)
        segment[static_cast<size_t>(t)] = 500 * std::sin(2 * M_PI * 200 * t / N) +
                                          500 * std::sin(2 * M_PI * 300 * t / N) +
                                          500 * std::sin(2 * M_PI * 400 * t / N) + noise(random);
    FindSpectralPeaks(segment.data(), N, result.data());
    EXPECT_GT(result[200], 0.0f);
    EXPECT_GT(result[300], 0.0f);
    EXPECT_EQ(result[250], 0.0f); // the noise between lies below twelve times the floor
    EXPECT_EQ(result[N / 2], -5.0f);
}

TEST_F(AnalysisFixture, ATonalSampleGivesAProfileAtItsLine)
{
    CFFTMBFX* e = engine.get();
    e->m_pAnaParams->m_nWindowMode = 3;
    std::vector<int16_t> values(20000);
    std::mt19937 random(2);
    std::normal_distribution<float> noise(0, 30);
    for (size_t t = 0; t < values.size(); ++t)
        values[t] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * 300 * static_cast<double>(t) / 2048) +
                                         noise(random) +
                                         3000 * std::sin(2 * M_PI * 500 * static_cast<double>(t) / 2048));
    SampleInfo* sample = Sample(values);
    std::vector<float> profile(1024, -1.0f);
    ASSERT_EQ(BuildNoiseProfile(*e, {sample, 0, 20000, 1, 0}, profile.data()), 1);
    EXPECT_EQ(e->m_pPanelState->segmentCount, 20000 * 3 / 2048 - 1);
    EXPECT_EQ(std::max_element(profile.begin() + 130, profile.end()) - profile.begin(), 300);
    EXPECT_GT(profile[500], 0.0f);
    e->m_pAnaParams->m_nWindowMode = 6; // no profile window
    EXPECT_EQ(BuildNoiseProfile(*e, {sample, 0, 20000, 1, 0}, profile.data()), 0);
}

// Two channel passes: the first sums unnormalised into a cleared buffer,
// the second adds onto it and normalises the sum over both.
TEST_F(AnalysisFixture, TwoPassesAverageBothChannels)
{
    std::vector<int16_t> pairs(2 * 8192);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = i % 2 ? 300 : 100;
    SampleInfo* sample = Sample(pairs);
    engine->m_pAnaParams->m_nShowKind = 3;
    std::fill_n(Analysed(), 1024, 50.0f);
    engine->m_pPanelState->m_bAccumulate = 1;
    EXPECT_EQ(AnalyseNoiseSample(*engine, {sample, 0, 8192, 2, 0}), 1);
    engine->m_pPanelState->m_bAccumulate = 0;
    EXPECT_EQ(AnalyseNoiseSample(*engine, {sample, 0, 8192, 2, 1}), 1);
    EXPECT_NEAR(Analysed()[0], (100 + 300) / 2 * 100.0f, 0.5);
}
