// The format converters a chain places between effects whose formats do
// not meet (short to float, type 15; mono to stereo, type 17), and the
// tempo-pitch and resample classes with their settings. The converters'
// work is the base processing: the calculation format follows the input
// with the forced bit, and the result is converted to the output format.
// The tempo-pitch and resample effects keep their settings here; their
// stretching belongs to the time-stretch engine, and until it is present
// they pass the audio through unchanged.
#pragma once

#include "audiofx/AudioEffect.h"

class CAFXShortFloatConverter : public CAudioEffect {
public:
    explicit CAFXShortFloatConverter(const AFXPlaySpec* playSpec);
    const char* GetEffectName() const override { return "short to float converter"; }

protected:
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor) override;
};

class CAFXMonoStereoConverter : public CAudioEffect {
public:
    explicit CAFXMonoStereoConverter(const AFXPlaySpec* playSpec);
    const char* GetEffectName() const override { return "mono to stereo converter"; }
};

// Tempo factor (parameter 0), pitch in semitones (1), resample factor (2), mode (3).
class CTempoPitchEff : public CAudioEffect {
public:
    static constexpr int32_t kTempo = 0, kPitch = 1, kResample = 2, kMode = 3;
    explicit CTempoPitchEff(const AFXPlaySpec* playSpec, int32_t type = 148);
    const char* GetEffectName() const override;
    bool IsActive(uint32_t) override;
};

class CTempoPitchAutomatic : public CTempoPitchEff {
public:
    using CTempoPitchEff::CTempoPitchEff;
};
class CTempoPitchStandard : public CTempoPitchEff {
public:
    using CTempoPitchEff::CTempoPitchEff;
};
class CTempoPitchBeatMarker : public CTempoPitchEff {
public:
    using CTempoPitchEff::CTempoPitchEff;
};

// Resampling (147, 149), its inverse (156) and the tempo-pitch/resample container (150).
class CResampleEff : public CTempoPitchEff {
public:
    CResampleEff(const AFXPlaySpec* playSpec, int32_t type) : CTempoPitchEff(playSpec, type) {}
};
