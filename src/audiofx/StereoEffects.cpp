#include "audiofx/StereoEffects.h"

CEnhancer::CEnhancer(const AFXPlaySpec* playSpec) : CSampleEffect(171, playSpec)
{
    AddParameter(kWidth, "Width", 0.0f, 3.0f, 1.0f);
    AddPreset(0, "neutral", {1.0f});
    AddPreset(0, "wide", {1.6f});
    AddPreset(0, "narrow", {0.5f});
}

bool CEnhancer::IsActive(uint32_t) { return Param(kWidth) != 1.0f; }

void CEnhancer::Process(float* s, int32_t frames, int channels)
{
    if (channels != 2)
        return;
    const float width = Param(kWidth);
    for (int32_t i = 0; i < frames; ++i) {
        const float mid = 0.5f * (s[2 * i] + s[2 * i + 1]);
        const float side = 0.5f * (s[2 * i] - s[2 * i + 1]) * width;
        s[2 * i] = mid + side;
        s[2 * i + 1] = mid - side;
    }
}

CKaraoke::CKaraoke(const AFXPlaySpec* playSpec) : CSampleEffect(172, playSpec)
{
    AddParameter(kAmount, "Voice removal", 0.0f, 1.0f, 0.0f);
    AddPreset(0, "off", {0.0f});
    AddPreset(0, "karaoke", {1.0f});
}

bool CKaraoke::IsActive(uint32_t) { return Param(kAmount) != 0.0f; }

void CKaraoke::Process(float* s, int32_t frames, int channels)
{
    if (channels != 2)
        return;
    const float amount = Param(kAmount);
    for (int32_t i = 0; i < frames; ++i) {
        const float mid = 0.5f * (s[2 * i] + s[2 * i + 1]);
        s[2 * i] -= amount * mid;
        s[2 * i + 1] -= amount * mid;
    }
}
