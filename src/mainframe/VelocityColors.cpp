#include "mainframe/VelocityColors.h"

#include "pictures/DIB.h"

namespace {
constexpr int kMapPixels = 128;
}

void BuildVelocityColorTable(const CDIB* map, COLORREF (&table)[kVelocityColorCount])
{
    for (int i = 0; i < kVelocityColorCount; ++i)
        table[i] = RGB((2 * i) % 256, 0, 255 - i);
    if (!map || map->GetBitCount() != 24 || map->GetWidth() < kMapPixels || map->GetHeight() <= 0)
        return;
    // The rows as the loader took them in, so a header that claims more
    // than the file holds cannot send the read past the picture.
    const BYTE* pixel = map->GetBits();
    for (int i = 0; i < kMapPixels; ++i, pixel += 3)
        table[i] = RGB(pixel[2], pixel[1], pixel[0]);
}
