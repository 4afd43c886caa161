/*
 * Finds pixels in a 24-bit DIB and builds a window region from those that differ from a key
 * colour. The region is gathered dot by dot, and each pixel is looked up through the same address
 * function that refuses other depths.
 */
#include "views/DibRegions.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>

namespace {

constexpr WORD kTrueColourBits = 24;

} // namespace

const uint8_t* GetDibPixelAddress(const CDIB& dib, int x, int y)
{
    const BITMAPINFOHEADER* header = dib.GetHeader();
    if (!header || !dib.GetBits() || header->biBitCount != kTrueColourBits)
        return nullptr;
    // Rows are padded to whole 32-bit words: a width of 5 gives (120 + 31) / 32 = 4 words, 16
    // bytes for 15 of colour.
    const int64_t stride = ((int64_t{kTrueColourBits} * header->biWidth + 31) / 32) * 4;
    const int64_t height = std::abs(header->biHeight);
    return dib.GetBits() + 3 * int64_t{x} + (height - y - 1) * stride;
}

HRGN CreateRegionFromDib(const CDIB& dib, COLORREF key)
{
    if (!GetDibPixelAddress(dib, 0, 0))
        return nullptr;
    HRGN region = nullptr;
    const int height = std::abs(dib.GetHeader()->biHeight);
    for (int x = 0; x < dib.GetHeader()->biWidth; ++x)
        for (int y = 0; y < height; ++y) {
            const uint8_t* pixel = GetDibPixelAddress(dib, x, y);
            // The bytes in memory order, read as a COLORREF.
            const COLORREF colour = static_cast<COLORREF>(pixel[0]) << 16 | pixel[1] << 8 | pixel[2];
            if (colour == key)
                continue;
            HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
            if (!region) {
                // The first dot becomes the result, so it is not deleted like the later ones.
                region = dot;
                continue;
            }
            ::CombineRgn(region, region, dot, RGN_OR);
            ::DeleteObject(dot);
        }
    return region;
}
