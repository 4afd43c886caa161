/*
 * Learns a noise print from generated noise through the denoiser panel, then checks where the
 * print ends up and that a restore undoes later changes to it. The panel belongs to the fixture's
 * compound stage, and the tests read its results from that stage's parameter set and engine.
 */
#include "restoration/DenoiserPanel.h"

#include "CompoundStage.h"
#include "WaveProject.h"

#include "restoration/EngineBuffers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Two seconds of mono 16-bit noise, louder above the middle of the band.
std::vector<int16_t> LoudUpperNoise(int16_t amplitude)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::vector<int16_t> values(88200);
    // Subtracting half of the previous output gives a gain of about 1 / 1.5 at the lowest
    // frequencies and 2 at the highest. Values stay below twice the amplitude, so 3000 gives less
    // than 6000, which fits 16 bits.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(value(random) - (i > 0 ? values[i - 1] / 2 : 0));
    return values;
}

struct BackupFixture : ::testing::Test {
    BackupFixture() : panel(*stage.fx.GetDenoiserDialog())
    {
        AllocStreamBuffers(stage.Engine());
        // The analysis block takes the engine's FFT length when the panel is activated.
        stage.Engine().m_pAnaParams->m_nFFTLen = stage.Engine().m_pFFTParams->m_nFFTLen;
    }
    float* Print(int32_t id) const { return stage.Parameters().GetDenoiserBufferById(id, 1024); }
    CompoundStage stage;
    // Bound to an object reached through stage, so stage must be declared, and thus built, before
    // it.
    CDSP1& panel;
};

} // namespace

TEST_F(BackupFixture, ALearnedPrintReachesTheChannelsTheCurveAndAMonoStream)
{
    WaveProject wave(LoudUpperNoise(3000));
    stage.Parameters().SetDenoiserParam("strenghtdehiss", 40);
    panel.LearnNoisePrintFromProject(&wave.project);
    const CFFTMBFX& e = stage.Engine();
    ASSERT_GT(Print(11)[300], 0);
    // The mono stream's reference is the print the channels got.
    for (int i : {10, 300, 1000})
        EXPECT_FLOAT_EQ(e.m_pNoisePrint->m_afReference[i], Print(11)[i]) << i;
    const float amp = stage.Parameters().GetDenoiserParam("ampfaktor");
    // The tolerance below is half the expected value and would accept 0 for an empty print; this
    // check rules that out.
    EXPECT_GT(e.m_pSpectrum->workingCurve[300], 0);
    EXPECT_NEAR(e.m_pSpectrum->workingCurve[300], amp * Print(13)[300], 0.5f * amp * Print(13)[300]);
}

TEST_F(BackupFixture, TheBackupKeepsThePrintAndTheRangeForTheRestore)
{
    WaveProject wave(LoudUpperNoise(3000));
    panel.TakeNoisePrintBackup(&wave.project);
    CDspParameterSet& set = stage.Parameters();
    EXPECT_EQ(set.GetDenoiserParamById(40), 2048);
    EXPECT_EQ(Print(14)[200], Print(11)[200]);
    EXPECT_EQ(Print(16)[200], Print(13)[200]);
    // Saved before the overwrite, because Print returns the live buffer and not a copy.
    const float analysed = Print(13)[200], spectrumMin = set.GetDenoiserParam("SpektrMin");
    Print(13)[200] = 0;
    set.SetDenoiserParam("SpektrMin", spectrumMin + 50);
    panel.RestoreNoisePrint();
    EXPECT_EQ(Print(13)[200], analysed);
    EXPECT_EQ(set.GetDenoiserParam("SpektrMin"), spectrumMin);
}
