/*
 * Filters and warps pictures of one to four 8-bit channels through plain views of their pixels.
 * The warps work backwards: for each destination pixel a mapping names the source position, which
 * is then sampled bilinearly. Remap takes that mapping from tables such as those
 * BuildDistortionMaps computes, the affine and perspective warps from a matrix. Views that don't
 * match make an operation return false before it writes anything.
 */
#include "pictures/ImageOps.h"

#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cmath>

ImageView ViewOfDib(const BITMAPINFOHEADER* header, BYTE* bits)
{
    // Depths below 8 bits give 0 channels, which Compatible rejects.
    return ImageView{bits, header->biWidth, DibHeight(header), DibRowBytes(header), header->biBitCount / 8};
}

namespace {

bool Compatible(const ImageView& a, const ImageView& b)
{
    return a.pixels && b.pixels && a.channels == b.channels && a.channels >= 1 && a.channels <= 4 && a.width > 0 &&
           a.height > 0 && b.width > 0 && b.height > 0;
}

// Bilinear sample of all channels at (u, v); false outside the picture.
bool Sample(const ImageView& s, double u, double v, BYTE* out)
{
    // Pixel centres lie on whole numbers, so the picture reaches half a pixel beyond them. In a
    // row 4 wide, u = 3.4 is accepted and clamped to 3, while 3.6 is outside.
    if (u < -0.5 || v < -0.5 || u > s.width - 0.5 || v > s.height - 0.5)
        return false;
    u = std::clamp(u, 0.0, s.width - 1.0);
    v = std::clamp(v, 0.0, s.height - 1.0);
    const int32_t x0 = static_cast<int32_t>(u), y0 = static_cast<int32_t>(v);
    // On the last column or row the neighbour is the pixel itself, which keeps the reads inside
    // the picture.
    const int32_t x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
    const double fx = u - x0, fy = v - y0;
    for (int c = 0; c < s.channels; ++c) {
        const double top = s.At(x0, y0)[c] * (1 - fx) + s.At(x1, y0)[c] * fx;
        const double bottom = s.At(x0, y1)[c] * (1 - fx) + s.At(x1, y1)[c] * fx;
        out[c] = static_cast<BYTE>(std::lround(top * (1 - fy) + bottom * fy));
    }
    return true;
}

template <class Where>
bool Warp(const ImageView& source, const ImageView& destination, Where where)
{
    if (!Compatible(source, destination))
        return false;
    for (int32_t y = 0; y < destination.height; ++y)
        for (int32_t x = 0; x < destination.width; ++x) {
            double u, v;
            // A destination pixel without a source position keeps what it held, so the caller
            // decides the background by filling the destination first.
            if (where(x, y, &u, &v))
                Sample(source, u, v, destination.At(x, y));
        }
    return true;
}

} // namespace

bool FilterFloatKernel(const ImageView& s, const ImageView& d, const float* kernel, int32_t kw, int32_t kh, int32_t ax,
                       int32_t ay)
{
    // The source must be another buffer, since each result reads neighbours that would already be
    // overwritten.
    if (!Compatible(s, d) || !kernel || kw < 1 || kh < 1 || s.width != d.width || s.height != d.height ||
        s.pixels == d.pixels)
        return false;
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            for (int c = 0; c < d.channels; ++c) {
                float sum = 0;
                for (int32_t j = 0; j < kh; ++j) {
                    // Edge pixels are repeated outwards: with kw = 3 and ax = 1, x = 0 reads
                    // columns 0, 0 and 1. The kernel is applied unflipped and its sum is not
                    // normalised, so weights adding up to 1 keep the brightness.
                    const int32_t sy = std::clamp(y + j - ay, 0, s.height - 1);
                    for (int32_t i = 0; i < kw; ++i)
                        sum += kernel[j * kw + i] * s.At(std::clamp(x + i - ax, 0, s.width - 1), sy)[c];
                }
                d.At(x, y)[c] = static_cast<BYTE>(std::clamp(std::lround(sum), 0L, 255L));
            }
    return true;
}

bool Remap(const ImageView& s, const ImageView& d, const RemapMaps& maps, bool bilinear)
{
    // The lookup below indexes the tables unchecked, so their sizes must match the destination
    // exactly.
    if (maps.width != d.width || maps.height != d.height || maps.x.size() != static_cast<size_t>(d.width) * d.height ||
        maps.y.size() != maps.x.size())
        return false;
    return Warp(s, d, [&](int32_t x, int32_t y, double* u, double* v) {
        // Rounded coordinates leave no fraction, so Sample then returns a single source pixel
        // unblended.
        const size_t i = static_cast<size_t>(y) * d.width + x;
        *u = bilinear ? maps.x[i] : std::round(maps.x[i]);
        *v = bilinear ? maps.y[i] : std::round(maps.y[i]);
        return true;
    });
}

// The matrix leads from destination to source, the inverse of the picture's movement: {1, 0, 10,
// 0, 1, 0} reads 10 pixels further right and so shifts the picture left.
bool WarpAffine(const ImageView& s, const ImageView& d, const double m[6])
{
    return Warp(s, d, [&](int32_t x, int32_t y, double* u, double* v) {
        *u = m[0] * x + m[1] * y + m[2];
        *v = m[3] * x + m[4] * y + m[5];
        return true;
    });
}

bool WarpPerspective(const ImageView& s, const ImageView& d, const double m[9])
{
    return Warp(s, d, [&](int32_t x, int32_t y, double* u, double* v) {
        const double w = m[6] * x + m[7] * y + m[8];
        // Where the divisor vanishes the position lies at infinity, and the pixel is left as it
        // was.
        if (std::fabs(w) < 1e-12)
            return false;
        *u = (m[0] * x + m[1] * y + m[2]) / w;
        *v = (m[3] * x + m[4] * y + m[5]) / w;
        return true;
    });
}

RemapMaps BuildDistortionMaps(DistortionKind kind, int32_t width, int32_t height, double strength)
{
    RemapMaps maps;
    maps.width = std::max(0, width);
    maps.height = std::max(0, height);
    maps.x.resize(static_cast<size_t>(maps.width) * maps.height);
    maps.y.resize(maps.x.size());
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    // The distance from the centre to a corner, so r runs from 0 to 1; the minimum of 1 avoids
    // dividing by zero for a single pixel.
    const double radius = std::max(1.0, std::hypot(cx, cy));
    uint32_t seed = 0x12345678u;
    for (int32_t y = 0; y < maps.height; ++y)
        for (int32_t x = 0; x < maps.width; ++x) {
            const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy) / radius;
            double u = x, v = y;
            switch (kind) {
            case DistortionKind::Whirlpool: {
                // The turn is strongest at the centre, 3 radians at strength 1, and fades to none
                // at the corners.
                const double angle = strength * 3.0 * (1.0 - r) * (1.0 - r);
                u = cx + dx * std::cos(angle) - dy * std::sin(angle);
                v = cy + dx * std::sin(angle) + dy * std::cos(angle);
                break;
            }
            case DistortionKind::Fisheye:
            case DistortionKind::Lens: {
                // The fisheye pulls the whole picture towards the centre, the lens only its middle.
                const double reach = kind == DistortionKind::Lens ? std::max(0.0, 1.0 - 2.0 * r) : 1.0 - r;
                // A scale below 1 samples nearer the centre and so magnifies. At strength 1 and r
                // = 0.25 the lens has reach 0.5 and scale 0.75; from r = 0.5 outwards it changes
                // nothing.
                const double scale = 1.0 - strength * 0.5 * reach;
                u = cx + dx * scale;
                v = cy + dy * scale;
                break;
            }
            case DistortionKind::Sand:
                // A 32-bit LCG; the upper bits are the better ones.
                seed = seed * 1664525u + 1013904223u;
                // The byte 0..255 becomes -1..1, an offset of up to 4 pixels at strength 1. The
                // seed starts the same on every call, so equal arguments give the same grain.
                u = x + strength * 4.0 * (static_cast<int>((seed >> 24) & 0xFF) / 127.5 - 1.0);
                seed = seed * 1664525u + 1013904223u;
                v = y + strength * 4.0 * (static_cast<int>((seed >> 24) & 0xFF) / 127.5 - 1.0);
                break;
            }
            const size_t i = static_cast<size_t>(y) * maps.width + x;
            maps.x[i] = static_cast<float>(u);
            maps.y[i] = static_cast<float>(v);
        }
    return maps;
}
