/*
 * Scales part of a 24-bit picture by nearest pixels, one output row at a time, with black wherever
 * the picture does not reach. The constructor maps the columns once, into a table of source byte
 * offsets, and notes which of them allow wide loads; Row then maps y and reads by byte permute,
 * gather or single columns, with the same words as the result. The object keeps a pointer to the
 * header, not a copy, so the header must outlive it unchanged, while the pixels are passed to each
 * Row call.
 */
#include "platform/gdi/NearestRows.h"

#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <cstdlib>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {
constexpr int kGroupPixels = 16;

// Reads three separate bytes, so the last pixel of the picture is not overrun, as a four-byte load
// could do.
uint32_t Word24(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

int32_t RowBytes(const BITMAPINFOHEADER* h) { return ((h->biWidth * h->biBitCount + 31) / 32) * 4; }
int32_t Height(const BITMAPINFOHEADER* h) { return std::abs(h->biHeight); }

// Bottom-up pictures store the last row first: with a height of 4, row 0 starts 3 rows in. y must
// lie in 0 .. Height - 1, which Row checks first. Null, for missing bits or a compressed picture,
// makes Row write black.
const BYTE* RowAddress(const BITMAPINFOHEADER* h, const BYTE* bits, int32_t y)
{
    if (!bits || (h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS))
        return nullptr;
    return bits + size_t(h->biHeight < 0 ? y : Height(h) - 1 - y) * size_t(RowBytes(h));
}

bool HasBytePermute()
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return wide;
#else
    return false;
#endif
}

bool HasGather()
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

// Columns from..to - 1, one by one, into `out` and `kept` when given.
void PickColumns(uint32_t* out, uint32_t* kept, const BYTE* row, const int32_t* columns, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const uint32_t word = columns[i] >= 0 ? Word24(row + columns[i]) : 0u;
        out[i - from] = word;
        if (kept)
            kept[i - from] = word;
    }
}

void Black(uint32_t* out, uint32_t* kept, int count)
{
    std::fill_n(out, count, 0u);
    if (kept)
        std::fill_n(kept, count, 0u);
}

#if defined(TEV_AVX2_DISPATCH)
// The columns whose pixel has four bytes inside the row.
struct WideColumns {
    int from, to;
};

// Columns from..to - 1: the wide ones eight at a time, each as four bytes
// with the fourth cleared, the others one by one. A second copy costs one
// more store beside each gather, far less than copying the run afterwards.
template <bool kKeep>
__attribute__((target("avx2"))) void GatherInto(uint32_t* out, uint32_t* kept, const BYTE* row, const int32_t* columns,
                                                int from, int to, WideColumns wide)
{
    // A gather loads four bytes per column, so it is kept to the wide run and the ends go one by
    // one. Clamping the end to at least `first` keeps the range from turning negative when the two
    // runs do not overlap.
    const int first = std::clamp(wide.from, from, to), last = std::clamp(wide.to, first, to);
    PickColumns(out, kept, row, columns, from, first);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = first;
    for (; i + 8 <= last; i += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        const __m256i words = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(row), at, 1),
                                               colour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (i - from)), words);
        if constexpr (kKeep)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + (i - from)), words);
    }
    PickColumns(out + (i - from), kept ? kept + (i - from) : nullptr, row, columns, i, to);
}

void GatherColumns(uint32_t* out, uint32_t* kept, const BYTE* row, const int32_t* columns, int from, int to,
                   WideColumns wide)
{
    if (kept)
        GatherInto<true>(out, kept, row, columns, from, to, wide);
    else
        GatherInto<false>(out, nullptr, row, columns, from, to, wide);
}

// Groups first .. first + count - 1, each from 128 bytes of the row with
// every fourth byte zero, or gathered.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PickGroups(uint32_t* out, uint32_t* kept, const BYTE* row,
                                                                       const int32_t* columns,
                                                                       const NearestRows24To32Group* groups,
                                                                       size_t first, size_t count, WideColumns wide)
{
    for (size_t g = first; g < first + count; ++g, out += kGroupPixels) {
        uint32_t* keep = kept ? kept + (g - first) * kGroupPixels : nullptr;
        const NearestRows24To32Group& group = groups[g];
        if (group.base < 0) {
            GatherColumns(out, keep, row, columns, int(g * kGroupPixels), int((g + 1) * kGroupPixels), wide);
            continue;
        }
        const BYTE* from = row + group.base;
        const __m512i low = _mm512_loadu_si512(from), high = _mm512_loadu_si512(from + 64);
        // Index bits 0 to 5 choose a byte and bit 6 chooses between low and high. The mask has 0x7
        // for each pixel, which keeps three bytes and zeroes the fourth.
        const __m512i words = _mm512_maskz_permutex2var_epi8(__mmask64{0x7777777777777777}, low,
                                                             _mm512_loadu_si512(group.index), high);
        _mm512_storeu_si512(out, words);
        if (keep)
            _mm512_storeu_si512(keep, words);
    }
}
#endif
} // namespace

NearestRows24To32::NearestRows24To32(const BITMAPINFOHEADER* source, const RECT& part, SIZE size, bool vectors)
    : m_source(source && source->biBitCount == 24 ? source : nullptr), m_part(part), m_size(size)
{
    const LONG sw = part.right - part.left, dw = size.cx;
    // A null m_source marks an object with nothing to show: the tables stay empty and Row writes
    // black.
    if (!m_source || sw <= 0 || part.bottom <= part.top || dw <= 0 || size.cy <= 0) {
        m_source = nullptr;
        return;
    }
    m_columns.resize(size_t(dw));
    for (LONG x = 0; x < dw; ++x) {
        // The 64-bit product keeps large sizes from overflowing. A part 3 wide over 6 columns
        // gives source columns 0, 0, 1, 1, 2, 2.
        const LONG sx = part.left + static_cast<LONG>(int64_t(x) * sw / dw);
        m_columns[size_t(x)] = sx >= 0 && sx < m_source->biWidth ? sx * 3 : -1;
    }
    // The source byte grows with the column: the columns inside the picture
    // form one run, led by those with a fourth byte inside the row.
    const int32_t rowBytes = RowBytes(m_source);
    m_gather = vectors && HasGather();
    m_wideFrom = int(std::find_if(m_columns.begin(), m_columns.end(), [](int32_t c) { return c >= 0; }) -
                     m_columns.begin());
    m_wideTo = m_wideFrom;
    // Four pixels fill a 12-byte row, so the last one, at byte 9, lacks a fourth byte and is left
    // out. With five the row is padded to 16 and the last, at byte 12, qualifies.
    while (m_wideTo < int(dw) && m_columns[size_t(m_wideTo)] >= 0 && m_columns[size_t(m_wideTo)] + 4 <= rowBytes)
        ++m_wideTo;
    if (!vectors || !HasBytePermute())
        return;
    m_groups.resize(m_columns.size() / kGroupPixels);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const int32_t* c = m_columns.data() + g * kGroupPixels;
        const bool inside = std::none_of(c, c + kGroupPixels, [](int32_t b) { return b < 0; });
        // Offsets never decrease, so the first and last decide. Halving the width spans 15 * 6 + 3
        // = 93 bytes and fits; a third spans 138 and is gathered. The last test keeps the 128-byte
        // load inside the row, since unneeded bytes are read too.
        if (!inside || c[kGroupPixels - 1] + 3 - c[0] > 128 || c[0] + 128 > rowBytes)
            continue;
        NearestRows24To32Group& group = m_groups[g];
        group.base = c[0];
        // Byte b belongs to column b / 4: at 1:1, b = 5 is the second column's green, at offset 3
        // + 1 = 4.
        for (int b = 0; b < 64; ++b)
            group.index[b] = b % 4 == 3 ? 0 : static_cast<BYTE>(c[b / 4] - c[0] + b % 4);
    }
}

void NearestRows24To32::Row(uint32_t* out, const BYTE* bits, int x, int y, int count, uint32_t* kept) const
{
    const LONG sh = m_part.bottom - m_part.top;
    const LONG sy = m_source ? m_part.top + static_cast<LONG>(int64_t(y) * sh / m_size.cy) : -1;
    const BYTE* row = sy >= 0 && sy < Height(m_source) ? RowAddress(m_source, bits, sy) : nullptr;
    if (!row || y < 0 || y >= m_size.cy) {
        Black(out, kept, count);
        return;
    }
    // Black left and right of the scaled width.
    const int from = std::clamp<int>(0, x, x + count), to = std::clamp<int>(m_size.cx, from, x + count);
    // With a scaled width of 10, x -2 and count 15, from is 0 and to is 10: two black pixels go
    // before and three after.
    Black(out, kept, from - x);
    Black(out + (to - x), kept ? kept + (to - x) : nullptr, x + count - to);
    out += from - x;
    if (kept)
        kept += from - x;
#if defined(TEV_AVX2_DISPATCH)
    const WideColumns wide{m_wideFrom, m_wideTo};
    // Only whole groups are permuted: columns 5 .. 69 split into 5 .. 15 gathered, groups 1 .. 3,
    // and 64 .. 69 gathered.
    const size_t first = (size_t(from) + kGroupPixels - 1) / kGroupPixels;
    const size_t last = std::min(size_t(to) / kGroupPixels, m_groups.size());
    if (first < last) {
        const int start = int(first * kGroupPixels), end = int(last * kGroupPixels);
        auto keptAt = [&](int column) { return kept ? kept + (column - from) : nullptr; };
        GatherColumns(out, kept, row, m_columns.data(), from, start, wide);
        PickGroups(out + (start - from), keptAt(start), row, m_columns.data(), m_groups.data(), first, last - first,
                   wide);
        GatherColumns(out + (end - from), keptAt(end), row, m_columns.data(), end, to, wide);
        return;
    }
    if (m_gather) {
        GatherColumns(out, kept, row, m_columns.data(), from, to, wide);
        return;
    }
#endif
    PickColumns(out, kept, row, m_columns.data(), from, to);
}

PlacedRun BlackAroundPlace(const RECT& place, uint32_t* pixels, int x, int y, int count)
{
    const int end = x + count;
    // On a row above or below the place, left and right both become `end`, so the whole run goes
    // black and the returned count is 0. With a place from 10 to 20, x 5 and count 10, five pixels
    // go black and columns 0 .. 4 come back.
    const int left = y >= place.top && y < place.bottom ? std::clamp<int>(place.left, x, end) : end;
    const int right = std::max<int>(left, std::clamp<int>(place.right, x, end));
    std::fill(pixels, pixels + (left - x), 0u);
    std::fill(pixels + (right - x), pixels + count, 0u);
    return PlacedRun{left - int(place.left), right - left, pixels + (left - x)};
}
