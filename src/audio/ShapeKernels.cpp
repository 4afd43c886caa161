#include "audio/ShapeKernels.h"

#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

// The vector helpers below are always inlined into functions built for
// their width, so no vector ever crosses a call: the ABI notes do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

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

// Vectors of L floats, 32-bit and 16-bit integers (GCC's vector types: one
// template for every width; the target of the function they are inlined
// into picks the registers).
template <int L>
struct Lanes {
    typedef float F __attribute__((vector_size(4 * L)));
    typedef int32_t I __attribute__((vector_size(4 * L)));
    typedef int16_t S __attribute__((vector_size(2 * L)));
};

template <int L>
using FloatLanes = typename Lanes<L>::F;

// The same numbers as 0, 1, 2...: positions of the first lanes, and the
// places of lanes in their eight.
constexpr auto kLanePositions = [] {
    std::array<float, 64> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(i);
    return a;
}();
constexpr auto kPlacesInEight = [] {
    std::array<float, 16> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(i & 7);
    return a;
}();

// The widest of a loop's builds (NameBaseline, NameAvx2, NameAvx512) that
// the processor runs.
#if defined(TEV_AVX2_DISPATCH)
template <class Loop>
Loop Widest(Loop baseline, Loop avx2, Loop avx512)
{
    if (__builtin_cpu_supports("avx512f"))
        return avx512;
    if (__builtin_cpu_supports("avx2"))
        return avx2;
    return baseline;
}
#define TEV_WIDEST(name) Widest(name##Baseline, name##Avx2, name##Avx512)
#else
#define TEV_WIDEST(name) name##Baseline
#endif

// Floats hold every integer below this exactly: positions stepped as floats
// stay exact up to it.
constexpr int32_t kExactFloatIntegers = 1 << 24;

// Every lane v.
template <int L>
__attribute__((always_inline)) inline FloatLanes<L> Splat(float v)
{
    FloatLanes<L> lanes;
    for (int l = 0; l < L; ++l)
        lanes[l] = v;
    return lanes;
}

template <int L>
__attribute__((always_inline)) inline FloatLanes<L> LoadLanes(const float* p)
{
    FloatLanes<L> v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <int L>
__attribute__((always_inline)) inline void StoreLanes(float* p, FloatLanes<L> v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// A whole chunk's gains (from value c) in registers of L values, made with
// ChainGains' adds: the first eight start + step l, each later eight the
// eight before plus 8 step. A register of sixteen holds two eights, the
// upper one add ahead.
template <int L>
__attribute__((always_inline)) inline void ChainLanes(FloatLanes<L> (&gains)[kRampChunk / L], const GainRampLaw& law,
                                                      int32_t c)
{
    constexpr int kFirst = L < 8 ? 8 / L : 1; // registers of the first eight
    const float start = law.g + law.step * static_cast<float>(c), s8 = 8.0f * law.step;
    for (int r = 0; r < kFirst; ++r)
        gains[r] = start + law.step * LoadLanes<L>(kPlacesInEight.data() + r * L);
    if constexpr (L == 16) {
        const auto upper = LoadLanes<L>(kLanePositions.data()) >= 8.0f;
        gains[0] = upper ? gains[0] + s8 : gains[0];
    }
    for (int r = kFirst; r < kRampChunk / L; ++r) {
        gains[r] = gains[r - kFirst] + s8;
        if constexpr (L == 16)
            gains[r] += s8;
    }
}

// ScaleByGainRamp's whole chunks, L values a register; each chunk's gains
// are made while the chunk before is scaled, so that their chain of adds
// overlaps the multiplies. Returns the values done.
template <int L>
__attribute__((always_inline)) inline int32_t ScaleLanes(float* p, const GainRampLaw& law)
{
    constexpr int kRegisters = kRampChunk / L;
    const GainRampLaw l = law; // a copy the stores cannot reach
    FloatLanes<L> gains[kRegisters], next[kRegisters];
    ChainLanes<L>(next, l, 0);
    int32_t i = 0;
    for (; i < ChainedEnd(l); i += kRampChunk) {
        std::copy(next, next + kRegisters, gains);
        ChainLanes<L>(next, l, i + kRampChunk);
        for (int r = 0; r < kRegisters; ++r)
            StoreLanes<L>(p + i + r * L, LoadLanes<L>(p + i + r * L) * gains[r]);
    }
    return i;
}

using ScaleLoop = int32_t (*)(float*, const GainRampLaw&);

int32_t ScaleBaseline(float* p, const GainRampLaw& law) { return ScaleLanes<4>(p, law); }

#if defined(TEV_AVX2_DISPATCH)
__attribute__((target("avx2"))) int32_t ScaleAvx2(float* p, const GainRampLaw& law) { return ScaleLanes<8>(p, law); }

__attribute__((target("avx512f"))) int32_t ScaleAvx512(float* p, const GainRampLaw& law)
{
    return ScaleLanes<16>(p, law);
}
#endif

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
    static const ScaleLoop scale = TEV_WIDEST(Scale);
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

constexpr int kFadeChains = 4;

// The fade's values Lanes at a time, in four independent chains: one chain
// would wait on its own adds, four keep both multiply units busy. The
// positions step as floats, exact below kExactFloatIntegers, so every value
// gets the numbers of QuadraticFadeAt(law, i). Returns the values done.
template <int Lanes>
__attribute__((always_inline)) inline int32_t FadeChains(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    using V = FloatLanes<Lanes>;
    constexpr int kStep = kFadeChains * Lanes;
    const V gain = Splat<Lanes>(law.gain), step = Splat<Lanes>(law.step), halfL = Splat<Lanes>(law.halfL);
    V x[kFadeChains];
    __builtin_memcpy(x, kLanePositions.data(), sizeof x);
    int32_t i = 0;
    for (; i + kStep <= elements; i += kStep) {
        for (int c = 0; c < kFadeChains; ++c) {
            float* q = p + i + c * Lanes;
            StoreLanes<Lanes>(q, LoadLanes<Lanes>(q) * (gain + x[c] * step + halfL * x[c] * (x[c] - 1.0f)));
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

} // namespace

void ScaleByQuadraticFade(float* p, int32_t elements, const QuadraticFadeLaw& law)
{
    static const FadeLoop fade = TEV_WIDEST(Fade);
    int32_t i = elements <= kExactFloatIntegers ? fade(p, elements, law) : 0;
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

// Gains made ahead of the values: eight chunks, so that the chunks' chains
// overlap and the value loop runs long.
constexpr int32_t kRampSpan = 8 * kRampChunk;

// The values a span of the ramp at a time: its gains made chunk by chunk,
// then the values.
template <unsigned F>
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
                    ChainGains(l.ramp, d, gains + (d - c));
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

template <unsigned F>
void ShapeBaseline(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws)
{
    ShapeChunks<F>(source, target, first, count, laws);
}

// The wide pass: L values a step, in groups of a ramp chunk (64 values) whose
// registers are independent of each other: gains, fade positions and
// weighing frames of a register come from the group's by one add, so no
// chain of adds runs from one register to the next. The same operations in
// the same order as ShapeValues, with one change that rounds alike: the
// widening's 2^-15 is folded into the ramp or the level (a power of two,
// exact while every product stays a normal number; FitsWideRoad checks).
constexpr float kWidening = 1.0f / 32768.0f;

template <int L>
struct WideLaws {
    GainRampLaw ramp; // with the widening folded in
    FloatLanes<L> level, fixed, weigh, weighStep, fadeGain, fadeStep, fadeHalfL;
};

template <int L>
__attribute__((always_inline)) inline WideLaws<L> MakeWideLaws(const RegionGainLaws& laws, int32_t first)
{
    WideLaws<L> c;
    c.ramp = laws.ramp;
    c.ramp.g *= kWidening;
    c.ramp.step *= kWidening;
    c.level = Splat<L>(laws.level * kWidening);
    c.fixed = Splat<L>(laws.fixedGain);
    c.fadeGain = Splat<L>(laws.fadeLaw.gain);
    c.fadeStep = Splat<L>(laws.fadeLaw.step);
    c.fadeHalfL = Splat<L>(laws.fadeLaw.halfL);
    // Left and right alternate from first's side on.
    for (int l = 0; l < L; ++l) {
        const bool right = (first + l) & 1;
        c.weigh[l] = right ? laws.right : laws.left;
        c.weighStep[l] = right ? laws.rightStep : laws.leftStep;
    }
    return c;
}

// Scaling by 2^-15 before or after a product rounds alike while the
// numbers stay far from the smallest and largest floats.
bool ScalesExactly(float v)
{
    const float a = std::fabs(v);
    return a == 0.0f || (a >= 0x1p-100f && a <= 0x1p60f);
}

// True where the wide pass gives the baseline's numbers: its positions stay
// exact and its gains take the widening's scale exactly.
bool FitsWideRoad(const RegionGainLaws& l, unsigned flags, int32_t first, int32_t count)
{
    auto exact = [&](int32_t origin) {
        return std::abs(static_cast<int64_t>(first) - origin) + count < kExactFloatIntegers;
    };
    if ((flags & kFade) && !exact(l.fadeOrigin))
        return false;
    if ((flags & kWeigh) && !exact(l.weighOrigin))
        return false;
    if (flags & kRamp)
        return ScalesExactly(l.ramp.g) && ScalesExactly(l.ramp.step);
    if (flags & kLevel)
        return ScalesExactly(l.level);
    return true;
}

// L source values as floats, exact.
template <int L>
__attribute__((always_inline)) inline FloatLanes<L> WidenLanes(const int16_t* source)
{
    typename Lanes<L>::S raw;
    __builtin_memcpy(&raw, source, sizeof raw);
    return __builtin_convertvector(__builtin_convertvector(raw, typename Lanes<L>::I), FloatLanes<L>);
}

#if defined(TEV_AVX2_DISPATCH)
// GCC converts a vector of eight or sixteen words in halves; one sign
// extension of the width widens it in one step. Not forced inline: the wide
// passes are flattened, which inlines these there, where their
// instructions are allowed.
template <>
__attribute__((target("avx2"))) inline FloatLanes<8> WidenLanes<8>(const int16_t* source)
{
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw));
}

template <>
__attribute__((target("arch=x86-64-v4"))) inline FloatLanes<16> WidenLanes<16>(const int16_t* source)
{
    const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    return _mm512_cvtepi32_ps(_mm512_cvtepi16_epi32(raw));
}
#endif

// One register of values: gain is the ramp's, x the fade positions, w the
// weighing frames.
template <unsigned F, int L>
__attribute__((always_inline)) inline void ShapeLanes(const int16_t* source, float* target, const WideLaws<L>& c,
                                                      FloatLanes<L> gain, FloatLanes<L> x, FloatLanes<L> w)
{
    FloatLanes<L> v = WidenLanes<L>(source);
    if constexpr (F & kRamp)
        v *= gain;
    else if constexpr (F & kLevel)
        v *= c.level;
    else
        v *= kWidening;
    if constexpr (F & kFade)
        v *= c.fadeGain + x * c.fadeStep + c.fadeHalfL * x * (x - 1.0f);
    if constexpr (F & kFixed)
        v *= c.fixed;
    if constexpr (F & kWeigh)
        v *= c.weigh + c.weighStep * w;
    if constexpr (!(F & kStore))
        v = LoadLanes<L>(target) + v;
    StoreLanes<L>(target, v);
}

// Registers r0..r1 of a group; source and target at register r0, x and w
// the positions of its first value.
template <unsigned F, int L>
__attribute__((always_inline)) inline void ShapeGroup(const int16_t* source, float* target, const WideLaws<L>& c,
                                                      const FloatLanes<L> (&gains)[kRampChunk / L], FloatLanes<L> x,
                                                      FloatLanes<L> w, int r0, int r1)
{
    for (int r = r0; r < r1; ++r) {
        const int d = (r - r0) * L;
        ShapeLanes<F, L>(source + d, target + d, c, gains[r], x + static_cast<float>(d), w + static_cast<float>(d / 2));
    }
}

// count is a multiple of L and, with a ramp, first - rampOrigin too.
template <unsigned F, int L>
__attribute__((always_inline)) inline void ShapeBody(const int16_t* source, float* target, int32_t first, int32_t count,
                                                     const RegionGainLaws& laws)
{
    constexpr int kRegisters = kRampChunk / L;
    const WideLaws<L> c = MakeWideLaws<L>(laws, first);
    const int32_t weigh = first - laws.weighOrigin;
    FloatLanes<L> x = static_cast<float>(first - laws.fadeOrigin) + LoadLanes<L>(kLanePositions.data());
    FloatLanes<L> w;
    for (int l = 0; l < L; ++l)
        w[l] = static_cast<float>((weigh + l) >> 1);
    int32_t k = 0;
    // Registers r0..r1 of a group, then on past them.
    auto group = [&](const FloatLanes<L>(&gains)[kRegisters], int r0, int r1) {
        ShapeGroup<F, L>(source + k, target + k, c, gains, x, w, r0, r1);
        const int32_t n = (r1 - r0) * L;
        k += n;
        x += static_cast<float>(n);
        w += static_cast<float>(n / 2);
    };
    FloatLanes<L> gains[kRegisters] = {};
    if constexpr (F & kRamp) {
        int32_t i = first - laws.rampOrigin;
        const int32_t chainedEnd = std::min(ChainedEnd(c.ramp), i + count);
        // A chunk cut by the region takes its registers of the whole chunk's gains.
        auto cutChunk = [&] {
            const int32_t chunk = i & ~(kRampChunk - 1), end = std::min(chunk + kRampChunk, chainedEnd);
            ChainLanes<L>(gains, c.ramp, chunk);
            group(gains, (i - chunk) / L, (end - chunk) / L);
            i = end;
        };
        if (i < chainedEnd && (i & (kRampChunk - 1)))
            cutChunk();
        // Whole chunks. Where the registers hold two chunks' gains (32 of
        // AVX-512), each chunk's are made while the chunk before is shaped,
        // so that their chain of adds overlaps the values; AVX2's 16 hold one.
        if constexpr (L >= 16) {
            FloatLanes<L> next[kRegisters];
            ChainLanes<L>(next, c.ramp, i);
            for (; i + kRampChunk <= chainedEnd; i += kRampChunk) {
                std::copy(next, next + kRegisters, gains);
                ChainLanes<L>(next, c.ramp, i + kRampChunk);
                group(gains, 0, kRegisters);
            }
        } else {
            for (; i + kRampChunk <= chainedEnd; i += kRampChunk) {
                ChainLanes<L>(gains, c.ramp, i);
                group(gains, 0, kRegisters);
            }
        }
        if (i < chainedEnd)
            cutChunk();
        // After the whole chunks the line, from each value's index.
        for (; k < count; i += kRampChunk) {
            const int r1 = std::min(kRegisters, (count - k) / L);
            for (int r = 0; r < r1; ++r)
                for (int l = 0; l < L; ++l)
                    gains[r][l] = c.ramp.g + c.ramp.step * static_cast<float>(i + r * L + l);
            group(gains, 0, r1);
        }
    } else {
        while (k < count)
            group(gains, 0, std::min(kRegisters, (count - k) / L));
    }
}

// Single values up to the ramp's L-grid and after the last whole register
// take the baseline loop (the same numbers). Only where FitsWideRoad.
template <unsigned F, int L>
__attribute__((always_inline)) inline void ShapeWide(const int16_t* source, float* target, int32_t first, int32_t count,
                                                     const RegionGainLaws& laws)
{
    int32_t head = 0;
    if constexpr (F & kRamp)
        head = std::min((L - ((first - laws.rampOrigin) & (L - 1))) & (L - 1), count);
    const int32_t body = (count - head) & ~(L - 1), rest = head + body;
    ShapeBaseline<F>(source, target, first, head, laws);
    ShapeBody<F, L>(source + head, target + head, first + head, body, laws);
    ShapeBaseline<F>(source + rest, target + rest, first + rest, count - rest, laws);
}

#if defined(TEV_AVX2_DISPATCH)
template <unsigned F>
__attribute__((target("avx2"), flatten)) void ShapeAvx2(const int16_t* source, float* target, int32_t first,
                                                        int32_t count, const RegionGainLaws& laws)
{
    ShapeWide<F, 8>(source, target, first, count, laws);
}

// With the word instructions (x86-64-v4) sixteen values widen in one step.
template <unsigned F>
__attribute__((target("arch=x86-64-v4"), flatten)) void ShapeAvx512(const int16_t* source, float* target, int32_t first,
                                                                    int32_t count, const RegionGainLaws& laws)
{
    ShapeWide<F, 16>(source, target, first, count, laws);
}
#endif

template <unsigned... F>
std::array<ShapeLoop, sizeof...(F)> BaselineLoops(std::integer_sequence<unsigned, F...>)
{
    return {&ShapeBaseline<F>...};
}

template <unsigned... F>
std::array<ShapeLoop, sizeof...(F)> WidestLoops(std::integer_sequence<unsigned, F...> flags)
{
#if defined(TEV_AVX2_DISPATCH)
    if (__builtin_cpu_supports("x86-64-v4"))
        return {&ShapeAvx512<F>...};
    if (__builtin_cpu_supports("avx2"))
        return {&ShapeAvx2<F>...};
#endif
    return BaselineLoops(flags);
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
    static const auto widest = WidestLoops(std::make_integer_sequence<unsigned, kAllShapeFlags>{});
    static const auto baseline = BaselineLoops(std::make_integer_sequence<unsigned, kAllShapeFlags>{});
    using Volume = RegionGainLaws::Volume;
    const unsigned flags = (laws.volume == Volume::Ramp ? kRamp : 0u) | (laws.volume == Volume::Level ? kLevel : 0u) |
                           (laws.fade ? kFade : 0u) | (laws.fixed ? kFixed : 0u) | (laws.weighed ? kWeigh : 0u) |
                           (laws.store ? kStore : 0u);
    const auto& loops = FitsWideRoad(laws, flags, first, count) ? widest : baseline;
    loops[flags](source, target, first, count, laws);
}
