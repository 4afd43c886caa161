// Harmony tables and instrument lists of a loop collection made here: read
// from the style's BPM.inf, copied into the user's store for a disc, found
// there with the disc gone, and the store read back by python's configparser.
#include "TestSupport.h"

#include "music/HarmonyTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads harmony tables and instrument lists for one loop file and checks both the result and the
// copy kept in the user's store. The settings come from BPM.inf in the style folder, one level
// above the loop's own folder, and the store files them under label and style. Tables land in the
// global that GetHarmonyTable returns, so it is cleared before each test and before reads that
// must not pass on old values.
class HarmonyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(home.Path());
        std::filesystem::create_directories(disc.Path() / "Rock/Keys");
        loop = (disc.Path() / "Rock/Keys/Chord2.wav").string();
        std::ofstream(loop) << "RIFF";
        GetHarmonyTable() = {};
    }
    void WriteBpmInf(const std::string& text) { std::ofstream((disc.Path() / "Rock/BPM.inf").string()) << text; }
    std::string Store() { return tev::test::RunPythonScript("music/store_sections.py", {GetTarniskIniPath()}).output; }

    tev::test::TempDir home, disc;
    std::string loop;
};

TEST_F(HarmonyStore, ADiscTableIsCopiedIntoTheStoreAndFoundThereWithTheDiscGone)
{
    WriteBpmInf(
        "[HarmonyTable]\nSample1=C\nSample2=Dm\nSample3=Em\nSample7=Bdim\nScale=C major scale long name\n"
        "InstrumentsWithHarmonies=Bass*;Harm*;\n");
    ASSERT_TRUE(ReadHarmonyTableOfFile(loop, "LOOPS_1", true));
    EXPECT_EQ(GetHarmonyTable().samples[1], "Dm");
    EXPECT_EQ(GetHarmonyTable().scale, "C major scale l"); // 15 characters
    // The four backslashes stand for two in the script's output, an escaped single one: the
    // section is LOOPS_1\Rock. Samples 4 to 6, absent from BPM.inf, are stored as empty keys.
    EXPECT_NE(Store().find("\"LOOPS_1\\\\Rock\": {\"Sample1\": \"C\", \"Sample2\": \"Dm\", \"Sample3\": \"Em\", "
                           "\"Sample4\": \"\", \"Sample5\": \"\", \"Sample6\": \"\", \"Sample7\": \"Bdim\", "
                           "\"Scale\": \"C major scale l\"}"),
              std::string::npos)
        << Store();

    std::filesystem::remove(disc.Path() / "Rock/BPM.inf");
    // Without this reset the Bdim of the first read would satisfy the check below even if the
    // store were never read.
    GetHarmonyTable() = {};
    EXPECT_TRUE(ReadHarmonyTableOfFile(loop, "LOOPS_1", true));
    EXPECT_EQ(GetHarmonyTable().samples[6], "Bdim");
    // Another label has no copy.
    GetHarmonyTable() = {};
    EXPECT_FALSE(ReadHarmonyTableOfFile(loop, "LOOPS_2", true));
    EXPECT_FALSE(ReadHarmonyTableOfFile(loop, "Audio CD", true));
}

TEST_F(HarmonyStore, InstrumentListsComeFromTheStyleThenTheStoreThenAllCollections)
{
    WriteBpmInf("[HarmonyTable]\nInstrumentsWithHarmonies=Bass*;Harm*;\n");
    std::vector<std::string> patterns;
    ASSERT_TRUE(ReadInstrumentList(loop, "LOOPS_1", &patterns, "InstrumentsWithHarmonies"));
    // The semicolon at the end of the list adds no empty pattern.
    EXPECT_EQ(patterns, (std::vector<std::string>{"Bass*", "Harm*"}));
    EXPECT_NE(Store().find("\"InstrumentsWithHarmonies\": \"Bass*;Harm*;\""), std::string::npos) << Store();
    EXPECT_FALSE(ReadInstrumentList(loop, "LOOPS_1", &patterns, "InstrumentsWithoutHarmonies"));
    // A failed read also empties the vector, so the patterns of the previous call do not linger.
    EXPECT_TRUE(patterns.empty());
    std::ofstream(GetTarniskIniPath(), std::ios::app) << "[AllTarnisks]\nInstrumentsWithoutHarmonies=Drum*;X\n";
    ASSERT_TRUE(ReadInstrumentList(loop, "LOOPS_1", &patterns, "InstrumentsWithoutHarmonies"));
    // X, which no semicolon follows, is not among the patterns.
    EXPECT_EQ(patterns, (std::vector<std::string>{"Drum*"}));
}

TEST_F(HarmonyStore, ALabelCannotAddSectionsOrKeysToTheStore)
{
    WriteBpmInf("[HarmonyTable]\nSample1=C\nScale=Major\n");
    ASSERT_TRUE(ReadHarmonyTableOfFile(loop, "EVIL]\nScale=x\n[AllTarnisks", true));
    const std::string store = Store();
    EXPECT_EQ(store.find("\"AllTarnisks\""), std::string::npos) << store;
    // Brackets and line breaks each become an underscore, so "]" and a newline give two, while "="
    // stays. The whole label remains one section name.
    EXPECT_NE(store.find("\"EVIL__Scale=x__AllTarnisks\\\\Rock\": {\"Sample1\": \"C\""), std::string::npos) << store;
}

} // namespace
