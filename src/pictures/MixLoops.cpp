#include "pictures/MixLoops.h"

#include "audio/Vectorise.h"

#include <algorithm>
#include <atomic>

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

TEV_VECTOR_CLONES
void VectorAlphaBlend24(BYTE* __restrict d, const BYTE* __restrict s, const BYTE* __restrict a, int32_t pixels,
                        uint32_t weight)
{
    const uint32_t j = WeightFactor(weight);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t k = j * a[p];
        const uint32_t rest = 0x1000000u - k;
        d[3 * p] = static_cast<BYTE>((k * s[3 * p] + rest * d[3 * p] + 0x800000u) >> 24);
        d[3 * p + 1] = static_cast<BYTE>((k * s[3 * p + 1] + rest * d[3 * p + 1] + 0x800000u) >> 24);
        d[3 * p + 2] = static_cast<BYTE>((k * s[3 * p + 2] + rest * d[3 * p + 2] + 0x800000u) >> 24);
    }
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
