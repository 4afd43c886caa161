/*
 * Mixes one picture held in memory into another: blending through alpha, by brightness or by
 * weight, keying out colours, adding with saturation, displacing pixels, relief and cross-fading.
 * VideoMixPrimitive fetches headers, pixels and alpha from two frames, picks a mixer by type and
 * afterwards widens the destination frame's rectangle. The mixers share the header checks at the
 * top and reach rows through DibRowAddress, which hides whether a picture is stored bottom-up or
 * top-down. Weights run from 0 to 256, where 256 is the full source, and the mixing is done in
 * integer arithmetic with the sum shifted back to a byte. The destination is changed in place, and
 * the relief effect overwrites its source as well.
 */
#include "video/VideoMix.h"

#include "core/Logger.h"
#include "model/VideoMixFlags.h"
#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"
#include "platform/gdi/Rect.h"
#include "platform/win32/Vectorise.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Only a zero height is refused: a negative one marks a top-down picture and is valid. Code that
// needs the number of rows therefore asks DibHeight instead of reading biHeight.
bool IsRgb24(const BITMAPINFOHEADER* h)
{
    return h && h->biBitCount == 24 && h->biCompression == BI_RGB && h->biWidth > 0 && h->biHeight != 0;
}
bool IsAlpha8(const BITMAPINFOHEADER* h)
{
    return h && h->biBitCount == 8 && h->biCompression == BI_RGB && h->biWidth > 0 && h->biHeight != 0;
}
bool IsRgba32(const BITMAPINFOHEADER* h)
{
    return h && h->biBitCount == 32 && (h->biCompression == BI_RGB || h->biCompression == FOURCC_RGBA) &&
           h->biWidth > 0 && h->biHeight != 0;
}
RECT Whole(const BITMAPINFOHEADER* h) { return RECT{0, 0, h->biWidth, DibHeight(h)}; }

// Calls row(d, s, n) for the rows of a rectangle addressed alike in both
// pictures (same size), with n pixels from the rectangle's left.
template <class Row>
void ForRows(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r, int dBpp,
             int sBpp, Row row)
{
    // The walk goes from the bottom row up and ends at the first row that has no address in either
    // picture. Nothing is clipped here, so the caller must pass a rectangle that lies inside both
    // pictures.
    for (LONG y = r.bottom - 1; y >= r.top; --y) {
        BYTE* d = DibRowAddress(dh, db, y);
        const BYTE* s = DibRowAddress(sh, sb, y);
        if (!d || !s)
            return;
        row(d + r.left * dBpp, s + r.left * sBpp, static_cast<int32_t>(r.right - r.left), y);
    }
}

// Where source row y's alpha lies: the plane has the source's size, or the
// size of the clipped source rectangle (covering just that part).
struct AlphaPlace {
    LONG row, column; // of the plane
};
// With a 100x80 source, a clipped rectangle from (10,20) to (50,60) and a 40x40 plane, source row
// 20 is plane row 0 and column 0. A 100x80 plane would give row 20, column 10.
AlphaPlace AlphaRowPlace(const BITMAPINFOHEADER* sh, const RECT& clippedSource, const BITMAPINFOHEADER* ah, LONG y)
{
    if (ah->biWidth == sh->biWidth && DibHeight(ah) == DibHeight(sh))
        return AlphaPlace{y, clippedSource.left};
    return AlphaPlace{y - clippedSource.top, 0};
}

// Must agree with AlphaRowPlace: a plane of one of these two sizes has a row for each row of the
// clipped source rectangle, and any other size is refused before a plane address is formed.
bool AlphaPlaneFits(const BITMAPINFOHEADER* sh, const RECT& clippedSource, const BITMAPINFOHEADER* ah)
{
    if (ah->biWidth == sh->biWidth && DibHeight(ah) == DibHeight(sh))
        return true;
    return ah->biWidth == clippedSource.right - clippedSource.left &&
           DibHeight(ah) == clippedSource.bottom - clippedSource.top;
}

// Where a walk over rows starts and how it steps: the pointers address its
// first row, the bottom one, and step to the row above it.
struct RowWalk {
    BYTE* d;
    const BYTE* s;
    const BYTE* a;
    ptrdiff_t dStep, sStep, aStep;
    int32_t rows, pixels;
};

// The straight and premultiplied alpha mixes share their checks and walk:
// row(d, s, a, n, place) with the alpha row's place in its plane, unless
// rows(walk, place) takes the whole walk at once.
template <class Row, class Rows>
bool AlphaWalk(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
               const RECT* sr, const BITMAPINFOHEADER* ah, const BYTE* ab, uint32_t weight, Row row, Rows rows)
{
    // A weight of 0 returns false like a missing picture does, so false means that nothing was
    // mixed, not necessarily that something failed.
    if (!dh || !db || !sh || !sb || !ah || !ab || weight == 0)
        return false;
    if (!IsRgb24(dh) || !IsRgb24(sh) || !IsAlpha8(ah))
        return false;
    // No source rectangle means the whole source, while a missing destination rectangle goes to
    // ClipBlitRects as all zeros.
    RECT d = dr ? *dr : RECT{0, 0, 0, 0}, s = sr ? *sr : Whole(sh);
    RECT clippedSource{};
    const RECT wholeSource = Whole(sh);
    // Taken before ClipBlitRects can shrink s further. A plane that covers just the source
    // rectangle was made for the part inside the source, so its size and its first row must be
    // judged by that, not by what the destination leaves of it.
    IntersectRect(&clippedSource, &s, &wholeSource);
    if (!ClipBlitRects(dh, &d, sh, &s))
        return false;
    if (!DibRowAddress(dh, db, d.top) || !DibRowAddress(sh, sb, s.top)) {
        TracePrintf("%s(%ld) AlphaMix failed to GetBits for source or dest bitmap\n", kVideo2Source, 0L + __LINE__);
        return false;
    }
    if (!AlphaPlaneFits(sh, clippedSource, ah)) {
        TracePrintf("%s(%ld) AlphaMix failed to GetBits for source alpha bitmap\n", kVideo2Source, 0L + __LINE__);
        return false;
    }
    const int32_t n = s.right - s.left;
    // Row y - 1 of a picture lies one row's bytes away from row y, above or
    // below it by the picture's orientation: the walk steps from row to row.
    const auto rowStep = [](const BITMAPINFOHEADER* h) {
        // A positive height means bottom-up storage, where the row above comes later in memory.
        // With 300 bytes a row, the step is +300 for a bottom-up picture and -300 for a top-down
        // one. The three pictures may differ in this, so each gets its own step.
        return h->biHeight > 0 ? static_cast<ptrdiff_t>(DibRowBytes(h)) : -static_cast<ptrdiff_t>(DibRowBytes(h));
    };
    const ptrdiff_t dStep = rowStep(dh), sStep = rowStep(sh), aStep = rowStep(ah);
    AlphaPlace place = AlphaRowPlace(sh, clippedSource, ah, s.bottom - 1);
    // The pointers start at the bottom row of the clipped rectangles, moved right by 3 bytes a
    // pixel in the colour pictures and by one in the plane.
    BYTE* dp = DibRowAddress(dh, db, d.bottom - 1) + d.left * 3;
    const BYTE* sp = DibRowAddress(sh, sb, s.bottom - 1) + s.left * 3;
    const BYTE* ap = DibRowAddress(ah, ab, place.row) + place.column;
    // When rows returns false it must have left the destination alone, since the loop below then
    // mixes the same rows again from the start.
    if (rows(RowWalk{dp, sp, ap, dStep, sStep, aStep, static_cast<int32_t>(s.bottom - s.top), n}, place))
        return true;
    // place.row goes down together with y, so that it keeps naming the plane row that ap points
    // at. The row callback uses it as an index into the row runs.
    for (LONG y = s.bottom - 1; y >= s.top; --y, --place.row, dp += dStep, sp += sStep, ap += aStep)
        row(dp, sp, ap, n, place);
    return true;
}

} // namespace

// Mixes a source whose colours are already multiplied by their alpha. It has no shortcut for the
// whole walk, so its second callback declines and AlphaWalk goes row by row.
bool AlphaMixPremultiplied(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh,
                           const BYTE* sb, const RECT* sr, const BITMAPINFOHEADER* ah, const BYTE* ab, uint32_t weight)
{
    const uint32_t w = std::min(weight, 256u);
    const bool simd = SimdMixEnabled();
    return AlphaWalk(
        dh, db, dr, sh, sb, sr, ah, ab, w,
        [&](BYTE* d, const BYTE* s, const BYTE* a, int32_t n, AlphaPlace) {
            (simd ? VectorAlphaBlendPremultiplied24 : ScalarAlphaBlendPremultiplied24)(d, s, a, n, w);
        },
        [](const RowWalk&, AlphaPlace) { return false; });
}

// Mixes a source with straight alpha, or hands over to the premultiplied mix, in which case scale
// and rowRuns have no effect. The vector kernels take no scale, so a scale other than 256 goes
// through the scalar loop. rowRuns is an optional list of runs for each row of the alpha plane.
bool AlphaMix(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
              const RECT* sr, const BITMAPINFOHEADER* ah, const BYTE* ab, uint32_t weight, uint32_t scale,
              bool premultiplied, const AlphaRowRuns* rowRuns)
{
    if (premultiplied)
        return AlphaMixPremultiplied(dh, db, dr, sh, sb, sr, ah, ab, weight);
    const uint32_t w = std::min(weight, 256u);
    const bool simd = SimdMixEnabled() && scale == 256;
    // Puts the weight on a scale where multiplying by an alpha byte gives 24 fraction bits. Full
    // weight gives 256 * 65536 / 255 = 65793, and 65793 * 255 = 16777215, one short of 1 << 24.
    const uint32_t j = w * 65536u / 255u;
    // The runs are looked up by plane row, so a list made for a plane of another height would be
    // read at the wrong rows or past its end. Without it the mix still works from the alpha bytes.
    if (rowRuns && ah && rowRuns->Rows() != DibHeight(ah))
        rowRuns = nullptr;
    return AlphaWalk(
        dh, db, dr, sh, sb, sr, ah, ab, w,
        [&](BYTE* d, const BYTE* s, const BYTE* a, int32_t n, AlphaPlace place) {
            if (simd && rowRuns) {
                // The runs of row r are those from rowFirst[r] up to, but not including,
                // rowFirst[r + 1]. Entries 5 and 8 mean three runs starting at index 5. The kernel
                // also gets place.column, as the mixed part may begin inside the plane's row.
                const uint32_t from = rowRuns->rowFirst[size_t(place.row)];
                VectorAlphaBlend24Runs(d, s, a, rowRuns->runs.data() + from,
                                       rowRuns->rowFirst[size_t(place.row) + 1] - from, place.column, n, w);
                return;
            }
            if (simd) {
                VectorAlphaBlend24(d, s, a, n, w);
                return;
            }
            // The share that source and destination divide between them, 1 << 24 at scale 256.
            // With full weight, alpha 128, source 200 and destination 100, k is 8421504 and the
            // sum gives 150. The added 0x800000 is one half, for rounding.
            const uint64_t full = static_cast<uint64_t>(scale) * 65536u;
            for (int32_t p = 0; p < n; ++p) {
                const uint64_t k = static_cast<uint64_t>(j) * a[p];
                for (int c = 0; c < 3; ++c)
                    d[3 * p + c] = static_cast<BYTE>((k * s[3 * p + c] + (full - k) * d[3 * p + c] + 0x800000u) >> 24);
            }
        },
        [&](const RowWalk& walk, AlphaPlace place) {
            // Whole rows at full weight go by the rows' vectors, in one walk.
            if (!simd || !rowRuns || w != 256 || place.column != 0 || walk.pixels != ah->biWidth)
                return false;
            // A walk over part of the height still qualifies, which is why the kernel is told the
            // first plane row and the number of rows. It must cover the full plane width from
            // column 0, since no column is passed, and weight 256, since no weight is passed
            // either.
            VectorAlphaBlend24Rows(walk.d, walk.dStep, walk.s, walk.sStep, walk.a, walk.aStep, *rowRuns, place.row,
                                   walk.rows, walk.pixels);
            return true;
        });
}

// Takes alpha from the fourth byte of each source pixel, so no separate plane is needed. The two
// rectangles may lie at different places, and after clipping the source rectangle sets how many
// rows and columns are mixed.
bool AlphaMixRGBA32(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
                    const RECT* sr, uint32_t weight)
{
    if (weight == 0 || !IsRgb24(dh) || !IsRgba32(sh) || !db || !sb)
        return false;
    const uint64_t i = std::min(weight, 256u) * 65536u / 255u;
    RECT d = dr ? *dr : RECT{0, 0, 0, 0}, s = sr ? *sr : Whole(sh);
    if (!ClipBlitRects(dh, &d, sh, &s))
        return false;
    for (LONG y = s.bottom - 1; y >= s.top; --y) {
        BYTE* dp = DibRowAddress(dh, db, d.top + (y - s.top));
        const BYTE* sp = DibRowAddress(sh, sb, y);
        if (!dp || !sp) {
            TracePrintf("%s(%ld) AlphaMix ERROR - failed to GetBits for source or dest bitmap\n", kVideo2Source,
                        0L + __LINE__);
            return false;
        }
        dp += d.left * 3;
        sp += s.left * 4;
        for (LONG x = 0; x < s.right - s.left; ++x) {
            // Signed, because the factor ai - 0x1000000 below is zero or negative and is
            // subtracted to add the destination's share. At alpha 0 it is -0x1000000 and the
            // destination byte comes back unchanged. At alpha 255 and full weight it is -1, which
            // leaves practically just the source.
            const int64_t ai = static_cast<int64_t>(sp[4 * x + 3] * i);
            for (int c = 0; c < 3; ++c)
                dp[3 * x + c] = static_cast<BYTE>((sp[4 * x + c] * ai - dp[3 * x + c] * (ai - 0x1000000) + 0x800000) >>
                                                  24);
        }
    }
    return true;
}

namespace {
// The luma-key ramp of an object: lo, and the factor d that turns the sum of
// three bytes above lo into 0..256.
struct LumaRamp {
    // The sum of three bytes, on the scale 0 to 765, at which the ramp starts from 0.
    int32_t base;
    int64_t d;
    explicit LumaRamp(const PlayListEntry* object)
    {
        const ObjectKeySettings k = GetObjectKeySettings(object);
        const int32_t lo = k.lumaLow * 256 / 100, hi = k.lumaHigh * 256 / 100;
        // For low 20 and high 60, lo is 51 and hi is 153, so d is 642 * 65536 / 765 = 54998 and
        // base is 152. A sum of 305 then gives 128, and 458 gives 256. Equal limits divide by 1,
        // which makes the ramp so steep that it passes 256 three steps above base. A high limit
        // below the low one makes d negative and turns the ramp round.
        d = (65536 / (hi != lo ? hi - lo : 1)) * int64_t(65536) / 765;
        base = lo * 765 / 256;
    }
    // The result is not limited: it is negative before the ramp and above 256 beyond it. Callers
    // must clamp it or test both ends.
    int64_t At(int sum) const { return ((sum - base) * d) >> 16; }
};
} // namespace

// Uses the brightness of a third 24-bit picture as alpha, shaped by the object's ramp. All three
// pictures are walked in memory order with the destination's row length, so they must have the
// same width, height and orientation.
bool AlphaMixByLuma(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                    const BITMAPINFOHEADER* ah, const BYTE* ab, const PlayListEntry* object)
{
    if (!IsRgb24(dh) || !IsRgb24(sh) || !IsRgb24(ah) || !db || !sb || !ab)
        return false;
    const LumaRamp ramp(object);
    const int32_t rowBytes = DibRowBytes(dh), w = dh->biWidth;
    for (int32_t row = 0; row < DibHeight(dh); ++row) {
        BYTE* d = db + static_cast<size_t>(row) * rowBytes;
        const BYTE* s = sb + static_cast<size_t>(row) * rowBytes;
        const BYTE* a = ab + static_cast<size_t>(row) * rowBytes;
        for (int32_t x = 0; x < w; ++x) {
            const int64_t k = ramp.At(a[3 * x] + a[3 * x + 1] + a[3 * x + 2]);
            // At or below the ramp's start the destination pixel stays as it is. Past this test,
            // 256 or more copies the source, which also keeps the blend's factor 256 - k from
            // going negative. With k 128, bytes 100 and 200 blend to 150.
            if (k <= 0)
                continue;
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = k >= 256 ? s[3 * x + c]
                                        : static_cast<BYTE>((d[3 * x + c] * (256 - k) + s[3 * x + c] * k) >> 8);
        }
    }
    return true;
}

// Lays the source over the destination where there is no alpha. The source is added without being
// multiplied by the weight, so below 256 it must come in already scaled by it, and only the
// destination is reduced.
void AlphaOverOpaque(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                     const RECT& region, uint32_t weight)
{
    if (weight == 0)
        return;
    const uint32_t w = std::min(weight, 256u);
    ForRows(dh, db, sh, sb, region, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG) {
        if (w == 256) {
            std::memcpy(d, s, static_cast<size_t>(n) * 3);
            return;
        }
        // At weight 64 a destination byte of 200 shrinks to 150, and a source byte of 50 brings it
        // back to 200. The limit of 255 catches sources brighter than the weight would allow.
        for (int32_t i = 0; i < 3 * n; ++i)
            d[i] = static_cast<BYTE>(std::min<uint32_t>(255, s[i] + ((d[i] * (256 - w)) >> 8)));
    });
}

namespace {

using KeyMeasure = int (*)(const BYTE* bgr);
// How much blue exceeds the other two channels: 510 for pure blue, 0 for any grey and negative
// where blue is weak. The four measures share 510 as their top, so RampKernel can apply its
// percentages to each of them in the same way.
int KeyMeasureBlue(const BYTE* p) { return 2 * p[0] - p[2] - p[1]; }
int KeyMeasureGreen(const BYTE* p) { return 2 * p[1] - p[2] - p[0]; }
int KeyMeasureBright(const BYTE* p) { return 2 * (p[0] + p[1] + p[2]) / 3; }
// The brightness measure turned round: black gives 510 and white gives 0, so that dark pixels are
// the ones keyed out.
int KeyMeasureDark(const BYTE* p) { return 510 - 2 * (p[0] + p[1] + p[2]) / 3; }

// Keys out source pixels with a high measure. Above the upper limit t1 the destination stays, at
// or below the lower limit t2 the source is taken, and between them the two are blended. Both
// limits are percentages of 510.
void RampKernel(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                uint32_t c, int32_t t1, int32_t t2, KeyMeasure measure, bool rescaleSlope)
{
    int64_t hi = t1 * 510 / 100, lo = t2 * 510 / 100;
    // Limits of 60 and 40 percent give hi 306, lo 204 and slope 164482. A measure of 255 then
    // yields a = 127, close to half. If lo is not below hi there is no ramp: any measure that
    // passes the test against hi is also at most lo, so the placeholder slope of 1 is not used.
    int64_t slope = lo < hi ? 0x1000000 / (hi - lo) : 1;
    // Below full weight the source's bytes are added as already scaled by c, so their measure has
    // shrunk too and the limits must follow: at c 128, 306 and 204 become 153 and 102.
    if (c != 256) {
        lo = lo * c >> 8;
        hi = hi * c >> 8;
        // With the slope worked out anew, a again spans the shorter ramp up to 256. With the old
        // slope, it stays below 128 in the example with c 128.
        if (rescaleSlope)
            slope = lo < hi ? 0x1000000 / (hi - lo) : 1;
    }
    ForRows(dh, db, sh, sb, r, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG) {
        for (int32_t x = 0; x < n; ++x) {
            const int m = measure(s + 3 * x);
            // Tested before the lower limit, so keyed-out pixels cost no further work and hi - m
            // below cannot be negative.
            if (m > hi)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                BYTE& dc = d[3 * x + ch];
                const int64_t sc = s[3 * x + ch];
                if (m <= lo) {
                    dc = static_cast<BYTE>(c == 256 ? sc : std::min<int64_t>(255, sc + (((256 - c) * dc) >> 8)));
                    continue;
                }
                const int64_t a = (slope * (hi - m)) >> 16;
                dc = static_cast<BYTE>(c == 256 ? (dc * (256 - a) + sc * a) >> 8
                                                : (dc * (256 - ((c * a) >> 8)) + a * sc) >> 8);
            }
        }
    });
}

// Keys out a box of colours: a pixel is dropped only if all three channels lie within their
// limits, and one channel outside is enough to take the source.
void ColorRangeKernel(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                      uint32_t c, const ObjectKeySettings& k)
{
    // At full weight the box grows by 5 on each side, so 100 to 200 becomes 95 to 205. Below it
    // the limits are scaled with the source instead: at c 128 the same range becomes 50 to 100.
    // Limits may end up below 0 or above 255, which the signed comparison allows.
    const int widen = c == 256 ? 5 : 0;
    auto scale = [&](int32_t v) { return c == 256 ? v : static_cast<int32_t>((v * int64_t(c)) >> 8); };
    const int32_t lo[3] = {scale(k.blueLow) - widen, scale(k.greenLow) - widen, scale(k.redLow) - widen};
    const int32_t hi[3] = {scale(k.blueHigh) + widen, scale(k.greenHigh) + widen, scale(k.redHigh) + widen};
    ForRows(dh, db, sh, sb, r, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG) {
        for (int32_t x = 0; x < n; ++x) {
            const BYTE* p = s + 3 * x;
            const bool outside = p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] ||
                                 p[2] > hi[2];
            if (!outside)
                continue;
            for (int ch = 0; ch < 3; ++ch)
                d[3 * x + ch] = c == 256 ? p[ch]
                                         : static_cast<BYTE>(
                                               std::min<uint32_t>(255, p[ch] + (((256 - c) * d[3 * x + ch]) >> 8)));
        }
    });
}

} // namespace

// Picks a single key for the object. If several key flags are set, the first in this order wins:
// blue, green, bright, dark, colour range. With none of them set the destination is left alone.
void KeyMix(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& region,
            uint32_t weight, const PlayListEntry* object)
{
    if (weight == 0 || !db || !sb)
        return;
    const uint32_t c = std::min(weight, 256u);
    const uint32_t mix = ObjectMixFlags(object);
    const ObjectKeySettings k = GetObjectKeySettings(object);
    if (mix & MIX_BLUE_KEY)
        RampKernel(dh, db, sh, sb, region, c, k.blueUpper, k.blueLower, KeyMeasureBlue, true);
    else if (mix & MIX_GREEN_KEY)
        RampKernel(dh, db, sh, sb, region, c, k.greenUpper, k.greenLower, KeyMeasureGreen, false);
    else if (mix & MIX_BRIGHT_KEY)
        RampKernel(dh, db, sh, sb, region, c, k.brightUpper, k.brightLower, KeyMeasureBright, false);
    else if (mix & MIX_DARK_KEY)
        RampKernel(dh, db, sh, sb, region, c, k.darkUpper, k.darkLower, KeyMeasureDark, false);
    else if (mix & MIX_COLOR_RANGE_KEY)
        ColorRangeKernel(dh, db, sh, sb, region, c, k);
}

void RemapMix(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, uint32_t mixWord2)
{
    if (!IsRgb24(dh) || !IsRgb24(sh) || !db || !sb || dh->biWidth != sh->biWidth || DibHeight(dh) != DibHeight(sh))
        return;
    const int32_t w = dh->biWidth, h = DibHeight(dh), rowBytes = DibRowBytes(dh);
    // Pixels are fetched from this copy, because a displaced position may lie in a part of the
    // destination that the loop has already overwritten.
    const std::vector<BYTE> copy(db, db + static_cast<size_t>(rowBytes) * h);
    const bool kind1 = !(mixWord2 & MIX2_REMAP_0);
    // The source's luma (kind 0) or its blue-red difference (kind 1) moves
    // each destination pixel by up to an eighth of the picture.
    for (int32_t y = 0; y < h; ++y) {
        const BYTE* s = DibRowAddress(sh, sb, y);
        BYTE* d = DibRowAddress(dh, db, y);
        for (int32_t x = 0; x < w; ++x) {
            const BYTE* p = s + 3 * x;
            // Both kinds centre v on zero, from about -128 to 127, so a middling source leaves the
            // pixel where it is. In a picture 640 wide, v = -128 moves the fetch by -128 * 640 /
            // 1024 = -80 pixels. The clamp repeats the edge pixels instead of reading outside.
            const int v = kind1 ? (p[0] - p[2]) / 2 : (p[0] + p[1] + p[2]) / 3 - 128;
            const int32_t sx = std::clamp(x + v * w / 1024, 0, w - 1);
            const int32_t sy = std::clamp(y + v * h / 1024, 0, h - 1);
            // The copy is in memory order, so a picture row has to be turned into a memory row:
            // with 480 bottom-up rows, picture row 0 is memory row 479.
            const int32_t memoryRow = dh->biHeight > 0 ? h - 1 - sy : sy;
            std::memcpy(d + 3 * x, copy.data() + static_cast<size_t>(memoryRow) * rowBytes + 3 * sx, 3);
        }
    }
}

void AddSaturate24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r)
{
    const bool simd = SimdMixEnabled();
    ForRows(dh, db, sh, sb, r, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG) {
        (simd ? VectorAddSaturate : ScalarAddSaturate)(d, s, 3 * n);
    });
}

// The source is scaled here, unlike in AlphaOverOpaque, and the destination keeps its full
// strength. At weight 128, 200 added to 200 gives 300, held at 255.
void AddWeighted24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                   uint32_t weight)
{
    if (weight >= 256) {
        AddSaturate24(dh, db, sh, sb, r);
        return;
    }
    ForRows(dh, db, sh, sb, r, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG) {
        for (int32_t i = 0; i < 3 * n; ++i)
            d[i] = static_cast<BYTE>(std::min<uint32_t>(255, d[i] + ((weight * s[i]) >> 8)));
    });
}

namespace {
// Adds to each destination byte the amount that channel(alpha, source) returns, held at 255. The
// plane is addressed by the same row and column as the pictures, so it must have their layout in
// pixels and not just cover the region.
template <class Channel>
void AddThroughPlane(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                     const BITMAPINFOHEADER* ah, const BYTE* ab, Channel channel)
{
    ForRows(dh, db, sh, sb, r, 3, 3, [&](BYTE* d, const BYTE* s, int32_t n, LONG y) {
        const BYTE* a = DibRowAddress(ah, ab, y);
        // This leaves only the row callback, so a missing alpha row skips that one row and the
        // walk goes on.
        if (!a)
            return;
        a += r.left;
        for (int32_t x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = static_cast<BYTE>(std::min<uint32_t>(255, d[3 * x + c] + channel(a[x], s[3 * x + c])));
    });
}
} // namespace

void AddThroughAlpha24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                       const BITMAPINFOHEADER* ah, const BYTE* ab)
{
    if (!ah || !ab) {
        AddSaturate24(dh, db, sh, sb, r);
        return;
    }
    // An alpha of 128 lets 128 * 200 / 255 = 100 of a source byte of 200 through. An alpha of 255
    // adds it whole.
    AddThroughPlane(dh, db, sh, sb, r, ah, ab, [](uint32_t a, uint32_t s) { return a * s / 255; });
}

// Sorts out the simpler cases first: no weight does nothing, full weight drops the weight, and a
// missing plane drops the alpha. The combined formula is left for when both count.
void AddWeightedThroughAlpha24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                               const RECT& r, uint32_t weight, const BITMAPINFOHEADER* ah, const BYTE* ab)
{
    if (weight == 0)
        return;
    if (weight >= 256) {
        AddThroughAlpha24(dh, db, sh, sb, r, ah, ab);
        return;
    }
    if (!ah || !ab) {
        AddWeighted24(dh, db, sh, sb, r, weight);
        return;
    }
    // 65280 is 256 * 255, which takes out weight and alpha in one division. Weight 128, alpha 255
    // and source 200 add 100. One division loses less than rounding down twice would.
    AddThroughPlane(dh, db, sh, sb, r, ah, ab, [weight](uint32_t a, uint32_t s) { return weight * (a * s) / 65280; });
}

namespace {

// out[i] = min(255, out[i] + in[i]): a sum that wrapped is below its
// addend and becomes 255, which the clones do in their widest lanes.
TEV_VECTOR_CLONES
void AddSaturated(BYTE* out, const BYTE* in, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps the low eight bits, which the comparison relies on: 200 + 100 wraps to
        // 44, below 200, and becomes 255, while 200 + 50 stays 250.
        const BYTE sum = static_cast<BYTE>(out[i] + in[i]);
        out[i] = sum < out[i] ? BYTE{255} : sum;
    }
}

} // namespace

// Adds one 8-bit plane to another, for instance to unite two alpha planes. The clipped source
// rectangle sets the rows and columns, and the destination rectangle gives just the corner they
// are placed at.
bool AddMix8Bit(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
                const RECT* sr)
{
    if (!IsAlpha8(dh) || !IsAlpha8(sh) || !db || !sb)
        return false;
    RECT d = dr ? *dr : RECT{0, 0, 0, 0}, s = sr ? *sr : Whole(sh);
    if (!ClipBlitRects(dh, &d, sh, &s))
        return false;
    for (LONG y = s.top; y < s.bottom; ++y) {
        BYTE* dp = DibRowAddress(dh, db, d.top + (y - s.top));
        const BYTE* sp = DibRowAddress(sh, sb, y);
        if (!dp || !sp) {
            TracePrintf("%s(%ld) AddMix8Bit failed to GetBits for source or dest bitmap\n", kVideo2Source,
                        0L + __LINE__);
            return false;
        }
        AddSaturated(dp + d.left, sp + s.left, static_cast<size_t>(s.right - s.left));
    }
    return true;
}

// Multiplies an alpha plane by the brightness ramp of a 24-bit picture of the same size. False is
// returned only for missing or differing headers. An empty width or missing pixels count as
// nothing to do and return true.
bool LumaKeyIntoAlpha8(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* lh, const BYTE* lb,
                       const PlayListEntry* object, const RECT& r)
{
    if (!ah || !lh || ah->biWidth != lh->biWidth || DibHeight(ah) != DibHeight(lh))
        return false;
    if (r.left == r.right || !ab || !lb)
        return true;
    const LumaRamp ramp(object);
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* a = DibRowAddress(ah, ab, y);
        const BYTE* l = DibRowAddress(lh, lb, y);
        if (!a || !l)
            return true;
        for (LONG x = r.left; x < r.right; ++x) {
            // Clamped to 255 and not 256, since k is used as a byte-sized alpha here.
            const int64_t k = std::clamp<int64_t>(ramp.At(l[3 * x] + l[3 * x + 1] + l[3 * x + 2]), 0, 255);
            // 258 / 65536 stands in for a division by 255: 255 * 255 * 258 >> 16 is 255, and 128 *
            // 255 * 258 >> 16 is 128, so a full alpha takes over the ramp's value.
            a[x] = static_cast<BYTE>((k * a[x] * 258) >> 16);
        }
    }
    return true;
}

void FillColorThroughAlpha24(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& r, COLORREF color, const BYTE* mask)
{
    if (!h || !bits || !mask)
        return;
    // A COLORREF holds red in its low byte while the pixels store blue first, hence the reversed
    // order. The factor is 65536 / 255, so a colour byte of 255 becomes 65536 and a mask of 255
    // gives back 255. With a plain 257 it would become 65535 and come out as 254.
    const uint32_t v[3] = {static_cast<uint32_t>(std::lround(((color >> 16) & 0xFF) * 257.00392)),
                           static_cast<uint32_t>(std::lround(((color >> 8) & 0xFF) * 257.00392)),
                           static_cast<uint32_t>(std::lround((color & 0xFF) * 257.00392))};
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* p = DibRowAddress(h, bits, y);
        if (!p)
            return;
        // The mask is an 8-bit plane of the picture's size.
        const int32_t memoryRow = static_cast<int32_t>((p - bits) / DibRowBytes(h));
        const BYTE* m = mask + static_cast<size_t>(memoryRow) * DibRowBytes(h->biWidth, 8);
        for (LONG x = r.left; x < r.right; ++x)
            for (int c = 0; c < 3; ++c)
                p[3 * x + c] = static_cast<BYTE>((m[x] * v[c] + p[3 * x + c] * (0xFFFF - m[x] * 257u)) >> 16);
    }
}

void FillValueThroughAlpha8(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& r, BYTE value, const BYTE* mask)
{
    if (!h || !bits || !mask)
        return;
    const uint32_t v = static_cast<uint32_t>(std::lround(value * 257.00392));
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* p = DibRowAddress(h, bits, y);
        if (!p)
            return;
        // Picture and mask are both 8-bit planes here and must share size and row order, so the
        // same byte offset leads to the matching mask row.
        const BYTE* m = mask + (p - bits);
        for (LONG x = r.left; x < r.right; ++x)
            p[x] = static_cast<BYTE>((v * m[x] + (255u - m[x]) * p[x] * 257u) >> 16);
    }
}

// Blends with separate weights, n for the destination and s for the source, and carries alpha
// along where there is any. S_OK means the pictures were blended. 1 means no blend was needed: the
// destination was kept for n above 255, or replaced by the source for s above 255. n is tested
// first, so with both at 256 the destination stays.
HRESULT CrossFade(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* dah, BYTE* dab,
                  bool* destinationAlphaActive, uint32_t n, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT* sr,
                  const BITMAPINFOHEADER* sah, const BYTE* sab, uint32_t s)
{
    if (!dh || !db || !sh || !sb)
        return E_INVALIDARG;
    // An alpha plane counts only if it has its picture's size, as it is read with the picture's
    // coordinates.
    const bool sourceAlpha = sah && sab && sah->biWidth == sh->biWidth && DibHeight(sah) == DibHeight(sh);
    bool destinationAlpha = dah && dab && dah->biWidth == dh->biWidth && DibHeight(dah) == DibHeight(dh);
    bool active = false;
    if (!destinationAlphaActive)
        TracePrintf(
            "%s(%ld) CrossFade:  dest alpha channel may be lost because 0==pbDstAlphaActive and we assume "
            "dest alpha channel is blank/black (false==*pbDstAlphaActive)\n",
            kVideo2Source, 0L + __LINE__);
    else
        active = *destinationAlphaActive;
    // An inactive destination plane holds no usable alpha. It is then written only if the source
    // brings alpha, and without that it is left out of the work altogether.
    if (!active)
        destinationAlpha = destinationAlpha && sourceAlpha;
    RECT d = dr ? *dr : RECT{0, 0, 0, 0}, src = sr ? *sr : Whole(sh);
    if (!ClipBlitRects(dh, &d, sh, &src))
        return VE_NOTHING_TO_MIX;
    if (n > 255)
        return 1;
    if (s > 255) {
        const RECT whole = Whole(dh);
        // At full source weight the old destination has faded out entirely, so whatever the copied
        // rectangle does not cover must turn black. Its alpha is cleared below for the same
        // reason.
        if (!EqualRect(&d, &whole))
            FillDibRectBlack(dh, db, nullptr);
        if (!CopyBitmap(dh, db, &d, sh, sb, &src))
            return E_FAIL;
        if (sourceAlpha && destinationAlpha) {
            if (!EqualRect(&d, &whole))
                FillDibBytes(dah, dab, 0, nullptr);
            CopyBitmap(dah, dab, &d, sah, sab, &src);
            if (destinationAlphaActive)
                *destinationAlphaActive = true;
        }
        return 1;
    }
    // Checked only now because the complete copy above leaves the formats to CopyBitmap, while the
    // blend below counts three bytes a pixel.
    if (!IsRgb24(dh) || !IsRgb24(sh))
        return E_FAIL;
    if (n + s >= 257) {
        TracePrintf("%s(%ld) CrossFade:  overflow likely because ulDstVolume + ulSrcVolume > 256\n", kVideo2Source,
                    0L + __LINE__);
        // Scales both weights to a sum of 256, keeping their ratio: 200 and 200 become 128 and
        // 128. s must be computed first, since it needs the old n.
        s = static_cast<uint32_t>(std::lround(s * 256.0 / (n + s)));
        n = 256 - s;
    }
    // W and A include the division by 255 for products with an alpha byte, and V does without it,
    // for a destination that counts as opaque. Either way the products carry 24 fraction bits, so
    // one shift serves all the cases below.
    const uint64_t W = n * 65536u / 255u, A = s * 65536u / 255u, V = n * 65536u;
    const bool simd = SimdMixEnabled();
    for (LONG y = 0; y < src.bottom - src.top; ++y) {
        BYTE* dp = DibRowAddress(dh, db, d.top + y);
        const BYTE* sp = DibRowAddress(sh, sb, src.top + y);
        if (!dp || !sp) {
            TracePrintf("%s(%ld) CrossFade failed to GetBits for source or dest bitmap\n", kVideo2Source,
                        0L + __LINE__);
            return E_FAIL;
        }
        dp += d.left * 3;
        sp += src.left * 3;
        BYTE* da = destinationAlpha ? DibRowAddress(dah, dab, d.top + y) + d.left : nullptr;
        const BYTE* sa = sourceAlpha ? DibRowAddress(sah, sab, src.top + y) + src.left : nullptr;
        const int32_t w = src.right - src.left;
        // Without any alpha that counts, all bytes are blended alike. What passes this test has
        // source alpha or an active destination alpha, so the last branch below can rely on da
        // being present.
        if (!sa && !(da && active)) {
            (simd ? VectorCrossFade : ScalarCrossFade)(dp, sp, 3 * w, n, s);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                uint64_t v;
                if (sa && da && active)
                    v = (sp[3 * x + c] * A * sa[x] + dp[3 * x + c] * W * da[x]) >> 24;
                else if (sa)
                    v = (A * sa[x] * sp[3 * x + c] + dp[3 * x + c] * V) >> 24;
                else
                    v = (W * da[x] * dp[3 * x + c] + s * sp[3 * x + c] * 65536u) >> 24;
                dp[3 * x + c] = static_cast<BYTE>(std::min<uint64_t>(v, 255));
            }
            // A side without active alpha counts as opaque. With n and s at 128, an inactive
            // destination and source alpha 0 give 128, and source alpha 255 gives 255. As n + s is
            // at most 256, neither sum can exceed a byte.
            if (sa && da)
                da[x] = static_cast<BYTE>(active ? (n * da[x] + s * sa[x]) >> 8 : n + ((s * sa[x]) >> 8));
            else if (da)
                da[x] = static_cast<BYTE>(s + ((n * da[x]) >> 8));
        }
    }
    if (sourceAlpha && destinationAlphaActive)
        *destinationAlphaActive = true;
    return S_OK;
}

// Uses the source as a height map: its brightness differences displace and shade the destination.
// Results are gathered in the source's rows and copied to the destination only at the end, because
// displaced reads must still find the original destination pixels. The source is thus destroyed.
// Row 0 of the destination does not change, and a height below 2 does nothing.
void CReliefEff::Apply(BYTE* destination, int32_t destinationRowBytes, BYTE* source, int32_t sourceRowBytes,
                       int32_t width, int32_t height)
{
    auto sum = [&](int32_t row, int32_t col) {
        const BYTE* p = source + static_cast<size_t>(row) * sourceRowBytes + 3 * col;
        return p[0] + p[1] + p[2];
    };
    std::vector<BYTE> previous(static_cast<size_t>(width) * 3);
    for (int32_t i = 1; i < height; ++i) {
        // Row i's results go into source row i - 1, which row i no longer needs
        // once its sums are read; keep row i - 1 for the added colour.
        std::memcpy(previous.data(), source + static_cast<size_t>(i - 1) * sourceRowBytes, previous.size());
        std::vector<BYTE> out(previous.size());
        for (int32_t j = 0; j < width; ++j) {
            // diff is the rise in brightness from the pixel to the left and h the rise from the
            // previous memory row. Column 0 has no left neighbour and gets diff 0.
            const int g = sum(i, j);
            const int diff = g - sum(i, j > 0 ? j - 1 : j);
            const int h = g - (previous[3 * j] + previous[3 * j + 1] + previous[3 * j + 2]);
            const BYTE* base;
            // Compares squared lengths to avoid a root. Gentle slopes keep the destination pixel
            // as it is: with a threshold of 20, differences of 12 and 16 reach exactly 400 and are
            // already shaded.
            if (diff * diff + h * h < m_threshold * m_threshold) {
                base = destination + static_cast<size_t>(i) * destinationRowBytes + 3 * j;
                std::memcpy(&out[3 * j], base, 3);
                continue;
            }
            // The differences serve directly as distances in pixels: at row 10 a rise of 30
            // fetches from row 40. They can reach 765 either way, so the clamp is what keeps the
            // read inside the picture.
            const int32_t row = std::clamp(i + h, 0, height - 1), col = std::clamp(j + diff, 0, width - 1);
            base = destination + static_cast<size_t>(row) * destinationRowBytes + 3 * col;
            for (int c = 0; c < 3; ++c) {
                // A part of the source's colour is added first, then the slope shades it. Falls in
                // both directions darken: diff -40 and h -24 with a dark shift of 2 take off 16.
                // Rises in both brighten, and mixed signs leave the brightness alone.
                int v = std::min(255, base[c] + (previous[3 * j + c] >> m_sourceShift));
                if (diff < 0 && h < 0)
                    v = std::max(0, v - (((-diff - h) >> m_darkShift) & 0xFF));
                else if (diff >= 0 && h >= 0)
                    v = std::min(255, v + (((diff + h) >> m_brightShift) & 0xFF));
                out[3 * j + c] = static_cast<BYTE>(v);
            }
        }
        std::memcpy(source + static_cast<size_t>(i - 1) * sourceRowBytes, out.data(), out.size());
    }
    // Source row i - 1 holds the result for row i, so the rows move back down by one here.
    for (int32_t i = 1; i < height; ++i)
        std::memcpy(destination + static_cast<size_t>(i) * destinationRowBytes,
                    source + static_cast<size_t>(i - 1) * sourceRowBytes, static_cast<size_t>(width) * 3);
}

// Titles are judged first and by fewer flags than videos and pictures. For those, the masked bits
// must equal MIX_PLAIN_ALPHA exactly, so one more bit of the mask makes the mix a special one.
// Other media count as default.
bool IsObjectDefaultMix(const PlayListEntry* object)
{
    const uint32_t media = ObjectMediaFlags(object), mix = ObjectMixFlags(object), mix2 = ObjectMixFlags2(object);
    if (media & MF_TITLE)
        return !(mix & MIX_RELIEF) && !(mix2 & MIX2_REMAP);
    if (media & (MF_VIDEO | MF_PICTURE))
        return (mix & MIX_KEYED_OR_SHAPED) == MIX_PLAIN_ALPHA && !(mix2 & MIX2_REMAP);
    return true;
}

// Returns -1 when there is no name to show: no object, no video kind, or the default mix. The
// general name covers a mix that is not default but has no keying, shaping or remap flag.
int32_t GetObjectMixNameId(const PlayListEntry* object)
{
    if (!object || !(ObjectMediaFlags(object) & VIDEO_KIND_MASK) || IsObjectDefaultMix(object))
        return -1;
    const uint32_t mix = ObjectMixFlags(object), mix2 = ObjectMixFlags2(object);
    if (!(mix & MIX_KEYED_OR_SHAPED) && !(mix2 & MIX2_REMAP))
        return kMixNameId;
    return GetVideoMixFlagStringId(mix, mix2);
}

// Mixes source into destination at the same coordinates, apart from the 32-bit source, which goes
// to entry.placementRect. The mixers' own results are not passed on, so S_OK says that the frames
// were usable and the type was dispatched.
HRESULT VideoMixPrimitive(IZQVideoFrame* destination, IZQVideoFrame* source, uint32_t weight, int32_t mixType,
                          const MixContext& entry, IZQVideoFrame* alphaFrame)
{
    if (!destination || !source)
        return E_INVALIDARG;
    // This only reports: the mix then goes on in memory as usual.
    if (entry.onDevice)
        TracePrintf("%s(%ld) VideoMixPrimitive: WARNING mix on GPU not implimented\n", kVideo2Source, 0L + __LINE__);
    BITMAPINFOHEADER* dh = destination->GetFormat();
    BITMAPINFOHEADER* sh = source->GetFormat();
    BYTE* db = destination->GetBits();
    BYTE* sb = source->GetBits();
    // A separate alpha frame replaces the source's own alpha entirely, even when it has none to
    // give.
    BITMAPINFOHEADER* ah = alphaFrame ? alphaFrame->GetAlphaFormat() : source->GetAlphaFormat();
    const BYTE* ab = alphaFrame ? alphaFrame->GetAlphaBits() : source->GetAlphaBits();
    if (!dh || !sh || !db || !sb) {
        TracePrintf("%s(%ld) VideoMixPrimitive ERROR - source or dest bitmap missing\n", kVideo2Source, 0L + __LINE__);
        return E_INVALIDARG;
    }
    if (!IsRgb24(dh) || !(IsRgb24(sh) || IsRgba32(sh))) {
        TracePrintf("%s(%ld) VideoMixPrimitive ERROR - source or dest bitmap not RGB24\n", kVideo2Source,
                    0L + __LINE__);
        return E_INVALIDARG;
    }
    const RECT sourceRect = source->GetRect();
    const RECT destinationWhole = Whole(dh);
    RECT region{};
    // An empty overlap returns 1 and leaves the destination frame's rectangle as it was.
    if (!IntersectRect(&region, &sourceRect, &destinationWhole)) {
        TracePrintf("%s(%ld) VideoMixPrimitive WARNING - empty region of interest - this is inefficient\n",
                    kVideo2Source, 0L + __LINE__);
        return 1;
    }
    const bool sourceIs24 = IsRgb24(sh);
    switch (mixType) {
    case 1:
        // The plane's depth decides: 8 bits are used as alpha directly, anything else goes by its
        // brightness. The source's own fourth byte counts only when there is no plane. Flag 0x200
        // tells AlphaMix that the colours are already multiplied by alpha.
        if (ah && ab && ah->biBitCount == 8)
            AlphaMix(dh, db, &region, sh, sb, &region, ah, ab, weight, 256, (entry.entryFlags & 0x200) != 0);
        else if (ah && ab)
            AlphaMixByLuma(dh, db, sh, sb, ah, ab, entry.object);
        else if (!sourceIs24)
            AlphaMixRGBA32(dh, db, &entry.placementRect, sh, sb, &sourceRect, weight);
        else
            AlphaOverOpaque(dh, db, sh, sb, region, weight);
        break;
    case 2:
        if (sourceIs24)
            KeyMix(dh, db, sh, sb, region, weight, entry.object);
        break;
    case 3: {
        const bool fadeWithAlpha = (entry.entryFlags & 0x200) != 0;
        // Either flag adds the source at full strength, whatever weight was passed. They differ in
        // the plane: 0x200 leaves it out, while 0x2000 still adds through it.
        const uint32_t w = fadeWithAlpha || (entry.entryFlags & 0x2000) ? 256 : weight;
        if (!sourceIs24)
            break;
        if (fadeWithAlpha)
            AddWeighted24(dh, db, sh, sb, region, w);
        else
            AddWeightedThroughAlpha24(dh, db, sh, sb, region, w, ah, ab);
        break;
    }
    // Both types run the same code over the whole picture, not the region. Which displacement is
    // used depends on the object's flags, not on the type.
    case 4:
    case 5:
        if (sourceIs24)
            RemapMix(dh, db, sh, sb, ObjectMixFlags2(entry.object));
        break;
    case 6:
        if (sourceIs24 && DibRowBytes(dh) == DibRowBytes(sh)) {
            const ObjectKeySettings k = GetObjectKeySettings(entry.object);
            CReliefEff relief(2, 2, k.reliefThreshold, k.reliefShift);
            // Apply steps forward in memory, so it is started at the region's bottom row, which
            // comes first in a bottom-up picture. Its row 0 is thus the bottom of the region. The
            // source frame's pixels are overwritten on the way.
            BYTE* d = DibRowAddress(dh, db, region.bottom - 1) + region.left * 3;
            BYTE* s = DibRowAddress(sh, sb, region.bottom - 1) + region.left * 3;
            relief.Apply(d, DibRowBytes(dh), s, DibRowBytes(sh), region.right - region.left,
                         region.bottom - region.top);
        }
        break;
    default: TracePrintf("%s(%ld) VideoMixPrimitive ERROR - invalid mix type\n", kVideo2Source, 0L + __LINE__); break;
    }
    const RECT destinationRect = destination->GetRect();
    RECT united{};
    // The destination frame now has content wherever either frame had it, so its rectangle grows
    // to enclose both.
    UnionRect(&united, &destinationRect, &sourceRect);
    destination->SetRect(&united);
    return S_OK;
}
