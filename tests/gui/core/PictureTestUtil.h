// Synthetic pictures and a readable canvas for the bitmap and skin tests.
#pragma once

#include "gui/core/DIB.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <functional>

namespace tev::test {

// A 24- or 32-bit picture whose pixel (x, y) (top-left origin) is f(x, y).
inline void FillPicture(CZQ_DIBBase& dib, int w, int h, int bits, const std::function<COLORREF(int, int)>& f,
                        BYTE alpha = 255)
{
    dib.Create(w, h, bits, 0);
    for (int y = 0; y < h; ++y) {
        BYTE* p = dib.GetRowAddress(y);
        for (int x = 0; x < w; ++x) {
            COLORREF c = f(x, y);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            if (bits == 32)
                p[3] = alpha;
            p += bits / 8;
        }
    }
}

// A nine-region skin of size 3s x 3s: region (col, row) has its own colour.
inline COLORREF NineColour(int col, int row)
{
    static const COLORREF colours[3][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                           {RGB(255, 255, 0), RGB(0, 255, 255), RGB(128, 0, 128)},
                                           {RGB(255, 128, 0), RGB(0, 128, 64), RGB(64, 64, 64)}};
    return colours[row][col];
}

// A white 32-bit top-down memory canvas.
struct PictureCanvas {
    PictureCanvas(int width, int height, COLORREF fill = 0xFFFFFF) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~PictureCanvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;
    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    uint32_t Word(int x, int y) const
    {
        uint32_t v;
        std::memcpy(&v, static_cast<const BYTE*>(bits) + (size_t(y) * w + x) * 4, 4);
        return v;
    }
    COLORREF At(int x, int y) const
    {
        uint32_t v = Word(x, y);
        return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    }
    int w, h;
    void* bits = nullptr;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

} // namespace tev::test
