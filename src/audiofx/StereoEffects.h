// The stereo effects: the stereo enhancer (171) widens or narrows the
// stereo image through the side signal; the karaoke effect (172) removes
// what sits in the centre (usually the voice) by subtracting the mid signal.
#pragma once

#include "audiofx/SampleEffect.h"

class CEnhancer : public CSampleEffect {
public:
    static constexpr int32_t kWidth = 0;
    explicit CEnhancer(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};

class CKaraoke : public CSampleEffect {
public:
    static constexpr int32_t kAmount = 0;
    explicit CKaraoke(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};
