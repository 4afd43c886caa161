// The echo (41, 43 to 55): a feedback delay per channel. Twelve echo
// presets; the echo option selects one of them and sets the delay, the
// feedback and the mix from it.
#pragma once

#include "audiofx/SampleEffect.h"

#include <vector>

class CEchoDelay : public CSampleEffect {
public:
    static constexpr int32_t kDelay = 0, kFeedback = 1, kMix = 2, kPreset = 3;
    static constexpr int kPresetCount = 12;
    CEchoDelay(const AFXPlaySpec* playSpec, int32_t type, int preset);
    bool IsActive(uint32_t) override;
    // Option 1 with a value 0 to 10: the echo preset.
    int SetEffectOption(int option, void* value) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override;
    void UpdateSettings() override;

private:
    void SizeLines(int32_t rate);
    std::vector<float> lines_[2];
    size_t at_ = 0;
    size_t delay_ = 1;
};
