// The level effects: the volume (192, one gain per channel), the object
// volume (191, gain and pan) and the analyzer (190), which measures the
// peak and RMS levels of what passes and leaves it unchanged.
#pragma once

#include "audiofx/SampleEffect.h"

class CVolume : public CSampleEffect {
public:
    explicit CVolume(const AFXPlaySpec* playSpec, float left = 1.0f, float right = 1.0f);
    const char* GetEffectName() const override { return "Volume"; }
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};

class CObjectVolume : public CSampleEffect {
public:
    explicit CObjectVolume(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};

class CAnalyzer : public CSampleEffect {
public:
    // Read-only results: peak and RMS of the last block, left and right.
    static constexpr int32_t kPeakLeft = 0, kPeakRight = 1, kRmsLeft = 2, kRmsRight = 3;
    explicit CAnalyzer(const AFXPlaySpec* playSpec);

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};
