// The shared skin colours and fonts: keys per colour scheme, defaults for
// what the skin lacks, tables filled once, the rubber-band colour, and the
// default font with and without the maker's font library.
#include "InstalledSkin.h"

#include "shell/CommonSkin.h"
#include "shell/SaveSampleBase.h"
#include "listeners/TransportServices.h"
#include "gui/core/GuiServices.h"
#include "transport/controls/SkinValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A main-frame skin of colours and four-number entries that records what was asked.
struct FakeSkin {
    // A key absent from this map stands for a skin that lacks the entry, which is how the tests
    // reach the defaults.
    std::map<std::string, COLORREF> colors; // "SECTION/KEY"
    std::map<std::string, RECT> rects;
    // Grows on a miss as well as a hit, so its size counts the reads and its order shows the order
    // in which the entries were asked for.
    std::vector<std::string> asked;
};
// The service slots take plain function pointers, which cannot carry an object. The readers below
// therefore reach the running test's skin through this pointer, and it must be set before a
// lookup.
FakeSkin* g_skin = nullptr;

int ReadColor(const char* section, const char* key, COLORREF* out)
{
    const std::string name = std::string(section) + "/" + key;
    g_skin->asked.push_back(name);
    auto found = g_skin->colors.find(name);
    // A miss returns 0 and leaves *out untouched, so the default has to come from the caller.
    if (found == g_skin->colors.end())
        return 0;
    *out = found->second;
    return 1;
}

int ReadRect(const char* section, const char* key, RECT* out)
{
    const std::string name = std::string(section) + "/" + key;
    g_skin->asked.push_back(name);
    auto found = g_skin->rects.find(name);
    if (found == g_skin->rects.end())
        return 0;
    *out = found->second;
    return 1;
}

class CommonSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_skin = &m_skin;
        GetTransportServices().ReadSkinColor = ReadColor;
        GetTransportServices().ReadSkinRect = ReadRect;
        // The tables are filled once per process. Without this, values read by an earlier test
        // would answer here and the fake skin would not be asked.
        ForgetCommonSkinTables();
        m_savedIndex = SaveSampleBase.MainframeSkinIndex;
        m_savedFont = ProgramFont;
        // A known program font makes the fallback checks exact: height 13, weight 400, face
        // "Arial".
        ProgramFont = LOGFONT{};
        ProgramFont.lfHeight = 13;
        ProgramFont.lfWeight = 400;
        std::strcpy(ProgramFont.lfFaceName, "Arial");
    }
    void TearDown() override
    {
        // Drops the fake skin's values before the reader slots are cleared, so they do not outlast
        // the test.
        ForgetCommonSkinTables();
        GetTransportServices().ReadSkinColor = nullptr;
        GetTransportServices().ReadSkinRect = nullptr;
        // Only the default font test fills these three slots. Clearing them here keeps its
        // functions from reaching a later test.
        GetGuiServices().IsOrvexFontAvailable = nullptr;
        GetGuiServices().Init = nullptr;
        GetGuiServices().FontName = nullptr;
        SaveSampleBase.MainframeSkinIndex = m_savedIndex;
        ProgramFont = m_savedFont;
        g_skin = nullptr;
    }

    FakeSkin m_skin;
    int32_t m_savedIndex = 0;
    LOGFONT m_savedFont{};
};

// Each row pairs a scheme with a skin and looks up one index. Scheme 2 asks for the key with
// "_SKIN02" and scheme 12 for "_SKIN12", while 0 and -1 use the key without a suffix.
TEST_F(CommonSkinTest, ColoursAreReadUnderTheKeyOfTheColourSchemeWithTheirOwnDefaults)
{
    struct Case {
        int32_t scheme;
        int index;
        std::map<std::string, COLORREF> skin;
        COLORREF expected;
    } cases[] = {
        // A scheme key missing gives the default, not the plain key's colour.
        {2, 20, {{"ARRANGER/EVEN_TRACK_COLOR", 0x112233}}, SKIN_COLOR_NONE},
        {2, 20, {{"ARRANGER/EVEN_TRACK_COLOR_SKIN02", 0x445566}}, 0x445566},
        {12, 60, {{"ARRANGER/COMMON_COLOR_RUBBER_OBJECT_SKIN12", 0x010203}}, 0x010203},
        {0, 41, {}, 0xFFFFFF},
        {0, 41, {{"ARRANGEMENT_OBJECT/SB_TEXT_COLOR", 0x00FF00}}, 0x00FF00},
        {-1, 14, {{"HELP_IMAGE/TextColor", 0x0000FF}}, 0x0000FF},
        {0, 15, {}, 0x0000FF},
    };
    for (const auto& c : cases) {
        // Needed for every row: a table still filled from the row before would hide the new scheme
        // and skin.
        ForgetCommonSkinTables();
        SaveSampleBase.MainframeSkinIndex = c.scheme;
        m_skin.colors = c.skin;
        EXPECT_EQ(GetCommonSkinColor(c.index), c.expected) << c.scheme << " " << c.index;
    }
    // Index 60 was valid above, so 61 and -1 check both sides of the range. They give
    // SKIN_COLOR_NONE instead of reading outside the table.
    EXPECT_EQ(GetCommonSkinColor(61), SKIN_COLOR_NONE);
    EXPECT_EQ(GetCommonSkinColor(-1), SKIN_COLOR_NONE);
}

TEST_F(CommonSkinTest, TheColourTableIsFilledOnceAndKeepsItsValues)
{
    m_skin.colors["MENU_COLORS/COMMON_COLOR_MENU_BKG_NORMAL"] = 0x202020;
    EXPECT_EQ(GetCommonSkinColor(SKIN_COLOR_MENU_BKG_NORMAL), 0x202020u);
    // One lookup fills the whole table, with one read per entry.
    EXPECT_EQ(m_skin.asked.size(), size_t(kCommonSkinColorCount));
    // The entry's index is also its position in the list of reads, so reordering the table would
    // break this check.
    EXPECT_EQ(m_skin.asked[SKIN_COLOR_MENU_BKG_NORMAL], "MENU_COLORS/COMMON_COLOR_MENU_BKG_NORMAL");
    m_skin.colors["MENU_COLORS/COMMON_COLOR_MENU_BKG_NORMAL"] = 0x303030;
    SaveSampleBase.MainframeSkinIndex = 4;
    // Neither the new skin value nor the new scheme shows, and the count of reads stays the same.
    // A change takes effect only after ForgetCommonSkinTables.
    EXPECT_EQ(GetCommonSkinColor(SKIN_COLOR_MENU_BKG_NORMAL), 0x202020u);
    EXPECT_EQ(m_skin.asked.size(), size_t(kCommonSkinColorCount));
}

TEST_F(CommonSkinTest, FontsAreTheProgramFontWithTheSkinsFourNumbers)
{
    SaveSampleBase.MainframeSkinIndex = 0;
    // The RECT is just a carrier for four numbers: left 14 becomes the height, top 700 the weight,
    // right 0 the underline and bottom 1 the italic flag.
    m_skin.rects["ARRANGEMENT_OBJECT/SB_TEXT_FONT"] = RECT{14, 700, 0, 1};
    const LOGFONT* font = GetCommonSkinFont(4);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lfHeight, 14);
    EXPECT_EQ(font->lfWeight, 700);
    EXPECT_EQ(font->lfUnderline, 0);
    EXPECT_EQ(font->lfItalic, 1);
    EXPECT_STREQ(font->lfFaceName, "Arial");
    // The skin has no entry for font 0, so it keeps the program font's height and weight.
    const LOGFONT* plain = GetCommonSkinFont(0);
    EXPECT_EQ(plain->lfHeight, 13);
    EXPECT_EQ(plain->lfWeight, 400);
    // Filled once: a later program font does not reach the table.
    ProgramFont.lfHeight = 30;
    EXPECT_EQ(GetCommonSkinFont(0)->lfHeight, 13);
    EXPECT_EQ(GetCommonSkinFont(6), nullptr);
}

TEST_F(CommonSkinTest, TheRubberBandColourComesFromTheSkinOnlyWhenAsked)
{
    EXPECT_EQ(GetRubberObjectColor(nullptr, 0), SKIN_COLOR_NONE);
    EXPECT_EQ(GetRubberObjectColor(nullptr, 0x100), SKIN_COLOR_NONE);
    // Has to stand before the next call, which does read the table.
    EXPECT_TRUE(m_skin.asked.empty()) << "the table stays untouched";
    // The skin is empty, so this is the default. A COLORREF holds red in its lowest byte, which
    // makes 0x0000FF pure red.
    EXPECT_EQ(GetRubberObjectColor(nullptr, 1), 0x0000FFu);
}

int g_available = 0;
int g_initCalls = 0;
int Available() { return g_available; }
// Turns availability on as a side effect, so a check repeated after Init succeeds and a second
// InitProgramFont has no reason to call it again.
int InitMakesAvailable()
{
    ++g_initCalls;
    g_available = 1;
    return 1;
}
int InitThrows() { throw std::runtime_error("font library"); }
const char* LibraryFontName() { return "Orvex Sans"; }

TEST_F(CommonSkinTest, TheDefaultFontIsTheLibrarysWhenItCanProvideIt)
{
    // With all three slots empty, InitProgramFont returns 0 and both arguments of
    // GetDefaultFontName give the program font's face.
    EXPECT_EQ(InitProgramFont(), 0);
    EXPECT_STREQ(GetDefaultFontName(0), "Arial");
    EXPECT_STREQ(GetDefaultFontName(1), "Arial");

    g_available = 0;
    g_initCalls = 0;
    GetGuiServices().IsOrvexFontAvailable = Available;
    GetGuiServices().Init = InitMakesAvailable;
    GetGuiServices().FontName = LibraryFontName;
    EXPECT_EQ(InitProgramFont(), 1);
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(InitProgramFont(), 1);
    EXPECT_EQ(g_initCalls, 1) << "an available font needs no second Init";
    EXPECT_STREQ(GetDefaultFontName(0), "Orvex Sans");
    EXPECT_STREQ(GetDefaultFontName(1), "HELVETICA HEAVY EXTENDED OBLIQUE");

    g_available = 0;
    GetGuiServices().IsOrvexFontAvailable = Available;
    GetGuiServices().Init = InitThrows;
    GetGuiServices().FontName = LibraryFontName;
    // The exception from Init must not leave InitProgramFont. It counts as a library that is not
    // available.
    EXPECT_EQ(InitProgramFont(), 0);
    EXPECT_EQ(GetFontQuality(), CLEARTYPE_QUALITY);
}

} // namespace

TEST(PlainSkin, ColoursTheStripsOfEvenAndOddTracksApart)
{
    // Declared before the skin so that it is destroyed after it: the folder outlives the object
    // that was given its path.
    const tev::test::TempDir temp;
    const InstalledSkin skin(temp.Path());
    InstallSkinServices();
    ForgetCommonSkinTables();
    // Both colours are copied out first, because the tables and the reader are reset before the
    // checks run.
    const COLORREF even = GetCommonSkinColor(SKIN_COLOR_EVEN_TRACK);
    const COLORREF odd = GetCommonSkinColor(SKIN_COLOR_ODD_TRACK);
    ForgetCommonSkinTables();
    GetTransportServices().ReadSkinColor = nullptr;
    GetTransportServices().GetSkinRect = nullptr;
    EXPECT_NE(even, SKIN_COLOR_NONE);
    EXPECT_NE(odd, SKIN_COLOR_NONE);
    EXPECT_NE(even, odd);
}
