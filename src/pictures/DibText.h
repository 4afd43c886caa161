// Text on a packed 24-bit DIB: drawn with the drawing layer's FreeType text
// in a colour, transparent behind the glyphs or on a background colour.
#pragma once

#include "platform/gdi/GdiTypes.h"

constexpr int DIBTEXT_CENTRED = -1;                  // x: centred across the picture
constexpr COLORREF DIBTEXT_TRANSPARENT = 0xFFFFFFFF; // no background behind the glyphs

// Writes UTF-8 text with its top-left at (x, y) (image coordinates), glyph
// cells `height` pixels high, in the colour 0x00BBGGRR, on `background`
// when one is given; false when the DIB is not a 24-bit picture or the text
// cannot be drawn.
bool DrawTextOnDib(const BITMAPINFOHEADER* header, BYTE* bits, const char* text, int x, int y, int height,
                   COLORREF color, const char* face = "DejaVu Sans", COLORREF background = DIBTEXT_TRANSPARENT);
