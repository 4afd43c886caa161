// The stereo effects: the stereo enhancer (171) widens or narrows the
// stereo image through the side signal; the karaoke effect (172) removes
// what sits in the centre (usually the voice) by subtracting the mid signal.
// Both show a live display of their output: the peaks of left, right, mid and
// side as four bars.
#pragma once

#include "audiofx/SampleEffect.h"

class CStereoDisplayEffect : public CSampleEffect {
public:
    static constexpr uint32_t kPeaks = 1; // the display datum: four float peaks
    using CSampleEffect::CSampleEffect;
    int AttachKind(uint32_t kind) override;
    int DrawContextData(uint32_t key, HDC dc, const RECT* rect, const void* data, int32_t size) override;

protected:
    // Writes the peaks of a processed block when a window shows them.
    void Publish(const float* samples, int32_t frames);
};

class CEnhancer : public CStereoDisplayEffect {
public:
    static constexpr int32_t kWidth = 0;
    explicit CEnhancer(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};

class CKaraoke : public CStereoDisplayEffect {
public:
    static constexpr int32_t kAmount = 0;
    explicit CKaraoke(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};
