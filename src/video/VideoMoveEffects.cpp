// The pixel-moving and filter effects: mirror and symmetry, blur and
// sharpen (plain and selective), dilate, erode and the distortion maps,
// the mosaic, and the contour filters of the colour group. Effects that
// move pixels move the alpha plane with them.
#include "video/VideoEffectGroups.h"

#include "platform/win32/Vectorise.h"
#include "model/EffectTable.h"
#include "pictures/DibToolkit.h"
#include "pictures/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

ImageView ColourView(const FxFrame& f) { return ViewOfDib(f.header, f.bits); }
// Only meaningful when HasAlpha says yes, so callers test that first.
ImageView AlphaView(const FxFrame& f) { return ViewOfDib(f.alphaHeader, f.alphaBits); }
bool HasAlpha(const FxFrame& f) { return f.alphaHeader && f.alphaBits; }

// A copy of a view's pixels with the same layout.
struct ViewCopy {
    // Must stay declared before view: members are initialised in declaration order, and view takes
    // the address of these bytes. Copying a ViewCopy would leave the new view pointing into the
    // old object's bytes.
    std::vector<BYTE> bytes;
    ImageView view;
    // Takes step x height bytes from the first pixel on, row padding included, so the step must be
    // positive. The copy has the same step and is addressed just like the original.
    explicit ViewCopy(const ImageView& v)
        : bytes(v.pixels, v.pixels + static_cast<size_t>(v.step) * v.height), view{bytes.data(), v.width, v.height,
                                                                                   v.step, v.channels}
    {
    }
};

// Horizontal sums of every channel over a window of k pixels clipped to the
// row: running sums over the row padded with zeros on both sides.
void RowSums(const ImageView& v, int32_t k, std::vector<uint16_t>& sums)
{
    // k is expected to be odd, so that the window reaches half pixels to each side. A sum is at
    // most 255 x k, which fits 16 bits up to k = 257; the sizes from GetBlurKernel for 16-bit
    // values end at 7.
    const int32_t w = v.width, n = v.channels, half = k / 2;
    sums.resize(static_cast<size_t>(w) * v.height * n);
    thread_local std::vector<BYTE> padded;
    // One pixel more than half on each side: at the last x the loop below reads the pixel at w +
    // half before it leaves the row. The zeros add nothing, so the sums near the edges cover just
    // the real pixels and no bounds test is needed.
    const size_t pad = static_cast<size_t>(half + 1) * n;
    padded.assign(pad + static_cast<size_t>(w) * n + pad, 0);
    for (int32_t y = 0; y < v.height; ++y) {
        std::copy_n(v.At(0, y), static_cast<size_t>(w) * n, padded.begin() + static_cast<ptrdiff_t>(pad));
        const BYTE* in = padded.data() + pad;
        // The sums are packed at w x n entries a row, without the padding the picture's rows may
        // have. BoxBlur steps through them with the same row size.
        uint16_t* out = sums.data() + static_cast<size_t>(y) * w * n;
        for (int c = 0; c < n; ++c) {
            uint32_t running = 0;
            for (int32_t x = -half; x <= half; ++x)
                running += in[x * n + c];
            for (int32_t x = 0; x < w; ++x) {
                // Store first, then slide: the pixel entering at x + half + 1 is added before the
                // one leaving at x - half is taken. With k = 3 and a row 10, 20, 30 the sums come
                // out as 30, 60, 50.
                out[x * n + c] = static_cast<uint16_t>(running);
                running += in[(x + half + 1) * n + c];
                running -= in[(x - half) * n + c];
            }
        }
    }
}

// Column sums kept running down the picture: a row's sums added or taken.
TEV_VECTOR_CLONES
void AddRowSums(uint32_t* __restrict columns, const uint16_t* __restrict row, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        columns[i] += row[i];
}

TEV_VECTOR_CLONES
void SubtractRowSums(uint32_t* __restrict columns, const uint16_t* __restrict row, size_t count)
{
    // A row is taken off only after it was added, so the unsigned sums do not wrap. Being whole
    // numbers, they gather no rounding error down the picture.
    for (size_t i = 0; i < count; ++i)
        columns[i] -= row[i];
}

// One blurred row: the weighted window sums, renormalised and rounded.
TEV_VECTOR_CLONES
void BlurRow(BYTE* __restrict out, const uint32_t* __restrict outer, const uint32_t* __restrict inner,
             const float* __restrict scales, float outerWeight, float innerWeight, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        const float sum = outerWeight * static_cast<float>(outer[k]) + innerWeight * static_cast<float>(inner[k]);
        // Adding 0.5 before the cut to a byte rounds to nearest; the limits catch float results
        // just outside 0..255.
        out[k] = static_cast<BYTE>(std::min(255.0f, std::max(0.0f, sum * scales[k] + 0.5f)));
    }
}

// The window's pixel count along one axis at a position.
inline int32_t Span(int32_t at, int32_t half, int32_t size)
{
    // With half = 2 and size = 10, position 0 gives 2 - 0 + 1 = 3 pixels and position 5 gives 7 -
    // 3 + 1 = 5.
    return std::min(size - 1, at + half) - std::max(0, at - half) + 1;
}

// The blur kernel is c over the s x s square plus (d - c) over the inner
// (s - 2) square: two box filters (row sums, then column sums kept
// running down the picture), cut at the edges and renormalised.
void BoxBlur(const ImageView& v, int32_t s, float c, float d)
{
    thread_local std::vector<uint16_t> outerRows, innerRows;
    thread_local std::vector<uint32_t> outerColumns, innerColumns;
    const bool hasInner = s > 2;
    const int32_t w = v.width, h = v.height, n = v.channels;
    const size_t rowSize = static_cast<size_t>(w) * n;
    // All row sums are taken before the first output row is written. That is what lets the blur
    // write into the picture it reads from.
    RowSums(v, s, outerRows);
    if (hasInner)
        RowSums(v, s - 2, innerRows);
    // Sets the column sums up for row 0, whose window reaches from the top edge down to row half,
    // or to the last row of a low picture.
    auto start = [&](const std::vector<uint16_t>& rows, std::vector<uint32_t>& columns, int32_t half) {
        columns.assign(rowSize, 0);
        for (int32_t y = 0; y <= std::min(half, h - 1); ++y)
            AddRowSums(columns.data(), rows.data() + y * rowSize, rowSize);
    };
    // Moves the column sums from row y to row y + 1, so it has to run after row y is written. Rows
    // beyond the top or bottom edge were never in the sums and are skipped.
    auto advance = [&](const std::vector<uint16_t>& rows, std::vector<uint32_t>& columns, int32_t half, int32_t y) {
        if (y + half + 1 < h)
            AddRowSums(columns.data(), rows.data() + (y + half + 1) * rowSize, rowSize);
        if (y - half >= 0)
            SubtractRowSums(columns.data(), rows.data() + (y - half) * rowSize, rowSize);
    };
    const int32_t outerHalf = s / 2, innerHalf = (s - 2) / 2;
    start(outerRows, outerColumns, outerHalf);
    if (hasInner)
        start(innerRows, innerColumns, innerHalf);
    // The outer square already gives the inner pixels the weight c, so the inner box adds just the
    // difference to d. It is negative when d is smaller than c.
    const float inner = d - c;
    // Each channel's renormalising scale along a row; it changes only in
    // the rows whose window the top or bottom edge cuts.
    thread_local std::vector<float> scales;
    scales.resize(rowSize);
    // A span is at least 1, so -1 matches nothing and the first row builds the scales.
    int32_t scaledFor[2] = {-1, -1};
    for (int32_t y = 0; y < h; ++y) {
        BYTE* out = v.At(0, y);
        const int32_t outerY = Span(y, outerHalf, h), innerY = hasInner ? Span(y, innerHalf, h) : 0;
        if (outerY != scaledFor[0] || innerY != scaledFor[1]) {
            for (int32_t x = 0; x < w; ++x) {
                // The sum of the kernel weights that fall inside the picture. With s = 3, a corner
                // pixel has 2 x 2 outer pixels and 1 inner one: 4c + (d - c) = 3c + d. Dividing by
                // it keeps a flat area flat up to the edge.
                const float weight = c * static_cast<float>(Span(x, outerHalf, w) * outerY) +
                                     (hasInner ? inner * static_cast<float>(Span(x, innerHalf, w) * innerY) : 0.0f);
                std::fill_n(scales.begin() + static_cast<ptrdiff_t>(x) * n, n, 1.0f / weight);
            }
            scaledFor[0] = outerY;
            scaledFor[1] = innerY;
        }
        // Without an inner box the outer columns stand in with weight 0, so BlurRow needs no
        // second form.
        BlurRow(out, outerColumns.data(), hasInner ? innerColumns.data() : outerColumns.data(), scales.data(), c,
                hasInner ? inner : 0.0f, rowSize);
        advance(outerRows, outerColumns, outerHalf, y);
        if (hasInner)
            advance(innerRows, innerColumns, innerHalf, y);
    }
}

// Selective blur of one view (every channel) from a copy.
void SelectiveBlur(const ImageView& v, int32_t threshold, int32_t radius)
{
    // The neighbours must be read unblurred, as pixels above and to the left are already
    // overwritten in v.
    const ViewCopy copy(v);
    const int32_t side = 2 * radius + 1;
    // The largest total weight the neighbours can have. It is the divisor below, so threshold and
    // radius must both be at least 1; DoBlurSharpenFX sees to that.
    const int64_t A = static_cast<int64_t>(side * side - 1) * threshold;
    // 1 / A in 32.32 fixed point, rounded up: one multiplication a channel,
    // and a flat area (its sum is A x its value) keeps its value exactly.
    const uint64_t scale = ((uint64_t{1} << 32) + static_cast<uint64_t>(A) - 1) / static_cast<uint64_t>(A);
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x)
            for (int ch = 0; ch < v.channels; ++ch) {
                const int32_t centre = copy.view.At(x, y)[ch];
                int64_t weights = 0, weighted = 0;
                for (int32_t j = std::max(0, y - radius); j <= std::min(v.height - 1, y + radius); ++j)
                    for (int32_t i = std::max(0, x - radius); i <= std::min(v.width - 1, x + radius); ++i) {
                        if (i == x && j == y)
                            continue;
                        const int32_t n = copy.view.At(i, j)[ch];
                        // The weight falls from threshold for an equal neighbour to 0 for one that
                        // differs by threshold or more, so strong edges do not bleed into each
                        // other.
                        const int32_t w = std::max(0, threshold - std::abs(centre - n));
                        weights += w;
                        weighted += static_cast<int64_t>(w) * n;
                    }
                // The centre takes the weight its neighbours did not use, including those outside
                // the picture. With radius 1, threshold 10 (A = 80), centre 100, seven neighbours
                // of 108 and one of 200, the weights are 7 x 2 + 0 = 14; 1512 + 66 x 100 = 8112,
                // and 8112 / 80 gives 101.
                const auto sum = static_cast<uint64_t>(weighted + (A - weights) * centre);
                const int64_t out = static_cast<int64_t>((sum * scale) >> 32);
                v.At(x, y)[ch] = static_cast<BYTE>(std::min<int64_t>(255, out));
            }
}

// Sharpens just the channels whose surroundings differ enough, each channel for itself. The result
// is strength x centre - (strength - 1) x the neighbours' mean, so a strength of 1 changes
// nothing.
void SelectiveSharpen(const ImageView& v, int32_t threshold, int32_t strength)
{
    const ViewCopy copy(v);
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x)
            for (int ch = 0; ch < v.channels; ++ch) {
                const int32_t centre = copy.view.At(x, y)[ch];
                int32_t count = 0, difference = 0;
                for (int32_t j = std::max(0, y - 1); j <= std::min(v.height - 1, y + 1); ++j)
                    for (int32_t i = std::max(0, x - 1); i <= std::min(v.width - 1, x + 1); ++i)
                        if (i != x || j != y) {
                            ++count;
                            difference += std::abs(centre - copy.view.At(i, j)[ch]);
                        }
                // The limit is a sum for eight neighbours and stays the same at the edges, where
                // fewer are counted. With threshold 10 the differences must add up to 80, or the
                // pixel keeps its value.
                if (difference < 8 * threshold)
                    continue;
                // With strength 3 and eight neighbours the weight is -0.25. A centre of 120 among
                // neighbours of 100 then gives 3 x 120 - 200 = 160.
                const double w = -(strength - 1.0) / std::max(count, 1);
                double s = 0;
                for (int32_t j = std::max(0, y - 1); j <= std::min(v.height - 1, y + 1); ++j)
                    for (int32_t i = std::max(0, x - 1); i <= std::min(v.width - 1, x + 1); ++i)
                        if (i != x || j != y)
                            s = std::trunc(w * copy.view.At(i, j)[ch] + s);
                // The running sum above is cut to a whole number after every neighbour, so the
                // order of the loops is part of the result.
                v.At(x, y)[ch] = static_cast<BYTE>(
                    std::clamp(static_cast<int64_t>(strength * centre + s), int64_t{0}, int64_t{255}));
            }
}

void Filter3x3(const ImageView& v, const float kernel[9])
{
    // The filter reads neighbours that writing in place would already have changed.
    const ViewCopy copy(v);
    FilterFloatKernel(copy.view, v, kernel, 3, 3, 1, 1);
}

// n times the largest (dilate) or smallest (erode) value of each 3 x 3 square.
void Morphology(const ImageView& v, int32_t n, bool dilate)
{
    // Each pass starts from the result of the one before, so n passes reach n pixels in every
    // direction: 3 passes act like one 7 x 7 square. An n below 1 leaves the view as it is.
    for (int32_t pass = 0; pass < n; ++pass) {
        const ViewCopy copy(v);
        for (int32_t y = 0; y < v.height; ++y)
            for (int32_t x = 0; x < v.width; ++x)
                for (int ch = 0; ch < v.channels; ++ch) {
                    BYTE best = copy.view.At(x, y)[ch];
                    for (int32_t j = std::max(0, y - 1); j <= std::min(v.height - 1, y + 1); ++j)
                        for (int32_t i = std::max(0, x - 1); i <= std::min(v.width - 1, x + 1); ++i) {
                            const BYTE p = copy.view.At(i, j)[ch];
                            best = dilate ? std::max(best, p) : std::min(best, p);
                        }
                    v.At(x, y)[ch] = best;
                }
    }
}

// Colour and alpha through a distortion map; `clear` blackens what the map leaves.
void RemapFrame(const FxFrame& f, DistortionKind kind, double strength, bool clear)
{
    // The maps are built once from the frame's size and serve both planes, which keeps the alpha
    // on its pixels; the alpha plane must therefore have the picture's size.
    const RemapMaps maps = BuildDistortionMaps(kind, f.Width(), f.Height(), strength);
    auto one = [&](const ImageView& v) {
        const ViewCopy copy(v);
        // Must come after the copy, which is the source of the remap. Without clearing, pixels the
        // map does not reach keep their old value.
        if (clear)
            std::fill_n(v.pixels, static_cast<size_t>(v.step) * v.height, BYTE{0});
        Remap(copy.view, v, maps, true);
    };
    one(ColourView(f));
    if (HasAlpha(f))
        one(AlphaView(f));
}

// Needs a tile of at least 1, since the loops step by it. It works without a copy because tiles do
// not overlap and each mean is finished before its tile is filled.
void Mosaic(const ImageView& v, int32_t tile)
{
    for (int32_t ty = 0; ty < v.height; ty += tile)
        for (int32_t tx = 0; tx < v.width; tx += tile) {
            // Tiles at the right and bottom are cut to the picture, and their mean counts just the
            // pixels left: a width of 100 with tiles of 30 ends in one 10 wide.
            const int32_t ey = std::min(v.height, ty + tile), ex = std::min(v.width, tx + tile);
            const int32_t count = (ey - ty) * (ex - tx);
            for (int ch = 0; ch < v.channels; ++ch) {
                int64_t sum = 0;
                for (int32_t y = ty; y < ey; ++y)
                    for (int32_t x = tx; x < ex; ++x)
                        sum += v.At(x, y)[ch];
                // Half the count is added to round to nearest: four pixels with the sum 10 give
                // (10 + 2) / 4 = 3.
                const BYTE mean = static_cast<BYTE>((sum + count / 2) / count);
                for (int32_t y = ty; y < ey; ++y)
                    for (int32_t x = tx; x < ex; ++x)
                        v.At(x, y)[ch] = mean;
            }
        }
}

} // namespace

void DoMirrorSymmetryFX(const FxFrame& f, const FxCall& call, const RECT* objectRect)
{
    const bool mirrorV = call.SwitchedOn(FX_MIRROR_VERT), mirrorH = call.SwitchedOn(FX_MIRROR_HORIZ);
    const bool both = call.SwitchedOn(FX_SYM_BOTH), symV = call.SwitchedOn(FX_SYM_VERT);
    const bool symH = call.SwitchedOn(FX_SYM_HORIZ);
    if (!mirrorV && !mirrorH && !both && !symV && !symH)
        return;
    EffectTimerScope timer("DoMirrorSymmetryFX", call.requestFlags);
    // The kept half depends on where the object starts: in a frame 720 wide, a left edge of 400
    // lies past the middle at 360, so the right half is kept. Without a rectangle the left and top
    // halves are kept.
    const bool keepLeft = !objectRect || f.Width() / 2 >= objectRect->left;
    const bool keepTop = !objectRect || f.Height() / 2 >= objectRect->top;
    auto apply = [&](MirrorKind kind) { MirrorBitmap(f.header, f.bits, f.alphaHeader, f.alphaBits, kind); };
    // The mirrors run before the symmetry, so the symmetry keeps a half of the picture as already
    // mirrored. Upside down and horizontal can both apply.
    if (mirrorV)
        apply(MirrorKind::UpsideDown);
    if (mirrorH)
        apply(MirrorKind::Horizontal);
    // Vertical and horizontal symmetry together mean the same as the both switch: one quadrant is
    // repeated, in a single pass.
    if (both || (symV && symH))
        apply(keepTop ? (keepLeft ? MirrorKind::QuadrantTopLeft : MirrorKind::QuadrantTopRight)
                      : (keepLeft ? MirrorKind::QuadrantBottomLeft : MirrorKind::QuadrantBottomRight));
    else if (symV)
        apply(keepTop ? MirrorKind::UpperOverLower : MirrorKind::LowerOverUpper);
    else if (symH)
        apply(keepLeft ? MirrorKind::LeftOverRight : MirrorKind::RightOverLeft);
}

// Turns a setting from -32768 to 32767 into a kernel whose weights sum to 1: 4s - 4 edge pixels of
// c and (s - 2) squared inner ones of d. Setting 0 gives a = 32768, s = 5, c = 0.31072 / 25 =
// 0.0124 and d = (1 - 16c) / 9 = 0.0890.
BlurKernel GetBlurKernel(int32_t value)
{
    const int32_t a = value + 32768;
    // The size grows by 2 every 25000 steps while c starts again at 0. This joins smoothly: just
    // below 25000 the 3 x 3 kernel is nearly even at 1/9, and at 25000 the 5 x 5 one has an empty
    // edge and 1/9 inside. At a = 0 the picture stays unchanged.
    const int32_t s = 2 * (a / 25000) + 3;
    const double c = (a % 25000) * 0.00004 / (s * s);
    const double d = (1 - (4.0 * s - 4) * c) / ((s - 2.0) * (s - 2.0));
    return BlurKernel{s, static_cast<float>(c), static_cast<float>(d)};
}

void DoBlurSharpenFX(const FxFrame& f, const FxCall& call)
{
    const bool blur = call.Active(RFX_BLUR), sharpen = call.Active(RFX_SHARPEN);
    if (!blur && !sharpen)
        return;
    // This one switch selects the selective form of both the blur and the sharpening, and its
    // stored value gives the threshold for both.
    const bool selective = call.SwitchedOn(FX_SEL_BLUR);
    std::lock_guard<std::recursive_mutex> hold(VideoEffectLock());
    // The factor is 1/257, which brings 0..65535 to about 0..255; a stored 0 gives 127. The lower
    // limit of 1 keeps SelectiveBlur from dividing by zero.
    const int32_t threshold = std::max(
        1, static_cast<int32_t>((call.StoredValue(FX_SEL_BLUR) + 32768) * 0.0038910505836575876));
    // The plain filters move the alpha plane with the picture; the selective
    // ones work on the picture's colours alone.
    auto views = [&](auto per) {
        per(ColourView(f));
        if (HasAlpha(f) && !selective)
            per(AlphaView(f));
    };
    if (blur) {
        EffectTimerScope timer("RFX_BLUR", call.requestFlags);
        const int32_t v = call.Value(RFX_BLUR);
        if (!selective) {
            const BlurKernel k = GetBlurKernel(v);
            views([&](const ImageView& view) { BoxBlur(view, k.size, k.edge, k.inner); });
        } else if (v >= -32767) {
            const int32_t w = std::min(v + 32768, 65535);
            // Radius 1 below 21845, 2 from there, 3 from 43690, and 4 at 65535 alone.
            const int32_t radius = w / 21845 + 1;
            views([&](const ImageView& view) { SelectiveBlur(view, threshold, radius); });
        }
    }
    // The sharpening comes second and works on the blurred picture when both are active. The
    // lowest setting, -32768, means no sharpening.
    const int32_t v = call.Value(RFX_SHARPEN);
    if (sharpen && v >= -32767) {
        EffectTimerScope timer("RFX_SHARPEN", call.requestFlags);
        const int32_t k = v + 32768;
        if (!selective) {
            // m runs from 0 to 11, and m = 0 leaves the picture unchanged.
            const int32_t m = (k / 683) / 8;
            // The nine weights sum to 1, so flat areas keep their brightness. Setting 0 gives k =
            // 32768, m = 47 / 8 = 5, eight weights of -0.15625 and a centre of 2.25.
            const float n = -m / 32.0f, centre = (32 + 8.0f * m) / 32.0f;
            const float kernel[9] = {n, n, n, n, centre, n, n, n, n};
            views([&](const ImageView& view) { Filter3x3(view, kernel); });
        } else {
            views([&](const ImageView& view) { SelectiveSharpen(view, threshold, k / 21845 + 1); });
        }
    }
}

void DoIntelGeomFX(const FxFrame& f, const FxCall& call)
{
    const bool dilate = call.Active(RFX_DILATE), erode = call.Active(RFX_ERODE), sand = call.Active(RFX_SAND);
    const bool lens = call.Active(RFX_LENSE), fisheye = call.Active(RFX_FISHEYE);
    const bool whirlpool = call.Active(RFX_WHIRLPOOL);
    if (!dilate && !erode && !sand && !lens && !fisheye && !whirlpool)
        return; // the plane projection is drawn by the geometry
    std::lock_guard<std::recursive_mutex> hold(VideoEffectLock());
    EffectTimerScope timer("DoIntelGeomFX", call.requestFlags);
    auto morphology = [&](int32_t id, bool grow) {
        // The division cuts towards zero: setting 0 gives 7 passes, 32767 gives 14, and -28672 or
        // less gives none.
        const int32_t n = call.Value(id) / 4096 + 7;
        if (n < 1)
            return;
        Morphology(ColourView(f), n, grow);
        if (HasAlpha(f))
            Morphology(AlphaView(f), n, grow);
    };
    if (dilate)
        morphology(RFX_DILATE, true);
    if (erode)
        morphology(RFX_ERODE, false);
    // Sixteen steps from 0 to 1; setting 0 gives 7 / 15. From here on each distortion works on the
    // result of the effects before it.
    if (sand)
        RemapFrame(f, DistortionKind::Sand, std::floor((call.Value(RFX_SAND) + 32768) / 4369.0) / 15.0, false);
    if (lens) {
        // A higher setting gives a smaller reach, cut to whole rows. At setting 0 and height 480
        // it is 292 rows, a strength of 0.608; at -32768 the quotient passes 1 and is limited.
        const double reach = std::trunc((40000.0 - call.Value(RFX_LENSE)) * f.Height() / 65536.0);
        RemapFrame(f, DistortionKind::Lens, std::clamp(reach / std::max(1, f.Height()), 0.0, 1.0), true);
    }
    // Steps of 1/31 from 0 at -32768 to 1 at 32767.
    if (fisheye)
        RemapFrame(f, DistortionKind::Fisheye, (std::trunc(call.Value(RFX_FISHEYE) / 2048.0) + 16) / 31.0, true);
    // The strength keeps its sign, from -1 to just under 1, and setting 0 gives 0.
    if (whirlpool)
        RemapFrame(f, DistortionKind::Whirlpool, call.Value(RFX_WHIRLPOOL) / 32768.0, true);
}

void DoLeadGeomFX(const FxFrame& f, const FxCall& call)
{
    if (!call.Active(RFX_MOSAIK))
        return;
    // The tile side in pixels: 25 at setting 0, 49 at 32767, and 0 near the lowest setting. Zero
    // has to leave here, because Mosaic would never advance.
    const int32_t n = static_cast<int32_t>(call.Value(RFX_MOSAIK) * 25.0 / 32768.0 + 25);
    if (n == 0)
        return;
    EffectTimerScope timer("DoLeadGeomFX", call.requestFlags);
    Mosaic(ColourView(f), n);
    if (HasAlpha(f))
        Mosaic(AlphaView(f), n);
}

void DoIntelColorFX(const FxFrame& f, const FxCall& call)
{
    // The weights of each contour kernel sum to 0, so equal neighbours cancel out and differences
    // remain.
    static const float laplacian3[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    static const float sobelH[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    static const float sobelV[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    const bool any = call.SwitchedOn(FX_CONTOUR_3X3) || call.SwitchedOn(FX_CONTOUR_5X5) ||
                     call.SwitchedOn(FX_CONTOUR_HORIZ) || call.SwitchedOn(FX_CONTOUR_VERT);
    if (!any)
        return;
    std::lock_guard<std::recursive_mutex> hold(VideoEffectLock());
    EffectTimerScope timer("DoIntelColorFX", call.requestFlags);
    // Just the colours are filtered; the alpha plane keeps the object's shape. Several switched
    // contours run one after another, each on the output of the last.
    const ImageView v = ColourView(f);
    if (call.SwitchedOn(FX_CONTOUR_3X3))
        Filter3x3(v, laplacian3);
    if (call.SwitchedOn(FX_CONTOUR_5X5)) {
        float laplacian5[25];
        std::fill_n(laplacian5, 25, -1.0f);
        // Index 12 is the middle of the 5 x 5 square; 24 balances the 24 weights of -1 around it.
        laplacian5[12] = 24.0f;
        const ViewCopy copy(v);
        FilterFloatKernel(copy.view, v, laplacian5, 5, 5, 2, 2);
    }
    if (call.SwitchedOn(FX_CONTOUR_HORIZ))
        Filter3x3(v, sobelH);
    if (call.SwitchedOn(FX_CONTOUR_VERT))
        Filter3x3(v, sobelV);
}
