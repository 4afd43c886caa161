/*
 * Draws a picture and its optional alpha plane into a frame by copying, stretching, turning or
 * perspective warping. A warp works backwards: a map takes destination pixel centres to source
 * coordinates, and one loop walks the destination and blends source pixels for it. Turns go
 * through such a map in one step, or are drawn into a shared scratch picture that is then
 * stretched onto the frame. Stretches try exact copies and finer methods first and fall back to
 * plainer ones, reporting changed flags to the caller. The scratch buffer is process-wide, so its
 * lock stays held until that final stretch has read it.
 */
#include "video/BitmapWarps.h"

#include "core/Logger.h"
#include "pictures/DibToolkit.h"
#include "video/GeometryInternal.h"
#include "video/ObjectGeometry.h"
#include "video/SmoothMove.h"
#include "video/VideoObjects.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

using video_geometry::Near;
using video_geometry::Round;

RECT RoundRect(const DoubleRect& r) { return RECT{Round(r.left), Round(r.top), Round(r.right), Round(r.bottom)}; }
// Grows to whole pixels, so that a clip made from it keeps each pixel the sub-pixel rectangle
// touches: 10.2 to 19.5 becomes 10 to 20.
RECT OutwardRect(const DoubleRect& r)
{
    return RECT{static_cast<LONG>(std::floor(r.left)), static_cast<LONG>(std::floor(r.top)),
                static_cast<LONG>(std::ceil(r.right)), static_cast<LONG>(std::ceil(r.bottom))};
}
// Rectangles that do not overlap give right <= left or bottom <= top rather than a zeroed
// rectangle, so callers test for that before they use the size.
RECT IntersectRect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
RECT FrameRect(const BITMAPINFOHEADER* h) { return RECT{0, 0, h->biWidth, DibHeight(h)}; }

// A packed scratch picture of a process-wide buffer that grows and is kept.
struct Scratch {
    // To be held for as long as a picture inside the buffer is in use: another thread could
    // overwrite the bytes, or move them by growing the vector.
    std::mutex lock;
    std::vector<BYTE> bytes;
    // Writes a fresh header at the offset and returns a pointer into the buffer. Reserve must
    // already have made room for offset plus Size, and a later growth leaves the pointer dangling.
    BITMAPINFOHEADER* Picture(int32_t w, int32_t h, int32_t bits, size_t offset)
    {
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data() + offset);
        InitDibHeader(header, w, h, bits);
        return header;
    }
    // Header, 256 four-byte palette entries for 8-bit pictures, then the rows. A 100 x 50 picture
    // of 24 bits takes 40 + 300 x 50 = 15040 bytes.
    static size_t Size(int32_t w, int32_t h, int32_t bits)
    {
        return sizeof(BITMAPINFOHEADER) + (bits == 8 ? 1024 : 0) + static_cast<size_t>(DibRowBytes(w, bits)) * h;
    }
    // Never shrinks, and keeps old contents, so a picture placed here starts with whatever the
    // last call left. Growth may move the storage; reserve the total for several pictures at once,
    // before the first Picture call.
    bool Reserve(size_t size)
    {
        try {
            if (bytes.size() < size)
                bytes.resize(size);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};
Scratch& RotationScratch()
{
    static Scratch scratch;
    return scratch;
}

// Inverse of a 3 x 3 matrix; false when singular.
bool Invert(const double a[9], double out[9])
{
    // Expansion along the first row; the threshold below is absolute, so it does not adapt to the
    // scale of the matrix.
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (std::fabs(det) < 1e-12)
        return false;
    const double k = 1.0 / det;
    // Adjugate times 1 / det. Entries of a are still read after the first results are written, so
    // out must not be the same array as a.
    out[0] = (a[4] * a[8] - a[5] * a[7]) * k;
    out[1] = (a[2] * a[7] - a[1] * a[8]) * k;
    out[2] = (a[1] * a[5] - a[2] * a[4]) * k;
    out[3] = (a[5] * a[6] - a[3] * a[8]) * k;
    out[4] = (a[0] * a[8] - a[2] * a[6]) * k;
    out[5] = (a[2] * a[3] - a[0] * a[5]) * k;
    out[6] = (a[3] * a[7] - a[4] * a[6]) * k;
    out[7] = (a[1] * a[6] - a[0] * a[7]) * k;
    out[8] = (a[0] * a[4] - a[1] * a[3]) * k;
    return true;
}

// Walks the corners and compares the turning direction at each. For (0,0), (10,0), (10,10), (0,10)
// each cross product is 100, so the quadrangle passes; the opposite winding gives -100 throughout
// and passes too. Mixed signs mean a dent or crossed sides.
bool IsConvex(const Quad& q)
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const DPoint a = q.p[i], b = q.p[(i + 1) % 4], c = q.p[(i + 2) % 4];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Three corners in a line, or two that coincide, give a cross product of zero and count as
        // not convex.
        if (std::fabs(cross) < 1e-9)
            return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// The rows of a picture from the top: address of row y is top + y x step.
struct TopDownRows {
    const BYTE* top;
    ptrdiff_t step;
    // A positive biHeight means the bottom row is stored first, so the top row is the last in
    // memory and the step is negative. With 4 rows of 12 bytes, top is bits + 36 and row 3 is back
    // at bits.
    TopDownRows(const BITMAPINFOHEADER* h, const BYTE* bits)
    {
        const ptrdiff_t stride = DibRowBytes(h);
        const bool bottomUp = h->biHeight > 0;
        top = bottomUp ? bits + (DibHeight(h) - 1) * stride : bits;
        step = bottomUp ? -stride : stride;
    }
    const BYTE* Row(int32_t y) const { return top + y * step; }
};

// Bilinear sample of n channels at the fixed-point 16.16 source position
// (pixel centres at whole numbers), edges repeated inside the rectangle.
template <int N>
inline void SampleFixed(const TopDownRows& rows, const RECT& r, int32_t ufx, int32_t vfx, BYTE* out)
{
    // The shift rounds down for negative positions as well, and the next eight bits are the weight
    // of the right or lower neighbour. A position of 163840 is 2.5: x0 is 2 and fx is 128, an even
    // mix of columns 2 and 3.
    int32_t x0 = ufx >> 16, y0 = vfx >> 16;
    uint32_t fx = (ufx >> 8) & 0xFF, fy = (vfx >> 8) & 0xFF;
    int32_t x1 = x0 + 1, y1 = y0 + 1;
    if (x0 < r.left) {
        x0 = x1 = r.left;
        fx = 0;
    } else if (x1 >= r.right) {
        // Also taken when x0 is exactly the last column, so that column x1 outside the rectangle
        // is never read.
        x0 = x1 = r.right - 1;
        fx = 0;
    }
    if (y0 < r.top) {
        y0 = y1 = r.top;
        fy = 0;
    } else if (y1 >= r.bottom) {
        y0 = y1 = r.bottom - 1;
        fy = 0;
    }
    const BYTE* a = rows.Row(y0) + x0 * N;
    const BYTE* b = rows.Row(y0) + x1 * N;
    const BYTE* c = rows.Row(y1) + x0 * N;
    const BYTE* d = rows.Row(y1) + x1 * N;
    // The four weight products sum to 65536. Adding 32768 before the shift rounds to nearest, and
    // four samples of 255 still give 255, so the byte cannot overflow.
    const uint32_t gx = 256 - fx, gy = 256 - fy;
    for (int i = 0; i < N; ++i)
        out[i] = static_cast<BYTE>(((a[i] * gx + b[i] * fx) * gy + (c[i] * gx + d[i] * fx) * fy + 32768) >> 16);
}

// The same sample for a position whose four neighbours all lie inside the
// source: no edge to repeat.
template <int N>
inline void SampleInterior(const TopDownRows& rows, int32_t ufx, int32_t vfx, BYTE* out)
{
    const uint32_t fx = (ufx >> 8) & 0xFF, fy = (vfx >> 8) & 0xFF;
    const BYTE* a = rows.Row(vfx >> 16) + (ufx >> 16) * N;
    // The row below in the picture, which lies before this one in memory when the step is
    // negative.
    const BYTE* c = a + rows.step;
    const uint32_t gx = 256 - fx, gy = 256 - fy;
    for (int i = 0; i < N; ++i)
        out[i] = static_cast<BYTE>(((a[i] * gx + a[N + i] * fx) * gy + (c[i] * gx + c[N + i] * fx) * fy + 32768) >> 16);
}

} // namespace

// ---- the warp through a pixel map ------------------------------------------------------------

bool QuadToRectMap(const Quad& q, const RECT& sourceRect, PixelMap* map)
{
    // Corners are taken in the order top left, top right, bottom right, bottom left of the source
    // rectangle. The result joins two maps: the inverse of unit square to quadrangle, then unit
    // square to source rectangle.
    const double x0 = q.p[0].x, y0 = q.p[0].y, x1 = q.p[1].x, y1 = q.p[1].y;
    const double x2 = q.p[2].x, y2 = q.p[2].y, x3 = q.p[3].x, y3 = q.p[3].y;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
    const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
    // With g and h left at 0 the last matrix row stays 0, 0, 1 through the inversion, which is
    // what WarpThroughMap looks for when it picks its division-free affine loop.
    double g = 0, h = 0;
    // A parallelogram (up to rounding of its corners) maps affinely.
    const double size = std::max({std::fabs(dx1), std::fabs(dx2), std::fabs(dy1), std::fabs(dy2), 1.0});
    if (std::fabs(dx3) > 1e-9 * size || std::fabs(dy3) > 1e-9 * size) {
        const double den = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(den) < 1e-12)
            return false;
        g = (dx3 * dy2 - dx2 * dy3) / den;
        h = (dx1 * dy3 - dx3 * dy1) / den;
    }
    // The unit square onto the quadrangle.
    const double square[9] = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
    double inverse[9];
    if (!Invert(square, inverse))
        return false;
    const double W = sourceRect.right - sourceRect.left, H = sourceRect.bottom - sourceRect.top;
    // Stretches the unit square to the source rectangle and shifts it to its top-left corner. It
    // multiplies from the left, because a destination point must go through the inverse first.
    const double scale[9] = {W, 0, static_cast<double>(sourceRect.left), 0, H, static_cast<double>(sourceRect.top), 0,
                             0, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            map->m[r * 3 + c] = scale[r * 3] * inverse[c] + scale[r * 3 + 1] * inverse[3 + c] +
                                scale[r * 3 + 2] * inverse[6 + c];
    return true;
}

namespace {

constexpr int64_t kFull = 65536;

// The share (16.16, 0..1) of a destination pixel whose sample lies at p on
// one axis that the picture between its edges low and high covers.
int64_t Coverage(int64_t p, int64_t low, int64_t high)
{
    // The ramp is one source pixel wide and centred on the edge. With low at -32768, a sample at
    // -65536 gets 0, one on the edge gets 32768 (half) and one at 0 gets 65536 (full). Taking the
    // smaller distance lets the nearer edge decide.
    return std::clamp<int64_t>(std::min(p - low, high - p) + kFull / 2, 0, kFull);
}

// floor() without the library call; positions lie far inside 64 bits, and
// one that does not (no picture maps there) is clamped.
inline int64_t FloorToInt(double v)
{
    v = std::clamp(v, -9.0e15, 9.0e15);
    // The cast cuts towards zero, which is one too high for negative fractions: -2.5 becomes -2,
    // and since -2 > -2.5 the comparison subtracts 1 to give -3.
    const int64_t t = static_cast<int64_t>(v);
    return t - (static_cast<double>(t) > v);
}

// The steps k in [0, count) at which start + k x step lies in [low, high]:
// [first, last), empty when none.
void SpanInside(int64_t start, int64_t step, int64_t low, int64_t high, int32_t count, int32_t* first, int32_t* last)
{
    // The range found is intersected with what *first and *last already hold. Callers therefore
    // set them to a starting range and call once for u and once for v to get the steps where both
    // fit.
    const auto inside = [&](int32_t k) {
        const int64_t p = start + step * k;
        return p >= low && p <= high;
    };
    int32_t a = 0, b = count;
    if (step != 0) {
        // Solves for the steps at the two limits; min and max put them in order when the step is
        // negative. With start 0, step 30000 and limits 65536 to 131072 they are 2.18 and 4.37, so
        // steps 3 and 4 remain: [3, 5).
        const double k0 = static_cast<double>(low - start) / static_cast<double>(step);
        const double k1 = static_cast<double>(high - start) / static_cast<double>(step);
        a = std::clamp(static_cast<int32_t>(std::ceil(std::min(k0, k1))), 0, count);
        b = std::clamp(static_cast<int32_t>(std::floor(std::max(k0, k1))) + 1, a, count);
    } else if (!inside(0)) {
        a = b = 0;
    }
    // The estimate may be off by one at either end.
    while (a < b && !inside(a))
        ++a;
    while (b > a && !inside(b - 1))
        --b;
    *first = std::max(*first, a);
    *last = std::min(*last, b);
}

} // namespace

// Null colour pointers and empty intersections return without drawing. Both rectangles are clipped
// to their pictures first, so later row and column addresses stay inside the colour planes'
// dimensions.
void WarpThroughMap(const PictureBuffers& d, const PictureBuffers& s, const RECT& sourceRect, const PixelMap& map,
                    const RECT& clipIn, bool smoothEdges)
{
    if (!d.header || !d.bits || !s.header || !s.bits)
        return;
    const RECT src = IntersectRect(sourceRect, FrameRect(s.header));
    const RECT clip = IntersectRect(clipIn, FrameRect(d.header));
    if (src.right <= src.left || src.bottom <= src.top || clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    const bool alpha = d.HasAlpha() && s.HasAlpha();
    const TopDownRows colourRows(s.header, s.bits);
    const TopDownRows alphaRows = alpha ? TopDownRows(s.alphaHeader, s.alphaBits) : colourRows;
    const double* m = map.m;
    const bool affine = std::fabs(m[6]) < 1e-15 && std::fabs(m[7]) < 1e-15 && std::fabs(m[8] - 1) < 1e-12;
    // Sample positions relative to the source's pixel centres, in 16.16;
    // inside when within half a pixel of the rectangle's outer centres.
    constexpr double kOne = 65536.0;
    // Position 0 is the centre of source pixel 0, so the picture's outer edges lie half a pixel
    // further out. Columns 0 to 100 give limits of -32768 and 6520832, that is -0.5 and 99.5.
    const int64_t uLow = static_cast<int64_t>((src.left - 0.5) * kOne),
                  uHigh = static_cast<int64_t>((src.right - 0.5) * kOne);
    const int64_t vLow = static_cast<int64_t>((src.top - 0.5) * kOne),
                  vHigh = static_cast<int64_t>((src.bottom - 0.5) * kOne);
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        BYTE* row = DibRowAddress(d.header, d.bits, y);
        BYTE* alphaOut = alpha ? DibRowAddress(d.alphaHeader, d.alphaBits, y) : nullptr;
        const double py = y + 0.5, px = clip.left + 0.5;
        // The careful way to draw one pixel, for places near or beyond the source's edge: it works
        // out the coverage, leaves the pixel alone at zero and repeats edge pixels when sampling.
        const auto put = [&](int32_t x, int64_t u, int64_t v) {
            int64_t cover = kFull;
            if (smoothEdges)
                cover = (Coverage(u, uLow, uHigh) * Coverage(v, vLow, vHigh)) >> 16;
            else if (u < uLow || v < vLow || u > uHigh || v > vHigh)
                cover = 0;
            if (cover <= 0)
                return;
            BYTE* out = row + x * 3;
            // With alpha the colour is stored at full strength and the coverage goes into the
            // alpha plane alone; mixing it into the colour as well would apply it twice.
            if (cover >= kFull || alpha) {
                SampleFixed<3>(colourRows, src, static_cast<int32_t>(u), static_cast<int32_t>(v), out);
            } else {
                BYTE sample[3];
                SampleFixed<3>(colourRows, src, static_cast<int32_t>(u), static_cast<int32_t>(v), sample);
                // Moves the existing pixel towards the sample by the covered share: from 100
                // towards 200 at half coverage gives 150.
                for (int i = 0; i < 3; ++i)
                    out[i] = static_cast<BYTE>(out[i] + (((sample[i] - out[i]) * cover) >> 16));
            }
            if (alpha) {
                SampleFixed<1>(alphaRows, src, static_cast<int32_t>(u), static_cast<int32_t>(v), alphaOut + x);
                alphaOut[x] = static_cast<BYTE>((alphaOut[x] * cover) >> 16);
            }
        };
        if (affine) {
            // Steps along the row in fixed point: no division per pixel.
            int64_t u = static_cast<int64_t>(std::floor((m[0] * px + m[1] * py + m[2] - 0.5) * kOne));
            // Each row starts from the exact map again, so rounding of the steps cannot build up
            // from row to row. Within a row a step is off by at most half a unit, about 0.015
            // pixel after 2000 pixels.
            int64_t v = static_cast<int64_t>(std::floor((m[3] * px + m[4] * py + m[5] - 0.5) * kOne));
            const int64_t du = static_cast<int64_t>(std::llround(m[0] * kOne));
            const int64_t dv = static_cast<int64_t>(std::llround(m[3] * kOne));
            // Pixels whose sample lies beyond the picture's (smoothed) edge
            // are left alone; where all four neighbours lie inside, the pixel
            // is wholly covered and sampled without edge checks.
            const int32_t count = clip.right - clip.left;
            // Smoothing still gives a pixel up to half a pixel beyond the edge a share. At exactly
            // half a pixel Coverage reaches 0, hence the minus 1.
            const int64_t reach = smoothEdges ? kFull / 2 - 1 : 0;
            int32_t begin = 0, end = count;
            SpanInside(u, du, uLow - reach, uHigh + reach, count, &begin, &end);
            SpanInside(v, dv, vLow - reach, vHigh + reach, count, &begin, &end);
            if (begin >= end)
                continue;
            int32_t first = begin, last = end;
            // The upper limit stops one unit short of the last column's centre, so that the right
            // neighbour still exists. For a source one pixel wide the limits cross, no step fits
            // and the whole row goes through put.
            SpanInside(u, du, int64_t{src.left} << 16, (int64_t{src.right - 1} << 16) - 1, count, &first, &last);
            SpanInside(v, dv, int64_t{src.top} << 16, (int64_t{src.bottom - 1} << 16) - 1, count, &first, &last);
            // Without an inner part the first loop must run from begin to end; the other two then
            // have nothing to do.
            if (first >= last)
                first = last = end;
            u += du * begin;
            v += dv * begin;
            int32_t x = clip.left + begin;
            for (; x < clip.left + first; ++x, u += du, v += dv)
                put(x, u, v);
            for (; x < clip.left + last; ++x, u += du, v += dv) {
                SampleInterior<3>(colourRows, static_cast<int32_t>(u), static_cast<int32_t>(v), row + x * 3);
                if (alpha)
                    SampleInterior<1>(alphaRows, static_cast<int32_t>(u), static_cast<int32_t>(v), alphaOut + x);
            }
            for (; x < clip.left + end; ++x, u += du, v += dv)
                put(x, u, v);
            continue;
        }
        // The same inner limits as in the affine loop, but tested for each pixel, since a span
        // computed once per row relies on a constant step.
        const int64_t uInLow = int64_t{src.left} << 16, uInHigh = (int64_t{src.right - 1} << 16) - 1;
        const int64_t vInLow = int64_t{src.top} << 16, vInHigh = (int64_t{src.bottom - 1} << 16) - 1;
        // The projection is exact every kSpan pixels and linear between,
        // where that stays within 1/64 pixel of the exact one at the span's
        // middle: two divisions per span instead of one per pixel.
        constexpr int32_t kSpan = 8;
        constexpr int64_t kTolerance = 1024; // 1/64 pixel in 16.16
        const double m0 = m[0], m3 = m[3], m6 = m[6];
        // Fails where w is zero or negative, at or beyond the horizon of the projection: dividing
        // there would bring up mirrored or unbounded positions. Such pixels stay as they are.
        const auto project = [&](double qx, int64_t* u, int64_t* v) {
            const double w = m6 * qx + m[7] * py + m[8];
            if (w <= 1e-12)
                return false;
            const double k = kOne / w;
            *u = FloorToInt((m0 * qx + m[1] * py + m[2]) * k - 0.5 * kOne);
            *v = FloorToInt((m3 * qx + m[4] * py + m[5]) * k - 0.5 * kOne);
            return true;
        };
        const auto draw = [&](int32_t x, int64_t u, int64_t v) {
            if (u < uInLow || u > uInHigh || v < vInLow || v > vInHigh) {
                put(x, u, v);
                return;
            }
            SampleInterior<3>(colourRows, static_cast<int32_t>(u), static_cast<int32_t>(v), row + x * 3);
            if (alpha)
                SampleInterior<1>(alphaRows, static_cast<int32_t>(u), static_cast<int32_t>(v), alphaOut + x);
        };
        // The end of one span is the start of the next, so its projection is carried over, along
        // with whether it succeeded. u0 and v0 mean something only while startOk is true.
        int64_t u0 = 0, v0 = 0;
        bool startOk = project(clip.left + 0.5, &u0, &v0);
        for (int32_t x = clip.left; x < clip.right;) {
            // The last span of a row may be shorter than 8. With n = 1, half is 0 and the middle
            // is the start itself, so the check passes whenever the projections succeed.
            const int32_t n = std::min(kSpan, clip.right - x);
            int64_t u1 = 0, v1 = 0;
            const bool endOk = project(x + n + 0.5, &u1, &v1);
            int64_t um = 0, vm = 0;
            const int32_t half = n / 2;
            const int64_t du = (u1 - u0) / n, dv = (v1 - v0) / n;
            const bool linear = startOk && endOk && project(x + half + 0.5, &um, &vm) &&
                                std::abs(u0 + du * half - um) <= kTolerance &&
                                std::abs(v0 + dv * half - vm) <= kTolerance;
            if (linear) {
                int64_t u = u0, v = v0;
                for (int32_t i = 0; i < n; ++i, u += du, v += dv)
                    draw(x + i, u, v);
            } else {
                // Near the horizon: every pixel on its own.
                for (int32_t i = 0; i < n; ++i) {
                    int64_t u = 0, v = 0;
                    if (project(x + i + 0.5, &u, &v))
                        draw(x + i, u, v);
                }
            }
            x += n;
            u0 = u1;
            v0 = v1;
            startOk = endOk;
        }
    }
}

// ---- quarter turns ------------------------------------------------------------------------------

bool RotateBitmapQuarter(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                         const RECT& rect, int code, POINT at)
{
    // Pixels are copied byte for byte, so both pictures need the same depth. For 8-bit pictures
    // the palette is not carried over.
    if (!dh || !db || !sh || !sb || dh->biBitCount != sh->biBitCount || (sh->biBitCount != 24 && sh->biBitCount != 8))
        return false;
    const RECT r = IntersectRect(rect, FrameRect(sh));
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return false;
    // Keeps the code within 0 to 3, so 4 acts as 0, a plain copy, and -1 as 3. Odd codes swap
    // width and height for the fit test that follows.
    code &= 3;
    const int32_t tw = (code & 1) ? h : w, th = (code & 1) ? w : h;
    if (at.x < 0 || at.y < 0 || at.x + tw > dh->biWidth || at.y + th > DibHeight(dh))
        return false;
    const int32_t n = sh->biBitCount / 8;
    for (int32_t y = 0; y < h; ++y) {
        const BYTE* in = DibRowAddress(sh, sb, r.top + y) + r.left * n;
        for (int32_t x = 0; x < w; ++x) {
            int32_t tx, ty;
            switch (code) {
            // For a source of 3 x 2, pixel (0, 0) lands at (1, 0), the top right of the 2 x 3
            // result, and (2, 0) lands at (1, 2), the bottom right: clockwise. Code 3 sends (0, 0)
            // to (0, 2), the bottom left.
            case 1: tx = h - 1 - y, ty = x; break;
            case 2: tx = w - 1 - x, ty = h - 1 - y; break;
            case 3: tx = y, ty = w - 1 - x; break;
            default: tx = x, ty = y; break;
            }
            BYTE* out = DibRowAddress(dh, db, at.y + ty) + (at.x + tx) * n;
            for (int i = 0; i < n; ++i)
                out[i] = in[x * n + i];
        }
    }
    return true;
}

// ---- moves and stretches ---------------------------------------------------------------------------

bool DoesRectCoverFrame(SIZE frame, const DoubleRect& d, const RECT& r, uint32_t flags)
{
    // Without sub-pixel drawing the whole-pixel rectangle decides. With it the exact one does: a
    // left edge at 0.4 leaves part of the first column uncovered even when the rounded edge is 0.
    if (!(flags & (MSF_SUBPIXEL_SAME_SIZE | MSF_HIGH_QUALITY)))
        return r.left < 1 && r.top < 1 && r.right >= frame.cx && r.bottom >= frame.cy;
    return d.left <= 0 && d.top <= 0 && d.right >= frame.cx && d.bottom >= frame.cy;
}

void MoveStretchBuffers(const PictureBuffers& d, const RECT& r, const DoubleRect& dr, const PictureBuffers& s,
                        const RECT& sr, uint32_t* flagsIn)
{
    // A null flags pointer counts as 0, which leads straight to the plain copy or stretch at the
    // end. Each successful way out writes the flags back, because a fallback may have changed
    // them.
    uint32_t flags = flagsIn ? *flagsIn : 0;
    const bool alpha = d.HasAlpha();
    const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (flags & (MSF_SUBPIXEL_SAME_SIZE | MSF_HIGH_QUALITY)) {
        // Needs whole-number left and top edges and exactly the source's size. 20.0 to 120.0
        // passes for a source 100 wide; 20.5 to 120.5 does not.
        const bool whole = dr.left == std::floor(dr.left) && dr.top == std::floor(dr.top) && dr.right - dr.left == sw &&
                           dr.bottom - dr.top == sh;
        if (whole) {
            // A move by whole pixels is a copy: no interpolation at all.
            RECT dst = r, src = sr;
            CopyBitmapRect24(d.header, d.bits, &dst, s.header, s.bits, &src);
            if (alpha && s.HasAlpha()) {
                // The colour call took both rectangles by pointer, so they are set afresh before
                // the alpha call; any change made to them must not shift the plane against the
                // colour.
                dst = r;
                src = sr;
                CopyAlphaRect8(d.alphaHeader, d.alphaBits, &dst, s.alphaHeader, s.alphaBits, &src);
            } else if (alpha) {
                // A source without alpha counts as opaque, so the destination plane receives the
                // coverage of the exact rectangle instead.
                FillAlphaRectCoverage(d.alphaHeader, d.alphaBits, dr);
            }
            if (flagsIn)
                *flagsIn = flags;
            return;
        }
        // For a picture that keeps its size to the nearest pixel but sits at a fractional
        // position.
        if (Round(dr.right - dr.left) == sw && Round(dr.bottom - dr.top) == sh && !(flags & MSF_NO_SUBPIXEL) &&
            (flags & MSF_SUBPIXEL_SAME_SIZE)) {
            HRESULT hr;
            const bool premultiplied = flags & MSF_PREMULTIPLIED;
            // The position stays fractional only along the direction of movement and is rounded
            // across it. Either bit of MSF_HORIZONTAL selects the horizontal version.
            if (flags & MSF_HORIZONTAL)
                hr = (premultiplied ? SmoothMovePremultipliedBitmapHoriz : SmoothMoveBitmapHoriz)(
                    d.header, d.bits, d.alphaHeader, d.alphaBits, dr.left, Round(dr.top), s.header, s.bits,
                    s.alphaHeader, s.alphaBits, sr);
            else
                hr = (premultiplied ? SmoothMovePremultipliedBitmapVert : SmoothMoveBitmapVert)(
                    d.header, d.bits, d.alphaHeader, d.alphaBits, Round(dr.left), dr.top, s.header, s.bits,
                    s.alphaHeader, s.alphaBits, sr);
            // Records the outcome in the flags, so that a caller who passes them in again gets the
            // premultiplied versions. A negative result falls through to the stretches below.
            if (hr == SMOOTH_MOVE_PREMULTIPLIED && !premultiplied)
                flags |= MSF_PREMULTIPLIED;
            if (hr >= 0) {
                if (flagsIn)
                    *flagsIn = flags;
                return;
            }
        }
        if (flags & MSF_HIGH_QUALITY) {
            if (HQStretchBitmap(d.header, d.bits, dr, s.header, s.bits, sr) >= 0) {
                if (alpha && s.HasAlpha())
                    HQStretchAlpha(d.alphaHeader, d.alphaBits, dr, s.alphaHeader, s.alphaBits, sr);
                else if (alpha)
                    FillAlphaRectCoverage(d.alphaHeader, d.alphaBits, dr);
                if (flagsIn)
                    *flagsIn = flags;
                return;
            }
        }
        // Neither finer method drew the picture. The hints are replaced by the affine one and
        // handed back, so a later call with these flags goes to the affine stretch directly.
        flags = (flags & ~MSF_QUALITY_HINTS) | MSF_AFFINE;
    }
    // Sources up to 8191 pixels wide qualify (8191 x 4 = 32764); wider ones, and rectangles whose
    // map cannot be built, go on to the plain copy or stretch.
    if ((flags & MSF_AFFINE) && s.header->biWidth * 4 <= 32767) {
        PixelMap map{};
        if (QuadToRectMap(QuadOfRect(dr), sr, &map)) {
            WarpThroughMap(d, s, sr, map, OutwardRect(dr));
            if (alpha && !s.HasAlpha())
                FillAlphaRectCoverage(d.alphaHeader, d.alphaBits, dr);
            if (flagsIn)
                *flagsIn = flags;
            return;
        }
    }
    const LONG rw = r.right - r.left, rh = r.bottom - r.top;
    RECT dst = r, src = sr;
    // Besides equal sizes, a rectangle that reaches past the left or bottom of the frame is copied
    // without scaling when it is at least as wide or as high as the source.
    if ((rw == sw && rh == sh) || ((r.left < 0 || r.bottom > DibHeight(d.header)) && (rw >= sw || rh >= sh))) {
        CopyBitmapRect24(d.header, d.bits, &dst, s.header, s.bits, &src);
        if (alpha && s.HasAlpha()) {
            dst = r;
            src = sr;
            CopyAlphaRect8(d.alphaHeader, d.alphaBits, &dst, s.alphaHeader, s.alphaBits, &src);
        }
    } else {
        StretchCopyBitmap(d.header, d.bits, &dst, s.header, s.bits, &src);
        if (alpha && s.HasAlpha()) {
            dst = r;
            src = sr;
            StretchCopyBitmap(d.alphaHeader, d.alphaBits, &dst, s.alphaHeader, s.alphaBits, &src);
        }
    }
    if (alpha && !s.HasAlpha())
        FillAlphaRectCoverage(d.alphaHeader, d.alphaBits, dr);
    if (flagsIn)
        *flagsIn = flags;
}

RECT GetWarpedDestRect(SIZE frame, double angle, double aspect, const DoubleRect& dr, bool* coversFrame)
{
    const Quad q = RotateDestRectToQuad(dr, angle, frame, aspect);
    // Clipped to the frame, so a picture wholly outside gives an inverted or empty rectangle.
    const RECT bounds = IntersectRect(GetQuadBoundsInt(q), RECT{0, 0, frame.cx, frame.cy});
    if (coversFrame) {
        // The turned rectangle is convex, so once all four frame corners lie in it the whole frame
        // does.
        const double W = frame.cx, H = frame.cy;
        *coversFrame = IsPointWithinQuadExtent({0, 0}, q) && IsPointWithinQuadExtent({W, 0}, q) &&
                       IsPointWithinQuadExtent({W, H}, q) && IsPointWithinQuadExtent({0, H}, q);
    }
    return bounds;
}

void MoveStretchRotateBuffersIpl(const PictureBuffers& d, const PictureBuffers& s, double aspect, double angle,
                                 const DoubleRect& dr, const RECT& sr)
{
    if (!d.header || !s.header)
        return;
    const SIZE frame{d.header->biWidth, DibHeight(d.header)};
    // The rectangle turns clockwise about its centre in square pixels.
    const Quad q = RotateDestRectToQuad(dr, angle, frame, aspect);
    PixelMap map{};
    // An empty destination rectangle has no map, and nothing is drawn. Smooth edges are on because
    // a turned side crosses pixels at an angle and would otherwise show steps.
    if (QuadToRectMap(q, sr, &map))
        WarpThroughMap(d, s, sr, map, GetQuadBoundsInt(q), true);
}

HRESULT MoveStretchRotateBuffers_HQ(const PictureBuffers& d, const PictureBuffers& s, double aspect,
                                    const DoubleRect& dr, const RECT& srIn, uint32_t flags, double angle,
                                    int32_t fillColour)
{
    if (!d.header || !d.bits || !s.header || !s.bits)
        return E_INVALIDARG;
    const double pi = Pi();
    const double turns = angle / (2 * pi);
    // Zero and whole turns need no scratch picture. The target is rounded to whole pixels, which
    // allows an exact copy when the sizes match. The flags are this function's own copy, so
    // changes do not reach the caller.
    if (Near(angle, 0.0) || Near(turns, std::round(turns))) {
        MoveStretchBuffers(
            d, RoundRect(dr),
            DoubleRect{std::round(dr.left), std::round(dr.top), std::round(dr.right), std::round(dr.bottom)}, s, srIn,
            &flags);
        return S_OK;
    }
    const bool alpha = d.HasAlpha() && s.HasAlpha();
    int quarter = 0;
    if (!(flags & MSF_NO_LOSSLESS_QUARTER)) {
        // Only angles near 90, 180 and 270 degrees in positive form match; -90 degrees takes the
        // general way through the resampled scratch.
        for (int code = 1; code <= 3; ++code)
            if (Near(angle, code * pi / 2))
                quarter = code;
    }
    const RECT sr = IntersectRect(srIn, FrameRect(s.header));
    const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (sw <= 0 || sh <= 0)
        return E_INVALIDARG;
    int32_t scratchW, scratchH;
    if (quarter) {
        scratchW = (quarter & 1) ? sh : sw;
        scratchH = (quarter & 1) ? sw : sh;
    } else {
        // The diagonal is the longest extent at whatever angle, so a square of that side holds the
        // turned source: 300 x 400 needs 500 x 500.
        scratchW = static_cast<int32_t>(std::ceil(std::hypot(srIn.right - srIn.left, srIn.bottom - srIn.top)));
        scratchH = scratchW;
    }
    scratchW += scratchW & 1;
    scratchH += scratchH & 1;
    Scratch& scratch = RotationScratch();
    // Held until the function returns, because the closing MoveStretchBuffers still reads the
    // scratch.
    std::lock_guard<std::mutex> hold(scratch.lock);
    const size_t colourSize = Scratch::Size(scratchW, scratchH, 24);
    if (!scratch.Reserve(colourSize + (alpha ? Scratch::Size(scratchW, scratchH, 8) : 0)))
        return E_OUTOFMEMORY;
    PictureBuffers turned;
    turned.header = scratch.Picture(scratchW, scratchH, 24, 0);
    turned.bits = DibBits(turned.header);
    if (alpha) {
        BITMAPINFOHEADER* a = scratch.Picture(scratchW, scratchH, 8, colourSize);
        turned.alphaHeader = a;
        turned.alphaBits = reinterpret_cast<BYTE*>(a) + sizeof(BITMAPINFOHEADER) + 1024;
        // The buffer keeps bytes from earlier turns. Clearing them leaves alpha 0 wherever the
        // turned source does not reach.
        std::fill_n(turned.alphaBits, DibImageBytes(a), BYTE{0});
    }
    DoubleRect target;
    RECT scratchRect{0, 0, scratchW, scratchH};
    const SIZE frame{d.header->biWidth, DibHeight(d.header)};
    if (quarter) {
        RotateBitmapQuarter(turned.header, turned.bits, s.header, s.bits, sr, quarter);
        if (alpha &&
            !RotateBitmapQuarter(turned.alphaHeader, turned.alphaBits, s.alphaHeader, s.alphaBits, sr, quarter)) {
            TracePrintf("%s(%ld) MoveStretchRotateBuffers_HQ ERROR: failed to rotate alpha channel\n", kVideo3Source,
                        0L + __LINE__);
            // Dropping the half-made plane makes the final stretch treat the turned picture as
            // opaque rather than read wrong alpha.
            turned.alphaHeader = nullptr;
            turned.alphaBits = nullptr;
        }
        // Leaves out the padding that made the scratch even. A 101 x 50 source turned once uses 50
        // x 101 of a 50 x 102 scratch; including the extra row would bring stale pixels into the
        // picture.
        scratchRect = RECT{0, 0, (quarter & 1) ? sh : sw, (quarter & 1) ? sw : sh};
        const DoubleRect q = RotateRectQuarterTurnsWithAspect(dr, static_cast<uint32_t>(quarter),
                                                              GetAspectCorrectionFactor(frame, aspect));
        // The size is rounded apart from the position, so it does not change by a pixel as the
        // picture moves. Left 10.4 and width 20.2 give 10 to 30, whereas rounding the right edge,
        // 30.6, would give 31.
        target = DoubleRect{std::round(q.left), std::round(q.top), std::round(q.left) + std::round(q.right - q.left),
                            std::round(q.top) + std::round(q.bottom - q.top)};
    } else {
        // Must come before the warp, which leaves pixels outside the source untouched. A negative
        // colour means black.
        if (fillColour >= 0)
            FillDibRectColor(turned.header, turned.bits, static_cast<COLORREF>(fillColour), nullptr);
        else
            FillDibRectBlack(turned.header, turned.bits, nullptr);
        // The scratch shows the source turned clockwise about its centre.
        const DPoint scratchCentre{scratchW / 2.0, scratchH / 2.0};
        const DPoint sourceCentre{(sr.left + sr.right) / 2.0, (sr.top + sr.bottom) / 2.0};
        const double c = std::cos(angle), sn = std::sin(angle);
        // Turns scratch offsets back into source offsets. At 90 degrees a scratch point below the
        // centre reads the source to the right of its centre, so the right side ends up at the
        // bottom.
        PixelMap map{{c, sn, 0, -sn, c, 0, 0, 0, 1}};
        // Picks the shift that sends the scratch centre exactly to the centre of the source
        // rectangle.
        map.m[2] = sourceCentre.x - (c * scratchCentre.x + sn * scratchCentre.y);
        map.m[5] = sourceCentre.y - (-sn * scratchCentre.x + c * scratchCentre.y);
        WarpThroughMap(turned, s, sr, map, scratchRect);
        const DoubleRect centred{scratchCentre.x - sw / 2.0, scratchCentre.y - sh / 2.0, scratchCentre.x + sw / 2.0,
                                 scratchCentre.y + sh / 2.0};
        // Finds the turned picture's bounds in the scratch (bs) and in the frame (bd), then scales
        // the whole scratch so that the first fall on the second. With bs from 50 to 450, bd from
        // 100 to 300 and a scratch 500 wide, kx is 0.5 and the target runs from 75 to 325.
        const DoubleRect bs = GetQuadBounds(RotateRectToQuad(centred, -angle));
        const DoubleRect bd = GetQuadBounds(RotateDestRectToQuad(dr, angle, frame, aspect));
        const double kx = (bd.right - bd.left) / (bs.right - bs.left);
        const double ky = (bd.bottom - bd.top) / (bs.bottom - bs.top);
        target = DoubleRect{bd.left + (0 - bs.left) * kx, bd.top + (0 - bs.top) * ky,
                            bd.left + (scratchW - bs.left) * kx, bd.top + (scratchH - bs.top) * ky};
    }
    MoveStretchBuffers(d, OutwardRect(target), target, turned, scratchRect, &flags);
    return S_OK;
}

void MoveStretchRotateBuffers(const PictureBuffers& d, const PictureBuffers& s, double aspect, SIZE frame,
                              const DoubleRect& dr, const RECT& sr, double angle, uint32_t* flags, RECT* bounds,
                              bool* coversFrame)
{
    // Leaves bounds and coversFrame unset, so callers should initialise them.
    if (!d.header || !d.bits || !s.header || !s.bits)
        return;
    if (!flags) {
        TracePrintf(
            "%s(%ld) MoveStretchRotateBuffers WARNING: HQ stretch/rotate disabled for this call because no "
            "plMoveStretchFlags supplied\n",
            kVideo3Source, 0L + __LINE__);
        MoveStretchRotateBuffersIpl(d, s, aspect, angle, dr, sr);
    } else if (*flags & MSF_HIGH_QUALITY) {
        (void)MoveStretchRotateBuffers_HQ(d, s, aspect, dr, sr, *flags, angle, -1);
    } else {
        MoveStretchRotateBuffersIpl(d, s, aspect, angle, dr, sr);
    }
    // Both results come from the geometry alone and do not show whether drawing succeeded.
    if (bounds || coversFrame) {
        bool covers = false;
        const RECT b = GetWarpedDestRect(frame, angle, aspect, dr, &covers);
        if (bounds)
            *bounds = b;
        if (coversFrame)
            *coversFrame = covers;
    }
}

HRESULT WarpPerspective(const PictureBuffers& d, const Quad& quad, RECT* bounds, const PictureBuffers& s,
                        const RECT& sourceRect)
{
    // One lock for all callers, so perspective warps run one at a time.
    static std::mutex warpLock;
    std::lock_guard<std::mutex> hold(warpLock);
    if (!d.header || !d.bits || !s.header || !s.bits)
        return E_INVALIDARG;
    PixelMap map{};
    // Convexity is tested first, since a map can also be solved for a dented quadrangle, where it
    // would not describe a proper view. On failure neither the picture nor bounds is changed.
    if (!IsConvex(quad) || !QuadToRectMap(quad, sourceRect, &map)) {
        TracePrintf(
            "%s(%ld) iplGetPerspectiveTransformParams ERROR: iplStatus = %s  (Bad argument -> most likely a "
            "concave or empty quad).\n",
            kVideo3Source, 0L + __LINE__, "bad argument");
        return E_FAIL;
    }
    WarpThroughMap(d, s, sourceRect, map, GetQuadBoundsInt(quad));
    // These bounds are not clipped to the destination, unlike those of GetWarpedDestRect.
    if (bounds)
        *bounds = GetQuadBoundsInt(quad);
    return S_OK;
}

uint32_t GetObjectFillColour(const PlayListEntry* object, uint32_t level)
{
    if (!object)
        return 0;
    const uint32_t mix = ObjectMixFlags(object);
    const ObjectKeySettings k = GetObjectKeySettings(object);
    // Levels of 256 and above leave the value as it is; 128 halves it.
    auto scaled = [level](int32_t v) { return level < 256 ? v * static_cast<int32_t>(level) / 256 : v; };
    // Takes the larger limit on a scale of 0 to 100, doubled to 510 to keep a half step, and adds
    // one after halving. 50 becomes 255, then 129; 100 would reach 256 and is held at 255.
    auto keyByte = [&](int32_t a, int32_t b) {
        const int32_t v = scaled(std::max(a, b) * 510 / 100);
        return static_cast<uint32_t>(std::min(255, (v + 1) / 2 + 1));
    };
    // The first matching key wins, so blue goes before green when both are set. Results are in
    // COLORREF order, with red in the lowest byte and blue in the third.
    if (mix & MIX_BLUE_KEY)
        return keyByte(k.blueUpper, k.blueLower) << 16;
    if (mix & MIX_GREEN_KEY)
        return keyByte(k.greenUpper, k.greenLower) << 8;
    if (mix & MIX_COLOR_RANGE_KEY) {
        // The middle of the range is the value furthest from both limits: 100 to 200 gives 150, or
        // 75 at level 128.
        auto mid = [&](int32_t low, int32_t high) {
            return static_cast<uint32_t>(std::clamp(scaled((low + high) / 2), 0, 255));
        };
        return mid(k.redLow, k.redHigh) | (mid(k.greenLow, k.greenHigh) << 8) | (mid(k.blueLow, k.blueHigh) << 16);
    }
    // White at full strength; the level does not dim it.
    if (mix & MIX_BRIGHT_KEY)
        return 0xFFFFFF;
    return 0;
}
