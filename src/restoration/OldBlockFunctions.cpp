/*
 * Moves blocks of float frames between a caller's buffer and an object's samples, one function for
 * each direction. Mode 1 selects the buffer; otherwise the samples are reached through
 * ObjectPointers, which opens one or two sample pointers for the length of the call. These
 * pointers advance as values are read or written, so the loops must touch them in frame order.
 * Clearing the run flag ends a loop early, and the functions still return 0.
 */
#include "restoration/OldBlockFunctions.h"

#include "audio/RunFlag.h"
#include "audio/VPointer.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The source position the sample pointers are created with.
constexpr char kOfflineTraceTag[] = "DspNew\\DSPA_Blockfun_OldOffline";
constexpr float kShortScale = 32768.0f;

bool Stereo(const SampleInfo* s) { return s->si_Channels == 2; }
bool FloatSamples(const SampleInfo* s) { return s->si_BytesPerSample == 4; }
// One value per frame: a mono sample read or written with the mono flag.
bool OneValuePerFrame(const OldBlockArgs& a) { return a.mono == 1 && a.sample->si_Channels == 1; }
bool Running() { return g_nRunFlag.load() != 0; }

// The pointers of an object at a position: one on a stereo sample, one or
// (unless one value per frame) two on a mono pair.
struct ObjectPointers {
    VPointer* first = nullptr;
    VPointer* second = nullptr;
    bool complete = false;

    // A stereo sample interleaves its channels, so frame 100 starts at value 200; a mono sample
    // needs no doubling.
    ObjectPointers(const OldBlockArgs& a, int64_t position, uint32_t mode)
    {
        const bool stereo = Stereo(a.sample);
        first = CreateVPointerForSample(a.sample, stereo ? 2 * position : position, mode, kOfflineTraceTag, 0);
        const bool needSecond = !stereo && !OneValuePerFrame(a);
        if (needSecond)
            second = CreateVPointerForSample(a.secondSample, position, mode, kOfflineTraceTag, 0);
        complete = first && (!needSecond || second);
    }
    // Runs for an incomplete set too, so a first pointer is given back when the second could not
    // be made.
    ~ObjectPointers()
    {
        FreeVPointer(first, kOfflineTraceTag, 0);
        FreeVPointer(second, kOfflineTraceTag, 0);
    }
    ObjectPointers(const ObjectPointers&) = delete;
    ObjectPointers& operator=(const ObjectPointers&) = delete;
};

// Clamping comes before the cast, so with limits inside 16 bits the value cannot wrap: 40000 with
// a high of 32767 gives 32767.
int16_t ClampRound(float value, float low, float high) { return int16_t(std::lround(std::clamp(value, low, high))); }

void ReadBuffer(float* target, const OldBlockArgs& a)
{
    for (int32_t r = a.first; r < a.end && Running(); ++r)
        for (int32_t c = 0; c < 2; ++c)
            target[2 * r + c] = a.floatBuffer ? static_cast<const float*>(a.buffer)[2 * r + c] * kShortScale
                                              : float(static_cast<const int16_t*>(a.buffer)[2 * r + c]);
}

} // namespace

int ProcessSampleBlockOld(float* target, const OldBlockArgs& a)
{
    const int32_t stride = a.sample && OneValuePerFrame(a) ? 1 : 2;
    // The size query: 1024 stereo frames need 8192 bytes. It counts from frame 0 to `end`, not
    // from `first`, because frames are stored at their own index.
    if (!target)
        return a.end * stride * int32_t(sizeof(float));
    if (a.mode == 1) {
        ReadBuffer(target, a);
        return 0;
    }
    std::memset(target, 0, size_t(a.end) * stride * sizeof(float));
    if (!a.sample || a.position >= a.readLimit)
        return 0;
    // Raises float samples to 16-bit units when asked: 0.5 becomes 16384.
    const float e = a.scale == 1 && FloatSamples(a.sample) ? kShortScale : 1.0f;
    // Frames before the sample's start stay 0 and must not advance the pointer. With position
    // -100, first 0 and no buffer, frames 0 to 99 are skipped and frame 100 reads sample 0.
    const int64_t lead = a.position < 1 ? -a.position : 0;
    const ObjectPointers pointers(a, a.position < 1 ? 0 : a.position, VP_READ);
    if (!pointers.complete)
        return 0;
    for (int32_t r = a.first; r < a.end && Running(); ++r) {
        if (a.position + r >= a.readLimit || (!a.buffer && r < lead))
            continue;
        float* frame = target + size_t(r) * stride;
        frame[0] = e * ReadSampleAsFloat(pointers.first);
        if (stride == 2)
            frame[1] = e * ReadSampleAsFloat(Stereo(a.sample) ? pointers.first : pointers.second);
    }
    return 0;
}

int ProcessSampleBlockOldFloat(const float* source, const OldBlockArgs& a)
{
    // Decibels to a factor: 0 dB gives 1, -20 dB gives 0.1.
    const auto gain = float(std::pow(10.0, 0.05 * double(a.gainDb)));
    if (a.mode == 1) {
        for (int32_t r = a.first; r < a.end && Running(); ++r)
            for (int32_t c = 0; c < 2; ++c) {
                const float v = gain * source[2 * r + c];
                if (a.floatBuffer)
                    static_cast<float*>(a.buffer)[2 * r + c] = v / kShortScale;
                else
                    static_cast<int16_t*>(a.buffer)[2 * r + c] = ClampRound(v, -32767.0f, 32767.0f);
            }
        return 0;
    }
    if (!a.sample)
        return 0;
    const bool floatSamples = FloatSamples(a.sample);
    // The caller's divisor counts only for samples that are not float, and must not be 0 there.
    // Float samples replace it: with scale 1 and no buffer, 16384 is written as 0.5; with scale 0
    // and a buffer, 0.5 becomes 16384.
    float divisor = a.divisor;
    if (floatSamples && a.buffer)
        divisor = a.scale == 1 ? 1.0f : 1.0f / kShortScale;
    else if (floatSamples)
        divisor = a.scale == 1 ? kShortScale : 1.0f;
    const int32_t stride = OneValuePerFrame(a) ? 1 : 2;
    if (a.buffer) {
        const float high = floatSamples ? 32767.0f : float(a.sample->si_MaxValue);
        const float low = floatSamples ? -32768.0f : float(a.sample->si_MinValue);
        auto* out = static_cast<int16_t*>(a.buffer);
        for (int32_t r = a.first; r < a.end && Running(); ++r)
            for (int32_t c = 0; c < stride; ++c)
                out[size_t(r) * stride + c] = ClampRound(gain * source[size_t(r) * stride + c] / divisor, low, high);
        return 0;
    }
    if ((a.sample->si_Channels != 1 && a.sample->si_Channels != 2) || a.position >= a.sampleLength)
        return 0;
    const ObjectPointers pointers(a, std::max<int64_t>(a.position, 0), VP_WRITE);
    if (!pointers.complete)
        return 0;
    const bool stereo = Stereo(a.sample);
    // On a stereo sample both names are the same pointer, so two writes in a row fill left and
    // right, and two advances move it one frame.
    VPointer* right = stereo ? pointers.first : pointers.second;
    for (int32_t r = a.first; r < a.end && Running(); ++r) {
        const int64_t c = a.position + r;
        const float* frame = source + size_t(r) * stride;
        if (c < a.writeStart) {
            // The pointers start at sample 0 for a negative position. With position -5 and
            // skipLimit -1, frames at -5 to -1 leave them there, while unwritten frames from 0 on
            // move them, so the first written frame lands in its place.
            if (c > a.skipLimit) {
                AdvanceVPointer(pointers.first);
                AdvanceVPointer(right);
            }
            continue;
        }
        if (c >= a.sampleLength)
            continue;
        WriteSampleFromFloatRounded(pointers.first, gain * frame[0] / divisor);
        if (stride == 2)
            WriteSampleFromFloatRounded(right, gain * frame[1] / divisor);
    }
    return 0;
}
