// Image-processing helpers on a plain view of 8-bit pixels (1, 3 or 4
// channels, any row step, rows in memory order): float convolution kernels,
// affine and perspective warps and remapping through coordinate maps.
// Destination pixels whose source falls outside the picture are left alone.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

struct ImageView {
    BYTE* pixels;
    int32_t width;
    int32_t height;
    int32_t step; // bytes from one row to the next
    int32_t channels;
    BYTE* At(int32_t x, int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * step + x * channels; }
};
// The view of a packed DIB's pixels (8, 24 or 32 bits; memory row order).
ImageView ViewOfDib(const BITMAPINFOHEADER* header, BYTE* bits);

// destination(x, y) = sum of kernel(i, j) x source(x + i - anchorX, y + j - anchorY),
// edges repeated, rounded and limited to 0..255; source and destination of
// one size and channel count (they may not be the same pixels). False otherwise.
bool FilterFloatKernel(const ImageView& source, const ImageView& destination, const float* kernel, int32_t kernelWidth,
                       int32_t kernelHeight, int32_t anchorX, int32_t anchorY);

// Maps of source coordinates per destination pixel (floats, one per pixel).
struct RemapMaps {
    int32_t width = 0, height = 0;
    std::vector<float> x, y;
};
// destination(x, y) = source(mapX, mapY), bilinear or nearest.
bool Remap(const ImageView& source, const ImageView& destination, const RemapMaps& maps, bool bilinear);
// Affine: a 2 x 3 matrix from destination to source coordinates;
// perspective: a 3 x 3 matrix (homogeneous), likewise. Bilinear.
bool WarpAffine(const ImageView& source, const ImageView& destination, const double matrix[6]);
bool WarpPerspective(const ImageView& source, const ImageView& destination, const double matrix[9]);

// The distortion maps of the pixel-moving effects for a size and strength
// (0..1): a whirlpool turning about the centre, a fisheye and a lens
// bulging it, sand scattering pixels by a fixed pseudo-random pattern.
enum class DistortionKind { Whirlpool, Fisheye, Lens, Sand };
RemapMaps BuildDistortionMaps(DistortionKind kind, int32_t width, int32_t height, double strength);
