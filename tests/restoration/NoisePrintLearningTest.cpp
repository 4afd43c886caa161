// Learning a noise print from a wave project through the analysis engine of
// a denoiser effect, as the noise prints do: the print's shape against an
// independent spectrum estimate, the length rules, and when a print is
// learned again.
#include "CompoundStage.h"
#include "KeptServiceTables.h"
#include "MemoryWaveProject.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/DspDynamicsOld.h"
#include "restoration/NoiseAnalysis.h"
#include "restoration/NoisePrintLearning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

using tev::test::RunCommand;
using tev::test::RunPythonScript;

namespace {

struct LearningFixture : ModelFixture {
    KeptServiceTables kept;
    CompoundStage stage;
    float* Print(const char* key) const { return stage.Parameters().GetDenoiserBuffer(key); }
};

std::vector<int16_t> ReadShorts(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

} // namespace

// sox's pink noise: the averaged spectrum learned from it ("Analysebuffer",
// which the panel scales into the working curve) has the shape of a Welch
// estimate within 1.5 dB from 200 Hz to 15 kHz. (The channel prints are the
// tonal profile, which takes the floor between spectral peaks away: on
// broadband noise they lie up to about 6 dB off that shape.)
TEST_F(LearningFixture, ThePrintOfPinkNoiseFollowsItsSpectrum)
{
    if (!tev::test::OnPath("sox"))
        GTEST_SKIP() << "sox is needed";
    tev::test::TempDir dir;
    const std::string raw = dir / "pink.raw";
    ASSERT_EQ(RunCommand({"sox", "-R", "-n", "-r", "44100", "-c", "1", "-e", "signed-integer", "-b", "16", "-t", "raw",
                          raw, "synth", "6", "pinknoise", "gain", "-12"})
                  .exitCode,
              0);
    WaveProject wave(ReadShorts(raw));
    {
        CDspDynamicsOld analysis(stage.Denoiser());
        analysis.StartAnalysis();
        analysis.AnalyseSample(&wave.project, 0, 2048);
    }
    const float* print = Print("Analysebuffer");
    std::ofstream(dir / "print.f32", std::ios::binary).write(reinterpret_cast<const char*>(print), 1024 * 4);
    const auto r = RunPythonScript("restoration/check_restoration.py", {"print", raw, dir / "print.f32", "44100"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::cout << r.output;
    // A mono sample's profile is its reference curve and both channels' print.
    EXPECT_GT(Print("NBQKanal1")[500], 0.0f);
    EXPECT_EQ(std::memcmp(Print("NBQKanal1"), Print("NBQKanal2"), 1024 * 4), 0);
}

TEST(NoisePrintLearning, AnalysisLengthIsTheShorterOfTheSecondsAndTheSignal)
{
    struct Case {
        double seconds;
        int32_t rate, size, length;
    };
    const Case cases[] = {
        {2.0, 44100, 200000, 176400}, {2.0, 44100, 100000, 100000}, {20.0, 44100, 200000, 200000},
        {2.0, 48000, 400000, 192000}, {0.3, 44101, 100000, 26460}, // 26460.6 truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoisePrintAnalysisLength(c.seconds, c.rate, c.size), c.length) << c.seconds << " s, " << c.size;
}

// A pass whose profile cannot be built reports 0 and leaves the print dirty
// with its old settings, so the next pass builds it; a pass with the
// settings of the last good one keeps the print.
TEST_F(LearningFixture, OnlyASuccessfulBuildMarksThePrintLearned)
{
    CDspDynamicsOld analysis(stage.Denoiser());
    analysis.StartAnalysis();
    CFFTMBFX& e = *analysis.Engine();
    WaveProject wave(std::vector<int16_t>(20000, 300));
    const NoiseRange range{wave.sample, 0, 20000};
    std::vector<float> target(1024, 7.0f);
    e.m_pAnaParams->m_nFFTLen = 2048;
    e.m_pAnaParams->m_nWindowMode = 7; // no profile window
    UpdateNoisePrintDirty(e);
    EXPECT_EQ(RunNoisePrintPass(e, range, target.data()), 0);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnFFTLen, 0);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnWindow, 0);
    EXPECT_EQ(target[5], 0.0f); // cleared before the build
    UpdateNoisePrintDirty(e);
    EXPECT_EQ(e.m_pNoisePrint->m_bDirty, 1);

    e.m_pAnaParams->m_nWindowMode = 3;
    e.m_pNoisePrint->m_nSelectedSample = 4;
    EXPECT_EQ(RunNoisePrintPass(e, range, target.data()), 1);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnFFTLen, 2048);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnWindow, 3);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnWindow2, 3);
    EXPECT_EQ(e.m_pNoisePrint->m_nLearnedSample, 4);
    UpdateNoisePrintDirty(e);
    EXPECT_EQ(e.m_pNoisePrint->m_bDirty, 0);
    std::fill(target.begin(), target.end(), 7.0f);
    EXPECT_EQ(RunNoisePrintPass(e, range, target.data()), 1);
    EXPECT_EQ(target[5], 7.0f);
    // Another noise sample chosen: learned again.
    e.m_pNoisePrint->m_nSelectedSample = 5;
    UpdateNoisePrintDirty(e);
    EXPECT_EQ(e.m_pNoisePrint->m_bDirty, 1);
}

// Noise of 3000 on the left and of 300 on the right.
std::vector<int16_t> Noise(size_t count, int amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::vector<int16_t> values(count);
    for (int16_t& v : values)
        v = static_cast<int16_t>(value(random));
    return values;
}

// The two channels of an interleaved sample, or of a left and a right
// sample, each get their print and their averaged spectrum, and the
// reference curve is the mean of the prints. Without a project nothing is
// learned.
TEST_F(LearningFixture, EachChannelLearnsItsPrint)
{
    const std::vector<int16_t> left = Noise(20000, 3000, 3), right = Noise(20000, 300, 4);
    std::vector<int16_t> interleaved;
    for (size_t i = 0; i < left.size(); ++i)
        interleaved.insert(interleaved.end(), {left[i], right[i]});
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "two samples" : "interleaved");
        WaveProject wave(split ? left : interleaved, split ? 1 : 2);
        if (split)
            wave.AddSample(right);
        float* analysed = Print("Analysebuffer");
        std::fill_n(analysed, 1024, 0.0f);
        CDspDynamicsOld analysis(stage.Denoiser());
        analysis.StartAnalysis();
        analysis.AnalyseSample(&wave.project, 0, 2048);
        const float l = Print("NBQKanal1")[500], r = Print("NBQKanal2")[500];
        EXPECT_GT(l, 5 * r);
        EXPECT_GT(r, 0.0f);
        EXPECT_FLOAT_EQ(analysis.Engine()->m_pNoisePrint->m_afReference[500], 0.5f * (l + r));
        // Both channels in the averaged spectrum (halved, as a mono sample's
        // is): the left's part and the right's tenth of it.
        const float both = analysed[500];
        WaveProject leftOnly(left);
        std::fill_n(analysed, 1024, 0.0f);
        CDspDynamicsOld single(stage.Denoiser());
        single.StartAnalysis();
        single.AnalyseSample(&leftOnly.project, 0, 2048);
        EXPECT_GT(both, analysed[500] * 1.05f);
        EXPECT_LT(both, analysed[500] * 1.2f);

        // A first pass that fails leaves the second channel's print alone.
        std::fill_n(Print("NBQKanal2"), 1024, 5.0f);
        analysis.Engine()->m_pAnaParams->m_nWindowMode = 7; // no profile window
        LearnNoisePrintChannels(*analysis.Engine(), &wave.project, &wave.project);
        EXPECT_EQ(Print("NBQKanal2")[500], 5.0f);

        std::fill_n(Print("NBQKanal1"), 1024, 9.0f);
        LearnNoisePrint(*analysis.Engine(), nullptr, &wave.project, 2.0, 0);
        LearnNoisePrint(*analysis.Engine(), &wave.project, nullptr, 2.0, 0);
        EXPECT_EQ(Print("NBQKanal1")[500], 9.0f);
    }
}

// The learned stretch is counted in the project's rate: two seconds of a
// 22050 Hz project end where the loud part of its sample begins, even
// though the sample itself claims 44100 Hz.
TEST_F(LearningFixture, TheLearnedStretchCountsInTheProjectRate)
{
    std::vector<int16_t> values(2 * 88200, 0);
    for (size_t i = 88200; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(i % 7 < 3 ? 20000 : -20000);
    WaveProject wave(values);
    wave.project.pi_Periods = 22050;
    CDspDynamicsOld analysis(stage.Denoiser());
    analysis.StartAnalysis();
    analysis.AnalyseSample(&wave.project, 0, 2048);
    EXPECT_EQ(analysis.Engine()->m_pFilterView->m_nSampleRate, 22050);
    const float* analysed = Print("Analysebuffer");
    EXPECT_EQ(*std::max_element(analysed, analysed + 1024), 1.0f); // silence only
}

// The mean of the channel prints and the clearing take N/2 values.
TEST_F(LearningFixture, ChannelPrintsAverageIntoTheReference)
{
    CDspDynamicsOld analysis(stage.Denoiser());
    CFFTMBFX& e = *analysis.Engine();
    std::fill_n(Print("NBQKanal1"), 2049, 2.0f);
    std::fill_n(Print("NBQKanal2"), 2049, 6.0f);
    AverageNoisePrintChannels(e);
    EXPECT_EQ(e.m_pNoisePrint->m_afReference[0], 4.0f);
    EXPECT_EQ(e.m_pNoisePrint->m_afReference[1023], 4.0f);
    EXPECT_EQ(e.m_pNoisePrint->m_afReference[1024], 0.0f);
    ClearHalfSpectrum(e, Print("NBQKanal1"));
    EXPECT_EQ(Print("NBQKanal1")[1023], 0.0f);
    EXPECT_EQ(Print("NBQKanal1")[1024], 2.0f);
    e.m_pFFTParams->m_nFFTLen = 2; // the smallest transform: one value
    ClearHalfSpectrum(e, Print("NBQKanal2"));
    EXPECT_EQ(Print("NBQKanal2")[0], 0.0f);
    EXPECT_EQ(Print("NBQKanal2")[1], 6.0f);
}

// The panel turns "Analysebuffer" into the working curve by "ampfaktor".
TEST_F(LearningFixture, ThePanelScalesTheAnalysedSpectrumIntoTheCurve)
{
    CFFTMBFX& e = stage.Engine();
    ASSERT_NE(e.m_pDenoiserDlg, nullptr);
    EXPECT_EQ(e.m_pDenoiserDlg->m_pEngine, &e);
    e.m_pAnaParams->m_nFFTLen = 2048;
    AllocArray(e.m_pSpectrum->workingCurve, 2048);
    float* analysed = Print("Analysebuffer");
    for (int i = 0; i < 1024; ++i)
        analysed[i] = static_cast<float>(i);
    for (float a : {2.0f, 0.0f}) {
        stage.Denoiser()->SetParameterValueById(0, a);
        e.m_pCallInfo->m_nSmoothWidth = 0;
        e.m_pDenoiserDlg->ApplyAmpFaktorToCurve();
        EXPECT_EQ(e.m_pSpectrum->workingCurve[1023], a * 1023) << a;
        EXPECT_EQ(e.m_pSpectrum->workingCurve[1], a) << a;
    }
    // The smoothing width spreads a lone peak over its block.
    std::fill_n(analysed, 1024, 0.0f);
    analysed[500] = 100.0f; // above the lowest bins, which stay as they are
    stage.Denoiser()->SetParameterValueById(0, 1.0f);
    e.m_pCallInfo->m_nSmoothWidth = 4;
    e.m_pDenoiserDlg->ApplyAmpFaktorToCurve();
    EXPECT_LT(e.m_pSpectrum->workingCurve[500], 100.0f);
    EXPECT_GT(e.m_pSpectrum->workingCurve[500], 0.0f);
    // A missing "Analysebuffer" leaves the curve as it was.
    e.m_pAnaParams->m_nFFTLen = 8192;
    e.m_pSpectrum->workingCurve[7] = 3.0f;
    e.m_pDenoiserDlg->ApplyAmpFaktorToCurve();
    EXPECT_EQ(e.m_pSpectrum->workingCurve[7], 3.0f);
}

// The panel owns its temporary noise sample and frees it once.
TEST_F(LearningFixture, ThePanelFreesItsTemporaryNoiseSampleOnce)
{
    CDSP1& panel = *stage.Engine().m_pDenoiserDlg;
    panel.m_pTempNoiseSample = CreateMemoryWaveProject("NoiseSample", 1000);
    ASSERT_TRUE(panel.m_pTempNoiseSample);
    ASSERT_EQ(SampleBase->sb_ProjektCount, 1);
    panel.ReleaseTempNoiseSample();
    EXPECT_EQ(panel.m_pTempNoiseSample, nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
    panel.ReleaseTempNoiseSample();
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}
