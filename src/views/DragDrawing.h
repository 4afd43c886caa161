// Drawing helpers of the drag visuals: pictures darkened to half their
// brightness, as a dragged clip's slide is, and thick lines.
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>

// The brightness a dragged picture is faded to (of 256).
constexpr uint32_t kHalfBrightness = 128;

// Halves every colour byte of the bitmap (rounding up); false when it
// cannot be read or written back.
bool DarkenBitmap(HBITMAP bitmap);
// The same for the bitmap selected into the DC.
bool DarkenDC(HDC dc);
// A solid line `width` pixels wide from (x0, y0) to (x1, y1).
void DrawThickLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width);
