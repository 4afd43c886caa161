// The format converters a chain places between effects whose formats do
// not meet (short to float, type 15; mono to stereo, type 17), and the
// tempo-pitch and resample classes with their settings. The converters'
// work is the base processing: the calculation format follows the input
// with the forced bit, and the result is converted to the output format.
// The tempo-pitch and resample effects hand every block to the stretch
// engine, which pulls as much of their source as their factors ask for;
// they work only where their input is pulled (the source chains), as a
// block handed over cannot become longer or shorter.
#pragma once

#include "audiofx/AudioEffChain.h"
#include "audiofx/StretchControl.h"

class CAFXShortFloatConverter : public CAudioEffect {
public:
    explicit CAFXShortFloatConverter(const AFXPlaySpec* playSpec);
    const char* GetEffectName() const override { return "short to float converter"; }

protected:
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers) override;
};

class CAFXMonoStereoConverter : public CAudioEffect {
public:
    explicit CAFXMonoStereoConverter(const AFXPlaySpec* playSpec);
    const char* GetEffectName() const override { return "mono to stereo converter"; }
};

// Tempo factor (parameter 0), pitch in semitones (1), resample factor (2),
// mode (3: the stretching algorithm 0 to 9), whether the mode follows beat
// markers (6), use beat markers (13) and the mode chosen for playback
// (1013), with the engine's switches: formant correction (9), long
// transitions (14), the resampler quality (15: 24 polyphase, 0 linear),
// smoothing (16), automation (17), slice resampling (18) and high-quality
// grain resampling (22).
class CTempoPitchEff : public CAudioEffect {
public:
    static constexpr int32_t kTempo = 0, kPitch = 1, kResample = 2, kMode = 3, kModeUsesMarkers = 6,
                             kFormantCorrection = 9, kUseBeatMarkers = 13, kLongTransition = 14, kQuality = 15,
                             kSmooth = 16, kAutomation = 17, kSliceResampling = 18, kHqGrainResampling = 22,
                             kBeatRecordCount = 107, kPdaVersion = 1011, kHarmonizerOffset = 1012, kPlaybackMode = 1013;
    // The pitch marks of the stretch pass, 32-byte records (parameter 107 counts them).
    static constexpr int32_t kBeatRecords = 27;
    explicit CTempoPitchEff(const AFXPlaySpec* playSpec, int32_t type = 148);
    ~CTempoPitchEff() override;
    const char* GetEffectName() const override;
    bool IsActive(uint32_t) override;
    // Input frames per output frame.
    double TempoFactor() const;
    // The algorithm bit of the engine (StretchControl::kAlgorithmBits).
    virtual uint32_t AlgorithmBit() const;

protected:
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers) override;
    int UserLocalPlayStart() override;
    int UserLocalPlayStop() override;

private:
    // The record's fields the effect writes for a block.
    void FillControl(void* buffer, int32_t length);

    StretchControl control_;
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

// Resampling (147, 149) and the invisible sample-rate adaption (156).
class CResampleEff : public CTempoPitchEff {
public:
    CResampleEff(const AFXPlaySpec* playSpec, int32_t type) : CTempoPitchEff(playSpec, type) {}
    // The rate changes with the tempo: the engine's resampling alone.
    uint32_t AlgorithmBit() const override { return kResampleOnly; }

private:
    static constexpr uint32_t kResampleOnly = StretchControl::kAlgorithmBits[7];
};

// The user's tempo-pitch/resample setting (150): a chain holding one
// tempo-pitch member (148) and one resample member (149), of which parameter
// 5 selects the one that is shown (1.0 the resample member). The members
// come with the container; loading and copying fill them in place.
class CTspsResContainer : public CAudioEffChain {
public:
    static constexpr int32_t kMember = 5;
    explicit CTspsResContainer(const AFXPlaySpec* playSpec);
    const char* GetEffectName() const override;
    bool HasFixedMembers() const override { return true; }
    CAudioEffect* Duplicate(uint32_t flags) override;
    CAudioEffect* Member(int32_t type);
    // The member parameter 5 selects.
    CAudioEffect* SelectedMember();
    // Shows the selected member and hides the other.
    void UpdateMembers();

protected:
    void ParameterChanged(int32_t id) override;
};

// Picks, switches and sets the stages of a tempo-pitch-resample container
// (type 150) for an offline change: the time-stretch stage (148) or the
// plain resample stage (149), as the container's parameter 5 selects.
class TempoPitchResampleSwitch {
public:
    static constexpr int32_t kTimeStretch = 0, kResample = 1, kActive = -1;
    static constexpr uint32_t kEnsureOn = 0x1;

    // The container belongs to the caller's chain.
    explicit TempoPitchResampleSwitch(CAudioEffect* container) : container_(container) {}

    // kTimeStretch, kResample, or kActive for the one parameter 5 selects; null for others.
    [[nodiscard]] CAudioEffect* GetStage(int32_t which) const;
    [[nodiscard]] CAudioEffect* GetActiveStage() const;
    // Select a stage, switch it on and the other off; whether the container is on.
    bool SelectResample();
    bool SelectTempoPitch();
    // Sets a stage parameter; with kEnsureOn the stage is also switched on
    // and started. The set's result, the stage's on state, or the start's;
    // 0 without the stage or when it stays off.
    int SetStageParameter(int32_t which, int32_t parameter, float value, uint32_t ensureOn, uint32_t flags);
    // Parameter 0, the stage's factor, as its inverse; a factor of 0 counts as 1.
    int SetStageFactor(int32_t which, double factor, uint32_t ensureOn);

private:
    bool Select(float member, int32_t on, int32_t off);

    CAudioEffect* container_;
};
