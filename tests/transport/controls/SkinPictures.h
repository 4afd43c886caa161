// Skin pictures for the owner-drawn control tests: side-by-side slices of
// plain colours in a 24-bit CDIB.
#pragma once

#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"

#include <memory>
#include <vector>

namespace tev::test {

inline std::unique_ptr<CDIB> MakeSkinPicture(int width, int height, const std::vector<COLORREF>& colours)
{
    auto picture = std::make_unique<CDIB>();
    const int count = static_cast<int>(colours.size());
    if (!picture->CreateFromRect(RECT{0, 0, width * count, height}, 24, 0))
        return nullptr;
    for (int row = 0; row < height; ++row) {
        BYTE* p = DibRowAddress(picture->GetHeader(), picture->GetBits(), row);
        for (int x = 0; x < width * count; ++x, p += 3) {
            const COLORREF c = colours[static_cast<size_t>(x / width)];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return picture;
}

// The colour of a pixel of a 24-bit picture (y from the top).
inline COLORREF PicturePixel(const CDIB& picture, int x, int y)
{
    const BYTE* p = DibRowAddress(picture.GetHeader(), picture.GetBits(), y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

} // namespace tev::test
