#include "titles/Premultiplication.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "model/ObjectExtras.h"
#include "pictures/DibToolkit.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(TEV_AVX2_DISPATCH)
// The AVX-512 intrinsics start from self-initialised "undefined" vectors,
// which the compiler's uninitialised-use checks report at every inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
// The vector helpers are always inlined into loops built for their width,
// so no vector crosses a call: the ABI notes do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

const char* const kSource = "Ttl/Premultiplication.cpp";

// Pixels above which building a table for another grey costs less than
// dividing in every pixel.
constexpr int64_t kGreyTablePixels = 65536;

bool Usable(const BITMAPINFOHEADER* colour, const BYTE* colourBits, const BITMAPINFOHEADER* alpha,
            const BYTE* alphaBits)
{
    return colour && colourBits && alpha && alphaBits && colour->biBitCount == 24 && alpha->biBitCount == 8 &&
           colour->biCompression == BI_RGB && alpha->biCompression == BI_RGB && colour->biWidth > 0 &&
           colour->biWidth == alpha->biWidth && DibHeight(colour) > 0 && DibHeight(colour) == DibHeight(alpha);
}

// Calls each(colour pixel, alpha byte) for every pixel of the pair.
template <class Each>
void EachPixel(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha, const BYTE* alphaBits,
               Each each)
{
    for (int32_t y = 0; y < DibHeight(colour); ++y) {
        BYTE* c = DibRowAddress(colour, colourBits, y);
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        for (int32_t x = 0; x < colour->biWidth; ++x, c += 3)
            each(c, a[x]);
    }
}

struct Tables {
    std::mutex lock; // the grey table is rebuilt in place for another level
    UnpremultiplyTableHolder black, white, grey;
    COLORREF greyKey = 0;
    bool blackBuilt = false, whiteBuilt = false, greyBuilt = false;
};

Tables& GetTables()
{
    static Tables tables;
    return tables;
}

BYTE Component(COLORREF colour, int byteIndex) { return static_cast<BYTE>(colour >> (8 * (2 - byteIndex))); }

// The table's rows for a span of pixels: it gives 0 for no alpha and the
// colour itself for full alpha, which need no look-up.
void SolveRowThroughTable(BYTE* c, const BYTE* a, int32_t width, const BYTE* table)
{
    const BYTE* const end = a + width;
    for (; a < end; ++a, c += 3) {
        const unsigned coverage = *a;
        if (coverage == 255)
            continue;
        if (coverage == 0) {
            c[0] = c[1] = c[2] = 0;
            continue;
        }
        c[0] = table[c[0] * 256u + coverage];
        c[1] = table[c[1] * 256u + coverage];
        c[2] = table[c[2] * 256u + coverage];
    }
}

#if defined(TEV_AVX2_DISPATCH)
// The table's entry computed in vector lanes. With N = 510 c + (2 L + 1) a
// - 510 L it is floor(N / 2a) clamped to 0..255, and 0 for a = 0. Every
// term is an integer exact in floats. The reciprocal of 2a (the estimate
// with one Newton step: within 2^-22) is taken two millionths large, so
// that the product never falls short of the quotient and, below 256, never
// reaches the next integer (at least 1/510 away): truncation floors it
// exactly. A negative N or a = 0 (an infinite or undefined product,
// converted to the integer indefinite value) saturates to 0 in the
// unsigned packs, a quotient above 255 to 255.
constexpr float kReciprocalScale = 1.0f + 0x1p-19f;

// The same quotient as (c - L) (255 / a) + L + 1/2: one fused step per
// channel from the pixel's slope 255 / a. The slope, rounded once, is within
// a part in 2^24 of its value, which moves the sum by at most 2^-16 where it
// lies in 0..256 (|c - L| 255 / a is then at most 256), and the fused step
// rounds it by at most 2^-16. The sum is taken 2^-11 large, so that it
// never falls short of the quotient and never reaches the next integer (at
// least 1/510 away): truncation floors it exactly. Below 0 it truncates to
// 0 or saturates there, above 255 to 255; a = 0 gives an infinite slope and
// an infinite or undefined sum, converted to the integer indefinite value.
constexpr float kQuotientMargin = 0x1p-11f;

// A shuffle that makes each 32-bit lane the byte it names (counted within
// the lane's 128-bit half of the source), zero-extended.
__attribute__((target("avx2"), always_inline)) inline __m256i PickBytes(char b0, char b1, char b2, char b3, char b4,
                                                                        char b5, char b6, char b7)
{
    const char z = -128;
    return _mm256_setr_epi8(b0, z, z, z, b1, z, z, z, b2, z, z, z, b3, z, z, z, b4, z, z, z, b5, z, z, z, b6, z, z, z,
                            b7, z, z, z);
}

// The slopes 255 / a of the pixels a pick of the alpha bytes names.
__attribute__((target("avx2,fma"), always_inline)) inline __m256 SlopesAvx2(__m256i alphaBytes, __m256i pick)
{
    const __m256 coverage = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(alphaBytes, pick));
    // A division costs less here than the estimate and its Newton step.
    return _mm256_div_ps(_mm256_set1_ps(255.0f), coverage);
}

// Eight lanes of one channel vector: the mixes a pick of the colour bytes
// names, each with its pixel's slope moved to it within its half.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i SolveLanesAvx2(__m256i colourBytes, __m256i pick,
                                                                                 __m256i level, __m256 base,
                                                                                 __m256 slopes, __m256i spread)
{
    const __m256 d = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_shuffle_epi8(colourBytes, pick), level));
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(d, _mm256_permutevar_ps(slopes, spread), base));
}

// Sixteen pixels are 48 colour bytes, in groups of four: six vectors of
// eight channels hold groups 0 | 4, 1 | 5, 2 | 6, 3 | 7, 8 | 10 and 9 | 11 in
// their halves, so that packing puts bytes 0-31 back in order and 32-47
// need one move across. Their pixels' slopes are worked out for pixels
// 0,1,2,2 | 5,6,7,7, 2-5 | 8,9,10,10 and 10-13 | 13,14,15,15 (two vectors
// each), which each half then spreads.
__attribute__((target("avx2,fma"), always_inline)) inline void SolveSixteenAvx2(BYTE* c, const BYTE* a, __m256i level,
                                                                                __m256 base)
{
    const __m256i alphas = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
    const __m256 slopes0 = SlopesAvx2(alphas, PickBytes(0, 1, 2, 2, 5, 6, 7, 7));
    const __m256 slopes1 = SlopesAvx2(alphas, PickBytes(2, 3, 4, 5, 8, 9, 10, 10));
    const __m256 slopes2 = SlopesAvx2(alphas, PickBytes(10, 11, 12, 13, 13, 14, 15, 15));
    const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
    const __m256i back = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 32)));
    const __m256i first = _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 1, 1), second = _mm256_setr_epi32(1, 1, 2, 2, 1, 2, 2, 2);
    const __m256i third = _mm256_setr_epi32(0, 1, 1, 1, 0, 0, 1, 1), fourth = _mm256_setr_epi32(2, 2, 2, 3, 1, 1, 2, 2);
    const __m256i s0 = SolveLanesAvx2(front, PickBytes(0, 1, 2, 3, 0, 1, 2, 3), level, base, slopes0, first);
    const __m256i s1 = SolveLanesAvx2(front, PickBytes(4, 5, 6, 7, 4, 5, 6, 7), level, base, slopes0, second);
    const __m256i s2 = SolveLanesAvx2(front, PickBytes(8, 9, 10, 11, 8, 9, 10, 11), level, base, slopes1,
                                      _mm256_setr_epi32(0, 1, 1, 1, 0, 0, 0, 1));
    const __m256i s3 = SolveLanesAvx2(front, PickBytes(12, 13, 14, 15, 12, 13, 14, 15), level, base, slopes1, fourth);
    const __m256i s4 = SolveLanesAvx2(back, PickBytes(0, 1, 2, 3, 8, 9, 10, 11), level, base, slopes2, third);
    const __m256i s5 = SolveLanesAvx2(back, PickBytes(4, 5, 6, 7, 12, 13, 14, 15), level, base, slopes2,
                                      _mm256_setr_epi32(2, 2, 2, 3, 1, 2, 2, 2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c),
                        _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3)));
    const __m256i end = _mm256_packs_epi32(s4, s5);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + 32),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(end, end), 0x08)));
}

// Which grey the pixels were drawn over: black and white need no level
// subtracted, white taking 255 - c (one byte flip) against a negated slope,
// which the fused step computes exactly as (c - 255) times the slope.
enum class Ground { Black, White, Grey };

// Thirty-two pixels are 96 colour bytes, taken as three sources: source q
// holds bytes 16q..16q+15 in its low half and the same sixteen of pixels 16
// on in its high half, so that a place in a half names one channel of two
// pixels 16 apart, which share a lane of a slope vector. Each source holds
// four whole pixels (0-3, 6-9, 12-15 and those 16 on): its blue, green and
// red lanes meet their slopes as the division leaves them. The four bytes
// between (of pixels 4-5, 5 and 10, 10-11) take the slopes of pixels 4, 5,
// 10 and 11 spread within the half. The packed bytes (the three channels of
// the whole pixels, then the four bytes between) are put back in order by
// one shuffle per source.
struct ThirtyTwoShuffles {
    int8_t pick[3][4][32]; // blue, green, red of the whole pixels; the bytes between
    int8_t order[3][32];
};

constexpr ThirtyTwoShuffles MakeThirtyTwoShuffles()
{
    ThirtyTwoShuffles t{};
    constexpr int kWhole[3] = {0, 2, 4}; // where the first whole pixel starts in a half
    constexpr int kBetween[3][4] = {{12, 13, 14, 15}, {0, 1, 14, 15}, {0, 1, 2, 3}};
    for (int half = 0; half < 32; half += 16) {
        for (int q = 0; q < 3; ++q) {
            for (int lane = 0; lane < 4; ++lane) {
                for (int byte = 0; byte < 4; ++byte) {
                    for (int channel = 0; channel < 3; ++channel)
                        t.pick[q][channel][half + 4 * lane + byte] = static_cast<int8_t>(
                            byte == 0 ? kWhole[q] + 3 * lane + channel : -128);
                    t.pick[q][3][half + 4 * lane + byte] = static_cast<int8_t>(byte == 0 ? kBetween[q][lane] : -128);
                }
            }
            for (int place = 0; place < 16; ++place) {
                int from = (place - kWhole[q]) % 3 * 4 + (place - kWhole[q]) / 3;
                for (int lane = 0; lane < 4; ++lane)
                    if (kBetween[q][lane] == place)
                        from = 12 + lane;
                t.order[q][half + place] = static_cast<int8_t>(from);
            }
        }
    }
    return t;
}

alignas(32) constexpr ThirtyTwoShuffles kThirtyTwoShuffles = MakeThirtyTwoShuffles();

__attribute__((target("avx2"), always_inline)) inline __m256i ShuffleOf(const int8_t (&bytes)[32])
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Eight lanes of one channel vector with their slopes.
template <Ground G>
__attribute__((target("avx2,fma"), always_inline)) inline __m256i SolveLanesOverAvx2(__m256i mixes, __m256i level,
                                                                                     __m256 base, __m256 slopes)
{
    if (G == Ground::Grey)
        mixes = _mm256_sub_epi32(mixes, level);
    const __m256 d = _mm256_cvtepi32_ps(mixes);
    return _mm256_cvttps_epi32(G == Ground::White ? _mm256_fnmadd_ps(d, slopes, base)
                                                  : _mm256_fmadd_ps(d, slopes, base));
}

template <Ground G>
__attribute__((target("avx2,fma"), always_inline)) inline void SolveThirtyTwoAvx2(BYTE* c, const BYTE* a, __m256i level,
                                                                                  __m256 base)
{
    const __m256i alphas = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256 whole[3] = {SlopesAvx2(alphas, PickBytes(0, 1, 2, 3, 0, 1, 2, 3)),
                             SlopesAvx2(alphas, PickBytes(6, 7, 8, 9, 6, 7, 8, 9)),
                             SlopesAvx2(alphas, PickBytes(12, 13, 14, 15, 12, 13, 14, 15))};
    const __m256 between = SlopesAvx2(alphas, PickBytes(4, 5, 10, 11, 4, 5, 10, 11));
    // Pixels 4,4,4,5 / 5,5,10,10 / 10,11,11,11 of 4, 5, 10, 11; as
    // immediates, so that they hold no vector register.
    const __m256 spread[3] = {_mm256_permute_ps(between, 0x40), _mm256_permute_ps(between, 0xA5),
                              _mm256_permute_ps(between, 0xFE)};
    __m256i ordered[3];
    for (int q = 0; q < 3; ++q) {
        // Two loads blended: a move of a half across costs more.
        __m256i source = _mm256_blend_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 16 * q)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32 + 16 * q)),
                                            0xF0);
        if (G == Ground::White)
            source = _mm256_xor_si256(source, _mm256_set1_epi8(-1));
        const ThirtyTwoShuffles& t = kThirtyTwoShuffles;
        __m256i lanes[4];
        for (int channel = 0; channel < 3; ++channel)
            lanes[channel] = SolveLanesOverAvx2<G>(_mm256_shuffle_epi8(source, ShuffleOf(t.pick[q][channel])), level,
                                                   base, whole[q]);
        lanes[3] = SolveLanesOverAvx2<G>(_mm256_shuffle_epi8(source, ShuffleOf(t.pick[q][3])), level, base, spread[q]);
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(lanes[0], lanes[1]),
                                                   _mm256_packs_epi32(lanes[2], lanes[3]));
        ordered[q] = _mm256_shuffle_epi8(packed, ShuffleOf(t.order[q]));
    }
    // Bytes 0-47 are the low halves of the three in turn, 48-95 their high
    // halves. The last two are stored whole, each wrong half laid over by
    // the next store, then the middle one blended and the first two low
    // halves: no half moves across.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 64), ordered[2]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 48), ordered[1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 32), _mm256_blend_epi32(ordered[2], ordered[0], 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c), _mm256_castsi256_si128(ordered[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + 16), _mm256_castsi256_si128(ordered[1]));
}

// Where the run of alpha bytes equal to value that reaches x ends, in
// steps of sixteen: text leaves wide spans of no cover and of full cover.
__attribute__((target("avx2"))) int32_t UniformRunEndAvx2(const BYTE* a, int32_t x, int32_t width, BYTE value)
{
    const __m256i wide = _mm256_set1_epi8(static_cast<char>(value));
    for (; x + 32 <= width; x += 32)
        if (_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x)), wide)) != -1)
            break;
    for (; x + 16 <= width; x += 16)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                             _mm256_castsi256_si128(wide))) != 0xFFFF)
            break;
    return x;
}

// Whether sixteen alphas are all full or all none.
__attribute__((target("avx2"), always_inline)) inline bool UniformSixteenAvx2(const BYTE* a)
{
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(-1))) == 0xFFFF || _mm_testz_si128(sixteen, sixteen);
}

// 128 or 32 pixels a step, sixteen at a row's end; a run of sixteen or more
// of full alpha keeps its colour and one without any becomes black, as the
// table has them. The inner loop takes four blocks a turn behind one test
// for a run (faster than one or two) and calls nothing, so that its
// constants stay in registers.
template <Ground G>
__attribute__((target("avx2,fma"))) int32_t SolveRowOverAvx2(BYTE* c, const BYTE* a, int32_t width, int level)
{
    const __m256i levels = _mm256_set1_epi32(level);
    const __m256 base = _mm256_set1_ps(float(level) + 0.5f + kQuotientMargin);
    int32_t x = 0;
    while (x + 16 <= width) {
        for (; x + 128 <= width && !UniformSixteenAvx2(a + x); x += 128)
            for (int block = 0; block < 4; ++block)
                SolveThirtyTwoAvx2<G>(c + 3 * x + 96 * block, a + x + 32 * block, levels, base);
        if (x + 16 > width)
            break;
        if (UniformSixteenAvx2(a + x)) {
            const bool full = a[x] == 255;
            const int32_t end = UniformRunEndAvx2(a, x + 16, width, full ? 255 : 0);
            if (!full)
                std::memset(c + 3 * x, 0, size_t(3 * (end - x)));
            x = end;
        } else if (x + 32 <= width) { // the inner loop stopped at the row's end
            SolveThirtyTwoAvx2<G>(c + 3 * x, a + x, levels, base);
            x += 32;
        } else {
            SolveSixteenAvx2(c + 3 * x, a + x, levels, base);
            x += 16;
        }
    }
    return x;
}

__attribute__((target("avx2,fma"))) int32_t SolveRowAvx2(BYTE* c, const BYTE* a, int32_t width, int level)
{
    if (level == 0)
        return SolveRowOverAvx2<Ground::Black>(c, a, width, level);
    if (level == 255)
        return SolveRowOverAvx2<Ground::White>(c, a, width, level);
    return SolveRowOverAvx2<Ground::Grey>(c, a, width, level);
}

// Sixteen lanes of one channel vector: the mixes and each lane's pixel's
// alpha term and reciprocal of 2a.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i SolveLanesAvx512(const BYTE* mixes,
                                                                                           __m512 term,
                                                                                           __m512 reciprocal,
                                                                                           __m512i spread)
{
    const __m512 mixed = _mm512_cvtepi32_ps(
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mixes))));
    const __m512 n = _mm512_fmadd_ps(mixed, _mm512_set1_ps(510.0f), _mm512_permutexvar_ps(spread, term));
    return _mm512_cvttps_epi32(_mm512_mul_ps(n, _mm512_permutexvar_ps(spread, reciprocal)));
}

// Sixteen pixels are 48 colour bytes: three vectors of sixteen lanes;
// sixteen of full alpha or of none are taken whole, as in SolveRowAvx2.
__attribute__((target("avx512f,avx512bw"))) int32_t SolveRowAvx512(BYTE* c, const BYTE* a, int32_t width, int level)
{
    // Channel j of the sixteen pixels belongs to pixel j / 3.
    const __m512i spread0 = _mm512_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m512i spread1 = _mm512_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m512i spread2 = _mm512_setr_epi32(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m512 one = _mm512_set1_ps(1.0f), scale = _mm512_set1_ps(kReciprocalScale);
    const __m512 alphaWeight = _mm512_set1_ps(float(2 * level + 1)), offset = _mm512_set1_ps(float(-510 * level));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16, c += 48) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(-1))) == 0xFFFF)
            continue;
        if (_mm_testz_si128(sixteen, sixteen)) {
            std::memset(c, 0, 48);
            continue;
        }
        const __m512 coverage = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(sixteen));
        const __m512 term = _mm512_fmadd_ps(coverage, alphaWeight, offset);
        const __m512 divisor = _mm512_add_ps(coverage, coverage);
        const __m512 estimate = _mm512_rcp14_ps(divisor);
        const __m512 reciprocal = _mm512_mul_ps(
            _mm512_fmadd_ps(estimate, _mm512_fnmadd_ps(divisor, estimate, one), estimate), scale);
        const __m512i s0 = SolveLanesAvx512(c, term, reciprocal, spread0);
        const __m512i s1 = SolveLanesAvx512(c + 16, term, reciprocal, spread1);
        const __m512i s2 = SolveLanesAvx512(c + 32, term, reciprocal, spread2);
        // Each 128-bit lane packs its four lanes of the three vectors; the
        // permutation puts them back in pixel order.
        const __m512i bytes = _mm512_packus_epi16(_mm512_packs_epi32(s0, s1), _mm512_packs_epi32(s2, s2));
        // (Two plain stores: a masked one over the next pixels' bytes
        // would hold their loads until it is written.)
        const __m512i packed = _mm512_permutexvar_epi32(order, bytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), _mm512_castsi512_si256(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c + 32), _mm512_extracti32x4_epi32(packed, 2));
    }
    return x;
}
#endif

} // namespace

std::vector<UnpremultiplyRowLoop> UnpremultiplyRowLoops()
{
    std::vector<UnpremultiplyRowLoop> loops;
#if defined(TEV_AVX2_DISPATCH)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        loops.push_back(&SolveRowAvx512);
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        loops.push_back(&SolveRowAvx2);
#endif
    return loops;
}

UnpremultiplyTableHolder::~UnpremultiplyTableHolder()
{
    if (buffer)
        FreeMem(buffer, size, CAT_TITLE);
}

BYTE* BuildUnpremultiplyTable(int level, UnpremultiplyTableHolder* holder)
{
    if (!holder)
        return nullptr;
    if (holder->size < kUnpremultiplyTableSize) {
        if (holder->buffer)
            FreeMem(holder->buffer, holder->size, CAT_TITLE);
        holder->buffer = static_cast<BYTE*>(AllocMem(kUnpremultiplyTableSize, CAT_TITLE));
        holder->size = holder->buffer ? kUnpremultiplyTableSize : 0;
        if (!holder->buffer)
            return nullptr;
    }
    BYTE* table = holder->buffer;
    for (int c = 0; c < 256; ++c) {
        table[c * 256] = 0;
        for (int a = 1; a < 256; ++a) {
            const double t = (255.0 * c - level * (255.0 - a)) / a + 0.5;
            table[c * 256 + a] = static_cast<BYTE>(std::clamp(std::trunc(t), 0.0, 255.0));
        }
    }
    return table;
}

bool RemovePremultiplicationSlow(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                                 const BYTE* alphaBits, COLORREF background)
{
    const bool black = (background & 0xFFFFFF) == 0;
    EachPixel(colour, colourBits, alpha, alphaBits, [&](BYTE* c, BYTE a) {
        if (a == 0 || a == 255)
            return;
        for (int i = 0; i < 3; ++i) {
            int v;
            if (black) {
                v = c[i] * 255 / a;
            } else {
                const int k = Component(background, i);
                v = static_cast<int>(std::trunc((c[i] * 255.0 - k * (255.0 - a)) / a + 0.5));
                if (v < 0) {
                    TracePrintf("%s(%ld) RemovePremuliplication underflow\n", kSource, 0L + __LINE__);
                    v = 0;
                }
            }
            if (v > 255) {
                TracePrintf("%s(%ld) RemovePremuliplication overflow\n", kSource, 0L + __LINE__);
                v = 255;
            }
            c[i] = static_cast<BYTE>(v);
        }
    });
    return true;
}

int RemovePremultiplication(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                            const BYTE* alphaBits, COLORREF background)
{
    if (!Usable(colour, colourBits, alpha, alphaBits))
        return 0;
    background &= 0xFFFFFF;
    const BYTE r = Component(background, 2), g = Component(background, 1), b = Component(background, 0);
    if (r != g || g != b) {
        TracePrintf(
            "%s(%ld) RemovePremultiplication WARNING SLOW - look up table not implimented for color backgrounds\n",
            kSource, 0L + __LINE__);
        return RemovePremultiplicationSlow(colour, colourBits, alpha, alphaBits, background) ? 1 : 0;
    }
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    const BYTE* table = nullptr;
    auto built = [](UnpremultiplyTableHolder& holder, bool& isBuilt, int level) -> const BYTE* {
        if (!isBuilt)
            isBuilt = BuildUnpremultiplyTable(level, &holder) != nullptr;
        return isBuilt ? holder.buffer : nullptr;
    };
    if (r == 0) {
        table = built(tables.black, tables.blackBuilt, 0);
    } else if (r == 255) {
        table = built(tables.white, tables.whiteBuilt, 255);
    } else if (tables.greyBuilt && tables.greyKey == background) {
        table = tables.grey.buffer;
    } else if (int64_t{colour->biWidth} * DibHeight(colour) > kGreyTablePixels) {
        tables.greyBuilt = BuildUnpremultiplyTable(r, &tables.grey) != nullptr;
        tables.greyKey = background;
        table = tables.greyBuilt ? tables.grey.buffer : nullptr;
    }
    if (!table)
        return RemovePremultiplicationSlow(colour, colourBits, alpha, alphaBits, background) ? 1 : 0;
    static const std::vector<UnpremultiplyRowLoop> loops = UnpremultiplyRowLoops();
    const UnpremultiplyRowLoop solve = loops.empty() ? nullptr : loops.front();
    // Rows in the order they lie in memory, which the prefetch follows
    // better than a bottom-up picture's descending addresses.
    const int32_t height = DibHeight(colour);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = colour->biHeight > 0 ? height - 1 - row : row;
        BYTE* c = DibRowAddress(colour, colourBits, y);
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        const int32_t done = solve ? solve(c, a, colour->biWidth, r) : 0;
        SolveRowThroughTable(c + 3 * done, a + done, colour->biWidth - done, table);
    }
    return 1;
}
