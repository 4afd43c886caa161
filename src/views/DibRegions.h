// Windows shaped by a picture: the region of every pixel of a 24-bit DIB
// that is not the key colour.
#pragma once

#include "pictures/DIB.h"

#include <cstdint>

// Pixel (x, y), rows counted from the picture's top; none for a DIB that is
// not 24-bit.
const uint8_t* GetDibPixelAddress(const CDIB& dib, int x, int y);
// None when every pixel is the key colour or the DIB is not 24-bit.
HRGN CreateRegionFromDib(const CDIB& dib, COLORREF key);
