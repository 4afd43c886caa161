// The base of the concrete effects: they compute on float samples whatever
// the calculation format is. 16-bit blocks are widened to float for the
// calculation and narrowed back with saturation; the effect's Process sees
// interleaved frames of one or two channels.
#pragma once

#include "audiofx/AudioEffect.h"

#include <vector>

class CSampleEffect : public CAudioEffect {
public:
    CSampleEffect(int32_t type, const AFXPlaySpec* playSpec, uint32_t modeFlags = 0);

protected:
    int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers) override;
    int UserLocalPlayStart() override;
    int UserApplyChanges(uint32_t changes, uint32_t force) override;
    void ParameterChanged(int32_t id) override;
    // Processes `frames` interleaved frames in place.
    virtual void Process(float* samples, int32_t frames, int channels) = 0;
    // Clears delay lines and envelopes: a new stretch of playback starts.
    virtual void ResetState() {}
    // Recomputes coefficients from the parameters and the sample rate.
    virtual void UpdateSettings() {}
    float Param(int index) const { return parameters_[static_cast<size_t>(index)].value; }

private:
    std::vector<float> work_;
};

// Float to 16-bit with rounding; values beyond the range saturate.
int16_t SaturateToShort(float value);
// Gain factor of a level in dB.
float DbToGain(float db);
