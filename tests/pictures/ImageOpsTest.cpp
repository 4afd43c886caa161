/*
 * Runs the convolution, warp, distortion, fill and alpha conversion functions on pictures of a few
 * pixels, small enough to work out the expected bytes by hand. The first three tests wrap plain
 * buffers in Picture and pass its views. The later ones use device-independent bitmaps, whose rows
 * are padded to four bytes, so they step from row to row by the padded length or through
 * DibRowAddress. Calls that report success stand in ASSERT_TRUE, which ends the test before the
 * output of a refused call is compared.
 */
#include "pictures/DibToolkit.h"
#include "pictures/ImageOps.h"
#include "platform/gdi/Rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The view points into bytes, so the vector must not be resized while the view is in use, and a
// copied Picture would still view the first one's buffer. Rows are packed without padding, and all
// pixels start at 0.
struct Picture {
    std::vector<BYTE> bytes;
    ImageView view;
    Picture(int w, int h, int channels) : bytes(static_cast<size_t>(w) * h * channels)
    {
        view = ImageView{bytes.data(), w, h, w * channels, channels};
    }
};

TEST(ImageOpsTest, FloatKernelsConvolveEveryChannelWithRepeatedEdges)
{
    for (int channels : {1, 3, 4}) {
        Picture s(5, 3, channels), d(5, 3, channels);
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < channels; ++c)
                for (int y = 0; y < 3; ++y)
                    s.view.At(x, y)[c] = static_cast<BYTE>(10 * x + c);
        const float box[3] = {1 / 3.f, 1 / 3.f, 1 / 3.f};
        // The weights average a pixel with its left and right neighbours: at (2, 1) channel c
        // becomes (10 + 20 + 30) / 3 + c = 20 + c. Reading the last channel shows that interleaved
        // channels do not mix.
        ASSERT_TRUE(FilterFloatKernel(s.view, d.view, box, 3, 1, 1, 0));
        EXPECT_EQ(d.view.At(2, 1)[channels - 1], 20 + channels - 1);
        EXPECT_EQ(d.view.At(0, 0)[0], 3); // (0 + 0 + 10) / 3 with the edge repeated
        // The same picture as source and destination is refused, since later pixels would be
        // computed from neighbours already overwritten.
        EXPECT_FALSE(FilterFloatKernel(s.view, s.view, box, 3, 1, 1, 0));
    }
}

TEST(ImageOpsTest, AffineAndPerspectiveWarpsMoveThePicture)
{
    Picture s(4, 4, 1), d(4, 4, 1);
    s.view.At(1, 2)[0] = 200;
    const double shift[6] = {1, 0, -1, 0, 1, -1}; // destination (x, y) shows source (x - 1, y - 1)
    ASSERT_TRUE(WarpAffine(s.view, d.view, shift));
    // The marked pixel moves from (1, 2) to (2, 3). A matrix applied in the opposite direction
    // would put it at (0, 1) instead.
    EXPECT_EQ(d.view.At(2, 3)[0], 200);
    EXPECT_EQ(d.view.At(1, 2)[0], 0);
    Picture p(4, 4, 1);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(WarpPerspective(s.view, p.view, identity));
    EXPECT_EQ(p.bytes, s.bytes);
}

TEST(ImageOpsTest, DistortionMapsKeepTheCentreAndRemapThroughThem)
{
    for (DistortionKind kind : {DistortionKind::Whirlpool, DistortionKind::Fisheye, DistortionKind::Lens}) {
        // Maps are stored row by row, so the centre of the 9 x 9 picture is entry 4 * 9 + 4 = 40,
        // and it must point at itself, (4, 4).
        const RemapMaps maps = BuildDistortionMaps(kind, 9, 9, 1.0);
        EXPECT_NEAR(maps.x[4 * 9 + 4], 4.0f, 1e-4);
        EXPECT_NEAR(maps.y[4 * 9 + 4], 4.0f, 1e-4);
    }
    // At strength 0 each map entry names its own pixel, so the remap has to be an exact copy. The
    // 90 source bytes all differ, which makes any misplaced one show.
    const RemapMaps none = BuildDistortionMaps(DistortionKind::Sand, 6, 5, 0.0);
    Picture s(6, 5, 3), d(6, 5, 3);
    for (size_t i = 0; i < s.bytes.size(); ++i)
        s.bytes[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(Remap(s.view, d.view, none, false));
    EXPECT_EQ(d.bytes, s.bytes);
}

TEST(ImageOpsTest, FillingARectangleTouchesOnlyItsPixelsAndKeepsAlpha)
{
    for (WORD bits : {24, 32}) {
        // 7 pixels wide: 24-bit rows carry padding that must stay.
        const int w = 7, h = 3, bpp = bits / 8, row = (w * bpp + 3) & ~3;
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(row) * h);
        const auto before = [](int at) { return static_cast<BYTE>(at * 7 + 1); }; // every byte its own value
        for (size_t i = sizeof(BITMAPINFOHEADER); i < dib.size(); ++i)
            dib[i] = before(static_cast<int>(i - sizeof(BITMAPINFOHEADER)));
        // The negative height makes the rows run top-down, so row y starts at y * row and the
        // loops below can index the pixels directly.
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
        BYTE* pixels = dib.data() + sizeof(BITMAPINFOHEADER);
        // Right and bottom are exclusive: the fill covers pixels 1 to 5 of row 1 only.
        const RECT rect{1, 1, 6, 2};
        FillDibRectColor(header, pixels, 0x332211, &rect); // red 0x11, green 0x22, blue 0x33
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < row; ++x) {
                // In a 24-bit row of 24 bytes, bytes 21 to 23 are padding and give pixel 7, which
                // lies outside the rectangle. In 32 bits, channel 3 is the alpha byte, which also
                // has to keep its value.
                const int pixel = x / bpp, channel = x % bpp;
                const bool inside = y == 1 && pixel >= 1 && pixel < 6 && channel < 3;
                const BYTE expected = inside ? BYTE(0x33 - 0x11 * channel) : before(y * row + x);
                EXPECT_EQ(pixels[y * row + x], expected) << bits << " bits, row " << y << ", byte " << x;
            }
    }
}

// The part of an area around a kept rectangle: the kept pixels and those
// outside the area keep their bytes, the rest of the picture takes the
// colour and the rest of the plane 0.
TEST(ImageOpsTest, FillingAroundARectangleLeavesItAndWhatLiesOutsideTheArea)
{
    struct Case {
        const char* name;
        RECT area, kept;
    };
    const Case cases[] = {
        {"inside", {1, 1, 8, 6}, {3, 2, 5, 4}},
        {"at the corners", {0, 0, 9, 7}, {0, 0, 9, 3}},
        {"none kept", {2, 1, 6, 5}, {0, 0, 0, 0}},
        {"all kept", {2, 1, 6, 5}, {2, 1, 6, 5}},
    };
    constexpr int kW = 9, kH = 7;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BITMAPINFOHEADER* colour = AllocDib(kW, kH, 24);
        BITMAPINFOHEADER* alpha = AllocDib(kW, kH, 8);
        FillDibRectColor(colour, DibBits(colour), 0x010203, nullptr);
        FillDibBytes(alpha, DibBits(alpha), 77, nullptr);
        FillDibPairAround(colour, DibBits(colour), 0x0A0B0C, alpha, DibBits(alpha), k.area, k.kept);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const POINT p{x, y};
                // PtInRect leaves out the right and bottom edges, as the fill must. The case
                // "inside" thus fills 7 * 5 - 2 * 2 = 31 pixels, and an empty kept rectangle holds
                // no point, so the whole area is filled.
                const bool filled = PtInRect(&k.area, p) && !PtInRect(&k.kept, p);
                const BYTE* c = DibRowAddress(colour, DibBits(colour), y) + 3 * x;
                EXPECT_EQ(c[0], filled ? 0x0A : 0x01) << x << "," << y; // blue
                EXPECT_EQ(DibRowAddress(alpha, DibBits(alpha), y)[x], filled ? 0 : 77) << x << "," << y;
            }
        FreeDib(colour);
        FreeDib(alpha);
    }
}

// An alpha plane shown as grey and read back: the grey's green, or the mean
// of its three channels; planes of another depth are left alone.
TEST(ImageOpsTest, AlphaBecomesGreyAndGreyBecomesAlpha)
{
    constexpr int kW = 3, kH = 2;
    BITMAPINFOHEADER* alpha = AllocDib(kW, kH, 8);
    BITMAPINFOHEADER* grey = AllocDib(kW, kH, 24);
    BITMAPINFOHEADER* other = AllocDib(kW, kH, 32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            DibRowAddress(alpha, DibBits(alpha), y)[x] = static_cast<BYTE>(40 * y + 10 * x + 5);
    FillDibBytes(other, DibBits(other), 9, nullptr);
    AlphaToGray24(alpha, DibBits(alpha), grey, DibBits(grey));
    AlphaToGray24(alpha, DibBits(alpha), other, DibBits(other));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const BYTE* g = DibRowAddress(grey, DibBits(grey), y) + 3 * x;
            const BYTE a = DibRowAddress(alpha, DibBits(alpha), y)[x];
            EXPECT_TRUE(g[0] == a && g[1] == a && g[2] == a) << x << "," << y;
            EXPECT_EQ(DibRowAddress(other, DibBits(other), y)[4 * x], 9);
        }
    // Pixel (1, 1) gets three different channels so that the two ways of reading grey differ:
    // green alone gives 60, the mean (30 + 60 + 120) / 3 = 70.
    BYTE* pixel = DibRowAddress(grey, DibBits(grey), 1) + 3;
    pixel[0] = 30, pixel[1] = 60, pixel[2] = 120;
    for (const bool average : {false, true}) {
        Gray24ToAlpha(grey, DibBits(grey), alpha, DibBits(alpha), average);
        EXPECT_EQ(DibRowAddress(alpha, DibBits(alpha), 1)[1], average ? 70 : 60);
        // This pixel is still pure grey, 10 * 2 + 5 = 25, so both ways must return the same value.
        EXPECT_EQ(DibRowAddress(alpha, DibBits(alpha), 0)[2], 25);
    }
    FreeDib(alpha);
    FreeDib(grey);
    FreeDib(other);
}
} // namespace
