/*
 * Checks that a denoiser's settings are written to an .nsa file named after its noise print, and
 * read back from one. Writing goes from parameter ids through WriteNoiseSampleAdditions to the
 * file, which ReadSection parses without the code under test; reading starts from a file written
 * by hand and ends in the parameters. Both ways lose precision, so the expected values differ from
 * those set.
 */
#include "restoration/NoiseSampleAdditions.h"

#include "CompoundStage.h"

#include "import/WaveProjects.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The keys of an ini section read as plain text, independent of the
// profile layer.
std::map<std::string, std::string> ReadSection(const std::string& path, const std::string& section)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place, and with it a section header
        // would not match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Each header switches the section on or off. Other lines are split at their first '=', so
        // a value may contain more of them, and a repeated key keeps its last value.
        if (!line.empty() && line.front() == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

struct AdditionsFixture : ::testing::Test {
    AdditionsFixture() { SetNoiseSampleFolder((folder.Path().string() + "/").c_str()); }
    ~AdditionsFixture() override { SetNoiseSampleFolder(nullptr); }
    CAudioEffect& Denoiser() const { return *stage.Denoiser(); }
    tev::test::TempDir folder;
    CompoundStage stage;
};

} // namespace

TEST_F(AdditionsFixture, TheDenoisersSettingsGoBesideItsNoiseSample)
{
    Denoiser().SetParameterValueById(0, 12.34f);
    Denoiser().SetParameterValueById(1, 30);
    Denoiser().SetParameterValueById(28, 0.5f);
    Denoiser().SetParameterValueById(26, 1);
    Denoiser().SetParameterValueById(27, 0.9f);
    WriteNoiseSampleAdditions(&Denoiser());
    const auto keys = ReadSection(folder / "Default.nsa", "NoiseSampleAdditions");
    // Levels are written with one decimal, 12.34 as "12.3" and 30 as "30.0", and flags as whole
    // numbers, which cuts 0.9 to "0". Comparing the whole map also rules out extra keys.
    const std::map<std::string, std::string> expected = {
        {"NoiseLevel", "12.3"},      {"NoiseReduction", "30.0"},     {"HumNoiseRatio", "0.5"},
        {"CamcorderNoiseFlag", "1"}, {"LanguageOptimizedFlag", "0"},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(AdditionsFixture, OnlyADenoiserWithANameWrites)
{
    WriteNoiseSampleAdditions(nullptr);
    WriteNoiseSampleAdditions(stage.Dehisser());
    EXPECT_FALSE(std::filesystem::exists(folder / "Default.nsa"));
    // An empty name, or one from a movie file that would leave the folder.
    for (const char* name : {"", "../Hum", "sub/Hum", ".."}) {
        SCOPED_TRACE(name);
        // The command accepts these names with 0, so it is the write that has to refuse them.
        ASSERT_EQ(dynamic_cast<CVirtualDenoiser&>(Denoiser()).SpecialCommand(kDenoiserSetName, const_cast<char*>(name)),
                  0);
        WriteNoiseSampleAdditions(&Denoiser());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        // "../Hum" would end up in the parent folder, where the check for an empty folder does not
        // look.
        EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "Hum.nsa"));
    }
}

TEST_F(AdditionsFixture, ReadingKeepsTheIntegerPartsAndAMissingFileChangesNothing)
{
    // The 40 must outlast the failed read, which shows that a missing file does not reset the
    // parameters.
    Denoiser().SetParameterValueById(0, 40);
    EXPECT_FALSE(ReadNoiseSampleAdditionsFile(Denoiser(), folder / "Hum.nsa"));
    EXPECT_EQ(Denoiser().GetParameterValueById(0), 40);
    std::ofstream(folder / "Hum.nsa") << "[NoiseSampleAdditions]\nNoiseLevel=12.5\nNoiseReduction=20\n"
                                         "CamcorderNoiseFlag=0\n";
    EXPECT_TRUE(ReadNoiseSampleAdditionsFile(Denoiser(), folder / "Hum.nsa"));
    EXPECT_EQ(Denoiser().GetParameterValueById(0), 12);
    EXPECT_EQ(Denoiser().GetParameterValueById(1), 20);
    EXPECT_EQ(Denoiser().GetParameterValueById(28), 0); // absent keys read as 0
    EXPECT_EQ(Denoiser().GetParameterValueById(26), 0);
}
