// A loop collection read from a folder tree made here: styles and substyles
// with their limits and order, loop file names cut into loops and variants,
// intro and end files, pitch variants, lookups from a path back to indices,
// and readers handed indices outside their lists.
#include "TestSupport.h"

#include "music/TarniskInfo.h"

#include "audio/ShellServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

// The collection of one root folder, read through the platform's listings.
class FolderCollection : public CTarniskInfo {
public:
    // The root has to end in a slash, because the tests expect style paths to be the root with
    // "Rock/" put straight behind it. An empty root stands for no collection: IsCurrentRootValid
    // then answers false.
    explicit FolderCollection(std::string root, std::string name = "Collection")
    {
        // Assigned from right to left: the argument is moved into the inherited m_root, and
        // m_rootFolder gets a copy of that. Both hold the same path afterwards.
        m_rootFolder = m_root = std::move(root);
        m_collectionName = std::move(name);
        // File types that count as loops here. The .txt and .bmp files some tests put beside the
        // loops are not in the list and must not show up in the counts.
        m_extensions = {"wav", "tak", "avi", "zqv", "ogg"};
    }
    int QueryReserved() override { return 0; }
    int GetCollectionCount(bool) override { return 1; }
    std::string GetCollectionLabel(int entry) override { return entry == 0 ? m_collectionName : ""; }
    std::string GetCollectionName(int entry) override { return GetCollectionLabel(entry); }
    int GetCurrentCollection() override { return 0; }
    bool SelectCollection(int entry) override { return entry == 0; }
    bool IsCollectionOnDisc(int) override { return false; }
    bool IsCurrentCollectionOnDisc() override { return false; }
    // Nothing is searched for: the root given to the constructor is the answer, so what a test
    // reads depends on its own folder tree alone.
    std::string ScanCollections(bool) override { return m_rootFolder; }
    std::string FindCollectionRoot(const std::string&, const char*, bool) override { return m_rootFolder; }
    bool IsCurrentRootValid() override { return !m_root.empty(); }
    std::string GetCollectionRoot(int entry) override { return entry == 0 ? m_rootFolder : ""; }
    // Listings go to the real file system through FindFirstFile, so the order in which names
    // arrive is the platform's. Tests may rely on an order only where the collection sorts or
    // places the entries itself.
    HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data) override
    {
        ++listings;
        return FindFirstFile(pattern, data);
    }
    bool FindNextEntry(HANDLE find, WIN32_FIND_DATA* data) override { return FindNextFile(find, data); }
    bool CloseFind(HANDLE find) override { return FindClose(find); }

    int listings = 0;

private:
    std::string m_rootFolder;
};

class LoopCollection : public ::testing::Test {
protected:
    // The trailing slash lets File, Folder and the expected paths be made by plain joining. This
    // runs before a test builds its FolderCollection, so the user folders are set up by the time
    // anything is read.
    void SetUp() override
    {
        tev::test::IsolateUserFolders(home.Path());
        root = temp.Path().string() + "/";
    }
    // Makes the missing parent folders first, since an ofstream creates no folders. The content is
    // four bytes and no playable audio, which suffices because these tests look at names and
    // sizes. The temporary stream closes at the end of the statement, so the file is complete
    // before a listing sees it.
    void File(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        std::ofstream(root + path) << "RIFF";
    }
    void Folder(const std::string& path) { std::filesystem::create_directories(root + path); }
    // Searches by exact name and gives -1 when the substyle is missing. Tests use it where the
    // place of a substyle is not what they check.
    int SubStyleIndex(FolderCollection& c, int style, const std::string& name)
    {
        for (int s = 0; s < c.GetSubStyleCount(style); ++s)
            if (c.GetSubStyleName(style, s) == name)
                return s;
        return -1;
    }

    // Two separate folders, so that files written for the user never turn up as styles in the
    // collection tree under temp.
    tev::test::TempDir home, temp;
    std::string root;
};

// A title's last character is its variant. Digits stand for themselves, and letters count from A =
// 1 and start over after ten: i is the 9th letter and gives 9, j the 10th and gives 0, k the 11th
// and gives 1. A variant of 0 makes the result false, although the base name is still cut off.
TEST(LoopFileNames, TitlesAreCutIntoBaseNamesAndVariants)
{
    // The intro and "end" titles lose that word instead of a character, so "Legend" becomes "Leg"
    // with variant -1. "Bass_" ends in neither digit nor letter and stays whole, with '-' as its
    // character. In "a.b.c7.ogg" the last dot alone starts the extension.
    const struct {
        const char* name;
        const char* base;
        char variantChar;
        int variant;
        bool result;
    } cases[] = {
        {"Bass1.wav", "Bass", '1', 1, true},       {"Bass0.wav", "Bass", '0', 0, false},
        {"BassA.wav", "Bass", 'A', 1, true},       {"Bassi.wav", "Bass", 'i', 9, true},
        {"Bassj.wav", "Bass", 'j', 0, false},      {"Bassk.wav", "Bass", 'k', 1, true},
        {"BassIntro.wav", "Bass", '?', -1, false}, {"Legend.wav", "Leg", '?', -1, false},
        {"Bass_.wav", "Bass_", '-', 0, false},     {"a.b.c7.ogg", "a.b.c", '7', 7, true},
    };
    for (const auto& c : cases) {
        std::string base;
        // The start values tell written outputs from untouched ones. '?' survives for intro and
        // end files, whose character is not set, while 99 must be replaced in every case.
        char variantChar = '?';
        int variant = 99;
        EXPECT_EQ(ParseLoopFileName(c.name, &base, &variantChar, &variant), c.result) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(variantChar, c.variantChar) << c.name;
        EXPECT_EQ(variant, c.variant) << c.name;
    }
    int variant = 0;
    // Without a dot there is no title to cut: the result is false and the variant -1. Null may be
    // passed for outputs the caller does not want.
    EXPECT_FALSE(ParseLoopFileName("NoDot", nullptr, nullptr, &variant));
    EXPECT_EQ(variant, -1);
}

TEST_F(LoopCollection, StylesHoldTheirSubStylesInInstrumentOrder)
{
    // Rock/Bass mixes three variants with an intro, an "end" file and a text file, so the counts
    // below show which list a file lands in. Construction_Set holds instruments one level deeper,
    // and they become substyles of Rock itself.
    for (const char* file : {"Rock/Keys/Chord1.wav", "Rock/Bass/Bass1.wav", "Rock/Bass/Bass2.wav",
                             "Rock/Bass/Bass3.wav", "Rock/Bass/BassIntro.wav", "Rock/Bass/Legend1.wav",
                             "Rock/Bass/notes.txt", "Rock/MyDrums/Beat1.wav", "Rock/Construction_Set/Guitar/Riff1.ogg",
                             "Rock/Construction_Set/Pad/Pad1.tak", "Rock/Construction_Set/Empty/readme.txt"})
        File(file);
    Folder("Silent/Nothing");
    File("Silent/Nothing/cover.bmp");
    FolderCollection c(root);
    ASSERT_EQ(c.GetStyleCount(), 1); // the style without loops is gone
    EXPECT_EQ(c.GetStyleName(0), "Rock");
    EXPECT_EQ(c.GetStylePath(0), root + "Rock/");
    // MyDrums, Bass, Keys and the two filled Construction_Set folders. Empty holds just a text
    // file and is left out.
    ASSERT_EQ(c.GetSubStyleCount(0), 5);
    // Drums (by the contained text) first, Bass second.
    EXPECT_EQ(c.GetSubStyleName(0, 0), "MyDrums");
    EXPECT_EQ(c.GetSubStyleName(0, 1), "Bass");
    // Places 0 and 1 are fixed by the instrument order. For these folders the test asks no more
    // than that they come later.
    EXPECT_GE(SubStyleIndex(c, 0, "Construction_Set/Guitar"), 2);
    EXPECT_GE(SubStyleIndex(c, 0, "Construction_Set/Pad"), 2);
    EXPECT_EQ(SubStyleIndex(c, 0, "Construction_Set/Empty"), -1);
    EXPECT_EQ(c.GetSubStylePath(0, 1), root + "Rock/Bass/");

    // Bass1 to Bass3 are one loop in groups 1 to 3; the intro and Legend1
    // (its name holds "end") are kept apart.
    EXPECT_EQ(c.GetLoopCount(0, 1), 1);
    std::string path;
    EXPECT_EQ(c.GetLoopName(0, 1, 0, &path), "Bass");
    EXPECT_EQ(path, root + "Rock/Bass/Bass1.wav");
    // LoadSubStyle returns the number of ordinary loop files: of the six files in Rock/Bass, the
    // intro, the end file and the text file are not counted.
    EXPECT_EQ(c.LoadSubStyle(0, 1), 3);
    EXPECT_EQ(c.GetFileCount(0, 1), 3);
    EXPECT_EQ(c.GetLoopFileCount(0, 1, 0), 3);
    EXPECT_EQ(c.GetIntroCount(0, 1), 1);
    EXPECT_EQ(c.GetIntroFile(0, 1, 0), "BassIntro.wav");
    EXPECT_EQ(c.GetEndCount(0, 1), 1);
    EXPECT_EQ(c.GetEndFile(0, 1, 0), "Legend1.wav");
    for (int group = 1; group <= 3; ++group) {
        // A group's number is the variant from the file name, so Bass2.wav is the single file of
        // group 2, and group 4 is empty.
        EXPECT_EQ(c.GetVariantGroupCount(0, 1, group), 1);
        EXPECT_EQ(c.GetVariantGroupFile(0, 1, group, 0), "Bass" + std::to_string(group) + ".wav");
    }
    EXPECT_EQ(c.GetVariantGroupCount(0, 1, 4), 0);
    // Three pitch variants: a harmony substyle.
    EXPECT_TRUE(c.HasHarmonies(0, 1));
    EXPECT_EQ(c.GetPitchVariantCount(0, 1, 0, false), 3);
    // Pitches count from 0 while titles count from 1: the variant at index 2 is Bass3.wav, and its
    // pitch is 2.
    EXPECT_EQ(c.GetVariantPitch(0, 1, 0, 2), 2);
    EXPECT_EQ(c.GetVariantCount(0, 1, 0), 3);
    WIN32_FIND_DATA* entry = nullptr;
    EXPECT_EQ(c.GetVariantFileName(0, 1, 0, 1, &entry), "Bass2.wav");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->cFileName, "Bass2.wav");
    // The size of the "RIFF" text that File writes, which shows the record came from the listing
    // and was not just filled with a name.
    EXPECT_EQ(entry->nFileSizeLow, 4u);
}

// Pad1.wav and pad2.ogg belong to one loop, although case and file type differ. A longer title is
// a loop of its own, even when it begins with the same letters.
TEST_F(LoopCollection, ALoopsVariantsAreItsBaseNameAndOneCharacterMore)
{
    for (const char* file : {"Pop/Keys/Pad1.wav", "Pop/Keys/pad2.ogg", "Pop/Keys/Pad12.wav", "Pop/Keys/Paddle1.wav"})
        File(file);
    FolderCollection c(root);
    // Pad, Pad1 and Paddle. One character is cut from "Pad12", which leaves the base "Pad1" with
    // variant 2.
    ASSERT_EQ(c.GetLoopCount(0, 0), 3);
    EXPECT_EQ(c.GetLoopName(0, 0, 0, nullptr), "Pad");
    ASSERT_EQ(c.GetVariantCount(0, 0, 0), 2);
    EXPECT_EQ(c.GetVariantFileName(0, 0, 0, 0, nullptr), "Pad1.wav");
    EXPECT_EQ(c.GetVariantFileName(0, 0, 0, 1, nullptr), "pad2.ogg");
    EXPECT_EQ(c.GetLoopName(0, 0, 1, nullptr), "Pad1");
    // Pad12.wav alone. Pad1.wav has the same title as this loop's base name but lacks the extra
    // character, so it stays a variant of Pad.
    EXPECT_EQ(c.GetVariantCount(0, 0, 1), 1);
}

TEST_F(LoopCollection, AVariantIsLookedForByEachSpellingInTurnBeforeTheNextFile)
{
    // Sorted by type first: the .wav files come before the .ogg files.
    for (const char* file : {"S/Keys/Loop.wav", "S/Keys/Loop0.ogg", "S/Keys/LoopA.ogg", "S/Keys/Loop1.wav",
                             "S/Keys/Loop02.ogg", "S/Keys/LoopB.wav", "S/Keys/Loop05.wav"})
        File(file);
    FolderCollection c(root);
    ASSERT_GT(c.GetLoopCount(0, 0), 0);
    for (const auto& [variant, expected] : std::vector<std::pair<int, std::string>>{
             {0, "Loop.wav"}, {1, "Loop1.wav"}, {2, "LoopB.wav"}, {5, "Loop05.wav"}, {3, ""}}) {
        // A search that fails has to empty the output, as the row for variant 3 shows, so a caller
        // cannot go on with an earlier name.
        std::string found = "stale";
        EXPECT_EQ(c.FindVariantFile(0, 0, &found, "Loop", variant), !expected.empty()) << variant;
        EXPECT_EQ(found, expected) << variant;
    }
}

TEST_F(LoopCollection, ASubStylesFilesListFoldersFirstThenTheLaterTypesFirst)
{
    // Types in name order: ogg before wav, so the wav files lead; inside a
    // type the names keep their order.
    for (const char* file : {"Mix/Keys/Cc1.wav", "Mix/Keys/Bb1.ogg", "Mix/Keys/Aa1.wav", "Mix/Keys/Dd2.OGG"})
        File(file);
    // A folder named like a loop file. It leads the list in spite of its .ogg ending, because
    // folders are sorted ahead of the types.
    Folder("Mix/Keys/Zz3.ogg");
    FolderCollection c(root);
    ASSERT_GT(c.GetLoopCount(0, 0), 0);
    c.LoadSubStyle(0, 0);
    std::vector<std::string> files;
    for (int n = 0; n < c.GetFileCount(0, 0); ++n)
        files.push_back(c.GetFileName(0, 0, n));
    // Dd2.OGG sorts with the .ogg files, so the type is compared without regard to case. The list
    // stands in extra parentheses because the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(files, (std::vector<std::string>{"Zz3.ogg", "Aa1.wav", "Cc1.wav", "Bb1.ogg", "Dd2.OGG"}));
    WIN32_FIND_DATA* entry = nullptr;
    c.GetVariantFileName(0, 0, c.GetLoopCount(0, 0) - 1, 0, &entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->cFileName, c.GetVariantFileName(0, 0, c.GetLoopCount(0, 0) - 1, 0, nullptr).c_str())
        << "the find records move along with their names";
}

// One style, one substyle and one loop exist, so index 0 is the last valid one at every level.
TEST_F(LoopCollection, ReadersOutsideTheirListsAnswerTheDefaults)
{
    File("Pop/Bass/Bass1.wav");
    FolderCollection c(root);
    ASSERT_EQ(c.GetLoopCount(0, 0), 1);
    EXPECT_EQ(c.LoadSubStyle(0, 0), 1);
    // A substyle that does not exist loads nothing and reports 0 files.
    EXPECT_EQ(c.LoadSubStyle(0, 1), 0);
    // Each row leaves the lists at one level or more: the entry (5, -1), the style (-1, and 16,
    // the first past the limit of sixteen) or the substyle (-1, and 32, the first past the limit
    // of thirty-two). The last row does so at all three.
    for (const auto& [style, substyle, n] : std::vector<std::tuple<int, int, int>>{
             {0, 0, 5}, {0, 0, -1}, {-1, 0, 0}, {16, 0, 0}, {0, 32, 0}, {0, -1, 0}, {1000, 1000, 1000}}) {
        EXPECT_EQ(c.GetIntroFile(style, substyle, n), "");
        EXPECT_EQ(c.GetEndFile(style, substyle, n), "");
        EXPECT_EQ(c.GetFileName(style, substyle, n), "");
        EXPECT_EQ(c.GetVariantGroupFile(style, substyle, 1, n), "");
        EXPECT_EQ(c.GetLoopFileCount(style, substyle, n), 0);
        EXPECT_EQ(c.GetLoopName(style, substyle, n, nullptr), "");
        EXPECT_EQ(c.GetVariantFileName(style, substyle, 0, n, nullptr), "");
    }
    // Variants cut from file names run from 0 to 9, so 10 is the first group past the end.
    EXPECT_EQ(c.GetVariantGroupCount(0, 0, 10), 0);
    EXPECT_EQ(c.GetVariantGroupCount(0, 0, -1), 0);
    EXPECT_EQ(c.GetVariantGroupFile(0, 0, 10, 0), "");
    EXPECT_EQ(c.GetIntroCount(-1, 0), 0);
    EXPECT_EQ(c.GetFileCount(0, 40), 0);
    EXPECT_EQ(c.GetStyleName(3), "");
    EXPECT_EQ(c.GetSubStyleName(0, 3), "");
    EXPECT_EQ(c.GetSubStyleCount(5), 0);
    // A loop outside the list has no file, not another loop's.
    EXPECT_EQ(c.GetLoopFilePath(0, 0, 4, -1, nullptr), "");
    EXPECT_EQ(c.GetVariantName(0, 0, -1, 1), "");
    // Selecting something that does not exist must not leave an index that later reads would use;
    // the current style and substyle read back as 0.
    c.SetCurrentStyle(4);
    EXPECT_EQ(c.GetCurrentStyle(), 0);
    c.SetCurrentSubStyle(2);
    EXPECT_EQ(c.GetCurrentSubStyle(), 0);
}

// Both limits are passed at once, by 18 styles with 35 instruments each. Just the counts are
// checked, because which folders are kept depends on the order of the listing.
TEST_F(LoopCollection, AtMostSixteenStylesAndThirtyTwoSubStyles)
{
    for (int s = 0; s < 18; ++s)
        for (int i = 0; i < 35; ++i)
            File("Style" + std::to_string(s) + "/Inst" + std::to_string(i) + "/Loop1.wav");
    FolderCollection c(root);
    ASSERT_EQ(c.GetStyleCount(), 16);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(c.GetSubStyleCount(s), 32) << s;
    // Two more style folders exist on disk, but index 16 is already outside the list.
    EXPECT_EQ(c.GetSubStyleCount(16), 0);
}

// The plain and the Construction_Set instruments share one limit: 30 + 3 would be 33, so one of
// the three inner folders finds no place and two remain.
TEST_F(LoopCollection, ConstructionSetInstrumentsStopAtThirtyTwoSubStyles)
{
    for (int i = 0; i < 30; ++i)
        File("Big/Inst" + std::to_string(i) + "/Loop1.wav");
    for (const char* inner : {"Guitar", "Pad", "Brass"})
        File(std::string("Big/Construction_Set/") + inner + "/Loop1.wav");
    FolderCollection c(root);
    ASSERT_EQ(c.GetSubStyleCount(0), 32);
    int inside = 0;
    // Searching backwards from position 0 can match at position 0 only, which makes this a test
    // for the prefix.
    for (int s = 0; s < 32; ++s)
        inside += c.GetSubStyleName(0, s).rfind("Construction_Set/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(inside, 2);
}

// A loop has pitch variants when at least three of its titles end in pitch digits and none ends in
// a letter. Pair has just two, and OddA spoils Odd, so both count 0.
TEST_F(LoopCollection, PitchVariantsNeedThreeDigitTitlesOnly)
{
    for (const char* file : {"S/Keys/Loop1.wav", "S/Keys/Loop2.wav", "S/Keys/Loop3.wav", "S/Keys/Pair1.wav",
                             "S/Keys/Pair2.wav", "S/Keys/Odd1.wav", "S/Keys/Odd2.wav", "S/Keys/Odd3.wav",
                             "S/Keys/OddA.wav", "S/Keys/Solo3.wav", "S/Keys/Top7.wav", "S/Keys/High8.wav"})
        File(file);
    FolderCollection c(root);
    ASSERT_TRUE(c.HasHarmonies(0, 0));
    // Loops with more pitch variants come first.
    EXPECT_EQ(c.GetLoopName(0, 0, 0, nullptr), "Loop");
    // Loops are looked up by base name because the test fixes the place of the first one alone. A
    // missing name gives -1.
    const auto loopOf = [&](const std::string& base) {
        for (int k = 0; k < c.GetLoopCount(0, 0); ++k)
            if (c.GetLoopName(0, 0, k, nullptr) == base)
                return k;
        return -1;
    };
    EXPECT_EQ(c.GetPitchVariantCount(0, 0, loopOf("Loop"), false), 3);
    EXPECT_EQ(c.GetPitchVariantCount(0, 0, loopOf("Pair"), false), 0);
    EXPECT_EQ(c.GetPitchVariantCount(0, 0, loopOf("Odd"), false), 0);
    // The pitch is the digit less one, so Top7 gives 6. High8 lies past the seven pitches and
    // gives -1.
    EXPECT_EQ(c.GetVariantPitch(0, 0, loopOf("Top"), 0), 6);
    EXPECT_EQ(c.GetVariantPitch(0, 0, loopOf("High"), 0), -1);
    // A loop whose only file is its variant 3.
    EXPECT_EQ(c.GetLoopFilePath(0, 0, loopOf("Solo"), -1, nullptr), root + "S/Keys/Solo3.wav");
    // A random pick is predictable here, since Solo has a single file to choose from.
    EXPECT_EQ(c.GetLoopFilePath(0, 0, loopOf("Solo"), CTarniskInfo::kRandomVariant, nullptr),
              root + "S/Keys/Solo3.wav");
    // OddA.wav is variant 1 as well, but the file with the digit is the one named.
    EXPECT_EQ(c.GetVariantName(0, 0, loopOf("Odd"), 1), "Odd1.wav");
    EXPECT_EQ(c.GetVariantName(0, 0, loopOf("Odd"), 5), "");
}

TEST_F(LoopCollection, PathsLeadBackToTheirLoops)
{
    for (const char* file : {"Rock/Bass/Bass1.wav", "Rock/Bass/Bass2.wav", "Rock/Bass/Bass3.wav",
                             "Rock/Construction_Set/Guitar/Riff1.wav"})
        File(file);
    FolderCollection c(root);
    // Starting at -1 makes sure that the indices checked below were really written by the lookup.
    int style = -1, substyle = -1, loop = -1, variant = -1;
    EXPECT_TRUE(c.FindLoopOfFile(root + "Rock/Bass/Bass2.wav", &style, &substyle, &loop, &variant));
    EXPECT_EQ(style, 0);
    EXPECT_EQ(substyle, SubStyleIndex(c, 0, "Bass"));
    EXPECT_EQ(loop, 0);
    // The number from the title, not the position in the loop's list, which would be 1 for
    // Bass2.wav.
    EXPECT_EQ(variant, 2);
    EXPECT_TRUE(c.IsHarmonyFile(root + "Rock/Bass/Bass3.wav"));
    EXPECT_FALSE(c.FindLoopOfFile(root + "Rock/Bass/Other1.wav", nullptr, nullptr, nullptr, nullptr));
    // The folders and the file name match the collection, but the path starts at another root, and
    // that rules it out.
    EXPECT_FALSE(c.FindLoopOfFile("/elsewhere/Rock/Bass/Bass1.wav", nullptr, nullptr, nullptr, nullptr));
    // Two folders up from a Construction_Set file is the style, not the root.
    EXPECT_FALSE(c.FindLoopOfFile(root + "Rock/Construction_Set/Guitar/Riff1.wav", nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(c.FindStyleOfFolder(root + "Rock/Bass/", &style, &substyle));
    EXPECT_FALSE(c.FindStyleOfFolder(root + "Rock/Keys/", nullptr, nullptr));
    std::string base;
    // Bass9.wav does not exist. The folder and the base name are enough to find the loop, while
    // the same base name in the folder Keys, which the collection lacks, finds none.
    EXPECT_EQ(c.FindLoopIndex(0, root + "Rock/Bass/Bass9.wav", &base), 0);
    EXPECT_EQ(base, "Bass");
    EXPECT_EQ(c.FindLoopIndex(0, root + "Rock/Keys/Bass1.wav", nullptr), -1);
}

// The files alone would say the opposite for two of the substyles: Pads has letter variants only
// and Bass has the digits 1 to 3. The lists reverse both, and Keys, which is in neither list, is
// judged by its files.
TEST_F(LoopCollection, TheCollectionsInstrumentListsOverruleTheFiles)
{
    for (const char* file : {"Rock/Pads/PadA.wav", "Rock/Pads/PadB.wav", "Rock/Bass/Bass1.wav", "Rock/Bass/Bass2.wav",
                             "Rock/Bass/Bass3.wav", "Rock/Keys/Key1.wav", "Rock/Keys/Key2.wav", "Rock/Keys/Key3.wav"})
        File(file);
    // The lists belong to the style, so the file lies in the style's folder. It is written before
    // the collection is made, so that the first reading finds it.
    std::ofstream(root + "Rock/BPM.inf") << "[HarmonyTable]\nInstrumentsWithHarmonies=Pad*;\n"
                                            "InstrumentsWithoutHarmonies=Bass*;\n";
    FolderCollection c(root);
    EXPECT_TRUE(c.HasHarmonies(0, SubStyleIndex(c, 0, "Pads")));
    EXPECT_FALSE(c.HasHarmonies(0, SubStyleIndex(c, 0, "Bass")));
    EXPECT_TRUE(c.HasHarmonies(0, SubStyleIndex(c, 0, "Keys"))); // from its files
}

// The same tree is read under three names. The folder QVW disappears for the exact name Kesto_6A
// and stays for Kesto_6B, so neither the folder's name nor the start of the collection's name is
// enough.
TEST_F(LoopCollection, AKestoDiscHidesItsExtraFolder)
{
    File("QVW/Bass/Bass1.wav");
    File("Rock/Bass/Bass1.wav");
    FolderCollection plain(root, "Collection");
    EXPECT_EQ(plain.GetStyleCount(), 2);
    FolderCollection kesto(root, "Kesto_6A");
    ASSERT_EQ(kesto.GetStyleCount(), 1);
    EXPECT_EQ(kesto.GetStyleName(0), "Rock");
    FolderCollection other(root, "Kesto_6B");
    EXPECT_EQ(other.GetStyleCount(), 2);
}

TEST_F(LoopCollection, InstrumentsTakeTheirPlacesByExactNameThenPrefixThenContainedText)
{
    struct Case {
        std::vector<std::string> folders;
        std::vector<std::string> placed; // substyles 0, 1, ... after reading
    };
    // For the first place the word counts before the kind of match: drum, then beat, perc and
    // scratch, so XBeatX goes ahead of Perc. Within one word, the exact Drums beats the prefix in
    // Drumloop, which beats the contained text in XDrumX.
    const std::vector<Case> cases = {
        {{"XDrumX", "Drumkit", "Beat"}, {"Drumkit"}},
        {{"Drumloop", "Drums", "XDrumX"}, {"Drums"}},
        {{"XBeatX", "Perc", "Scratch"}, {"XBeatX"}},
        {{"Percussion", "Scratch", "Bass"}, {"Percussion", "Bass"}},
        {{"Scratchy", "Harmonics", "Bass"}, {"Scratchy", "Bass", "Harmonics"}},
        {{"MyVocals", "Melodic", "Harmony", "Basses", "Drums"}, {"Drums", "Basses", "Harmony", "Melodic", "MyVocals"}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        // A root for each case keeps the folders of earlier cases out of the reading.
        const std::string collection = "Collection" + std::to_string(n) + "/";
        for (const std::string& folder : cases[n].folders)
            File(collection + "Style/" + folder + "/Loop1.wav");
        FolderCollection c(root + collection);
        // Just the listed leading places are compared. In the first case, where Beat and XDrumX
        // end up is left open.
        for (size_t i = 0; i < cases[n].placed.size(); ++i)
            EXPECT_EQ(c.GetSubStyleName(0, static_cast<int>(i)), cases[n].placed[i]) << collection << " at " << i;
    }
}

TEST_F(LoopCollection, ReadingTheCollectionShowsTheWaitCursorOnce)
{
    // Static, because the lambda captures nothing and can still reach it. It is cleared in case
    // the test runs more than once in the same process.
    static std::vector<bool> cursors;
    cursors.clear();
    GetShellServices().SetWaitCursor = [](bool on) { cursors.push_back(on); };
    File("Rock/Bass/Bass1.wav");
    FolderCollection c(root);
    EXPECT_EQ(c.GetStyleCount(), 1);
    EXPECT_EQ(cursors, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.GetStyleName(0), "Rock"); // read already: no wait
    EXPECT_EQ(cursors.size(), 2u);
    FolderCollection none("");
    EXPECT_EQ(none.GetStyleCount(), 0);
    EXPECT_EQ(cursors.size(), 2u); // nothing to read
    // The services are shared by the whole program, so the recording function has to be taken out
    // again before other tests run.
    GetShellServices().SetWaitCursor = nullptr;
}

} // namespace
