#include "pictures/MixLoops.h"

#include "pictures/DibToolkit.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {
std::atomic<bool> g_simd{true};

constexpr uint32_t WeightFactor(uint32_t weight) { return std::min<uint32_t>(weight, 256) * 65536u / 255u; }
} // namespace

bool SimdMixEnabled() { return g_simd.load(std::memory_order_relaxed); }
void SetSimdMixEnabled(bool on) { g_simd.store(on, std::memory_order_relaxed); }

void ScalarAlphaBlend24(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels, uint32_t weight)
{
    const uint32_t j = WeightFactor(weight);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t k = j * a[p];
        for (int c = 0; c < 3; ++c) {
            BYTE& dc = d[3 * p + c];
            dc = static_cast<BYTE>((k * s[3 * p + c] + (0x1000000u - k) * dc + 0x800000u) >> 24);
        }
    }
}

namespace {

TEV_VECTOR_CLONES
void AlphaBlendPixels24(BYTE* __restrict d, const BYTE* __restrict s, const BYTE* __restrict a, int32_t from,
                        int32_t pixels, uint32_t j)
{
    for (int32_t p = from; p < pixels; ++p) {
        const uint32_t k = j * a[p];
        const uint32_t rest = 0x1000000u - k;
        d[3 * p] = static_cast<BYTE>((k * s[3 * p] + rest * d[3 * p] + 0x800000u) >> 24);
        d[3 * p + 1] = static_cast<BYTE>((k * s[3 * p + 1] + rest * d[3 * p + 1] + 0x800000u) >> 24);
        d[3 * p + 2] = static_cast<BYTE>((k * s[3 * p + 2] + rest * d[3 * p + 2] + 0x800000u) >> 24);
    }
}

#if defined(TEV_AVX2_DISPATCH)
__attribute__((target("avx2"))) inline __m256i Load8Bytes(const BYTE* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Eight pixels at a time, one 32-bit lane per colour byte, each lane given
// its pixel's k by a permute. k s + (2^24 - k) d + 2^23 stays below 2^32, so
// it equals (d << 24) + k (s - d) + 2^23 taken modulo 2^32: one multiply per
// lane instead of two. Returns the pixels done.
__attribute__((target("avx2"))) int32_t AlphaBlend24Avx2(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels,
                                                         uint32_t j)
{
    const __m256i jv = _mm256_set1_epi32(static_cast<int>(j)), half = _mm256_set1_epi32(0x800000);
    const __m256i spread[3] = {_mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2), _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                               _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)};
    // After the two packs lane 0 holds bytes 0-3 of each third and lane 1
    // bytes 4-7: this puts the thirds back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // At full weight, alpha 255 gives the source byte exactly and alpha 0
    // the destination's: runs of either are copied or left alone.
    const bool fullWeight = j == WeightFactor(256);
    const __m256i opaque = _mm256_set1_epi8(-1);
    int32_t p = 0;
    for (; p + 8 <= pixels; p += 8) {
        BYTE* dp = d + 3 * p;
        const BYTE* sp = s + 3 * p;
        // Thirty-two pixels with no alpha, or all of full alpha, at once:
        // the gaps between a title's letters and their insides.
        while (p + 32 <= pixels) {
            const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p));
            if (_mm256_testz_si256(run, run)) {
                p += 32;
            } else if (fullWeight && _mm256_movemask_epi8(_mm256_cmpeq_epi8(run, opaque)) == -1) {
                std::memcpy(d + 3 * p, s + 3 * p, 96);
                p += 32;
            } else {
                break;
            }
            dp = d + 3 * p;
            sp = s + 3 * p;
        }
        if (p + 8 > pixels)
            break;
        uint64_t alphas;
        std::memcpy(&alphas, a + p, sizeof alphas);
        if (alphas == 0)
            continue;
        if (alphas == ~uint64_t{0} && fullWeight) {
            std::memcpy(dp, sp, 24);
            continue;
        }
        const __m256i k = _mm256_mullo_epi32(Load8Bytes(a + p), jv);
        __m256i r[3];
        for (int i = 0; i < 3; ++i) {
            const __m256i dv = Load8Bytes(dp + 8 * i);
            const __m256i kd = _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(k, spread[i]),
                                                  _mm256_sub_epi32(Load8Bytes(sp + 8 * i), dv));
            r[i] = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(dv, 24), kd), half), 24);
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(r[0], r[1]), _mm256_packus_epi32(r[2], r[2]));
        const __m256i out = _mm256_permutevar8x32_epi32(bytes, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dp + 16), _mm256_extracti128_si256(out, 1));
    }
    return p;
}

// At full weight (j = 65793) the mix of a byte equals the rounded division
// of S = a s + (255 - a) d by 255, (x + (x >> 8)) >> 8 with x = S + 128,
// found equal for every a, s and d: x stays below 2^16, and the high half
// of 257 x, (256 x + x) >> 16, is the same floor. S comes from one
// multiply-add of byte pairs: with the colours moved down by 128 into
// signed bytes, a (s - 128) + (255 - a)(d - 128) = S - 32640 lies within
// 16 signed bits, and adding 32768 to it (flipping its top bit) gives x.
// Colour bytes with their pixels' alphas; the pairs are made and the words
// packed back within each 128-bit half, so the bytes keep their order.
__attribute__((target("avx2"))) inline __m256i BlendFullBytes(__m256i alphas, __m256i source, __m256i destination)
{
    const __m256i down = _mm256_set1_epi8(-128), top = _mm256_set1_epi16(-32768), by257 = _mm256_set1_epi16(257);
    const __m256i rest = _mm256_xor_si256(alphas, _mm256_set1_epi8(-1)); // 255 - a
    const __m256i s = _mm256_xor_si256(source, down), d = _mm256_xor_si256(destination, down);
    const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(alphas, rest), _mm256_unpacklo_epi8(s, d));
    const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(alphas, rest), _mm256_unpackhi_epi8(s, d));
    return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_xor_si256(low, top), by257),
                               _mm256_mulhi_epu16(_mm256_xor_si256(high, top), by257));
}
// The same over sixteen bytes: each 128-bit half is mixed on its own.
__attribute__((target("avx2"))) inline __m128i BlendFullBytes(__m128i alphas, __m128i source, __m128i destination)
{
    return _mm256_castsi256_si128(BlendFullBytes(_mm256_castsi128_si256(alphas), _mm256_castsi128_si256(source),
                                                 _mm256_castsi128_si256(destination)));
}

// Sixteen pixels in two parts: colour bytes 0-31 (pixels 0-10) with the
// block's alphas in both halves, bytes 32-47 (pixels 10-15).
__attribute__((target("avx2"))) inline void BlendFull16(BYTE* d, __m256i sourceFirst, __m128i sourceLast,
                                                        __m128i alphas)
{
    // Each colour byte's pixel, within the alphas of its 128-bit half.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8,
                                            8, 8, 9, 9, 9, 10, 10);
    const __m128i spreadLast = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const __m256i first = BlendFullBytes(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(alphas), spread), sourceFirst,
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)));
    const __m128i last = BlendFullBytes(_mm_shuffle_epi8(alphas, spreadLast), sourceLast,
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 32)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), last);
}

// Sixteen pixels a step; runs of no alpha are left and runs of full alpha
// copied. Returns the pixels done.
__attribute__((target("avx2"))) int32_t AlphaBlend24FullAvx2(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels)
{
    int32_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        BYTE* dp = d + 3 * p;
        const BYTE* sp = s + 3 * p;
        const __m128i alphas = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + p));
        if (_mm_testz_si128(alphas, alphas))
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, _mm_set1_epi8(-1))) == 0xFFFF) {
            std::memcpy(dp, sp, 48);
            continue;
        }
        BlendFull16(dp, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 32)), alphas);
    }
    return p;
}

// The colour bytes of thirty-two pixels of one colour, in three vectors.
__attribute__((target("avx2"))) inline void PlainColourBytes(const BYTE* colour, __m256i bytes[3])
{
    const __m256i three = _mm256_broadcastsi128_si256(_mm_cvtsi32_si128(colour[0] | colour[1] << 8 | colour[2] << 16));
    // Byte i of vector k is colour byte (32 k + i) mod 3.
    bytes[0] = _mm256_shuffle_epi8(three, _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1,
                                                           2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1));
    bytes[1] = _mm256_shuffle_epi8(three, _mm256_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                                           1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0));
    bytes[2] = _mm256_shuffle_epi8(three, _mm256_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
                                                           0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2));
}

// Vector i of thirty-two pixels' colour bytes: read, or of one colour.
__attribute__((target("avx2"))) inline __m256i SourceBytes(const BYTE* s, const __m256i* plain, int i)
{
    return plain ? plain[i] : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * i));
}

// Thirty-two pixels a step, every one mixed: the run is known to hold alpha
// throughout. Three whole vectors of colour bytes, each with the sixteen
// alphas that cover its two halves; with `plain` (PlainColourBytes) the
// source's colour bytes are not read. Returns the pixels done.
__attribute__((target("avx2"))) int32_t AlphaBlend24FullRunAvx2(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels,
                                                                const __m256i* plain)
{
    // Colour bytes 0-31 take alphas 0-15, bytes 32-63 alphas 10-25 and
    // bytes 64-95 alphas 16-31; each byte's pixel within them.
    const __m256i spread[3] = {_mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7,
                                                8, 8, 8, 9, 9, 9, 10, 10),
                               _mm256_setr_epi8(0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8,
                                                8, 9, 9, 9, 10, 10, 10, 11),
                               _mm256_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12,
                                                12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    constexpr int32_t alphaAt[3] = {0, 10, 16};
    int32_t p = 0;
    for (; p + 32 <= pixels; p += 32) {
        BYTE* dp = d + 3 * p;
        const BYTE* sp = s + 3 * p;
        for (int i = 0; i < 3; ++i) {
            const __m128i alphas = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + p + alphaAt[i]));
            const __m256i mixed = BlendFullBytes(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(alphas), spread[i]),
                                                 SourceBytes(sp, plain, i),
                                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp + 32 * i)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp + 32 * i), mixed);
        }
    }
    if (p + 16 <= pixels) {
        const BYTE* sp = s + 3 * p;
        BlendFull16(d + 3 * p, SourceBytes(sp, plain, 0),
                    plain ? _mm256_castsi256_si128(plain[1])
                          : _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 32)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + p)));
        p += 16;
    }
    return p;
}

// Thirty-two pixels of one colour a step (PlainColourBytes). Returns the
// pixels done.
__attribute__((target("avx2"))) int32_t FillPlain24Avx2(BYTE* d, int32_t pixels, const __m256i* plain)
{
    int32_t p = 0;
    for (; p + 32 <= pixels; p += 32)
        for (int i = 0; i < 3; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 3 * p + 32 * i), plain[i]);
    return p;
}

// A run of the rows' runs at full weight: copied or mixed, from the
// source's bytes or from the run's one colour.
__attribute__((target("avx2"))) int32_t MixRunFullAvx2(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels,
                                                       const AlphaRun& run)
{
    __m256i plain[3];
    if (run.plain)
        PlainColourBytes(run.colour, plain);
    if (run.opaque) {
        const int32_t done = run.plain ? FillPlain24Avx2(d, pixels, plain) : 0;
        std::memcpy(d + 3 * done, s + 3 * done, 3 * size_t(pixels - done));
        return pixels;
    }
    return AlphaBlend24FullRunAvx2(d, s, a, pixels, run.plain ? plain : nullptr);
}

inline const BYTE* VectorSource(const BYTE* s, const BYTE* colours, const AlphaVector& v)
{
    return v.colour == AlphaVector::kNoColour ? s + v.byte : colours + 32 * size_t(v.colour);
}

__attribute__((target("avx2"))) void MixVectorsAvx2(BYTE* d, const BYTE* s, const AlphaVector* vectors,
                                                    const AlphaVectorBytes* alphas, size_t count, const BYTE* colours)
{
    for (size_t i = 0; i < count; ++i) {
        BYTE* dp = d + vectors[i].byte;
        const __m256i mixed = BlendFullBytes(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(alphas[i].alpha)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(VectorSource(s, colours, vectors[i]))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), mixed);
    }
}

// Only moves bytes, so it holds no vector arithmetic the clone check looks for.
__attribute__((target("avx2"))) void CopyVectorsOf32Bytes(BYTE* d, const BYTE* s, const AlphaVector* vectors,
                                                          size_t count, const BYTE* colours)
{
    for (size_t i = 0; i < count; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + vectors[i].byte),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(VectorSource(s, colours, vectors[i]))));
}

// The vectors of `rows` rows from row `row` up, the pointers stepping as
// VectorAlphaBlend24Rows steps them.
__attribute__((target("avx2"))) void MixVectorRowsAvx2(BYTE* d, ptrdiff_t dStep, const BYTE* s, ptrdiff_t sStep,
                                                       const AlphaRowRuns& runs, int32_t row, int32_t rows)
{
    const AlphaVector *mixed = runs.mixed.data(), *copied = runs.copied.data();
    const AlphaVectorBytes* alphas = runs.mixedAlphas.data();
    const uint32_t *mixedFirst = runs.mixedFirst.data(), *copiedFirst = runs.copiedFirst.data();
    const BYTE* colours = runs.colours.data();
    for (int32_t k = 0; k < rows; ++k, --row, d += dStep, s += sStep) {
        const uint32_t mixedFrom = mixedFirst[row], copiedFrom = copiedFirst[row];
        MixVectorsAvx2(d, s, mixed + mixedFrom, alphas + mixedFrom, mixedFirst[row + 1] - mixedFrom, colours);
        CopyVectorsOf32Bytes(d, s, copied + copiedFrom, copiedFirst[row + 1] - copiedFrom, colours);
    }
}
#endif

} // namespace

namespace {
#if defined(TEV_AVX2_DISPATCH)
// The zero bytes at the two ends of [from, to), thirty-two at a time.
__attribute__((target("avx2"))) void ZeroEnds32(const BYTE* a, int32_t* from, int32_t* to)
{
    for (; *from + 32 <= *to; *from += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + *from));
        if (!_mm256_testz_si256(v, v))
            break;
    }
    for (; *to - 32 >= *from; *to -= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + *to - 32));
        if (!_mm256_testz_si256(v, v))
            break;
    }
}
#endif
} // namespace

void OpaqueSpan(const BYTE* a, int32_t pixels, int32_t* first, int32_t* end)
{
    auto zeroWord = [a](int32_t at) {
        uint64_t word;
        std::memcpy(&word, a + at, sizeof word);
        return word == 0;
    };
    int32_t from = 0, to = pixels;
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        ZeroEnds32(a, &from, &to);
#endif
    while (from + 8 <= to && zeroWord(from))
        from += 8;
    while (from < to && a[from] == 0)
        ++from;
    while (to - 8 >= from && zeroWord(to - 8))
        to -= 8;
    while (to > from && a[to - 1] == 0)
        --to;
    *first = from;
    *end = to;
}

namespace {
constexpr int32_t kAlphaBlock = 16;
// Opaque runs shorter than this are mixed rather than copied.
constexpr int32_t kShortestCopy = 4 * kAlphaBlock;

enum class AlphaBlock { None, Opaque, Mixed };

AlphaBlock ClassifyBlock(const BYTE* a, int32_t pixels)
{
    bool none = true, opaque = true;
    for (int32_t p = 0; p < pixels; ++p) {
        none = none && a[p] == 0;
        opaque = opaque && a[p] == 255;
    }
    return none ? AlphaBlock::None : opaque ? AlphaBlock::Opaque : AlphaBlock::Mixed;
}
// Whether the run's pixels with alpha are all of one colour.
void FindPlainColour(const BYTE* alpha, const BYTE* colours, AlphaRun* run)
{
    const BYTE* seen = nullptr;
    for (int32_t x = run->first; x < run->end; ++x) {
        if (alpha[x] == 0)
            continue;
        const BYTE* c = colours + 3 * x;
        if (!seen)
            seen = c;
        else if (std::memcmp(c, seen, 3) != 0)
            return;
    }
    if (!seen)
        return;
    run->plain = true;
    std::memcpy(run->colour, seen, 3);
}
} // namespace

namespace {
// The colours' bytes as PlainColourBytes lays them out: byte i of vector k
// is colour byte (32 k + i) mod 3.
uint16_t ColourIndex(const BYTE* colour, std::vector<uint32_t>* known, std::vector<BYTE>* bytes)
{
    const uint32_t key = colour[0] | colour[1] << 8 | colour[2] << 16;
    for (size_t i = 0; i < known->size(); ++i)
        if ((*known)[i] == key)
            return static_cast<uint16_t>(i);
    if (3 * known->size() + 3 >= AlphaVector::kNoColour)
        return AlphaVector::kNoColour;
    known->push_back(key);
    for (int i = 0; i < 96; ++i)
        bytes->push_back(colour[i % 3]);
    return static_cast<uint16_t>(known->size() - 1);
}

void FindAlphaVectors(const BITMAPINFOHEADER* alpha, const BYTE* bits, const BITMAPINFOHEADER* colour,
                      const BYTE* colourBits, AlphaRowRuns* found)
{
    const int32_t groups = alpha->biWidth / 32, height = DibHeight(alpha);
    // A vector's place is kept in 16 bits.
    if (groups == 0 || 96 * groups > 0xFFFF)
        return;
    found->vectorPixels = 32 * groups;
    found->mixedFirst.reserve(size_t(height) + 1);
    found->copiedFirst.reserve(size_t(height) + 1);
    std::vector<uint32_t> known;
    for (int32_t y = 0; y < height; ++y) {
        found->mixedFirst.push_back(static_cast<uint32_t>(found->mixed.size()));
        found->copiedFirst.push_back(static_cast<uint32_t>(found->copied.size()));
        const BYTE* row = DibRowAddress(alpha, bits, y);
        const BYTE* colours = colour && row ? DibRowAddress(colour, colourBits, y) : nullptr;
        for (uint32_t v = 0; row && v < 3u * uint32_t(groups); ++v) {
            // The pixels whose bytes the vector holds.
            const int32_t first = static_cast<int32_t>(32 * v / 3), last = static_cast<int32_t>((32 * v + 31) / 3);
            bool none = true, opaque = true, plain = colours != nullptr;
            const BYTE* seen = nullptr;
            for (int32_t x = first; x <= last; ++x) {
                none = none && row[x] == 0;
                opaque = opaque && row[x] == 255;
                if (row[x] && plain) {
                    plain = !seen || std::memcmp(seen, colours + 3 * x, 3) == 0;
                    seen = colours + 3 * x;
                }
            }
            if (none)
                continue;
            AlphaVector vector;
            vector.byte = static_cast<uint16_t>(32 * v);
            const uint16_t colourAt = plain ? ColourIndex(seen, &known, &found->colours) : AlphaVector::kNoColour;
            if (colourAt != AlphaVector::kNoColour)
                vector.colour = static_cast<uint16_t>(3 * colourAt + v % 3);
            if (opaque) {
                found->copied.push_back(vector);
                continue;
            }
            found->mixed.push_back(vector);
            AlphaVectorBytes& alphas = found->mixedAlphas.emplace_back();
            for (uint32_t i = 0; i < 32; ++i)
                alphas.alpha[i] = row[(32 * v + i) / 3];
        }
    }
    found->mixedFirst.push_back(static_cast<uint32_t>(found->mixed.size()));
    found->copiedFirst.push_back(static_cast<uint32_t>(found->copied.size()));
}
} // namespace

AlphaRowRuns FindAlphaRowRuns(const BITMAPINFOHEADER* alpha, const BYTE* bits, const BITMAPINFOHEADER* colour,
                              const BYTE* colourBits)
{
    AlphaRowRuns found;
    if (!alpha || !bits || alpha->biBitCount != 8 || alpha->biWidth <= 0)
        return found;
    const int32_t width = alpha->biWidth, height = DibHeight(alpha);
    if (!colour || !colourBits || colour->biBitCount != 24 || colour->biWidth != width || DibHeight(colour) != height)
        colour = nullptr;
    found.rowFirst.reserve(size_t(height) + 1);
    std::vector<AlphaRun> blocks;
    for (int32_t y = 0; y < height; ++y) {
        found.rowFirst.push_back(static_cast<uint32_t>(found.runs.size()));
        const BYTE* row = DibRowAddress(alpha, bits, y);
        // The row's blocks with alpha, neighbours of one kind joined.
        blocks.clear();
        for (int32_t x = 0; row && x < width; x += kAlphaBlock) {
            const int32_t end = std::min(x + kAlphaBlock, width);
            const AlphaBlock kind = ClassifyBlock(row + x, end - x);
            if (kind == AlphaBlock::None)
                continue;
            const bool opaque = kind == AlphaBlock::Opaque;
            if (!blocks.empty() && blocks.back().end == x && blocks.back().opaque == opaque)
                blocks.back().end = end;
            else
                blocks.push_back(AlphaRun{x, end, opaque});
        }
        // Mixing a pixel of alpha 0 or 255 at full weight gives what leaving
        // or copying it gives, and a run costs a branch and a tail: short
        // opaque runs are mixed, and mixed runs take in a single empty block
        // between them.
        const size_t rowStart = found.runs.size();
        for (AlphaRun run : blocks) {
            if (run.opaque && run.end - run.first < kShortestCopy)
                run.opaque = false;
            AlphaRun* last = found.runs.size() > rowStart ? &found.runs.back() : nullptr;
            if (last && !run.opaque && !last->opaque && run.first - last->end <= kAlphaBlock)
                last->end = run.end;
            else
                found.runs.push_back(run);
        }
        if (const BYTE* colours = colour && row ? DibRowAddress(colour, colourBits, y) : nullptr)
            for (size_t r = rowStart; r < found.runs.size(); ++r)
                FindPlainColour(row, colours, &found.runs[r]);
    }
    found.rowFirst.push_back(static_cast<uint32_t>(found.runs.size()));
    FindAlphaVectors(alpha, bits, colour, colourBits, &found);
    return found;
}

void VectorAlphaBlend24Runs(BYTE* d, const BYTE* s, const BYTE* a, const AlphaRun* runs, size_t count, int32_t column,
                            int32_t pixels, uint32_t weight)
{
    if (count == 0)
        return;
    // Below full weight every pixel is mixed: one span over the runs.
    if (WeightFactor(weight) != WeightFactor(256)) {
        VectorAlphaBlend24Span(d, s, a, std::clamp(runs[0].first - column, 0, pixels),
                               std::clamp(runs[count - 1].end - column, 0, pixels), weight);
        return;
    }
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#else
    constexpr bool avx2 = false;
#endif
    for (size_t r = 0; r < count; ++r) {
        const int32_t first = std::max(runs[r].first - column, 0), end = std::min(runs[r].end - column, pixels);
        if (end <= first)
            continue;
        BYTE* dp = d + 3 * first;
        const BYTE* sp = s + 3 * first;
        int32_t done = 0;
#if defined(TEV_AVX2_DISPATCH)
        if (avx2)
            done = MixRunFullAvx2(dp, sp, a + first, end - first, runs[r]);
#endif
        // Alpha 255 at full weight gives the source byte exactly.
        if (runs[r].opaque && done == 0) {
            std::memcpy(dp, sp, 3 * size_t(end - first));
            continue;
        }
        AlphaBlendPixels24(dp, sp, a + first, done, end - first, WeightFactor(256));
    }
    (void)avx2;
}

void VectorAlphaBlend24Rows(BYTE* d, ptrdiff_t dStep, const BYTE* s, ptrdiff_t sStep, const BYTE* a, ptrdiff_t aStep,
                            const AlphaRowRuns& runs, int32_t row, int32_t rows, int32_t pixels)
{
    const auto runsOf = [&runs](int32_t y) { return runs.runs.data() + runs.rowFirst[size_t(y)]; };
    const auto runCount = [&runs](int32_t y) { return runs.rowFirst[size_t(y) + 1] - runs.rowFirst[size_t(y)]; };
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const int32_t covered = runs.vectorPixels;
    if (avx2 && covered > 0 && covered <= pixels && runs.mixedFirst.size() == runs.rowFirst.size()) {
        MixVectorRowsAvx2(d, dStep, s, sStep, runs, row, rows);
        for (int32_t k = 0; k < rows; ++k, --row, d += dStep, s += sStep, a += aStep) {
            // The pixels past the vectors.
            if (const uint32_t count = runCount(row); count && runsOf(row)[count - 1].end > covered)
                VectorAlphaBlend24Runs(d + 3 * covered, s + 3 * covered, a + covered, runsOf(row), count, covered,
                                       pixels - covered, 256);
        }
        return;
    }
#endif
    for (int32_t k = 0; k < rows; ++k, --row, d += dStep, s += sStep, a += aStep)
        VectorAlphaBlend24Runs(d, s, a, runsOf(row), runCount(row), 0, pixels, 256);
}

void VectorAlphaBlend24Span(BYTE* d, const BYTE* s, const BYTE* a, int32_t first, int32_t end, uint32_t weight)
{
    if (end <= first)
        return;
    const uint32_t j = WeightFactor(weight);
    d += 3 * first;
    s += 3 * first;
    a += first;
    const int32_t pixels = end - first;
    int32_t done = 0;
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        if (j == WeightFactor(256))
            done = AlphaBlend24FullAvx2(d, s, a, pixels);
        done += AlphaBlend24Avx2(d + 3 * done, s + 3 * done, a + done, pixels - done, j);
    }
#endif
    AlphaBlendPixels24(d, s, a, done, pixels, j);
}

void VectorAlphaBlend24(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels, uint32_t weight)
{
    // No alpha keeps the destination exactly: d = (2^24 d + 2^23) >> 24.
    // The transparent ends of a row (a title's or a picture's surroundings)
    // are left alone.
    int32_t first = 0, end = 0;
    OpaqueSpan(a, pixels, &first, &end);
    VectorAlphaBlend24Span(d, s, a, first, end, weight);
}

void ScalarAlphaBlendPremultiplied24(BYTE* d, const BYTE* s, const BYTE* a, int32_t pixels, uint32_t weight)
{
    const uint32_t c = WeightFactor(weight);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t e = 0x1000000u - c * a[p];
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t sum = s[3 * p + ch] + ((d[3 * p + ch] * e) >> 24);
            d[3 * p + ch] = static_cast<BYTE>(sum > 255 ? 255 : sum);
        }
    }
}

TEV_VECTOR_CLONES
void VectorAlphaBlendPremultiplied24(BYTE* __restrict d, const BYTE* __restrict s, const BYTE* __restrict a,
                                     int32_t pixels, uint32_t weight)
{
    const uint32_t c = WeightFactor(weight);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t e = 0x1000000u - c * a[p];
        d[3 * p] = static_cast<BYTE>(std::min(s[3 * p] + ((d[3 * p] * e) >> 24), 255u));
        d[3 * p + 1] = static_cast<BYTE>(std::min(s[3 * p + 1] + ((d[3 * p + 1] * e) >> 24), 255u));
        d[3 * p + 2] = static_cast<BYTE>(std::min(s[3 * p + 2] + ((d[3 * p + 2] * e) >> 24), 255u));
    }
}

void ScalarAddSaturate(BYTE* d, const BYTE* s, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) {
        const int sum = d[i] + s[i];
        d[i] = static_cast<BYTE>(sum > 255 ? 255 : sum);
    }
}

TEV_VECTOR_CLONES
void VectorAddSaturate(BYTE* __restrict d, const BYTE* __restrict s, int32_t bytes)
{
    // Written as a wrapped sum that stops at 255, the form the compiler
    // turns into packed byte instructions.
    for (int32_t i = 0; i < bytes; ++i) {
        const BYTE sum = static_cast<BYTE>(d[i] + s[i]);
        d[i] = sum < d[i] ? BYTE(255) : sum;
    }
}

void ScalarCrossFade(BYTE* d, const BYTE* s, int32_t bytes, uint32_t n, uint32_t sv)
{
    for (int32_t i = 0; i < bytes; ++i)
        d[i] = static_cast<BYTE>((sv * s[i] + n * d[i]) >> 8);
}

TEV_VECTOR_CLONES
void VectorCrossFade(BYTE* __restrict d, const BYTE* __restrict s, int32_t bytes, uint32_t n, uint32_t sv)
{
    // 16-bit lanes suffice: n + sv <= 256 on this road, so a sum is below 2^16.
    const uint16_t n16 = static_cast<uint16_t>(n), s16 = static_cast<uint16_t>(sv);
    if (n + sv <= 256) {
        for (int32_t i = 0; i < bytes; ++i)
            d[i] = static_cast<BYTE>(static_cast<uint16_t>(s16 * s[i] + n16 * d[i]) >> 8);
        return;
    }
    for (int32_t i = 0; i < bytes; ++i)
        d[i] = static_cast<BYTE>((sv * s[i] + n * d[i]) >> 8);
}

void ScalarFade(BYTE* bits, int32_t bytes, uint32_t level, bool roundUp)
{
    const uint32_t bias = roundUp ? 128 : 127;
    for (int32_t i = 0; i < bytes; ++i)
        bits[i] = static_cast<BYTE>((bits[i] * level + bias) >> 8);
}

TEV_VECTOR_CLONES
void VectorFade(BYTE* __restrict bits, int32_t bytes, uint32_t level, bool roundUp)
{
    if (level <= 256) {
        const uint16_t l16 = static_cast<uint16_t>(level), b16 = roundUp ? 128 : 127;
        for (int32_t i = 0; i < bytes; ++i)
            bits[i] = static_cast<BYTE>(static_cast<uint16_t>(bits[i] * l16 + b16) >> 8);
        return;
    }
    ScalarFade(bits, bytes, level, roundUp);
}
