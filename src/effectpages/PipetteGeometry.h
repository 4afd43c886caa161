// What the pipette does with a click on the monitor: the point is carried
// back through the object's placement and rotation onto a pixel of its
// source frame, and that pixel's colour is read from the frame's bitmap.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <optional>

// The answer of a pick that missed the picture or had no frame.
constexpr COLORREF PIPETTE_NO_COLOUR = 0xFFFFFFFF;
// A pixel outside the source bitmap reads white.
constexpr COLORREF PIPETTE_OUTSIDE = 0x00FFFFFF;

// Bytes per row of the frame's bitmap: rows padded to four bytes for the
// RGB, bit-field and packed 4:2:2 and RGBA formats; 0 for any other.
int32_t PipetteRowLength(const BITMAPINFOHEADER& header);

// The colour of the pixel (x from the left, y from the top) of a 24-bit
// frame: a bottom-up bitmap holds the top row last. White outside the
// bitmap or without header or pixels.
COLORREF ReadPipettePixel(const BITMAPINFOHEADER* header, const uint8_t* bits, int32_t x, int32_t y);

// The source pixel under a monitor point (client coordinates) for a
// picture placed at `placement` in a monitor of `monitor` size, turned by
// `pictureTurn` (quarter turns, radians) and `freeTurn` (radians) about the
// monitor's centre; none when the point misses the picture.
std::optional<POINT> PipetteSourcePixel(POINT point, RECT placement, SIZE monitor, SIZE source, double pictureTurn,
                                        double freeTurn);

// The source pixels a rectangle drawn on the monitor covers of a picture
// placed at `placement`: both are turned about the monitor's centre first
// (the picture by `pictureTurn`, the rectangle by `pictureTurn` plus
// `freeTurn`), and the result is cut at the picture's edges. None when the
// rectangle misses the picture.
std::optional<RECT> RedEyeSourceRect(RECT drawn, RECT placement, SIZE monitor, SIZE source, double pictureTurn,
                                     double freeTurn);
