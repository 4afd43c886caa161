// Small synthetic pictures of the titles' tests: a 24-bit colour DIB and
// its 8-bit alpha plane, addressed by (x, y) from the top left.
#pragma once

#include "pictures/DibToolkit.h"

#include <array>

struct Dib {
    BITMAPINFOHEADER* header;
    Dib(int32_t width, int32_t height, int32_t bitCount) : header(AllocDib(width, height, bitCount)) {}
    explicit Dib(BITMAPINFOHEADER* adopted) : header(adopted) {}
    ~Dib() { FreeDib(header); }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    BYTE* Bits() const { return DibBits(header); }
    int32_t Width() const { return header->biWidth; }
    int32_t Height() const { return DibHeight(header); }
    BYTE* At(int32_t x, int32_t y) const { return DibRowAddress(header, Bits(), y) + x * header->biBitCount / 8; }
    // Blue, green, red of a 24-bit pixel.
    std::array<int, 3> Pixel(int32_t x, int32_t y) const
    {
        const BYTE* p = At(x, y);
        return {p[0], p[1], p[2]};
    }
    void Set(int32_t x, int32_t y, std::array<int, 3> bgr) const
    {
        BYTE* p = At(x, y);
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<BYTE>(bgr[static_cast<size_t>(i)]);
    }
};
