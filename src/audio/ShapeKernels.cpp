#include "audio/ShapeKernels.h"

#include "audio/Vectorise.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

GainRampLaw MakeGainRampLaw(int32_t elements, float levelFrom, float levelTo, float multiplier)
{
    GainRampLaw law;
    const float scale = multiplier * (1.0f / 16384.0f) * (1.0f / 65536.0f);
    law.g = levelFrom * scale;
    law.step = (levelTo * scale - law.g) / static_cast<float>(elements);
    law.elements = elements;
    return law;
}

namespace {

constexpr int32_t kRampChunk = 64;

int32_t ChainedEnd(const GainRampLaw& law) { return law.elements & ~(kRampChunk - 1); }

// The gains of the chunk from value c (a multiple of 64, in a whole chunk).
void ChainGains(const GainRampLaw& law, int32_t c, float* gains)
{
    const float start = law.g + law.step * static_cast<float>(c), s8 = 8.0f * law.step;
    for (int32_t l = 0; l < 8; ++l)
        gains[l] = start + law.step * static_cast<float>(l);
    for (int32_t k = 8; k < kRampChunk; ++k)
        gains[k] = gains[k - 8] + s8;
}

// Gains of values c.. of the line after the whole chunks.
void LineGains(const GainRampLaw& law, int32_t c, float* gains)
{
    for (int32_t k = 0; k < kRampChunk; ++k)
        gains[k] = law.g + law.step * static_cast<float>(c + k);
}

#if defined(TEV_AVX2_DISPATCH)
// One chunk's gains in eight registers of eight values: one add a register.
__attribute__((target("avx2"))) inline void ChainAvx2(__m256 (&gains)[8], const GainRampLaw& law, int32_t c)
{
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 s8 = _mm256_set1_ps(8.0f * law.step);
    gains[0] = _mm256_add_ps(_mm256_set1_ps(law.g + law.step * static_cast<float>(c)),
                             _mm256_mul_ps(_mm256_set1_ps(law.step), lanes));
    for (int j = 1; j < 8; ++j)
        gains[j] = _mm256_add_ps(gains[j - 1], s8);
}

// The same in four registers of sixteen: the upper eight lanes run one add
// ahead of the lower eight, and each register takes two adds.
__attribute__((target("avx512f"))) inline void ChainAvx512(__m512 (&gains)[4], const GainRampLaw& law, int32_t c)
{
    const __m512 lanes = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m512 s8 = _mm512_set1_ps(8.0f * law.step);
    const __m512 first = _mm512_add_ps(_mm512_set1_ps(law.g + law.step * static_cast<float>(c)),
                                       _mm512_mul_ps(_mm512_set1_ps(law.step), lanes));
    gains[0] = _mm512_mask_add_ps(first, 0xFF00, first, s8);
    for (int j = 1; j < 4; ++j)
        gains[j] = _mm512_add_ps(_mm512_add_ps(gains[j - 1], s8), s8);
}

__attribute__((target("avx512f"))) void StoreChainAvx512(const GainRampLaw& law, int32_t c, float* gains)
{
    __m512 g[4];
    ChainAvx512(g, law, c);
    for (int j = 0; j < 4; ++j)
        _mm512_store_ps(gains + 16 * j, g[j]);
}

// One chunk of ScaleByGainRamp, the gains in registers.
__attribute__((target("avx2"))) inline void ScaleChunkAvx2(float* p, const GainRampLaw& law, int32_t c)
{
    __m256 g[8];
    ChainAvx2(g, law, c);
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_ps(p + 8 * j, _mm256_mul_ps(_mm256_loadu_ps(p + 8 * j), g[j]));
}

__attribute__((target("avx512f"))) inline void ScaleChunkAvx512(float* p, const GainRampLaw& law, int32_t c)
{
    __m512 g[4];
    ChainAvx512(g, law, c);
    for (int j = 0; j < 4; ++j)
        _mm512_storeu_ps(p + 16 * j, _mm512_mul_ps(_mm512_loadu_ps(p + 16 * j), g[j]));
}
#endif

// One chunk of ScaleByGainRamp, the plain way.
inline void ScaleChunk(float* p, const GainRampLaw& law, int32_t c)
{
    alignas(64) float gains[kRampChunk];
    ChainGains(law, c, gains);
    for (int32_t k = 0; k < kRampChunk; ++k)
        p[k] *= gains[k];
}

// ScaleByGainRamp's whole chunks, one width's chunk loop inlined; returns
// the values done.
template <void (*Chunk)(float*, const GainRampLaw&, int32_t)>
__attribute__((always_inline)) inline int32_t ScaleChunks(float* p, const GainRampLaw& law)
{
    int32_t i = 0;
    for (; i < ChainedEnd(law); i += kRampChunk)
        Chunk(p + i, law, i);
    return i;
}

using ScaleLoop = int32_t (*)(float*, const GainRampLaw&);

int32_t ScaleBaseline(float* p, const GainRampLaw& law) { return ScaleChunks<ScaleChunk>(p, law); }

#if defined(TEV_AVX2_DISPATCH)
__attribute__((target("avx2"))) int32_t ScaleAvx2(float* p, const GainRampLaw& law)
{
    return ScaleChunks<ScaleChunkAvx2>(p, law);
}

__attribute__((target("avx512f"))) int32_t ScaleAvx512(float* p, const GainRampLaw& law)
{
    return ScaleChunks<ScaleChunkAvx512>(p, law);
}
#endif

ScaleLoop WidestScale()
{
#if defined(TEV_AVX2_DISPATCH)
    if (__builtin_cpu_supports("avx512f"))
        return ScaleAvx512;
    if (__builtin_cpu_supports("avx2"))
        return ScaleAvx2;
#endif
    return ScaleBaseline;
}

} // namespace

float RampGainAt(const GainRampLaw& law, int32_t i)
{
    if (i >= ChainedEnd(law))
        return law.g + law.step * static_cast<float>(i);
    const int32_t c = i & ~(kRampChunk - 1);
    float gain = (law.g + law.step * static_cast<float>(c)) + law.step * static_cast<float>(i & 7);
    for (int32_t j = (i - c) >> 3; j > 0; --j)
        gain += 8.0f * law.step;
    return gain;
}

void ScaleByGainRamp(float* p, const GainRampLaw& law)
{
    static const ScaleLoop scale = WidestScale();
    for (int32_t i = scale(p, law); i < law.elements; ++i)
        p[i] *= law.g + law.step * static_cast<float>(i);
}

QuadraticFadeLaw MakeQuadraticFadeLaw(float a, float b, int shape, int32_t fadeElements, int32_t e)
{
    const float F = static_cast<float>(fadeElements);
    const float g0 = (b - a) / F / 65535.0f;
    const float s = a > b ? static_cast<float>(-shape) : static_cast<float>(shape);
    const float h = g0 * (s + 100.0f) * 0.01f;
    const float l = 2.0f * (g0 - h) / F;
    const float ef = static_cast<float>(e);
    // The running sums in closed form (gain + i step + l i (i - 1) / 2): no
    // chain from one value to the next, so the loops over it vectorise.
    QuadraticFadeLaw law;
    law.gain = a / 65535.0f + ef * (h + 0.5f * ef * l);
    law.step = h + ef * l;
    law.halfL = 0.5f * l;
    return law;
}

namespace {

template <int Lanes>
struct FloatLanes {
    typedef float type __attribute__((vector_size(4 * Lanes)));
};

constexpr int kFadeChains = 4;
// The first positions of the fade's chains, for the widest vectors.
constexpr auto kFadePositions = [] {
    std::array<float, 16 * kFadeChains> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(i);
    return a;
}();

// The fade's values Lanes at a time, in four independent chains: one chain
// would wait on its own adds, four keep both multiply units busy. The
// positions step as floats, exact integers below 2^24, so every value gets
// the numbers of QuadraticFadeAt(law, i). Returns the values done.
template <int Lanes>
__attribute__((always_inline)) inline int32_t FadeChains(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    using V = typename FloatLanes<Lanes>::type;
    constexpr int kStep = kFadeChains * Lanes;
    // Subtracting zero keeps a negative zero, where adding one would not.
    const V gain = law.gain - V{}, step = law.step - V{}, halfL = law.halfL - V{};
    V x[kFadeChains];
    __builtin_memcpy(x, kFadePositions.data(), sizeof x);
    int32_t i = 0;
    for (; i + kStep <= elements; i += kStep) {
        for (int c = 0; c < kFadeChains; ++c) {
            V v;
            __builtin_memcpy(&v, p + i + c * Lanes, sizeof v);
            v *= gain + x[c] * step + halfL * x[c] * (x[c] - 1.0f);
            __builtin_memcpy(p + i + c * Lanes, &v, sizeof v);
            x[c] += static_cast<float>(kStep);
        }
    }
    return i;
}

using FadeLoop = int32_t (*)(float*, int32_t, const QuadraticFadeLaw&);

int32_t FadeBaseline(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    return FadeChains<4>(p, elements, law);
}

#if defined(TEV_AVX2_DISPATCH)
__attribute__((target("avx2"))) int32_t FadeAvx2(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    return FadeChains<8>(p, elements, law);
}

__attribute__((target("avx512f"))) int32_t FadeAvx512(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    return FadeChains<16>(p, elements, law);
}
#endif

FadeLoop WidestFade()
{
#if defined(TEV_AVX2_DISPATCH)
    if (__builtin_cpu_supports("avx512f"))
        return FadeAvx512;
    if (__builtin_cpu_supports("avx2"))
        return FadeAvx2;
#endif
    return FadeBaseline;
}

} // namespace

void ScaleByQuadraticFade(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    static const FadeLoop fade = WidestFade();
    int32_t i = elements <= (1 << 24) ? fade(p, elements, law) : 0;
    for (; i < elements; ++i)
        p[i] *= QuadraticFadeAt(law, static_cast<float>(i));
}

namespace {

// Which laws act, as template flags: every combination gets its own loop
// without a branch or a multiply that does nothing (the multiplies, not the
// memory, bound these loops).
enum ShapeFlags : unsigned {
    kRamp = 1,
    kLevel = 2,
    kFade = 4,
    kFixed = 8,
    kWeigh = 16,
    kStore = 32,
    kAllShapeFlags = 64,
};

// Every value through the laws in the order the separate kernels run, the
// ramp's gains read from rampGains[k]. The other gains come from their
// value's position, with no sum running from one value to the next, so the
// compiler vectorises the loop and every width gives the same numbers.
// l is a copy the stores cannot reach, so the loop neither reloads the laws
// nor checks the target against them.
template <unsigned F>
__attribute__((always_inline)) inline void ShapeValues(const int16_t* __restrict source, float* __restrict target,
                                                       int32_t first, int32_t count, const RegionGainLaws& l,
                                                       const float* __restrict rampGains)
{
    // In registers, so that the choice of side below is a select of values
    // (the arithmetic is not speculated; a branch would keep the loop scalar).
    const float left = l.left, leftStep = l.leftStep, right = l.right, rightStep = l.rightStep;
    const int32_t fade = first - l.fadeOrigin, weigh = first - l.weighOrigin;
    for (int32_t k = 0; k < count; ++k) {
        float v = static_cast<float>(source[k]) * (1.0f / 32768.0f);
        if constexpr (F & kRamp)
            v *= rampGains[k];
        if constexpr (F & kLevel)
            v *= l.level;
        if constexpr (F & kFade)
            v *= QuadraticFadeAt(l.fadeLaw, static_cast<float>(fade + k));
        if constexpr (F & kFixed)
            v *= l.fixedGain;
        if constexpr (F & kWeigh) {
            const float w = static_cast<float>((weigh + k) >> 1);
            const bool odd = (first + k) & 1; // the right side
            v *= (odd ? right : left) + (odd ? rightStep : leftStep) * w;
        }
        if constexpr (F & kStore)
            target[k] = v;
        else
            target[k] += v;
    }
}

using ChainLoop = void (*)(const GainRampLaw&, int32_t, float*);

// Gains made ahead of the values: eight chunks, so that the chunks' chains
// overlap and the value loop runs long.
constexpr int32_t kRampSpan = 8 * kRampChunk;

// The values a span of the ramp at a time: its gains made chunk by chunk by
// Chain (the width's own adds, stored as that width loads them), then the
// values.
template <unsigned F, ChainLoop Chain>
__attribute__((always_inline)) inline void ShapeChunks(const int16_t* source, float* target, int32_t first,
                                                       int32_t count, const RegionGainLaws& laws)
{
    const RegionGainLaws l = laws;
    if constexpr (!(F & kRamp)) {
        ShapeValues<F>(source, target, first, count, l, nullptr);
    } else {
        alignas(64) float gains[kRampSpan];
        for (int32_t k = 0, i = first - l.rampOrigin; k < count;) {
            const int32_t c = i & ~(kRampChunk - 1);
            const int32_t n = std::min(c + kRampSpan - i, count - k);
            for (int32_t d = c; d < i + n; d += kRampChunk) {
                if (d < ChainedEnd(l.ramp))
                    Chain(l.ramp, d, gains + (d - c));
                else
                    LineGains(l.ramp, d, gains + (d - c));
            }
            ShapeValues<F>(source + k, target + k, first + k, n, l, gains + (i - c));
            k += n;
            i += n;
        }
    }
}

using ShapeLoop = void (*)(const int16_t*, float*, int32_t, int32_t, const RegionGainLaws&);

// The loop built for the baseline and for AVX-512.
template <unsigned F>
void ShapeBaseline(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws)
{
    ShapeChunks<F, ChainGains>(source, target, first, count, laws);
}

#if defined(TEV_AVX2_DISPATCH)
// The AVX2 pass is written by hand: the ramp's gains stay in registers
// (GCC's loop over ShapeValues reads them from the table and widens the
// source with extra shuffles), and the weighing is one multiply-add of
// left-right pairs. The same operations in the same order as ShapeValues.
struct Avx2Laws {
    __m256 level, fixed, weigh, weighStep;
    __m256 fadeGain, fadeStep, fadeHalfL;
    __m256 g, s, s8;
};

__attribute__((target("avx2"))) inline Avx2Laws MakeAvx2Laws(const RegionGainLaws& laws, int32_t first)
{
    Avx2Laws c;
    c.level = _mm256_set1_ps(laws.level);
    c.fixed = _mm256_set1_ps(laws.fixedGain);
    // Elements start even here or odd: the left-right pattern follows.
    const bool odd = first & 1;
    const float l = odd ? laws.right : laws.left, r = odd ? laws.left : laws.right;
    const float ls = odd ? laws.rightStep : laws.leftStep, rs = odd ? laws.leftStep : laws.rightStep;
    c.weigh = _mm256_setr_ps(l, r, l, r, l, r, l, r);
    c.weighStep = _mm256_setr_ps(ls, rs, ls, rs, ls, rs, ls, rs);
    c.fadeGain = _mm256_set1_ps(laws.fadeLaw.gain);
    c.fadeStep = _mm256_set1_ps(laws.fadeLaw.step);
    c.fadeHalfL = _mm256_set1_ps(laws.fadeLaw.halfL);
    c.g = _mm256_set1_ps(laws.ramp.g);
    c.s = _mm256_set1_ps(laws.ramp.step);
    c.s8 = _mm256_set1_ps(8.0f * laws.ramp.step);
    return c;
}

// Eight values through the laws; gain is the ramp's (kRamp), x the fade
// positions of the eight and w their weighing frames, as integers, stepped
// on to the next eight.
template <unsigned F>
__attribute__((target("avx2"), always_inline)) inline void Shape8(const int16_t* source, float* target,
                                                                  const Avx2Laws& c, __m256 gain, __m256i& x,
                                                                  __m256i& w)
{
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw)), _mm256_set1_ps(1.0f / 32768.0f));
    if constexpr (F & kRamp)
        v = _mm256_mul_ps(v, gain);
    if constexpr (F & kLevel)
        v = _mm256_mul_ps(v, c.level);
    if constexpr (F & kFade) {
        const __m256 xf = _mm256_cvtepi32_ps(x);
        const __m256 g = _mm256_add_ps(
            _mm256_add_ps(c.fadeGain, _mm256_mul_ps(xf, c.fadeStep)),
            _mm256_mul_ps(_mm256_mul_ps(c.fadeHalfL, xf), _mm256_sub_ps(xf, _mm256_set1_ps(1.0f))));
        v = _mm256_mul_ps(v, g);
    }
    if constexpr (F & kFixed)
        v = _mm256_mul_ps(v, c.fixed);
    if constexpr (F & kWeigh)
        v = _mm256_mul_ps(v, _mm256_add_ps(c.weigh, _mm256_mul_ps(c.weighStep, _mm256_cvtepi32_ps(w))));
    if constexpr (!(F & kStore))
        v = _mm256_add_ps(_mm256_loadu_ps(target), v);
    _mm256_storeu_ps(target, v);
    x = _mm256_add_epi32(x, _mm256_set1_epi32(8));
    w = _mm256_add_epi32(w, _mm256_set1_epi32(4));
}

// Eight values a step; count is a multiple of eight and, with a ramp,
// first is eight-aligned to the ramp's start. A whole chunk takes its eight
// chained gains at once (ChainAvx2); a chunk cut by the region makes the
// same adds one step at a time; after the whole chunks the line. Positions
// step as integers, so no float sum runs from one step to the next.
template <unsigned F>
__attribute__((target("avx2"), always_inline)) inline void ShapeEightsAvx2(const int16_t* source, float* target,
                                                                           int32_t first, int32_t count,
                                                                           const RegionGainLaws& laws)
{
    const Avx2Laws c = MakeAvx2Laws(laws, first);
    const GainRampLaw ramp = laws.ramp;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(first - laws.fadeOrigin), lanes);
    // Weighing frames: (element - origin) / 2 per lane, four more each step.
    __m256i w = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(first - laws.weighOrigin), lanes), 1);
    int32_t k = 0;
    if constexpr (F & kRamp) {
        int32_t i = first - laws.rampOrigin;
        const int32_t chainedEnd = std::min(ChainedEnd(ramp), i + count);
        while (i < chainedEnd) {
            const int32_t chunk = i & ~(kRampChunk - 1);
            const int32_t chunkEnd = std::min(chunk + kRampChunk, chainedEnd);
            if (i == chunk && chunkEnd - i == kRampChunk) {
                __m256 g[8];
                ChainAvx2(g, ramp, chunk);
                for (int j = 0; j < 8; ++j, k += 8)
                    Shape8<F>(source + k, target + k, c, g[j], x, w);
                i += kRampChunk;
                continue;
            }
            __m256 gain = _mm256_add_ps(_mm256_set1_ps(ramp.g + ramp.step * static_cast<float>(chunk)),
                                        _mm256_mul_ps(c.s, _mm256_cvtepi32_ps(lanes)));
            for (int32_t j = (i - chunk) >> 3; j > 0; --j)
                gain = _mm256_add_ps(gain, c.s8);
            for (; i < chunkEnd; i += 8, k += 8) {
                Shape8<F>(source + k, target + k, c, gain, x, w);
                gain = _mm256_add_ps(gain, c.s8);
            }
        }
        __m256i line = _mm256_add_epi32(_mm256_set1_epi32(i), lanes);
        for (; k < count; k += 8) {
            Shape8<F>(source + k, target + k, c, _mm256_add_ps(c.g, _mm256_mul_ps(c.s, _mm256_cvtepi32_ps(line))), x,
                      w);
            line = _mm256_add_epi32(line, eight);
        }
    } else {
        for (; k < count; k += 8)
            Shape8<F>(source + k, target + k, c, c.level, x, w);
    }
}

// Single values up to the ramp's eight-grid and after the last eight take
// the baseline loop (the same numbers).
template <unsigned F>
__attribute__((target("avx2"))) void ShapeAvx2(const int16_t* source, float* target, int32_t first, int32_t count,
                                               const RegionGainLaws& laws)
{
    int32_t head = 0;
    if constexpr (F & kRamp)
        head = std::min((8 - ((first - laws.rampOrigin) & 7)) & 7, count);
    const int32_t body = (count - head) & ~7, rest = head + body;
    ShapeBaseline<F>(source, target, first, head, laws);
    ShapeEightsAvx2<F>(source + head, target + head, first + head, body, laws);
    ShapeBaseline<F>(source + rest, target + rest, first + rest, count - rest, laws);
}

template <unsigned F>
__attribute__((target("arch=x86-64-v4"))) void ShapeAvx512(const int16_t* source, float* target, int32_t first,
                                                           int32_t count, const RegionGainLaws& laws)
{
    ShapeChunks<F, StoreChainAvx512>(source, target, first, count, laws);
}
#endif

template <unsigned... F>
std::array<ShapeLoop, sizeof...(F)> ShapeLoops(std::integer_sequence<unsigned, F...>)
{
#if defined(TEV_AVX2_DISPATCH)
    if (__builtin_cpu_supports("x86-64-v4"))
        return {&ShapeAvx512<F>...};
    if (__builtin_cpu_supports("avx2"))
        return {&ShapeAvx2<F>...};
#endif
    return {&ShapeBaseline<F>...};
}

} // namespace

bool FusedShapingAvailable()
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void ShapeStereo16Into(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws)
{
    if (count <= 0)
        return;
    static const auto loops = ShapeLoops(std::make_integer_sequence<unsigned, kAllShapeFlags>{});
    using Volume = RegionGainLaws::Volume;
    const unsigned flags = (laws.volume == Volume::Ramp ? kRamp : 0u) | (laws.volume == Volume::Level ? kLevel : 0u) |
                           (laws.fade ? kFade : 0u) | (laws.fixed ? kFixed : 0u) | (laws.weighed ? kWeigh : 0u) |
                           (laws.store ? kStore : 0u);
    loops[flags](source, target, first, count, laws);
}
