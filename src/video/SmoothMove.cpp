/*
 * Shifts a 24-bit picture by a fraction of a pixel along one axis, mixing two neighbouring source
 * pixels into each destination pixel. The public functions settle whether the alpha planes can be
 * used, choose a blend mode and hand over to Move, which handles both directions by working with
 * an along and an across axis. SplitSubPixel supplies the whole pixel and the weight in 256ths.
 * Nothing is kept between calls, so the HRESULT alone tells the caller what was done.
 */
#include "video/SmoothMove.h"

#include "core/Logger.h"
#include "pictures/DibToolkit.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>

namespace {

// Premultiplied uses the same colour arithmetic as ColorsOnly and moves the alpha plane as well;
// only Straight multiplies each colour by its alpha.
enum class Blend { ColorsOnly, Premultiplied, Straight };

struct Plane {
    const BITMAPINFOHEADER* h;
    BYTE* bits;
    int32_t bytesPerPixel;
    // Does no clipping; Move checks both coordinates before it asks for an address.
    BYTE* At(int32_t x, int32_t y) const { return DibRowAddress(h, bits, y) + x * bytesPerPixel; }
};

// The move along one axis: `along` is the fractional axis (x for
// horizontal moves), the other axis moves by whole pixels.
HRESULT Move(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab, double fractional,
             int32_t whole, bool horizontal, const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* sah,
             const BYTE* sab, const RECT& rect, Blend blend)
{
    // The alpha planes are not tested here, since the blend mode already says whether they may be
    // touched. They must cover the same area as the colour planes, because the limits below come
    // from `dh` and `sh` alone.
    if (!dh || !db || !sh || !sb)
        return E_INVALIDARG;
    int32_t i, f;
    SplitSubPixel(fractional, &i, &f);
    const int32_t dstAlong = horizontal ? dh->biWidth : DibHeight(dh);
    const int32_t dstAcross = horizontal ? DibHeight(dh) : dh->biWidth;
    const int32_t length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    const int32_t breadth = horizontal ? rect.bottom - rect.top : rect.right - rect.left;
    // At a fractional position `length` pixels touch length + 1 destination pixels, `i` to i +
    // length. This test comes first, so a move wholly outside gives S_OK even when its fraction is
    // zero.
    if (i + length + 1 <= 0 || i >= dstAlong || whole + breadth <= 0 || whole >= dstAcross)
        return S_OK;
    // A fraction of 256 comes from rounding: 3.999 splits into 3 and 256. The code returned is a
    // failing HRESULT, so FAILED() is true for it.
    if (f == 0 || f == 256)
        return SMOOTH_MOVE_WHOLE_PIXELS;
    const uint32_t g = 256 - static_cast<uint32_t>(f), fu = static_cast<uint32_t>(f);
    // Weights for straight alpha, scaled by 65536 / 255 so that the later shift by 24 divides by
    // both 256 and 255. For g = 128 this gives 32896; two opaque taps of 255 then add up to
    // 4278124800, which shifts down to 254.
    const uint64_t G = (static_cast<uint64_t>(g) * 2155905153u) >> 23;
    const uint64_t F = (static_cast<uint64_t>(fu) * 2155905153u) >> 23;
    const Plane dst{dh, db, 3}, src{sh, const_cast<BYTE*>(sb), 3};
    const Plane dstA{dah, dab, 1}, srcA{sah, const_cast<BYTE*>(sab), 1};
    const bool alpha = blend != Blend::ColorsOnly;
    const int32_t srcWidth = sh->biWidth, srcHeight = DibHeight(sh);
    auto point = [horizontal](int32_t a, int32_t b) { return horizontal ? POINT{a, b} : POINT{b, a}; };
    for (int32_t line = 0; line < breadth; ++line) {
        const int32_t across = whole + line;
        const int32_t srcAcross = (horizontal ? rect.top : rect.left) + line;
        if (across < 0 || across >= dstAcross || srcAcross < 0 || srcAcross >= (horizontal ? srcHeight : srcWidth))
            continue;
        // Pixel k mixes source pixel k with weight `g` and source pixel k - 1 with weight `f`. At
        // x = 10.25, `f` is 64 and `g` is 192, so destination pixel 10 gets 192 parts of the first
        // source pixel and 64 of its old content. Source and destination must be separate buffers,
        // as each source pixel is read again after the destination pixel before has been written.
        for (int32_t k = 0; k <= length; ++k) {
            const int32_t along = i + k;
            if (along < 0 || along >= dstAlong)
                continue;
            const int32_t srcStart = horizontal ? rect.left : rect.top;
            const int32_t srcLimit = horizontal ? srcWidth : srcHeight;
            // A tap beyond the source bitmap counts as missing, just like those beyond the ends of
            // `rect`, and the destination's own pixel stands in for it.
            const bool hasCurrent = k < length && srcStart + k >= 0 && srcStart + k < srcLimit;
            const bool hasPrevious = k > 0 && srcStart + k - 1 >= 0 && srcStart + k - 1 < srcLimit;
            const POINT dp = point(along, across);
            BYTE* d = dst.At(dp.x, dp.y);
            BYTE* da = alpha ? dstA.At(dp.x, dp.y) : nullptr;
            const POINT cp = point(srcStart + k, srcAcross), pp = point(srcStart + k - 1, srcAcross);
            const BYTE* s = hasCurrent ? src.At(cp.x, cp.y) : nullptr;
            const BYTE* p = hasPrevious ? src.At(pp.x, pp.y) : nullptr;
            const uint32_t sa = alpha && s ? *srcA.At(cp.x, cp.y) : 0;
            const uint32_t pa = alpha && p ? *srcA.At(pp.x, pp.y) : 0;
            // The ends are blended over what the destination held.
            const uint32_t oldA = da ? *da : 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t cur = s ? s[c] : d[c];
                const uint32_t prev = p ? p[c] : d[c];
                if (blend == Blend::Straight) {
                    // A missing tap is weighted with the destination's old alpha, so the alpha
                    // byte may be written only after this loop.
                    const uint64_t wc = G * (s ? sa : oldA), wp = F * (p ? pa : oldA);
                    d[c] = static_cast<BYTE>(std::min<uint64_t>(255, (wc * cur + wp * prev) >> 24));
                } else {
                    d[c] = static_cast<BYTE>((g * cur + fu * prev) >> 8);
                }
            }
            if (da) {
                const uint32_t cur = s ? sa : oldA, prev = p ? pa : oldA;
                *da = static_cast<BYTE>((fu * prev + g * cur) >> 8);
            }
        }
    }
    return alpha ? SMOOTH_MOVE_PREMULTIPLIED : S_OK;
}

// The premultiplied variants use alpha with all four planes; a destination
// plane without source planes, or source planes without a destination one,
// is a caller's slip: warn and move the colours alone.
bool PremultipliedAlphaUsable(const BITMAPINFOHEADER* dah, BYTE* dab, const BITMAPINFOHEADER* sah, const BYTE* sab,
                              const char* name, int line)
{
    if (dah && dab && sah && sab)
        return true;
    // `name` and `line` come from the public function, so the trace points at the entry that was
    // called.
    if (dah || sah || sab)
        TracePrintf("%s(%ld) %s WARNING: src or dest alpha channel missing\n", kVideo4Source, 0L + line, name);
    return false;
}

// The plain variants take all four parts or none; any other mix is traced and the move falls back
// to ColorsOnly.
bool PlainAlphaUsable(const BITMAPINFOHEADER* dah, BYTE* dab, const BITMAPINFOHEADER* sah, const BYTE* sab,
                      const char* name, int line)
{
    if (dah && dab && sah && sab)
        return true;
    if (dah || dab || sah || sab)
        TracePrintf("%s(%ld) %s WARNING: src or dest alpha channel missing\n", kVideo4Source, 0L + line, name);
    return false;
}

} // namespace

// Rounds to the nearest 1/256 and keeps the fraction from going below zero: -1.25 is first cut to
// -1 and -64, then becomes -2 and 192. The fraction can be 256, which callers must allow for.
void SplitSubPixel(double value, int32_t* whole, int32_t* fraction)
{
    *whole = static_cast<int32_t>(std::trunc(value));
    *fraction = static_cast<int32_t>(std::lround((value - *whole) * 256.0));
    // A negative position's fraction counts from the pixel to its left.
    if (*fraction < 0) {
        *whole -= 1;
        *fraction += 256;
    }
}

HRESULT SmoothMoveColorsHoriz(const BITMAPINFOHEADER* dh, BYTE* db, double x, int32_t y, const BITMAPINFOHEADER* sh,
                              const BYTE* sb, const RECT& r)
{
    return Move(dh, db, nullptr, nullptr, x, y, true, sh, sb, nullptr, nullptr, r, Blend::ColorsOnly);
}

HRESULT SmoothMoveColorsVert(const BITMAPINFOHEADER* dh, BYTE* db, int32_t x, double y, const BITMAPINFOHEADER* sh,
                             const BYTE* sb, const RECT& r)
{
    // Move takes the fractional coordinate first, so `y` and `x` change places.
    return Move(dh, db, nullptr, nullptr, y, x, false, sh, sb, nullptr, nullptr, r, Blend::ColorsOnly);
}

HRESULT SmoothMovePremultipliedBitmapHoriz(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab,
                                           double x, int32_t y, const BITMAPINFOHEADER* sh, const BYTE* sb,
                                           const BITMAPINFOHEADER* sah, const BYTE* sab, const RECT& r)
{
    const bool alpha = PremultipliedAlphaUsable(dah, dab, sah, sab, "SmoothMovePremultipliedBitmapHoriz", __LINE__);
    return Move(dh, db, dah, dab, x, y, true, sh, sb, sah, sab, r, alpha ? Blend::Premultiplied : Blend::ColorsOnly);
}

HRESULT SmoothMoveBitmapHoriz(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab, double x,
                              int32_t y, const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* sah,
                              const BYTE* sab, const RECT& r)
{
    const bool alpha = PlainAlphaUsable(dah, dab, sah, sab, "SmoothMoveBitmapHoriz", __LINE__);
    return Move(dh, db, dah, dab, x, y, true, sh, sb, sah, sab, r, alpha ? Blend::Straight : Blend::ColorsOnly);
}

HRESULT SmoothMovePremultipliedBitmapVert(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab,
                                          int32_t x, double y, const BITMAPINFOHEADER* sh, const BYTE* sb,
                                          const BITMAPINFOHEADER* sah, const BYTE* sab, const RECT& r)
{
    const bool alpha = PremultipliedAlphaUsable(dah, dab, sah, sab, "SmoothMovePremultipliedBitmapVert", __LINE__);
    return Move(dh, db, dah, dab, y, x, false, sh, sb, sah, sab, r, alpha ? Blend::Premultiplied : Blend::ColorsOnly);
}

HRESULT SmoothMoveBitmapVert(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab, int32_t x,
                             double y, const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* sah,
                             const BYTE* sab, const RECT& r)
{
    const bool alpha = PlainAlphaUsable(dah, dab, sah, sab, "SmoothMoveBitmapVert", __LINE__);
    return Move(dh, db, dah, dab, y, x, false, sh, sb, sah, sab, r, alpha ? Blend::Straight : Blend::ColorsOnly);
}
