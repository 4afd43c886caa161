// Skin pictures made in memory: 24-bit pictures painted pixel by pixel.
#pragma once

#include "pictures/DIB.h"

#include <gtest/gtest.h>

// colourAt(x, y) with y from the top row.
template <class ColourAt>
void PaintDib(CDIB* dib, int width, int height, ColourAt colourAt)
{
    ASSERT_TRUE(dib->CreateFromRect(RECT{0, 0, width, height}, 24, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = colourAt(x, y);
            BYTE* pixel = dib->GetBits() + (height - 1 - y) * dib->GetStride() + 3 * x;
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        }
}

inline void FillDib(CDIB* dib, int width, int height, COLORREF colour)
{
    PaintDib(dib, width, height, [colour](int, int) { return colour; });
}
