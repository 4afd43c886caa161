// The reverb (22) and its preset types (24 "reverb" to 30 "metallic"): four
// parallel damped comb filters on the mono send, then two allpass filters
// per channel, the right channel's slightly longer for width.
#pragma once

#include "audiofx/SampleEffect.h"

#include <vector>

class CReverb : public CSampleEffect {
public:
    static constexpr int32_t kRoomSize = 0, kDamping = 1, kWet = 2, kDry = 3;
    explicit CReverb(const AFXPlaySpec* playSpec, int32_t type = 22);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override;
    void UpdateSettings() override;

private:
    struct Delay {
        std::vector<float> line;
        size_t at = 0;
        float store = 0.0f;
    };
    Delay combs_[4];
    Delay allpasses_[2][2];
    float feedback_ = 0, damp_ = 0;
    int32_t builtRate_ = 0;
};

// A reverb made from a preset type: 24 to 30 select presets 0 to 6.
class CReverbNone : public CReverb {
public:
    CReverbNone(const AFXPlaySpec* playSpec, int32_t type) : CReverb(playSpec, type) {}
};
