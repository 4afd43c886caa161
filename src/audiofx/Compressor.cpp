#include "audiofx/Compressor.h"

#include <algorithm>
#include <cmath>

CCompressor::CCompressor(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kThreshold, "Threshold", -60.0f, 0.0f, 0.0f);
    AddParameter(kRatio, "Ratio", 1.0f, 20.0f, 1.0f);
    AddParameter(kAttack, "Attack", 0.01f, 200.0f, 5.0f);
    AddParameter(kRelease, "Release", 1.0f, 2000.0f, 100.0f);
    AddParameter(kMakeup, "Makeup", 0.0f, 24.0f, 0.0f);
    // clang-format off
    AddPreset(0, "no compressor", {0.0f, 1.0f, 5.0f, 100.0f, 0.0f});
    AddPreset(0, "normal",        {-20.0f, 4.0f, 5.0f, 150.0f, 6.0f});
    AddPreset(0, "hard",          {-30.0f, 10.0f, 1.0f, 100.0f, 12.0f});
    AddPreset(0, "soft",          {-15.0f, 2.0f, 10.0f, 200.0f, 3.0f});
    AddPreset(0, "leveler",       {-25.0f, 3.0f, 50.0f, 1000.0f, 8.0f});
    // clang-format on
}

bool CCompressor::IsActive(uint32_t) { return Param(kRatio) != 1.0f || Param(kMakeup) != 0.0f; }

float CCompressor::StaticOutputDb(float inputDb) const
{
    const float t = Param(kThreshold);
    const float over = inputDb - t;
    const float out = over > 0.0f ? t + over / Param(kRatio) : inputDb;
    return out + Param(kMakeup);
}

void CCompressor::UpdateSettings()
{
    const auto rate = static_cast<float>(std::max(1, sampleRate_));
    attack_ = std::exp(-1.0f / (0.001f * Param(kAttack) * rate));
    release_ = std::exp(-1.0f / (0.001f * Param(kRelease) * rate));
    attackBlock_ = std::pow(attack_, 16.0f);
    releaseBlock_ = std::pow(release_, 16.0f);
}

// The detector follows the peak level; the gain is computed from it every
// kStep frames and ramps linearly in between. The channel count is a
// constant of each instance so the inner loops unroll.
template <int Channels>
void CCompressor::Run(float* s, int32_t frames)
{
    constexpr int32_t kStep = 16;
    for (int32_t first = 0; first < frames; first += kStep) {
        const int32_t n = std::min(kStep, frames - first);
        float* block = s + static_cast<ptrdiff_t>(first) * Channels;
        float peak = 0.0f; // the order of the values does not matter to a maximum
        for (int32_t i = 0; i < n * Channels; ++i)
            peak = std::max(peak, std::fabs(block[i]));
        const float levelDb = peak > 1e-6f ? 20.0f * std::log10(peak) : -120.0f;
        const float k = levelDb > envelopeDb_ ? attackBlock_ : releaseBlock_;
        envelopeDb_ = levelDb + k * (envelopeDb_ - levelDb);
        const float target = DbToGain(StaticOutputDb(envelopeDb_) - envelopeDb_);
        const float step = (target - gain_) / static_cast<float>(n);
        float gain = gain_;
        for (int32_t i = 0; i < n; ++i) {
            gain += step;
            for (int c = 0; c < Channels; ++c)
                block[i * Channels + c] *= gain;
        }
        gain_ = target;
    }
}

void CCompressor::Process(float* s, int32_t frames, int channels)
{
    if (attack_ == 0.0f)
        UpdateSettings();
    if (channels == 2)
        Run<2>(s, frames);
    else if (channels == 1)
        Run<1>(s, frames);
}
