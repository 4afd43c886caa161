// Scaled rows read out as 32-bit words hold the pixels StretchCopyBitmap
// picks into a 24-bit picture of the scaled size, with and without the
// vector picks, in runs starting anywhere, and black where the part shown
// reaches past the picture.
#include "pictures/DibToolkit.h"
#include "platform/gdi/NearestRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Case {
    SIZE picture;
    RECT part;
    SIZE size;
};

// The scaled picture as StretchCopyBitmap makes it, on black, as words.
std::vector<uint32_t> Reference(const BITMAPINFOHEADER* source, const Case& c)
{
    BITMAPINFOHEADER* scaled = AllocDib(c.size.cx, c.size.cy, 24);
    const RECT whole{0, 0, c.size.cx, c.size.cy};
    FillDibRectBlack(scaled, DibBits(scaled), &whole);
    StretchCopyBitmap(scaled, DibBits(scaled), &whole, source, DibBits(source), &c.part);
    std::vector<uint32_t> words;
    for (int y = 0; y < c.size.cy; ++y) {
        const BYTE* row = DibRowAddress(scaled, DibBits(scaled), y);
        for (int x = 0; x < c.size.cx; ++x)
            words.push_back(uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16);
    }
    FreeDib(scaled);
    return words;
}

// The rows read in runs of `run` columns, each run into a buffer of 0xEE
// bytes with a guard word after it; with `keep` each run is read with a
// second copy, which must match the first.
std::vector<uint32_t> Read(const BITMAPINFOHEADER* source, const Case& c, int run, bool vectors, bool keep)
{
    const NearestRows24To32 rows(source, c.part, c.size, vectors);
    std::vector<uint32_t> words;
    for (int y = 0; y < c.size.cy; ++y)
        for (int x = 0; x < c.size.cx; x += run) {
            const int count = std::min(run, int(c.size.cx) - x);
            std::vector<uint32_t> out(size_t(count) + 1, 0xEEEEEEEEu), kept(out);
            rows.Row(out.data(), DibBits(source), x, y, count, keep ? kept.data() : nullptr);
            EXPECT_EQ(out.back(), 0xEEEEEEEEu) << "written past the run at " << x << "," << y;
            if (keep) {
                EXPECT_EQ(kept, out) << "the kept copy of the run at " << x << "," << y;
            }
            words.insert(words.end(), out.begin(), out.end() - 1);
        }
    return words;
}

TEST(NearestRows, ScaledRowsHoldTheNearestPixelsAsWords)
{
    const Case cases[] = {
        {{1920, 12}, {0, 0, 1920, 12}, {960, 9}}, // halving, rows shrunk too
        {{720, 9}, {0, 0, 720, 9}, {961, 7}},     // growing across, odd width
        {{1281, 7}, {320, 1, 1153, 6}, {241, 5}}, // a part, odd sizes
        {{1000, 4}, {0, 0, 1000, 4}, {250, 4}},   // by four: sixteen pixels span 183 bytes
        {{2800, 3}, {0, 0, 2800, 3}, {1000, 3}},  // by 2.8: groups spanning 129 bytes, one past the permute's
        {{64, 3}, {-10, 0, 70, 3}, {200, 4}},     // a part reaching past the picture's sides
        {{40, 4}, {0, -2, 40, 6}, {40, 8}},       // and past its top and bottom
        {{17, 2}, {0, 0, 17, 2}, {21, 2}},        // one group and a tail
        {{48, 48}, {0, 0, 48, 48}, {48, 48}},     // one to one
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.cx << " to " << c.size.cx);
        BITMAPINFOHEADER* source = AllocDib(c.picture.cx, c.picture.cy, 24);
        for (BYTE *b = DibBits(source), *end = b + DibImageBytes(source); b < end; ++b)
            *b = static_cast<BYTE>(rng());
        const std::vector<uint32_t> expected = Reference(source, c);
        for (const bool vectors : {true, false})
            for (const int run : {int(c.size.cx), 16, 7})
                for (const bool keep : {false, true})
                    EXPECT_EQ(Read(source, c, run, vectors, keep), expected)
                        << (vectors ? "vectors, " : "plain, ") << "runs of " << run << (keep ? ", kept" : "");
        FreeDib(source);
    }
}

// Rows and columns outside the scaled size, and a picture of another depth, read black.
TEST(NearestRows, OutsideTheScaledSizeAndOtherDepthsReadBlack)
{
    BITMAPINFOHEADER* grey = AllocDib(8, 8, 8);
    BITMAPINFOHEADER* colour = AllocDib(8, 8, 24);
    std::fill_n(DibBits(grey), DibImageBytes(grey), BYTE{200});
    std::fill_n(DibBits(colour), DibImageBytes(colour), BYTE{200});
    const RECT part{0, 0, 8, 8};
    std::vector<uint32_t> out(6, 1u);
    NearestRows24To32(grey, part, SIZE{4, 4}).Row(out.data(), DibBits(grey), 0, 0, 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
    const NearestRows24To32 rows(colour, part, SIZE{4, 4});
    std::vector<uint32_t> kept(6, 1u);
    rows.Row(out.data(), DibBits(colour), -1, 0, 6, kept.data());
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0}));
    EXPECT_EQ(kept, out);
    kept.assign(6, 1u);
    rows.Row(out.data(), DibBits(colour), 0, 4, 2, kept.data());
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(kept, (std::vector<uint32_t>{0, 0, 1, 1, 1, 1}));
    FreeDib(grey);
    FreeDib(colour);
}

} // namespace
