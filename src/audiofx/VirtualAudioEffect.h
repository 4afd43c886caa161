// Virtual effects: members that the user sees as single effects but that a
// compound chain computes together (the denoiser, dehisser and FFT filter
// of the restoration compound). A virtual effect carries its type and
// parameters, has no calculation of its own, and hands locking and backups
// to its compound. The compound computes through the engine holder the
// restoration library makes for it; without one it passes audio on.
#pragma once

#include "audiofx/AudioEffChain.h"

#include <atomic>

class RestorationEngineHolder;

// The engine holder of a restoration effect, made at its first use, so an
// effect made before the restoration library is installed still gets one.
// The user thread and the audio thread may both ask first: the holder made
// by the one that loses is given back.
class EngineHolderSlot {
public:
    EngineHolderSlot() = default;
    EngineHolderSlot(const EngineHolderSlot&) = delete;
    EngineHolderSlot& operator=(const EngineHolderSlot&) = delete;
    ~EngineHolderSlot();

    RestorationEngineHolder* GetOrMake(CAudioEffect* effect);
    // The holder if one was made, without making one.
    RestorationEngineHolder* Current() const { return m_holder.load(std::memory_order_acquire); }

private:
    std::atomic<RestorationEngineHolder*> m_holder{nullptr};
};

class CVirtualAudioEffect : public CAudioEffect {
public:
    CVirtualAudioEffect(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec);
    int GetEffectKind() const override { return AFX_KIND_VIRTUAL; }
    CAudioEffect* GetVirtualTarget() override;
    CAudioEffect* DuplicateRef(bool share) override;
    bool Lock(int reason = 0) override;
    void Unlock(int reason = 0) override;
    bool HasBackup() override;
    CAudioEffect* BackupInChain(CAudioEffect* chain, bool keep) override;
    CAudioEffect* BackupAtLocation(CAudioEffect**, bool) override { return nullptr; }
    int DropBackup() override;
    CAudioEffect* RestoreAudioEffectBackup(CAudioEffect** location) override;
    // A member shared into another chain can outlive its compound: the
    // compound lets it go when it ends, and the member then reports it missing.
    void LeaveCompound(const CCompoundEffChain* compound)
    {
        if (compound_ == compound)
            compound_ = nullptr;
    }

protected:
    CCompoundEffChain* Compound() const { return compound_; }
    int UserGlobalPlayStart() override { return Refuse(); }
    int UserGlobalPlayStop() override { return Refuse(); }
    int UserLocalPlayStart() override { return Refuse(); }
    int UserLocalPlayStop() override { return Refuse(); }
    int UserAsynchronCalc(void*, int32_t, double*, CAEMultiChannelBuffer*) override { return Refuse(); }

private:
    int Refuse() const;
    void ReportMissingCompound() const;
    CAudioEffect* MemberOf(CAudioEffect* compound) const;

    CCompoundEffChain* compound_;
};

// The denoiser's text buffer with the name of its noise print.
constexpr int32_t kDenoiserNameBuffer = 35;
// The denoiser's special commands on its noise print name; data is the
// text to set, or a buffer of kNoisePrintNameBytes for the copy.
constexpr int32_t kDenoiserSetName = 1;
constexpr int32_t kDenoiserCopyName = 2;
// The noise sample name into a buffer of kNoisePrintNameBytes, as the
// noise sample additions ask for it.
constexpr int32_t kDenoiserNoiseSampleName = 20;
constexpr size_t kNoisePrintNameBytes = 256;
// The denoiser's noise sample commands its compound's engine answers (data
// as each says).
constexpr int32_t kDenoiserGetFXObject = 3;    // data: the FX object pointer out
constexpr int32_t kDenoiserClearFlag = 5;      // no data
constexpr int32_t kDenoiserRefreshList = 13;   // no effect here (-1)
constexpr int32_t kDenoiserPlaySample = 14;    // no data; stops a running playback instead
constexpr int32_t kDenoiserHasTempSample = 15; // data: int32_t out, 1 or 0
constexpr int32_t kDenoiserSavePrivateSample = 16;
constexpr int32_t kDenoiserSaveDefaultSample = 17; // -2 when it could not be saved
constexpr int32_t kDenoiserDefaultIndex = 19;      // data: int32_t out; -2 (and -1 out) without "Default"
constexpr int32_t kDenoiserSetOption = 22;         // no effect here (-1)
constexpr int32_t kDenoiserLastCommand = 24;

// The denoiser types: 200, 350 and 360.
constexpr bool IsDenoiserType(int32_t type) { return type == 200 || type == 350 || type == 360; }

class CVirtualDenoiser : public CVirtualAudioEffect {
public:
    CVirtualDenoiser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec);
    // 0 on success, -1 without data, -10 for a code it does not know; -4
    // for a command of the engine without a compound.
    int SpecialCommand(int32_t code, void* data);
    // A new noise sample for its panel to learn: the whole project for the
    // object, or without a project the noise at the position; the compound
    // is then marked changed.
    void UpdateNoiseSample(ProjektInfo* project, PlayListEntry* object, int32_t position);
};
class CVirtualDehisser : public CVirtualAudioEffect {
public:
    CVirtualDehisser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec);
};
class CVirtualFFT_Filter : public CVirtualAudioEffect {
public:
    CVirtualFFT_Filter(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec);
};

// The restoration compound (203, 353, 363) with its three members.
class CCompoundDenoisDehiss : public CCompoundEffChain {
public:
    CCompoundDenoisDehiss(int32_t type, const AFXPlaySpec* playSpec);
    ~CCompoundDenoisDehiss() override;
    bool IsActive(uint32_t) override;
    // The quality setting of the engine's window mode (2: the default mode).
    static constexpr int32_t kQuality = 2;
    // A command of its denoiser that the engine answers.
    int EngineCommand(int32_t code, void* data);
    void UpdateEngineNoiseSample(CAudioEffect* denoiser, ProjektInfo* project, PlayListEntry* object, int32_t position);

protected:
    void MemberLeft(CAudioEffect* member) override;
    int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers) override;
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers) override;
    // The engine's delay.
    int32_t UserGetPreviewOffsetInSamples() override;
    int UserApplyChanges(uint32_t changes, uint32_t force) override;
    int UserLocalPlayStart() override;
    int UserLocalPlayStop() override;

private:
    RestorationEngineHolder* Holder() { return holder_.GetOrMake(this); }
    // Feeds the engine the delay's worth of input, in pieces of at most
    // `length` bytes, and drops what it gives back: the output that follows
    // keeps the input's time.
    int ReadAhead(int32_t length, double* factor);
    EngineHolderSlot holder_;
    bool readAhead_ = false; // set at the start of a stretch of playback
};

// The declipper's parameters (ids) and its meters, written after each
// buffer while the level record is on.
constexpr int32_t DECLIP_MIN_RUN = 0;        // clipped samples that confirm a run, 2..20
constexpr int32_t DECLIP_OUTPUT_LEVEL = 1;   // dB, -20..6
constexpr int32_t DECLIP_CLIPPING_LEVEL = 2; // dBFS, -40..0 (its fader runs the other way)
constexpr int32_t DECLIP_LIMITER = 3;        // 0 off, 1 on
constexpr int32_t DECLIP_DETECT_MODE = 4;    // 0 every run, 1 and 2 shape tests
constexpr int32_t DECLIP_SMOOTH_WINDOW = 5;  // samples the signal falls monotonically after a run, 1..10
constexpr int32_t DECLIP_DIFFERENCE = 6;     // above 0.5: output the removed part only
constexpr int32_t DECLIP_LEVEL_FOUND = 7;    // dBFS, the clipping level search's answer
constexpr int32_t DECLIP_VOL_IN = 10;        // meters in dBFS, -140..2
constexpr int32_t DECLIP_VOL_IN_MAX = 11;
constexpr int32_t DECLIP_VOL_OUT = 12;
constexpr int32_t DECLIP_VOL_OUT_MAX = 13;
constexpr int32_t DECLIP_CLIPPING = 14;

// The declipper (193): it repairs clipped runs and limits through the
// engine holder the restoration library makes for it, reading its input
// ahead by the engine's delay line, so its output keeps the input's time.
// Without a holder it passes audio on.
class CAEDeclipper : public CAudioEffect {
public:
    explicit CAEDeclipper(const AFXPlaySpec* playSpec);
    ~CAEDeclipper() override;
    void ParameterChanged(int32_t id) override;
    // 1 stores the clipping level search's answer as DECLIP_LEVEL_FOUND
    // when one is found; 2 and 3 switch the meters on and off. 0 on success.
    int SpecialCommand(int32_t code, void* data);

protected:
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers) override;
    int UserLocalPlayStop() override;
    void UserReset() override;

private:
    RestorationEngineHolder* Holder() { return holder_.GetOrMake(this); }
    EngineHolderSlot holder_;
};
