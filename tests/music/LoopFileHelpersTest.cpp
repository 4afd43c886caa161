// The loop-file helpers: glob patterns of instrument lists, list splitting,
// pitched file names on a folder made here, path roots, the harmony store's
// section names and unique range names.
#include "TestSupport.h"

#include "music/LoopFileHelpers.h"

#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(LoopFileHelpers, GlobPatternsMatchAsInstrumentListsUseThem)
{
    const struct {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {"*", "", false, true},           {"Bass*", "Bass", false, true},       {"Bass*", "bassline", false, true},
        {"Bass*", "Drums", false, false}, {"Harm*", "Harmony", false, true},    {"Bass", "Bass 2", false, true},
        {"Bass", "Bas", false, false},    {"*pad*", "Warm Pad 3", false, true}, {"*pad*", "Drums", false, false},
        {"a*c", "abc", false, true},      {"a*c", "abd", false, false},         {"a**c", "ac", false, true},
        {"a*b*c", "axbyc", false, true},  {"a*b*c", "axcyb", false, false},     {"BASS*", "bass", true, false},
        {"?ass", "Bass", false, false},   {"ab*ba", "aba", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.text, c.caseSensitive), c.match) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(CollapseRepeats("a***b**c", '*'), "a*b*c");
    EXPECT_EQ(CollapseRepeats("a**b", 0), "a**b");
}

TEST(LoopFileHelpers, ListsSplitAtTheirSeparators)
{
    const struct {
        const char* text;
        std::vector<std::string> pieces;
        bool result;
    } cases[] = {
        {"Bass*;Harm*;", {"Bass*", "Harm*"}, true},
        {"Bass;X", {"Bass"}, true},
        {";Bass;Keys", {"Bass", "Keys"}, true},
        {"Solo", {"Solo"}, true},
        {"", {}, false},
        {";", {}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        EXPECT_EQ(SplitList(c.text, ';', &pieces), c.result) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::vector<std::string> longOne;
    EXPECT_TRUE(SplitList(std::string(80, 'x') + ";ab", ';', &longOne));
    EXPECT_EQ(longOne.front().size(), 60u);
    EXPECT_FALSE(SplitList("a;b", ';', nullptr));
}

TEST(LoopFileHelpers, PitchedFileNamesAndTheHighestVariantOnDisk)
{
    tev::test::TempDir temp;
    const std::string folder = temp.Path().string() + "/";
    for (const char* name : {"Keys1.wav", "Keys2.wav", "Keys5.wav", "Keys8.wav"})
        std::ofstream(folder + name) << "RIFF";
    std::string dir, base, extension;
    int digit = 0;
    ASSERT_TRUE(SplitPitchedFileName(&dir, &base, &digit, &extension, folder + "Keys2.wav"));
    EXPECT_EQ(dir, folder);
    EXPECT_EQ(base, "Keys");
    EXPECT_EQ(digit, 2);
    EXPECT_EQ(extension, ".wav");
    EXPECT_EQ(MakePitchedFileName(dir, base, 7, extension), folder + "Keys7.wav");
    for (const char* name : {"Keys8.wav", "Keys0.wav", "Keys12.wav", "7.wav", "Keys.wav"})
        EXPECT_FALSE(SplitPitchedFileName(nullptr, nullptr, nullptr, nullptr, folder + name)) << name;
    int highest = 0;
    EXPECT_EQ(GetHighestPitchVariant(folder + "Keys1.wav", &highest), 1);
    EXPECT_EQ(highest, 5); // Keys8 is no pitch variant
    EXPECT_EQ(GetHighestPitchVariant(folder + "Pad3.wav", &highest), 3);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(GetHighestPitchVariant(folder + "Keys.wav", &highest), -1);
}

TEST(LoopFileHelpers, RootsOfPaths)
{
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/media/disc/Rock/Bass1.wav", "/"},
        {"D:/Rock/Bass1.wav", "D:/"},
        {"//server/share/Rock/a.wav", "//server/share/"},
        {"//server", ""},
        {"ftp://host/Rock/a.wav", ""},
        {"FTP://host/a", ""},
        {"ab", ""},
        {"relative/a.wav", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRootOfPath(c.path), c.root) << c.path;
}

TEST(LoopFileHelpers, SectionNamesCannotStartSectionsOrLines)
{
    EXPECT_EQ(MakeHarmonySectionName("LOOPS_1", "Rock"), "LOOPS_1\\Rock");
    EXPECT_EQ(MakeHarmonySectionName("x]\n[AllTarnisks", "Rock\r\nScale=1"), "x___AllTarnisks\\Rock__Scale=1");
}

class Ranges : public ::testing::Test {
protected:
    void SetUp() override { NewList(&project.pi_RangeList, &project.pi_RangeCount); }
    void Add(const char* name)
    {
        auto range = std::make_unique<RangeListEntry>();
        std::strncpy(range->rle_LongName, name, sizeof range->rle_LongName - 1);
        AddTailNode(&project.pi_RangeList, range.get(), &project.pi_RangeCount, 0);
        ranges.push_back(std::move(range));
    }
    std::string Unique(const char* name)
    {
        char buffer[64];
        std::strncpy(buffer, name, sizeof buffer);
        MakeUniqueRangeName(&project, buffer, sizeof buffer);
        return buffer;
    }
    ProjektInfo project{};
    std::vector<std::unique_ptr<RangeListEntry>> ranges;
};

TEST_F(Ranges, TakenNamesGetTheNextFreeNumber)
{
    Add("Intro");
    Add("Chorus 2");
    EXPECT_TRUE(RangeNameExists(&project, "intro"));
    EXPECT_FALSE(RangeNameExists(&project, "Chorus"));
    EXPECT_EQ(Unique("Verse"), "Verse");
    EXPECT_EQ(Unique("Intro"), "Intro 2");
    EXPECT_EQ(Unique("Chorus 2"), "Chorus 3");
    for (int n = 2; n <= 99; ++n)
        Add(("Intro " + std::to_string(n)).c_str());
    EXPECT_EQ(Unique("Intro"), "Intro 99");
}

} // namespace
