// Solving rendered title pixels for their text colour over the background
// they were drawn on.
#include "DibPair.h"

#include "titles/Premultiplication.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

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

TEST(Premultiplication, AGreyTableIsBuiltAbove65536PixelsAndThenServesItsGreyAtAnySize)
{
    // An uncovered pixel tells the ways apart: the table makes it black,
    // the direct sums keep it. This grey is used by no other test.
    const COLORREF grey = 0x313131;
    struct Step {
        int32_t width, height;
        int kept; // the uncovered pixel's value afterwards
    };
    const Step steps[] = {{256, 256, 90}, {257, 256, 0}, {256, 256, 0}, {2, 2, 0}};
    for (const Step& s : steps) {
        Dib colour(s.width, s.height, 24), plane(s.width, s.height, 8);
        FillDibBytes(colour.header, colour.Bits(), 90, nullptr);
        FillDibBytes(plane.header, plane.Bits(), 0, nullptr);
        ASSERT_EQ(RemovePremultiplication(colour.header, colour.Bits(), plane.header, plane.Bits(), grey), 1);
        EXPECT_EQ(colour.Pixel(s.width - 1, s.height - 1), (std::array<int, 3>{s.kept, s.kept, s.kept}))
            << s.width << " x " << s.height;
    }
}

// Every mix and coverage of one channel over a plain background, in rows
// of odd widths: each pixel solved through the whole picture's walk must
// equal the table's entry for it, whichever loop the processor takes.
TEST(Premultiplication, EveryMixAndCoverageEqualsItsTableEntryAtAnyWidth)
{
    struct Walk {
        COLORREF background;
        int32_t width, height; // grey tables are built above 65536 pixels
    };
    const Walk kWalks[] = {{0x000000, 257, 256}, {0xFFFFFF, 257, 256}, {0x7F7F7F, 263, 256}, {0xFFFFFF, 1, 9},
                           {0x000000, 7, 5},     {0xFFFFFF, 9, 3},     {0x000000, 15, 4},    {0xFFFFFF, 17, 2}};
    for (const Walk& w : kWalks) {
        UnpremultiplyTableHolder holder;
        const BYTE* table = BuildUnpremultiplyTable(GetRValue(w.background), &holder);
        ASSERT_NE(table, nullptr);
        Dib colour(w.width, w.height, 24), plane(w.width, w.height, 8), mixed(w.width, w.height, 24);
        for (int32_t y = 0; y < w.height; ++y)
            for (int32_t x = 0; x < w.width; ++x) {
                // Each of the three channels walks the mixes on its own step.
                const int i = y * w.width + x;
                mixed.Set(x, y, {(i / 256) & 255, (i / 256 * 7 + 3) & 255, (i / 256 * 91 + 200) & 255});
                colour.Set(x, y, mixed.Pixel(x, y));
                *plane.At(x, y) = static_cast<BYTE>(i & 255);
            }
        ASSERT_EQ(RemovePremultiplication(colour.header, colour.Bits(), plane.header, plane.Bits(), w.background), 1);
        int wrong = 0;
        for (int32_t y = 0; y < w.height; ++y)
            for (int32_t x = 0; x < w.width; ++x) {
                const int a = *plane.At(x, y);
                std::array<int, 3> want = mixed.Pixel(x, y);
                for (int& v : want)
                    v = a == 255 ? v : table[v * 256 + a];
                if (colour.Pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << std::hex << w.background << std::dec << " width " << w.width << " at " << x << ","
                                  << y << " alpha " << a;
            }
        EXPECT_EQ(wrong, 0) << std::hex << w.background << std::dec << " width " << w.width;
    }
}

// Each vector loop the processor runs, on its own: every mix at every
// coverage over several greys, in one row, equals the table.
TEST(Premultiplication, EachVectorLoopGivesTheTablesEntries)
{
    std::vector<BYTE> coverage(65536), mixes(3 * 65536);
    // Every coverage, and from pixel 32768 on runs of none and of full
    // coverage that whole vectors take at once, starting at every offset:
    // short ones, then from pixel 49152 on ones as wide as text leaves.
    for (int i = 0; i < 65536; ++i) {
        int value = i;
        if (i >= 49152) {
            const int run = (i - 49152) % 157;
            value = run < 70 ? 0 : run < 150 ? 255 : i;
        } else if (i >= 32768) {
            const int run = (i - 32768) % 41;
            value = run < 17 ? 0 : run < 37 ? 255 : i;
        }
        coverage[size_t(i)] = static_cast<BYTE>(value);
        for (int k = 0; k < 3; ++k)
            mixes[size_t(3 * i + k)] = static_cast<BYTE>((i >> 8) + 85 * k);
    }
    for (const UnpremultiplyRowLoop loop : UnpremultiplyRowLoops()) {
        for (int level : {0, 1, 127, 128, 254, 255}) {
            UnpremultiplyTableHolder holder;
            const BYTE* table = BuildUnpremultiplyTable(level, &holder);
            ASSERT_NE(table, nullptr);
            std::vector<BYTE> solved = mixes;
            ASSERT_EQ(loop(solved.data(), coverage.data(), 65536, level), 65536);
            int wrong = 0;
            for (size_t j = 0; j < solved.size(); ++j) {
                const BYTE a = coverage[j / 3];
                const BYTE want = a == 255 ? mixes[j] : table[mixes[j] * 256 + a];
                if (solved[j] != want && ++wrong <= 3)
                    ADD_FAILURE() << "level " << level << " mix " << int(mixes[j]) << " alpha " << int(a) << ": "
                                  << int(solved[j]) << " for " << int(want);
            }
            EXPECT_EQ(wrong, 0) << "level " << level;
        }
    }
}

// Each vector loop on rows of every width up to 130, over black, a grey and
// white: it answers at most the width, solves the pixels it answers as the
// table does and leaves the rest of the row and the bytes after it alone.
// Some rows start with a run of no cover or of full cover that ends at or
// near the row's end.
TEST(Premultiplication, EachVectorLoopStopsAtTheRowsEnd)
{
    constexpr size_t kGuard = 64;
    for (const UnpremultiplyRowLoop loop : UnpremultiplyRowLoops()) {
        for (int level : {0, 100, 255}) {
            UnpremultiplyTableHolder holder;
            const BYTE* table = BuildUnpremultiplyTable(level, &holder);
            ASSERT_NE(table, nullptr);
            for (int32_t width = 1; width <= 130; ++width) {
                for (int run : {0, 1, 2}) {
                    std::vector<BYTE> coverage(static_cast<size_t>(width)),
                        mixes(static_cast<size_t>(3 * width) + kGuard);
                    for (int32_t x = 0; x < width; ++x) {
                        const int32_t runEnd = width - (width % 7);
                        const int value = x < runEnd && run == 1 ? 0 : x < runEnd && run == 2 ? 255 : x * 37 + width;
                        coverage[size_t(x)] = static_cast<BYTE>(value);
                    }
                    for (size_t j = 0; j < mixes.size(); ++j)
                        mixes[j] = static_cast<BYTE>(j * 53 + size_t(width) * 11);
                    std::vector<BYTE> solved = mixes;
                    const int32_t done = loop(solved.data(), coverage.data(), width, level);
                    ASSERT_GE(done, 0);
                    ASSERT_LE(done, width) << "level " << level << " width " << width;
                    int wrong = 0;
                    for (size_t j = 0; j < solved.size(); ++j) {
                        const BYTE a = j < size_t(3 * done) ? coverage[j / 3] : 255;
                        const BYTE want = a == 255 ? mixes[j] : table[mixes[j] * 256 + a];
                        if (solved[j] != want && ++wrong <= 3)
                            ADD_FAILURE() << "level " << level << " width " << width << " run " << run << " byte " << j
                                          << " of " << 3 * done << ": " << int(solved[j]) << " for " << int(want);
                    }
                }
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
