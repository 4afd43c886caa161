// A memory DC over a 32-bit top-down DIB section, for reading back what was drawn.
#pragma once

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tev::test {

// Gives the GDI tests a bitmap in memory that they draw on through a device context and read back
// pixel by pixel. Canvas builds the DIB section, selects it into its own DC and fills it, so a
// test starts from one known colour. Drawing goes through dc, while the readers look straight into
// bits; InkBox and CountNot are both built on At.
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Canvas {
    Canvas(int width, int height, COLORREF fill = kWhite, int bpp = 32, bool topDown = true) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, which the offsets in Word and Put
        // rely on.
        bi.bmiHeader.biHeight = topDown ? -height : height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = WORD(bpp);
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~Canvas()
    {
        // The bitmap has to leave the DC first, since GDI does not delete a bitmap that is still
        // selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The raw 32-bit word (0xAARRGGBB) at x, y of a 32-bit canvas.
    uint32_t Word(int x, int y) const
    {
        uint32_t v;
        std::memcpy(&v, static_cast<const BYTE*>(bits) + (size_t(y) * w + x) * 4, 4);
        return v;
    }
    COLORREF At(int x, int y) const
    {
        uint32_t v = Word(x, y);
        // A COLORREF keeps red in its low byte, so the channels change places: 0x00FF0000 becomes
        // RGB(255, 0, 0). Alpha is dropped.
        return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    }
    void Put(int x, int y, uint32_t word) { std::memcpy(static_cast<BYTE*>(bits) + (size_t(y) * w + x) * 4, &word, 4); }
    // Bounding box of pixels that differ from `background`; empty when none.
    RECT InkBox(COLORREF background) const
    {
        // Starts inside out, so the first differing pixel sets all four sides. A single pixel at
        // 3, 2 gives {3, 2, 4, 3}.
        RECT r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right <= r.left)
            r = RECT{0, 0, 0, 0};
        return r;
    }
    int CountNot(COLORREF background, const RECT& area) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) != background;
        return n;
    }

    int w, h;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

} // namespace tev::test
