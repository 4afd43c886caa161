// The equalisers and filters: the graphic equaliser (101, ten bands), the
// parametric equaliser (102, four bands), the one-band parametric EQ (121)
// and the filter family (120, 122 to 127: none, wah, low cut, high cut, mid
// boost, high boost). Each band is a second-order section whose
// coefficients the effect computes; the mixer's section chain runs them.
#pragma once

#include "audio/MixerChannel.h"
#include "audiofx/SampleEffect.h"

#include <vector>

// Second-order section coefficients (b0, b1, b2, a1, a2 normalised by a0).
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
BiquadCoefficients PeakingCoefficients(double rate, double frequency, double gainDb, double q);
BiquadCoefficients HighPassCoefficients(double rate, double frequency, double q);
BiquadCoefficients LowPassCoefficients(double rate, double frequency, double q);
BiquadCoefficients BandPassCoefficients(double rate, double frequency, double q);
BiquadCoefficients HighShelfCoefficients(double rate, double frequency, double gainDb);

// An effect made of sections; subclasses say which sections run.
class CSectionEffect : public CSampleEffect {
protected:
    using CSampleEffect::CSampleEffect;
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override;
    void UpdateSettings() override;
    virtual std::vector<BiquadCoefficients> Sections() = 0;

    std::vector<EqBand> bands_;
    std::vector<SectionState> states_;
};

class CGraphicEQ : public CSectionEffect {
public:
    static constexpr int kBands = 10;
    static const float kFrequencies[kBands];
    // Command 1: the centre frequency of the band whose index data holds
    // (a float, replaced by the frequency in Hz).
    static constexpr int32_t kBandFrequencyCommand = 1;
    explicit CGraphicEQ(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;
    // 0 on success, -1 for a band outside 0..9, -10 for another code.
    int SpecialCommand(int32_t code, void* data);

protected:
    std::vector<BiquadCoefficients> Sections() override;
};

// The parametric equaliser: parameter 0 is the output gain (dB), then four
// parameters per band (frequency, gain dB, Q, band type 0..5). Its bands are
// designed by the tempo subsystem's equaliser design; without it they pass
// the sound unchanged.
class CParamEQ : public CSampleEffect {
public:
    static constexpr int kBands = 4;
    static constexpr int32_t kOutputGain = 0;
    enum BandField { kFrequency = 0, kGain = 1, kQ = 2, kType = 3 };
    static constexpr int32_t BandParameter(int band, BandField field) { return 1 + 4 * band + field; }
    explicit CParamEQ(const AFXPlaySpec* playSpec, int32_t type = 102, int bands = kBands);
    bool IsActive(uint32_t) override;
    // The designed section blocks (filter state included) of the bands.
    const SectionState* Blocks() const { return blocks_; }

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    void ResetState() override;
    void UpdateSettings() override;

private:
    int bandCount_;
    EqBand bands_[kBands]{};
    SectionState blocks_[kBands]{};
};

class CParametricEQ : public CParamEQ {
public:
    explicit CParametricEQ(const AFXPlaySpec* playSpec) : CParamEQ(playSpec, 121, 1) {}
};

class CFilterEff : public CSectionEffect {
public:
    static constexpr int32_t kMode = 0, kFrequency = 1, kGain = 2, kQ = 3, kRate = 4;
    enum Mode { None = 0, Wah = 1, LowCut = 2, HighCut = 3, MidBoost = 4, HighBoost = 5 };
    CFilterEff(const AFXPlaySpec* playSpec, int32_t type, Mode mode);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    std::vector<BiquadCoefficients> Sections() override;

private:
    double phase_ = 0.0;
};

class CFilterNone : public CFilterEff {
public:
    CFilterNone(const AFXPlaySpec* playSpec, int32_t type) : CFilterEff(playSpec, type, None) {}
};
class CFilterWah : public CFilterEff {
public:
    explicit CFilterWah(const AFXPlaySpec* playSpec) : CFilterEff(playSpec, 123, Wah) {}
};
class CFilterLowCut : public CFilterEff {
public:
    explicit CFilterLowCut(const AFXPlaySpec* playSpec) : CFilterEff(playSpec, 124, LowCut) {}
};
class CFilterHighCut : public CFilterEff {
public:
    explicit CFilterHighCut(const AFXPlaySpec* playSpec) : CFilterEff(playSpec, 125, HighCut) {}
};
class CFilterMidBoost : public CFilterEff {
public:
    explicit CFilterMidBoost(const AFXPlaySpec* playSpec) : CFilterEff(playSpec, 126, MidBoost) {}
};
class CFilterHighBoost : public CFilterEff {
public:
    explicit CFilterHighBoost(const AFXPlaySpec* playSpec) : CFilterEff(playSpec, 127, HighBoost) {}
};
