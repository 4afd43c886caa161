// The 3D rings and dotted face the older dialogs' buttons share with the
// bitmap button, drawn into a small bitmap and read back.
#include "transport/controls/ColorButton.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"

#include <gtest/gtest.h>

namespace {

// Draws rings into a small bitmap and reads pixels back.
struct RingCanvas {
    RingCanvas()
    {
        HDC screen = ::GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 20, 20);
        ::ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 20, 20};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &all, blue);
        DeleteObject(blue);
    }
    ~RingCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

} // namespace

TEST(ColorButton, RingsRaisedSunkenAndNone)
{
    struct Case {
        int depth;
        POINT topLeft, bottomRight; // one pixel of the top edge and of the bottom edge
        COLORREF top, bottom;
        int inset;
    } cases[] = {
        {0, {5, 0}, {5, 19}, RGB(0, 0, 255), RGB(0, 0, 255), 0},
        {1, {5, 0}, {5, 19}, RGB(255, 255, 255), RGB(128, 128, 128), 1},
        {-1, {5, 0}, {5, 19}, RGB(128, 128, 128), RGB(255, 255, 255), 1},
        {-3, {5, 2}, {5, 17}, RGB(63, 63, 63), RGB(1, 1, 1), 3}, // innermost ring of a deep sunken frame
        {-3, {5, 0}, {5, 19}, RGB(127, 127, 127), RGB(255, 255, 255), 3},
    };
    for (const Case& c : cases) {
        RingCanvas canvas;
        RECT r{0, 0, 20, 20};
        Draw3DRings(canvas.dc, r, c.depth);
        EXPECT_EQ(r.left, c.inset) << c.depth;
        EXPECT_EQ(GetPixel(canvas.dc, c.topLeft.x, c.topLeft.y), c.top) << c.depth;
        EXPECT_EQ(GetPixel(canvas.dc, c.bottomRight.x, c.bottomRight.y), c.bottom) << c.depth;
    }
    RingCanvas dotted;
    RECT face{0, 0, 4, 2};
    FillDottedFace(dotted.dc, face, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dotted.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dotted.dc, 1, 0), RGB(192, 192, 192));
    EXPECT_EQ(GetPixel(dotted.dc, 1, 1), RGB(255, 0, 0));
}
