#include "audio/MixKernels.h"

#include "audio/SampleBase.h"
#include "platform/win32/Vectorise.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

int32_t g_ClipCountLeft = 0;
int32_t g_ClipCountRight = 0;
int32_t g_ClipCountScratch = 0;
ResampleState g_Resample16State;
ResampleState g_Resample24State;

void ResetClipCounters()
{
    g_ClipCountLeft = 0;
    g_ClipCountRight = 0;
    g_ClipCountScratch = 0;
}

namespace {

int g_DitherMode = 1;
std::vector<float> g_DitherTable(DITHER_TABLE_SIZE, 0.0f);
uint32_t g_DitherSeed = 1;

inline int16_t Saturate16(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// Saturating add of two 16-bit values; counts a clip in `counter`.
inline int16_t AddCounted(int16_t a, int32_t b, int32_t& counter)
{
    int32_t sum = static_cast<int32_t>(a) + b;
    if (sum > 32767 || sum < -32768) {
        ++counter;
        return Saturate16(sum);
    }
    return static_cast<int16_t>(sum);
}

inline int32_t Sign24(const uint8_t* p)
{
    int32_t v = static_cast<int32_t>(p[0]) | (static_cast<int32_t>(p[1]) << 8) | (static_cast<int32_t>(p[2]) << 16);
    return (v ^ 0x800000) - 0x800000;
}

inline void Store24(uint8_t* p, int32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// Nearest integer (ties to even, like the processor's default rounding),
// held to the 16-bit range; NaN becomes 0.
// Written as selects and the add-and-subtract rounding of 1.5 x 2^23 (exact
// below 2^22) so that the loops around it vectorise.
inline int16_t RoundSaturate16(float y)
{
    float c = y == y ? y : 0.0f;
    c = c < -32768.0f ? -32768.0f : c;
    c = c > 32767.0f ? 32767.0f : c;
    constexpr float kRound = 12582912.0f;
    return static_cast<int16_t>(static_cast<int32_t>((c + kRound) - kRound));
}

} // namespace

int16_t FloatToShortSaturated(float scaledValue) { return RoundSaturate16(scaledValue); }

int DitherRand()
{
    // A 32-bit LCG; the upper bits are the better ones.
    g_DitherSeed = g_DitherSeed * 1103515245u + 12345u;
    return static_cast<int>((g_DitherSeed >> 16) & 0x7FFF);
}

void SeedDitherRand(uint32_t seed) { g_DitherSeed = seed; }

void BuildDitherTable(int mode, double amplitudeExponent)
{
    g_DitherMode = mode;
    const float a = static_cast<float>(std::pow(2.0, amplitudeExponent) * 0.0078125);
    if (mode <= 1) {
        std::fill(g_DitherTable.begin(), g_DitherTable.end(), 0.0f);
        return;
    }
    double sum = 0.0;
    for (float& e : g_DitherTable) {
        if (mode == 2)
            e = static_cast<float>(DitherRand() - 16384) * a;
        else
            e = static_cast<float>((DitherRand() + DitherRand()) - 32768) * a * 0.5f;
        sum += e;
    }
    const float mean = static_cast<float>(sum * 0.0000125);
    for (float& e : g_DitherTable)
        e -= mean;
}

void BuildDitherTable()
{
    int mode = 3;
    double exponent = 0.0;
    if (SampleBase && SampleBase->sb_DitherMode > 0) {
        mode = SampleBase->sb_DitherMode;
        exponent = SampleBase->sb_DitherAmplitude;
    }
    BuildDitherTable(mode, exponent);
}

int GetDitherMode() { return g_DitherMode; }

const float* GetDitherTable() { return g_DitherTable.data(); }

void MonoToStereo16(int16_t* buffer, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        const int16_t v = buffer[i];
        buffer[2 * i] = v;
        buffer[2 * i + 1] = v;
    }
}

void MonoToStereo32(float* buffer, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        const float v = buffer[i];
        buffer[2 * i] = v;
        buffer[2 * i + 1] = v;
    }
}

void Widen8To16(int16_t* target, const uint8_t* source, int count, int shift, bool unsignedData)
{
    for (int i = count - 1; i >= 0; --i) {
        const int32_t v = unsignedData ? static_cast<int32_t>(source[i]) - 128 : static_cast<int8_t>(source[i]);
        target[i] = static_cast<int16_t>(v * (1 << shift));
    }
}

void CopyFloats(float* target, const float* source, int count)
{
    if (target == source || count <= 0)
        return;
    std::memmove(target, source, static_cast<size_t>(count) * sizeof(float));
}

namespace {

#if defined(TEV_AVX2_DISPATCH)
namespace {
template <bool Noise>
__attribute__((target("avx2"))) inline __m256i Round8Avx2(const float* source, const float* noise, __m256 m, __m256 q)
{
    // No lower clamp: below the int range the conversion gives INT_MIN, which
    // the pack saturates to -32768 all the same.
    const __m256 hi = _mm256_set1_ps(32767.0f);
    __m256 y = _mm256_mul_ps(_mm256_loadu_ps(source), m);
    if constexpr (Noise)
        y = _mm256_mul_ps(_mm256_add_ps(y, _mm256_loadu_ps(noise)), q);
    y = _mm256_and_ps(y, _mm256_cmp_ps(y, y, _CMP_ORD_Q));
    y = _mm256_min_ps(y, hi);
    return _mm256_cvtps_epi32(y);
}

// Sixteen values a step, packed into one 256-bit store (the pack works per
// 128-bit half, the permute puts the quarters back in order).
template <bool Noise>
__attribute__((target("avx2"))) int RoundBlock16Avx2Loop(int16_t* target, const float* source, const float* noise,
                                                         int count, float multiply, float post)
{
    int i = 0;
    const __m256 m = _mm256_set1_ps(multiply), q = _mm256_set1_ps(post);
    for (; i + 16 <= count; i += 16) {
        const __m256i a = Round8Avx2<Noise>(source + i, noise + i, m, q);
        const __m256i b = Round8Avx2<Noise>(source + i + 8, noise + i + 8, m, q);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), packed);
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i v = Round8Avx2<Noise>(source + i, noise + i, m, q);
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), packed);
    }
    return i;
}

// Sixteen values a step: the same multiply, add and clamp as the AVX2 loop;
// NaN gives 0 through the zero masks, and the saturating narrowing store
// stands in for the pack.
template <bool Noise>
__attribute__((target("avx512f"))) int RoundBlock16Avx512Loop(int16_t* target, const float* source, const float* noise,
                                                              int count, float multiply, float post)
{
    const __m512 m = _mm512_set1_ps(multiply), q = _mm512_set1_ps(post), hi = _mm512_set1_ps(32767.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512 y = _mm512_mul_ps(_mm512_loadu_ps(source + i), m);
        if constexpr (Noise)
            y = _mm512_mul_ps(_mm512_add_ps(y, _mm512_loadu_ps(noise + i)), q);
        const __mmask16 ordered = _mm512_cmp_ps_mask(y, y, _CMP_ORD_Q); // NaN lanes stay zero
        const __m512i v = _mm512_maskz_cvtps_epi32(ordered, _mm512_maskz_min_ps(ordered, y, hi));
        _mm512_mask_cvtsepi32_storeu_epi16(target + i, 0xFFFF, v);
    }
    return i;
}

// The AVX-512 loop, then the AVX2 one for what is left of eight; returns
// the values done.
template <bool Noise>
int RoundBlock16Wide(int16_t* target, const float* source, const float* noise, int count, float multiply, float post)
{
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    int i = avx512 ? RoundBlock16Avx512Loop<Noise>(target, source, noise, count, multiply, post) : 0;
    if (avx2)
        i += RoundBlock16Avx2Loop<Noise>(target + i, source + i, Noise ? noise + i : nullptr, count - i, multiply,
                                         post);
    return i;
}
} // namespace
#endif

// y = (x * multiply + noise) * post for every value, rounded to nearest even
// and saturated to 16 bits (NaN gives 0); without noise, y = x * multiply.
void RoundBlock16(int16_t* target, const float* source, const float* noise, int count, float multiply, float post)
{
    int i = 0;
#if defined(TEV_AVX2_DISPATCH)
    i = noise ? RoundBlock16Wide<true>(target, source, noise, count, multiply, post)
              : RoundBlock16Wide<false>(target, source, nullptr, count, multiply, post);
#endif
#if defined(__SSE2__)
    const __m128 m = _mm_set1_ps(multiply), q = _mm_set1_ps(post);
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    for (; i + 4 <= count; i += 4) { // the baseline, or the last four of AVX2
        __m128 y = _mm_mul_ps(_mm_loadu_ps(source + i), m);
        if (noise)
            y = _mm_mul_ps(_mm_add_ps(y, _mm_loadu_ps(noise + i)), q);
        y = _mm_and_ps(y, _mm_cmpord_ps(y, y));
        y = _mm_min_ps(_mm_max_ps(y, lo), hi);
        const __m128i v = _mm_cvtps_epi32(y); // the processor's rounding: nearest even
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), _mm_packs_epi32(v, v));
    }
#endif
    for (; i < count; ++i)
        target[i] = RoundSaturate16(noise ? (source[i] * multiply + noise[i]) * post : source[i] * multiply);
}

} // namespace

void ConvertFloatToShortDithered(int16_t* target, const float* source, int count)
{
    if (g_DitherMode <= 1) {
        RoundBlock16(target, source, nullptr, count, 32767.996f, 1.0f);
        return;
    }
    const float* noise = g_DitherTable.data();
    int done = 0;
    while (done < count) {
        const int block = count - done < 40000 ? count - done : 40000;
        const int start = DitherRand() * 40000 / 32767;
        RoundBlock16(target + done, source + done, noise + start, block, 8388607.0f, 1.0f / 256.0f);
        done += block;
    }
}

void ConvertShortToFloat(void* buffer, int count)
{
    const auto* in = static_cast<const int16_t*>(buffer);
    auto* out = static_cast<float*>(buffer);
    for (int i = count - 1; i >= 0; --i) {
        const int16_t v = in[i];
        out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
    }
}

TEV_VECTOR_CLONES
void ShortToFloat(float* target, const int16_t* source, int count)
{
    const auto* t = reinterpret_cast<const char*>(target);
    const auto* x = reinterpret_cast<const char*>(source);
    if (t >= x + 2 * static_cast<int64_t>(count) || x >= t + 4 * static_cast<int64_t>(count)) {
        // Apart: the forward loop, which vectorises.
        float* __restrict out = target;
        const int16_t* __restrict in = source;
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
        return;
    }
    // Overlapping (widening in place): from the end, so no unread value is overwritten.
    for (int i = count - 1; i >= 0; --i)
        target[i] = static_cast<float>(source[i]) * (1.0f / 32768.0f);
}

void SplitStereo16ToFloat(float* left, float* right, const int16_t* source, int frames)
{
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(source[2 * i]) * (1.0f / 32768.0f);
        right[i] = static_cast<float>(source[2 * i + 1]) * (1.0f / 32768.0f);
    }
}

void Byte8ToFloat(float* target, const uint8_t* source, int count, bool unsignedData)
{
    for (int i = count - 1; i >= 0; --i) {
        const int32_t v = unsignedData ? static_cast<int32_t>(source[i]) - 128 : static_cast<int8_t>(source[i]);
        target[i] = static_cast<float>(v) * (1.0f / 128.0f);
    }
}

void SplitStereo24ToFloat(float* left, float* right, const uint8_t* source, int bytes)
{
    // Whole frames only: a partial frame at the end would be read past the input.
    const int frames = bytes / 6;
    constexpr double scale = 1.0 / 8388608.0;
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(Sign24(source + 6 * i) * scale);
        right[i] = static_cast<float>(Sign24(source + 6 * i + 3) * scale);
    }
}

void Packed24ToFloat(float* target, const uint8_t* source, int bytes)
{
    float scale;
    const uint32_t bits = 0x34000001u; // 2^-23, slightly enlarged
    std::memcpy(&scale, &bits, sizeof scale);
    const int values = bytes / 3;
    for (int i = 0; i < values; ++i)
        target[i] = static_cast<float>(Sign24(source + 3 * i)) * scale;
}

void Packed24To16(int16_t* target, const uint8_t* source, int bytes)
{
    const int values = bytes / 3;
    for (int i = 0; i < values; ++i)
        target[i] = static_cast<int16_t>(Sign24(source + 3 * i) >> 8);
}

void InterleaveStereo16(const int16_t* left, const int16_t* right, int16_t* target, int bytes, int)
{
    const int frames = bytes / 2;
    for (int i = 0; i < frames; ++i) {
        target[2 * i] = left[i];
        target[2 * i + 1] = right[i];
    }
}

void DeinterleaveStereo16(const int16_t* source, int16_t* left, int16_t* right, int bytes)
{
    const int frames = bytes / 2;
    for (int i = 0; i < frames; ++i) {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}

void RampGain16(int16_t* values, int count, int32_t from, int32_t to)
{
    if (count <= 0)
        return;
    const bool counting = to >= from;
    // Gain in Q16.16 with 16 more bits of fraction for the step.
    int64_t gain = static_cast<int64_t>(from) << 16;
    const int64_t step = (static_cast<int64_t>(to - from) << 16) / count;
    for (int i = 0; i < count; ++i) {
        const int64_t v = (static_cast<int64_t>(values[i]) * (gain >> 16)) >> 16;
        if (v > 32767 || v < -32768) {
            values[i] = v > 0 ? 32767 : -32768;
            if (counting) {
                ++g_ClipCountLeft;
                ++g_ClipCountRight;
            }
        } else {
            values[i] = static_cast<int16_t>(v);
        }
        gain += step;
    }
}

void ApplyGainRamp16(int16_t* values, int count, int32_t from, int32_t to, int32_t factor)
{
    const int64_t a = (static_cast<int64_t>(from) * factor) >> 14;
    const int64_t b = (static_cast<int64_t>(to) * factor) >> 14;
    auto clampGain = [](int64_t g) {
        return static_cast<int32_t>(g > INT32_MAX ? INT32_MAX : (g < INT32_MIN ? INT32_MIN : g));
    };
    RampGain16(values, count, clampGain(a), clampGain(b));
}

void ApplyGain16(int16_t* values, int count, int32_t gain)
{
    for (int i = 0; i < count; ++i) {
        const int64_t v = (static_cast<int64_t>(values[i]) * gain) >> 16;
        if (v > 32767 || v < -32768) {
            values[i] = v > 0 ? 32767 : -32768;
            ++((i & 1) ? g_ClipCountRight : g_ClipCountLeft);
        } else {
            values[i] = static_cast<int16_t>(v);
        }
    }
}

void AddStereo16(const int16_t* source, int16_t* target, int values, int balance, int shift, bool store)
{
    const int frames = values / 2;
    const int32_t leftGain = balance > 0 ? 32768 - balance : 32768;
    const int32_t rightGain = balance < 0 ? balance + 32768 : 32768;
    for (int i = 0; i < frames; ++i) {
        const int32_t l = ((static_cast<int32_t>(source[2 * i]) >> shift) * leftGain) >> 15;
        const int32_t r = ((static_cast<int32_t>(source[2 * i + 1]) >> shift) * rightGain) >> 15;
        if (store) {
            target[2 * i] = Saturate16(l);
            target[2 * i + 1] = Saturate16(r);
        } else {
            target[2 * i] = AddCounted(target[2 * i], l, g_ClipCountLeft);
            target[2 * i + 1] = AddCounted(target[2 * i + 1], r, g_ClipCountRight);
        }
    }
}

void AddStereo16Ramp(const int16_t* source, int16_t* target, int values, int channel, int32_t gainFrom, int32_t gainTo,
                     int shift, bool store)
{
    const int frames = values / 2;
    if (frames <= 0)
        return;
    int64_t gain = static_cast<int64_t>(gainFrom) << 16; // Q31
    const int64_t step = ((static_cast<int64_t>(gainTo) - gainFrom) << 16) / frames;
    for (int i = 0; i < frames; ++i) {
        int32_t s[2] = {static_cast<int32_t>(source[2 * i]) >> shift, static_cast<int32_t>(source[2 * i + 1]) >> shift};
        s[channel] = static_cast<int32_t>((gain * s[channel]) >> 31);
        gain += step;
        if (store) {
            target[2 * i] = Saturate16(s[0]);
            target[2 * i + 1] = Saturate16(s[1]);
        } else {
            target[2 * i] = AddCounted(target[2 * i], s[0], g_ClipCountLeft);
            target[2 * i + 1] = AddCounted(target[2 * i + 1], s[1], g_ClipCountRight);
        }
    }
}

void AddMonoToStereo16(const int16_t* source, int16_t* target, int values, int balance, int shift, bool store)
{
    const int count = values / 2;
    for (int i = 0; i < count; ++i) {
        const int32_t v = static_cast<int32_t>(source[i]) >> shift;
        int32_t l = v;
        int32_t r = v;
        bool writeLeft = true;
        bool writeRight = true;
        if (balance == -32768)
            writeRight = false;
        else if (balance == 32767)
            writeLeft = false;
        else if (balance < 0)
            r = (v * (balance + 32768)) >> 15;
        else if (balance > 0)
            l = (v * (32768 - balance)) >> 15;
        int32_t unused = 0;
        if (writeLeft)
            target[2 * i] = store ? Saturate16(l) : AddCounted(target[2 * i], l, unused);
        if (writeRight)
            target[2 * i + 1] = store ? Saturate16(r) : AddCounted(target[2 * i + 1], r, unused);
    }
}

void AddMonoToStereo16Ramp(const int16_t* source, int16_t* target, int values, int channel, int32_t gainFrom,
                           int32_t gainTo, int shift, bool store)
{
    const int count = values / 2;
    if (count <= 0)
        return;
    int64_t gain = static_cast<int64_t>(gainFrom) << 16;
    const int64_t step = ((static_cast<int64_t>(gainTo) - gainFrom) << 16) / count;
    int32_t unused = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t v = static_cast<int32_t>(source[i]) >> shift;
        int32_t s[2] = {v, v};
        s[channel] = static_cast<int32_t>((gain * v) >> 31);
        gain += step;
        for (int c = 0; c < 2; ++c)
            target[2 * i + c] = store ? Saturate16(s[c]) : AddCounted(target[2 * i + c], s[c], unused);
    }
}

TEV_VECTOR_CLONES
void AddStereoFloat(const float* source, float* target, int values, int balance, bool store)
{
    const int frames = values / 2;
    if (balance == 0) {
        if (source == target)
            return;
        if (store) {
            std::memmove(target, source, static_cast<size_t>(frames) * 2 * sizeof(float));
        } else {
            for (int i = 0; i < 2 * frames; ++i)
                target[i] += source[i];
        }
        return;
    }
    const float g = balance < 0 ? static_cast<float>(balance + 32768) * (1.0f / 32768.0f)
                                : static_cast<float>(32768 - balance) * (1.0f / 32768.0f);
    const float gl = balance > 0 ? g : 1.0f;
    const float gr = balance < 0 ? g : 1.0f;
    if (source == target) {
        const int scaled = balance < 0 ? 1 : 0;
        for (int i = 0; i < frames; ++i)
            target[2 * i + scaled] *= g;
        return;
    }
    if (store) {
        for (int i = 0; i < frames; ++i) {
            target[2 * i] = source[2 * i] * gl;
            target[2 * i + 1] = source[2 * i + 1] * gr;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            target[2 * i] += source[2 * i] * gl;
            target[2 * i + 1] += source[2 * i + 1] * gr;
        }
    }
}

#if defined(TEV_AVX2_DISPATCH)
namespace {
// Eight mono values a step, each duplicated into a frame and weighted by
// (gl, gr): the same multiply and add per value as the scalar loop.
__attribute__((target("avx2"))) int AddMonoToStereoFloatAvx2(const float* source, float* target, int count, float gl,
                                                             float gr)
{
    const __m256 g = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_loadu_ps(source + i);
        const __m256 lo = _mm256_unpacklo_ps(x, x); // x0 x0 x1 x1 | x4 x4 x5 x5
        const __m256 hi = _mm256_unpackhi_ps(x, x); // x2 x2 x3 x3 | x6 x6 x7 x7
        const __m256 a = _mm256_permute2f128_ps(lo, hi, 0x20);
        const __m256 b = _mm256_permute2f128_ps(lo, hi, 0x31);
        float* t = target + 2 * i;
        _mm256_storeu_ps(t, _mm256_add_ps(_mm256_loadu_ps(t), _mm256_mul_ps(a, g)));
        _mm256_storeu_ps(t + 8, _mm256_add_ps(_mm256_loadu_ps(t + 8), _mm256_mul_ps(b, g)));
    }
    return i;
}

// Sixteen mono values a step, spread into two registers of frames by one
// lane permute each; the same multiply and add per value.
__attribute__((target("avx512f"))) int AddMonoToStereoFloatAvx512(const float* source, float* target, int count,
                                                                  float gl, float gr)
{
    const __m512 g = _mm512_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr);
    const __m512i first = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i second = _mm512_add_epi32(first, _mm512_set1_epi32(8));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Zero-masked with every lane set: the plain permute, which GCC 12 warns about.
        const __m512 x = _mm512_loadu_ps(source + i);
        const __m512 a = _mm512_maskz_permutexvar_ps(0xFFFF, first, x);
        const __m512 b = _mm512_maskz_permutexvar_ps(0xFFFF, second, x);
        float* t = target + 2 * i;
        _mm512_storeu_ps(t, _mm512_add_ps(_mm512_loadu_ps(t), _mm512_mul_ps(a, g)));
        _mm512_storeu_ps(t + 16, _mm512_add_ps(_mm512_loadu_ps(t + 16), _mm512_mul_ps(b, g)));
    }
    return i;
}
} // namespace
#endif

void AddMonoToStereoFloat(const float* source, float* target, int values, int balance)
{
    const int count = values / 2;
    float gl = 1.0f, gr = 1.0f;
    if (balance == -32768)
        gr = 0.0f;
    else if (balance == 32767)
        gl = 0.0f;
    else if (balance < 0)
        gr = static_cast<float>(balance + 32768) * (1.0f / 32768.0f);
    else if (balance > 0)
        gl = static_cast<float>(32768 - balance) * (1.0f / 32768.0f);
    int i = 0;
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Vector loads run ahead of the stores: only for a source apart from the target.
    const auto* sb = reinterpret_cast<const char*>(source);
    const auto* tb = reinterpret_cast<const char*>(target);
    if (sb >= tb + 8 * static_cast<int64_t>(count) || tb >= sb + 4 * static_cast<int64_t>(count)) {
        if (avx512)
            i = AddMonoToStereoFloatAvx512(source, target, count, gl, gr);
        if (avx2)
            i += AddMonoToStereoFloatAvx2(source + i, target + 2 * i, count - i, gl, gr);
    }
#endif
    for (; i < count; ++i) {
        target[2 * i] += source[i] * gl;
        target[2 * i + 1] += source[i] * gr;
    }
}

namespace {

// One interpolation walk shared by the 16-bit and the 24-bit resampler.
template <class Load, class Store>
int ResampleWalk(ResampleState& state, int outputs, int channels, double ratio, Load load, Store store)
{
    const uint32_t step = static_cast<uint32_t>(ratio * 65536.0);
    int pointer = 0; // source frame
    for (int o = 0; o < outputs; ++o) {
        state.phase += step;
        while (state.phase > 0xFFFF) {
            state.phase -= 0x10000;
            for (int c = 0; c < channels; ++c)
                state.previous[c] = load(pointer, c);
            ++pointer;
        }
        for (int c = 0; c < channels; ++c) {
            int32_t v = state.previous[c];
            if (state.phase != 0) { // the current frame only matters between two frames
                const int64_t current = load(pointer, c);
                v += static_cast<int32_t>((static_cast<int64_t>(state.phase) * (current - v)) >> 16);
            }
            store(o, c, v);
        }
    }
    return pointer;
}

} // namespace

int Resample16(ResampleState& state, int16_t* target, const int16_t* source, int count, double ratio, int channels)
{
    const int ch = channels == 2 ? 2 : 1;
    return ResampleWalk(
        state, count / 2, ch, ratio, [&](int frame, int c) { return static_cast<int32_t>(source[frame * ch + c]); },
        [&](int o, int c, int32_t v) { target[o * ch + c] = Saturate16(v); });
}

int Resample16(int16_t* target, const int16_t* source, int count, double ratio, int channels)
{
    return Resample16(g_Resample16State, target, source, count, ratio, channels);
}

int Resample24(ResampleState& state, uint8_t* target, const uint8_t* source, int count, double ratio, int channels)
{
    const int ch = channels == 2 ? 2 : 1;
    return ResampleWalk(
        state, count / 2, ch, ratio, [&](int frame, int c) { return Sign24(source + 3 * (frame * ch + c)); },
        [&](int o, int c, int32_t v) { Store24(target + 3 * (o * ch + c), v); });
}

int Resample24(uint8_t* target, const uint8_t* source, int count, double ratio, int channels)
{
    return Resample24(g_Resample24State, target, source, count, ratio, channels);
}
