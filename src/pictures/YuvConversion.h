// Packed 24-bit pixels (blue, green, red bytes) to planar YUV 4:2:0 of
// studio range (Y 16-235, U and V 16-240, BT.601 weights): Y of each pixel,
// U and V of the mean of each 2x2 block, in 16-bit fixed point, rounded.
// The encoders' input on the export road, twice: a plain scalar loop that
// states the formula, and a vector loop giving the same bytes, about three
// times as fast as the scaler's unscaled conversion (the scalar loop is
// twice as slow as that).
#pragma once

#include "platform/win32/Types.h"

#include <cstddef>
#include <cstdint>

struct Yuv420Planes {
    BYTE* plane[3]; // Y, U, V
    int32_t lineBytes[3];
};

// Converts `height` rows of `width` pixels (both even); row r begins at
// rows + r * rowStride, a negative stride reading a bottom-up DIB top first.
void ScalarBgr24ToYuv420(const BYTE* rows, ptrdiff_t rowStride, int32_t width, int32_t height, const Yuv420Planes& out);
// False, converting nothing, on a processor without the vector unit (AVX2).
[[nodiscard]] bool VectorBgr24ToYuv420(const BYTE* rows, ptrdiff_t rowStride, int32_t width, int32_t height,
                                       const Yuv420Planes& out);
