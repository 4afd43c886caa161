/*
 * Runs filter presets through saving, loading and deleting on a compound's engine. A preset is a
 * pair of files: an ini with the settings (.frf) and the raw floats of the curve or, for a clone,
 * of the analysed spectrum (.frfx, the same path with an x added). Loading reads the settings and
 * curve back through the parameter set and then applies the level. Where a user would be asked,
 * the tests put their own functions into the requester table.
 */
#include "restoration/FilterPresets.h"

#include "CompoundStage.h"

#include "audio/RequesterServices.h"
#include "core/StringTable.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The engine of a compound with its FFT filter driving it and asking (as
// its preset commands do), and a folder for the preset pairs.
struct PresetFixture : ::testing::Test {
    PresetFixture()
    {
        Engine().m_pStatus->bFilterMode = 1;
        // The denoiser owns the set in this kind of compound, so the filter is made the owner by
        // hand.
        Set().SetOwnerEffect(stage.Filter());
    }
    CFFTMBFX& Engine() const { return stage.Engine(); }
    CDspParameterSet& Set() const { return stage.Parameters(); }
    float* Buffer(int32_t id) const { return Set().GetFilterBufferById(id, 2048); }
    // Saves into the folder under name; the buffer receives the path written.
    std::string Save(const std::string& name, bool clone = false)
    {
        // SaveFilterPreset writes the final path back into its argument, so it needs a full-size
        // writable buffer and not the string's own characters.
        char path[MAX_PATH];
        std::strcpy(path, (folder / name).c_str());
        // EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(SaveFilterPreset(Engine(), path, clone));
        return path;
    }
    std::string Read(const std::string& frf) const
    {
        // A separate script reads the pair, so an error shared by the saving and loading code
        // cannot cancel itself out.
        const auto r = tev::test::RunPythonScript("restoration/check_preset.py", {frf});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    tev::test::TempDir folder;
    CompoundStage stage;
};

} // namespace

TEST_F(PresetFixture, SavingWritesTheIniAndTheCurveThatIndependentReadersRead)
{
    // The ramp makes each point distinct: point 512 is 0.25 + 512 / 1024 = 0.75. All 2048 points
    // are filled, but the file takes the first 1024, which are the 4096 bytes expected below.
    for (int i = 0; i < 2048; ++i)
        Buffer(10)[i] = 0.25f + float(i) / 1024;
    Set().SetFilterParamById(1, 12.5f, false);
    // The zoom is kept as a whole number and cut, not rounded, so ZoomX reads 69.
    Set().SetFilterParamById(19, 69.9f, false);
    Set().SetFilterParamById(20, 2, false);
    const std::string path = Save("Bright.txt");
    EXPECT_EQ(path, folder / "Bright.frf");
    EXPECT_EQ(Read(path),
              "UserSaved=1\nSpectralSim=0\nMix=12.500000\nMixold=20.000000\nLevelFigure=0.000000\n"
              "Vol2old=0.000000\nBypFilter=1\nScrollY=0\nScrollX=0\nScrollYFilter=714\nZoomX=69\n"
              "Resolution=2048\nDrawmode=2\nShowNotes=1\nFreq_lin_vs_log=2\ndB_lin_vs_log=2\n"
              "curvebytes=4096\ncurve[0]=0.25\ncurve[1]=0.250977\ncurve[512]=0.75\ncurve[1023]=1.24902\n");
}

TEST_F(PresetFixture, LoadingTakesTheCurveBackAndAShortCurveLeavesOneBehind)
{
    for (int i = 0; i < 2048; ++i)
        Buffer(10)[i] = 0.5f;
    Set().SetFilterParamById(20, 2, false);
    const std::string path = Save("Flat");
    Buffer(10)[3] = 7;
    Set().SetFilterParamById(20, 1, false);
    ASSERT_TRUE(LoadFilterPreset(Engine(), path.c_str()));
    EXPECT_EQ(Buffer(10)[3], 0.5f);
    EXPECT_EQ(Set().GetFilterParamById(20), 2);
    EXPECT_EQ(Engine().m_pFFTParams->m_bSpectralSim, 0);
    // 400 bytes are 100 floats: points 0 to 99 come from the file, and from 100 on the curve is
    // set to the neutral 1.0.
    std::filesystem::resize_file(path + "x", 400);
    ASSERT_TRUE(LoadFilterPreset(Engine(), path.c_str()));
    EXPECT_EQ(Buffer(10)[99], 0.5f);
    EXPECT_EQ(Buffer(10)[100], 1.0f);
    EXPECT_EQ(Buffer(10)[2047], 1.0f);
}

TEST_F(PresetFixture, AMissingCurveKeepsTheCurveAndStillLoadsTheSettings)
{
    Buffer(10)[5] = 3;
    Buffer(10)[6] = 1;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // load opens it. No Old.frfx is made, which is the case under test.
    std::ofstream(folder / "Old.frf") << "[FFT-Filter-Parameter]\nMix=7.5\nZoomX=5\nScrollX=7\nRange=3\n";
    ASSERT_TRUE(LoadFilterPreset(Engine(), (folder / "Old.frf").c_str()));
    // The level settings apply over the curve, but it was not reset to 1.0.
    EXPECT_GT(Buffer(10)[5], Buffer(10)[6]);
    EXPECT_EQ(Set().GetFilterParamById(1), 7.5f);
    EXPECT_EQ(Set().GetFilterParamById(19), 26); // the range overrides both
    EXPECT_EQ(Set().GetFilterParamById(16), 1000);
    // Loading refuses a missing path at once, unlike saving, which asks the user for one.
    EXPECT_FALSE(LoadFilterPreset(Engine(), nullptr));
    EXPECT_FALSE(LoadFilterPreset(Engine(), ""));
}

// The preset's level applies over the curve the engine keeps: +6 dB over a
// last gain of 1 doubles it (10^0.3).
TEST_F(PresetFixture, ThePresetsLevelScalesTheCurve)
{
    // Vol2old is the gain the curve is taken to carry already. It is given as 1 so that the scale
    // is 10^0.3 / 1, and 0.5 ends near 0.998.
    std::ofstream(folder / "Loud.frf") << "[FFT-Filter-Parameter]\nLevelFigure=6\nVol2old=1\n";
    for (int i = 0; i < 2048; ++i)
        Buffer(10)[i] = 0.5f;
    ASSERT_TRUE(LoadFilterPreset(Engine(), (folder / "Loud.frf").c_str()));
    EXPECT_NEAR(Buffer(10)[100], 0.5f * std::pow(10.0f, 0.3f), 1e-5f);
    EXPECT_NEAR(Set().GetFilterParamById(9), std::pow(10.0f, 0.3f), 1e-5f) << "the gain now applied";
}

TEST_F(PresetFixture, APresetWithAValueItsParameterCannotHoldIsRefusedWhole)
{
    // 2147483520 is the largest float below 2^31; 2147483647 becomes 2^31.
    std::ofstream(folder / "Edge.frf") << "[FFT-Filter-Parameter]\nScrollY=2147483520\n";
    ASSERT_TRUE(LoadFilterPreset(Engine(), (folder / "Edge.frf").c_str()));
    EXPECT_EQ(Engine().m_pFFTFilterParams->id17, 2147483520);
    // Two of these begin with a valid Mix=1. A loader that stored each key as it read it would
    // have changed id 1 before it met the bad value, so all values have to be checked before the
    // first is stored. 1e999 is too large for a floating-point number and counts as infinite.
    for (const char* keys :
         {"Mix=1\nScrollY=2147483647\n", "Mix=nan\n", "LevelFigure=1e999\n", "Mix=1\nVol2old=-inf\n"}) {
        SCOPED_TRACE(keys);
        Set().SetFilterParamById(1, 12.5f, false);
        Set().SetFilterParamById(17, 300, false);
        std::ofstream(folder / "Damaged.frf") << "[FFT-Filter-Parameter]\n" << keys;
        EXPECT_FALSE(LoadFilterPreset(Engine(), (folder / "Damaged.frf").c_str()));
        EXPECT_EQ(Set().GetFilterParamById(1), 12.5f) << "nothing taken over";
        EXPECT_EQ(Engine().m_pFFTFilterParams->id17, 300);
    }
    // The setter has the same limit without any preset: 3e9 does not fit a 32-bit integer, and the
    // old value stays.
    Set().SetFilterParamById(17, 3e9f, false);
    EXPECT_EQ(Engine().m_pFFTFilterParams->id17, 300) << "a value past the field leaves it";
}

TEST_F(PresetFixture, ACloneCarriesTheAnalysedSpectrumIntoBothSpectra)
{
    for (int i = 0; i < 2048; ++i)
        Buffer(29)[i] = float(i);
    const std::string path = Save("Voice.frf", true);
    EXPECT_NE(Read(path).find("SpectralSim=1\n"), std::string::npos);
    // Spoils one point of the source, so that the 10 found there afterwards can only have come
    // from the file.
    Buffer(29)[10] = -1;
    ASSERT_TRUE(LoadFilterPreset(Engine(), path.c_str()));
    EXPECT_EQ(Buffer(28)[10], 10);
    EXPECT_EQ(Buffer(29)[10], 10);
    EXPECT_EQ(Buffer(28)[1023], 1023);
    EXPECT_EQ(Buffer(28)[1024], 0); // the file holds 1024 values, the rest is cleared
    EXPECT_EQ(Engine().m_pFFTParams->m_bSpectralSim, 1);
    // Id 29 has two meanings: as a buffer it is the analysed spectrum, as a parameter the flag
    // that a clone is loaded.
    EXPECT_EQ(Set().GetFilterParamById(29), 1);
}

TEST_F(PresetFixture, ACurveThatCannotBeCreatedWritesNoIni)
{
    // A folder with the curve file's name makes it impossible to create that file. The ini must
    // then be absent too, or a preset without its curve would remain.
    std::filesystem::create_directory(folder / "Blocked.frfx");
    char path[MAX_PATH];
    std::strcpy(path, (folder / "Blocked.frf").c_str());
    EXPECT_FALSE(SaveFilterPreset(Engine(), path, false));
    EXPECT_FALSE(std::filesystem::exists(folder / "Blocked.frf"));
    std::strcpy(path, (folder.Path().string() + "/").c_str());
    EXPECT_FALSE(SaveFilterPreset(Engine(), path, false));
}

TEST_F(PresetFixture, DeletingAsksAndRefusesPresetsTheUserDidNotSave)
{
    KeptServiceTables kept;
    // Static, because lambdas without captures can reach only such variables. They outlive the
    // test, so both are set again before use.
    static int asked, answer;
    asked = 0;
    answer = 2;
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
        ++asked;
        return answer;
    };
    GetRequesterServices().ShowMessageText = [](const char*) {};
    // This ini lacks the UserSaved=1 that saving writes. With true as second argument the delete
    // is refused before any question is asked; with false, at the end, the same file goes.
    std::ofstream(folder / "Shipped.frf") << "[FFT-Filter-Parameter]\nMix=7.5\n";
    EXPECT_FALSE(DeleteFilterPreset((folder / "Shipped.frf").c_str(), true));
    EXPECT_EQ(asked, 0);
    const std::string path = Save("Mine");
    EXPECT_FALSE(DeleteFilterPreset(path.c_str(), true));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    // In this test 1 from the two-button question confirms and 2 declines. After a yes both files
    // of the pair must be gone.
    answer = 1;
    EXPECT_TRUE(DeleteFilterPreset(path.c_str(), true));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "x"));
    EXPECT_TRUE(DeleteFilterPreset((folder / "Shipped.frf").c_str(), false));
}

TEST_F(PresetFixture, WithoutAPathTheUserChoosesOneBelowTheProgramsPresetFolder)
{
    KeptServiceTables kept;
    static std::string proposal, answer;
    static UINT title, filter;
    answer = folder / "Chosen.txt";
    GetRequesterServices().AskFileName = [](UINT t, UINT f, const char* p, char* path, int size, bool*) {
        title = t;
        filter = f;
        // Stored before the cancel check, so that the proposed name can be examined after a
        // cancelled request as well.
        proposal = p;
        if (answer.empty())
            return false;
        std::snprintf(path, size_t(size), "%s", answer.c_str());
        return true;
    };
    char path[MAX_PATH] = "";
    // The empty path makes the save ask. The chosen Chosen.txt gets the preset extension, and the
    // buffer returns the path really written.
    ASSERT_TRUE(SaveFilterPreset(Engine(), path, true));
    EXPECT_EQ(title, 284u);
    EXPECT_EQ(StringTableText(filter), "(*.frf)|*.frf|(*.*)|*.*||");
    EXPECT_TRUE(proposal.ends_with("fx-preset/Preset (Clone).frf")) << proposal;
    EXPECT_EQ(path, folder / "Chosen.frf");
    EXPECT_TRUE(std::filesystem::exists(folder / "Chosen.frfx"));
    // A folder alone asks too; a cancel writes nothing.
    answer.clear();
    std::strcpy(path, (folder.Path().string() + "/").c_str());
    EXPECT_FALSE(SaveFilterPreset(Engine(), path, false));
    EXPECT_TRUE(proposal.ends_with("fx-preset/Preset.frf")) << proposal;
    EXPECT_FALSE(std::filesystem::exists(folder / "Preset.frf"));
}
