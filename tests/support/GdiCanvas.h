// A white 32-bit bitmap selected into a memory DC, for drawing tests that
// look at the pixels.
#pragma once

#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace tev::test {

struct GdiCanvas {
    static constexpr COLORREF kWhite = RGB(255, 255, 255);

    GdiCanvas(int width, int height)
        : bitmap(GdiCreateBitmap32(width, height, &pixels)), dc(CreateCompatibleDC(nullptr))
    {
        old = SelectObject(dc, bitmap);
        Clear();
    }
    ~GdiCanvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void Clear()
    {
        RECT all{0, 0, pixels.width, pixels.height};
        HBRUSH white = CreateSolidBrush(kWhite);
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    COLORREF At(int x, int y) const
    {
        const BYTE* p = pixels.rows + y * pixels.pitch + x * 4;
        return RGB(p[2], p[1], p[0]);
    }
    // The bounding box of the pixels that are not white; right 0 when none.
    RECT InkBox() const
    {
        RECT box{pixels.width, pixels.height, 0, 0};
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (At(x, y) != kWhite)
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                           std::max<LONG>(box.bottom, y + 1)};
        return box;
    }
    // How many pixels are not white.
    int Ink() const
    {
        int count = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                count += At(x, y) != kWhite;
        return count;
    }

    GdiPixelBuffer pixels;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

} // namespace tev::test
