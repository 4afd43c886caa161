#include "audiofx/Compressor.h"

#include <algorithm>
#include <cmath>

CCompressor::CCompressor(const AFXPlaySpec* spec, int32_t type) : CSampleEffect(type, spec)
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
}

void CCompressor::Process(float* s, int32_t frames, int channels)
{
    if (attack_ == 0.0f)
        UpdateSettings();
    for (int32_t i = 0; i < frames; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(s[i * channels + c]));
        const float levelDb = peak > 1e-6f ? 20.0f * std::log10(peak) : -120.0f;
        const float k = levelDb > envelopeDb_ ? attack_ : release_;
        envelopeDb_ = levelDb + k * (envelopeDb_ - levelDb);
        const float gain = DbToGain(StaticOutputDb(envelopeDb_) - envelopeDb_);
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] *= gain;
    }
}
