/*
 * Runs the denoiser panel against real WAV files in a temporary print folder: choosing a print,
 * refusing names, rates and lengths, converting a print to another rate, and answering the
 * denoiser's commands. The usual path is to make a file with MakePrint, put its name in the
 * panel's list with Select, call a panel method, and read the result from the stage's parameters,
 * the returned project or the folder on disk. The panel belongs to the stage, so what it sets can
 * be read back through stage->Parameters() or stage->Denoiser().
 */
#include "NoisePrintFolder.h"

#include "restoration/DspFXObject.h"

#include "audio/PlayUnit.h"
#include "core/ScopedAssign.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <string>

namespace {

// The derived class adds nothing; it gives these tests a suite name of their own on the shared
// fixture.
class NoisePrintFilesTest : public NoisePrintFolderTest {};

float Sum(const float* values, int count) { return std::accumulate(values, values + count, 0.0f); }

} // namespace

TEST_F(NoisePrintFilesTest, ASelectedPrintFileIsLoadedLearnedAndNamedWithoutItsRateTag)
{
    MakePrint("Hum#48kHz.WAV", 48000);
    // The settings file has the base name of the print, rate tag included. Its 12.5 arrives in
    // parameter 0 as 12, because reading keeps only the integer part.
    std::ofstream(prints / "Hum#48kHz.nsa") << "[NoiseSampleAdditions]\nNoiseLevel=12.5\nNoiseReduction=7\n";
    Select("Hum#48kHz");
    panel->OnNoisePrintSelected();
    ASSERT_NE(panel->m_pNoiseSample, nullptr);
    EXPECT_EQ(PrintName(), "Hum");
    EXPECT_EQ(stage->Denoiser()->GetParameterValueById(0), 12.0f);
    EXPECT_EQ(stage->Denoiser()->GetParameterValueById(1), 7.0f);
    EXPECT_STREQ(g_NoisePrintFile.name, "Hum#48kHz");
    // The spectrum and the channel print of the whole file.
    for (int32_t id : {11, 13})
        EXPECT_GT(Sum(stage->Parameters().GetDenoiserBufferById(id, 1024), 1024), 0.0f) << id;
    // The path of the print in the denoiser's text buffer 18 (it keeps 25 bytes).
    const auto* path = static_cast<const char*>(stage->Denoiser()->GetParameterBufferData(18, nullptr, 1));
    ASSERT_NE(path, nullptr);
    // rfind with position 0 matches only at the start, so this is a prefix test: a path cut to the
    // buffer's size still passes.
    EXPECT_EQ(std::string(panel->m_pNoiseSample->pi_SourceFileName).rfind(path, 0), 0u);
}

TEST_F(NoisePrintFilesTest, ANameThatLeavesTheFolderOrNamesNoFileLoadsNothing)
{
    MakePrint("Tape.WAV");
    std::filesystem::create_directories(dir / "outside");
    // A real WAV is placed exactly where "../outside/Evil" leads from the print folder. The null
    // result below therefore comes from the name being refused, not from a file that is not there.
    loader::Run({"cp", (prints / "Tape.WAV").string(), dir / "outside/Evil.WAV"});
    for (const char* entry : {"../outside/Evil", "..", "Missing"}) {
        SCOPED_TRACE(entry);
        Select(entry);
        EXPECT_EQ(panel->LoadNoisePrintFile(), nullptr);
        EXPECT_EQ(panel->m_pNoiseSample, nullptr);
    }
    Select("Tape");
    // The loader keeps no print in memory; the limit comes back afterwards.
    const ScopedAssign limit(g_nInMemoryLoadLimit, 777);
    EXPECT_NE(panel->LoadNoisePrintFile(), nullptr);
    // The value set for this scope must be seen again after the load, so a change made while
    // loading has been undone.
    EXPECT_EQ(g_nInMemoryLoadLimit, 777);
    Select("Missing");
    EXPECT_EQ(panel->LoadNoisePrintFile(), nullptr);
    EXPECT_EQ(g_nInMemoryLoadLimit, 777) << "restored on a failed load too";
    Select("Tape");
}

TEST_F(NoisePrintFilesTest, TheInversionSwitchReachesTheDenoiser)
{
    for (bool on : {true, false}) {
        panel->SetInverted(on);
        EXPECT_EQ(panel->IsInverted(), on);
        EXPECT_EQ(stage->Parameters().GetDenoiserParam("inversflag"), on ? 1.0f : 0.0f);
    }
}

TEST_F(NoisePrintFilesTest, TheLearnedEntryInAnyCaseAppliesTheBackupPrint)
{
    CDspParameterSet& set = stage->Parameters();
    // Buffers 14 and 16 are the sources, 11 and 13 the targets of the copy. The sums below can be
    // compared exactly: 3 x 1024 = 3072 and 5 x 1024 = 5120 are whole numbers that a float holds
    // without rounding.
    std::fill_n(set.GetDenoiserBufferById(14, 1024), 1024, 3.0f);
    std::fill_n(set.GetDenoiserBufferById(16, 1024), 1024, 5.0f);
    set.SetDenoiserParam("SpektrMinBackup", 20.0f);
    // The entry is chosen in lower case, yet the name stored afterwards is spelled "NoisePrint".
    Select("noiseprint");
    panel->OnNoisePrintSelected();
    EXPECT_EQ(PrintName(), "NoisePrint");
    EXPECT_EQ(Sum(set.GetDenoiserBufferById(11, 1024), 1024), 3.0f * 1024);
    EXPECT_EQ(Sum(set.GetDenoiserBufferById(13, 1024), 1024), 5.0f * 1024);
    EXPECT_EQ(set.GetDenoiserParam("SpektrMin"), 20.0f);
}

TEST_F(NoisePrintFilesTest, APrintAtAnotherRateIsConvertedOnceIntoResam)
{
    MakePrint("Tape.WAV");
    Select("Tape");
    ProjektInfo* loaded = panel->LoadNoisePrintFile();
    ASSERT_NE(loaded, nullptr);
    ProjektInfo* converted = panel->ConvertNoiseSampleRate(loaded, 48000);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->pi_Periods, 48000);
    const std::string copy = (prints / "Resam/Tape#48kHz.WAV").string();
    const auto rate = tev::test::RunCommand({"soxi", "-r", copy});
    // soxi ends its answer with a newline, which the expected text has to include; std::stod below
    // simply stops at it.
    EXPECT_EQ(rate.output, "48000\n");
    const auto seconds = tev::test::RunCommand({"soxi", "-D", copy});
    // The length must survive the change of rate: 0.2 s is 8820 frames at 44100 Hz and 9600 at
    // 48000 Hz. The tolerance of 0.001 s allows 48 frames.
    EXPECT_NEAR(std::stod(seconds.output), 0.2, 0.001);
    // Made once: the next conversion opens the copy.
    CloseProjekt(converted);
    // The write time is taken before the second conversion, so a rewritten copy would show up as a
    // later time.
    const auto written = std::filesystem::last_write_time(copy);
    ProjektInfo* again = panel->ConvertNoiseSampleRate(panel->LoadNoisePrintFile(), 48000);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pi_Periods, 48000);
    EXPECT_EQ(std::filesystem::last_write_time(copy), written);
}

namespace {

// Every file and folder below the folder, with the files' sizes.
std::map<std::string, uintmax_t> FilesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, uintmax_t> files;
    // Folders are entered with size 0, so that a newly made empty folder also changes the map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
}

} // namespace

TEST_F(NoisePrintFilesTest, APrintAtARateNoProjectRunsAtOrTooLongIsRefusedAndNotCopied)
{
    struct Case {
        const char* name;
        int made, claimed; // the rate sox writes, the rate the header is given
        double seconds;
        bool loads;
    };
    // The rows sit close on both sides of each limit: 1000 Hz loads and 999 does not, 384000 loads
    // and 384001 does not. At 1000 Hz, 60 s are 60000 frames and load, while 60.01 s are 60010 and
    // are refused.
    const Case cases[] = {
        {"OneHertz", 44100, 1, 0.5, false},
        {"Slowest", 1000, 1000, 0.2, true},
        {"BelowSlowest", 1000, 999, 0.2, false},
        {"Fastest", 384000, 384000, 0.05, true},
        {"AboveFastest", 384000, 384001, 0.05, false},
        {"Longest", 1000, 1000, 60, true},
        {"TooLong", 1000, 1000, 60.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakePrint(std::string(c.name) + ".WAV", c.made, c.seconds);
        std::fstream wave(path, std::ios::in | std::ios::out | std::ios::binary);
        const int32_t rates[2] = {c.claimed, c.claimed * 2}; // the rate and the bytes per second of 16-bit mono
        // In the plain WAV header the sample rate starts at byte 24 and the bytes per second at
        // byte 28, so the two 32-bit values fill both fields. They are written in the machine's
        // byte order, which must be little-endian as the format is.
        wave.seekp(24);
        wave.write(reinterpret_cast<const char*>(rates), sizeof rates);
        // Closing flushes the changed header; the panel could otherwise still read the old rate.
        wave.close();
        const auto before = FilesBelow(prints);
        Select(c.name);
        ProjektInfo* print = panel->LoadNoisePrintFile();
        EXPECT_EQ(print != nullptr, c.loads);
        if (print) {
            EXPECT_EQ(print->pi_Periods, 44100) << "at the denoiser's rate";
            continue;
        }
        // A converted copy would carry the target rate in whole kilohertz, 44100 Hz giving
        // "#44kHz".
        EXPECT_FALSE(std::filesystem::exists(prints / "Resam" / (std::string(c.name) + "#44kHz.WAV")));
        // A file at a rate no project runs at is not even opened.
        if (!IsSupportedSampleRate(c.claimed)) {
            EXPECT_EQ(FilesBelow(prints), before);
        }
    }
}

TEST_F(NoisePrintFilesTest, RefreshLoadsTheNamedPrintAndStandsInForAMissingDefault)
{
    panel->RefreshNoisePrintList();
    EXPECT_EQ(PrintName(), kBuiltInNoisePrints[kDefaultBuiltInNoisePrint]);
    EXPECT_EQ(panel->m_pNoiseSample, nullptr);
    MakePrint("Default.WAV");
    MakePrint("Tape.WAV");
    // With both files present, the name held by the parameter set decides which one is selected
    // and loaded, not "Default".
    stage->Parameters().SetNoisePrintName("NoisePrintName", "Tape");
    panel->RefreshPanel();
    EXPECT_STREQ(panel->m_NoisePrintList.GetAt(panel->m_NoisePrintList.GetCurSel(kNoisePrintListId)), "Tape");
    ASSERT_NE(panel->m_pNoiseSample, nullptr);
    EXPECT_GT(Sum(stage->Parameters().GetDenoiserBufferById(13, 1024), 1024), 0.0f);
}

TEST_F(NoisePrintFilesTest, TheDenoiserCommandsReachThePanel)
{
    CAudioEffect* denoiser = stage->Denoiser();
    auto* named = dynamic_cast<CVirtualDenoiser*>(denoiser);
    ASSERT_NE(named, nullptr);
    CDspFXObject* fx = nullptr;
    // The stage's compound made its own holder; its FX object answers.
    ASSERT_EQ(named->SpecialCommand(kDenoiserGetFXObject, &fx), 0);
    ASSERT_NE(fx, nullptr);
    // This is the dialog of the FX object that answered, so entries for the command must go into
    // its list and not into that of the fixture's panel.
    CDSP1& own = *fx->GetDenoiserDialog();
    int32_t value = 7;
    // Without a default entry the command returns -2 and still overwrites the 7 with -1. With
    // "Tape" at 0 and "Default" at 1 it returns 0 and writes 1.
    EXPECT_EQ(named->SpecialCommand(kDenoiserDefaultIndex, &value), -2);
    EXPECT_EQ(value, -1);
    own.m_NoisePrintList.AddString(kNoisePrintListId, "Tape");
    own.m_NoisePrintList.AddString(kNoisePrintListId, "Default");
    EXPECT_EQ(named->SpecialCommand(kDenoiserDefaultIndex, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(named->SpecialCommand(kDenoiserHasTempSample, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(named->SpecialCommand(kDenoiserRefreshList, nullptr), -1);
    EXPECT_EQ(named->SpecialCommand(kDenoiserSetOption, &value), -1);
    EXPECT_EQ(named->SpecialCommand(25, nullptr), -10);
}
