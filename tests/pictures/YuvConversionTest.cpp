#include "pictures/YuvConversion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A packed picture and its three planes, the planes' lines wider than
// their pixels so that a write past a line's end shows.
struct PlanedPicture {
    int32_t width, height, rowBytes;
    std::vector<BYTE> pixels, y, u, v;
    PlanedPicture(int32_t w, int32_t h)
        : width(w), height(h), rowBytes(3 * w + 4), pixels(static_cast<size_t>(rowBytes) * h),
          y(static_cast<size_t>(w + 8) * h, 0xEE), u(static_cast<size_t>(w / 2 + 8) * (h / 2), 0xEE), v(u.size(), 0xEE)
    {
    }
    Yuv420Planes Planes() { return {{y.data(), u.data(), v.data()}, {width + 8, width / 2 + 8, width / 2 + 8}}; }
    BYTE* Pixel(int32_t x, int32_t row) { return pixels.data() + static_cast<size_t>(row) * rowBytes + 3 * x; }
    // 0xRRGGBB: blue in the low byte, first in memory.
    void Fill(uint32_t rgb)
    {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    Pixel(x, row)[c] = static_cast<BYTE>(rgb >> (8 * c));
    }
};

TEST(YuvConversionTest, VectorLoopGivesTheScalarLoopsBytesReadEitherWay)
{
    // 742 columns: 46 vector steps and a tail of six; extremes and noise.
    PlanedPicture a(742, 10), b(742, 10);
    std::mt19937 rng(7);
    for (BYTE& p : a.pixels)
        p = static_cast<BYTE>(rng());
    for (size_t i = 0; i < 48; ++i) // the extremes as well
        a.pixels[i] = i % 6 < 3 ? 0 : 255;
    b.pixels = a.pixels;
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp);
        const BYTE* first = bottomUp ? a.Pixel(0, a.height - 1) : a.Pixel(0, 0);
        const ptrdiff_t stride = bottomUp ? -a.rowBytes : a.rowBytes;
        ScalarBgr24ToYuv420(first, stride, a.width, a.height, a.Planes());
        if (!VectorBgr24ToYuv420(first, stride, b.width, b.height, b.Planes()))
            GTEST_SKIP() << "no vector unit";
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.u, b.u);
        EXPECT_EQ(a.v, b.v);
    }
    EXPECT_EQ(a.y[a.width], 0xEE); // the line's padding is left alone
    EXPECT_EQ(a.u[a.width / 2], 0xEE);
}

TEST(YuvConversionTest, ColoursTakeTheirStudioRangeValues)
{
    struct Case {
        uint32_t rgb;
        BYTE y, u, v;
    };
    // BT.601 in 16-235 / 16-240, rounded.
    const Case cases[] = {{0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0x808080, 126, 128, 128},
                          {0xFF0000, 81, 90, 240},  {0x00FF00, 145, 54, 34},   {0x0000FF, 41, 240, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        PlanedPicture p(32, 2);
        p.Fill(c.rgb);
        ScalarBgr24ToYuv420(p.pixels.data(), p.rowBytes, p.width, p.height, p.Planes());
        for (int32_t x = 0; x < p.width; ++x) {
            EXPECT_EQ(p.y[x], c.y);
            EXPECT_EQ(p.y[p.width + 8 + x], c.y);
        }
        for (int32_t x = 0; x < p.width / 2; ++x) {
            EXPECT_EQ(p.u[x], c.u);
            EXPECT_EQ(p.v[x], c.v);
        }
    }
}

TEST(YuvConversionTest, ChromaIsTheMeanOfEachBlockAndABottomUpPictureTurns)
{
    // Rows 0-1 red over blue in each block's columns, rows 2-3 black: read
    // bottom-up, the black rows come first.
    PlanedPicture p(16, 4);
    for (int32_t x = 0; x < p.width; ++x) {
        p.Pixel(x, 0)[2] = 255;
        p.Pixel(x, 1)[0] = 255;
    }
    ScalarBgr24ToYuv420(p.Pixel(0, 3), -p.rowBytes, p.width, p.height, p.Planes());
    const int32_t uLine = p.width / 2 + 8;
    EXPECT_EQ(p.y[0], 16);
    EXPECT_EQ(p.u[0], 128);
    EXPECT_EQ(p.y[2 * (p.width + 8)], 41); // blue, then red
    EXPECT_EQ(p.y[3 * (p.width + 8)], 81);
    // Purple (127.5, 0, 127.5).
    EXPECT_EQ(p.u[uLine], 165);
    EXPECT_EQ(p.v[uLine], 175);
}

} // namespace
