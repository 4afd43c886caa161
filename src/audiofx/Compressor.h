// The compressor (81) and its presets (84 "no compressor" to 88
// "leveler"): a feed-forward compressor with a peak detector on both
// channels, attack and release in the dB domain, and make-up gain.
#pragma once

#include "audiofx/SampleEffect.h"

class CCompressor : public CSampleEffect {
public:
    static constexpr int32_t kThreshold = 0, kRatio = 1, kAttack = 2, kRelease = 3, kMakeup = 4;
    explicit CCompressor(const AFXPlaySpec* playSpec, int32_t type = 81);
    bool IsActive(uint32_t) override;
    // The static curve: the output level in dB for a steady input level.
    float StaticOutputDb(float inputDb) const;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override
    {
        envelopeDb_ = -120.0f;
        gain_ = 1.0f;
    }
    void UpdateSettings() override;

private:
    template <int Channels>
    void Run(float* samples, int32_t frames);

    float envelopeDb_ = -120.0f;
    float gain_ = 1.0f;
    float attack_ = 0, release_ = 0;
    float attackBlock_ = 0, releaseBlock_ = 0; // per step of 16 frames
};

// The compressor created from a preset type: 84 to 88 select presets 0 to 4.
class CCompressorNone : public CCompressor {
public:
    CCompressorNone(const AFXPlaySpec* playSpec, int32_t type) : CCompressor(playSpec, type) {}
};
