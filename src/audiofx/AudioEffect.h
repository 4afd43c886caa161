// CAudioEffect: the base of every audio effect, chain and converter. It
// carries what all effects share: a reference count, a state with state
// flags, properties, switching (on/off, bypass), the sample formats and the
// play record of the current run, float parameters, named parameter buffers,
// presets, a recursive lock of its own, and the processing protocol:
// global and local play start and stop, synchronous processing in the
// caller's buffer (DoEffect), asynchronous processing that pulls its own
// input through a fill function (DoAsynchronEffect), latency, and the
// wet/dry and meter stage after the calculation. Backups, copies and
// duplicates let an effect be edited while it plays.
#pragma once

#include "audiofx/AEDataBuffer.h"
#include "audiofx/AFXInterface.h"
#include "audiofx/EffectPresets.h"
#include "audiofx/MRList.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// States (low byte of the state word) and state flags.
constexpr uint32_t EFFECT_STATE_UNKNOWN = 0;
constexpr uint32_t EFFECT_CLOSED = 1;
constexpr uint32_t EFFECT_OPENED = 2;
constexpr uint32_t EFFECT_CALC = 6;
constexpr uint32_t EFFECT_CALC_ASYNCH = 7;
constexpr uint32_t EFFECT_GLOBAL_PLAYING = 0x100;
constexpr uint32_t EFFECT_LOCAL_PLAYING = 0x200;
constexpr uint32_t EFFECT_GLOBAL_PREPARED = 0x400;
constexpr uint32_t EFFECT_LOCAL_PREPARED = 0x800;
constexpr uint32_t EFFECT_WAS_RESETED = 0x1000;
constexpr uint32_t EFFECT_DEFAULT = 0x2000;
constexpr uint32_t EFFECT_HAS_ASYNCH_FILL_FUNC = 0x4000;
constexpr uint32_t EFFECT_SETTINGS_CHANGED = 0x8000;
constexpr uint32_t EFFECT_RESTART_MARK = 0x10000; // restart the local run at the next buffer
constexpr uint32_t EFFECT_RESET_LATENCY = 0x400000;
constexpr uint32_t EFFECT_RELEASING = 0x1000000;
constexpr uint32_t EFFECT_QUIET = 0x2000000;
constexpr uint32_t EFFECT_LOADING_PRESET = 0x20000000;

// Properties.
constexpr uint32_t AFX_PROPERTY_SUPPORT_ASYNCHRON = 0x1;
constexpr uint32_t AFX_PROPERTY_SUPPORT_SYNCHRON = 0x2;
constexpr uint32_t AFX_HAS_PROPERTY_PAGE = 0x4;
constexpr uint32_t AFX_PROPERTY_FORCE_STEREO_CALC = 0x8;
constexpr uint32_t AFX_PROPERTY_FORCE_FLOAT_CALC = 0x10;
constexpr uint32_t AFX_PROPERTY_FIXED_BUFFER_SIZE = 0x20;
constexpr uint32_t AFX_PROP_FIXED_ORIGINAL_BUFFER_SIZE = 0x40;
constexpr uint32_t AFX_PROP_INVISIBLE = 0x80;
constexpr uint32_t AFX_PROP_NO_BYPASS = 0x100;
constexpr uint32_t AFX_PROP_NO_SWITCH_OFF = 0x200;
constexpr uint32_t AFX_PROP_RESTART_ON_JUMP = 0x400;
constexpr uint32_t AFX_PROP_BYPASS_MEMORY = 0x800;
constexpr uint32_t AFX_PROP_SWITCH_MEMORY = 0x1000;
constexpr uint32_t AFX_PROP_NOT_SAVED = 0x2000;
constexpr uint32_t AFX_PROP_MODULE_IS_OPEN = 0x4000;
constexpr uint32_t AFX_PROP_SUPPORT_MULTI_CHANNELS = 0x10000;
constexpr uint32_t AFX_PROP_SUPPORT_CHANNEL_GROUPS = 0x20000;
constexpr uint32_t AFX_PROP_NOT_RESTORED = 0x40000;
constexpr uint32_t AFX_PROP_VIRTUAL_DUPLICATE = 0x100000;
constexpr uint32_t AFX_PROP_NEED_GLOBAL_PLAY_POSITION = 0x400000;
constexpr uint32_t AFX_PROP_CONVERTER = 0x800000;
constexpr uint32_t AFX_PROP_NOT_A_TEMPO_FACTOR = 0x2000000; // a tempo-family effect whose parameters are no factors
constexpr uint32_t AFX_PROPERTY_SUPPORT_SIDE_CHAINING = 0x1000000;

// Mode flags: the switching word.
constexpr uint32_t AFX_MODE_BYPASSED = 0x1;
constexpr uint32_t AFX_MODE_OFF = 0x2;
constexpr uint32_t AFX_MODE_WAS_BYPASSED = 0x4;
constexpr uint32_t AFX_MODE_WAS_OFF = 0x8;
constexpr uint32_t AFX_MODE_SWITCH_REMEMBERED = 0x10;
constexpr uint32_t AFX_MODE_BYPASS_REMEMBERED = 0x20;
constexpr uint32_t AFX_MODE_COPYING = 0x40;

// Play modes (first word of the play record).
constexpr uint32_t PLAY_MODE_ASYNCHRON = 0x10;
constexpr uint32_t PLAY_MODE_SYNCHRON = 0x20;
constexpr uint32_t PLAY_MODE_SYNCHRON_OFFSET = 0x40;
constexpr uint32_t PLAY_MODE_SYNCHRON_LATENCY = 0x80;
constexpr uint32_t PLAY_MODE_MASK = 0xF0;

// Sample formats: bit 0 float, bit 1 stereo.
constexpr int AFX_FORMAT_MONO16 = 4;
constexpr int AFX_FORMAT_MONO_FLOAT = 5;
constexpr int AFX_FORMAT_STEREO16 = 6;
constexpr int AFX_FORMAT_STEREO_FLOAT = 7;

// Parameter ids the framework interprets.
constexpr int32_t AFX_PARAM_COMMON_FIRST = 0x4001;
constexpr int32_t AFX_PARAM_COMMON_LAST = 0x4108;
constexpr int32_t AFX_PARAM_WET_DRY = 0x4001;
constexpr int32_t AFX_PARAM_DIFFERENCE = 0x4002;
constexpr int32_t AFX_PARAM_DIFF_METER_LEFT = 0x4102;
constexpr int32_t AFX_PARAM_DIFF_METER_RIGHT = 0x4103;
constexpr int32_t AFX_PARAM_METER_LEFT = 0x4104;
constexpr int32_t AFX_PARAM_METER_RIGHT = 0x4105;
constexpr int32_t AFX_MARKER_BUFFER_ID = 48;

// Effect kinds.
constexpr int AFX_KIND_PLAIN = 0;
constexpr int AFX_KIND_VIRTUAL = 1;
constexpr int AFX_KIND_CHAIN = 2;
constexpr int AFX_KIND_COMPOUND = 3;

// Duplicate flags.
constexpr uint32_t AFX_DUPLICATE_COPY = 0x4;
constexpr uint32_t AFX_DUPLICATE_RESTORATION = 0x2;
constexpr uint32_t AFX_DUPLICATE_RESOLVE_BACKUP = 0x20;

class CAudioEffect;
class CAudioEffChain;
class CAudioHost;

// The play record: 12 words (word n of the text is index n - 1).
struct AFXPlaySpec {
    uint32_t words[12];
    uint32_t Mode() const { return words[0] & PLAY_MODE_MASK; }
    int32_t ChunkLength() const { return static_cast<int32_t>(words[1]); }
    int32_t MinimumChunkLength() const { return static_cast<int32_t>(words[2]); }
    int32_t SampleRate() const { return static_cast<int32_t>(words[3]); }
    int32_t OwnerKind() const { return static_cast<int32_t>(words[7]); }
};
AFXPlaySpec MakeDefaultPlaySpec(int32_t sampleRate);

// Where a fill function's data come from: kind 0 to 5 (5: another effect).
struct AEOwnerData {
    int32_t kind = 0;
    void* data = nullptr;
    int32_t size = 0;
    bool owned = false;
    void (*release)(void*) = nullptr;
};
constexpr int32_t AE_OWNER_EFFECT = 5;

// The record a fill function gets for one request.
struct AEOwnerDataHolder {
    int32_t version = 1000;
    int32_t size = 408;
    void* target = nullptr;
    int32_t length = 0; // bytes in the input format
    // A request for several channels: each takes `length` bytes, target is null.
    CAEMultiChannelBuffer* channelBuffers = nullptr;
    bool floatSamples = false;
    int32_t format = 0;
    AEOwnerData* ownerData = nullptr;
    int64_t startPosition = 0;
    uint32_t markerFlags = 0;
    std::vector<TAEMarker> markers;
    CAudioEffect* effect = nullptr; // the effect that asks
    int32_t (*getMixBufferSamples)() = nullptr;
};
// Answers non-zero on success (for kind 5 the result itself).
using AEFillFunction = int (*)(AEOwnerDataHolder*);

AEOwnerData* AEICloneSpecificData(const AEOwnerData* data);
bool FreeSpecificData(AEOwnerData** data);

struct CAudioParameter {
    std::string name;
    int32_t id = 0;
    int32_t effectType = 0;
    int32_t useCount = 0;
    uint32_t flags = 0;
    float maximum = 0, minimum = 0, defaultValue = 0, value = 0;
    int32_t tag = -1;
};
constexpr uint32_t AFX_PARAM_NOT_SAVED = 0x1;
constexpr uint32_t AFX_PARAM_NOTIFY_WHEN_OFF = 0x4;
constexpr uint32_t AFX_PARAM_REMOVABLE = 0x20;

// A named buffer of float or byte parameter data with its default content.
class CAudioParameterBuffer {
public:
    CAudioParameterBuffer(int32_t effectType, int32_t id, const char* name, int32_t elementSize, const void* data,
                          int32_t bytes, uint32_t flags);
    int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    uint32_t Flags() const { return flags_; }
    int32_t ElementSize() const { return elementSize_; }
    int32_t SizeBytes() const { return static_cast<int32_t>(data_.size()); }
    const uint8_t* Data() const { return data_.data(); }
    // The kind a stored block of this buffer's data has: 8 for bytes, 2 for floats.
    int32_t TypeNumber() const { return elementSize_ == 1 ? 8 : 2; }
    // What ResetToDefault brings back.
    void SetInitialData(const void* data, int32_t bytes);
    // The data grown to at least `count` elements.
    uint8_t* GetData(int32_t count);
    // Copies bytes in at an offset, growing the data; returns the bytes taken.
    int32_t SetBufferData(const void* data, int32_t bytes, int32_t offset);
    void ResetToDefault();
    // Grows or cuts the data to exactly `bytes`.
    void Resize(int32_t bytes) { data_.resize(static_cast<size_t>(std::max(0, bytes)), 0); }
    void Lock() { ++useCount_; }
    void Unlock() { useCount_ = useCount_ > 0 ? useCount_ - 1 : 0; }

private:
    int32_t effectType_, id_;
    std::string name_;
    int32_t elementSize_;
    uint32_t flags_;
    std::vector<uint8_t> data_, defaultData_;
    int32_t useCount_ = 0;
};

// FXHD, the header of a stored effect (32 bytes in the file).
struct EffectChunkHeader {
    uint32_t version = 0;
    uint32_t reserved = 0;
    uint32_t count = 0;    // parameters, or a chain's saved effects
    uint32_t typeWord = 0; // type | 0x10000000 not restored | 0x20000000 module only
    uint32_t modeFlags = 0;
    uint32_t properties = 0;
    uint32_t reserved2 = 0, reserved3 = 0;
};

// The program-wide host of the effects (one static instance).
class CAudioHost {
public:
    static CAudioHost& Program();
    // Question code -1: whether the calling thread is not the main thread; else code 0.
    bool Ask(int32_t code) const;
    const char* Name() const { return "tev4 audio host"; }
    int32_t PreferredBlockSize() const { return 4096; }
    // The process-wide states 0 to 3: 1 is the run flag g_nRunFlag, 3 whether
    // playback runs (read only), 0 and 2 the noise-sample grab's marks.
    // Other indexes read 0 and take nothing.
    int32_t GetGlobalState(int index) const;
    void SetGlobalState(int index, int32_t value);

private:
    std::atomic<int32_t> m_states[3] = {};
};

// What GetInfo fills.
struct AFXInfo {
    const char* name;
    int32_t type;
    uint8_t asynchron, synchron, propertyPage;
    uint32_t modeFlags;
    uint32_t state;
    int32_t sampleRate;
    int32_t channels;
    int32_t reserved;
    uint8_t hasDataBuffer;
};

// What GetChunkInfo fills: the two lengths in 16-bit mono bytes.
struct AFXChunkInfo {
    int32_t latencyMode = 0;
    int32_t minimumChunkLength = -1;
    int32_t chunkLength = -1;
    int32_t ownerKind = 0;
};

const char* GetStateName(uint32_t value);
// Twice the engine's arrangement buffer length in frames: the samples of one
// stereo mixing buffer.
int32_t GetAudioMixBufferSamples();
// Bytes of one frame of a format, 0 outside 4 to 7.
int FormatFrameBytes(int format);
int32_t ConvertLength(int32_t bytes, int toFormat, int fromFormat);
// The engine's output channel mode; 2 halves the processed-data chunks of
// 16-bit input for owners of kind 4.
void SetEngineOutputChannelMode(int32_t mode);
int32_t GetEngineOutputChannelMode();
// `bytes` counted in toFormat; widening conversions only (16-bit to float,
// mono to stereo); -1 for the others, -8 for an unknown target.
int ConvertInPlace(void* buffer, int32_t bytes, int fromFormat, int toFormat);
// The same for the buffer or, when given, for each channel over what it can
// take of `bytes`; the last negative result.
int ConvertInPlace(void* buffer, CAEMultiChannelBuffer* channelBuffers, int32_t bytes, int fromFormat, int toFormat);
// `view` refers to the channels of `from` from `offset` on, `length` bytes each.
void ViewChannels(CAEMultiChannelBuffer& view, const CAEMultiChannelBuffer& from, int32_t offset, int32_t length);
// out = dry * (1 - |m|) + wet * m, with the peaks per channel.
int MixAndMeasure(void* target, const void* dry, const void* wet, int32_t bytes, int format, float m, float* leftPeak,
                  float* rightPeak);
// Whether an effect type lies in a family (0 any, 4 none, 20 reverb and echo, ...).
bool IsTypeInFamily(int32_t type, int32_t family);

class CAudioEffect : public CAFXGraphicContextInterface {
public:
    CAudioEffect(uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec);
    virtual ~CAudioEffect();
    CAudioEffect(const CAudioEffect&) = delete;
    CAudioEffect& operator=(const CAudioEffect&) = delete;

    // Identity.
    virtual int32_t GetEffectType() const { return type_; }
    void SetEffectType(int32_t type) { type_ = type; }
    virtual const char* GetEffectName() const;
    virtual int GetEffectKind() const { return AFX_KIND_PLAIN; }
    bool GetFileNameStem(char* buffer, int size, int group) const;
    // The settings in a preset ini file, in the section named by the file
    // name stem (with the group, when 0 or more); 0 without a stem.
    int LoadUserPreset(const char* iniFile, int group);
    int SaveUserPreset(const char* iniFile, int group);
    // Asked with 1 before a preset ini file is written and without an
    // argument once one was read whole; false fails the preset.
    virtual bool PresetHook(int argument = 0)
    {
        (void)argument;
        return true;
    }
    // Whether the present settings change the audio at all.
    virtual bool IsActive(uint32_t) { return true; }
    virtual CAudioEffect* GetVirtualTarget() { return nullptr; }

    // References, copies and backups.
    virtual CAudioEffect* Duplicate(uint32_t flags);
    virtual CAudioEffect* DuplicateRef(bool share);
    virtual int32_t Release(uint32_t flags = 0);
    int32_t GetRefCount() const { return refCount_; }
    virtual int CopyEffectSettings(CAudioEffect* source, uint32_t flags);
    int CopyParameterBuffers(CAudioEffect* source, int index);
    virtual bool HasBackup();
    CAudioEffect* GetBackedUpEffect(uint32_t flags);
    virtual CAudioEffect* BackupInChain(CAudioEffect* chain, bool keep);
    virtual CAudioEffect* BackupAtLocation(CAudioEffect** location, bool keep);
    virtual int DropBackup();
    virtual CAudioEffect* RestoreAudioEffectBackup(CAudioEffect** location);
    virtual int SetEffectOption(int option, void* value);

    // State.
    void SetState(uint32_t state);
    uint32_t GetState() const { return state_ & 0xFF; }
    uint32_t GetStateFlags() const { return state_ & ~0xFFu; }
    // The format version of the settings the effect was loaded from (0: made here).
    int32_t GetSettingsVersion() const { return settingsVersion_; }
    void SetSettingsVersion(int32_t version) { settingsVersion_ = version; }
    void SetStateFlags(uint32_t flags) { state_ |= flags & ~0xFFu; }
    void ClearStateFlags(uint32_t flags) { state_ &= ~(flags & ~0xFFu); }
    bool CheckState(uint32_t required, int level, bool mustDiffer, const char* context);
    bool CheckStateFlag(uint32_t flag, int level, bool mustBeClear, const char* context);
    void ReportMessage(int level, const char* text, const char* context) const;
    bool TakeSettingsChanged(bool clear) { return TakeSettingsChanged(clear, false); }
    virtual bool TakeSettingsChanged(bool clear, bool members);
    bool TakeWasReset(bool clear);

    // Properties and formats.
    uint32_t AddProperties(uint32_t bits);
    uint32_t RemoveProperties(uint32_t bits);
    bool HasProperty(uint32_t bits) const { return (properties_ & bits) != 0; }
    uint32_t GetProperties() const { return properties_; }
    virtual int SetAudioProperty(int kind, int32_t value);
    int GetAudioProperty(int kind, int32_t* value) const;
    int GetInputFormat() const { return inputFormat_; }
    int GetOutputFormat() const { return outputFormat_; }
    int GetCalcFormat() const { return calcFormat_; }
    int32_t GetSampleRate() const { return sampleRate_; }
    int GetPreferredFormat(int kind) const;
    int GetInfo(AFXInfo* info) const;
    virtual int32_t GetProcessingWeight();
    CAudioHost* GetAudioHost() const { return host_; }
    void SetAudioHost(CAudioHost* host);
    // The block lengths of a play record (null: the effect's own); 0 when the
    // record has an owner and a chunk length, else -2. A length the record
    // leaves unset becomes -1 in it and leaves the caller's word alone.
    int GetChunkInfo(AFXChunkInfo* info, AFXPlaySpec* playSpec = nullptr);
    // The play record's chunk length, else what the host advises (0 without one).
    virtual int32_t GetPreferredBlockSize();
    // Chains take a play record handed down to them; a single effect refuses it.
    virtual int AdoptPlaySpec(const AFXPlaySpec*) { return -2; }
    // This effect when it is a chain fed by owner data of `kind`, following
    // a source effect (owner kind 5) upstream; else null.
    CAudioEffect* FindChainOfOwnerKind(int32_t kind);
    // 8 and 10: the effect's two hook values; 11: the backup record; 12
    // forgets the backup record without freeing it; else 0.
    intptr_t QueryValue(int code);
    // The two auxiliary values (index 0 and 1), each in 0 to 240.
    virtual float GetAuxValue(int index) const;
    bool GetAuxRange(int index, float* minimum, float* maximum, float* defaultValue) const;
    const std::vector<int32_t>& CreateAuxList();

    // Parameters.
    int AddParameter(int32_t id, const char* name, float minimum, float maximum, float defaultValue,
                     uint32_t flags = 0);
    int RemoveParameter(int32_t id);
    int32_t GetParameterCount() const { return static_cast<int32_t>(parameters_.size()); }
    int32_t GetParameterId(int index) const;
    const char* GetParameterName(int index) const;
    const char* GetParameterNameById(int32_t id) const;
    bool GetParameterRange(int index, float* minimum, float* maximum, float* defaultValue) const;
    bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* defaultValue) const;
    bool SetParameterRange(int index, float minimum, float maximum, float defaultValue);
    float GetParameterValue(int index);
    float GetParameterValueById(int32_t id);
    void SetParameterValue(int index, float value, bool notify = true, bool clamp = true);
    void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true);
    bool HasParameterFlagsById(int32_t id, uint32_t flags) const;
    int32_t GetParameterTag(int32_t id) const;
    void SetParameterTag(int32_t id, int32_t tag);
    int IndexOfParameter(int32_t id) const;
    // Called after a notified change of a parameter (-1: all of them).
    virtual void ParameterChanged(int32_t id);
    void ResetParameters();
    virtual void Reset();

    // Parameter buffers.
    int AddParameterBuffer(CAudioParameterBuffer* buffer);
    int AddFloatParameterBuffer(int32_t id, const char* name, const float* data, int32_t count, uint32_t flags);
    int AddByteParameterBuffer(int32_t id, const char* name, const uint8_t* data, int32_t bytes, uint32_t flags);
    CAudioParameterBuffer* LockParameterBuffer(int32_t id);
    void* GetParameterBufferData(int32_t id, int32_t* bytes, int32_t minBytes);
    int ReleaseParameterBuffer(int32_t id);
    int SetParameterBufferData(int32_t id, const void* data, int32_t bytes);
    void ResetParameterBuffers();
    // The buffers in list order, each locked (use count) until the caller unlocks it.
    std::vector<CAudioParameterBuffer*> LockParameterBuffers();
    // Size in bytes and in entries of a buffer; -1 when there is none.
    int32_t GetParameterBufferBytes(int32_t id);
    int32_t GetParameterBufferCount(int32_t id);
    // Grows (zeroed) or cuts a buffer; its new size, -1 when there is none.
    int32_t ChangeParameterBufferSize(int32_t id, int32_t deltaBytes);
    // Text buffers are byte buffers holding one zero-terminated text.
    int SetParameterText(const char* text, int32_t id, uint32_t flags);
    int32_t GetParameterText(char* target, int32_t id, int32_t size);
    // At least `count` entries of a buffer (grown when it has fewer), with
    // the number it has; null when there is none.
    void* GetParameterData(int32_t id, int32_t count, int32_t* entries);

    // Presets: group 0 and 1, by position.
    // A preset of the effect's own, its values for the parameters 0 to n - 1.
    void AddPreset(int group, const char* name, std::vector<float> values);
    bool HasPreset(int index, int group) const { return presets_.Has(index, group); }
    bool PresetGroupExists(int group) const { return presets_.Exists(group); }
    int32_t GetPresetCount(int group) const { return presets_.Count(group); }
    CPresetGroups& Presets() { return presets_; }
    // Sets the preset's values by id without notification, then tells the
    // effect that all parameters changed; preset 0 counts as a reset, 1 as the default.
    int ApplyPreset(int index, const char* reserved, int group);
    // The first preset that equals the current settings, or -1.
    int GetMatchingPresetIndex(int group);
    std::string GetMatchingPresetName(int group);
    // The translated name of a preset (an empty text for a missing one).
    std::string GetPresetDisplayNameByIndex(int index, int group);
    // The walk of a group (Presets().First/Next) with the translated names.
    std::string GetFirstPresetDisplayName(bool* dash, int group);
    std::string GetNextPresetDisplayName(bool* underscore, bool* dash, int group);
    // The translated name of the preset the current values match (empty
    // when none); *position gets its position or -1.
    std::string GetMatchingPresetDisplayName(int* position, int group);

    // Switching.
    virtual bool SwitchOn(bool on, bool selfOnly = false, bool remember = false);
    virtual bool RestoreSwitch();
    virtual bool IsOn(bool deep = false) const;
    virtual bool SetBypass(bool bypass, bool selfOnly = false, bool remember = false);
    virtual bool RestoreBypass();
    virtual bool IsBypassed(bool deep = false) const;
    // The second on-test: on, and (for chains) holding an effect that is on or still has data.
    virtual bool IsOnActive();
    virtual void SetModeFlags(uint32_t flags, bool notify);
    uint32_t GetModeFlags() const { return modeFlags_; }
    void SetModeFlagBits(uint32_t bits, bool notify) { SetModeFlags(modeFlags_ | bits, notify); }
    void ClearModeFlagBits(uint32_t bits, bool notify) { SetModeFlags(modeFlags_ & ~bits, notify); }
    bool TestModeFlagBits(uint32_t bits) const { return (modeFlags_ & bits) != 0; }

    // The processing protocol.
    const AFXPlaySpec* GetPlaySpec() const { return &playSpec_; }
    uint32_t SetPlaySpec(const AFXPlaySpec* playSpec);
    virtual int GlobalPlayStart(const AFXPlaySpec* playSpec);
    virtual int GlobalPlayStop();
    virtual int LocalPlayStart(uint32_t flags);
    virtual int LocalPlayStop();
    int PrepareGlobalPlay();
    virtual int UnprepareGlobalPlay();
    int PrepareLocalPlay();
    virtual int UnprepareLocalPlay();
    // With channelBuffers the buffer is ignored: each channel holds a stream
    // of the effect's formats, and the length is the channels' length.
    virtual int DoEffect(void* buffer, int32_t length, int32_t processLength, AEOwnerData* ownerData = nullptr,
                         CAEMultiChannelBuffer* channelBuffers = nullptr);
    virtual int DoAsynchronEffect(void* buffer, int32_t length, AEOwnerData* ownerData = nullptr,
                                  CAEMultiChannelBuffer* channelBuffers = nullptr);
    int FillAudioBufferAsynchron(void* buffer, int32_t length, AEOwnerData* ownerData, int64_t position,
                                 int inputFormat, int outputFormat, AEFillFunction fill);
    int SetAsynchronFillFunction(AEOwnerData* ownerData, int64_t startPosition, AEFillFunction fill);
    int ConnectToSourceEffect(CAudioEffect* source);
    int ClearAsynchronFillFunction();
    int GetSourceData(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers = nullptr);
    // `length` processed bytes; the beat markers of the owner-data holder
    // go into the data buffer with the source data and come back to the
    // holder with the bytes handed out. With channelBuffers `length` counts
    // per channel and the bytes are copied into the channels (an empty
    // buffer gets channels of its own); the data buffer then holds the
    // channels frame by frame and the result points at them there. Null
    // when the data cannot be had.
    const uint8_t* ReadProcessedData(int32_t length, bool reset, CAEMultiChannelBuffer* channelBuffers = nullptr);
    // Gives the unused tail of a read (from `position`, `length` bytes) back.
    int SetDataBufferPosition(const uint8_t* position, int32_t length);
    int32_t GetBufferedBytes() const;
    int32_t GetBufferedSamples() const;
    // The owner-data holder's beat markers into an emptied list; their count.
    int32_t CopyMarkersToList(std::vector<TAEMarker>* list) const;
    int64_t GetPosition(int kind) const;
    int32_t DetermineLatency(bool force);
    int32_t GetLatencyBytes(bool withoutA, bool withoutB) const;
    int32_t GetLatencySamples(bool recompute, bool raw);
    // The preview offset the effect last reported (negative becomes 0 unless raw).
    int32_t GetPreviewOffset(bool raw) const { return raw ? previewOffset_ : std::max(0, previewOffset_); }
    // Asks the effect for its preview offset now and keeps the answer.
    int32_t UpdatePreviewOffset();
    int32_t ResetLatency(bool force);
    void SetLatencyPart(int part, int32_t bytes);
    void MarkPendingChange(uint32_t bits);
    int ApplyPendingChanges();
    int WaitWhileCalculating();
    int CreateDataBuffer(int32_t size);
    // 0 when the target takes `length` bytes (every channel of channelBuffers),
    // -8 when not, -1 for channels given to a single effect that cannot take them.
    int CheckCalcTarget(const void* buffer, int32_t length, const CAEMultiChannelBuffer* channelBuffers) const;
    void FreeDataBuffers();
    CAEDataBuffer* GetDataBuffer() const { return dataBuffer_; }
    AEOwnerDataHolder* GetOwnerDataHolder() const { return holder_; }

    // The effect's own lock (recursive).
    virtual bool Lock(int reason = 0);
    virtual void Unlock(int reason = 0);

    // Settings snapshot as 32-bit words.
    virtual const uint32_t* SaveEffectSpecToDWORDBuf(int32_t* words);
    void FreeEffectSpecBuffer();
    virtual int LoadEffectSpecFromDWORDBuf(const uint32_t* words);
    // The effect's own opaque blocks, 0, 1, 2...: null (size 0) past the
    // last; the base class has none.
    virtual const void* GetUserData(int32_t* size, int index = 0) const;
    virtual int SetUserData(const void* data, int32_t size, int32_t id = 0);

    // Persistence in RIFF chunks (EffectChunks.cpp): the effect's list AFXE,
    // and the reading of its list AFXD behind a header already read.
    virtual bool SaveEffectChunk(HMMIO file, uint32_t saveFlags, uint32_t version);
    virtual bool LoadEffectData(HMMIO file, const MMCKINFO& effectList, const EffectChunkHeader& header,
                                AFXPlaySpec* context);

    // Interfaces to clients outside the audio path (effect windows).
    int RequestInterface(uint32_t kindFlags, CAFXInterface** out) { return RegisterInterface(kindFlags, out); }
    // -21 when there is no device context to draw into.
    int DrawGraphicContext(uint32_t key, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t extra);

    // Chain operations: a plain effect answers -21 or nothing.
    virtual int AddEffect(CAudioEffect*) { return -21; }
    virtual int GetEffectCount() { return 0; }
    virtual CAudioEffect* GetEffectAt(int) { return nullptr; }
    virtual CAudioEffect* FindFirstEff(int32_t family, uint32_t flags);
    virtual CAudioEffect* FindNextEff(int32_t, uint32_t) { return nullptr; }
    virtual CAudioEffect* ReplaceEffect(CAudioEffect*, CAudioEffect*, bool, bool) { return nullptr; }
    virtual int PushPosition() { return Lock(23) ? 1 : 0; }
    virtual void PopPosition() { Unlock(24); }
    // A chain's effect list held still, a single effect locked.
    int LockList() { return PushPosition(); }
    void UnlockList() { PopPosition(); }

protected:
    bool PlaysLocally() const override { return (state_ & EFFECT_LOCAL_PLAYING) != 0; }
    // The stream's rate held to the rates a project runs at, for sizing
    // delay lines: a damaged rate must not size them.
    int32_t BoundedSampleRate() const { return std::clamp(sampleRate_, 1, kMaxProjectSampleRate); }
    // An effect released while windows held it goes with the last of them.
    void LastClientReleased() override { Release(); }

    // Hooks of the concrete effects.
    virtual int UserGlobalPlayStart() { return 0; }
    virtual int UserGlobalPlayStop() { return 0; }
    virtual int UserLocalPlayStart() { return 0; }
    virtual int UserLocalPlayStop() { return 0; }
    virtual int32_t UserGetPreviewOffsetInSamples() { return 0; }
    // Told when the effect is connected to a source whose play position it needs.
    virtual int UserSourceNotice(int32_t, int32_t) { return 10; }
    // Processes `length` bytes of the calculation format in place (in each
    // channel when channelBuffers is given); 0 or an error.
    virtual int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers);
    virtual int UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers);
    virtual int UserApplyChanges(uint32_t, uint32_t) { return 0; }
    virtual void UserParameterChanging(int32_t, float) {}
    virtual void UserReset() {}
    virtual void UserSwitchOnNotice(bool) {}
    // The two values QueryValue answers for codes 8 and 10.
    virtual intptr_t UserHookValue(int) { return 10; }
    virtual void SwitchOnNotice(bool on) { UserSwitchOnNotice(on); }
    int PostProcess(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers);
    int32_t SetLatencyBytesFromSamples(int32_t samples);
    void FollowSwitch(bool on);
    // The checks and preparation of a local start, before its positions are zeroed.
    int BeginLocalRun(uint32_t flags);
    int32_t ProcessedChunkLength(int32_t length) const;
    void AttachHolderMarkers(uint8_t* block);
    void CollectBlockMarkers(const uint8_t* block);
    void RecoverLatencyUnderrun(int32_t oldLatency, int32_t rest, int32_t channels);
    // Puts the caller's bytes (or channels, frame by frame) behind the data buffer's.
    int AppendToDataBuffer(const void* buffer, int32_t bytes, const CAEMultiChannelBuffer* channelBuffers);
    // Source data for `channels` streams into a data-buffer block, frame by frame.
    int FetchSourceChannels(uint8_t* block, int32_t bytes, int32_t channels);
    bool TrySetAsynchronOwner(AEOwnerData* ownerData, AEOwnerData** saved);

    std::atomic<int32_t> refCount_{1};
    uint32_t state_ = EFFECT_OPENED | EFFECT_DEFAULT;
    bool meterFlag_ = false;
    bool postFlag_ = false;
    uint32_t modeFlags_;
    int32_t sampleRate_ = 48000;
    uint32_t properties_;
    int32_t settingsVersion_ = 0;
    int32_t type_ = 3;
    int inputFormat_ = 0, calcFormat_ = AFX_FORMAT_STEREO16, outputFormat_ = 0;
    int64_t outputPosition_ = 0, inputPosition_ = 0, startPosition_ = -1;
    int32_t calcLength_ = 0;
    int32_t latencySamples_ = -4, latencyBytes_ = -4, latencyPartA_ = -4, latencyPartB_ = -4;
    int32_t previewOffset_ = -4;
    AEOwnerData* ownerData_ = nullptr; // owned owner data
    AEOwnerData ownerCopy_;            // owner data that the caller keeps
    AEOwnerDataHolder* holder_ = nullptr;
    AEFillFunction fill_ = nullptr;
    CAEDataBuffer* dataBuffer_ = nullptr;
    CAEDataBuffer* dataBuffer2_ = nullptr;
    int32_t dataChannels_ = 1; // the streams the data buffer holds frame by frame
    // Channels of the effect's own for source fetches and processed reads.
    std::unique_ptr<CAEMultiChannelBuffer> sourceChannels_, readChannels_;
    AFXPlaySpec playSpec_{};
    std::recursive_mutex lock_;
    uint32_t pendingChanges_ = 0, pendingForce_ = 0;
    std::vector<CAudioParameter> parameters_;
    CMRList<CAudioParameterBuffer>* buffers_ = nullptr;
    std::atomic<int32_t> markerUsers_{0};
    CPresetGroups presets_;
    std::vector<uint32_t> specBuffer_;
    CAudioHost* host_;
    struct BackupRecord {
        CAudioEffect* effect = nullptr;
        CAudioEffect* chain = nullptr;
        CAudioEffect** location = nullptr;
        bool keep = false;
    };
    BackupRecord* backup_ = nullptr;
    bool temporaryBypass_ = false;
    float auxValues_[2] = {120.0f, 120.0f};
    std::vector<int32_t> auxList_;

    friend class CAudioEffChain;

private:
    CAudioEffect* BackupEffect(BackupRecord* record);
    void FreeBackupRecord();
    // The data buffer leaves the effect, or comes to it (replacing its own)
    // with the stream positions of the effect it came from.
    CAEDataBuffer* DetachDataBuffer();
    void AdoptDataBuffer(CAEDataBuffer* buffer, int64_t outputPosition, int64_t inputPosition);
    void RecomputePostFlags();
};

// Puts `effect` at the location in place of the effect there, carrying its
// formats and its global run; releases the old one when asked.
bool SwapEffectAtLocation(CAudioEffect** location, CAudioEffect* effect, bool releaseOld);
