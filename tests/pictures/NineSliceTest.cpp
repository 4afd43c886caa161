// Nine-slice resize of a generated picture: the border bands keep their
// pixels, the middle bands are stretched, and a same-size resize changes
// nothing.
#include "pictures/DibToolkit.h"
#include "pictures/NineSlice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every pixel a colour of its own position, so each pixel's source shows.
BITMAPINFOHEADER* MakePicture(int w, int h)
{
    BITMAPINFOHEADER* p = AllocDib(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* row = DibRowAddress(p, DibBits(p), y);
        for (int x = 0; x < w; ++x) {
            row[x * 3] = BYTE(x);
            row[x * 3 + 1] = BYTE(y);
            row[x * 3 + 2] = BYTE(x * 7 + y * 13);
        }
    }
    return p;
}

uint32_t Pixel(const BITMAPINFOHEADER* p, int x, int y)
{
    const BYTE* px = DibRowAddress(p, DibBits(p), y) + x * 3;
    return uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
}

} // namespace

TEST(NineSlice, BordersStayAndTheMiddleStretches)
{
    BITMAPINFOHEADER* original = MakePicture(100, 50);
    BITMAPINFOHEADER* picture = MakePicture(100, 50);
    ASSERT_NE(ResizeBitmapNineSlice(1, &picture, 10, 5, 10, 5, 300, 80), nullptr);
    ASSERT_EQ(picture->biWidth, 300);
    ASSERT_EQ(DibHeight(picture), 80);
    // The four 10 x 5 corners are pixel-identical.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(Pixel(picture, x, y), Pixel(original, x, y));
            EXPECT_EQ(Pixel(picture, 290 + x, y), Pixel(original, 90 + x, y));
            EXPECT_EQ(Pixel(picture, x, 75 + y), Pixel(original, x, 45 + y));
            EXPECT_EQ(Pixel(picture, 290 + x, 75 + y), Pixel(original, 90 + x, 45 + y));
        }
    // Top band: stretched along x only (rows unchanged); left band along y only.
    for (int x = 10; x < 290; x += 7) {
        const int sx = 10 + (x - 10) * 80 / 280;
        EXPECT_EQ(Pixel(picture, x, 2), Pixel(original, sx, 2)) << x;
    }
    for (int y = 5; y < 75; y += 3) {
        const int sy = 5 + (y - 5) * 40 / 70;
        EXPECT_EQ(Pixel(picture, 3, y), Pixel(original, 3, sy)) << y;
        EXPECT_EQ(Pixel(picture, 150, y), Pixel(original, 10 + 140 * 80 / 280, sy)) << "the centre stretches both ways";
    }
    FreeDib(original);
    FreeDib(picture);
}

TEST(NineSlice, SameSizeKeepsEveryPixelAndRefusalsChangeNothing)
{
    BITMAPINFOHEADER* original = MakePicture(40, 30);
    BITMAPINFOHEADER* picture = MakePicture(40, 30);
    ASSERT_NE(ResizeBitmapNineSlice(1, &picture, 4, 3, 4, 3, 40, 30), nullptr);
    EXPECT_EQ(std::memcmp(DibBits(picture), DibBits(original), size_t(DibImageBytes(original))), 0);

    BITMAPINFOHEADER* kept = picture;
    EXPECT_EQ(ResizeBitmapNineSlice(0, &picture, 4, 3, 4, 3, 80, 60), nullptr) << "not enabled";
    EXPECT_EQ(ResizeBitmapBandsVertical(1, &picture, 20, 20, 60), nullptr) << "bands larger than the picture";
    EXPECT_EQ(ResizeBitmapBandsHorizontal(1, &picture, 4, 4, 6), nullptr) << "bands larger than the new size";
    EXPECT_EQ(picture, kept);
    BITMAPINFOHEADER* none = nullptr;
    EXPECT_EQ(ResizeBitmapNineSlice(1, &none, 1, 1, 1, 1, 10, 10), nullptr);
    // Shrinking keeps the bands too.
    ASSERT_NE(ResizeBitmapBandsHorizontal(1, &picture, 4, 4, 20), nullptr);
    EXPECT_EQ(Pixel(picture, 19, 7), Pixel(original, 39, 7));
    FreeDib(original);
    FreeDib(picture);
}
