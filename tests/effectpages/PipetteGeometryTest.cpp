// The pipette's way from a monitor click to a source pixel and its colour.
#include "effectpages/PipetteGeometry.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <vector>

namespace {

// A bottom-up 24-bit bitmap of w x h whose rows are padded to four bytes.
struct Bitmap {
    Bitmap(int32_t w, int32_t h) : pixels(static_cast<size_t>(((w * 24 + 31) / 8 & ~3) * h), 0x80)
    {
        header.biSize = sizeof(header);
        header.biWidth = w;
        header.biHeight = h;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
    }
    // Marks the pixel x (from the left), y (from the top).
    void Mark(int32_t x, int32_t y, COLORREF colour)
    {
        uint8_t* p = pixels.data() + static_cast<size_t>(header.biHeight - 1 - y) * PipetteRowLength(header) + x * 3;
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
    }
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> pixels;
};

TEST(PipettePixels, TheMarkedPixelOfEachQuadrantAndTheTopRowAreRead)
{
    Bitmap b(6, 5); // 18 bytes a row, padded to 20
    ASSERT_EQ(PipetteRowLength(b.header), 20);
    const struct {
        int32_t x, y;
        COLORREF colour;
    } marks[] = {{0, 0, RGB(255, 0, 0)},
                 {5, 0, RGB(0, 255, 0)},
                 {0, 4, RGB(0, 0, 255)},
                 {5, 4, RGB(255, 255, 0)},
                 {3, 0, RGB(10, 20, 30)}};
    for (const auto& m : marks)
        b.Mark(m.x, m.y, m.colour);
    for (const auto& m : marks)
        EXPECT_EQ(ReadPipettePixel(&b.header, b.pixels.data(), m.x, m.y), m.colour) << m.x << "," << m.y;
    EXPECT_EQ(ReadPipettePixel(&b.header, b.pixels.data(), 2, 2), RGB(0x80, 0x80, 0x80));
    for (auto [x, y] : {std::pair{6, 0}, {0, 5}, {-1, 0}})
        EXPECT_EQ(ReadPipettePixel(&b.header, b.pixels.data(), x, y), PIPETTE_OUTSIDE);
    EXPECT_EQ(ReadPipettePixel(nullptr, b.pixels.data(), 0, 0), PIPETTE_OUTSIDE);
    BITMAPINFOHEADER compressed = b.header;
    compressed.biCompression = 0x47504A4D; // "MJPG"
    EXPECT_EQ(PipetteRowLength(compressed), 0);
}

TEST(PipettePlacement, AClickIsCarriedBackThroughOffsetAndScale)
{
    // A 40 x 20 source shown twice as large at (100, 50) in a 280 x 140 monitor.
    const RECT placement{100, 50, 180, 90};
    const SIZE monitor{280, 140}, source{40, 20};
    const auto at = [&](LONG x, LONG y) { return PipetteSourcePixel({x, y}, placement, monitor, source, 0, 0); };
    ASSERT_TRUE(at(100, 50));
    EXPECT_EQ(at(100, 50)->x, 0);
    EXPECT_EQ(at(100, 50)->y, 0);
    EXPECT_EQ(at(139, 69)->x, 19);
    EXPECT_EQ(at(139, 69)->y, 9);
    // The edges count as inside; one pixel further does not.
    EXPECT_TRUE(at(180, 90));
    EXPECT_FALSE(at(99, 60));
    EXPECT_FALSE(at(150, 91));
}

TEST(PipettePlacement, ATurnedPictureIsReadUnturned)
{
    const RECT placement{100, 30, 180, 110}; // a square about the monitor's centre
    const SIZE monitor{280, 140}, source{40, 40};
    // Half a turn: the shown bottom-right corner is the source's top left.
    auto flipped = PipetteSourcePixel({179, 109}, placement, monitor, source, std::numbers::pi, 0);
    ASSERT_TRUE(flipped);
    EXPECT_LE(flipped->x, 1);
    EXPECT_LE(flipped->y, 1);
    // A quarter turn takes the four shown corners to four source corners.
    std::set<std::pair<LONG, LONG>> corners;
    for (POINT p : {POINT{101, 31}, POINT{179, 31}, POINT{179, 109}, POINT{101, 109}}) {
        auto pixel = PipetteSourcePixel(p, placement, monitor, source, std::numbers::pi / 2, 0);
        ASSERT_TRUE(pixel);
        corners.insert({pixel->x < 20 ? 0 : 1, pixel->y < 20 ? 0 : 1});
    }
    EXPECT_EQ(corners.size(), 4u);
    // A free turn of a quarter as well: the same as a half turn.
    auto both = PipetteSourcePixel({179, 109}, placement, monitor, source, std::numbers::pi / 2, std::numbers::pi / 2);
    ASSERT_TRUE(both);
    EXPECT_LE(both->x, 1);
    EXPECT_LE(both->y, 1);
}

} // namespace

namespace {

TEST(RedEyeRectangles, ARectangleIsMappedIntoTheSourceAndCutAtItsEdges)
{
    const RECT picture{0, 0, 720, 576};
    const SIZE monitor{720, 576}, source{1440, 1152};
    const struct {
        RECT drawn;
        RECT pixels;
    } cases[] = {
        {{0, 0, 360, 576}, {0, 0, 720, 1151}},            // the bottom clamped from 1152
        {{-50, -50, 100, 100}, {0, 0, 200, 200}},         // cut at the top-left edges
        {{700, 500, 900, 700}, {1400, 1000, 1439, 1151}}, // and at the bottom-right ones
    };
    for (const auto& c : cases) {
        const std::optional<RECT> r = RedEyeSourceRect(c.drawn, picture, monitor, source, 0, 0);
        ASSERT_TRUE(r) << c.drawn.left;
        EXPECT_EQ(r->left, c.pixels.left);
        EXPECT_EQ(r->top, c.pixels.top);
        EXPECT_EQ(r->right, c.pixels.right);
        EXPECT_EQ(r->bottom, c.pixels.bottom);
    }
    EXPECT_FALSE(RedEyeSourceRect({720, 0, 800, 100}, picture, monitor, source, 0, 0));
    // Turned by half a turn about the centre, the top-left quarter of the
    // monitor covers the bottom-right quarter of the source.
    const std::optional<RECT> turned = RedEyeSourceRect({0, 0, 360, 288}, picture, monitor, source, std::numbers::pi,
                                                        0);
    ASSERT_TRUE(turned);
    // The turned corners are truncated: a pixel or two of rounding.
    EXPECT_NEAR(turned->left, 720, 2);
    EXPECT_NEAR(turned->top, 576, 2);
    EXPECT_EQ(turned->right, 1439);
    EXPECT_EQ(turned->bottom, 1151);
}

} // namespace
