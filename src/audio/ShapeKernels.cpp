#include "audio/ShapeKernels.h"

#include "audio/Vectorise.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

GainRampLaw MakeGainRampLaw(int32_t elements, float levelFrom, float levelTo, float multiplier, bool chunked)
{
    GainRampLaw law;
    const float scale = multiplier * (1.0f / 16384.0f) * (1.0f / 65536.0f);
    law.g = levelFrom * scale;
    law.step = (levelTo * scale - law.g) / static_cast<float>(elements);
    law.elements = elements;
    law.chunked = chunked;
    return law;
}

float RampGainAt(const GainRampLaw& law, int32_t i)
{
    // The vector loop covers whole chunks of 64; the rest takes the plain line.
    if (!law.chunked || i >= (law.elements & ~63))
        return law.g + law.step * static_cast<float>(i);
    const float s8 = 8.0f * law.step;
    float gain = (law.g + law.step * static_cast<float>(i & ~63)) + law.step * static_cast<float>(i & 7);
    for (int32_t j = (i & 63) >> 3; j > 0; --j)
        gain += s8;
    return gain;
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

// One value through every law, in the order the separate kernels run.
inline float ShapeOne(const RegionGainLaws& laws, int16_t sample, int32_t element)
{
    float v = static_cast<float>(sample) * (1.0f / 32768.0f);
    if (laws.volume == RegionGainLaws::Volume::Ramp)
        v *= RampGainAt(laws.ramp, element - laws.rampOrigin);
    else if (laws.volume == RegionGainLaws::Volume::Level)
        v *= laws.level;
    if (laws.fade)
        v *= QuadraticFadeAt(laws.fadeLaw, static_cast<float>(element - laws.fadeOrigin));
    if (laws.fixed)
        v *= laws.fixedGain;
    if (laws.weighed) {
        const float k = static_cast<float>((element - laws.weighOrigin) >> 1);
        v *= (element & 1) ? laws.right + laws.rightStep * k : laws.left + laws.leftStep * k;
    }
    return v;
}

void ShapeScalar(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws)
{
    for (int32_t k = 0; k < count; ++k) {
        const float v = ShapeOne(laws, source[k], first + k);
        target[k] = laws.store ? v : target[k] + v;
    }
}

#if defined(TEV_AVX2_DISPATCH)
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

// The loop constants of one call, in registers.
struct Avx2Laws {
    __m256 level, fixed, weigh, weighStep;
    __m256 fadeGain, fadeStep, fadeHalfL;
    __m256 g, s, s8;
};

// Eight values through the laws; gain is the ramp's (kRamp), x the fade
// positions of the eight and w their weighing frames, as integers.
template <unsigned F>
__attribute__((target("avx2"))) inline void Shape8(const int16_t* source, float* target, const Avx2Laws& c, __m256 gain,
                                                   __m256i x, __m256i w)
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
}

// Eight values a step; count is a multiple of eight and, with a ramp,
// first is eight-aligned to the ramp's start. The ramp's gains are set from
// the line at each chunk of 64 and stepped by eight steps in between: the
// same adds as ApplyGainRamp's vector loop. Positions step as integers, so
// no float sum runs from one step to the next.
template <unsigned F>
__attribute__((target("avx2"))) void ShapeAvx2(const int16_t* source, float* target, int32_t first, int32_t count,
                                               const RegionGainLaws& laws, const Avx2Laws& c)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(first - laws.fadeOrigin), lanes);
    // Weighing frames: (element - origin) / 2 per lane, four more each step.
    __m256i w = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(first - laws.weighOrigin), lanes), 1);
    const __m256i four = _mm256_set1_epi32(4);
    int32_t k = 0;
    if constexpr (F & kRamp) {
        const GainRampLaw& r = laws.ramp;
        int32_t i = first - laws.rampOrigin;
        const int32_t chunkedEnd = std::min(r.chunked ? r.elements & ~63 : 0, i + count);
        const __m256 lanesF = _mm256_cvtepi32_ps(lanes);
        while (i < chunkedEnd) {
            __m256 gains = _mm256_add_ps(_mm256_set1_ps(r.g + r.step * static_cast<float>(i & ~63)),
                                         _mm256_mul_ps(c.s, lanesF));
            for (int32_t j = (i & 63) >> 3; j > 0; --j)
                gains = _mm256_add_ps(gains, c.s8);
            const int32_t chunkEnd = std::min((i & ~63) + 64, chunkedEnd);
            if (chunkEnd - i == 64) {
                // A whole chunk: its eight gain steps first, in one short
                // chain that the next chunk's need not wait for.
                __m256 g[8];
                g[0] = gains;
                for (int j = 1; j < 8; ++j)
                    g[j] = _mm256_add_ps(g[j - 1], c.s8);
                for (int j = 0; j < 8; ++j, i += 8, k += 8) {
                    Shape8<F>(source + k, target + k, c, g[j], x, w);
                    x = _mm256_add_epi32(x, eight);
                    w = _mm256_add_epi32(w, four);
                }
                continue;
            }
            for (; i < chunkEnd; i += 8, k += 8) {
                Shape8<F>(source + k, target + k, c, gains, x, w);
                gains = _mm256_add_ps(gains, c.s8);
                x = _mm256_add_epi32(x, eight);
                w = _mm256_add_epi32(w, four);
            }
        }
        __m256i line = _mm256_add_epi32(_mm256_set1_epi32(i), lanes);
        for (; k < count; k += 8) {
            Shape8<F>(source + k, target + k, c, _mm256_add_ps(c.g, _mm256_mul_ps(c.s, _mm256_cvtepi32_ps(line))), x,
                      w);
            line = _mm256_add_epi32(line, eight);
            x = _mm256_add_epi32(x, eight);
            w = _mm256_add_epi32(w, four);
        }
    } else {
        for (; k < count; k += 8) {
            Shape8<F>(source + k, target + k, c, c.level, x, w);
            x = _mm256_add_epi32(x, eight);
            w = _mm256_add_epi32(w, four);
        }
    }
}

using ShapeLoop = void (*)(const int16_t*, float*, int32_t, int32_t, const RegionGainLaws&, const Avx2Laws&);

template <unsigned... F>
constexpr std::array<ShapeLoop, sizeof...(F)> ShapeLoopTable(std::integer_sequence<unsigned, F...>)
{
    return {&ShapeAvx2<F>...};
}

__attribute__((target("avx2"))) void ShapeAvx2Dispatch(const int16_t* source, float* target, int32_t first,
                                                       int32_t count, const RegionGainLaws& laws)
{
    if (count <= 0)
        return;
    static constexpr auto loops = ShapeLoopTable(std::make_integer_sequence<unsigned, kAllShapeFlags>{});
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
    using Volume = RegionGainLaws::Volume;
    const unsigned flags = (laws.volume == Volume::Ramp ? kRamp : 0u) | (laws.volume == Volume::Level ? kLevel : 0u) |
                           (laws.fade ? kFade : 0u) | (laws.fixed ? kFixed : 0u) | (laws.weighed ? kWeigh : 0u) |
                           (laws.store ? kStore : 0u);
    loops[flags](source, target, first, count, laws, c);
}
#endif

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
#if defined(TEV_AVX2_DISPATCH)
    if (FusedShapingAvailable()) {
        // Single values up to the ramp's eight-grid, eights, single values after.
        int32_t head = 0;
        if (laws.volume == RegionGainLaws::Volume::Ramp)
            head = (8 - ((first - laws.rampOrigin) & 7)) & 7;
        head = head < count ? head : count;
        ShapeScalar(source, target, first, head, laws);
        const int32_t body = (count - head) & ~7;
        ShapeAvx2Dispatch(source + head, target + head, first + head, body, laws);
        ShapeScalar(source + head + body, target + head + body, first + head + body, count - head - body, laws);
        return;
    }
#endif
    ShapeScalar(source, target, first, count, laws);
}
