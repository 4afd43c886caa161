// Numbers of the skin surface file: rectangles with missing numbers, the
// section offset, colours that must be bytes with a zero fourth number, and
// the model's skin table filled from them.
#include "ConfigTestFixture.h"

#include "model/ModelServices.h"
#include "platform/mfc/Geometry.h"
#include "transport/controls/SkinValues.h"
#include "listeners/TransportServices.h"

#include <gtest/gtest.h>

namespace {

// Writes a small surface.ini into the installed program's default skin folder and reads rectangles
// and colours back, first through the free functions and then through the model's service table.
// The base fixture has to be set up first and torn down last, because the paths lie under its
// root. TearDown removes the service table after each test, whether or not the test installed it.
struct SkinValuesTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        std::filesystem::create_directories(Root("prog/bitmaps/default"));
        tev::test::WriteFileText(Root("prog/bitmaps/default/surface.ini"),
                                 "[SLIDE]\nSectionOffset=5,-3\nThumb=10,20,30\nHidden=1,2,3,0\nCommas=,,,\n"
                                 "[COLORS]\nGood=255,128,0,0\nFourth=255,128,0,1\nWide=256,0,0,0\n");
    }
    void TearDown() override
    {
        RemoveSkinServices();
        InstalledProgramTest::TearDown();
    }
};

TEST_F(SkinValuesTest, RectanglesFillMissingNumbersAndFollowTheSectionOffset)
{
    // Missing or empty numbers become 0 and the key still counts as read, even when it holds
    // nothing but commas. Only an absent key returns 0, and it leaves {0, 0, 1, 1} in the
    // rectangle.
    const struct {
        const char* key;
        int applyOffset, result;
        RECT rect;
    } cases[] = {
        {"Thumb", 0, 1, {10, 20, 30, 0}}, {"Thumb", 1, 1, {10, 20, 30, 0}}, // a bottom of 0 is not moved
        {"Hidden", 1, 1, {1, 2, 3, 0}},   {"Commas", 0, 1, {0, 0, 0, 0}},   {"Missing", 1, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // Filled with -9 so that a number the reader fails to write would show.
        RECT r{-9, -9, -9, -9};
        EXPECT_EQ(GetSkinRectWithOffset("SLIDE", c.key, &r, 0, c.applyOffset), c.result) << c.key;
        EXPECT_EQ(CRect(r), c.rect) << c.key << " " << c.applyOffset;
    }
    // With a fourth number the bottom is no longer 0 and the offset 5,-3 applies: 10,20,30,40
    // becomes 15,17,35,37. The reader has to pick up the rewritten file within the same test.
    tev::test::WriteFileText(Root("prog/bitmaps/default/surface.ini"),
                             "[SLIDE]\nSectionOffset=5,-3\nThumb=10,20,30,40\n");
    RECT r;
    EXPECT_EQ(GetSkinRectWithOffset("SLIDE", "Thumb", &r, 0, 1), 1);
    EXPECT_EQ(CRect(r), CRect(15, 17, 35, 37));
}

TEST_F(SkinValuesTest, AColourIsTakenOnlyAsThreeBytesAndAZero)
{
    // The result tells whether the key was read, not whether the colour was taken: "Fourth" and
    // "Wide" return 1 and still leave the caller's colour alone.
    const struct {
        const char* key;
        int result;
        COLORREF colour;
    } cases[] = {
        {"Good", 1, RGB(255, 128, 0)},
        {"Fourth", 1, RGB(1, 2, 3)}, // read, but not taken
        {"Wide", 1, RGB(1, 2, 3)},
        {"Missing", 0, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        // A preset value that no key holds, so an untouched colour can be told from a written one.
        COLORREF colour = RGB(1, 2, 3);
        EXPECT_EQ(ReadSkinColor("COLORS", c.key, &colour), c.result) << c.key;
        EXPECT_EQ(colour, c.colour) << c.key;
    }
    EXPECT_EQ(ReadSkinColor("COLORS", "Good", nullptr), 0);
}

TEST_F(SkinValuesTest, TheModelReadsTheSkinThroughItsTable)
{
    // The table's functions are called right after this, so it has to be filled first.
    InstallSkinServices();
    int32_t rect[4] = {};
    ASSERT_TRUE(GetTransportServices().GetSkinRect("SLIDE", "Hidden", rect));
    // Index 2 is the right edge, the third number of "1,2,3,0".
    EXPECT_EQ(rect[2], 3);
    EXPECT_FALSE(GetTransportServices().GetSkinRect("SLIDE", "Missing", rect));
    COLORREF colour = 0;
    ASSERT_TRUE(GetTransportServices().ReadSkinColor("COLORS", "Good", &colour));
    EXPECT_EQ(colour, RGB(255, 128, 0));
}

} // namespace
