/*
 * Drives each sample into the chosen curve, smooths the result with a one-pole low-pass and blends
 * it with the input in place. The low-pass memory and the sweep phase carry on from block to block
 * until ResetState clears them.
 */
#include "audiofx/Distortion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CDistortionEff::CDistortionEff(const AFXPlaySpec* playSpec, int32_t type, float drive, Curve curve)
    : CSampleEffect(type, playSpec)
{
    AddParameter(kDrive, "Drive", 0.0f, 1.0f, drive);
    AddParameter(kCurve, "Curve", 0.0f, 3.0f, static_cast<float>(curve));
    AddParameter(kTone, "Tone", 0.0f, 1.0f, 1.0f);
    AddParameter(kMix, "Mix", 0.0f, 1.0f, 1.0f);
}

bool CDistortionEff::IsActive(uint32_t) { return Param(kDrive) > 0.0f && Param(kMix) > 0.0f; }

void CDistortionEff::ResetState()
{
    tone_[0] = tone_[1] = 0.0f;
    phase_ = 0.0;
}

void CDistortionEff::Process(float* s, int32_t frames, int channels)
{
    const float mix = Param(kMix);
    const float toneK = 0.05f + 0.95f * Param(kTone); // one-pole low-pass coefficient
    const auto curve = static_cast<int>(std::lround(Param(kCurve)));
    // Half a turn per second: at 44100 Hz a full sweep takes 88200 frames. The lower bound of 1
    // avoids dividing by a rate of 0.
    const double step = 2.0 * std::numbers::pi * 0.5 / std::max(1, sampleRate_);
    for (int32_t i = 0; i < frames; ++i) {
        float drive = Param(kDrive);
        if (curve == Sweep) {
            // Moves the drive between 0 and its set value.
            drive *= 0.5f + 0.5f * static_cast<float>(std::sin(phase_));
            phase_ += step;
        }
        const float k = 1.0f + 40.0f * drive;
        for (int c = 0; c < channels; ++c) {
            float& x = s[i * channels + c];
            const float in = x * k;
            float y;
            switch (curve) {
            case Hard: y = std::clamp(in, -1.0f, 1.0f); break;
            case Warm: y = in >= 0.0f ? std::tanh(in) : std::tanh(0.6f * in) / 0.6f * 0.8f; break;
            // Dividing by tanh(k) maps an input of 1.0 to exactly 1.0 at any drive; k is at least
            // 1, so the divisor is not 0.
            default: y = std::tanh(in) / std::tanh(k); break;
            }
            tone_[c] += toneK * (y - tone_[c]);
            x = x * (1.0f - mix) + tone_[c] * mix;
        }
    }
}
