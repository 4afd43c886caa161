// The nearest-pixel stretch of 8- and 24-bit pictures gives the same bytes
// with the vector loops as without them: shrinking and growing, through source and
// destination rectangles that reach past the bitmaps, rows of every width
// and the bytes it must leave alone.
#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct StretchCase {
    int sourceWidth, sourceHeight, destinationWidth, destinationHeight;
    RECT from, to;
};

std::vector<BYTE> Stretched(const StretchCase& c, WORD bits, bool vectors)
{
    std::mt19937 rng(static_cast<unsigned>(c.sourceWidth * 31 + c.destinationWidth));
    BITMAPINFOHEADER* source = AllocDib(c.sourceWidth, c.sourceHeight, bits);
    BITMAPINFOHEADER* destination = AllocDib(c.destinationWidth, c.destinationHeight, bits);
    for (BYTE *b = DibBits(source), *end = b + DibImageBytes(source); b < end; ++b)
        *b = static_cast<BYTE>(rng());
    std::fill(DibBits(destination), DibBits(destination) + DibImageBytes(destination), BYTE{7}); // row ends too
    SetSimdMixEnabled(vectors);
    EXPECT_TRUE(StretchCopyBitmap(destination, DibBits(destination), &c.to, source, DibBits(source), &c.from));
    SetSimdMixEnabled(true);
    std::vector<BYTE> bytes(DibBits(destination), DibBits(destination) + DibImageBytes(destination));
    FreeDib(source);
    FreeDib(destination);
    return bytes;
}

TEST(StretchCopy, VectorPicksGiveTheBytesOfThePlainLoop)
{
    const StretchCase cases[] = {
        {1920, 12, 1920, 9, {0, 0, 1920, 12}, {240, 0, 1680, 9}}, // three quarters, into the middle
        {640, 8, 640, 8, {0, 0, 640, 8}, {0, 0, 637, 8}},         // nearly the same size
        {101, 5, 333, 7, {0, 0, 101, 5}, {-5, -1, 340, 8}},       // growing past both edges
        {1000, 4, 130, 4, {3, 0, 997, 4}, {1, 0, 129, 4}},        // shrinking by almost eight
        {1000, 4, 250, 4, {0, 0, 1000, 4}, {0, 0, 250, 4}},       // by four: sixteen pixels span 183 bytes
        {2000, 4, 100, 4, {0, 0, 2000, 4}, {0, 0, 100, 4}},       // by twenty: no vector picks
        {800, 4, 400, 4, {0, 0, 400, 4}, {0, 0, 320, 4}},         // whole groups, the row's rest untouched
        {64, 3, 200, 3, {-10, 0, 70, 3}, {0, 0, 200, 3}},         // a source reaching past the bitmap
        {17, 2, 21, 2, {0, 0, 17, 2}, {0, 0, 21, 2}},             // rows of one group and a tail
    };
    for (const StretchCase& c : cases)
        for (WORD bits : {WORD(8), WORD(24)})
            EXPECT_EQ(Stretched(c, bits, true), Stretched(c, bits, false))
                << c.sourceWidth << " to " << c.to.right - c.to.left << " wide, " << bits << " bits";
}

} // namespace
