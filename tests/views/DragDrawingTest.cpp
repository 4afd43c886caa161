// The drag visuals' drawing helpers on real bitmaps: darkening halves each
// colour byte (rounding up) of a bitmap or of the one a DC holds, and a
// thick line covers its width and nothing beside it.
#include "views/DragDrawing.h"

#include <gtest/gtest.h>

namespace {

struct MemoryPicture {
    MemoryPicture(int width, int height, COLORREF ground)
    {
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateBitmap(width, height, 1, 32, nullptr);
        old = ::SelectObject(dc, bitmap);
        const RECT all{0, 0, width, height};
        HBRUSH brush = ::CreateSolidBrush(ground);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
    }
    ~MemoryPicture()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST(DragDrawing, DarkeningHalvesEveryColourByteRoundingUp)
{
    MemoryPicture picture(6, 4, RGB(255, 101, 0));
    ::SetPixel(picture.dc, 2, 1, RGB(1, 2, 200));
    ASSERT_TRUE(DarkenDC(picture.dc));
    EXPECT_EQ(picture.At(0, 0), RGB(128, 51, 0));
    EXPECT_EQ(picture.At(5, 3), RGB(128, 51, 0));
    EXPECT_EQ(picture.At(2, 1), RGB(1, 1, 100));
    ASSERT_TRUE(DarkenBitmap(picture.bitmap));
    EXPECT_EQ(picture.At(0, 0), RGB(64, 26, 0));
    EXPECT_FALSE(DarkenBitmap(nullptr));
    EXPECT_FALSE(DarkenDC(nullptr));
}

TEST(DragDrawing, AThickLineCoversItsWidthAndNothingBeside)
{
    MemoryPicture picture(40, 40, RGB(255, 255, 255));
    DrawThickLine(picture.dc, 5, 20, 35, 20, RGB(255, 0, 0), 5);
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(picture.At(20, y), RGB(255, 0, 0)) << y;
    EXPECT_EQ(picture.At(20, 16), RGB(255, 255, 255));
    EXPECT_EQ(picture.At(20, 24), RGB(255, 255, 255));
    EXPECT_EQ(picture.At(20, 5), RGB(255, 255, 255));
}

} // namespace
