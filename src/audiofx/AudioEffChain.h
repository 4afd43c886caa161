// CAudioEffChain: an effect holding an ordered list of effects that audio
// passes through one after the other. Objects, tracks and the master own
// their effects as chains. A default configuration (an ordered list of
// effect types or families) fixes where effects of those types belong:
// asking the chain for such a type finds the effect or creates it at its
// place. The chain holds one reference on each of its effects.
#pragma once

#include "audiofx/AudioEffect.h"

#include <vector>

// FindFirstEff / FindNextEff flags.
constexpr uint32_t AFX_FIND_SKIP_INVISIBLE = 0x8;
constexpr uint32_t AFX_FIND_BY_FAMILY = 0x10;
constexpr uint32_t AFX_FIND_ONLY_ON = 0x20;
constexpr uint32_t AFX_FIND_NO_CREATE = 0x40;
constexpr uint32_t AFX_FIND_COMPOUND_ITSELF = 0x80;

// One record of an old project's effect settings: the slot it fills, the
// old effect number, mode flags and the parameter values as pairs (a
// parameter id with bit 0x10000000, else the pair's position stands for the
// id; the value as a fraction of 2^32 - 1 of the parameter's range).
struct LegacyEffectPair {
    uint32_t parameter;
    uint32_t fraction;
};
struct LegacyEffectRecord {
    int32_t slot;
    int32_t oldNumber;
    uint32_t modeFlags;
    std::vector<LegacyEffectPair> pairs;
};
constexpr uint32_t LEGACY_PARAMETER_ID = 0x10000000;
// The effect type of an old effect number (0 for none).
int32_t MapLegacyEffectIndex(int32_t number);

class CAudioEffChain : public CAudioEffect {
public:
    CAudioEffChain(uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec);
    ~CAudioEffChain() override;

    int32_t GetEffectType() const override { return type_; }
    int GetEffectKind() const override { return AFX_KIND_CHAIN; }
    // A chain whose members come with it: its stored members are loaded
    // into the ones it has rather than added.
    virtual bool HasFixedMembers() const { return false; }

    int AddEffect(CAudioEffect* effect) override { return AddEffectAtPosition(effect, nullptr, true); }
    virtual int AddEffectOfType(int32_t type, CAudioEffect* reference, bool after);
    int AddEffectAtPosition(CAudioEffect* effect, CAudioEffect* reference, bool after);
    int RemoveEffect(CAudioEffect* effect, bool release);
    int RemoveEffectsOfTypes(const int32_t* types, int count, bool release);
    int RemoveAllEffects();
    int ReduceToTypes(const int32_t* types, int count);
    int RemoveInactiveEffects();
    int GetDefaultConfiguration(int32_t* target, int capacity) const;
    int SetDefaultConfiguration(const int32_t* types, int count);
    int PushPosition() override;
    void PopPosition() override;
    int AdoptPlaySpec(const AFXPlaySpec* playSpec) override
    {
        if (!playSpec)
            return -3;
        SetPlaySpec(playSpec);
        return 0;
    }
    int GetEffectCount() override { return list_.GetCount(); }
    CAudioEffect* GetEffectAt(int index) override;
    CAudioEffect* FindFirstEff(int32_t type, uint32_t flags) override;
    CAudioEffect* FindNextEff(int32_t type, uint32_t flags) override;
    CAudioEffect* ReplaceEffect(CAudioEffect* old, CAudioEffect* replacement, bool releaseOld, bool quietOld) override;
    CAudioEffect* ReplaceEffectByType(CAudioEffect* old, int32_t type, bool releaseOld, bool quietOld);
    int InterchangeTwoEffects(CAudioEffect* a, CAudioEffect* b);
    int SortToDefaultConfiguration(bool dropRemoved, CAudioEffChain* target);
    int SetChainFormats(bool force, int input, int output);

    // Overrides of the effect.
    int32_t Release(uint32_t flags = 0) override;
    CAudioEffect* Duplicate(uint32_t flags) override;
    void Reset() override;
    bool SwitchOn(bool on, bool selfOnly = false, bool remember = false) override;
    bool RestoreSwitch() override;
    bool IsOn(bool deep = false) const override;
    bool SetBypass(bool bypass, bool selfOnly = false, bool remember = false) override;
    bool RestoreBypass() override;
    bool IsBypassed(bool deep = false) const override;
    bool TakeSettingsChanged(bool clear, bool members) override;
    bool IsOnActive() override;
    bool IsActive(uint32_t arg) override;
    int32_t GetProcessingWeight() override;
    int GlobalPlayStart(const AFXPlaySpec* playSpec) override;
    int GlobalPlayStop() override;
    int LocalPlayStart(uint32_t flags) override;
    int LocalPlayStop() override;
    int UnprepareGlobalPlay() override;
    int UnprepareLocalPlay() override;
    int DoEffect(void* buffer, int32_t length, int32_t processLength, AEOwnerData* ownerData = nullptr,
                 CAEMultiChannelBuffer* channelBuffers = nullptr) override;

    // Settings of the chain and its effects as 32-bit words: the chain's
    // header (word count, type, mode flags, effect count, words of the
    // records), then per effect its index and its own words.
    const uint32_t* SaveEffectSpecToDWORDBuf(int32_t* words) override;
    int LoadEffectSpecFromDWORDBuf(const uint32_t* words) override;
    bool SaveEffectChunk(HMMIO file, uint32_t saveFlags, uint32_t version) override;
    bool LoadEffectData(HMMIO file, const MMCKINFO& effectList, const EffectChunkHeader& header,
                        AFXPlaySpec* context) override;
    // Merges another chain's effects into this one (flags: 1 take only
    // unchanged effects of the source where this chain has the family, 2
    // take every one, 4 keep no effect of this chain that the source lacks,
    // 8 take no family this chain lacks, 0x10 only the chain's own values).
    int CopyEffectSettings(CAudioEffect* source, uint32_t flags) override;
    // Fills the chain from an old project's effect records (emptying it
    // first): one effect per slot, a pass-through effect where a slot is
    // missing. Returns 1.
    int FXSet(const std::vector<LegacyEffectRecord>& records);

    // The step through which each effect of a pulling chain gets its input.
    int FillStep(AEOwnerDataHolder* holder);

protected:
    // Called when a member has left the chain, before the chain lets it go.
    virtual void MemberLeft(CAudioEffect*) {}
    int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers) override;
    int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers) override;
    void SwitchOnNotice(bool on) override;
    bool IsPulling(bool force) const;
    int PlaceOf(int32_t type) const;
    // Every effect in list order (a snapshot taken under the lock).
    std::vector<CAudioEffect*> Effects();

    CMRList<CAudioEffect> list_;
    std::vector<int32_t> configuration_;
    CAudioEffect* calculating_ = nullptr;
    int findIndex_ = -1; // the effect FindNextEff continues after

private:
    CAudioEffect* FindFrom(int start, int32_t type, uint32_t flags, bool mayCreate);
    bool Contains(CAudioEffect* effect);
    // The effect pulls its input through the chain's fill step.
    void ConnectToChain(CAudioEffect* effect);
};

// The pass-through effect ("no effect", type 3): switched off, leaves audio unchanged.
class CNULLEffect : public CAudioEffect {
public:
    CNULLEffect() : CAudioEffect(AFX_MODE_OFF, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr)
    {
        type_ = 3;
    }
};

// A chain that its owner treats as one effect with a fixed set of members.
class CCompoundEffChain : public CAudioEffChain {
public:
    CCompoundEffChain(int32_t type, uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec);
    int GetEffectKind() const override { return AFX_KIND_COMPOUND; }
    bool HasFixedMembers() const override { return true; }
    const char* GetEffectName() const override;
    void Reset() override;
    bool IsOn(bool deep = false) const override;
    bool IsBypassed(bool deep = false) const override;
    int SetAudioProperty(int kind, int32_t value) override;
    int32_t GetProcessingWeight() override { return CAudioEffect::GetProcessingWeight(); }
    int AddEffectOfType(int32_t type, CAudioEffect* reference, bool after) override;
    bool SetCompoundType(int32_t type);
    CAudioEffect* FindFirstEff(int32_t type, uint32_t flags) override;
    CAudioEffect* FindNextEff(int32_t type, uint32_t flags) override;
    int CopyEffectSettings(CAudioEffect* other, uint32_t flags) override;
    int GlobalPlayStart(const AFXPlaySpec* playSpec) override { return CAudioEffect::GlobalPlayStart(playSpec); }
    int GlobalPlayStop() override { return CAudioEffect::GlobalPlayStop(); }
    int LocalPlayStart(uint32_t flags) override { return CAudioEffect::LocalPlayStart(flags); }
    int LocalPlayStop() override { return CAudioEffect::LocalPlayStop(); }
};

// Creates a chain of type 1 holding one effect per non-zero type.
CAudioEffChain* CreateEffectChainFromTypes(const int32_t* types, int count, const AFXPlaySpec* playSpec,
                                           CAudioHost* host);
