/*
 * Allocates, measures, copies, scales, fills and mirrors packed bitmaps. Pixel routines get their
 * rows from DibRowAddress, which hides whether a bitmap is stored bottom-up or top-down, so y
 * counts from the top image row. Rectangles are cut to the bitmaps first, by ClipToBitmap or
 * ClipBlitRects where pixels map one to one. Blocks from AllocDibFromHeader carry their size and
 * memory category in two integers ahead of the header, which FreeDib and SetDibMemoryCategory read
 * back, so those two accept no other pointers.
 */
#include "pictures/DibToolkit.h"

#include "core/Memory.h"
#include "pictures/MixLoops.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/gdi/Rect.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {

constexpr DWORD FOURCC_V422 = 0x32323456;
constexpr DWORD FOURCC_YUNV = 0x564E5559;
constexpr DWORD FOURCC_YUYV = 0x56595559;

// Formats whose rows follow each other at DibRowBytes distance. Planar FOURCC_YV12 is not among
// them, so DibRowAddress returns null for it and row loops must allow for that.
bool HasRowLayout(DWORD compression)
{
    switch (compression) {
    case BI_RGB:
    case BI_BITFIELDS:
    case FOURCC_V422:
    case FOURCC_YUY2:
    case FOURCC_RGBA:
    case FOURCC_YUNV:
    case FOURCC_YUYV: return true;
    default: return false;
    }
}

bool IsPackedYuv(DWORD compression)
{
    return compression == FOURCC_YUY2 || compression == FOURCC_V422 || compression == FOURCC_YUNV ||
           compression == FOURCC_YUYV;
}

RECT WholeRect(const BITMAPINFOHEADER* h) { return RECT{0, 0, h->biWidth, DibHeight(h)}; }

// The rectangle clipped to the bitmap; empty when nothing is left.
RECT ClipToBitmap(const BITMAPINFOHEADER* h, const RECT* rect)
{
    const RECT whole = WholeRect(h);
    RECT r{};
    if (!rect)
        return whole;
    IntersectRect(&r, rect, &whole);
    return r;
}

// Meant for depths of 8 bits and up; below that the division gives 0.
int BytesPerPixel(const BITMAPINFOHEADER* h) { return h->biBitCount / 8; }

// Calls visit(row) for the bytes [left, right) of every image row in rect.
template <class Visit>
void ForEachRowSpan(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& r, Visit visit)
{
    // `r` must already be clipped: its left and right edges go into the span as they are, while
    // rows outside the bitmap or in a format without row layout are skipped.
    const int bpp = BytesPerPixel(h);
    for (LONG y = r.top; y < r.bottom; ++y)
        if (BYTE* row = DibRowAddress(h, bits, y))
            visit(row + r.left * bpp, (r.right - r.left) * bpp, y);
}

} // namespace

// Counts the 4-byte entries between header and pixels: biClrUsed when set, else 2, 16 or 256 for
// 1, 4 or 8 bits. The 3 for BI_BITFIELDS are the colour masks, each as large as a table entry.
int32_t DibColorCount(const BITMAPINFOHEADER* h)
{
    if (h->biClrUsed)
        return static_cast<int32_t>(h->biClrUsed);
    if (h->biBitCount <= 8)
        return 1 << h->biBitCount;
    return h->biCompression == BI_BITFIELDS ? 3 : 0;
}

int32_t DibImageBytes(const BITMAPINFOHEADER* h)
{
    // A full luma plane plus two chroma planes of a quarter each: 720 x 576 takes 622080 bytes.
    if (h->biCompression == FOURCC_YV12)
        return h->biWidth * DibHeight(h) * 3 / 2;
    return DibRowBytes(h) * DibHeight(h);
}

void InitDibHeader(BITMAPINFOHEADER* h, int32_t width, int32_t height, int32_t bitCount)
{
    *h = BITMAPINFOHEADER{};
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    h->biCompression = BI_RGB;
    // Must come last, since DibImageBytes reads the fields set above.
    h->biSizeImage = static_cast<DWORD>(DibImageBytes(h));
}

bool FillBitmapInfoHeader(BITMAPINFOHEADER* h, int32_t width, int32_t height, int32_t bitCount, DWORD compression,
                          DWORD imageSize, LONG xResolution, LONG yResolution, DWORD colorsUsed, DWORD colorsImportant)
{
    // A negative height is accepted as top-down. Refused input leaves the header as it was.
    if (!h || width < 1 || height == 0)
        return false;
    *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                          width,
                          height,
                          1,
                          static_cast<WORD>(bitCount),
                          compression,
                          imageSize,
                          xResolution,
                          yResolution,
                          colorsUsed,
                          colorsImportant};
    return true;
}

namespace {
LONG PackedDibBytes(const BITMAPINFOHEADER& h)
{
    return static_cast<LONG>(h.biSize + DibColorCount(&h) * sizeof(RGBQUAD) + DibImageBytes(&h));
}
} // namespace

// Lays out one block as total, category, header, table and pixels, and returns the address of the
// header. The result keeps the sign of biHeight and with it the row order. The caller owns it and
// must end it with FreeDib; null means refused dimensions or no memory.
BITMAPINFOHEADER* AllocDibFromHeader(const BITMAPINFOHEADER& header, int category)
{
    if (header.biWidth < 1 || header.biHeight == 0 || header.biBitCount == 0)
        return nullptr;
    BITMAPINFOHEADER h = header;
    // A longer source header is cut to the plain 40 bytes, so the table starts right at dib + 1.
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biSizeImage = static_cast<DWORD>(DibImageBytes(&h));
    // Covers the two leading integers too, as FreeDib hands this same number back to FreeMem.
    const LONG total = PackedDibBytes(h) + static_cast<LONG>(sizeof(int32_t) * 2);
    // The category and total lie in front of the header so that FreeDib can
    // give the block back to its category.
    auto* block = static_cast<int32_t*>(AllocMem(total, category));
    if (!block)
        return nullptr;
    block[0] = total;
    block[1] = category;
    auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(block + 2);
    *dib = h;
    auto* table = reinterpret_cast<RGBQUAD*>(dib + 1);
    // Indexed pictures start with a grey ramp: 1 bit gives 0 and 255, 4 bits steps of 17, 8 bits
    // the index itself. The masks of deeper formats are not filled in here.
    for (int32_t i = 0; i < DibColorCount(&h) && h.biBitCount <= 8; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / std::max(1, (1 << h.biBitCount) - 1));
        table[i] = RGBQUAD{v, v, v, 0};
    }
    return dib;
}

BITMAPINFOHEADER* AllocDib(int32_t width, int32_t height, int32_t bitCount, int category)
{
    BITMAPINFOHEADER h;
    InitDibHeader(&h, width, height, bitCount);
    return AllocDibFromHeader(h, category);
}

void FreeDib(BITMAPINFOHEADER* dib)
{
    if (!dib)
        return;
    // Steps back over category and total, so only pointers from AllocDibFromHeader may come here.
    // The size is the stored one, which later header changes do not affect.
    auto* block = reinterpret_cast<int32_t*>(dib) - 2;
    FreeMem(block, block[0], block[1]);
}

LONG PackedDibSize(const BITMAPINFOHEADER* dib) { return dib ? PackedDibBytes(*dib) : 0; }

// Moves the block's bytes from one category counter to the other; the memory stays where it is.
// FreeDib later reads the new category.
void SetDibMemoryCategory(BITMAPINFOHEADER* dib, int category)
{
    if (!dib || category < 0 || category >= ALLOC_CATEGORY_COUNT)
        return;
    auto* block = reinterpret_cast<int32_t*>(dib) - 2;
    if (block[1] == category)
        return;
    if (block[1] >= 0 && block[1] < ALLOC_CATEGORY_COUNT)
        g_AllocCategoryBytes[block[1]] -= block[0];
    g_AllocCategoryBytes[category] += block[0];
    block[1] = category;
}

// biSize is read rather than assumed, so longer headers work too. `dib` must not be null.
BYTE* DibBits(const BITMAPINFOHEADER* dib)
{
    auto* p = reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(dib));
    return p + dib->biSize + DibColorCount(dib) * sizeof(RGBQUAD);
}

// Turns an image row, counted from the top, into its address. In a bottom-up bitmap 4 rows high,
// row 0 is memory row 3; in a top-down one it is memory row 0. Null stands for missing input, a
// row outside the bitmap or a format without row layout.
BYTE* DibRowAddress(const BITMAPINFOHEADER* h, BYTE* bits, int32_t y)
{
    if (!h || !bits || !HasRowLayout(h->biCompression))
        return nullptr;
    const int32_t height = DibHeight(h);
    if (y < 0 || y >= height)
        return nullptr;
    const int32_t memoryRow = h->biHeight > 0 ? height - 1 - y : y;
    return bits + static_cast<size_t>(memoryRow) * DibRowBytes(h);
}

// Cuts both rectangles to one size for an unscaled copy. The size comes from the source part;
// right and bottom of `dr` are not read. Both rectangles are written only on success.
bool ClipBlitRects(const BITMAPINFOHEADER* destination, RECT* dr, const BITMAPINFOHEADER* source, RECT* sr)
{
    if (!destination || !source || !dr || !sr)
        return false;
    RECT s = ClipToBitmap(source, sr);
    if (IsRectEmpty(&s))
        return false;
    RECT d{dr->left, dr->top, dr->left + (s.right - s.left), dr->top + (s.bottom - s.top)};
    RECT clipped = ClipToBitmap(destination, &d);
    if (IsRectEmpty(&clipped))
        return false;
    // What the destination lost at its left and top is skipped in the source: 10 columns placed at
    // x = -3 leave destination 0..7 and source 3..10.
    s.left += clipped.left - d.left;
    s.top += clipped.top - d.top;
    s.right = s.left + (clipped.right - clipped.left);
    s.bottom = s.top + (clipped.bottom - clipped.top);
    *dr = clipped;
    *sr = s;
    return true;
}

// Unscaled copy between bitmaps of one depth; a null source rectangle means all of it, a null
// destination rectangle the top left corner. The row orders may differ, as each row's address is
// looked up on both sides.
bool CopyBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect)
{
    if (!destination || !destinationBits || !source || !sourceBits)
        return false;
    if (destination->biBitCount != source->biBitCount || destination->biBitCount % 8 != 0)
        return false;
    RECT sr = sourceRect ? *sourceRect : WholeRect(source);
    RECT dr = destinationRect ? *destinationRect : RECT{0, 0, 0, 0};
    if (!ClipBlitRects(destination, &dr, source, &sr))
        return false;
    const int bpp = BytesPerPixel(source);
    const size_t bytes = static_cast<size_t>(sr.right - sr.left) * bpp;
    for (LONG y = 0; y < sr.bottom - sr.top; ++y) {
        BYTE* d = DibRowAddress(destination, destinationBits, dr.top + y);
        const BYTE* s = DibRowAddress(source, sourceBits, sr.top + y);
        if (!d || !s)
            return false;
        // memmove allows the two spans to overlap in a row, as when shifting pixels sideways
        // within one bitmap.
        std::memmove(d + dr.left * bpp, s + sr.left * bpp, bytes);
    }
    return true;
}

bool CopyBitmapRect24(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                      const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect)
{
    return source && source->biBitCount == 24 &&
           CopyBitmap(destination, destinationBits, destinationRect, source, sourceBits, sourceRect);
}

bool CopyAlphaRect8(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                    const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect)
{
    return source && source->biBitCount == 8 &&
           CopyBitmap(destination, destinationBits, destinationRect, source, sourceBits, sourceRect);
}

namespace {
// Nearest-pixel columns from..to of one row: each pixel from its source byte.
template <int Bpp>
void PickColumns(BYTE* __restrict out, const BYTE* __restrict row, const std::vector<int32_t>& columns, size_t from,
                 size_t to)
{
    for (size_t i = from; i < to; ++i)
        for (int k = 0; k < Bpp; ++k)
            out[Bpp * i + k] = row[columns[i] + k];
}

// 24-bit columns from..to: a pixel that has a fourth byte inside the row
// (below `wide`) is moved as four bytes, the next pixel then writing over
// the extra one; the last pixel writes only its own bytes.
void PickColumns24(BYTE* __restrict out, const BYTE* __restrict row, const std::vector<int32_t>& columns, size_t wide,
                   size_t from, size_t to)
{
    // `columns` must not be empty, or size() - 1 wraps around. The last pixel is kept out of the
    // four-byte moves so that nothing past the run is overwritten.
    const size_t quads = std::min(wide, columns.size() - 1);
    size_t i = from;
    for (; i < std::min(quads, to); ++i)
        std::memcpy(out + 3 * i, row + columns[i], 4);
    for (; i < to; ++i) {
        const int32_t c = columns[i];
        out[3 * i] = row[c], out[3 * i + 1] = row[c + 1], out[3 * i + 2] = row[c + 2];
    }
}

template <int Bpp>
void PickColumnRange(BYTE* out, const BYTE* row, const std::vector<int32_t>& columns, size_t wide, size_t from,
                     size_t to)
{
    if constexpr (Bpp == 3)
        PickColumns24(out, row, columns, wide, from, to);
    else
        PickColumns<Bpp>(out, row, columns, from, to);
}

#if defined(TEV_AVX2_DISPATCH)
// Up to 64 bytes of columns at a time (64 8-bit pixels, 16 24-bit ones):
// where their source bytes lie within 128 bytes of the row, one
// two-register byte permute picks them.
template <int Bpp>
class WidePicks {
public:
    static constexpr size_t kPixels = Bpp == 3 ? 16 : 64 / Bpp;
    WidePicks(const std::vector<int32_t>& columns, int32_t rowBytes)
    {
        m_groups.resize(columns.size() / kPixels);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            Group& group = m_groups[g];
            const int32_t* c = columns.data() + g * kPixels;
            group.base = c[0];
            // The first test keeps each offset within the 128 bytes two registers hold, the second
            // keeps both 64-byte loads inside the row. For 24 bits, a source step of 2 pixels
            // spans 15 * 6 + 3 = 93 bytes and passes; a step of 3 spans 138 and does not.
            group.usable = c[kPixels - 1] + Bpp - c[0] <= 128 && c[0] + 128 <= rowBytes;
            // Offsets from the group's first byte: 24-bit columns at bytes 30 and 36 give 0, 1, 2,
            // 6, 7, 8.
            for (size_t b = 0; b < Bpp * kPixels && group.usable; ++b)
                group.index[b] = static_cast<BYTE>(c[b / Bpp] - c[0] + static_cast<int32_t>(b % Bpp));
        }
    }
    // The row's columns; groups whose bytes lie too far apart go byte by byte.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Pick(BYTE* out, const BYTE* row,
                                                                     const std::vector<int32_t>& columns,
                                                                     size_t wide) const
    {
        // One bit per output byte, 48 or 64 of them. The full case is spelled out because shifting
        // a 64-bit value by 64 is undefined.
        constexpr __mmask64 kOut = Bpp * kPixels == 64 ? ~__mmask64{0} : (__mmask64{1} << (Bpp * kPixels)) - 1;
        // Groups go left to right: one picked by PickColumns24 can spill a byte into the next,
        // which then writes over it.
        for (size_t g = 0; g < m_groups.size(); ++g) {
            const Group& group = m_groups[g];
            if (!group.usable) {
                PickColumnRange<Bpp>(out, row, columns, wide, g * kPixels, (g + 1) * kPixels);
                continue;
            }
            const __m512i low = _mm512_loadu_si512(row + group.base);
            const __m512i high = _mm512_loadu_si512(row + group.base + 64);
            const __m512i index = _mm512_loadu_si512(group.index);
            // Index values 0..63 pick from `low`, 64..127 from `high`. The masked store leaves the
            // bytes past the group untouched.
            _mm512_mask_storeu_epi8(out + Bpp * kPixels * g, kOut, _mm512_permutex2var_epi8(low, index, high));
        }
        PickColumnRange<Bpp>(out, row, columns, wide, m_groups.size() * kPixels, columns.size());
    }

private:
    struct Group {
        int32_t base = 0;
        bool usable = false;
        BYTE index[64] = {}; // for 24 bits, bytes 48 on are not stored
    };
    std::vector<Group> m_groups;
};

bool HasWidePicks()
{
    // The processor is asked once, but SimdMixEnabled anew on each call where that succeeded, so
    // its answer may change between calls.
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return wide && SimdMixEnabled();
}
#endif
} // namespace

// Resizes by taking one source pixel for each destination pixel, without mixing. The column
// offsets are worked out once and reused for each row. Positions are measured from the unclipped
// rectangles, so clipping at the destination's edge does not shift or rescale the picture.
bool StretchCopyBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                       const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect)
{
    if (!destination || !destinationBits || !source || !sourceBits || destination->biBitCount != source->biBitCount ||
        source->biBitCount % 8 != 0)
        return false;
    const RECT sr = sourceRect ? *sourceRect : WholeRect(source);
    const RECT dr = destinationRect ? *destinationRect : WholeRect(destination);
    const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return false;
    const RECT clipped = ClipToBitmap(destination, &dr);
    if (IsRectEmpty(&clipped))
        return false;
    const int bpp = BytesPerPixel(source);
    const RECT sourceWhole = WholeRect(source);
    // The source byte of each destination column. Columns whose source lies
    // outside the source bitmap stay as they are; the others form one run,
    // as the source column grows with the destination's.
    std::vector<int32_t> columns;
    columns.reserve(static_cast<size_t>(clipped.right - clipped.left));
    LONG first = clipped.left;
    for (LONG x = clipped.left; x < clipped.right; ++x) {
        // The product is 64-bit, since two 32-bit sizes could overflow. Stretching 4 columns to 10
        // gives source columns 0, 0, 0, 1, 1, 2, 2, 2, 3, 3.
        const LONG sx = sr.left + static_cast<LONG>((static_cast<int64_t>(x - dr.left) * sw) / dw);
        if (sx < sourceWhole.left || sx >= sourceWhole.right)
            continue;
        if (columns.empty())
            first = x;
        columns.push_back(sx * bpp);
    }
    // The leading columns whose pixel has a fourth byte inside the row.
    size_t wide = columns.size();
    // Row padding counts as readable: 5 pixels of 24 bits fill 15 of 16 bytes, so all have a
    // fourth byte; with 4 pixels in 12 bytes the last has none.
    while (wide > 0 && columns[wide - 1] + 4 > DibRowBytes(source->biWidth, source->biBitCount))
        --wide;
#if defined(TEV_AVX2_DISPATCH)
    const int32_t rowBytes = DibRowBytes(source->biWidth, source->biBitCount);
    std::optional<WidePicks<1>> widePicks8;
    std::optional<WidePicks<3>> widePicks24;
    if (HasWidePicks() && bpp == 1 && columns.size() >= WidePicks<1>::kPixels)
        widePicks8.emplace(columns, rowBytes);
    if (HasWidePicks() && bpp == 3 && columns.size() >= WidePicks<3>::kPixels)
        widePicks24.emplace(columns, rowBytes);
#endif
    for (LONG y = clipped.top; y < clipped.bottom && !columns.empty(); ++y) {
        const LONG sy = sr.top + static_cast<LONG>((static_cast<int64_t>(y - dr.top) * sh) / dh);
        BYTE* d = DibRowAddress(destination, destinationBits, y);
        const BYTE* s = DibRowAddress(source, sourceBits, sy);
        // A source row outside the source bitmap gives a null address, and the destination row
        // stays as it is.
        if (!d || !s)
            continue;
        BYTE* out = d + first * bpp;
#if defined(TEV_AVX2_DISPATCH)
        if (widePicks8) {
            widePicks8->Pick(out, s, columns, wide);
            continue;
        }
        if (widePicks24) {
            widePicks24->Pick(out, s, columns, wide);
            continue;
        }
#endif
        switch (bpp) {
        case 1: PickColumns<1>(out, s, columns, 0, columns.size()); break;
        case 3: PickColumns24(out, s, columns, wide, 0, columns.size()); break;
        case 4: PickColumns<4>(out, s, columns, 0, columns.size()); break;
        default:
            for (const int32_t c : columns) {
                std::memcpy(out, s + c, bpp);
                out += bpp;
            }
        }
    }
    return true;
}

// Makes a new bottom-up 24-bit copy, which the caller frees with FreeDib. Formats outside the two
// tests, 24-bit RGB among them, give null rather than a plain copy.
BITMAPINFOHEADER* CopyDibAsRgb24(const BITMAPINFOHEADER* source, const BYTE* bits, int category)
{
    if (!source || !bits || source->biWidth <= 0)
        return nullptr;
    const DWORD format = source->biCompression;
    const bool packedYuv = format == FOURCC_YUY2 || format == FOURCC_YUYV || format == FOURCC_YUNV ||
                           format == FOURCC_V422;
    const int bitCount = source->biBitCount;
    const bool rgb = (format == BI_RGB && (bitCount == 8 || bitCount == 16 || bitCount == 32)) ||
                     (format == FOURCC_RGBA && bitCount == 32);
    if (!rgb && !(packedYuv && bitCount == 16))
        return nullptr;
    BITMAPINFOHEADER* copy = AllocDib(source->biWidth, DibHeight(source), 24, category);
    if (!copy)
        return nullptr;
    const int32_t height = DibHeight(source), row = DibRowBytes(copy);
    if (packedYuv) {
        const int32_t pairs = source->biWidth / 2;
        // The copy is bottom-up, so the converter is handed its last memory row, the top of the
        // image, and a negative row step. The last argument is what remains of a source row after
        // its pixel pairs.
        ConvertYUY2ToRGB24(DibBits(copy) + static_cast<ptrdiff_t>(height - 1) * row, bits, pairs, height, -row,
                           DibRowBytes(source) - pairs * 4);
        return copy;
    }
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* s = DibRowAddress(source, bits, y);
        BYTE* d = DibRowAddress(copy, DibBits(copy), y);
        for (int32_t x = 0; x < source->biWidth; ++x, d += 3) {
            // The byte is taken as a grey level; the colour table is not consulted.
            if (bitCount == 8) {
                d[0] = d[1] = d[2] = s[x];
            } else if (bitCount == 16) {
                const int v = s[2 * x] | (s[2 * x + 1] << 8);
                for (int c = 0; c < 3; ++c) {
                    // Blue is in the lowest five bits, then green and red. Repeating the top bits
                    // fills the range: 31 becomes 248 + 7 = 255, 16 becomes 128 + 4 = 132.
                    const int five = (v >> (5 * c)) & 31;
                    d[c] = static_cast<BYTE>((five << 3) | (five >> 2));
                }
            } else {
                std::memcpy(d, s + 4 * x, 3);
            }
        }
    }
    return copy;
}

namespace {

// Where a destination pixel samples its source along one axis: the two
// neighbouring source pixels (clamped to the source rectangle) and the
// weight of the second in 1/256.
struct Tap {
    int32_t first, second;
    uint32_t weight;
};

// `destinationStart` is where the source's first edge falls in the destination, `scale` the number
// of source pixels per destination pixel.
std::vector<Tap> Taps(int d0, int d1, double destinationStart, double scale, LONG sourceStart, LONG sourceEnd)
{
    std::vector<Tap> taps(static_cast<size_t>(std::max(0, d1 - d0)));
    for (int d = d0; d < d1; ++d) {
        // Pixel centres lie at +0.5 on both sides. Doubling 2 pixels to 4, d = 1 gives u = 1.5 *
        // 0.5 - 0.5 = 0.25: pixels 0 and 1 with weight 64. d = 0 gives -0.25, whose clamped
        // neighbours are both pixel 0.
        const double u = (d + 0.5 - destinationStart) * scale + sourceStart - 0.5;
        const double floorU = std::floor(u);
        const int32_t i = static_cast<int32_t>(floorU);
        // Rounding can reach 256, which leaves 0 for the first pixel, so the two weights still sum
        // to 256.
        const auto w = static_cast<uint32_t>(std::lround((u - floorU) * 256.0));
        taps[d - d0] = Tap{std::clamp<int32_t>(i, sourceStart, sourceEnd - 1),
                           std::clamp<int32_t>(i + 1, sourceStart, sourceEnd - 1), w};
    }
    return taps;
}

// One destination row from the vertically blended 16-bit source row.
template <int Bpp>
void MixColumns(BYTE* out, const uint16_t* blended, const Tap* columns, int x0, int x1, LONG sourceLeft)
{
    for (int x = x0; x < x1; ++x) {
        const Tap& c = columns[x - x0];
        const uint16_t* p = blended + (c.first - sourceLeft) * Bpp;
        const uint16_t* q = blended + (c.second - sourceLeft) * Bpp;
        const uint32_t wq = c.weight, wp = 256 - wq;
        // Both passes scale by 256, so 16 bits come off, with half added for rounding; the
        // greatest sum, 255 * 65536 + 32768, still gives 255.
        for (int k = 0; k < Bpp; ++k)
            out[x * Bpp + k] = static_cast<BYTE>((p[k] * wp + q[k] * wq + 32768) >> 16);
    }
}

// Bilinear resize of whole-byte pixels (3 or 1 bytes): the two source rows
// are first blended into 16-bit sums, then each destination pixel mixes two
// of them.
int HQStretch(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const DoubleRect& dr,
              const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT& sr, int bitCount)
{
    // The result is -1 for unusable input and 0 otherwise, also when no destination pixel is
    // touched.
    if (!destination || !destinationBits || !source || !sourceBits || destination->biBitCount != bitCount ||
        source->biBitCount != bitCount || destination->biCompression != BI_RGB || source->biCompression != BI_RGB)
        return -1;
    const double dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    RECT s{};
    const RECT whole = WholeRect(source);
    IntersectRect(&s, &sr, &whole);
    if (dw <= 0 || dh <= 0 || IsRectEmpty(&s))
        return -1;
    // Taken from the unclipped source rectangle, so cutting it at the bitmap does not change the
    // magnification.
    const double sx = (sr.right - sr.left) / dw, sy = (sr.bottom - sr.top) / dh;
    // Fractional edges are widened to whole pixels, and an edge pixel is written in full, not
    // blended by its coverage.
    const int x0 = std::max(0, static_cast<int>(std::floor(dr.left)));
    const int x1 = std::min<int>(destination->biWidth, static_cast<int>(std::ceil(dr.right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(dr.top)));
    const int y1 = std::min<int>(DibHeight(destination), static_cast<int>(std::ceil(dr.bottom)));
    if (x1 <= x0 || y1 <= y0)
        return 0;
    const int bpp = bitCount / 8;
    // Moves the start by what clipping cut off: with sr.left = -4, s.left = 0 and 2 source pixels
    // per destination pixel, source column 0 falls 2 pixels to the right of dr.left.
    const std::vector<Tap> columns = Taps(x0, x1, dr.left - (sr.left - s.left) / sx, sx, s.left, s.right);
    const std::vector<Tap> rows = Taps(y0, y1, dr.top - (sr.top - s.top) / sy, sy, s.top, s.bottom);
    const int span = (s.right - s.left) * bpp;
    std::vector<uint16_t> blended(static_cast<size_t>(span));
    for (int y = y0; y < y1; ++y) {
        const Tap& t = rows[y - y0];
        const BYTE* a = DibRowAddress(source, sourceBits, t.first) + s.left * bpp;
        const BYTE* b = DibRowAddress(source, sourceBits, t.second) + s.left * bpp;
        const uint32_t wb = t.weight, wa = 256 - wb;
        uint16_t* m = blended.data();
        // The largest sum is 255 * 256 = 65280, which fits 16 bits, so nothing is rounded between
        // the two passes.
        for (int i = 0; i < span; ++i)
            m[i] = static_cast<uint16_t>(a[i] * wa + b[i] * wb);
        BYTE* out = DibRowAddress(destination, destinationBits, y);
        if (bpp == 3)
            MixColumns<3>(out, m, columns.data(), x0, x1, s.left);
        else
            MixColumns<1>(out, m, columns.data(), x0, x1, s.left);
    }
    return 0;
}

} // namespace

int HQStretchBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const DoubleRect& destinationRect,
                    const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT& sourceRect)
{
    return HQStretch(destination, destinationBits, destinationRect, source, sourceBits, sourceRect, 24);
}

int HQStretchAlpha(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const DoubleRect& destinationRect,
                   const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT& sourceRect)
{
    return HQStretch(destination, destinationBits, destinationRect, source, sourceBits, sourceRect, 8);
}

// Draws an opaque rectangle with fractional edges into an alpha plane, each pixel being 255 times
// its covered area. The touched pixels are overwritten, not blended.
void FillAlphaRectCoverage(const BITMAPINFOHEADER* alpha, BYTE* bits, const DoubleRect& r)
{
    if (!alpha || !bits || alpha->biBitCount != 8)
        return;
    // Coverage of pixel span [p, p + 1) by [lo, hi).
    auto cover = [](int p, double lo, double hi) {
        // A span of 1.25..3.5 covers pixel 1 by 0.75, pixel 2 by 1 and pixel 3 by 0.5, which end
        // as 191, 255 and 128.
        return std::clamp(std::min(hi, p + 1.0) - std::max(lo, double(p)), 0.0, 1.0);
    };
    const int x0 = std::max(0, static_cast<int>(std::floor(r.left)));
    const int x1 = std::min<int>(alpha->biWidth, static_cast<int>(std::ceil(r.right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(r.top)));
    const int y1 = std::min<int>(DibHeight(alpha), static_cast<int>(std::ceil(r.bottom)));
    if (x1 <= x0 || y1 <= y0)
        return;
    std::vector<double> columns(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[x - x0] = 255.0 * cover(x, r.left, r.right);
    std::vector<BYTE> full(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        full[i] = static_cast<BYTE>(std::lround(columns[i]));
    for (int y = y0; y < y1; ++y) {
        BYTE* row = DibRowAddress(alpha, bits, y) + x0;
        const double cy = cover(y, r.top, r.bottom);
        if (cy >= 1.0) {
            std::memcpy(row, full.data(), full.size());
            continue;
        }
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = static_cast<BYTE>(std::lround(cy * columns[i]));
    }
}

void FillDibBytes(const BITMAPINFOHEADER* h, BYTE* bits, BYTE value, const RECT* rect)
{
    if (!h || !bits || h->biBitCount % 8 != 0)
        return;
    ForEachRowSpan(h, bits, ClipToBitmap(h, rect), [&](BYTE* p, int n, LONG) { std::memset(p, value, n); });
}

void FillDibPairAround(const BITMAPINFOHEADER* colour, BYTE* colourBits, COLORREF color, const BITMAPINFOHEADER* alpha,
                       BYTE* alphaBits, const RECT& area, const RECT& kept)
{
    // An empty `kept` becomes an empty rectangle at the top left corner, so the second strip
    // covers the whole area and the others vanish.
    RECT inner = kept;
    if (inner.right <= inner.left || inner.bottom <= inner.top)
        inner = RECT{area.left, area.top, area.left, area.top};
    // The top and bottom strips run the full width and the side strips only between them, so no
    // pixel is filled twice. `kept` must lie inside `area`, as the strips are cut to the bitmap
    // but not to `area`.
    const RECT around[4] = {{area.left, area.top, area.right, inner.top},
                            {area.left, inner.bottom, area.right, area.bottom},
                            {area.left, inner.top, inner.left, inner.bottom},
                            {inner.right, inner.top, area.right, inner.bottom}};
    for (const RECT& part : around) {
        if (part.right <= part.left || part.bottom <= part.top)
            continue;
        if (colour)
            FillDibRectColor(colour, colourBits, color, &part);
        if (alpha)
            FillDibBytes(alpha, alphaBits, 0, &part);
    }
}

void FillDibRectBlack(const BITMAPINFOHEADER* h, BYTE* bits, const RECT* rect)
{
    if (!h || !bits)
        return;
    if (!IsPackedYuv(h->biCompression)) {
        if (h->biCompression == FOURCC_YV12 && !rect) {
            const size_t luma = static_cast<size_t>(h->biWidth) * DibHeight(h);
            std::memset(bits, 16, luma);
            std::memset(bits + luma, 128, luma / 2);
            return;
        }
        FillDibBytes(h, bits, 0, rect);
        return;
    }
    // Y0 U Y1 V pairs: luma 16, chroma 128; rectangles are widened to whole pairs.
    RECT r = ClipToBitmap(h, rect);
    // Columns 3..6 become the pairs at 2 and 4; an odd right edge is widened by the step of 2
    // below.
    r.left &= ~1;
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* row = DibRowAddress(h, bits, y);
        for (LONG x = r.left; x < r.right; x += 2) {
            BYTE* p = row + x * 2;
            // Zero bytes would show as green here, since neutral chroma is 128.
            p[0] = 16, p[1] = 128, p[2] = 16, p[3] = 128;
        }
    }
}

void FillDibRectColor(const BITMAPINFOHEADER* h, BYTE* bits, COLORREF color, const RECT* rect)
{
    if (!h || !bits || (h->biBitCount != 24 && h->biBitCount != 32))
        return;
    const BYTE b = static_cast<BYTE>(color >> 16), g = static_cast<BYTE>(color >> 8), r = static_cast<BYTE>(color);
    const int bpp = BytesPerPixel(h);
    ForEachRowSpan(h, bits, ClipToBitmap(h, rect), [&](BYTE* p, int n, LONG) {
        if (bpp == 4) { // the alpha bytes stay
            for (int i = 0; i < n; i += bpp)
                p[i] = b, p[i + 1] = g, p[i + 2] = r;
            return;
        }
        if (n < bpp)
            return;
        // With 7 pixels, 21 bytes, the copies are 3, 6 and 9 bytes long. A copy never exceeds the
        // filled part, so source and target do not overlap, which memcpy requires.
        p[0] = b, p[1] = g, p[2] = r;
        // The row doubles its filled part: a few block copies instead of a
        // store per byte.
        for (int filled = bpp; filled < n; filled *= 2)
            std::memcpy(p + filled, p, static_cast<size_t>(std::min(filled, n - filled)));
    });
}

bool BlendBitmapRect24(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                       const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect, int32_t level)
{
    if (!destination || !destinationBits || !source || !sourceBits || destination->biBitCount != 24 ||
        source->biBitCount != 24)
        return false;
    RECT sr = sourceRect ? *sourceRect : WholeRect(source);
    RECT dr = destinationRect ? *destinationRect : RECT{0, 0, 0, 0};
    if (!ClipBlitRects(destination, &dr, source, &sr))
        return false;
    // 256, not 255, is the full source, so the shift by 8 is exact at both ends: level 128 with
    // source 200 and destination 100 gives 150, level 0 leaves the destination unchanged.
    const int32_t w = std::clamp(level, 0, 256);
    const int n = (sr.right - sr.left) * 3;
    for (LONG y = 0; y < sr.bottom - sr.top; ++y) {
        BYTE* d = DibRowAddress(destination, destinationBits, dr.top + y) + dr.left * 3;
        const BYTE* s = DibRowAddress(source, sourceBits, sr.top + y) + sr.left * 3;
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>((s[i] * w + d[i] * (256 - w)) >> 8);
    }
    return true;
}

void AlphaToGray24(const BITMAPINFOHEADER* alpha, const BYTE* alphaBits, const BITMAPINFOHEADER* gray, BYTE* grayBits)
{
    if (!alpha || !alphaBits || !gray || !grayBits || alpha->biWidth != gray->biWidth ||
        DibHeight(alpha) != DibHeight(gray) || alpha->biBitCount != 8 || gray->biBitCount != 24)
        return;
    for (int32_t y = 0; y < DibHeight(alpha); ++y) {
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        BYTE* g = DibRowAddress(gray, grayBits, y);
        for (int32_t x = 0; x < alpha->biWidth; ++x)
            g[3 * x] = g[3 * x + 1] = g[3 * x + 2] = a[x];
    }
}

void Gray24ToAlpha(const BITMAPINFOHEADER* gray, const BYTE* grayBits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits,
                   bool average)
{
    if (!alpha || !alphaBits || !gray || !grayBits || alpha->biWidth != gray->biWidth ||
        DibHeight(alpha) != DibHeight(gray) || alpha->biBitCount != 8 || gray->biBitCount != 24)
        return;
    for (int32_t y = 0; y < DibHeight(alpha); ++y) {
        BYTE* a = DibRowAddress(alpha, alphaBits, y);
        const BYTE* g = DibRowAddress(gray, grayBits, y);
        // Blue 10, green 20 and red 60 give 30 as average or 20 from green alone; a grey pixel
        // gives its own level either way.
        for (int32_t x = 0; x < alpha->biWidth; ++x)
            a[x] = average ? static_cast<BYTE>((g[3 * x] + g[3 * x + 1] + g[3 * x + 2]) / 3) : g[3 * x + 1];
    }
}

namespace {
bool SameSize(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b)
{
    // The height is compared without its sign, so a top-down and a bottom-up bitmap can match.
    return a->biWidth == b->biWidth && DibHeight(a) == DibHeight(b);
}
} // namespace

BITMAPINFOHEADER* JoinDibAndAlpha(const BITMAPINFOHEADER* picture, const BYTE* pictureBits,
                                  const BITMAPINFOHEADER* alpha, const BYTE* alphaBits)
{
    if (!picture || !pictureBits || !alpha || !alphaBits || !SameSize(picture, alpha) || picture->biBitCount != 24 ||
        alpha->biBitCount != 8)
        return nullptr;
    // The signed biHeight is passed on, so the joined picture has the row order of `picture`. The
    // caller frees it with FreeDib.
    BITMAPINFOHEADER* joined = AllocDib(picture->biWidth, picture->biHeight, 32, DIB_MEMORY_CATEGORY);
    if (!joined)
        return nullptr;
    BYTE* bits = DibBits(joined);
    for (int32_t y = 0; y < DibHeight(picture); ++y) {
        const BYTE* p = DibRowAddress(picture, pictureBits, y);
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        BYTE* j = DibRowAddress(joined, bits, y);
        for (int32_t x = 0; x < picture->biWidth; ++x) {
            j[4 * x] = p[3 * x], j[4 * x + 1] = p[3 * x + 1], j[4 * x + 2] = p[3 * x + 2];
            j[4 * x + 3] = a[x];
        }
    }
    return joined;
}

// The reverse of JoinDibAndAlpha: takes a 32-bit picture apart into colour and alpha, replacing
// what the targets held. The loops write 3 bytes per pixel to `picture` and 1 to `alpha`, so the
// caller must bring bitmaps of 24 and 8 bits.
void MixDibsWithMask(const BITMAPINFOHEADER* source, const BYTE* sourceBits, const BITMAPINFOHEADER* picture,
                     BYTE* pictureBits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits)
{
    if (!source || !sourceBits || !picture || !pictureBits || !alpha || !alphaBits || source->biBitCount != 32 ||
        !SameSize(source, picture) || !SameSize(source, alpha))
        return;
    for (int32_t y = 0; y < DibHeight(source); ++y) {
        const BYTE* s = DibRowAddress(source, sourceBits, y);
        BYTE* p = DibRowAddress(picture, pictureBits, y);
        BYTE* a = DibRowAddress(alpha, alphaBits, y);
        for (int32_t x = 0; x < source->biWidth; ++x) {
            p[3 * x] = s[4 * x], p[3 * x + 1] = s[4 * x + 1], p[3 * x + 2] = s[4 * x + 2];
            a[x] = s[4 * x + 3];
        }
    }
}

namespace {

// One plane of whole-byte pixels, addressed by image coordinates.
struct Plane {
    const BITMAPINFOHEADER* h;
    BYTE* bits;
    int bpp;
    // Coordinates must lie inside a bitmap with row layout, as DibRowAddress gives null for
    // others.
    BYTE* At(int x, int y) const { return DibRowAddress(h, bits, y) + x * bpp; }
    void Swap(int x0, int y0, int x1, int y1) const
    {
        BYTE* a = At(x0, y0);
        BYTE* b = At(x1, y1);
        for (int i = 0; i < bpp; ++i)
            std::swap(a[i], b[i]);
    }
    void Copy(int tx, int ty, int sx, int sy) const { std::memcpy(At(tx, ty), At(sx, sy), bpp); }
};

void MirrorPlane(const Plane& p, MirrorKind kind)
{
    const int w = p.h->biWidth, h = DibHeight(p.h);
    switch (kind) {
    case MirrorKind::Horizontal:
        // Stopping at w / 2 matters: going on would swap each pair back. With w = 5, columns 0 and
        // 4 and columns 1 and 3 change places and column 2 stays.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                p.Swap(x, y, w - 1 - x, y);
        return;
    case MirrorKind::UpsideDown:
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w; ++x)
                p.Swap(x, y, x, h - 1 - y);
        return;
    case MirrorKind::UpperOverLower:
    case MirrorKind::LowerOverUpper: {
        const bool upper = kind == MirrorKind::UpperOverLower;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w; ++x)
                upper ? p.Copy(x, h - 1 - y, x, y) : p.Copy(x, y, x, h - 1 - y);
        return;
    }
    case MirrorKind::LeftOverRight:
    case MirrorKind::RightOverLeft: {
        const bool left = kind == MirrorKind::LeftOverRight;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                left ? p.Copy(w - 1 - x, y, x, y) : p.Copy(x, y, w - 1 - x, y);
        return;
    }
    default: {
        // Two half mirrors make a quadrant one: QuadrantTopRight first copies right over left,
        // then the upper half over the lower, so the top right quarter ends up in all four. Kinds
        // not named here use the top left. The recursive calls pass half kinds, so they go no
        // deeper.
        const bool right = kind == MirrorKind::QuadrantTopRight || kind == MirrorKind::QuadrantBottomRight;
        const bool bottom = kind == MirrorKind::QuadrantBottomLeft || kind == MirrorKind::QuadrantBottomRight;
        MirrorPlane(p, right ? MirrorKind::RightOverLeft : MirrorKind::LeftOverRight);
        MirrorPlane(p, bottom ? MirrorKind::LowerOverUpper : MirrorKind::UpperOverLower);
        return;
    }
    }
}

} // namespace

void MirrorBitmap(const BITMAPINFOHEADER* picture, BYTE* bits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits,
                  MirrorKind kind)
{
    if (!picture || !bits || picture->biBitCount != 24)
        return;
    MirrorPlane(Plane{picture, bits, 3}, kind);
    // A mask of another depth or size is left unmirrored while the picture still changes.
    if (alpha && alphaBits && alpha->biBitCount == 8 && SameSize(picture, alpha))
        MirrorPlane(Plane{alpha, alphaBits, 1}, kind);
}

bool GetStandardResolutionAspect(int32_t width, int32_t height, double* aspect)
{
    // Sizes taken as 4:3 whatever their pixel counts say: 720 x 576 alone would give 1.25. For
    // other sizes `aspect` is not written, so the caller must have a value of its own.
    static constexpr SIZE kSizes[] = {{720, 480}, {720, 576}, {360, 288}, {352, 288},
                                      {352, 240}, {640, 576}, {360, 576}};
    for (const SIZE& s : kSizes)
        if (s.cx == width && s.cy == height) {
            if (aspect)
                *aspect = 4.0 / 3.0;
            return true;
        }
    return false;
}

int AngleToRotationBits(double degrees)
{
    const long quarters = std::lround(degrees / 90.0);
    // The remainder of a negative number is zero or negative in C++, so 4 is added before the
    // second %: -90 degrees gives -1, then 3; 450 gives 5, then 1.
    return static_cast<int>(((quarters % 4) + 4) % 4);
}
