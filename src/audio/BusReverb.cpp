/*
 * Adds reverberation in place to float buffers through sixteen delay lines kept in one memory
 * block. InitBusReverb derives lengths and gains from the room size, reverb time and sample rate
 * and allocates the lines; BusReverbFloat then runs each frame through the combs, the allpasses
 * and the stereo mix. Without that memory it leaves the buffer as it is. The BusReverb fields are
 * shared between set-up and audio processing, so each public function holds the same lock.
 */
#include "audio/BusReverb.h"

#include "audio/MixHooks.h"
#include "core/Memory.h"
#include "model/records/ModelRecords.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Set-up (play start, mixer console) and processing (audio fill) exclude
// each other; a process-wide lock like the engine's other sections.
std::recursive_mutex& BusReverbLock()
{
    // Recursive because SetBusReverbValues calls InitBusReverb while holding it.
    static std::recursive_mutex lock;
    return lock;
}

// Extra comb length in 37ths of the base length: 0 gives the base, 37 twice it. Unequal lengths
// keep the echoes of the combs from falling together.
constexpr int kCombSpread[12] = {0, 5, 11, 13, 23, 29, 37, 43, 53, 61, 2, 3};
constexpr int kMemoryCategory = 12;

// The caller holds the lock. The byte count is rebuilt from memoryLength, so pointer and length
// must change together.
void FreeMemoryLocked(BusReverb* reverb)
{
    if (reverb->memory)
        FreeMem(reverb->memory, reverb->memoryLength * static_cast<LONG>(sizeof(float)), kMemoryCategory);
    reverb->memory = nullptr;
    reverb->memoryLength = 0;
}

} // namespace

void InitBusReverb(ProjektInfo* project, BusReverb* reverb)
{
    if (!reverb)
        return;
    std::lock_guard<std::recursive_mutex> guard(BusReverbLock());
    if (!project)
        project = MixHookPlayingProject();
    // A damaged project rate must not size the lines.
    const double rate = project && IsSupportedSampleRate(project->pi_Periods) ? project->pi_Periods : 44100.0;

    // Old positions could lie beyond lines that are about to become shorter.
    std::memset(reverb->positions, 0, sizeof reverb->positions);
    // The allpass loop's response, (2gz - 1) / (1 - gz) with z the line's delay, is flat only when
    // 2g = 1/g, which is this value. Changing it colours the sound.
    reverb->allpassGain = static_cast<float>(1.0 / std::sqrt(2.0));
    reverb->reverbTime = std::fmin(std::fmax(reverb->reverbTime, 20.0f), 10000.0f);
    if (reverb->roomSize < 0.0f)
        reverb->roomSize = 1.0f;
    reverb->roomSize = std::fmin(reverb->roomSize, 50.0f);
    reverb->crossMix = 0.8f;

    // Single precision, as the lengths were always computed: 37 / 37 is 1.0 here.
    const float m = reverb->roomSize * 0.001f * static_cast<float>(rate);
    for (int i = 0; i < 12; ++i)
        reverb->lengths[i] = static_cast<int32_t>(m * (static_cast<float>(kCombSpread[i]) * 0.027027027f + 1.0f));
    for (int i = 12; i < 16; ++i)
        reverb->lengths[i] = static_cast<int32_t>(m * 0.7f);
    const double seconds = reverb->reverbTime * 0.001;
    // A signal passes the comb seconds * rate / length times in the reverb time, and the product
    // of the gains is then 0.001, or -60 dB. For length 441, 44100 Hz and 1 s, that is 100 passes
    // at about 0.933.
    for (int i = 0; i < 12; ++i)
        reverb->gains[i] = static_cast<float>(std::pow(10.0, -3.0 * reverb->lengths[i] / (seconds * rate)));

    FreeMemoryLocked(reverb);
    int64_t total = 0;
    for (int i = 0; i < 16; ++i)
        total += reverb->lengths[i];
    std::memset(reverb->damp, 0, sizeof reverb->damp);
    // The upper bound keeps the byte count within LONG. A room size of 0 makes the total 0, so no
    // lines are allocated.
    if (total <= 0 || total > INT32_MAX / 4)
        return;
    auto* memory = static_cast<float*>(AllocMem(static_cast<LONG>(total * sizeof(float)), kMemoryCategory));
    if (!memory)
        return; // stays silent until the next set-up
    std::memset(memory, 0, static_cast<size_t>(total) * sizeof(float));
    reverb->memory = memory;
    reverb->memoryLength = static_cast<int32_t>(total);
}

BusReverbValues GetBusReverbValues(const BusReverb* reverb)
{
    std::lock_guard<std::recursive_mutex> guard(BusReverbLock());
    return {reverb->roomSize, reverb->reverbTime, reverb->dry, reverb->damping};
}

void SetBusReverbValues(ProjektInfo* project, BusReverb* reverb, const BusReverbValues& values)
{
    if (!reverb)
        return;
    std::lock_guard<std::recursive_mutex> guard(BusReverbLock());
    reverb->roomSize = values.roomSize;
    reverb->reverbTime = values.reverbTime;
    // Lasts until the next processing call that has memory, which derives dry from its own
    // argument.
    reverb->dry = values.dry;
    reverb->damping = values.damping;
    // Still under the lock, so processing cannot meet new values with old lines. Room size and
    // reverb time are clamped here, and GetBusReverbValues returns the clamped ones.
    InitBusReverb(project, reverb);
}

void FreeBusReverb(BusReverb* reverb)
{
    if (!reverb)
        return;
    std::lock_guard<std::recursive_mutex> guard(BusReverbLock());
    FreeMemoryLocked(reverb);
}

void BusReverbFloat(BusReverb* reverb, int dryValue, float* buffer, int valueCount, int channels, bool monoFlag)
{
    if (!reverb)
        return;
    std::lock_guard<std::recursive_mutex> guard(BusReverbLock());
    if (!reverb->memory)
        return;
    // The factor is 1/32767: 0 gives dry 1 and wet 0, 16384 about half of each.
    const float dry = 1.0f - static_cast<float>(dryValue) * 3.0518509e-05f;
    reverb->dry = dry;
    const float wet = 1.0f - dry;
    const float d = reverb->damping;
    const float x = reverb->crossMix;
    float* memory = reverb->memory;

    // Idle reset: a tail that has died away costs nothing and starts clean.
    {
        // Probes at most 128 values spread over all lines: a length of 10000 gives stride 79 and
        // 127 probes.
        const int stride = reverb->memoryLength / 128 + 1;
        float sum = 0.0f;
        for (int i = 0; i < reverb->memoryLength; i += stride)
            sum += std::fabs(memory[i]);
        if (reverb->memoryLength == 0 || sum < 0.00001f) {
            std::memset(memory, 0, static_cast<size_t>(reverb->memoryLength) * sizeof(float));
            std::memset(reverb->damp, 0, sizeof reverb->damp);
        }
    }

    const bool mono = monoFlag || channels < 2;
    // More than two channels are still walked as interleaved pairs.
    const int ch = mono ? 1 : 2;
    const int frames = valueCount / ch;
    int32_t start[16];
    int32_t s = 0;
    for (int i = 0; i < 16; ++i) {
        start[i] = s;
        s += reverb->lengths[i];
    }
    for (int f = 0; f < frames; ++f) {
        int32_t index[16];
        for (int i = 0; i < 16; ++i) {
            // The position marks the oldest value of the line, which is read before it is
            // overwritten; that makes the delay lengths[i] frames.
            index[i] = start[i] + reverb->positions[i];
            if (++reverb->positions[i] >= reverb->lengths[i])
                reverb->positions[i] = 0;
        }
        const float inL = buffer[f * ch];
        const float inR = mono ? 0.0f : buffer[f * ch + 1];
        auto combs = [&](int first, float in) {
            float sum = 0.0f;
            for (int i = first; i < first + 6; ++i) {
                const float o = memory[index[i]];
                // One-pole low-pass in the feedback path: damping 1 passes the delayed value
                // unchanged, smaller values dull each repeat more.
                reverb->damp[i] = (1.0f - d) * reverb->damp[i] + d * o;
                memory[index[i]] = in - reverb->damp[i] * reverb->gains[i];
                sum += o;
            }
            return sum;
        };
        auto allpasses = [&](int first, float v) {
            for (int i = first; i < first + 2; ++i) {
                const float o = memory[index[i]];
                memory[index[i]] = (v + o) * reverb->allpassGain;
                v = o - v;
            }
            return v;
        };
        const float v = allpasses(12, combs(0, inL) / 6.0f);
        if (mono) {
            buffer[f] = dry * inL + wet * v;
        } else {
            const float w = allpasses(14, combs(6, inR) / 6.0f);
            // With crossMix 0.8, each side takes 0.8 of its own reverb and 0.2 of the other's.
            buffer[2 * f] = wet * (w * (1.0f - x) + v * x) + dry * inL;
            buffer[2 * f + 1] = wet * (v * (1.0f - x) + w * x) + dry * inR;
        }
    }
}
