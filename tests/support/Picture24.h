// A 24-bit picture made in memory for the drawing tests: each pixel's
// colour comes from a function of its column and row (row 0 at the top).
#pragma once

#include "pictures/DIB.h"

#include <functional>
#include <vector>

struct Picture24 {
    Picture24(int width, int height, const std::function<COLORREF(int x, int row)>& colour)
    {
        const int stride = (width * 3 + 3) & ~3;
        bytes.resize(sizeof(BITMAPINFOHEADER) + size_t(stride) * height);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = width;
        header->biHeight = height;
        header->biPlanes = 1;
        header->biBitCount = 24;
        for (int row = 0; row < height; ++row) // stored bottom-up
            for (int x = 0; x < width; ++x) {
                BYTE* pixel = bytes.data() + sizeof(BITMAPINFOHEADER) + size_t(stride) * (height - 1 - row) + 3 * x;
                const COLORREF c = colour(x, row);
                pixel[0] = GetBValue(c);
                pixel[1] = GetGValue(c);
                pixel[2] = GetRValue(c);
            }
        dib.CreateFromPackedDib(header, bytes.data() + sizeof(BITMAPINFOHEADER));
    }
    Picture24(const Picture24&) = delete;
    Picture24& operator=(const Picture24&) = delete;

    std::vector<BYTE> bytes;
    CDIB dib;
};
