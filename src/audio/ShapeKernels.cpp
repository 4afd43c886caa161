#include "audio/ShapeKernels.h"

#include "audio/Vectorise.h"

#include <array>
#include <utility>

GainRampLaw MakeGainRampLaw(int32_t elements, float levelFrom, float levelTo, float multiplier)
{
    GainRampLaw law;
    const float scale = multiplier * (1.0f / 16384.0f) * (1.0f / 65536.0f);
    law.g = levelFrom * scale;
    law.step = (levelTo * scale - law.g) / static_cast<float>(elements);
    return law;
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

// Every value through the laws in the order the separate kernels run. Each
// gain comes from its value's position, with no sum running from one value
// to the next, so the compiler vectorises the loop and every width gives the
// same numbers.
template <unsigned F>
__attribute__((always_inline)) inline void ShapeValues(const int16_t* __restrict source, float* __restrict target,
                                                       int32_t first, int32_t count, const RegionGainLaws& laws)
{
    // A copy the stores cannot reach, so the loop neither reloads the laws
    // nor checks the target against them.
    const RegionGainLaws l = laws;
    // In registers, so that the choice of side below is a select of values
    // (the arithmetic is not speculated; a branch would keep the loop scalar).
    const float left = l.left, leftStep = l.leftStep, right = l.right, rightStep = l.rightStep;
    const int32_t ramp = first - l.rampOrigin, fade = first - l.fadeOrigin, weigh = first - l.weighOrigin;
    for (int32_t k = 0; k < count; ++k) {
        float v = static_cast<float>(source[k]) * (1.0f / 32768.0f);
        if constexpr (F & kRamp)
            v *= RampGainAt(l.ramp, ramp + k);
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

using ShapeLoop = void (*)(const int16_t*, float*, int32_t, int32_t, const RegionGainLaws&);

// The loop built for the baseline, for AVX2 and for AVX-512.
template <unsigned F>
void ShapeBaseline(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws)
{
    ShapeValues<F>(source, target, first, count, laws);
}

#if defined(TEV_AVX2_DISPATCH)
template <unsigned F>
__attribute__((target("avx2"))) void ShapeAvx2(const int16_t* source, float* target, int32_t first, int32_t count,
                                               const RegionGainLaws& laws)
{
    ShapeValues<F>(source, target, first, count, laws);
}

template <unsigned F>
__attribute__((target("arch=x86-64-v4"))) void ShapeAvx512(const int16_t* source, float* target, int32_t first,
                                                           int32_t count, const RegionGainLaws& laws)
{
    ShapeValues<F>(source, target, first, count, laws);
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
