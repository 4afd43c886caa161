/*
 * Hands each block to the derived effect's Process as float samples: float blocks in place, 16-bit
 * blocks by way of work_. A parameter change, applied changes and the start of playback all
 * recompute the settings, but only the start clears the effect's state as well.
 */
#include "audiofx/SampleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int16_t SaturateToShort(float value)
{
    // Scaling 1.0 gives 32768, one above the range, so it is held at 32767; -1.0 fits exactly as
    // -32768.
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

CSampleEffect::CSampleEffect(int32_t type, const AFXPlaySpec* playSpec, uint32_t modeFlags)
    : CAudioEffect(modeFlags, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec)
{
    type_ = type;
}

int CSampleEffect::UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer*)
{
    const int format = calcFormat_ ? calcFormat_ : AFX_FORMAT_STEREO_FLOAT;
    const int channels = (format & 2) ? 2 : 1;
    const int32_t frames = length / FormatFrameBytes(format);
    if (frames <= 0)
        return 0;
    if (format & 1) {
        Process(static_cast<float*>(buffer), frames, channels);
        return 0;
    }
    auto* s = static_cast<int16_t*>(buffer);
    const auto n = static_cast<size_t>(frames * channels);
    work_.resize(n);
    for (size_t i = 0; i < n; ++i)
        work_[i] = static_cast<float>(s[i]) * (1.0f / 32768.0f);
    Process(work_.data(), frames, channels);
    for (size_t i = 0; i < n; ++i)
        s[i] = SaturateToShort(work_[i]);
    return 0;
}

int CSampleEffect::UserLocalPlayStart()
{
    // Settings come first: CReverb sizes its delay lines there, and ResetState then clears them at
    // that size.
    UpdateSettings();
    ResetState();
    return 0;
}

int CSampleEffect::UserApplyChanges(uint32_t, uint32_t)
{
    UpdateSettings();
    return 0;
}

void CSampleEffect::ParameterChanged(int32_t) { UpdateSettings(); }
