#include "audiofx/Reverb.h"

#include <algorithm>

namespace {

// Delay lengths in samples at 44.1 kHz.
constexpr int kComb[4] = {1116, 1188, 1277, 1356};
constexpr int kAllpass[2] = {556, 441};
constexpr int kSpread = 23;

} // namespace

CReverb::CReverb(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kRoomSize, "Room size", 0.0f, 1.0f, 0.5f);
    AddParameter(kDamping, "Damping", 0.0f, 1.0f, 0.5f);
    AddParameter(kWet, "Wet", 0.0f, 1.0f, 0.0f);
    AddParameter(kDry, "Dry", 0.0f, 1.0f, 1.0f);
    // clang-format off
    AddPreset(0, "reverb",   {0.5f, 0.5f, 0.0f, 1.0f});
    AddPreset(0, "medium",   {0.6f, 0.5f, 0.25f, 0.9f});
    AddPreset(0, "long",     {0.85f, 0.4f, 0.3f, 0.85f});
    AddPreset(0, "short",    {0.3f, 0.6f, 0.2f, 0.95f});
    AddPreset(0, "huge",     {0.95f, 0.3f, 0.35f, 0.8f});
    AddPreset(0, "dark",     {0.7f, 0.9f, 0.3f, 0.85f});
    AddPreset(0, "metallic", {0.8f, 0.05f, 0.3f, 0.85f});
    // clang-format on
}

bool CReverb::IsActive(uint32_t) { return Param(kWet) != 0.0f || Param(kDry) != 1.0f; }

void CReverb::UpdateSettings()
{
    feedback_ = 0.7f + 0.28f * Param(kRoomSize);
    damp_ = 0.4f * Param(kDamping);
    if (builtRate_ == sampleRate_)
        return;
    builtRate_ = sampleRate_;
    const double scale = std::max(1, sampleRate_) / 44100.0;
    for (int i = 0; i < 4; ++i)
        combs_[i].line.assign(static_cast<size_t>(kComb[i] * scale) + 1, 0.0f);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 2; ++i)
            allpasses_[c][i].line.assign(static_cast<size_t>((kAllpass[i] + c * kSpread) * scale) + 1, 0.0f);
    }
}

void CReverb::ResetState()
{
    for (Delay& d : combs_) {
        std::fill(d.line.begin(), d.line.end(), 0.0f);
        d.at = 0;
        d.store = 0.0f;
    }
    for (auto& channel : allpasses_)
        for (Delay& d : channel) {
            std::fill(d.line.begin(), d.line.end(), 0.0f);
            d.at = 0;
        }
}

void CReverb::Process(float* s, int32_t frames, int channels)
{
    if (builtRate_ != sampleRate_)
        UpdateSettings();
    const float wet = Param(kWet), dry = Param(kDry);
    for (int32_t i = 0; i < frames; ++i) {
        float input = 0.0f;
        for (int c = 0; c < channels; ++c)
            input += s[i * channels + c];
        input *= 0.015f * (channels == 2 ? 0.5f : 1.0f) * 2.0f;
        float tank = 0.0f;
        for (Delay& d : combs_) {
            const float y = d.line[d.at];
            d.store = y * (1.0f - damp_) + d.store * damp_;
            d.line[d.at] = input + d.store * feedback_;
            if (++d.at == d.line.size())
                d.at = 0;
            tank += y;
        }
        for (int c = 0; c < channels; ++c) {
            float out = tank;
            for (Delay& d : allpasses_[c]) {
                const float b = d.line[d.at];
                d.line[d.at] = out + b * 0.5f;
                if (++d.at == d.line.size())
                    d.at = 0;
                out = b - out;
            }
            float& x = s[i * channels + c];
            x = x * dry + out * wet * 3.0f;
        }
    }
}
