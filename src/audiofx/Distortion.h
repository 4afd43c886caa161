// The distortions (60 to 67): a drive into one of four curves (soft
// saturation, hard clipping, a warm asymmetric curve and a drive swept by a
// slow oscillator), with a tone low-pass and a mix. The preset classes set
// the curve and the drive; the "none" types leave the drive at 0.
#pragma once

#include "audiofx/SampleEffect.h"

class CDistortionEff : public CSampleEffect {
public:
    static constexpr int32_t kDrive = 0, kCurve = 1, kTone = 2, kMix = 3;
    enum Curve { Soft = 0, Hard = 1, Warm = 2, Sweep = 3 };
    CDistortionEff(const AFXPlaySpec* playSpec, int32_t type = 61, float drive = 0.0f, Curve curve = Soft);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override;

private:
    float tone_[2] = {0, 0};
    double phase_ = 0.0;
};

class CDistortionNone : public CDistortionEff {
public:
    CDistortionNone(const AFXPlaySpec* playSpec, int32_t type) : CDistortionEff(playSpec, type) {}
};
class CDistortionSoft : public CDistortionEff {
public:
    explicit CDistortionSoft(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 63, 0.3f, Soft) {}
};
class CDistortionMedium : public CDistortionEff {
public:
    explicit CDistortionMedium(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 64, 0.55f, Soft) {}
};
class CDistortionHard : public CDistortionEff {
public:
    explicit CDistortionHard(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 65, 0.7f, Hard) {}
};
class CDistortionWarm : public CDistortionEff {
public:
    explicit CDistortionWarm(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 66, 0.4f, Warm) {}
};
class CDistortionSweep : public CDistortionEff {
public:
    explicit CDistortionSweep(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 67, 0.5f, Sweep) {}
};
