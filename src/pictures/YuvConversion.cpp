#include "pictures/YuvConversion.h"

#include "platform/win32/Vectorise.h"

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {

// The formula is the one 16-bit vector lanes compute: each weight in 16
// fraction bits, each product's upper half kept (rounded down). Y weighs
// a byte shifted up by 8, then drops those 8 bits; a chroma sum of four
// pixels (at most 1020) is shifted up by 5, so U and V drop 7 bits.
// The BT.601 weights are scaled to the studio ranges (219/255 for Y, 224/255
// for U and V) and rounded so that each row sums to its range (U and V to
// zero): greys stay grey. The offsets hold the range's base and a half.
constexpr int32_t kYr = 16829, kYg = 33039, kYb = 6416;
constexpr int32_t kUr = -9714, kUg = -19070, kUb = 28784;
constexpr int32_t kVr = 28784, kVg = -24103, kVb = -4681;
constexpr int32_t kLumaOffset = (16 << 8) + (1 << 7);
constexpr int32_t kChromaOffset = (128 << 7) + (1 << 6);

struct RowPair {
    const BYTE* top;
    const BYTE* bottom;
    BYTE* yTop;
    BYTE* yBottom;
    BYTE* u;
    BYTE* v;
};

RowPair RowPairAt(const BYTE* rows, ptrdiff_t rowStride, int32_t row, const Yuv420Planes& out)
{
    const BYTE* top = rows + rowStride * row;
    BYTE* y = out.plane[0] + static_cast<ptrdiff_t>(out.lineBytes[0]) * row;
    return {top,
            top + rowStride,
            y,
            y + out.lineBytes[0],
            out.plane[1] + static_cast<ptrdiff_t>(out.lineBytes[1]) * (row / 2),
            out.plane[2] + static_cast<ptrdiff_t>(out.lineBytes[2]) * (row / 2)};
}

// Unsigned: 65280 x 33039 passes 2^31.
int32_t LumaTerm(uint32_t byte, uint32_t weight) { return static_cast<int32_t>(((byte << 8) * weight) >> 16); }
int32_t ChromaTerm(int32_t sum, int32_t weight) { return ((sum << 5) * weight) >> 16; }

BYTE Luma(const BYTE* pixel)
{
    return static_cast<BYTE>(
        (LumaTerm(pixel[0], kYb) + LumaTerm(pixel[1], kYg) + LumaTerm(pixel[2], kYr) + kLumaOffset) >> 8);
}

BYTE Chroma(int32_t blue, int32_t green, int32_t red, int32_t wb, int32_t wg, int32_t wr)
{
    return static_cast<BYTE>((ChromaTerm(blue, wb) + ChromaTerm(green, wg) + ChromaTerm(red, wr) + kChromaOffset) >> 7);
}

// Columns from `from` (even) to `width` of a row pair.
void ConvertColumns(const RowPair& p, int32_t from, int32_t width)
{
    for (int32_t x = from; x < width; x += 2) {
        const BYTE* a = p.top + 3 * x;
        const BYTE* b = p.bottom + 3 * x;
        p.yTop[x] = Luma(a);
        p.yTop[x + 1] = Luma(a + 3);
        p.yBottom[x] = Luma(b);
        p.yBottom[x + 1] = Luma(b + 3);
        const int32_t blue = a[0] + a[3] + b[0] + b[3];
        const int32_t green = a[1] + a[4] + b[1] + b[4];
        const int32_t red = a[2] + a[5] + b[2] + b[5];
        p.u[x / 2] = Chroma(blue, green, red, kUb, kUg, kUr);
        p.v[x / 2] = Chroma(blue, green, red, kVb, kVg, kVr);
    }
}

#if defined(TEV_AVX2_DISPATCH)
// The shuffles that gather one colour of 16 packed pixels (48 bytes) from
// each of their three 16-byte thirds: byte i of colour c sits at 3i + c.
// Both 128-bit lanes hold the same mask: lane 0 works on the top row, lane
// 1 on the bottom one.
struct SplitMasks {
    __m256i mask[3][3]; // [colour][third]
};

__attribute__((target("avx2"))) SplitMasks MakeSplitMasks()
{
    SplitMasks m;
    for (int colour = 0; colour < 3; ++colour)
        for (int third = 0; third < 3; ++third) {
            alignas(16) int8_t bytes[16];
            for (int i = 0; i < 16; ++i) {
                const int at = 3 * i + colour - 16 * third;
                bytes[i] = at >= 0 && at < 16 ? static_cast<int8_t>(at) : int8_t(-128); // -128: a zero byte
            }
            m.mask[colour][third] = _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
        }
    return m;
}

__attribute__((target("avx2"))) __m256i LoadRows(const BYTE* top, const BYTE* bottom)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom)), 1);
}

// A weight's 16 bits in each 16-bit lane (kYg is above 32767: it is read unsigned).
__attribute__((target("avx2"))) __m256i Lanes16(int32_t value)
{
    return _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(value)));
}

__attribute__((target("avx2"))) __m256i WeighLuma(__m256i b, __m256i g, __m256i r)
{
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mulhi_epu16(b, Lanes16(kYb)), _mm256_mulhi_epu16(g, Lanes16(kYg))),
        _mm256_mulhi_epu16(r, Lanes16(kYr)));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, Lanes16(kLumaOffset)), 8);
}

__attribute__((target("avx2"))) __m128i WeighChroma(const __m128i sums[3], int32_t wb, int32_t wg, int32_t wr)
{
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epi16(sums[0], _mm_set1_epi16(static_cast<int16_t>(wb))),
                                                    _mm_mulhi_epi16(sums[1], _mm_set1_epi16(static_cast<int16_t>(wg)))),
                                      _mm_mulhi_epi16(sums[2], _mm_set1_epi16(static_cast<int16_t>(wr))));
    return _mm_srai_epi16(_mm_add_epi16(sum, _mm_set1_epi16(static_cast<int16_t>(kChromaOffset))), 7);
}

// Sixteen columns of both rows at a time; returns the columns done.
__attribute__((target("avx2"))) int32_t ConvertColumnsAvx2(const RowPair& p, int32_t width, const SplitMasks& m)
{
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i thirds[3] = {LoadRows(p.top + 3 * x, p.bottom + 3 * x),
                                   LoadRows(p.top + 3 * x + 16, p.bottom + 3 * x + 16),
                                   LoadRows(p.top + 3 * x + 32, p.bottom + 3 * x + 32)};
        __m256i low[3], high[3];
        __m128i sums[3];
        for (int colour = 0; colour < 3; ++colour) {
            const __m256i bytes = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(thirds[0], m.mask[colour][0]),
                                                                  _mm256_shuffle_epi8(thirds[1], m.mask[colour][1])),
                                                  _mm256_shuffle_epi8(thirds[2], m.mask[colour][2]));
            // Bytes shifted up by 8 into 16-bit lanes: pixels 0-7 and 8-15.
            low[colour] = _mm256_unpacklo_epi8(zero, bytes);
            high[colour] = _mm256_unpackhi_epi8(zero, bytes);
            // Neighbouring columns added in each row, then the two rows.
            const __m256i pairs = _mm256_maddubs_epi16(bytes, ones);
            sums[colour] = _mm_slli_epi16(
                _mm_add_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1)), 5);
        }
        const __m256i y = _mm256_packus_epi16(WeighLuma(low[0], low[1], low[2]), WeighLuma(high[0], high[1], high[2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p.yTop + x), _mm256_castsi256_si128(y));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p.yBottom + x), _mm256_extracti128_si256(y, 1));
        const __m128i uv = _mm_packus_epi16(WeighChroma(sums, kUb, kUg, kUr), WeighChroma(sums, kVb, kVg, kVr));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p.u + x / 2), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p.v + x / 2), _mm_unpackhi_epi64(uv, uv));
    }
    return x;
}
#endif

} // namespace

void ScalarBgr24ToYuv420(const BYTE* rows, ptrdiff_t rowStride, int32_t width, int32_t height, const Yuv420Planes& out)
{
    for (int32_t row = 0; row + 1 < height; row += 2)
        ConvertColumns(RowPairAt(rows, rowStride, row, out), 0, width);
}

// Without the vector build (another compiler or processor) nothing is used.
bool VectorBgr24ToYuv420([[maybe_unused]] const BYTE* rows, [[maybe_unused]] ptrdiff_t rowStride,
                         [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height,
                         [[maybe_unused]] const Yuv420Planes& out)
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        static const SplitMasks masks = MakeSplitMasks();
        for (int32_t row = 0; row + 1 < height; row += 2) {
            const RowPair p = RowPairAt(rows, rowStride, row, out);
            ConvertColumns(p, ConvertColumnsAvx2(p, width, masks), width);
        }
        return true;
    }
#endif
    return false;
}
