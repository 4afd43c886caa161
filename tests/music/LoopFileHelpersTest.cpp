// The loop-file helpers: glob patterns of instrument lists, list splitting,
// pitched file names on a folder made here, path roots, the harmony store's
// section names.
#include "TestSupport.h"

#include "music/LoopFileHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(LoopFileHelpers, GlobPatternsMatchAsInstrumentListsUseThem)
{
    // A pattern without a star matches as a prefix, so "Bass" accepts "Bass 2". The question mark
    // is an ordinary character. The parts around a star may not overlap: "ab*ba" needs at least
    // four characters, and "aba" has three.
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
    // Runs of the given character shrink to one, and other repeats stay. Character 0 leaves the
    // text as it is.
    EXPECT_EQ(CollapseRepeats("a***b**c", '*'), "a*b*c");
    EXPECT_EQ(CollapseRepeats("a**b", 0), "a**b");
}

TEST(LoopFileHelpers, TextsAreFoundInEachOtherInAnyCase)
{
    // An empty part is found in every text, even an empty one. "aab" with "ab" needs the search to
    // start again after a partial match, and "Lege" with "end" runs out of text in the middle of
    // one.
    const struct {
        const char* text;
        const char* part;
        bool found;
    } cases[] = {
        {"MyDrums", "drum", true}, {"BASSLINE", "Line", true}, {"Bass", "bass", true}, {"Bas", "bass", false},
        {"xbAsSx", "BASS", true},  {"Loop", "", true},         {"", "", true},         {"", "a", false},
        {"Legend", "end", true},   {"Lege", "end", false},     {"abab", "bab", true},  {"aab", "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsText(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(LoopFileHelpers, ListsSplitAtTheirSeparators)
{
    // A separator at the start adds no empty piece. What follows the last separator counts as a
    // piece if it is longer than one character, so "Keys" is kept and "X" is dropped. The result
    // is true when at least one piece was found.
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
    // Longer pieces are cut to 60 characters; here 20 of the 80 are lost, and the list is still
    // split.
    EXPECT_EQ(longOne.front().size(), 60u);
    // Without a list to fill the result is false, although the text has pieces.
    EXPECT_FALSE(SplitList("a;b", ';', nullptr));
}

TEST(LoopFileHelpers, PitchedFileNamesAndTheHighestVariantOnDisk)
{
    tev::test::TempDir temp;
    const std::string folder = temp.Path().string() + "/";
    // The gap between 2 and 5 and the 8 past the last pitch are there for the search for the
    // highest variant below.
    for (const char* name : {"Keys1.wav", "Keys2.wav", "Keys5.wav", "Keys8.wav"})
        std::ofstream(folder + name) << "RIFF";
    std::string dir, base, extension;
    int digit = 0;
    ASSERT_TRUE(SplitPitchedFileName(&dir, &base, &digit, &extension, folder + "Keys2.wav"));
    EXPECT_EQ(dir, folder);
    EXPECT_EQ(base, "Keys");
    EXPECT_EQ(digit, 2);
    EXPECT_EQ(extension, ".wav");
    // The name is put together from its parts without a look at the disk, where no Keys7.wav
    // exists.
    EXPECT_EQ(MakePitchedFileName(dir, base, 7, extension), folder + "Keys7.wav");
    // The digit must be 1 to 7, stand alone and follow a base name. That rules out 8 and 0, the
    // two digits of 12, the bare 7 and the title without a digit.
    for (const char* name : {"Keys8.wav", "Keys0.wav", "Keys12.wav", "7.wav", "Keys.wav"})
        EXPECT_FALSE(SplitPitchedFileName(nullptr, nullptr, nullptr, nullptr, folder + name)) << name;
    int highest = 0;
    // The return value is the digit of the given name, and the output is the highest one found on
    // disk. Missing digits do not end the search: 5 is found although 3 and 4 are absent.
    EXPECT_EQ(GetHighestPitchVariant(folder + "Keys1.wav", &highest), 1);
    EXPECT_EQ(highest, 5); // Keys8 is no pitch variant
    // The digit is read from the name even when the file does not exist. With no matching file on
    // disk, the highest variant is -1.
    EXPECT_EQ(GetHighestPitchVariant(folder + "Pad3.wav", &highest), 3);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(GetHighestPitchVariant(folder + "Keys.wav", &highest), -1);
}

TEST(LoopFileHelpers, RootsOfPaths)
{
    // A root ends in a slash. A server counts only together with its share, and addresses with a
    // scheme, in either case, have no root, nor do relative paths.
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
    // Each bracket and line break becomes one underscore: "]", the newline and "[" give three.
    // Left in place, they would end the section's line and open another section in the store. The
    // equals sign may stay, because it does no harm inside a section name.
    EXPECT_EQ(MakeHarmonySectionName("x]\n[AllTarnisks", "Rock\r\nScale=1"), "x___AllTarnisks\\Rock__Scale=1");
}

} // namespace
