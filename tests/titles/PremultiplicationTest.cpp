// Solving rendered title pixels for their text colour over the background
// they were drawn on.
#include "DibPair.h"

#include "titles/Premultiplication.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct Case {
    const char* name;
    COLORREF background;
    std::array<int, 3> mixed;
    int alpha;
    std::array<int, 3> table; // through RemovePremultiplication
    std::array<int, 3> slow;  // through RemovePremultiplicationSlow
};

const Case kCases[] = {
    {"grey on white, half cover", 0xFFFFFF, {128, 128, 128}, 128, {2, 2, 2}, {2, 2, 2}},
    {"grey on white, full cover", 0xFFFFFF, {128, 128, 128}, 255, {128, 128, 128}, {128, 128, 128}},
    {"on black the table rounds", 0x000000, {0, 50, 100}, 128, {0, 100, 199}, {0, 99, 199}},
    {"no cover: black or kept", 0x000000, {30, 40, 50}, 0, {0, 0, 0}, {30, 40, 50}},
    {"over black clamps high", 0x000000, {255, 255, 255}, 10, {255, 255, 255}, {255, 255, 255}},
    {"small grey is direct", 0x808080, {0, 128, 255}, 128, {0, 128, 255}, {0, 128, 255}},
    {"colour background per channel", 0x0000FF, {0, 0, 255}, 100, {0, 0, 255}, {0, 0, 255}},
    {"colour background clamps", 0x0000FF, {0, 0, 0}, 100, {0, 0, 0}, {0, 0, 0}},
};

// A picture of one mixed colour and one alpha value everywhere.
std::tuple<std::array<int, 3>, std::array<int, 3>> Solve(const Case& c, int width, int height)
{
    std::array<int, 3> results[2];
    for (int slow = 0; slow < 2; ++slow) {
        Dib colour(width, height, 24), alpha(width, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                colour.Set(x, y, c.mixed);
                *alpha.At(x, y) = static_cast<BYTE>(c.alpha);
            }
        const bool done = slow ? RemovePremultiplicationSlow(colour.header, colour.Bits(), alpha.header, alpha.Bits(),
                                                             c.background)
                               : RemovePremultiplication(colour.header, colour.Bits(), alpha.header, alpha.Bits(),
                                                         c.background) == 1;
        EXPECT_TRUE(done);
        results[slow] = colour.Pixel(width - 1, height - 1);
        EXPECT_EQ(colour.Pixel(0, 0), results[slow]);
    }
    return {results[0], results[1]};
}

TEST(Premultiplication, SolvesEachCaseThroughTheTableAndDirectly)
{
    for (const Case& c : kCases) {
        auto [table, slow] = Solve(c, 3, 2);
        EXPECT_EQ(table, c.table) << c.name;
        EXPECT_EQ(slow, c.slow) << c.name;
    }
}

TEST(Premultiplication, LargeGreyPicturesAlternatingBackgroundsMatchTheDirectSums)
{
    // 300 x 300 pixels: above the size where the grey table is built.
    for (COLORREF grey : {0x404040u, 0xC0C0C0u, 0x404040u}) {
        for (int alpha : {1, 77, 128, 254}) {
            for (int mixed : {0, 90, 200, 255}) {
                Dib colour(300, 300, 24), plane(300, 300, 8), direct(300, 300, 24);
                FillDibBytes(colour.header, colour.Bits(), static_cast<BYTE>(mixed), nullptr);
                FillDibBytes(direct.header, direct.Bits(), static_cast<BYTE>(mixed), nullptr);
                FillDibBytes(plane.header, plane.Bits(), static_cast<BYTE>(alpha), nullptr);
                ASSERT_EQ(RemovePremultiplication(colour.header, colour.Bits(), plane.header, plane.Bits(), grey), 1);
                RemovePremultiplicationSlow(direct.header, direct.Bits(), plane.header, plane.Bits(), grey);
                EXPECT_EQ(colour.Pixel(299, 299), direct.Pixel(299, 299)) << grey << " " << alpha << " " << mixed;
            }
        }
    }
}

TEST(Premultiplication, RefusesPairsItCannotWalk)
{
    Dib colour(4, 4, 24), alpha(4, 4, 8), wide(5, 4, 8), deep(4, 4, 24), tall(4, 3, 8);
    EXPECT_EQ(RemovePremultiplication(colour.header, nullptr, alpha.header, alpha.Bits(), 0), 0);
    EXPECT_EQ(RemovePremultiplication(colour.header, colour.Bits(), nullptr, alpha.Bits(), 0), 0);
    EXPECT_EQ(RemovePremultiplication(colour.header, colour.Bits(), wide.header, wide.Bits(), 0), 0);
    EXPECT_EQ(RemovePremultiplication(colour.header, colour.Bits(), tall.header, tall.Bits(), 0), 0);
    EXPECT_EQ(RemovePremultiplication(colour.header, colour.Bits(), deep.header, deep.Bits(), 0), 0);
    EXPECT_EQ(RemovePremultiplication(alpha.header, alpha.Bits(), alpha.header, alpha.Bits(), 0), 0);
    colour.header->biCompression = 3;
    EXPECT_EQ(RemovePremultiplication(colour.header, colour.Bits(), alpha.header, alpha.Bits(), 0), 0);
}

TEST(Premultiplication, ATableHolderIsReusedAndFilledForItsLevel)
{
    UnpremultiplyTableHolder holder;
    BYTE* first = BuildUnpremultiplyTable(255, &holder);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[128 * 256 + 128], 2);
    EXPECT_EQ(first[77 * 256 + 255], 77);
    EXPECT_EQ(first[77 * 256 + 0], 0);
    BYTE* second = BuildUnpremultiplyTable(0, &holder);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[100 * 256 + 128], 199);
    EXPECT_EQ(BuildUnpremultiplyTable(0, nullptr), nullptr);
}

} // namespace
