#include "titles/TitleDecorations.h"

#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"
#include "platform/gdi/Rect.h"
#include "platform/win32/Vectorise.h"
#include "titles/Premultiplication.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"
#include "video/VideoMix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <utility>

namespace {

// Working copies go to the titles' category (cropped pairs to the frame's).
constexpr int kWorkCategory = CAT_TITLE;

int32_t Negative(int32_t v) { return v < 0 ? -v : 0; }
int32_t Positive(int32_t v) { return v >= 1 ? v : 0; }

bool IsRgb24(const BITMAPINFOHEADER* h) { return h && h->biBitCount == 24 && h->biCompression == BI_RGB; }
bool IsAlpha8(const BITMAPINFOHEADER* h)
{
    return h && h->biBitCount == 8 && h->biCompression == BI_RGB && h->biWidth > 0 && DibHeight(h) > 0;
}

bool SameSize(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b)
{
    return a->biWidth == b->biWidth && DibHeight(a) == DibHeight(b);
}

RECT Whole(const BITMAPINFOHEADER* h) { return RECT{0, 0, h->biWidth, DibHeight(h)}; }

bool IsBackground(const BYTE* p, COLORREF background)
{
    return p[0] == GetBValue(background) && p[1] == GetGValue(background) && p[2] == GetRValue(background);
}

// Owns a packed DIB until it is handed on.
struct OwnedDib {
    BITMAPINFOHEADER* dib = nullptr;
    OwnedDib() = default;
    explicit OwnedDib(BITMAPINFOHEADER* d) : dib(d) {}
    ~OwnedDib() { FreeDib(dib); }
    OwnedDib(const OwnedDib&) = delete;
    OwnedDib(OwnedDib&& other) noexcept : dib(std::exchange(other.dib, nullptr)) {}
    OwnedDib& operator=(OwnedDib&& other) noexcept
    {
        std::swap(dib, other.dib);
        return *this;
    }
    BYTE* Bits() const { return DibBits(dib); }
    BITMAPINFOHEADER* Release() { return std::exchange(dib, nullptr); }
};

OwnedDib NewLike(const BITMAPINFOHEADER* model, int category)
{
    return OwnedDib(AllocDib(model->biWidth, DibHeight(model), model->biBitCount, category));
}

// The alpha plane moved by (dx, dy) into `shifted` (same size); what moves
// beyond the plane is dropped.
void ShiftAlpha(const OwnedDib& shifted, const BITMAPINFOHEADER* alpha, int32_t dx, int32_t dy)
{
    const RECT whole = Whole(shifted.dib);
    RECT to{dx, dy, dx + alpha->biWidth, dy + DibHeight(alpha)}, kept{};
    if (!IntersectRect(&kept, &to, &whole))
        kept = RECT{0, 0, 0, 0};
    FillDibPairAround(nullptr, nullptr, 0, shifted.dib, shifted.Bits(), whole, kept);
    RECT from = Whole(alpha);
    (void)CopyBitmap(shifted.dib, shifted.Bits(), &to, alpha, DibBits(alpha), &from);
}

// The colour mixed into a row by the coverage of the plane; pixels without
// coverage stay exactly as they are, (255 p + 127) / 255 = p, so the row's
// uncovered ends are left alone.
TEV_VECTOR_CLONES
void PaintRow(BYTE* __restrict p, const BYTE* __restrict m, int32_t width, const int bgr[3])
{
    for (int32_t x = 0; x < width; ++x)
        for (int i = 0; i < 3; ++i)
            p[3 * x + i] = static_cast<BYTE>((bgr[i] * m[x] + p[3 * x + i] * (255 - m[x]) + 127) / 255);
}

void PaintColorThroughAlpha(const OwnedDib& c, const OwnedDib& mask, COLORREF colour)
{
    const int bgr[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    for (int32_t y = 0; y < DibHeight(c.dib); ++y) {
        const BYTE* m = DibRowAddress(mask.dib, mask.Bits(), y);
        int32_t first = 0, end = 0;
        OpaqueSpan(m, c.dib->biWidth, &first, &end);
        PaintRow(DibRowAddress(c.dib, c.Bits(), y) + 3 * first, m + first, end - first, bgr);
    }
}

// The top layer's alpha added into `a` (of its size, cleared here) at each
// offset, saturating at 255, a band of rows at a time so that the band
// stays in cache across the copies: added coverage never goes down, so
// capping the whole sum gives what adding the copies in turn gives.
void AddShiftedAlphas(const OwnedDib& a, const BITMAPINFOHEADER* topAlpha, const std::vector<POINT>& offsets)
{
    constexpr int32_t kBand = 16;
    const RECT whole = Whole(a.dib);
    for (int32_t top = 0; top < whole.bottom; top += kBand) {
        const RECT band{0, top, whole.right, std::min(whole.bottom, top + kBand)};
        FillDibBytes(a.dib, a.Bits(), 0, &band);
        for (const POINT& o : offsets) {
            const RECT to{o.x, o.y, o.x + whole.right, o.y + whole.bottom};
            RECT part, from;
            if (!IntersectRect(&part, &to, &band))
                continue;
            from = part;
            OffsetRect(&from, -o.x, -o.y);
            (void)AddMix8Bit(a.dib, a.Bits(), &part, topAlpha, DibBits(topAlpha), &from);
        }
    }
}

// A hollow outline: the grown alpha loses the letters, a (255 - t) / 255.
TEV_VECTOR_CLONES
void WeakenRow(BYTE* __restrict a, const BYTE* __restrict t, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        a[x] = static_cast<BYTE>(a[x] * (255 - t[x]) / 255);
}

void WeakenByLetters(const BITMAPINFOHEADER* grown, BYTE* bits, const BITMAPINFOHEADER* letters)
{
    for (int32_t y = 0; y < DibHeight(grown); ++y)
        WeakenRow(DibRowAddress(grown, bits, y), DibRowAddress(letters, DibBits(letters), y), grown->biWidth);
}

// The outline of width n around the top layer into the pair c, a; false
// without memory.
bool DrawOutline(const TitleData& t, const BITMAPINFOHEADER* top, const BITMAPINFOHEADER* topAlpha, OwnedDib* c,
                 OwnedDib* a)
{
    OwnedDib other = NewLike(topAlpha, kWorkCategory);
    if (!other.dib)
        return false;
    const BITMAPINFOHEADER* source = topAlpha;
    for (int32_t pass = 1; pass <= t.td_OutlineWidth; ++pass) {
        GrowAlphaOutline(a->dib, a->Bits(), source, DibBits(source), pass == t.td_OutlineWidth);
        source = a->dib;
        std::swap(a->dib, other.dib);
    }
    std::swap(a->dib, other.dib); // the last pass's result back in a
    FillDibRectColor(c->dib, c->Bits(), t.td_OutlineColor, nullptr);
    if (t.td_OutlineFilled)
        (void)AlphaMix(c->dib, c->Bits(), nullptr, top, DibBits(top), nullptr, topAlpha, DibBits(topAlpha), 256, 256,
                       false);
    else
        WeakenByLetters(a->dib, a->Bits(), topAlpha);
    return true;
}

// Shadow and 3D look under the top layer, into the pair c, a; false without
// memory.
bool DrawShadowAnd3D(const TitleData& t, bool shadow, bool depth, const BITMAPINFOHEADER* top,
                     const BITMAPINFOHEADER* topAlpha, const OwnedDib& c, const OwnedDib& a)
{
    OwnedDib shifted = NewLike(topAlpha, kWorkCategory);
    if (!shifted.dib)
        return false;
    FillDibRectColor(c.dib, c.Bits(), 0, nullptr);
    // Each copy is painted at once when asked; the alphas of all the copies
    // and of the top layer are added together at the end.
    std::vector<POINT> offsets;
    const auto copy = [&](int32_t dx, int32_t dy, bool paint, COLORREF colour) {
        if (paint) {
            ShiftAlpha(shifted, topAlpha, dx, dy);
            PaintColorThroughAlpha(c, shifted, colour);
        }
        offsets.push_back(POINT{dx, dy});
    };
    if (shadow)
        copy(t.td_ShadowOffsetX, t.td_ShadowOffsetY, t.td_ShadowColor != 0, t.td_ShadowColor);
    if (depth) {
        const int32_t dx = t.td_3DWidth, dy = t.td_3DHeight, m = std::max(std::abs(dx), std::abs(dy));
        const bool paint = t.td_ShadowColor != 0 || t.td_3DColor != 0;
        for (int32_t k = m; k >= 1; --k)
            copy(static_cast<int32_t>(std::trunc(double(dx) * k / m + 0.5)),
                 static_cast<int32_t>(std::trunc(double(dy) * k / m + 0.5)), paint, t.td_3DColor);
    }
    (void)AlphaMix(c.dib, c.Bits(), nullptr, top, DibBits(top), nullptr, topAlpha, DibBits(topAlpha), 256, 256, false);
    offsets.push_back(POINT{0, 0});
    AddShiftedAlphas(a, topAlpha, offsets);
    return RemovePremultiplication(c.dib, c.Bits(), a.dib, a.Bits(), 0) == 1;
}

} // namespace

DecorationMargins GetDecorationMargins(const TitleData& t)
{
    const bool outline = t.td_Flags & TD_OUTLINE_ON, shadow = t.td_Flags & TD_SHADOW_ON, depth = t.td_Flags & TD_3D_ON;
    const int32_t c = outline ? t.td_OutlineWidth + 1 : 0;
    const int32_t dx = depth ? t.td_3DWidth : 0, dy = depth ? t.td_3DHeight : 0;
    const int32_t sx = shadow ? t.td_ShadowOffsetX : 0, sy = shadow ? t.td_ShadowOffsetY : 0;
    return {c + std::max(Negative(dx), Negative(sx)), c + std::max(Negative(dy), Negative(sy)),
            c + std::max(Positive(dx), Positive(sx)), c + std::max(Positive(dy), Positive(sy))};
}

RECT FindContentRect(const BITMAPINFOHEADER* colour, COLORREF background, int sides)
{
    if (!IsRgb24(colour) || colour->biWidth <= 0 || DibHeight(colour) <= 0)
        return RECT{0, 0, 0, 0};
    const BYTE* bits = DibBits(colour);
    if (sides == 0)
        sides = CONTENT_SIDE_LEFT | CONTENT_SIDE_TOP | CONTENT_SIDE_RIGHT | CONTENT_SIDE_BOTTOM;
    const int32_t w = colour->biWidth, h = DibHeight(colour);
    // Whole rows are compared with a row of the background; the columns are
    // narrowed row by row from both sides, so the picture is read in rows.
    const BYTE bgr[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    std::vector<BYTE> plain(3 * static_cast<size_t>(w));
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = bgr[i % 3];
    auto rowHas = [&](int32_t y) {
        return std::memcmp(DibRowAddress(colour, bits, y), plain.data(), plain.size()) != 0;
    };
    int32_t first = 0;
    while (first < h && !rowHas(first))
        ++first;
    if (first == h)
        return RECT{0, 0, 1, 1};
    int32_t last = h - 1;
    while (!rowHas(last))
        --last;
    int32_t left = w, right = -1;
    for (int32_t y = first; y <= last; ++y) {
        const BYTE* p = DibRowAddress(colour, bits, y);
        for (int32_t x = 0; x < left; ++x)
            if (!IsBackground(p + 3 * x, background))
                left = x;
        for (int32_t x = w - 1; x > right; --x)
            if (!IsBackground(p + 3 * x, background))
                right = x;
    }
    return RECT{(sides & CONTENT_SIDE_LEFT) ? left : 0, (sides & CONTENT_SIDE_TOP) ? first : 0,
                (sides & CONTENT_SIDE_RIGHT) ? right + 1 : w, (sides & CONTENT_SIDE_BOTTOM) ? last + 1 : h};
}

bool CropDibPair(BITMAPINFOHEADER** newColour, BITMAPINFOHEADER** newAlpha, const BITMAPINFOHEADER* colour,
                 const BITMAPINFOHEADER* alpha, const RECT& r, COLORREF background)
{
    if (!newColour || !colour || r.right <= r.left || r.bottom <= r.top)
        return false;
    const RECT whole = Whole(colour);
    if (EqualRect(&r, &whole))
        return false;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    OwnedDib c(AllocDib(w, h, colour->biBitCount, kFrameCategory));
    OwnedDib a(alpha ? AllocDib(w, h, 8, kFrameCategory) : nullptr);
    if (!c.dib || (alpha && !a.dib))
        return false;
    // The part of r inside the source lands at its offset from r's corner;
    // the rest shows the background without alpha.
    RECT inside;
    const bool overlaps = IntersectRect(&inside, &r, &whole);
    const RECT landed = overlaps ? RECT{inside.left - r.left, inside.top - r.top, inside.right - r.left,
                                        inside.bottom - r.top}
                                 : RECT{0, 0, 0, 0};
    FillDibPairAround(c.dib, c.Bits(), background, a.dib, a.Bits(), RECT{0, 0, w, h}, landed);
    if (overlaps) {
        RECT to = landed;
        RECT from = inside;
        if (!CopyBitmap(c.dib, c.Bits(), &to, colour, DibBits(colour), &from))
            return false;
        to = landed;
        from = inside;
        if (alpha && !CopyBitmap(a.dib, a.Bits(), &to, alpha, DibBits(alpha), &from))
            return false;
    }
    *newColour = c.Release();
    if (newAlpha)
        *newAlpha = a.Release();
    return true;
}

bool CropTitleBitmaps(const PlayListEntry* object, BITMAPINFOHEADER** newColour, BITMAPINFOHEADER** newAlpha,
                      const BITMAPINFOHEADER* colour, const BITMAPINFOHEADER* alpha, COLORREF background)
{
    const TitleData* t = GetTitleData(object);
    if (!t || !colour || !alpha)
        return false;
    const DecorationMargins m = GetDecorationMargins(*t);
    RECT r = FindContentRect(colour, background, 0);
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
        return false;
    r = RECT{r.left - m.left, r.top - m.top, r.right + m.right, r.bottom + m.bottom};
    // Equal cuts on both sides keep a centred text centred.
    const int32_t w = colour->biWidth;
    if (r.left < w - r.right)
        r.right = w - r.left;
    else if (w - r.right < r.left)
        r.left = w - r.right;
    return CropDibPair(newColour, newAlpha, colour, alpha, r, background);
}

namespace {

// The largest value of each column of three rows.
TEV_VECTOR_CLONES
void ColumnMaxima(BYTE* __restrict column, const BYTE* __restrict above, const BYTE* __restrict row,
                  const BYTE* __restrict below, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        column[x] = std::max(above[x], std::max(row[x], below[x]));
}

// 255 on the letters, the largest neighbour elsewhere, for x in 1..width-2.
TEV_VECTOR_CLONES
void GrowRow(BYTE* __restrict d, const BYTE* __restrict column, const BYTE* __restrict row, int32_t width)
{
    for (int32_t x = 1; x < width - 1; ++x) {
        const BYTE biggest = std::max(column[x - 1], std::max(column[x], column[x + 1]));
        d[x] = row[x] != 0 ? BYTE{255} : biggest;
    }
}

// The grown value at x of a row on the last pass beside the letters: the
// mean of the neighbours that are not empty.
BYTE MeanOfNeighbours(const BYTE* const rows[3], int32_t x)
{
    int sum = 0, count = 0;
    for (int r = 0; r < 3; ++r)
        for (int32_t i = x - 1; i <= x + 1; ++i) {
            sum += rows[r][i];
            count += rows[r][i] != 0;
        }
    return static_cast<BYTE>(sum / count);
}

} // namespace

void GrowAlphaOutline(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, bool last)
{
    if (!IsAlpha8(dh) || !IsAlpha8(sh) || !SameSize(dh, sh) || !db || !sb)
        return;
    const int32_t w = dh->biWidth, h = DibHeight(dh);
    // Most of a title is empty, and an empty neighbourhood needs no more
    // than the largest value of each column of the three rows.
    std::vector<BYTE> columns(static_cast<size_t>(w));
    constexpr int32_t kLanes = 16;
    const VectorBytes16 none{};
    for (int32_t y = 0; y < h; ++y) {
        BYTE* d = DibRowAddress(dh, db, y);
        if (y == 0 || y == h - 1) {
            std::memset(d, 0, static_cast<size_t>(w));
            continue;
        }
        const BYTE* const rows[3] = {DibRowAddress(sh, sb, y - 1), DibRowAddress(sh, sb, y),
                                     DibRowAddress(sh, sb, y + 1)};
        ColumnMaxima(columns.data(), rows[0], rows[1], rows[2], w);
        GrowRow(d, columns.data(), rows[1], w);
        d[0] = d[w - 1] = 0;
        if (!last)
            continue;
        // On the last pass the pixels beside the letters (grown, but not
        // letters themselves) take their means; sixteen are tested at a time.
        auto beside = [&](int32_t x) { return rows[1][x] == 0 && d[x] != 0; };
        int32_t x = 1;
        for (; x + kLanes <= w - 1; x += kLanes) {
            const VectorBytes16 edges = (LoadVector<VectorBytes16>(rows[1] + x) == none) &
                                        (LoadVector<VectorBytes16>(d + x) != none);
            uint64_t halves[2];
            std::memcpy(halves, &edges, sizeof halves);
            // Only the lanes set are visited (bytes of all ones, the first
            // lane in the lowest byte).
            for (int half = 0; half < 2; ++half)
                for (uint64_t bits = halves[half]; bits;) {
                    const int lane = __builtin_ctzll(bits) / 8;
                    d[x + 8 * half + lane] = MeanOfNeighbours(rows, x + 8 * half + lane);
                    bits &= ~(uint64_t{0xFF} << (8 * lane));
                }
        }
        for (; x < w - 1; ++x)
            if (beside(x))
                d[x] = MeanOfNeighbours(rows, x);
    }
}

bool ApplyTitleDecorations(const PlayListEntry* object, BITMAPINFOHEADER** colour, BITMAPINFOHEADER** alpha)
{
    const TitleData* t = GetTitleData(object);
    if (!IsTitleObject(object) || !t || !colour || !alpha || !IsRgb24(*colour) || !IsAlpha8(*alpha) ||
        !SameSize(*colour, *alpha))
        return false;
    const bool outline = (t->td_Flags & TD_OUTLINE_ON) && t->td_OutlineWidth > 0;
    const bool shadow = (t->td_Flags & TD_SHADOW_ON) && (t->td_ShadowOffsetX != 0 || t->td_ShadowOffsetY != 0);
    const bool depth = (t->td_Flags & TD_3D_ON) && (t->td_3DWidth != 0 || t->td_3DHeight != 0);
    if (!outline && !shadow && !depth)
        return false;
    // The top layer is the pair as it came (or, after an outline, the
    // outlined pair); each step draws into bitmaps of its own.
    const BITMAPINFOHEADER* top = *colour;
    const BITMAPINFOHEADER* topAlpha = *alpha;
    OwnedDib c = NewLike(top, kFrameCategory), a = NewLike(topAlpha, kFrameCategory);
    if (!c.dib || !a.dib)
        return false;
    OwnedDib outlined, outlinedAlpha;
    if (outline) {
        if (!DrawOutline(*t, top, topAlpha, &c, &a))
            return false;
        if (shadow || depth) {
            outlined = std::move(c);
            outlinedAlpha = std::move(a);
            top = outlined.dib;
            topAlpha = outlinedAlpha.dib;
            c = NewLike(top, kFrameCategory);
            a = NewLike(topAlpha, kFrameCategory);
            if (!c.dib || !a.dib)
                return false;
        }
    }
    if ((shadow || depth) && !DrawShadowAnd3D(*t, shadow, depth, top, topAlpha, c, a))
        return false;
    FreeDib(*colour);
    FreeDib(*alpha);
    *colour = c.Release();
    *alpha = a.Release();
    return true;
}

namespace {

TEV_VECTOR_CLONES
void FirstChannelRow(BYTE* __restrict d, const BYTE* __restrict s, int32_t width, BYTE flip)
{
    for (int32_t x = 0; x < width; ++x)
        d[x] = s[3 * x] ^ flip;
}

} // namespace

void CopyFirstChannelToAlpha(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                             bool inverted)
{
    if (!IsAlpha8(dh) || !IsRgb24(sh) || !SameSize(dh, sh) || !db || !sb)
        return;
    for (int32_t y = 0; y < DibHeight(dh); ++y)
        FirstChannelRow(DibRowAddress(dh, db, y), DibRowAddress(sh, sb, y), dh->biWidth, inverted ? 0xFF : 0x00);
}

void InvertDibRect(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& rect)
{
    if (!h || !bits || h->biCompression != BI_RGB || (h->biBitCount != 24 && h->biBitCount != 8))
        return;
    RECT r;
    const RECT whole = Whole(h);
    if (!IntersectRect(&r, &rect, &whole))
        return;
    const int32_t bytes = h->biBitCount / 8;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        BYTE* p = DibRowAddress(h, bits, y);
        for (int32_t i = r.left * bytes; i < r.right * bytes; ++i)
            p[i] = static_cast<BYTE>(~p[i]);
    }
}
