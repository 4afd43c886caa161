/*
 * Converts audio samples between 8, 16 and 24 bits and float, splits, joins and mixes stereo
 * channels, and measures peaks. Most functions work only on the caller's buffers; the sample type,
 * dither settings and an optional 16-bit converter come from a shared set of hooks that
 * SetAudioFormatLink installs. Sizes are given in different units (frames, single values or
 * bytes), so check each loop bound before calling. 24-bit samples are packed, three bytes each
 * with the lowest first, and pass through Load24 and Store24.
 */
#include "core/SampleFormat.h"

#include "core/Memory.h"
#include "core/ServiceCall.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// Guards g_link, which may be replaced while other threads convert.
std::mutex g_linkMutex;
AudioFormatLink g_link{};

// Hands out a copy, so a caller works with one consistent set of hooks and calls them without
// holding the lock; a hook may itself use functions that take it.
AudioFormatLink Link()
{
    std::lock_guard lock(g_linkMutex);
    return g_link;
}

int16_t Swap16(int16_t v)
{
    // Unsigned, because shifting a negative value right would smear its sign into the other byte.
    // 0x1234 becomes 0x3412.
    auto u = static_cast<uint16_t>(v);
    return static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

// Drops bits 24 to 31, so the value must already lie in the signed 24-bit range.
void Store24(BYTE* p, int32_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
}

// The bytes 00 00 80 are assembled as 0x80000000, and the shift back brings them to -8388608.
int32_t Load24(const BYTE* p)
{
    // Sign-extended from the top byte.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 24) >>
           8;
}

constexpr double k24Scale = 8388607.0;
constexpr double k24Min = -8388608.0;
constexpr double k24Max = 8388352.0; // 0x7FFF00: the top step stays clear

int32_t To24(double v)
{
    // clamp would let a NaN through to the integer cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, k24Min, k24Max); // before rounding: no overflow, no wrap
    // With the default rounding mode halves go to the even neighbour: 0.5 scales to 4194303.5 and
    // gives 4194304. Full scale 1.0 has been clamped to 8388352.
    return static_cast<int32_t>(std::nearbyint(v));
}

// Truncated to int, held to the int range (peaks of float input can be any
// size).
int SaturateToInt(double v)
{
    // NaN fails both limit tests below and would reach the cast.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

int RandomNoiseStart()
{
    // One generator per thread, so concurrent conversions need no lock here.
    thread_local std::minstd_rand generator(std::random_device{}());
    int r = static_cast<int>(generator() % 32768u);
    // Maps 0..32767 onto 0..20000; the product stays below 656 million and fits an int.
    return r * 20000 / 32767;
}

} // namespace

void SetAudioFormatLink(const AudioFormatLink& link)
{
    std::lock_guard lock(g_linkMutex);
    g_link = link;
}

int GetAudioSampleType()
{
    AudioFormatLink link = Link();
    return Call(link.sampleType, 1);
}

// Either target may begin at source itself: frame i writes index i, and later frames read from 2i
// + 2 on.
void SplitStereo8(const BYTE* source, BYTE* left, BYTE* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}

void SplitStereo8Sign(const BYTE* source, BYTE* left, BYTE* right, int frames)
{
    // Adding 128 modulo 256 flips the top bit, which turns unsigned samples into signed ones and
    // back: silence 128 becomes 0, and 0 becomes 128.
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<BYTE>(source[2 * i] + 128);
        right[i] = static_cast<BYTE>(source[2 * i + 1] + 128);
    }
}

// target must not be one of the inputs: frame 0 already writes index 1, which frame 1 still has to
// read.
void InterleaveStereo8(const BYTE* left, const BYTE* right, BYTE* target, int frames)
{
    for (int i = 0; i < frames; ++i) {
        target[2 * i] = left[i];
        target[2 * i + 1] = right[i];
    }
}

void InterleaveStereo8Sign(const BYTE* left, const BYTE* right, BYTE* target, int frames)
{
    for (int i = 0; i < frames; ++i) {
        target[2 * i] = static_cast<BYTE>(left[i] + 128);
        target[2 * i + 1] = static_cast<BYTE>(right[i] + 128);
    }
}

void SplitStereo16(const int16_t* source, int16_t* left, int16_t* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}

// values counts both channels together, so 200 values are 100 frames; an odd last value is
// ignored.
void SplitStereo16Swap(const int16_t* source, int16_t* left, int16_t* right, int values)
{
    for (int i = 0; i < values / 2; ++i) {
        left[i] = Swap16(source[2 * i]);
        right[i] = Swap16(source[2 * i + 1]);
    }
}

void InterleaveStereo16Swap(const int16_t* left, const int16_t* right, int16_t* target, int values)
{
    for (int i = 0; i < values / 2; ++i) {
        target[2 * i] = Swap16(left[i]);
        target[2 * i + 1] = Swap16(right[i]);
    }
}

// Works in place because the read index 2i is never behind the write index i. The second half of
// the buffer keeps its old contents; the caller must use only the first frames values.
void StereoToMonoLeft(int16_t* buffer, int frames)
{
    for (int i = 0; i < frames; ++i)
        buffer[i] = buffer[2 * i];
}

void StereoToMonoRight(int16_t* buffer, int frames)
{
    for (int i = 0; i < frames; ++i)
        buffer[i] = buffer[2 * i + 1];
}

void StereoToMonoMix(int16_t* buffer, int frames)
{
    // The sum is an int and can't overflow. The shift rounds toward minus infinity: 3 and -4 add
    // up to -1 and give -1.
    for (int i = 0; i < frames; ++i)
        buffer[i] = static_cast<int16_t>((buffer[2 * i] + buffer[2 * i + 1]) >> 1);
}

// Its own inverse: a second call restores the buffer.
void ToggleSign8(BYTE* buffer, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<BYTE>(buffer[i] + 128);
}

void SwapBytes16(void* buffer, int bytes)
{
    auto* p = static_cast<BYTE*>(buffer);
    // An odd last byte stays as it is.
    for (int i = 0; i + 1 < bytes; i += 2)
        std::swap(p[i], p[i + 1]);
}

void Copy16(int16_t* target, const int16_t* source, int values)
{
    // A negative count would turn into a huge size in the cast below.
    if (target == source || values <= 0)
        return;
    CopyMem(target, source, static_cast<size_t>(values) * sizeof(int16_t));
}

// The 24-bit writers store exactly three bytes a sample: nothing is written
// past the last sample.
void Mono16To24(BYTE* target, const int16_t* source, int bytes)
{
    // bytes measures the source, so the target needs half as much again: 1000 bytes are 500
    // samples and become 1500 bytes. Times 256 puts the 16 bits into the upper two bytes: 0x1234
    // is stored as 00 34 12.
    for (int i = 0; i < bytes / 2; ++i)
        Store24(target + 3 * i, static_cast<int32_t>(source[i]) * 256);
}

void Stereo16To24Split(const int16_t* source, BYTE* left, BYTE* right, int bytes)
{
    // Four source bytes make a frame, and each channel receives three bytes for it.
    for (int i = 0; i < bytes / 4; ++i) {
        Store24(left + 3 * i, static_cast<int32_t>(source[2 * i]) * 256);
        Store24(right + 3 * i, static_cast<int32_t>(source[2 * i + 1]) * 256);
    }
}

void SplitStereo24(const BYTE* source, BYTE* left, BYTE* right, int bytes)
{
    // Six bytes make a frame; an incomplete one at the end is ignored.
    for (int i = 0; i < bytes / 6; ++i) {
        std::memcpy(left + 3 * i, source + 6 * i, 3);
        std::memcpy(right + 3 * i, source + 6 * i + 3, 3);
    }
}

void Convert24ToFloatInPlace(void* buffer, int bytes)
{
    auto* p = static_cast<BYTE*>(buffer);
    // bytes is the size of the float result. The packed samples must lie at the end of that space:
    // for 16 bytes there are 4 samples, in bytes 4 to 15, and the floats fill the buffer from byte
    // 0.
    const int count = bytes / 4;
    const BYTE* samples = p + count;
    constexpr double scale = 1.0 / 2147483392.0;
    for (int i = 0; i < count; ++i) {
        // Read before the float overwrites: float i ends where sample i + 1
        // starts at the latest.
        int32_t v = Load24(samples + 3 * i);
        // 8388607 * 256 is 2147483392, the divisor in scale, so the highest sample gives exactly
        // 1.0. The lowest one still fits an int and lands a trace below -1.0.
        float f = static_cast<float>(static_cast<double>(v * 256) * scale);
        std::memcpy(p + 4 * i, &f, sizeof f);
    }
}

void FloatTo24(BYTE* target, const float* source, int targetIndex, int sourceIndex, int count)
{
    if (count <= 0)
        return;
    // Both indices count samples, not bytes; here one sample is three bytes.
    BYTE* out = target + 3 * static_cast<ptrdiff_t>(targetIndex);
    const float* in = source + sourceIndex;
    AudioFormatLink link = Link();
    int ditherMode = Call(link.ditherMode, 1);
    int entries = 0;
    // Mode 1 means no dither, and the table is then not even asked for.
    const float* noise = ditherMode != 1 && link.ditherNoiseTable ? link.ditherNoiseTable(&entries) : nullptr;
    // Without a table, or with an empty one that would make the modulo below divide by zero,
    // samples are only scaled and rounded.
    if (!noise || entries <= 0) {
        for (int i = 0; i < count; ++i)
            Store24(out + 3 * i, To24(in[i] * k24Scale));
        return;
    }
    constexpr int chunk = 40000;
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        // Each chunk starts at a random place from 0 to 20000, so the highest index is 20000 +
        // 39999 = 59999, within a table of 80,000 entries.
        int start = RandomNoiseStart();
        for (int i = 0; i < n; ++i) {
            // A table shorter than the engine's 80,000 entries wraps.
            float dither = noise[(start + i) % entries];
            // A noise value of 1.0 shifts the sample by 1/256 of a 24-bit step before To24 rounds.
            Store24(out + 3 * (done + i), To24(in[done + i] * k24Scale + dither * (1.0 / 256.0)));
        }
    }
}

// bytes measures the float source: 400 bytes are 100 samples and fill 300 target bytes.
void ConvertFloatTo24(BYTE* target, const float* source, int bytes) { FloatTo24(target, source, 0, 0, bytes / 4); }

void ConvertFloatTo16(int16_t* target, const float* source, int count)
{
    AudioFormatLink link = Link();
    // An installed converter takes over the whole job, including its handling of out-of-range
    // input.
    if (link.floatToShortDithered) {
        link.floatToShortDithered(target, source, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        double v = source[i] * 32767.0;
        if (std::isnan(v))
            v = 0;
        // Clamped before the cast, since a value outside 16 bits would not convert properly. 1.0
        // gives 32767 and -1.0 gives -32767; only input below -1.0 reaches -32768.
        target[i] = static_cast<int16_t>(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
    }
}

void SilenceChannel(void* buffer, int channel, int frames, int stride)
{
    auto* p = static_cast<BYTE*>(buffer);
    // stride is the frame size in bytes for 16-bit samples and is doubled for float. With stride
    // 4, channel 1 is cleared at bytes 2, 6, 10 as 16-bit and at 4, 12, 20 as float. Other sample
    // types leave the buffer alone.
    switch (GetAudioSampleType()) {
    case 1:
        for (int i = 0; i < frames; ++i)
            std::memset(p + 2 * static_cast<ptrdiff_t>(channel) + static_cast<ptrdiff_t>(i) * stride, 0, 2);
        break;
    case 2:
        for (int i = 0; i < frames; ++i)
            std::memset(p + 4 * static_cast<ptrdiff_t>(channel) + static_cast<ptrdiff_t>(i) * stride * 2, 0, 4);
        break;
    default: break;
    }
}

int GetStereoPeak(const void* buffer, int frames, int* leftPeak, int* rightPeak, int extraStride)
{
    if (!buffer)
        return 0;
    // Both branches raise the peaks passed in rather than replace them, so set them to 0 before
    // the first block. extraStride matters only for 16-bit data; float frames must be packed.
    switch (GetAudioSampleType()) {
    case 1: return GetStereoPeak16Accumulate(buffer, frames, leftPeak, rightPeak, extraStride);
    case 2: GetStereoPeakFloat(static_cast<const float*>(buffer), frames, leftPeak, rightPeak); return *rightPeak;
    default: return 0;
    }
}

int GetStereoPeak16Accumulate(const void* buffer, int frames, int* leftPeak, int* rightPeak, int extraStride)
{
    const auto* p = static_cast<const BYTE*>(buffer);
    // The earlier peak enters as both a highest and a lowest value, so the result can't fall below
    // it: 100 on entry and a sample of -300 give 300.
    int maxL = *leftPeak, minL = -*leftPeak;
    int maxR = *rightPeak, minR = -*rightPeak;
    for (int i = 0; i < frames; ++i) {
        int16_t l, r;
        // Copied bytewise because p need not be aligned for 16-bit access.
        std::memcpy(&l, p, 2);
        std::memcpy(&r, p + 2, 2);
        maxL = std::max<int>(maxL, l), minL = std::min<int>(minL, l);
        maxR = std::max<int>(maxR, r), minR = std::min<int>(minR, r);
        // The step is 2 + extraStride bytes, so packed stereo needs an extraStride of 2.
        p += 2 + extraStride;
    }
    // Keeps the negated minimum within 16 bits: a sample of -32768 counts as 32767.
    minL = std::max(minL, -32767);
    minR = std::max(minR, -32767);
    *leftPeak = std::max(maxL, -minL);
    *rightPeak = std::max(maxR, -minR);
    return *leftPeak;
}

namespace {
// Not under ThreadSanitizer, whose runtime is not set up yet when the loader
// runs the clones' resolver.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define TEV_PEAK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TEV_PEAK_CLONES
#endif

// The peak search runs on the bit patterns: for magnitudes (sign cleared)
// integer order is float order, so the maximum is a plain integer maximum
// without a branch. Values the float loop skipped (zeros, magnitudes too
// small to show, NaN) become the smallest integer and never win.
inline int32_t PeakBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint32_t a = bits & 0x7FFFFFFFu;
    // The first test skips magnitudes below 2 to the power -125, the second NaN. Infinity passes
    // and ends as INT_MAX in SaturateToInt.
    const bool skip = (bits & 0x7F000000u) == 0 || a > 0x7F800000u;
    return skip ? INT32_MIN : static_cast<int32_t>(a);
}

inline int32_t FloatBits(float v)
{
    int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline float BitsFloat(int32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Where the macro is active, the loader picks the AVX2 or the plain build of this function to suit
// the processor; elsewhere there is just the plain one.
TEV_PEAK_CLONES
void StereoPeakBits(const float* buffer, int frames, int32_t* left, int32_t* right)
{
    // Eight frames per step in sixteen independent lanes: even lanes left, odd right.
    constexpr int kLanes = 16;
    int32_t lane[kLanes];
    // Every lane starts from the incoming peak, which therefore survives quiet or skipped samples.
    for (int j = 0; j < kLanes; ++j)
        lane[j] = (j & 1) ? *right : *left;
    const int values = 2 * frames;
    const int whole = values - values % kLanes;
    for (int i = 0; i < whole; i += kLanes)
        for (int j = 0; j < kLanes; ++j)
            lane[j] = std::max(lane[j], PeakBits(buffer[i + j]));
    // whole is a multiple of 16, so i & 1 still tells the channel. 10 frames are 20 values: 16 in
    // the lanes, 4 here.
    for (int i = whole; i < values; ++i)
        lane[i & 1] = std::max(lane[i & 1], PeakBits(buffer[i]));
    int32_t l = lane[0], r = lane[1];
    for (int j = 2; j < kLanes; j += 2) {
        l = std::max(l, lane[j]);
        r = std::max(r, lane[j + 1]);
    }
    *left = l;
    *right = r;
}
} // namespace

void GetStereoPeakFloat(const float* buffer, int frames, int* leftPeak, int* rightPeak)
{
    if (frames < 2)
        return;
    // Peaks are kept in 16-bit units, 0.5 being 16384. Dividing by a power of two loses nothing
    // for peaks up to 2 to the power 24, so an unchanged peak returns as the same integer.
    int32_t l = FloatBits(static_cast<float>(*leftPeak / 32768.0));
    int32_t r = FloatBits(static_cast<float>(*rightPeak / 32768.0));
    StereoPeakBits(buffer, frames, &l, &r);
    *leftPeak = SaturateToInt(static_cast<double>(BitsFloat(l)) * 32768.0);
    *rightPeak = SaturateToInt(static_cast<double>(BitsFloat(r)) * 32768.0);
}

int GetMonoPeak16(const int16_t* buffer, int count)
{
    if (count < 1)
        return 0;
    int maxV = buffer[0], minV = buffer[0];
    for (int i = 1; i < count; ++i) {
        maxV = std::max<int>(maxV, buffer[i]);
        minV = std::min<int>(minV, buffer[i]);
    }
    // Negating -32768 would give 32768, one more than a 16-bit sample can hold.
    if (minV == -32768)
        return 32767;
    return std::max(maxV, -minV);
}

void MinMaxStereo16(const int16_t* buffer, int values, int* leftMax, int* leftMin, int* rightMax, int* rightMin)
{
    // values counts both channels. With less than one whole frame all four results are 0, and
    // buffer is not read.
    int frames = values / 2;
    if (frames < 1) {
        *leftMax = *leftMin = *rightMax = *rightMin = 0;
        return;
    }
    int maxL = buffer[0], minL = buffer[0], maxR = buffer[1], minR = buffer[1];
    for (int i = 1; i < frames; ++i) {
        maxL = std::max<int>(maxL, buffer[2 * i]), minL = std::min<int>(minL, buffer[2 * i]);
        maxR = std::max<int>(maxR, buffer[2 * i + 1]), minR = std::min<int>(minR, buffer[2 * i + 1]);
    }
    *leftMax = maxL, *leftMin = minL, *rightMax = maxR, *rightMin = minR;
}

// Sets the peaks afresh from this buffer, unlike GetStereoPeak16Accumulate, which builds on the
// values passed in.
void GetStereoPeak16(const int16_t* buffer, int values, int* leftPeak, int* rightPeak)
{
    int maxL, minL, maxR, minR;
    MinMaxStereo16(buffer, values, &maxL, &minL, &maxR, &minR);
    minL = std::max(minL, -32767);
    minR = std::max(minR, -32767);
    *leftPeak = std::max(maxL, -minL);
    *rightPeak = std::max(maxR, -minR);
}

void GetStereoPeak24(const BYTE* buffer, int halfBytes, int* leftPeak, int* rightPeak)
{
    // halfBytes is half the buffer's size: 600 stands for 1200 bytes, which are 200 frames.
    const int frames = 2 * halfBytes / 6;
    if (frames < 1) {
        *leftPeak = *rightPeak = 0;
        return;
    }
    // The start values can't spoil a peak: if every sample is 32500, the minimum stays at 32000
    // but the maximum decides.
    int minL = 32000, maxL = -32000, minR = 32000, maxR = -32000;
    for (int i = 0; i < frames; ++i) {
        // The top 16 bits of each sample, signed.
        int l = Load24(buffer + 6 * i) >> 8;
        // Dropping the low 8 bits puts the peak on the 16-bit scale: 4194304 becomes 16384.
        int r = Load24(buffer + 6 * i + 3) >> 8;
        minL = std::min(minL, l), maxL = std::max(maxL, l);
        minR = std::min(minR, r), maxR = std::max(maxR, r);
    }
    *leftPeak = std::max(maxL, std::abs(minL));
    *rightPeak = std::max(maxR, std::abs(minR));
}
