/*
 * Runs one audio effect: it keeps parameters, buffers, presets and switches, takes the effect
 * through a play run, calculates its audio, and saves, copies and backs up its settings. A run has
 * two nested levels, GlobalPlayStart around LocalPlayStart, and stopping unwinds them in reverse.
 * Within a run audio is either pulled by DoAsynchronEffect through a fill function or pushed by
 * DoEffect into a data buffer, from which the same calculation then reads. state_ holds a main
 * state in its low byte and flags above it, and it decides which calls are accepted. The play and
 * calculation entry points call one another while holding the effect's lock, so that lock has to
 * be re-entrant.
 */
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectIniPresets.h"

#include "audio/Playback.h"
#include "audio/PresetNames.h"
#include "audio/RunFlag.h"
#include "audio/SampleBase.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/EffectTypeNames.h"
#include "core/Logger.h"
#include "core/PathNames.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

bool g_foreignHost = false;
// Taken during static initialisation, so it names the thread that started the program or loaded
// the module; CAudioHost::Ask(-1) compares the calling thread with it.
std::thread::id g_mainThread = std::this_thread::get_id();

// The base class reserves this id range for its own wet/dry, difference and meter handling, so
// AddParameter and RemoveParameter refuse such ids, and SetParameterValue answers a change of one
// with RecomputePostFlags instead of ParameterChanged.
bool IsCommonId(int32_t id) { return id >= AFX_PARAM_COMMON_FIRST && id <= AFX_PARAM_COMMON_LAST; }
bool IsMeterId(int32_t id) { return id >= AFX_PARAM_DIFF_METER_LEFT && id <= 0x4107; }
// A valid format is 4 plus two bits: bit 0 for float samples, bit 1 for stereo. So 4 is mono
// 16-bit, 5 mono float, 6 stereo 16-bit and 7 stereo float. Code elsewhere relies on this layout
// when it ors in or masks out a single bit, and 0 stands for a format that is not set.
bool IsFloatFormat(int f) { return f & 1; }
bool IsStereoFormat(int f) { return f & 2; }
bool IsValidFormat(int f) { return f >= 4 && f <= 7; }

// Scope lock with the effect's own (virtual) Lock, so virtual effects lock their compound.
class EffectLock {
public:
    // The effect must outlive this object, because the destructor unlocks through the same
    // pointer. Release therefore closes the lock's scope before it deletes the effect.
    EffectLock(CAudioEffect* e, int reason) : e_(e), reason_(reason) { e_->Lock(reason_); }
    ~EffectLock() { e_->Unlock(reason_); }
    EffectLock(const EffectLock&) = delete;
    EffectLock& operator=(const EffectLock&) = delete;

private:
    CAudioEffect* e_;
    int reason_;
};

// Atomic because ProcessedChunkLength reads it during a calculation while the setter takes no
// lock.
std::atomic<int32_t> g_engineOutputChannelMode{0};

// Calls f(k, index, bytes) for the channels present, k counting them from 0.
template <class F>
void ForEachChannel(const CAEMultiChannelBuffer& channels, F&& f)
{
    // i is the channel's fixed slot and k its rank among the slots in use. With slots 0 and 5
    // filled, f is called as f(0, 0, ...) and f(1, 5, ...). The interleaving code depends on k
    // having no gaps.
    for (int i = 0, k = 0; i < CAEMultiChannelBuffer::kChannels; ++i)
        if (auto* p = static_cast<uint8_t*>(channels.GetChannel(i, 0)))
            f(k++, i, p);
}

// A plain buffer counts as one stream even when its format is stereo, since left and right then
// lie inside the same frame. Byte counts of the data buffer are multiplied by this number wherever
// channels are in use.
int32_t StreamCount(const CAEMultiChannelBuffer* channels) { return channels ? channels->CountChannels() : 1; }

// Channel streams lie in a data buffer frame by frame: frame 0 of every
// channel, then frame 1 of every channel, and so on. `bytes` per channel.
void InterleaveChannels(uint8_t* block, const CAEMultiChannelBuffer& channels, int32_t bytes, int32_t frameBytes)
{
    const int32_t n = channels.CountChannels();
    ForEachChannel(channels, [&](int k, int, const uint8_t* p) {
        for (int32_t at = 0; at < bytes; at += frameBytes) {
            const int32_t take = std::min(frameBytes, bytes - at);
            // With two channels and 4-byte frames, the frame at byte 4 of channel 1 goes to 4 * 2
            // + 1 * 4 = 12. A last incomplete frame uses its shorter length as the step between
            // streams, so the block is still filled without a gap and ends at bytes * n.
            std::memcpy(block + static_cast<ptrdiff_t>(at) * n + k * take, p + at, static_cast<size_t>(take));
        }
    });
}

// The first channels of a block of n streams into as many channels as there
// are, each up to what it can take.
void DeinterleaveChannels(const uint8_t* block, int32_t n, CAEMultiChannelBuffer& channels, int32_t bytes,
                          int32_t frameBytes)
{
    ForEachChannel(channels, [&](int k, int i, uint8_t* p) {
        // Channels beyond the streams in the block keep the content they had.
        if (k >= n)
            return;
        const int32_t end = std::min(bytes, channels.ChannelCapacity(i));
        for (int32_t at = 0; at < end; at += frameBytes) {
            // The step comes from bytes, the length the block was written with, and not from this
            // channel's capacity. Otherwise a short channel would compute other offsets for the
            // last frame than the interleaving did; its capacity limits just the number of bytes
            // copied.
            const int32_t take = std::min(frameBytes, bytes - at);
            std::memcpy(p + at, block + static_cast<ptrdiff_t>(at) * n + k * take,
                        static_cast<size_t>(std::min(take, end - at)));
        }
    });
}

void ZeroTarget(void* buffer, CAEMultiChannelBuffer* channels, int32_t bytes)
{
    if (channels)
        channels->ZeroChannels(bytes);
    else if (buffer)
        std::memset(buffer, 0, static_cast<size_t>(bytes));
}

} // namespace

void SetEngineOutputChannelMode(int32_t mode) { g_engineOutputChannelMode = mode; }
int32_t GetEngineOutputChannelMode() { return g_engineOutputChannelMode; }

void ViewChannels(CAEMultiChannelBuffer& view, const CAEMultiChannelBuffer& from, int32_t offset, int32_t length)
{
    // Channels left from an earlier use of the view must go first, since the loop below sets just
    // the slots that are present in the source. Slot numbers are kept, and offset and length count
    // bytes within one channel.
    view.ResetChannels();
    ForEachChannel(from, [&](int, int i, uint8_t* p) { view.SetChannel(i, p + offset, length); });
}

// The chunk length and its minimum (words 1 and 2) start at -1, which GetChunkInfo and
// ProcessedChunkLength take as not given. Word 3 is the sample rate, and the mode is the pulling
// one, so an effect with this record needs a fill function to calculate.
AFXPlaySpec MakeDefaultPlaySpec(int32_t sampleRate)
{
    AFXPlaySpec s{};
    s.words[0] = PLAY_MODE_ASYNCHRON;
    s.words[1] = static_cast<uint32_t>(-1);
    s.words[2] = static_cast<uint32_t>(-1);
    s.words[3] = static_cast<uint32_t>(sampleRate);
    s.words[7] = static_cast<uint32_t>(-1);
    s.words[11] = 1;
    return s;
}

// Copies the record together with the bytes it points to and marks the copy as owned, so that
// FreeSpecificData will delete it. A record without a positive size cannot be cloned, which
// includes the size-0 records that ConnectToSourceEffect makes.
AEOwnerData* AEICloneSpecificData(const AEOwnerData* data)
{
    if (!data)
        return nullptr;
    if (data->size <= 0) {
        TracePrintf("AEICloneSpecificData warning: this data can not be cloned because of invalid size\n");
        return nullptr;
    }
    auto* copy = new AEOwnerData(*data);
    copy->data = new uint8_t[static_cast<size_t>(data->size)];
    std::memcpy(copy->data, data->data, static_cast<size_t>(data->size));
    copy->owned = true;
    return copy;
}

bool FreeSpecificData(AEOwnerData** data)
{
    // A record that is not owned belongs to someone else: it is left alone and the caller's
    // pointer keeps its value.
    if (!data || !*data || !(*data)->owned)
        return false;
    AEOwnerData* d = *data;
    // The release callback runs while the data is still there, so it can let go of what the data
    // refers to before the memory is deleted. The result says whether that callback ran, not
    // whether the record was freed.
    const bool released = d->release && d->data;
    if (released)
        d->release(d->data);
    delete[] static_cast<uint8_t*>(d->data);
    delete d;
    *data = nullptr;
    return released;
}

// The element size is raised to at least 1 because callers divide by it. Given data also becomes
// the default content; a buffer created from a size alone starts zeroed with an empty default, so
// resetting it yields zeros.
CAudioParameterBuffer::CAudioParameterBuffer(int32_t effectType, int32_t id, const char* name, int32_t elementSize,
                                             const void* data, int32_t bytes, uint32_t flags)
    : effectType_(effectType), id_(id), name_(name ? name : ""), elementSize_(std::max(1, elementSize)), flags_(flags)
{
    if (data && bytes > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        data_.assign(p, p + bytes);
        defaultData_ = data_;
    } else if (bytes > 0) {
        data_.assign(static_cast<size_t>(bytes), 0);
    }
}

uint8_t* CAudioParameterBuffer::GetData(int32_t count)
{
    // count is in elements. The buffer grows with zeros to hold them and does not shrink for a
    // smaller count. Growing may move the storage, so a pointer from an earlier call may no longer
    // hold after a larger request.
    const size_t need = static_cast<size_t>(std::max(0, count)) * static_cast<size_t>(elementSize_);
    if (data_.size() < need)
        data_.resize(need, 0);
    return data_.data();
}

int32_t CAudioParameterBuffer::SetBufferData(const void* data, int32_t bytes, int32_t offset)
{
    // Returns the number of bytes taken, 0 for unusable arguments; SetParameterBufferData compares
    // this with what it asked for. Content beyond offset + bytes stays as it was, so a shorter
    // write does not shorten the buffer.
    if (!data || bytes <= 0 || offset < 0)
        return 0;
    if (data_.size() < static_cast<size_t>(offset + bytes))
        data_.resize(static_cast<size_t>(offset + bytes), 0);
    std::memcpy(data_.data() + offset, data, static_cast<size_t>(bytes));
    return bytes;
}

void CAudioParameterBuffer::SetInitialData(const void* data, int32_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(data);
    defaultData_.assign(p, p + std::max(0, bytes));
}

void CAudioParameterBuffer::ResetToDefault()
{
    // The buffer keeps its present size. With a 4-byte default and 6 bytes of content, the first
    // four are restored and the last two become zero; a buffer shorter than its default gets the
    // beginning of it.
    std::fill(data_.begin(), data_.end(), 0);
    std::copy_n(defaultData_.begin(), std::min(defaultData_.size(), data_.size()), data_.begin());
}

CAudioHost& CAudioHost::Program()
{
    // Built at the first call, so an effect constructed during static initialisation already gets
    // a usable host.
    static CAudioHost host;
    return host;
}

bool CAudioHost::Ask(int32_t code) const
{
    // Code -1 asks whether the caller is off the main thread. Of the other codes this
    // implementation confirms just 0, so the questions 5 and 6 in GetPreferredFormat are answered
    // with no here.
    if (code == -1)
        return std::this_thread::get_id() != g_mainThread;
    return code == 0;
}

int32_t CAudioHost::GetGlobalState(int index) const
{
    // States 0 and 2 are stored in this host, while state 1 is the program-wide run flag that
    // hosts share. State 3 is worked out at the time of the call, which is why SetGlobalState has
    // no way to set it.
    switch (index) {
    case 0:
    case 2: return m_states[index].load();
    case 1: return g_nRunFlag.load();
    case 3: return IsPlaying(nullptr, 0) ? 1 : 0;
    default: return 0;
    }
}

void CAudioHost::SetGlobalState(int index, int32_t value)
{
    if (index == 0 || index == 2)
        m_states[index] = value;
    else if (index == 1)
        g_nRunFlag = value;
}

const char* GetStateName(uint32_t value)
{
    // Main states and single flag bits are looked up in one switch because CheckState passes the
    // former and CheckStateFlag the latter. Their values must stay distinct for this to compile.
    switch (value) {
    case EFFECT_STATE_UNKNOWN: return "EFFECT_STATE_UNKNOWN";
    case EFFECT_CLOSED: return "EFFECT_CLOSED";
    case EFFECT_OPENED: return "EFFECT_OPENED";
    case EFFECT_CALC: return "EFFECT_CALC";
    case EFFECT_CALC_ASYNCH: return "EFFECT_CALC_ASYNCH";
    case EFFECT_GLOBAL_PLAYING: return "EFFECT_GLOBAL_PLAYING";
    case EFFECT_LOCAL_PLAYING: return "EFFECT_LOCAL_PLAYING";
    case EFFECT_WAS_RESETED: return "EFFECT_WAS_RESETED";
    case EFFECT_DEFAULT: return "EFFECT_DEFAULT";
    case EFFECT_HAS_ASYNCH_FILL_FUNC: return "EFFECT_HAS_ASYNCH_FILL_FUNC";
    default: return "??? (this is not a known state)";
    }
}

int32_t GetAudioMixBufferSamples()
{
    // Before the sample base exists a fixed 65536 is returned, so callers get a usable size early.
    // The DirectSound size applies just while effects are not being rendered; rendering goes back
    // to the general studio buffer. SetAsynchronFillFunction hands this function to the fill
    // function through the holder.
    if (!SampleBase)
        return 2 * 32768;
    const bool directSound = (SampleBase->sb_Flags2 & 0x20) && !IsRenderingEffects();
    return 2 * (directSound ? SampleBase->sb_StudioBufferDirectSound : SampleBase->sb_StudioBuffer);
}

int FormatFrameBytes(int format)
{
    if (!IsValidFormat(format))
        return 0;
    // Gives 2, 4, 4 and 8 bytes for the formats 4, 5, 6 and 7. An invalid format gives 0, so code
    // that divides by the result has to check for it first.
    return (IsFloatFormat(format) ? 4 : 2) * (IsStereoFormat(format) ? 2 : 1);
}

int32_t ConvertLength(int32_t bytes, int toFormat, int fromFormat)
{
    if (bytes == 0 || toFormat == fromFormat)
        return bytes;
    const int to = FormatFrameBytes(toFormat), from = FormatFrameBytes(fromFormat);
    if (!to || !from)
        return 0;
    // The product is formed in 64 bits because a large byte count times 8 can exceed 32 bits. 1000
    // bytes of mono 16-bit become 1000 * 8 / 2 = 4000 bytes of stereo float.
    return static_cast<int32_t>(static_cast<int64_t>(bytes) * to / from);
}

// bytes is the length of the result, so the buffer must already have room for the wider format.
// Conversion goes towards float and towards stereo; a request to narrow either one gives -1, which
// is why BeginLocalRun refuses formats that would need it.
int ConvertInPlace(void* buffer, int32_t bytes, int fromFormat, int toFormat)
{
    if (!IsValidFormat(toFormat))
        return -8;
    if (fromFormat == toFormat)
        return 0;
    const bool widenSamples = !IsFloatFormat(fromFormat) && IsFloatFormat(toFormat);
    const bool widenChannels = !IsStereoFormat(fromFormat) && IsStereoFormat(toFormat);
    if ((IsFloatFormat(fromFormat) && !IsFloatFormat(toFormat)) ||
        (IsStereoFormat(fromFormat) && !IsStereoFormat(toFormat)) || !IsValidFormat(fromFormat))
        return -1;
    // 4096 bytes of stereo float hold 512 frames, so from mono 16-bit input 512 samples are read,
    // turned into 512 floats and then spread to 1024. Samples are widened before channels, so the
    // second step has to deal with samples of the target type alone.
    const int32_t frames = bytes / FormatFrameBytes(toFormat);
    const int32_t channels = IsStereoFormat(fromFormat) ? 2 : 1;
    const int32_t samples = frames * channels;
    // From the end, so the wider result can overlay the source.
    if (widenSamples) {
        const auto* s = static_cast<const int16_t*>(buffer);
        auto* f = static_cast<float*>(buffer);
        // f[i] covers the bytes of s[2i] and s[2i + 1]. Going downwards, those were already
        // converted for i above 0, and for i = 0 the sample is read before the write. The factor
        // maps -32768 to -1.0.
        for (int32_t i = samples - 1; i >= 0; --i)
            f[i] = static_cast<float>(s[i]) * (1.0f / 32768.0f);
    }
    if (widenChannels) {
        if (IsFloatFormat(toFormat)) {
            auto* f = static_cast<float*>(buffer);
            for (int32_t i = frames - 1; i >= 0; --i)
                f[2 * i] = f[2 * i + 1] = f[i];
        } else {
            auto* s = static_cast<int16_t*>(buffer);
            for (int32_t i = frames - 1; i >= 0; --i)
                s[2 * i] = s[2 * i + 1] = s[i];
        }
    }
    return 0;
}

int ConvertInPlace(void* buffer, CAEMultiChannelBuffer* channelBuffers, int32_t bytes, int fromFormat, int toFormat)
{
    if (!channelBuffers)
        return ConvertInPlace(buffer, bytes, fromFormat, toFormat);
    int result = 0;
    ForEachChannel(*channelBuffers, [&](int, int i, uint8_t* p) {
        // bytes is per channel, and a channel with less room is converted up to its capacity. A
        // failure in one channel does not stop the others; the last error met is returned.
        const int r = ConvertInPlace(p, std::min(channelBuffers->ChannelCapacity(i), bytes), fromFormat, toFormat);
        if (r < 0)
            result = r;
    });
    return result;
}

// Computes dry * (1 - |m|) + wet * m. So m = 1 is wet alone, 0 is dry alone, and -0.5 gives half
// the difference: dry 0.8 and wet 0.6 make 0.4 - 0.3 = 0.1. A null input counts as silence, and
// without a target the peaks are still measured. The target may be one of the inputs, since both
// samples of a position are read before it is written.
int MixAndMeasure(void* target, const void* dry, const void* wet, int32_t bytes, int format, float m, float* leftPeak,
                  float* rightPeak)
{
    if ((!target && !dry && !wet) || bytes == 0)
        return -16;
    m = std::clamp(m, -1.0f, 1.0f);
    const float d = 1.0f - std::fabs(m);
    const bool isFloat = IsFloatFormat(format);
    const int channels = IsStereoFormat(format) ? 2 : 1;
    const int32_t samples = bytes / (isFloat ? 4 : 2);
    float peaks[2] = {0, 0};
    auto read = [&](const void* p, int32_t i) -> float {
        // 16-bit samples are not scaled, so peaks of 16-bit audio come out in sample units up to
        // about 32768, while those of float audio are around 1.0.
        if (!p)
            return 0.0f;
        return isFloat ? static_cast<const float*>(p)[i] : static_cast<float>(static_cast<const int16_t*>(p)[i]);
    };
    for (int32_t i = 0; i < samples; ++i) {
        const float out = read(dry, i) * d + read(wet, i) * m;
        float& peak = peaks[channels == 2 ? i % 2 : 0];
        // The peak is taken before the value is limited to the 16-bit range, so it can show a
        // level above what is written to the target.
        peak = std::max(peak, std::fabs(out));
        if (!target)
            continue;
        if (isFloat)
            static_cast<float*>(target)[i] = out;
        else
            static_cast<int16_t*>(target)[i] = static_cast<int16_t>(std::lround(std::clamp(out, -32768.0f, 32767.0f)));
    }
    if (leftPeak)
        *leftPeak = peaks[0];
    if (rightPeak)
        *rightPeak = channels == 2 ? peaks[1] : peaks[0];
    return 0;
}

bool IsTypeInFamily(int32_t type, int32_t family)
{
    // Family 0 accepts every type and family 4 none. The others are ranges that may overlap: type
    // 45 belongs to 20 and to 40. Whether the family number itself counts differs: 60 and 120 are
    // members of their own families, 80 and 100 are not. A number without an entry matches just
    // itself.
    switch (family) {
    case 0: return true;
    case 4: return false;
    case 20: return type >= 22 && type <= 58;
    case 21: return type >= 22 && type <= 38;
    case 40: return type >= 40 && type <= 58;
    case 60: return type >= 60 && type <= 78;
    case 80: return type >= 81 && type <= 98;
    case 100: return type >= 101 && type <= 118;
    case 120: return type >= 120 && type <= 138;
    case 140: return type >= 140 && type <= 169;
    case 170: return (type >= 171 && type <= 188) || type == 235;
    case 211: return type >= 212 && type <= 219;
    case 221: return type >= 222 && type <= 229;
    default: return type == family;
    }
}

// Both memory properties are added whatever the caller passes, so the remember argument of
// SwitchOn and SetBypass works unless the property is removed later. A play record without a
// positive sample rate is set to 48000 here, so that later code reads a usable rate from it.
CAudioEffect::CAudioEffect(uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec)
    : modeFlags_(modeFlags), properties_(properties | AFX_PROP_BYPASS_MEMORY | AFX_PROP_SWITCH_MEMORY),
      host_(&CAudioHost::Program())
{
    calcFormat_ = (properties & AFX_PROPERTY_FORCE_FLOAT_CALC) ? AFX_FORMAT_STEREO_FLOAT : AFX_FORMAT_STEREO16;
    if (playSpec) {
        playSpec_ = *playSpec;
        if (playSpec_.SampleRate() <= 0)
            playSpec_.words[3] = 48000;
        sampleRate_ = playSpec_.SampleRate();
        if (playSpec_.words[10] && playSpec_.words[10] != reinterpret_cast<uintptr_t>(host_))
            g_foreignHost = true;
    } else {
        playSpec_ = MakeDefaultPlaySpec(48000);
    }
}

CAudioEffect::~CAudioEffect()
{
    // This has to come before the owner record is freed: it detaches a source effect from the
    // record, which FreeSpecificData would otherwise delete as if it were a byte array.
    ClearAsynchronFillFunction();
    FreeDataBuffers();
    delete holder_;
    FreeSpecificData(&ownerData_);
    if (buffers_) {
        while (CAudioParameterBuffer* b = buffers_->RemoveHead())
            delete b;
        delete buffers_;
    }
    // A working copy that is destroyed with its backup still attached gives up the references on
    // the original effect and on the chain here.
    FreeBackupRecord();
}

const char* CAudioEffect::GetEffectName() const { return GetAudioEffectTypeName(GetEffectType(), false); }

bool CAudioEffect::GetFileNameStem(char* buffer, int size, int group) const
{
    if (!buffer || size <= 0)
        return false;
    std::string stem = GetEffectName();
    // A virtual effect whose name ends in a blank and one character loses both, so effects whose
    // names differ just in that last character share one stem. A group from 0 up then adds a
    // two-digit suffix: group 3 gives "_G03".
    if (GetEffectKind() == AFX_KIND_VIRTUAL && stem.size() >= 2 && stem[stem.size() - 2] == ' ')
        stem.resize(stem.size() - 2);
    if (group >= 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_G%02d", group);
        stem += suffix;
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s", stem.c_str());
    return buffer[0] != 0;
}

int CAudioEffect::LoadUserPreset(const char* iniFile, int group)
{
    char stem[260];
    if (!GetFileNameStem(stem, sizeof stem, group))
        return 0;
    SetStateFlags(EFFECT_LOADING_PRESET);
    const bool loaded = LoadPresetFromIni(this, iniFile, stem);
    ClearStateFlags(EFFECT_LOADING_PRESET);
    return loaded ? 1 : 0;
}

int CAudioEffect::SaveUserPreset(const char* iniFile, int group)
{
    char stem[260];
    if (!GetFileNameStem(stem, sizeof stem, group))
        return 0;
    return SavePresetToIni(this, iniFile, stem) ? 1 : 0;
}

// The low byte is the main state and the bits above are independent flags, which stay untouched. A
// value above 10 is stored as 0.
void CAudioEffect::SetState(uint32_t state) { state_ = (state_ & ~0xFFu) | (state <= 10 ? state : 0); }

void CAudioEffect::ReportMessage(int level, const char* text, const char* context) const
{
    // Levels 1 and 2 print nothing, 3 is an error and the remaining ones are reported as a panic.
    if (level == 1 || level == 2)
        return;
    const char* word = level == 3 ? "ERROR:" : "PANIC:";
    TracePrintf("Audio Effect %s%s %s\n", word, text ? text : "", context ? context : "");
}

bool CAudioEffect::CheckState(uint32_t required, int level, bool mustDiffer, const char* context)
{
    const bool ok = mustDiffer ? GetState() != required : GetState() == required;
    // The result depends on the state alone; the level decides just about the message. Level 0
    // checks silently, and a closed effect marked quiet is not reported.
    if (ok || level <= 0 || (GetState() == EFFECT_CLOSED && (state_ & EFFECT_QUIET)))
        return ok;
    char text[100];
    if (mustDiffer)
        std::snprintf(text, sizeof text, "wrong state (%s) ", GetStateName(GetState()));
    else
        std::snprintf(text, sizeof text, "actual state=%s -- required state=%s ", GetStateName(GetState()),
                      GetStateName(required));
    ReportMessage(level == 4 ? 3 : level, text, context);
    return ok;
}

bool CAudioEffect::CheckStateFlag(uint32_t flag, int level, bool mustBeClear, const char* context)
{
    const bool set = (state_ & flag) != 0;
    const bool ok = mustBeClear ? !set : set;
    // Level 4 is silent here, whereas CheckState prints it as an error.
    if (ok || level <= 0 || level == 4 || (GetState() == EFFECT_CLOSED && (state_ & EFFECT_QUIET)))
        return ok;
    char text[100];
    std::snprintf(text, sizeof text, mustBeClear ? "state flag %s set " : "state flag %s not set ", GetStateName(flag));
    ReportMessage(level, text, context);
    return ok;
}

bool CAudioEffect::TakeSettingsChanged(bool clear, bool)
{
    // Reads and optionally clears in one go, so a caller can ask whether something changed since
    // it last looked. The second argument has a meaning just for effects with members.
    const bool changed = state_ & EFFECT_SETTINGS_CHANGED;
    if (clear)
        state_ &= ~EFFECT_SETTINGS_CHANGED;
    return changed;
}

bool CAudioEffect::TakeWasReset(bool clear)
{
    const bool reset = state_ & EFFECT_WAS_RESETED;
    if (clear)
        state_ &= ~EFFECT_WAS_RESETED;
    return reset;
}

uint32_t CAudioEffect::AddProperties(uint32_t bits)
{
    // A change of visibility counts as a change of settings, and just when the bit really flips;
    // adding other properties leaves the flag alone.
    if ((bits & AFX_PROP_INVISIBLE) && !(properties_ & AFX_PROP_INVISIBLE))
        state_ |= EFFECT_SETTINGS_CHANGED;
    properties_ |= bits;
    return properties_;
}

uint32_t CAudioEffect::RemoveProperties(uint32_t bits)
{
    if ((bits & AFX_PROP_INVISIBLE) && (properties_ & AFX_PROP_INVISIBLE))
        state_ |= EFFECT_SETTINGS_CHANGED;
    properties_ &= ~bits;
    return properties_;
}

int CAudioEffect::SetAudioProperty(int kind, int32_t value)
{
    switch (kind) {
    case 1: sampleRate_ = value; return 0;
    case 4:
        // Setting the input format also derives the calculation format by adding the forced bits:
        // input 4 with forced float gives 5, and with forced stereo as well 7. It is thus never
        // narrower than the input, which ConvertInPlace requires. Kind 11 must therefore be set
        // after kind 4 to last. An invalid value clears the input format and leaves the
        // calculation format as it is.
        if (!IsValidFormat(value)) {
            inputFormat_ = 0;
            return -8;
        }
        inputFormat_ = value;
        calcFormat_ = value | (HasProperty(AFX_PROPERTY_FORCE_FLOAT_CALC) ? 1 : 0) |
                      (HasProperty(AFX_PROPERTY_FORCE_STEREO_CALC) ? 2 : 0);
        return 0;
    case 5:
    case 11: {
        int& target = kind == 5 ? outputFormat_ : calcFormat_;
        if (!IsValidFormat(value)) {
            target = 0;
            return -8;
        }
        target = value;
        return 0;
    }
    // Here the value is a buffer size, and success is reported as 1 rather than 0.
    case 12: return CreateDataBuffer(value);
    default: return -1;
    }
}

int CAudioEffect::GetAudioProperty(int kind, int32_t* value) const
{
    if (!value)
        return -3;
    switch (kind) {
    case 1: *value = sampleRate_; break;
    case 2: *value = IsStereoFormat(calcFormat_) ? 2 : 1; break;
    case 3: *value = IsFloatFormat(calcFormat_) ? 2 : 1; break;
    case 4: *value = inputFormat_; break;
    case 5: *value = outputFormat_; break;
    case 11: *value = calcFormat_; break;
    case 12: *value = dataBuffer_ ? 1 : 0; break;
    // An unknown kind stores -1 but still returns 0, so callers have to look at the value.
    default: *value = -1; break;
    }
    return 0;
}

int CAudioEffect::GetPreferredFormat(int kind) const
{
    const bool stereo = HasProperty(AFX_PROPERTY_FORCE_STEREO_CALC);
    const bool isFloat = HasProperty(AFX_PROPERTY_FORCE_FLOAT_CALC);
    // With forced float but not forced stereo, kind 4 gives 5, kind 5 gives 5 and kind 6 gives 7.
    // Kind 4 is the narrowest format that meets the forced properties, kind 5 is float in each
    // case and kind 6 stereo in each case.
    switch (kind) {
    case 4: return 4 | (isFloat ? 1 : 0) | (stereo ? 2 : 0);
    case 5: return stereo ? 7 : 5;
    case 6:
        if (!isFloat)
            return 6;
        return GetEffectType() == 15 && host_ && host_->Ask(5) && host_->Ask(6) ? 6 : 7;
    case 7: return 7;
    default: return 0;
    }
}

int CAudioEffect::GetInfo(AFXInfo* info) const
{
    if (!info)
        return -3;
    *info = AFXInfo{GetEffectName(),
                    GetEffectType(),
                    static_cast<uint8_t>(HasProperty(AFX_PROPERTY_SUPPORT_ASYNCHRON)),
                    static_cast<uint8_t>(HasProperty(AFX_PROPERTY_SUPPORT_SYNCHRON)),
                    static_cast<uint8_t>(HasProperty(AFX_HAS_PROPERTY_PAGE)),
                    modeFlags_,
                    GetState(),
                    sampleRate_,
                    IsStereoFormat(calcFormat_) ? 2 : 1,
                    0,
                    static_cast<uint8_t>(dataBuffer_ != nullptr)};
    return 0;
}

// Types without an entry weigh 0. A compound chain deliberately answers with this table for its
// own type instead of the chain's override.
int32_t CAudioEffect::GetProcessingWeight()
{
    const int32_t t = GetEffectType();
    if ((t >= 22 && t <= 38) || (t >= 41 && t <= 58) || t == 237 || t == 400 || t == 401)
        return 5;
    if ((t >= 61 && t <= 78) || (t >= 81 && t <= 98) || (t >= 101 && t <= 118) || (t >= 121 && t <= 138) ||
        (t >= 171 && t <= 188))
        return 3;
    if (t == 203 || t == 353 || t == 363)
        return 10;
    if (t == 210)
        return 4;
    return t == 239 ? 15 : 0;
}

void CAudioEffect::SetAudioHost(CAudioHost* host)
{
    // Null is ignored so that host_ stays usable. A parameter buffer list that already has a host
    // keeps it.
    if (!host)
        return;
    host_ = host;
    if (buffers_ && !buffers_->host)
        buffers_->host = host;
}

int CAudioEffect::GetChunkInfo(AFXChunkInfo* info, AFXPlaySpec* playSpec)
{
    if (!playSpec)
        playSpec = &playSpec_;
    // The top byte of word 5 can carry the format the lengths are counted in; without one the
    // calculation format is used. Clearing bit 1 below makes the lengths count as those of one
    // channel.
    int format = static_cast<int>(playSpec->words[5] >> 24);
    if (format) {
        const bool monoBlocks = (modeFlags_ & 0x2000) &&
                                (playSpec->OwnerKind() == 3 || (playSpec->words[8] & 0xFF) != 0);
        if (monoBlocks)
            format &= ~2;
    } else {
        format = calcFormat_;
    }
    if (!format)
        return -2;
    // Gives half the length expressed in mono 16-bit bytes: 8192 bytes of format 7 become 4096 * 2
    // / 8 = 1024, and of format 5 they become 4096 * 2 / 4 = 2048.
    const auto toMonoBytes = [format](int32_t bytes) { return ConvertLength(bytes / 2, AFX_FORMAT_MONO16, format); };
    // This writes to the play record passed in, or to the effect's own one: lengths out of range
    // are normalised to -1 even when no info is asked for.
    if (playSpec->ChunkLength() < 1)
        playSpec->words[1] = static_cast<uint32_t>(-1);
    else if (info)
        info->chunkLength = toMonoBytes(playSpec->ChunkLength());
    if (playSpec->MinimumChunkLength() < 0)
        playSpec->words[2] = static_cast<uint32_t>(-1);
    else if (info)
        info->minimumChunkLength = toMonoBytes(playSpec->MinimumChunkLength());
    if (info) {
        info->latencyMode = (playSpec->words[0] & 0x80) ? 1 : 0;
        info->ownerKind = playSpec->OwnerKind();
    }
    // The lengths may have been filled in although -2 is returned, since the result also demands
    // an owner kind other than 0. GetPreferredBlockSize relies on this and looks at the length
    // instead of the result.
    return playSpec->OwnerKind() != 0 && playSpec->ChunkLength() > 0 ? 0 : -2;
}

int32_t CAudioEffect::GetPreferredBlockSize()
{
    AFXChunkInfo info;
    GetChunkInfo(&info);
    if (info.chunkLength >= 1)
        return info.chunkLength;
    return host_ ? std::max(0, host_->PreferredBlockSize()) : 0;
}

CAudioEffect* CAudioEffect::FindChainOfOwnerKind(int32_t kind)
{
    const AEOwnerData* owner = holder_ && holder_->ownerData ? holder_->ownerData : ownerData_;
    if (!owner)
        return nullptr;
    // Follows the pulling connections upstream: while the owner is another effect, that effect is
    // asked in turn. The search ends at the first effect whose owner is something else, and
    // succeeds if that effect is a plain chain with the wanted owner kind. The holder's record
    // goes first because a running call may have exchanged it.
    if (owner->kind == AE_OWNER_EFFECT) {
        auto* source = static_cast<CAudioEffect*>(owner->data);
        return source ? source->FindChainOfOwnerKind(kind) : nullptr;
    }
    const bool askable = kind == 0 || kind == 3 || kind == 4;
    return askable && owner->kind == kind && GetEffectKind() == AFX_KIND_CHAIN ? this : nullptr;
}

intptr_t CAudioEffect::QueryValue(int code)
{
    switch (code) {
    case 8:
    case 10: return UserHookValue(code);
    case 11: return reinterpret_cast<intptr_t>(backup_);
    // Forgets the backup record without freeing it or releasing its references. Whoever wants to
    // take it over has to fetch it with code 11 before.
    case 12: backup_ = nullptr; return 0;
    default: return 0;
    }
}

float CAudioEffect::GetAuxValue(int index) const { return index == 0 || index == 1 ? auxValues_[index] : -1.0f; }

bool CAudioEffect::GetAuxRange(int index, float* minimum, float* maximum, float* defaultValue) const
{
    if (index != 0 && index != 1)
        return false;
    if (minimum)
        *minimum = 0.0f;
    if (maximum)
        *maximum = 240.0f;
    if (defaultValue)
        *defaultValue = 120.0f;
    return minimum || maximum || defaultValue;
}

const std::vector<int32_t>& CAudioEffect::CreateAuxList()
{
    auxList_.assign(1, -1);
    return auxList_;
}

int CAudioEffect::AddParameter(int32_t id, const char* name, float minimum, float maximum, float defaultValue,
                               uint32_t flags)
{
    if (IsCommonId(id)) {
        TracePrintf(
            "\"%s\" ::AddParameter: the id you have choosen if in the range of common parameter id's, please "
            "choose another one\n",
            GetEffectName());
        return -17;
    }
    if (maximum < minimum) {
        TracePrintf("CAudioEffect::InternalAddParameter (\"%s\" 0x%p) error: invalid range min=%f, max=%f\n",
                    GetEffectName(), static_cast<void*>(this), static_cast<double>(minimum),
                    static_cast<double>(maximum));
        return -16;
    }
    if (defaultValue < minimum || defaultValue > maximum) {
        TracePrintf("CAudioEffect::InternalAddParameter (\"%s\" 0x%p) error: default value not in range\n",
                    GetEffectName(), static_cast<void*>(this));
        return -16;
    }
    // Just these two ids are checked for duplicates. Another id added twice is accepted, and
    // look-ups by id then find the first one.
    if ((id == 50 || id == 51) && IndexOfParameter(id) >= 0)
        return -17;
    CAudioParameter p;
    p.name = name ? name : "";
    p.id = id;
    p.effectType = GetEffectType();
    p.flags = flags;
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = p.value = defaultValue;
    // The order of adding is part of the saved settings: SaveEffectSpecToDWORDBuf stores
    // positions, and loading accepts them just when count and type agree.
    parameters_.push_back(std::move(p));
    return 0;
}

int CAudioEffect::RemoveParameter(int32_t id)
{
    if (IsCommonId(id)) {
        TracePrintf(
            "\"%s\" ::RemoveParameter: the id you have choosen is in the range of common parameter id's, "
            "please choose another one\n",
            GetEffectName());
        return -17;
    }
    const int index = IndexOfParameter(id);
    if (index < 0)
        return -2;
    if (!(parameters_[static_cast<size_t>(index)].flags & AFX_PARAM_REMOVABLE)) {
        TracePrintf("AEC: ERROR - Tried to remove an unremovable parameter!\n");
        return -2;
    }
    // The parameters behind the removed one move down by one, so indexes a caller has kept are no
    // longer right.
    parameters_.erase(parameters_.begin() + index);
    return 0;
}

// An unknown id gives -1, which the functions taking an index treat as out of range. That is how
// the by-id variants end in an empty name, a value of 0 or a failed range query without checks of
// their own.
int CAudioEffect::IndexOfParameter(int32_t id) const
{
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int32_t CAudioEffect::GetParameterId(int index) const
{
    return index >= 0 && index < GetParameterCount() ? parameters_[static_cast<size_t>(index)].id : -1;
}

const char* CAudioEffect::GetParameterName(int index) const
{
    return index >= 0 && index < GetParameterCount() ? parameters_[static_cast<size_t>(index)].name.c_str() : "";
}

const char* CAudioEffect::GetParameterNameById(int32_t id) const { return GetParameterName(IndexOfParameter(id)); }

bool CAudioEffect::GetParameterRange(int index, float* minimum, float* maximum, float* defaultValue) const
{
    if (index < 0 || index >= GetParameterCount())
        return false;
    const CAudioParameter& p = parameters_[static_cast<size_t>(index)];
    if (minimum)
        *minimum = p.minimum;
    if (maximum)
        *maximum = p.maximum;
    if (defaultValue)
        *defaultValue = p.defaultValue;
    return true;
}

bool CAudioEffect::GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* defaultValue) const
{
    return GetParameterRange(IndexOfParameter(id), minimum, maximum, defaultValue);
}

bool CAudioEffect::SetParameterRange(int index, float minimum, float maximum, float defaultValue)
{
    // Unlike AddParameter this refuses a range of zero width. The current value is not brought
    // into the new range.
    if (index < 0 || index >= GetParameterCount() || minimum >= maximum || defaultValue < minimum ||
        defaultValue > maximum)
        return false;
    CAudioParameter& p = parameters_[static_cast<size_t>(index)];
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = defaultValue;
    return true;
}

float CAudioEffect::GetParameterValue(int index)
{
    if (index < 0 || index >= GetParameterCount())
        return 0.0f;
    CAudioParameter& p = parameters_[static_cast<size_t>(index)];
    // The value before the decay is returned: a peak of 0.8 reads as 0.8, then 0.2, then 0.05.
    // Negative values mark a meter that is switched off and are not touched, so reading cannot
    // turn it on.
    const float value = p.value;
    // Each read of a meter decays it until the processing writes a new peak.
    if ((postFlag_ || meterFlag_) && value > 0.0f && IsMeterId(p.id))
        p.value = value * 0.25f;
    return value;
}

float CAudioEffect::GetParameterValueById(int32_t id) { return GetParameterValue(IndexOfParameter(id)); }

void CAudioEffect::SetParameterValue(int index, float value, bool notify, bool clamp)
{
    if (parameters_.empty())
        return;
    if (index >= 0 && index < GetParameterCount()) {
        CAudioParameter& p = parameters_[static_cast<size_t>(index)];
        // The comparison uses the value before clamping, and UserParameterChanging is told that
        // value while the old one is still stored. An effect that is off is not notified unless
        // the parameter asks for it with its flag.
        if (p.value != value) {
            UserParameterChanging(p.id, value);
            p.value = clamp ? std::clamp(value, p.minimum, p.maximum) : value;
            if (notify && (IsOn() || (p.flags & AFX_PARAM_NOTIFY_WHEN_OFF))) {
                if (IsCommonId(p.id))
                    RecomputePostFlags();
                else
                    ParameterChanged(p.id);
            }
        }
    }
    // Marked as changed also when the value was already the same. Code that applies values as a
    // defined state, such as ApplyPreset and Reset, corrects these flags afterwards.
    state_ = (state_ & ~EFFECT_DEFAULT) | EFFECT_SETTINGS_CHANGED;
}

void CAudioEffect::SetParameterValueById(int32_t id, float value, bool notify, bool clamp)
{
    SetParameterValue(IndexOfParameter(id), value, notify, clamp);
}

bool CAudioEffect::HasParameterFlagsById(int32_t id, uint32_t flags) const
{
    const int i = IndexOfParameter(id);
    return i >= 0 && (parameters_[static_cast<size_t>(i)].flags & flags) == flags;
}

int32_t CAudioEffect::GetParameterTag(int32_t id) const
{
    const int i = IndexOfParameter(id);
    return i >= 0 ? parameters_[static_cast<size_t>(i)].tag : 0;
}

void CAudioEffect::SetParameterTag(int32_t id, int32_t tag)
{
    const int i = IndexOfParameter(id);
    if (i >= 0)
        parameters_[static_cast<size_t>(i)].tag = tag;
}

void CAudioEffect::RecomputePostFlags()
{
    // Reads the stored value directly, because GetParameterValue would decay a meter each time the
    // flags are recomputed.
    auto valueOf = [this](int32_t id, float* v) {
        const int i = IndexOfParameter(id);
        if (i >= 0)
            *v = parameters_[static_cast<size_t>(i)].value;
        return i >= 0;
    };
    float v = 0;
    // The extra stage after the calculation is needed when the wet share is not 1, when the
    // difference is to be output, or when a meter is on, meaning not negative. UserAsynchronCalc
    // keeps a dry copy just while this flag is set, and DoAsynchronEffect runs PostProcess under
    // the same condition.
    bool post = (valueOf(AFX_PARAM_WET_DRY, &v) && v != 1.0f) || (valueOf(AFX_PARAM_DIFFERENCE, &v) && v == 1.0f);
    for (int32_t id = AFX_PARAM_DIFF_METER_LEFT; id <= AFX_PARAM_METER_RIGHT; ++id)
        post = post || (valueOf(id, &v) && v >= 0.0f);
    postFlag_ = post;
    meterFlag_ = (valueOf(0x4106, &v) && v >= 0.0f) || (valueOf(0x4107, &v) && v >= 0.0f);
}

// Overrides receive the id of the changed parameter or text buffer, -1 after a change of many
// things at once, and -3 when ApplyPreset was used on one of a few listed types.
void CAudioEffect::ParameterChanged(int32_t) {}

void CAudioEffect::ResetParameters()
{
    for (CAudioParameter& p : parameters_)
        p.value = p.defaultValue;
    RecomputePostFlags();
}

void CAudioEffect::Reset()
{
    // Values, buffers and the effect's own data are restored first and announced once, so an
    // override of ParameterChanged sees the complete default state. The flags come last, so that a
    // change mark set on the way does not remain.
    ResetParameters();
    ResetParameterBuffers();
    UserReset();
    if (IsOn())
        ParameterChanged(-1);
    state_ = (state_ | EFFECT_WAS_RESETED) & ~EFFECT_SETTINGS_CHANGED;
}

int CAudioEffect::AddParameterBuffer(CAudioParameterBuffer* buffer)
{
    if (!buffer)
        return -2;
    // The look-up returns the buffer locked, so the lock has to be given back before reporting the
    // duplicate. The answer 9 is positive, and on it the caller still owns its new buffer; on 0
    // the list has taken it over and the destructor deletes it.
    if (LockParameterBuffer(buffer->Id())) {
        ReleaseParameterBuffer(buffer->Id());
        return 9;
    }
    if (!buffers_) {
        buffers_ = new CMRList<CAudioParameterBuffer>(true);
        buffers_->host = host_;
    }
    buffers_->AddTail(buffer);
    return 0;
}

int CAudioEffect::AddFloatParameterBuffer(int32_t id, const char* name, const float* data, int32_t count,
                                          uint32_t flags)
{
    auto* b = new CAudioParameterBuffer(GetEffectType(), id, name, 4, data, count * 4, flags);
    const int r = AddParameterBuffer(b);
    // Tested against 0 and not for a negative value, since a duplicate id is reported as 9.
    if (r != 0)
        delete b;
    return r;
}

int CAudioEffect::AddByteParameterBuffer(int32_t id, const char* name, const uint8_t* data, int32_t bytes,
                                         uint32_t flags)
{
    auto* b = new CAudioParameterBuffer(GetEffectType(), id, name, 1, data, bytes, flags);
    const int r = AddParameterBuffer(b);
    if (r != 0)
        delete b;
    return r;
}

CAudioParameterBuffer* CAudioEffect::LockParameterBuffer(int32_t id)
{
    if (!buffers_)
        return nullptr;
    CAudioParameterBuffer* found = nullptr;
    // Saving the list's position lets this search run inside a loop that is walking the same list,
    // such as the one in CopyParameterBuffers when source and target are one effect.
    buffers_->PushPosition();
    for (CAudioParameterBuffer* b = buffers_->GetFirst(); b && !found; b = buffers_->GetNext())
        if (b->Id() == id)
            found = b;
    buffers_->PopPosition();
    // The buffer is handed out locked, and each caller has to match this with an Unlock or with
    // ReleaseParameterBuffer.
    if (found)
        found->Lock();
    return found;
}

void* CAudioEffect::GetParameterBufferData(int32_t id, int32_t* bytes, int32_t minBytes)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return nullptr;
    // Rounds the bytes up to whole elements: 10 bytes of 4-byte elements give (10 + 3) / 4 = 3
    // elements, or 12 bytes. The buffer stays locked for as long as the caller uses the pointer,
    // until ReleaseParameterBuffer.
    uint8_t* data = b->GetData((minBytes + b->ElementSize() - 1) / b->ElementSize());
    if (bytes)
        *bytes = b->SizeBytes();
    return b->SizeBytes() < minBytes ? nullptr : data;
}

int CAudioEffect::ReleaseParameterBuffer(int32_t id)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -2;
    // One unlock is for the look-up just made and the other for the lock the caller holds from
    // GetParameterBufferData or LockParameterBuffer. Calling this without holding such a lock
    // would upset the count.
    b->Unlock();
    b->Unlock();
    return 0;
}

int CAudioEffect::SetParameterBufferData(int32_t id, const void* data, int32_t bytes)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    // A missing buffer is no error when there is nothing to store.
    if (!b)
        return bytes == 0 ? 0 : -2;
    const int32_t taken = b->SetBufferData(data, bytes, 0);
    b->Unlock();
    return taken == bytes ? 0 : -2;
}

int32_t CAudioEffect::GetParameterBufferBytes(int32_t id)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -1;
    const int32_t bytes = b->SizeBytes();
    b->Unlock();
    return bytes;
}

int32_t CAudioEffect::GetParameterBufferCount(int32_t id)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -1;
    const int32_t count = b->SizeBytes() / b->ElementSize();
    b->Unlock();
    return count;
}

int32_t CAudioEffect::ChangeParameterBufferSize(int32_t id, int32_t deltaBytes)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -1;
    b->Resize(b->SizeBytes() + deltaBytes);
    const int32_t bytes = b->SizeBytes();
    b->Unlock();
    return bytes;
}

int CAudioEffect::SetParameterText(const char* text, int32_t id, uint32_t flags)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -1;
    int r = -2;
    if (b->ElementSize() == 1) {
        const std::string value = text ? text : "";
        // Resized to the text with its terminator, so "abc" leaves exactly 4 bytes and nothing of
        // a longer earlier text. A null text is stored as an empty one, and buffers with wider
        // elements are refused with -2.
        b->Resize(static_cast<int32_t>(value.size()) + 1);
        b->SetBufferData(value.c_str(), static_cast<int32_t>(value.size()) + 1, 0);
        r = 0;
    }
    // Unlocked before the notification, so an override of ParameterChanged can look up the same
    // buffer without adding to a lock still held here.
    b->Unlock();
    if (r == 0 && flags)
        ParameterChanged(id);
    return r;
}

int32_t CAudioEffect::GetParameterText(char* target, int32_t id, int32_t size)
{
    if (!target || size <= 0)
        return -3;
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return -1;
    // Always terminated, also when the stored text is longer than the target.
    const int32_t copied = std::min(size - 1, b->SizeBytes());
    std::memcpy(target, b->Data(), static_cast<size_t>(copied));
    target[copied] = '\0';
    b->Unlock();
    // The count includes the stored terminator when it fits: "abc" read into 10 bytes returns 4,
    // read into 3 bytes it returns 2 and leaves "ab".
    return copied;
}

void* CAudioEffect::GetParameterData(int32_t id, int32_t count, int32_t* entries)
{
    CAudioParameterBuffer* b = LockParameterBuffer(id);
    if (!b)
        return nullptr;
    // count is in elements and may make the buffer grow. Unlike GetParameterBufferData, the buffer
    // is not left locked, so the pointer holds just until its storage is next resized.
    uint8_t* data = b->GetData(count);
    if (entries)
        *entries = b->SizeBytes() / b->ElementSize();
    b->Unlock();
    return data;
}

void CAudioEffect::ResetParameterBuffers()
{
    if (!buffers_)
        return;
    buffers_->PushPosition();
    for (CAudioParameterBuffer* b = buffers_->GetFirst(); b; b = buffers_->GetNext())
        b->ResetToDefault();
    buffers_->PopPosition();
}

// The buffers come back locked, and the caller has to unlock each one in the list.
std::vector<CAudioParameterBuffer*> CAudioEffect::LockParameterBuffers()
{
    std::vector<CAudioParameterBuffer*> all;
    if (!buffers_)
        return all;
    buffers_->PushPosition();
    for (CAudioParameterBuffer* b = buffers_->GetFirst(); b; b = buffers_->GetNext()) {
        b->Lock();
        all.push_back(b);
    }
    buffers_->PopPosition();
    return all;
}

void CAudioEffect::AddPreset(int group, const char* name, std::vector<float> values)
{
    // The values are meant for the parameter ids 0, 1, 2 and so on, in order; a preset for other
    // ids cannot be expressed with this function.
    std::vector<int32_t> ids(values.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int32_t>(i);
    presets_.Add(name, values.data(), ids.data(), static_cast<int32_t>(values.size()), group);
}

int CAudioEffect::ApplyPreset(int index, const char*, int group)
{
    AudioEffectPreset p;
    if (!presets_.Get(index, group, p))
        return -11;
    if (p.values.empty())
        return 0;
    // Values are set without notification and clamped to their ranges, then one ParameterChanged
    // follows. That spares the effect a recalculation per value and keeps it from seeing half a
    // preset.
    for (size_t i = 0; i < p.values.size(); ++i)
        SetParameterValueById(p.ids[i], p.values[i], false, true);
    const int32_t type = GetEffectType();
    const bool whole = type == 235 || type == 237 || type == 239 || type == 400 || type == 401;
    ParameterChanged(whole ? -3 : -1);
    // Must follow the loop, which marks the settings as changed and clears the default flag.
    // Preset 0 counts as a reset, so its change mark is removed; preset 1 is marked as the default
    // and keeps the change mark.
    if (index == 0)
        state_ = (state_ | EFFECT_WAS_RESETED) & ~EFFECT_SETTINGS_CHANGED;
    if (index == 1)
        state_ |= EFFECT_DEFAULT;
    return 0;
}

int CAudioEffect::GetMatchingPresetIndex(int group)
{
    // A preset id that the effect does not have is compared as the value 0.
    return presets_.FindMatching(
        [this](int32_t id) { return IndexOfParameter(id) >= 0 ? GetParameterValueById(id) : 0.0f; }, group);
}

std::string CAudioEffect::GetMatchingPresetName(int group)
{
    return presets_.Name(GetMatchingPresetIndex(group), group);
}

std::string CAudioEffect::GetFirstPresetDisplayName(bool* dash, int group)
{
    // First and Next move the group's cursor. The display name is then looked up by the position
    // the cursor has reached, because translations are found by index and not by name.
    return presets_.First(dash, group).empty() ? std::string{}
                                               : GetPresetDisplayNameByIndex(presets_.Cursor(group), group);
}

std::string CAudioEffect::GetNextPresetDisplayName(bool* underscore, bool* dash, int group)
{
    return presets_.Next(underscore, dash, group).empty() ? std::string{}
                                                          : GetPresetDisplayNameByIndex(presets_.Cursor(group), group);
}

std::string CAudioEffect::GetMatchingPresetDisplayName(int* position, int group)
{
    const int found = GetMatchingPresetIndex(group);
    if (position)
        *position = found;
    return found < 0 ? std::string{} : GetPresetDisplayNameByIndex(found, group);
}

std::string CAudioEffect::GetPresetDisplayNameByIndex(int index, int group)
{
    if (!presets_.Has(index, group))
        return {};
    const std::string own = presets_.Name(index, group);
    std::string name;
    // Without translations of its type a preset named after a preset file
    // shows that file's name.
    if (GetPresetTranslationFromResourceStringID(GetEffectType(), index, own.c_str(), name, nullptr) < 0 &&
        name == own) {
        char title[256] = "";
        SplitPathComponents(own.c_str(), nullptr, nullptr, title, nullptr);
        // Display names made from a file title are cut to 63 characters.
        name = GetPresetFileDisplayName(own.c_str(), title, true).substr(0, 63);
    }
    return name;
}

bool CAudioEffect::SwitchOn(bool on, bool, bool remember)
{
    if (on)
        SwitchOnNotice(true);
    if (remember && HasProperty(AFX_PROP_SWITCH_MEMORY)) {
        modeFlags_ |= AFX_MODE_SWITCH_REMEMBERED;
        // The old state has to be noted before the switch is moved below. RestoreSwitch later
        // returns to it, whatever was switched in between, provided no other call with remember
        // came first.
        modeFlags_ = IsOn() ? modeFlags_ & ~AFX_MODE_WAS_OFF : modeFlags_ | AFX_MODE_WAS_OFF;
    }
    {
        EffectLock lock(this, 26);
        if (on)
            ClearModeFlagBits(AFX_MODE_OFF, true);
        else
            SetModeFlagBits(AFX_MODE_OFF, true);
    }
    state_ |= EFFECT_SETTINGS_CHANGED;
    // False tells the caller that the effect did not take the requested state.
    return IsOn() == on;
}

bool CAudioEffect::RestoreSwitch()
{
    if (HasProperty(AFX_PROP_SWITCH_MEMORY) && (modeFlags_ & AFX_MODE_SWITCH_REMEMBERED)) {
        // The memory is used up by restoring, so a second call changes nothing and just reports
        // the current state.
        modeFlags_ &= ~AFX_MODE_SWITCH_REMEMBERED;
        SwitchOn(!(modeFlags_ & AFX_MODE_WAS_OFF));
    }
    return IsOn();
}

bool CAudioEffect::IsOn(bool) const { return !(modeFlags_ & AFX_MODE_OFF); }

bool CAudioEffect::SetBypass(bool bypass, bool, bool remember)
{
    if (remember && HasProperty(AFX_PROP_BYPASS_MEMORY)) {
        modeFlags_ |= AFX_MODE_BYPASS_REMEMBERED;
        // As with the switch, the present bypass state is noted before it changes, for
        // RestoreBypass.
        modeFlags_ = IsBypassed() ? modeFlags_ | AFX_MODE_WAS_BYPASSED : modeFlags_ & ~AFX_MODE_WAS_BYPASSED;
    }
    {
        EffectLock lock(this, 27);
        if (bypass)
            SetModeFlagBits(AFX_MODE_BYPASSED, true);
        else
            ClearModeFlagBits(AFX_MODE_BYPASSED, true);
    }
    state_ |= EFFECT_SETTINGS_CHANGED;
    return IsBypassed() == bypass;
}

bool CAudioEffect::RestoreBypass()
{
    if (HasProperty(AFX_PROP_BYPASS_MEMORY) && (modeFlags_ & AFX_MODE_BYPASS_REMEMBERED)) {
        modeFlags_ &= ~AFX_MODE_BYPASS_REMEMBERED;
        SetBypass(modeFlags_ & AFX_MODE_WAS_BYPASSED);
    }
    return IsBypassed();
}

bool CAudioEffect::IsBypassed(bool) const
{
    // The property wins over the bit: an effect that cannot be bypassed reports false even while
    // the bit is set.
    return (modeFlags_ & AFX_MODE_BYPASSED) && !HasProperty(AFX_PROP_NO_BYPASS);
}

bool CAudioEffect::IsOnActive() { return IsOn(); }

void CAudioEffect::SetModeFlags(uint32_t flags, bool notify)
{
    EffectLock lock(this, 25);
    // Bits the effect does not permit are dropped here, before old and new flags are compared. A
    // refused change therefore neither moves the run nor causes a notification.
    if (HasProperty(AFX_PROP_NO_BYPASS))
        flags &= ~AFX_MODE_BYPASSED;
    if (HasProperty(AFX_PROP_NO_SWITCH_OFF))
        flags &= ~AFX_MODE_OFF;
    const uint32_t old = modeFlags_;
    modeFlags_ = flags;
    // Held while the run follows the switch; a virtual effect's run is its compound's.
    if ((old ^ flags) & AFX_MODE_OFF) {
        if (CAudioEffect* running = DuplicateRef(true)) {
            running->FollowSwitch(!(flags & AFX_MODE_OFF));
            running->Release();
        }
    }
    if (notify && old != flags)
        ParameterChanged(-1);
}

// A running effect switched on prepares what its run needs; switched off it
// gives up its local preparation.
void CAudioEffect::FollowSwitch(bool on)
{
    if (on) {
        // A global preparation survives switching off, so PrepareGlobalPlay returns at once if it
        // was done before. The local preparation is made just when the effect would really
        // calculate; otherwise DoAsynchronEffect catches up on it later.
        if (state_ & EFFECT_GLOBAL_PLAYING) {
            PrepareGlobalPlay();
            DetermineLatency(false);
        }
        if ((state_ & EFFECT_LOCAL_PLAYING) && !(state_ & EFFECT_LOCAL_PREPARED) && !IsBypassed() && IsActive(0))
            PrepareLocalPlay();
    } else if (state_ & EFFECT_LOCAL_PREPARED) {
        UnprepareLocalPlay();
    }
}

uint32_t CAudioEffect::SetPlaySpec(const AFXPlaySpec* playSpec)
{
    if (playSpec) {
        // Word 11 stays with the effect when its record is replaced. Word 10 names the host and is
        // filled in if the record has none; calling this with null does just that.
        const uint32_t last = playSpec_.words[11];
        playSpec_ = *playSpec;
        playSpec_.words[11] = last;
    }
    if (playSpec_.words[10] == 0)
        playSpec_.words[10] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host_));
    return playSpec_.words[10];
}

int CAudioEffect::GlobalPlayStart(const AFXPlaySpec* playSpec)
{
    EffectLock lock(this, 4);
    char context[160];
    std::snprintf(context, sizeof context, "CAudioEffect::GlobalPlayStart (%s)", GetEffectName());
    if (!CheckState(EFFECT_OPENED, 3, false, context))
        return -6;
    if (state_ & EFFECT_GLOBAL_PLAYING)
        return 0;
    if (!playSpec)
        return -14;
    AFXPlaySpec copy = *playSpec;
    // A chunk below the minimum is raised to it: 512 with a minimum of 2048 becomes 2048, and an
    // unset -1 with a minimum of 1024 becomes 1024. If both are unset nothing changes.
    if (copy.ChunkLength() < copy.MinimumChunkLength())
        copy.words[1] = copy.words[2];
    SetPlaySpec(&copy);
    if (copy.SampleRate() > 0 && copy.SampleRate() != sampleRate_) {
        sampleRate_ = copy.SampleRate();
        // The run flag is not set yet, so MarkPendingChange applies the new rate immediately,
        // before the effect prepares itself for the run.
        MarkPendingChange(1);
    }
    const uint32_t mode = playSpec_.Mode();
    if (mode != PLAY_MODE_ASYNCHRON && mode != PLAY_MODE_SYNCHRON && mode != PLAY_MODE_SYNCHRON_OFFSET &&
        mode != PLAY_MODE_SYNCHRON_LATENCY)
        return -14;
    // Set before the preparation, so changes marked inside UserGlobalPlayStart are collected and
    // then applied together by PrepareGlobalPlay. If the preparation fails the flag is taken back
    // and the start can be repeated.
    state_ |= EFFECT_GLOBAL_PLAYING;
    const int r = PrepareGlobalPlay();
    if (r < 0)
        state_ &= ~EFFECT_GLOBAL_PLAYING;
    return r;
}

int CAudioEffect::PrepareGlobalPlay()
{
    // Safe to repeat: GlobalPlayStart, FollowSwitch and DoAsynchronEffect call this without
    // knowing whether the preparation was done. After a failure the flag stays clear, so the next
    // call tries again.
    if (state_ & EFFECT_GLOBAL_PREPARED)
        return 0;
    const int r = UserGlobalPlayStart();
    if (r >= 0) {
        state_ |= EFFECT_GLOBAL_PREPARED;
        ApplyPendingChanges();
        if (!dataBuffer_)
            dataBuffer_ = new CAEDataBuffer(0);
    }
    return r;
}

int CAudioEffect::UnprepareGlobalPlay()
{
    if (!(state_ & EFFECT_GLOBAL_PREPARED))
        return 0;
    const int r = UserGlobalPlayStop();
    // Cleared even when the effect's own stop reports an error, so a later run prepares from the
    // beginning.
    state_ &= ~EFFECT_GLOBAL_PREPARED;
    return r;
}

int CAudioEffect::GlobalPlayStop()
{
    EffectLock lock(this, 5);
    char context[160];
    std::snprintf(context, sizeof context, "CAudioEffect::GlobalPlayStop (%s)", GetEffectName());
    CheckState(EFFECT_OPENED, 3, false, context);
    // The inner level has to end first. A wrong main state is just reported above, and the
    // clean-up goes on regardless.
    if (state_ & EFFECT_LOCAL_PLAYING)
        LocalPlayStop();
    int r = 0;
    if (state_ & EFFECT_GLOBAL_PLAYING) {
        r = UnprepareGlobalPlay();
        state_ &= ~EFFECT_GLOBAL_PLAYING;
    }
    FreeDataBuffers();
    // -4 stands for a latency that has not been determined; the getters for bytes and samples turn
    // it into 0 unless the raw value is asked for.
    latencySamples_ = latencyBytes_ = latencyPartA_ = latencyPartB_ = previewOffset_ = -4;
    playSpec_.words[6] = 0;
    return r;
}

int CAudioEffect::LocalPlayStart(uint32_t flags)
{
    EffectLock lock(this, 6);
    char context[160];
    std::snprintf(context, sizeof context, "CAudioEffect::LocalPlayStart (%s)", GetEffectName());
    CheckState(EFFECT_OPENED, 3, false, context);
    // The local level needs the global one; a second start within the same stretch succeeds
    // without doing anything.
    if (!(state_ & EFFECT_GLOBAL_PLAYING))
        return -4;
    if (state_ & EFFECT_LOCAL_PLAYING)
        return 0;
    const int r = BeginLocalRun(flags);
    // A stretch counts from zero, also one that could not start.
    outputPosition_ = inputPosition_ = 0;
    calcLength_ = 0;
    state_ &= ~(0x10000u | 0x20000u | 0x8000000u);
    return r;
}

int CAudioEffect::BeginLocalRun(uint32_t flags)
{
    // This mode calculates within the caller's buffer and has no conversion step, so input and
    // output must share one format.
    if (playSpec_.Mode() == PLAY_MODE_SYNCHRON && inputFormat_ != outputFormat_) {
        TracePrintf(
            "CAudioEffect::LocalPlayStart (%s) error: input and output buffer must be equal for synchron "
            "play mode\n",
            GetEffectName());
        return -1;
    }
    // Going from float to 16-bit would need a narrowing conversion, which ConvertInPlace does not
    // do.
    if (IsFloatFormat(inputFormat_) && IsValidFormat(outputFormat_) && !IsFloatFormat(outputFormat_))
        return -1;
    if (!IsValidFormat(inputFormat_) || !IsValidFormat(outputFormat_))
        return -8;
    // Input is widened to the calculation format just when it is pulled through the fill function.
    // Pushed audio goes to the calculation as it arrives, so it must already have the forced
    // sample type and channel count.
    if (!fill_ || playSpec_.Mode() != PLAY_MODE_ASYNCHRON) {
        if ((HasProperty(AFX_PROPERTY_FORCE_FLOAT_CALC) && !IsFloatFormat(inputFormat_)) ||
            (HasProperty(AFX_PROPERTY_FORCE_STEREO_CALC) && !IsStereoFormat(inputFormat_)))
            return -2;
    }
    if (!(flags & 1))
        DetermineLatency(false);
    state_ |= EFFECT_LOCAL_PLAYING;
    // An effect that is off, bypassed or inactive starts successfully without being prepared.
    // DoAsynchronEffect prepares it as soon as it has something to calculate.
    if (IsOn() && !IsBypassed() && IsActive(0)) {
        const int r = PrepareLocalPlay();
        if (r < 0) {
            state_ &= ~EFFECT_LOCAL_PLAYING;
            return r;
        }
    }
    return 0;
}

int CAudioEffect::PrepareLocalPlay()
{
    if (state_ & EFFECT_LOCAL_PREPARED)
        return 0;
    const int r = UserLocalPlayStart();
    if (r >= 0) {
        state_ |= EFFECT_LOCAL_PREPARED;
        SetAllContextDataReady();
    }
    return r;
}

int CAudioEffect::UnprepareLocalPlay()
{
    if (!(state_ & EFFECT_LOCAL_PREPARED))
        return 0;
    const int r = UserLocalPlayStop();
    // Audio still held in the buffer is lost here. BackupEffect detaches the buffer beforehand for
    // this reason.
    if (dataBuffer_)
        dataBuffer_->Clear();
    state_ &= ~EFFECT_LOCAL_PREPARED;
    return r;
}

int CAudioEffect::LocalPlayStop()
{
    EffectLock lock(this, 7);
    SetAllContextDataIdle();
    int r = 0;
    if (state_ & EFFECT_LOCAL_PLAYING) {
        if (GetEffectType() == 240)
            ApplyPendingChanges();
        UnprepareLocalPlay();
        // The fill function and both formats end with the stretch. Before the next local start
        // they have to be set again, as FillAudioBufferAsynchron does.
        r = ClearAsynchronFillFunction();
        if (dataBuffer_)
            dataBuffer_->Clear();
        if (dataBuffer2_)
            dataBuffer2_->Clear();
        inputFormat_ = outputFormat_ = 0;
        state_ &= ~EFFECT_LOCAL_PLAYING;
    }
    return r;
}

int32_t CAudioEffect::SetLatencyBytesFromSamples(int32_t samples)
{
    latencySamples_ = samples;
    // Samples here are whole frames of the output format: 512 in stereo float are 4096 bytes.
    // Without a valid output format the byte value stays undetermined at -4.
    if (IsValidFormat(outputFormat_))
        latencyBytes_ = samples * FormatFrameBytes(outputFormat_);
    else
        latencyBytes_ = -4;
    return samples;
}

int32_t CAudioEffect::DetermineLatency(bool force)
{
    const int32_t oldSamples = latencySamples_, oldBytes = latencyBytes_;
    latencySamples_ = latencyBytes_ = 0;
    // An effect that would not calculate has a latency of 0. One that is already prepared still
    // counts while bypassed or inactive, because its buffered audio keeps the delay.
    const bool counts = force || (IsOn() && ((state_ & EFFECT_LOCAL_PREPARED) || (!IsBypassed() && IsActive(0))));
    if (counts) {
        const int32_t offset = UserGetPreviewOffsetInSamples();
        previewOffset_ = offset;
        if (offset < 0) {
            TracePrintf(
                "warning CAudioEffect::DetermineLatency (%s) - preview offset <0, check your "
                "UserGetPreviewOffsetInSamples function\n",
                GetEffectName());
            latencySamples_ = latencyBytes_ = -4;
        } else {
            // The effect's own offset is added to that of its members which are on, each measured
            // anew. With an offset of 256 and members of 512 and -4 the sum is 768, as values
            // below 1 are left out.
            int32_t sum = offset;
            for (int i = 0; i < GetEffectCount(); ++i) {
                CAudioEffect* e = GetEffectAt(i);
                if (e && e->IsOn()) {
                    const int32_t member = e->DetermineLatency(false);
                    if (member >= 1)
                        sum += member;
                }
            }
            SetLatencyBytesFromSamples(sum);
        }
    }
    // The first extra part belongs to the latency it was set for, so it becomes undetermined when
    // that latency changes.
    if (latencySamples_ != oldSamples || latencyBytes_ != oldBytes)
        latencyPartA_ = -4;
    return latencySamples_;
}

int32_t CAudioEffect::GetLatencyBytes(bool withoutA, bool withoutB) const
{
    int32_t bytes = std::max(0, latencyBytes_);
    // The two extra parts are added unless excluded by the caller, and an undetermined part counts
    // as nothing.
    if (!withoutA && latencyPartA_ >= 0)
        bytes += latencyPartA_;
    if (!withoutB && latencyPartB_ >= 0)
        bytes += latencyPartB_;
    return bytes;
}

int32_t CAudioEffect::GetLatencySamples(bool recompute, bool raw)
{
    if (recompute)
        DetermineLatency(false);
    return raw ? latencySamples_ : std::max(0, latencySamples_);
}

int32_t CAudioEffect::UpdatePreviewOffset()
{
    previewOffset_ = UserGetPreviewOffsetInSamples();
    return previewOffset_;
}

int32_t CAudioEffect::ResetLatency(bool force)
{
    // A playing effect keeps its latency unless forced or flagged, since a change in the middle of
    // a stretch would move the audio against its neighbours.
    if (!force && (state_ & EFFECT_LOCAL_PLAYING) && !(state_ & EFFECT_RESET_LATENCY))
        return latencySamples_;
    latencySamples_ = latencyBytes_ = latencyPartA_ = latencyPartB_ = previewOffset_ = -4;
    return -4;
}

void CAudioEffect::SetLatencyPart(int part, int32_t bytes)
{
    (part == 0 ? latencyPartA_ : latencyPartB_) = std::max(0, bytes);
}

void CAudioEffect::MarkPendingChange(uint32_t bits)
{
    if (!bits)
        return;
    // Outside a run the change takes effect at once. During a run the bits gather until
    // ApplyPendingChanges is called.
    pendingChanges_ |= bits;
    if (!(state_ & EFFECT_GLOBAL_PLAYING))
        ApplyPendingChanges();
}

int CAudioEffect::ApplyPendingChanges()
{
    EffectLock lock(this, 31);
    if (!pendingChanges_ && !pendingForce_)
        return 0;
    int r = UserApplyChanges(pendingChanges_, pendingForce_);
    // Bit 0x80, or the answer 5 from the effect, means that the held audio no longer fits and the
    // data buffer is to be emptied. An error from the effect takes precedence. The pending bits
    // are cleared in each case, so a failed change is not tried again.
    if (r >= 0 && (pendingChanges_ & 0x80))
        r = 5;
    pendingChanges_ = pendingForce_ = 0;
    if (r == 5) {
        if (!dataBuffer_)
            return -2;
        dataBuffer_->Clear();
        return 0;
    }
    return r;
}

int CAudioEffect::WaitWhileCalculating()
{
    // Getting the lock proves that no other thread is calculating. Otherwise the state is polled
    // for up to 1000 rounds of at least a millisecond; the result is the number of rounds left,
    // and 0 means that the wait ran out.
    if (lock_.try_lock()) {
        lock_.unlock();
        return 1000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int rounds = 1000;
    while (rounds > 0 && (GetState() == EFFECT_CALC || GetState() == EFFECT_CALC_ASYNCH)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --rounds;
    }
    return rounds;
}

int CAudioEffect::CreateDataBuffer(int32_t size)
{
    if (size <= 0)
        return 0;
    // An existing buffer is kept whatever its size, so callers can pass 1 merely to make sure
    // there is one.
    if (!dataBuffer_)
        dataBuffer_ = new CAEDataBuffer(size);
    return 1;
}

void CAudioEffect::FreeDataBuffers()
{
    delete dataBuffer_;
    delete dataBuffer2_;
    dataBuffer_ = dataBuffer2_ = nullptr;
}

bool CAudioEffect::Lock(int)
{
    lock_.lock();
    return true;
}

void CAudioEffect::Unlock(int) { lock_.unlock(); }

int64_t CAudioEffect::GetPosition(int kind) const
{
    switch (kind) {
    case 0: return outputPosition_;
    case 1: return inputPosition_;
    case 2: return startPosition_;
    case 3:
    case 4: {
        if (startPosition_ < 0)
            return startPosition_;
        // Adds the bytes already consumed, as frames, to the start position. A start of 1000 and
        // 8192 bytes of stereo float give 1000 + 1024 = 2024. A negative start means that there is
        // no position and is returned as it is.
        const int fb = FormatFrameBytes(kind == 3 ? calcFormat_ : inputFormat_);
        return startPosition_ + (fb ? inputPosition_ / fb : 0);
    }
    default: return -1;
    }
}

int CAudioEffect::SetAsynchronFillFunction(AEOwnerData* ownerData, int64_t startPosition, AEFillFunction fill)
{
    delete holder_;
    holder_ = nullptr;
    FreeSpecificData(&ownerData_);
    fill_ = fill;
    // On failure the previous connection is already gone, and the record passed in still belongs
    // to the caller.
    if (!ownerData || !fill) {
        fill_ = nullptr;
        return -3;
    }
    if (ownerData->kind < 0 || ownerData->kind > AE_OWNER_EFFECT) {
        fill_ = nullptr;
        return -16;
    }
    holder_ = new AEOwnerDataHolder;
    holder_->getMixBufferSamples = &GetAudioMixBufferSamples;
    holder_->startPosition = startPosition;
    holder_->effect = this;
    startPosition_ = startPosition;
    // An owned record is taken over and freed by this effect later. For any other the fields are
    // copied, so the caller's record may go away, but the data it points to must last as long as
    // the connection.
    if (ownerData->owned) {
        ownerData_ = ownerData;
        holder_->ownerData = ownerData;
    } else {
        ownerCopy_ = *ownerData;
        holder_->ownerData = &ownerCopy_;
    }
    state_ |= EFFECT_HAS_ASYNCH_FILL_FUNC;
    return 0;
}

namespace {

// Owner data of kind 5 naming the source effect; the fill pulls from it.
int PullFromSourceEffect(AEOwnerDataHolder* holder)
{
    auto* source = static_cast<CAudioEffect*>(holder->ownerData ? holder->ownerData->data : nullptr);
    if (!source || (!holder->target && !holder->channelBuffers))
        return -3;
    // No owner is passed on, so the source effect keeps working with the owner it has. The answer
    // follows DoAsynchronEffect, with negative values for errors.
    return source->DoAsynchronEffect(holder->target, holder->length, nullptr, holder->channelBuffers);
}

} // namespace

int CAudioEffect::ConnectToSourceEffect(CAudioEffect* source)
{
    if (!source)
        return -3;
    auto* owner = new AEOwnerData;
    owner->kind = AE_OWNER_EFFECT;
    // No reference is taken on the source, so it has to stay alive until the connection is
    // cleared.
    owner->data = source;
    owner->owned = true;
    owner->size = 0;
    int64_t start = 0;
    // An effect that works with absolute positions starts where its source stands now; others
    // count from 0.
    if (HasProperty(AFX_PROP_NEED_GLOBAL_PLAY_POSITION)) {
        if (source->GetPosition(3) >= 0)
            start = source->GetPosition(3);
        UserSourceNotice(0, 0);
    }
    const int r = SetAsynchronFillFunction(owner, start, &PullFromSourceEffect);
    if (r != 0) {
        owner->data = nullptr;
        delete owner;
    }
    return r;
}

int CAudioEffect::ClearAsynchronFillFunction()
{
    delete holder_;
    holder_ = nullptr;
    fill_ = nullptr;
    state_ &= ~EFFECT_HAS_ASYNCH_FILL_FUNC;
    if (ownerData_ && ownerData_->kind == AE_OWNER_EFFECT)
        ownerData_->data = nullptr; // the source effect is not ours
    FreeSpecificData(&ownerData_);
    startPosition_ = -1;
    return 0;
}

// Delivers length bytes per stream in the calculation format, either pulled through the fill
// function or read from what DoEffect has stored. On failure the target is filled with silence, so
// the caller has defined audio even if it ignores the result.
int CAudioEffect::GetSourceData(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers)
{
    if (channelBuffers ? channelBuffers->CountChannels() == 0 : !buffer)
        return -3;
    if (length == 0)
        return 0;
    int r;
    const uint32_t mode = playSpec_.Mode();
    if (mode == PLAY_MODE_ASYNCHRON || (playSpec_.words[0] & 0x1000)) {
        if ((GetState() != EFFECT_CALC_ASYNCH && !(state_ & EFFECT_LOCAL_PLAYING)) || !holder_ || !fill_) {
            r = -4;
        } else {
            // The source writes in the input format and is therefore asked for fewer bytes where
            // that is narrower: 8192 bytes of stereo float need 4096 of stereo 16-bit. The
            // conversion below then widens them in the same memory.
            holder_->length = ConvertLength(length, inputFormat_, calcFormat_);
            // The source sees the channels with the length it is asked for.
            CAEMultiChannelBuffer view;
            if (channelBuffers)
                ViewChannels(view, *channelBuffers, 0, holder_->length);
            holder_->target = channelBuffers ? nullptr : buffer;
            holder_->channelBuffers = channelBuffers ? &view : nullptr;
            outputPosition_ += length;
            holder_->floatSamples = IsFloatFormat(inputFormat_);
            holder_->format = inputFormat_;
            const int32_t kind = holder_->ownerData ? holder_->ownerData->kind : 0;
            const int answer = fill_(holder_);
            holder_->channelBuffers = nullptr;
            // Two conventions meet here: a source effect answers with a negative value on failure,
            // while another owner's fill function answers with 0 on failure and something else on
            // success.
            r = kind == AE_OWNER_EFFECT ? (answer < 0 ? answer : 0) : (answer ? 0 : -2);
            if (r == 0)
                r = ConvertInPlace(buffer, channelBuffers, length, inputFormat_, calcFormat_) < 0 ? -1 : 0;
        }
    } else if (mode == PLAY_MODE_SYNCHRON_OFFSET || mode == PLAY_MODE_SYNCHRON_LATENCY) {
        const int32_t n = StreamCount(channelBuffers);
        if (!dataBuffer_) {
            r = -4;
        } else if (const uint8_t* p = dataBuffer_->GetDataPointer(length * n)) {
            if (channelBuffers)
                DeinterleaveChannels(p, n, *channelBuffers, length, FormatFrameBytes(calcFormat_));
            else
                std::memcpy(buffer, p, static_cast<size_t>(length));
            r = 0;
        } else {
            // Too little data has its own code, -15, which DoEffect takes as the sign to rebuild
            // its latency. A read here does not consume the data; the caller invalidates it.
            r = -15;
        }
    } else {
        r = -14;
    }
    if (r < 0)
        ZeroTarget(buffer, channelBuffers, length);
    return r;
}

// The play record's chunk (halved for 16-bit input of a kind-4 owner while
// the engine's output runs in channel mode 2), not longer than the read and
// not shorter than the record's minimum.
int32_t CAudioEffect::ProcessedChunkLength(int32_t length) const
{
    int32_t chunk = playSpec_.ChunkLength() >= 1 ? playSpec_.ChunkLength() : length;
    if (playSpec_.OwnerKind() == 4 && IsValidFormat(inputFormat_) && !IsFloatFormat(inputFormat_) &&
        GetEngineOutputChannelMode() == 2)
        chunk /= 2;
    // The minimum is applied last and wins even over the length of the read. With a chunk of 1024,
    // a minimum of 2048 and a read of 512, 2048 bytes are fetched and the surplus stays in the
    // buffer.
    chunk = std::min(chunk, length);
    if (playSpec_.MinimumChunkLength() > 0)
        chunk = std::max(chunk, playSpec_.MinimumChunkLength());
    return chunk;
}

// The holder's markers count in frames from the start of the block being
// written; in the data buffer a frame holds every stream.
void CAudioEffect::AttachHolderMarkers(uint8_t* block)
{
    if (!holder_ || holder_->markers.empty())
        return;
    const int32_t frameBytes = FormatFrameBytes(calcFormat_) * dataChannels_;
    std::vector<TAEMarker> markers = holder_->markers;
    for (TAEMarker& m : markers) {
        // From frames to bytes within the block: frame 100 in stereo float with two streams lies
        // at 100 * 8 * 2 = 1600. CollectBlockMarkers divides by the same number, so dataChannels_
        // must not change while the buffer holds data.
        m.position *= frameBytes;
        if (m.type != AE_MARKER_NAMED)
            std::memset(m.name, 0, sizeof m.name);
    }
    constexpr int32_t kSampleRateAdaption = 156; // its parameter 0 is the stretch factor
    const double factor = GetEffectType() == kSampleRateAdaption ? GetParameterValue(0) : 1.0;
    dataBuffer_->AddMarkers(block, markers.data(), static_cast<int32_t>(markers.size()), factor);
    holder_->markers.clear(); // attached once, with the block they came with
}

// The markers of the block just handed out go back to the holder in frames.
void CAudioEffect::CollectBlockMarkers(const uint8_t* block)
{
    // The first call just counts the markers, so that the list can be sized before the second one
    // fills it.
    const int32_t count = dataBuffer_->GetMarkers(block, nullptr, 0);
    if (!holder_ || count <= 0)
        return;
    std::vector<TAEMarker> markers(static_cast<size_t>(count));
    dataBuffer_->GetMarkers(block, markers.data(), count);
    const int32_t frameBytes = FormatFrameBytes(calcFormat_) * dataChannels_;
    for (TAEMarker& m : markers) {
        m.position /= frameBytes;
        holder_->markers.push_back(m);
    }
}

int CAudioEffect::FetchSourceChannels(uint8_t* block, int32_t bytes, int32_t channels)
{
    // One stream is the block itself: sources that know one buffer only serve it.
    if (channels == 1)
        return GetSourceData(block, bytes);
    if (!sourceChannels_)
        sourceChannels_ = std::make_unique<CAEMultiChannelBuffer>();
    sourceChannels_->ResetChannels();
    for (int k = 0; k < channels; ++k)
        if (!sourceChannels_->SetChannel(k, nullptr, bytes))
            return -2;
    const int r = GetSourceData(nullptr, bytes, sourceChannels_.get());
    // Interleaved even after a failure, because GetSourceData has then put silence into the
    // channels and the block gets defined content.
    InterleaveChannels(block, *sourceChannels_, bytes, FormatFrameBytes(calcFormat_));
    return r;
}

// Returns length bytes of each stream from the data buffer without consuming them. In the
// asynchronous mode missing audio is fetched from the source first. In the pushing modes DoEffect
// has to have stored it already, so a shortage ends in null.
const uint8_t* CAudioEffect::ReadProcessedData(int32_t length, bool reset, CAEMultiChannelBuffer* channelBuffers)
{
    if (!dataBuffer_)
        dataBuffer_ = new CAEDataBuffer(length);
    if (reset && inputPosition_ > 0)
        dataBuffer_->Clear();
    // An asynchronous caller copies what it reads at once and never releases
    // it; without this the buffer would keep the whole stream.
    if (playSpec_.Mode() == PLAY_MODE_ASYNCHRON)
        dataBuffer_->Invalidate(-1);
    // Channels read what the data buffer holds; an empty one takes as many
    // streams as the reader brings (at least one).
    if (dataBuffer_->Held() == 0)
        dataChannels_ = channelBuffers ? std::max(1, channelBuffers->CountChannels()) : 1;
    const int32_t n = channelBuffers ? dataChannels_ : 1;
    const int32_t chunk = ProcessedChunkLength(length);
    // Tells the buffer how much may be needed at once, the largest of latency, read length and
    // running calculation, so it can plan its room.
    const int32_t hint = std::max({GetLatencyBytes(false, false), length, calcLength_}) * n;
    bool failed = false;
    // With an empty buffer, a read of 4096 and a chunk of 1024, this runs four times. Chunks need
    // not divide the length; what is left over serves the next read.
    while (dataBuffer_->Unread() < length * n) {
        if (playSpec_.Mode() != PLAY_MODE_ASYNCHRON) {
            // DoAsynchronEffect finds this mark in the buffer's status and turns the general error
            // into -15, which starts the recovery in DoEffect.
            dataBuffer_->GetDataPointer(length * n); // records the underrun
            failed = true;
            break;
        }
        uint8_t* block = dataBuffer_->RequestBuffer(chunk * n, hint);
        if (!block || (channelBuffers ? FetchSourceChannels(block, chunk, n) : GetSourceData(block, chunk)) < 0) {
            failed = true;
            break;
        }
        // The markers belong to the block just written, so they are attached before it becomes
        // readable and before the next fill can bring new ones.
        AttachHolderMarkers(block);
        dataBuffer_->ValidateBuffer(block, chunk * n);
    }
    // The holder's list changes direction here: what came from the source is dropped, and
    // CollectBlockMarkers fills it with the markers of the audio handed out.
    if (holder_)
        holder_->markers.clear();
    if (failed)
        return nullptr;
    const uint8_t* data = dataBuffer_->GetDataPointer(length * n);
    if (!data)
        return nullptr;
    CollectBlockMarkers(data);
    if (channelBuffers) {
        // A reader that brings no channels of its own gets as many as the buffer has streams, as
        // UserAsynchronCalc expects for its own set.
        if (channelBuffers->CountChannels() == 0)
            for (int k = 0; k < n; ++k)
                channelBuffers->SetChannel(k, nullptr, length);
        DeinterleaveChannels(data, n, *channelBuffers, length, FormatFrameBytes(calcFormat_));
    }
    return data;
}

int CAudioEffect::SetDataBufferPosition(const uint8_t* position, int32_t length)
{
    if (!position || length == 0)
        return -8;
    return dataBuffer_ ? dataBuffer_->SetReadPosition(position, length) : 0;
}

int32_t CAudioEffect::GetBufferedBytes() const
{
    if (!dataBuffer_)
        return 0;
    return ConvertLength(dataBuffer_->Unread(), inputFormat_, calcFormat_);
}

int32_t CAudioEffect::GetBufferedSamples() const
{
    const int32_t frameBytes = IsValidFormat(inputFormat_) ? FormatFrameBytes(inputFormat_) * dataChannels_ : 0;
    return frameBytes > 0 ? GetBufferedBytes() / frameBytes : 0;
}

int32_t CAudioEffect::CopyMarkersToList(std::vector<TAEMarker>* list) const
{
    if (!list)
        return 0;
    list->clear();
    if (holder_)
        *list = holder_->markers;
    return static_cast<int32_t>(list->size());
}

// Leaves the audio as it is and reports success, so an effect without a calculation passes its
// input through.
int CAudioEffect::UserSynchronCalc(void*, int32_t, CAEMultiChannelBuffer*) { return 0; }

// The codes differ on purpose: -1 means that this effect cannot take channels at all, -8 that
// length or room is wrong. DoEffect and DoAsynchronEffect refuse at once just on -1. Chains accept
// channels without the property.
int CAudioEffect::CheckCalcTarget(const void* buffer, int32_t length, const CAEMultiChannelBuffer* channelBuffers) const
{
    if (!channelBuffers)
        return buffer && length > 0 ? 0 : -8;
    if (channelBuffers->CountChannels() == 0 ||
        (GetEffectKind() < AFX_KIND_CHAIN && !HasProperty(AFX_PROP_SUPPORT_MULTI_CHANNELS)))
        return -1;
    if (length <= 0)
        return -8;
    int r = 0;
    ForEachChannel(*channelBuffers, [&](int, int i, uint8_t*) {
        if (channelBuffers->ChannelCapacity(i) < length)
            r = -8;
    });
    return r;
}

// The default calculation gets the input into the target and runs UserSynchronCalc on it in place.
// An effect thus needs an override just when it cannot work that way. The data read is not
// consumed here, as DoAsynchronEffect does that after the calculation.
int CAudioEffect::UserAsynchronCalc(void* buffer, int32_t length, double*, CAEMultiChannelBuffer* channelBuffers)
{
    if (const int check = CheckCalcTarget(buffer, length, channelBuffers); check < 0)
        return check;
    const uint32_t mode = playSpec_.Mode();
    int r;
    if (mode == PLAY_MODE_ASYNCHRON) {
        r = GetSourceData(buffer, length, channelBuffers);
    } else if (mode == PLAY_MODE_SYNCHRON_OFFSET || mode == PLAY_MODE_SYNCHRON_LATENCY) {
        if (channelBuffers) {
            // Read into channels of the effect's own, then copy what both have.
            if (!readChannels_)
                readChannels_ = std::make_unique<CAEMultiChannelBuffer>();
            readChannels_->ResetChannels();
            if (!ReadProcessedData(length, false, readChannels_.get()))
                return -2;
            ForEachChannel(*channelBuffers, [&](int k, int i, uint8_t* p) {
                const void* from = readChannels_->GetChannel(k, 0);
                if (!from)
                    return;
                const int32_t bytes = std::min(
                    {length, channelBuffers->ChannelCapacity(i), readChannels_->ChannelCapacity(k)});
                std::memcpy(p, from, static_cast<size_t>(bytes));
            });
        } else {
            const uint8_t* p = ReadProcessedData(length, false);
            if (!p)
                return -2;
            std::memcpy(buffer, p, static_cast<size_t>(length));
        }
        r = 0;
    } else {
        return -2;
    }
    if (r < 0)
        return r;
    if (!HasProperty(AFX_PROPERTY_SUPPORT_SYNCHRON)) {
        TracePrintf(
            "%s: this effect does not have an UserAsynchronCalc function, but does not provide a synchron "
            "calculation routine either\n",
            GetEffectName());
        return -1;
    }
    // Keep the dry input for the wet/dry and meter stage, channel after channel.
    if (postFlag_ && dataBuffer2_ == nullptr)
        dataBuffer2_ = new CAEDataBuffer(length * StreamCount(channelBuffers));
    if (postFlag_) {
        dataBuffer2_->Clear();
        if (channelBuffers)
            ForEachChannel(*channelBuffers, [&](int, int, uint8_t* p) { dataBuffer2_->WriteData(p, length); });
        else
            dataBuffer2_->WriteData(buffer, length);
    }
    // Usually called in the asynchronous calculation state, which must be back afterwards for the
    // caller.
    const uint32_t saved = GetState();
    SetState(EFFECT_CALC);
    r = UserSynchronCalc(buffer, length, channelBuffers);
    SetState(saved);
    return r;
}

int CAudioEffect::PostProcess(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers)
{
    // Needs the dry copy that UserAsynchronCalc keeps; without one the stage is skipped and the
    // audio stays as calculated.
    if (!dataBuffer2_)
        return -4;
    const int32_t streams = StreamCount(channelBuffers);
    const uint8_t* dry = dataBuffer2_->GetDataPointer(length * streams);
    if (!dry)
        return -4;
    // Each wet stream with its dry one (no allocation on the audio path).
    std::array<std::pair<void*, const uint8_t*>, CAEMultiChannelBuffer::kChannels> pairs{};
    int count = 0;
    if (channelBuffers)
        ForEachChannel(*channelBuffers, [&](int k, int, uint8_t* p) {
            pairs[static_cast<size_t>(count++)] = {p, dry + static_cast<ptrdiff_t>(k) * length};
        });
    else
        pairs[static_cast<size_t>(count++)] = {buffer, dry};
    auto mix = [&](bool write, float m, float* left, float* right) {
        *left = *right = 0.0f;
        for (int j = 0; j < count; ++j) {
            auto [wet, d] = pairs[static_cast<size_t>(j)];
            float l = 0, r = 0;
            MixAndMeasure(write ? wet : nullptr, d, wet, length, calcFormat_, m, &l, &r);
            *left = std::max(*left, l);
            *right = std::max(*right, r);
        }
    };
    float m = 1.0f;
    const int wetDry = IndexOfParameter(AFX_PARAM_WET_DRY);
    if (wetDry >= 0)
        m = parameters_[static_cast<size_t>(wetDry)].value;
    auto raise = [this](int32_t id, float peak) {
        // Peaks can just raise a meter, while reading it with GetParameterValue lets it fall
        // again. A negative value means that the meter is off, so it is not written.
        const int i = IndexOfParameter(id);
        if (i >= 0 && parameters_[static_cast<size_t>(i)].value >= 0.0f &&
            peak > parameters_[static_cast<size_t>(i)].value)
            parameters_[static_cast<size_t>(i)].value = peak;
    };
    float left = 0, right = 0;
    const int meterL = IndexOfParameter(AFX_PARAM_METER_LEFT), meterR = IndexOfParameter(AFX_PARAM_METER_RIGHT);
    const bool meters = (meterL >= 0 && parameters_[static_cast<size_t>(meterL)].value >= 0.0f) ||
                        (meterR >= 0 && parameters_[static_cast<size_t>(meterR)].value >= 0.0f);
    if (m != 1.0f || meters) {
        // Without a wet/dry parameter the audio is measured but not rewritten.
        mix(wetDry >= 0, m, &left, &right);
        raise(AFX_PARAM_METER_LEFT, left);
        raise(AFX_PARAM_METER_RIGHT, right);
    }
    const int diff = IndexOfParameter(AFX_PARAM_DIFFERENCE);
    const bool differenceOut = diff >= 0 && parameters_[static_cast<size_t>(diff)].value == 1.0f;
    const int dl = IndexOfParameter(AFX_PARAM_DIFF_METER_LEFT), dr = IndexOfParameter(AFX_PARAM_DIFF_METER_RIGHT);
    if (differenceOut || dl >= 0 || dr >= 0) {
        // Comes after the wet/dry step and works on what that left in the buffer. The factor -0.5
        // makes half of dry minus wet; it replaces the output when the difference is wanted and
        // otherwise just feeds the meters.
        mix(differenceOut, -0.5f, &left, &right);
        raise(AFX_PARAM_DIFF_METER_LEFT, left);
        raise(AFX_PARAM_DIFF_METER_RIGHT, right);
    }
    dataBuffer2_->Invalidate(length * streams);
    return 0;
}

bool CAudioEffect::TrySetAsynchronOwner(AEOwnerData* ownerData, AEOwnerData** saved)
{
    *saved = holder_ ? holder_->ownerData : nullptr;
    if (ownerData && holder_)
        holder_->ownerData = ownerData;
    return ownerData || (holder_ && holder_->ownerData);
}

// Calculates length bytes, counted in the output format, from the pulled or buffered input. An
// effect that is off or bypassed passes its input through. Channels bring their own length, which
// replaces the argument. A length of 0 succeeds with 1, and a successful calculation gives 0 or
// the value of the effect's own routine.
int CAudioEffect::DoAsynchronEffect(void* buffer, int32_t length, AEOwnerData* ownerData,
                                    CAEMultiChannelBuffer* channelBuffers)
{
    if (channelBuffers)
        length = channelBuffers->ChannelLength();
    if (length == 0)
        return 1;
    if ((channelBuffers ? channelBuffers->CountChannels() == 0 : !buffer) || length <= 3)
        return -3;
    if (!HasProperty(AFX_PROPERTY_SUPPORT_ASYNCHRON))
        return -1;
    if (GetEffectKind() == AFX_KIND_VIRTUAL) {
        TracePrintf("error CAudioEffect::DoAsynchronEffect (%s): virtual effects DO NOT have a calculation routine",
                    GetEffectName());
        return -1;
    }
    // A calculation written for one buffer must never be handed channels.
    if (channelBuffers && CheckCalcTarget(buffer, length, channelBuffers) == -1)
        return -1;
    EffectLock lock(this, 9);
    AEOwnerData* saved = nullptr;
    const bool owned = TrySetAsynchronOwner(ownerData, &saved);
    if (playSpec_.Mode() == PLAY_MODE_ASYNCHRON && !owned) {
        TracePrintf("CAudioEffect::DoAsynchronEffect (%s) error: owner data missing\n", GetEffectName());
        return -4;
    }
    const uint32_t mode = playSpec_.Mode();
    int result = 0;
    // The main state must be idle, so a call from within this effect's own calculation is turned
    // away instead of starting a second one.
    if (!(state_ & EFFECT_LOCAL_PLAYING) || GetState() != EFFECT_OPENED || (mode == PLAY_MODE_ASYNCHRON && !fill_)) {
        TracePrintf("error CAudioEffect::DoAsynchronEffect()- %s - error : corrupted effect state\n", GetEffectName());
        result = -4;
    } else if (mode == PLAY_MODE_SYNCHRON) {
        result = -14;
    }
    const bool isChain = GetEffectKind() == AFX_KIND_CHAIN || GetEffectKind() == AFX_KIND_COMPOUND;
    bool calculates = IsOn();
    if (calculates && !isChain) {
        if (state_ & EFFECT_LOCAL_PREPARED) {
            // A prepared effect with nothing to do at the moment is bypassed for this one call. It
            // keeps its preparation and buffered audio, and can go on calculating without a new
            // start. The bit is removed again at the end.
            if (!IsBypassed() && !IsActive(0) && !(modeFlags_ & AFX_MODE_BYPASSED)) {
                modeFlags_ |= AFX_MODE_BYPASSED;
                temporaryBypass_ = true;
            }
        } else {
            calculates = !IsBypassed() && IsActive(0);
        }
    }
    // Lengths inside are counted in the calculation format: 4096 bytes of stereo float output are
    // 2048 bytes of stereo 16-bit calculation. A chain keeps the output length, and its result is
    // not converted below either.
    const int32_t calcLength = isChain ? length : ConvertLength(length, calcFormat_, outputFormat_);
    if (result == 0 && calcLength == 0)
        result = -1;
    // The data buffer holds every stream of a frame together.
    const int32_t streams = StreamCount(channelBuffers);
    if (result == 0) {
        calcLength_ = calcLength;
        if (calculates) {
            // Catches up on preparations that were left out because the effect was off, bypassed
            // or inactive when the run began.
            if (!(state_ & EFFECT_GLOBAL_PREPARED))
                PrepareGlobalPlay();
            if (!(state_ & EFFECT_LOCAL_PREPARED))
                PrepareLocalPlay();
            const uint32_t savedState = GetState();
            SetState(EFFECT_CALC_ASYNCH);
            double factor = 1.0;
            if (IsBypassed()) {
                // Prepared but neutral or bypassed: the input passes unchanged.
                result = GetSourceData(buffer, calcLength, channelBuffers);
                if (result == 0 && mode != PLAY_MODE_ASYNCHRON && dataBuffer_)
                    dataBuffer_->Invalidate(calcLength * streams);
            } else {
                result = UserAsynchronCalc(buffer, calcLength, &factor, channelBuffers);
                if (holder_) {
                    holder_->target = nullptr;
                    holder_->length = 0;
                }
                if (result >= 0 && postFlag_)
                    PostProcess(buffer, calcLength, channelBuffers);
                // Pushed input is consumed after it was used. The calculation may set the factor
                // when it used up more or less input than it produced output, and the frame size
                // lets the buffer stay on whole frames of every stream.
                if (result >= 0 && mode != PLAY_MODE_ASYNCHRON && dataBuffer_)
                    dataBuffer_->Invalidate(calcLength * streams, factor, FormatFrameBytes(calcFormat_) * streams);
            }
            if (result == -2 && dataBuffer_ && (dataBuffer_->Status() & 0x8))
                result = -15;
            inputPosition_ += calcLength;
            SetState(savedState);
        } else {
            if (state_ & EFFECT_LOCAL_PREPARED)
                UnprepareLocalPlay();
            // An effect that does not calculate still has to move its input on, otherwise the
            // audio behind it would stop.
            result = GetSourceData(buffer, calcLength, channelBuffers);
            if (result == 0 && mode != PLAY_MODE_ASYNCHRON && dataBuffer_)
                dataBuffer_->Invalidate(calcLength * streams);
            inputPosition_ += calcLength;
        }
    }
    calcLength_ = 0;
    if (temporaryBypass_) {
        modeFlags_ &= ~AFX_MODE_BYPASSED;
        temporaryBypass_ = false;
    }
    if (result >= 0 && !(isChain && calculates) && calcFormat_ != outputFormat_ && IsValidFormat(outputFormat_))
        ConvertInPlace(buffer, channelBuffers, length, calcFormat_, outputFormat_);
    // Restores the owner that was exchanged for this call.
    if (holder_ && ownerData)
        holder_->ownerData = saved;
    return result;
}

int CAudioEffect::AppendToDataBuffer(const void* buffer, int32_t bytes, const CAEMultiChannelBuffer* channelBuffers)
{
    const int32_t n = StreamCount(channelBuffers);
    // The number of streams may change just while the buffer is empty, because held data is laid
    // out for the old number.
    if (dataBuffer_->Held() == 0)
        dataChannels_ = n;
    if (!channelBuffers)
        return dataBuffer_->WriteData(buffer, bytes);
    if (bytes <= 0)
        return -3;
    uint8_t* block = dataBuffer_->RequestBuffer(bytes * n, 0);
    if (!block)
        return -2;
    InterleaveChannels(block, *channelBuffers, bytes, FormatFrameBytes(calcFormat_));
    return dataBuffer_->ValidateBuffer(block, bytes * n) == bytes * n ? 0 : -2;
}

// Takes processLength bytes of input and puts length bytes of output into the same buffer; a
// negative processLength means as many as length. The result is the number of bytes delivered, 0
// when there is no output yet, or a negative error. The global run has to be started before, while
// the local one starts here when needed.
int CAudioEffect::DoEffect(void* buffer, int32_t length, int32_t processLength, AEOwnerData* ownerData,
                           CAEMultiChannelBuffer* channelBuffers)
{
    if (channelBuffers) {
        if (channelBuffers->CountChannels() == 0)
            return -3;
        length = channelBuffers->ChannelLength();
    } else if (!buffer) {
        return -3;
    }
    if (length < 4)
        return -3;
    if (processLength < 0)
        processLength = length;
    if (GetEffectKind() == AFX_KIND_VIRTUAL) {
        TracePrintf("error CAudioEffect::DoEffect (%s): virtual effects DO NOT have a calculation routine",
                    GetEffectName());
        return -1;
    }
    // A calculation written for one buffer must never be handed channels.
    if (channelBuffers && CheckCalcTarget(buffer, length, channelBuffers) == -1)
        return -1;
    EffectLock lock(this, 8);
    if (GetState() != EFFECT_OPENED && GetState() != EFFECT_CALC_ASYNCH)
        return -2;
    if (!(state_ & EFFECT_GLOBAL_PLAYING)) {
        TracePrintf(
            "CAudioEffect::DoEffect (%s) error: effect must be initialized by calling GlobalPlayStart "
            "BEFORE calculation\n",
            GetEffectName());
        return -4;
    }
    if (!(state_ & EFFECT_LOCAL_PLAYING)) {
        LocalPlayStart(0);
        if (!(state_ & EFFECT_LOCAL_PLAYING))
            return 0;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    // What the data buffer holds counts per stream.
    const int32_t streams = StreamCount(channelBuffers);
    switch (playSpec_.Mode()) {
    case PLAY_MODE_SYNCHRON_OFFSET: {
        if (!dataBuffer_)
            return -4;
        AppendToDataBuffer(bytes, processLength, channelBuffers);
        // Output begins once the stored input covers the latency. With a latency of 4096 and
        // blocks of 1024, three calls return 0 and the fourth calculates.
        if (dataBuffer_->Unread() / streams < GetLatencyBytes(false, false))
            return 0;
        const int r = DoAsynchronEffect(buffer, length, ownerData, channelBuffers);
        return r < 0 ? r : length;
    }
    case PLAY_MODE_SYNCHRON_LATENCY: {
        if (GetState() == EFFECT_CALC_ASYNCH)
            return -6;
        if (!dataBuffer_)
            return -4;
        const int32_t latency = GetLatencyBytes(false, false);
        const int64_t p = outputPosition_;
        // In this mode the buffer is filled from the first call on, with silence for the length of
        // the latency. For 1536 bytes of latency and blocks of 1024, the first block is all
        // silence. The second has 512 bytes of it, and the remaining 512 are calculated, as the
        // 2048 bytes stored cover 512 + 1536. The position must be read before this block is added
        // to it.
        const int32_t silence = p < latency ? static_cast<int32_t>(std::min<int64_t>(latency - p, length)) : 0;
        AppendToDataBuffer(bytes, processLength, channelBuffers);
        outputPosition_ += processLength;
        ZeroTarget(bytes, channelBuffers, silence);
        const int32_t rest = length - silence;
        if (rest <= 0 || (silence > 0 && dataBuffer_->Unread() / streams < rest + latency))
            return length;
        CAEMultiChannelBuffer behind; // the channels behind the silence
        if (channelBuffers)
            ViewChannels(behind, *channelBuffers, silence, rest);
        const int r = channelBuffers ? DoAsynchronEffect(nullptr, rest, ownerData, &behind)
                                     : DoAsynchronEffect(bytes + silence, rest, ownerData);
        if (r == -15)
            RecoverLatencyUnderrun(latency, rest, streams);
        return r < 0 ? r : length;
    }
    case PLAY_MODE_SYNCHRON: {
        if (!IsOn())
            return 0;
        if (!HasProperty(AFX_PROPERTY_SUPPORT_SYNCHRON)) {
            TracePrintf(
                "error CAudioEffect::DoEffect (%s): effect does not support synchron play mode, you are "
                "better to use play mode synchron with latency or offset\n",
                GetEffectName());
            return -1;
        }
        if (processLength <= 0)
            return -3;
        if (const int check = channelBuffers ? CheckCalcTarget(buffer, processLength, channelBuffers) : 0; check < 0)
            return check;
        // Nothing to do still counts as processed: the buffer already holds the input, so it is
        // the output too. An effect that is switched off returns 0 instead.
        if (IsBypassed() || !IsActive(0))
            return processLength;
        const uint32_t saved = GetState();
        SetState(EFFECT_CALC);
        // Works in the caller's buffer without data buffer, conversion or wet/dry stage; those
        // belong to the other modes.
        const int r = UserSynchronCalc(buffer, processLength, channelBuffers);
        SetState(saved);
        return r < 0 ? r : processLength;
    }
    default: return -14;
    }
}

// After an underrun in the latency mode the latency is measured again and
// the data buffer restarts holding exactly that much: silence, then the
// newest bytes it held (of every stream).
void CAudioEffect::RecoverLatencyUnderrun(int32_t oldLatency, int32_t rest, int32_t channels)
{
    UnprepareLocalPlay();
    DetermineLatency(false);
    const int32_t latency = GetLatencyBytes(false, false);
    const int32_t latencyBytes = latency * channels;
    uint8_t* block = latency > 0 ? dataBuffer_->RequestBuffer(latencyBytes, 0) : nullptr;
    if (!block)
        return;
    const int32_t held = std::max(0, dataBuffer_->Unread());
    // If 1000 bytes are held and 4096 are needed, the block gets 3096 bytes of silence followed by
    // those 1000. If more is held, the oldest bytes are given up.
    const int32_t kept = std::min(held, latencyBytes);
    if (held / channels >= rest + latency)
        TracePrintf(
            "warning CAudioEffect::DoEffect (%s): There is data enough so why there was a buffer underrun? "
            "Please check your UserGetPreviewOffsetInSamples function!\n",
            GetEffectName());
    // The held bytes lie right before the block.
    std::memmove(block + (latencyBytes - kept), block - kept, static_cast<size_t>(kept));
    std::memset(block, 0, static_cast<size_t>(latencyBytes - kept));
    // The silence counts as audio that has passed, per stream, so the position stays in step with
    // the buffer.
    outputPosition_ += (latencyBytes - kept) / channels;
    dataBuffer_->ValidateBuffer(block, latencyBytes);
    // The old bytes were copied into the new block, so the originals in front of it are consumed;
    // otherwise they would be heard twice.
    if (held > 0 && dataBuffer_->GetDataPointer(held))
        dataBuffer_->Invalidate(dataBuffer_->Fetched());
    if (latency < oldLatency)
        TracePrintf(
            "warning CAudioEffect::DoEffect (%s): The latency has not been rised so why there was a buffer "
            "underrun? Please check your UserGetPreviewOffsetInSamples function!\n",
            GetEffectName());
}

int CAudioEffect::FillAudioBufferAsynchron(void* buffer, int32_t length, AEOwnerData* ownerData, int64_t position,
                                           int inputFormat, int outputFormat, AEFillFunction fill)
{
    EffectLock lock(this, 19);
    const int64_t p = GetPosition(3);
    // Without the restart property a jump is ignored and the effect goes on with its running
    // stretch. With it the stretch is ended, and the part below opens a new one at the requested
    // position.
    if (p >= 0 && p != position && HasProperty(AFX_PROP_RESTART_ON_JUMP) && (state_ & EFFECT_LOCAL_PLAYING))
        LocalPlayStop();
    int r = 0;
    if (!(state_ & EFFECT_LOCAL_PLAYING)) {
        // Formats and fill function have to be set before each local start, since LocalPlayStop
        // clears them.
        SetAudioProperty(4, inputFormat);
        SetAudioProperty(5, outputFormat);
        r = SetAsynchronFillFunction(ownerData, position, fill);
        if (r == 0) {
            r = LocalPlayStart(0);
            if (r < 0)
                TracePrintf("FillAudioBufferAsynchron: LocalPlayStart failed\n");
        }
    }
    if (r >= 0 && (state_ & EFFECT_LOCAL_PLAYING) && fill_)
        return DoAsynchronEffect(buffer, length, ownerData);
    // When nothing could be calculated the caller still gets a defined buffer with silence. The
    // global run must already be started, otherwise the local start fails and this is reached.
    std::memset(buffer, 0, static_cast<size_t>(length));
    return r;
}

CAudioEffect* CAudioEffect::FindFirstEff(int32_t family, uint32_t flags)
{
    if ((flags & 0x8) && HasProperty(AFX_PROP_INVISIBLE))
        return nullptr;
    return IsTypeInFamily(GetEffectType(), family) ? this : nullptr;
}

// Layout: word count, type, mode flags, parameter count, number of parameter words, then a pair of
// index and value per parameter, then the optional user data with its byte count, padded to full
// words. Two parameters and 6 user bytes make 5 + 4 + 1 + 2 = 12 words. The pointer holds until
// the next save or FreeEffectSpecBuffer.
const uint32_t* CAudioEffect::SaveEffectSpecToDWORDBuf(int32_t* words)
{
    if (!words)
        return nullptr;
    specBuffer_.clear();
    const int32_t count = GetParameterCount();
    int32_t userSize = 0;
    const void* user = GetUserData(&userSize);
    specBuffer_.push_back(0);
    specBuffer_.push_back(static_cast<uint32_t>(GetEffectType()));
    specBuffer_.push_back(modeFlags_);
    specBuffer_.push_back(static_cast<uint32_t>(count));
    specBuffer_.push_back(static_cast<uint32_t>(2 * count));
    for (int32_t i = 0; i < count; ++i) {
        const CAudioParameter& p = parameters_[static_cast<size_t>(i)];
        double n = 0;
        if (p.maximum > p.minimum)
            n = (std::clamp(p.value, p.minimum, p.maximum) - p.minimum) / (p.maximum - p.minimum) * 2147483648.0;
        specBuffer_.push_back(static_cast<uint32_t>(i));
        specBuffer_.push_back(static_cast<uint32_t>(std::llround(n)));
    }
    if (user && userSize > 0) {
        specBuffer_.push_back(static_cast<uint32_t>(userSize));
        const size_t at = specBuffer_.size();
        specBuffer_.resize(at + static_cast<size_t>((userSize + 3) / 4), 0);
        std::memcpy(specBuffer_.data() + at, user, static_cast<size_t>(userSize));
    }
    // The total is known just now, so the first word was reserved with 0 at the beginning.
    specBuffer_[0] = static_cast<uint32_t>(specBuffer_.size());
    *words = static_cast<int32_t>(specBuffer_.size());
    return specBuffer_.data();
}

void CAudioEffect::FreeEffectSpecBuffer() { specBuffer_.clear(); }

int CAudioEffect::LoadEffectSpecFromDWORDBuf(const uint32_t* words)
{
    if (!words)
        return -3;
    // The caller has to provide as many words as the first one states, since the checks below
    // compare against that number.
    const int32_t n = static_cast<int32_t>(words[0]);
    if (n < 5)
        return -2;
    const int32_t count = static_cast<int32_t>(words[3]);
    const bool matches = count == GetParameterCount() && static_cast<int32_t>(words[1]) == GetEffectType() &&
                         n >= static_cast<int32_t>(words[4]) + 5 &&
                         static_cast<int64_t>(n) >= 5 + 2 * static_cast<int64_t>(count);
    int32_t at = 5;
    if (matches) {
        SetModeFlags(words[2], true);
        for (int32_t i = 0; i < count; ++i, at += 2) {
            // Pairs must come in order with their own index. On a mismatch the load stops with -2,
            // and the values before it have already been set.
            if (static_cast<int32_t>(words[at]) != i)
                return -2;
            const CAudioParameter& p = parameters_[static_cast<size_t>(i)];
            // Limited to full scale, so a stored value beyond it ends at the maximum of the range.
            const double f = std::min<double>(words[at + 1], 2147483648.0) / 2147483648.0;
            SetParameterValue(i, static_cast<float>(p.minimum + (p.maximum - p.minimum) * f), true, true);
        }
    }
    if (at < n && words[at] != 0) {
        // The user block's byte count must fit in the words that follow it.
        if (words[at] > static_cast<uint32_t>(n - at - 1) * 4u)
            return -2;
        return SetUserData(words + at + 1, static_cast<int32_t>(words[at]));
    }
    return 0;
}

const void* CAudioEffect::GetUserData(int32_t* size, int) const
{
    if (size)
        *size = 0;
    return nullptr;
}

int CAudioEffect::SetUserData(const void*, int32_t, int32_t) { return 0; }

int CAudioEffect::SetEffectOption(int, void*) { return -1; }

CAudioEffect* CAudioEffect::Duplicate(uint32_t flags)
{
    EffectLock lock(this, 3);
    // An effect with a backup is a working copy. If the backup is marked to be kept, it is dropped
    // and the effect is shared as it is; otherwise a real copy is made, without the backup.
    if ((flags & AFX_DUPLICATE_RESOLVE_BACKUP) && backup_) {
        if (backup_->keep)
            DropBackup();
        else
            flags |= AFX_DUPLICATE_COPY;
    }
    if (!(flags & AFX_DUPLICATE_COPY)) {
        // Without the copy flag a duplicate is one more reference on the same effect, to be given
        // back with Release.
        ++refCount_;
        return this;
    }
    AFXPlaySpec playSpec = playSpec_;
    // The effect must be at rest to be copied. This ends its local preparation, and the next
    // calculation makes it again.
    if (state_ & EFFECT_LOCAL_PREPARED)
        UnprepareLocalPlay();
    if (GetState() != EFFECT_OPENED)
        return nullptr;
    const uint32_t factoryFlags = ((playSpec.words[0] & 0x800) ? 2u : 0u) |
                                  ((flags & AFX_DUPLICATE_RESTORATION) ? 1u : 0u);
    CAudioEffect* copy = CreateAudioEffect(GetEffectType(), &playSpec, factoryFlags, host_);
    if (!copy)
        return nullptr;
    if (copy->GetEffectType() != GetEffectType() && copy->GetEffectKind() == AFX_KIND_VIRTUAL)
        copy->SetEffectType(GetEffectType());
    copy->settingsVersion_ = settingsVersion_;
    const uint32_t savedMode = modeFlags_;
    modeFlags_ &= ~AFX_MODE_COPYING;
    if (GetEffectType() == 41) {
        int preset = static_cast<int>(GetParameterValueById(3));
        SetEffectOption(1, &preset);
    }
    // Values are assigned by position without notification, which is possible because the factory
    // builds the same type with the same parameters. The derived flags and the single
    // ParameterChanged follow once the copy is complete.
    for (int i = 0; i < GetParameterCount() && i < copy->GetParameterCount(); ++i)
        copy->parameters_[static_cast<size_t>(i)].value = parameters_[static_cast<size_t>(i)].value;
    copy->RecomputePostFlags();
    copy->CopyParameterBuffers(this, -1);
    if (inputFormat_)
        copy->inputFormat_ = inputFormat_;
    if (outputFormat_)
        copy->outputFormat_ = outputFormat_;
    copy->properties_ = properties_ | (copy->GetEffectKind() == AFX_KIND_VIRTUAL ? AFX_PROP_VIRTUAL_DUPLICATE : 0);
    // Written directly and not through SetModeFlags, so the copy takes the switches exactly as
    // they are and no run follows them.
    copy->modeFlags_ = savedMode;
    // Just these three marks go along. The playing and prepared flags stay behind, so the copy
    // begins outside a run.
    copy->state_ = (copy->state_ & ~(EFFECT_DEFAULT | EFFECT_SETTINGS_CHANGED | EFFECT_WAS_RESETED)) |
                   (state_ & (EFFECT_DEFAULT | EFFECT_SETTINGS_CHANGED | EFFECT_WAS_RESETED));
    copy->sampleRate_ = sampleRate_;
    if (dataBuffer_)
        copy->CreateDataBuffer(1);
    modeFlags_ = savedMode;
    copy->ParameterChanged(-1);
    return copy;
}

CAudioEffect* CAudioEffect::DuplicateRef(bool share) { return share ? Duplicate(0) : this; }

int32_t CAudioEffect::Release(uint32_t)
{
    int32_t count = refCount_.load();
    // Giving back a reference that is not the last one needs no lock; the loop repeats when
    // another thread changed the count in between. The result is the number of references left.
    while (count > 1)
        if (refCount_.compare_exchange_weak(count, count - 1))
            return count - 1;
    {
        EffectLock lock(this, 2);
        state_ |= EFFECT_RELEASING;
        // The last reference ends a run from the inside out, and deletion needs the idle state. If
        // that is not reached, -1 is returned and the effect stays alive.
        if (state_ & EFFECT_LOCAL_PLAYING)
            LocalPlayStop();
        if (state_ & EFFECT_GLOBAL_PLAYING)
            GlobalPlayStop();
        if (GetState() != EFFECT_OPENED) {
            state_ &= ~EFFECT_RELEASING;
            return -1;
        }
        if (MarkReleasePending() > 0) { // windows still draw it: their last release finishes this
            state_ &= ~EFFECT_RELEASING;
            return 0;
        }
        // The scope ends here because the lock is part of the object and has to be free before the
        // object is deleted.
        SetState(EFFECT_CLOSED);
    }
    delete this;
    return 0;
}

int CAudioEffect::DrawGraphicContext(uint32_t key, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     int32_t extra)
{
    if (!dc)
        return -21;
    const RECT rect{left, top, right, bottom};
    return DrawContext(key, dc, &rect, extra);
}

int CAudioEffect::CopyParameterBuffers(CAudioEffect* source, int index)
{
    if (!source)
        return -2;
    if (!source->buffers_ || !buffers_)
        return 0;
    source->buffers_->PushPosition();
    int i = 0;
    for (CAudioParameterBuffer* b = source->buffers_->GetFirst(); b; b = source->buffers_->GetNext(), ++i) {
        if (index >= 0 && i != index)
            continue;
        // Buffers are matched by id, and those this effect lacks are left out. The index counts
        // positions in the source's list, with -1 for the whole list. A longer buffer here keeps
        // its tail, since writing does not shorten it.
        if (CAudioParameterBuffer* mine = LockParameterBuffer(b->Id())) {
            mine->SetBufferData(b->GetData(0), b->SizeBytes(), 0);
            mine->Unlock();
        }
    }
    source->buffers_->PopPosition();
    return 0;
}

int CAudioEffect::CopyEffectSettings(CAudioEffect* source, uint32_t flags)
{
    if (!source)
        return -3;
    int32_t type = GetEffectType();
    if ((flags & 0x40) && source->GetEffectKind() == GetEffectKind())
        type = source->GetEffectType();
    source->PushPosition();
    // The source may be a chain, in which case its first effect of this type is used. 0x40 keeps
    // the chain from creating one just because it was asked, and saving its position protects a
    // search that is under way there.
    CAudioEffect* found = source->FindFirstEff(type, 0x40);
    source->PopPosition();
    if (!found)
        return -7;
    EffectLock lock(this, 28);
    if (state_ & EFFECT_LOCAL_PREPARED)
        UnprepareLocalPlay();
    if (GetState() != EFFECT_OPENED) {
        if (GetState() == EFFECT_CALC || GetState() == EFFECT_CALC_ASYNCH)
            TracePrintf("eror CAudioEffect::CopyEffectSettings() - %s : effect in calc state, aborting\n",
                        GetEffectName());
        else
            TracePrintf("error CAudioEffect::CopyEffectSettings()- %s : effect in unknown state, aborting\n",
                        GetEffectName());
        return -2;
    }
    EffectLock other(found, 0);
    // Matched by id, unlike in Duplicate, so source and target may have different sets of
    // parameters. Values without a counterpart stay as they are.
    for (CAudioParameter& p : parameters_) {
        const int i = found->IndexOfParameter(p.id);
        if (i >= 0)
            p.value = found->parameters_[static_cast<size_t>(i)].value;
    }
    RecomputePostFlags();
    CopyParameterBuffers(found, -1);
    // The properties have to come first, because SetModeFlags uses them to decide which switch
    // bits this effect may take.
    properties_ = found->properties_;
    SetModeFlags(found->modeFlags_, true);
    // The taken settings count as the new starting point, so the change mark is cleared and the
    // default mark follows the source.
    state_ = (state_ & ~(EFFECT_DEFAULT | EFFECT_SETTINGS_CHANGED)) | (found->state_ & EFFECT_DEFAULT);
    if (found->sampleRate_ > 0 && found->sampleRate_ != sampleRate_)
        sampleRate_ = found->sampleRate_;
    if (found->dataBuffer_)
        CreateDataBuffer(1);
    ParameterChanged(-1);
    return 0;
}

bool CAudioEffect::HasBackup() { return backup_ != nullptr; }

CAudioEffect* CAudioEffect::GetBackedUpEffect(uint32_t flags)
{
    // The caller gets a reference of its own, or a copy with the matching flag, and has to release
    // it.
    return backup_ && backup_->effect ? backup_->effect->Duplicate(flags) : nullptr;
}

// Puts a fresh copy in the place of this effect and keeps the effect itself in the record, so that
// edits go to the copy and can be undone. On failure null is returned and the record remains the
// caller's to delete.
CAudioEffect* CAudioEffect::BackupEffect(BackupRecord* record)
{
    if (!record)
        return nullptr;
    if (GetState() == EFFECT_CALC || GetState() == EFFECT_CALC_ASYNCH) {
        TracePrintf("CAudioEffect::BackupEffect (%s 0x%p) error: effect is in calc state\n", GetEffectName(),
                    static_cast<void*>(this));
        return nullptr;
    }
    // The chain is locked before its member, and unlocking goes the other way.
    if (record->chain)
        record->chain->Lock(10);
    Lock(11);
    // The audio a running effect holds goes on in the working copy; the
    // duplication would clear it.
    CAEDataBuffer* carried = (state_ & EFFECT_LOCAL_PREPARED) && dataBuffer_ && dataBuffer_->Held() > 0
                                 ? DetachDataBuffer()
                                 : nullptr;
    // How far the reading of input was ahead of the consumption; a copy that adopts the buffer
    // outside a chain goes on with this distance.
    const int64_t ahead = std::max<int64_t>(0, outputPosition_ - inputPosition_);
    CAudioEffect* copy = Duplicate(AFX_DUPLICATE_COPY);
    if (!copy) {
        delete carried;
    } else {
        // The record takes over the reference the chain or the location held.
        record->effect = record->chain || record->location ? this : Duplicate(0);
        if (record->chain) {
            record->chain->ReplaceEffect(this, copy, false, false);
            // Exchanging the effect for its copy is not a change of settings, so the mark it
            // leaves on the chain is cleared.
            record->chain->TakeSettingsChanged(true, true);
        } else if (record->location) {
            SwapEffectAtLocation(record->location, copy, false);
        }
        copy->backup_ = record;
        if (carried)
            copy->AdoptDataBuffer(carried, record->chain ? 0 : ahead, 0);
    }
    Unlock(11);
    if (record->chain)
        record->chain->Unlock(10);
    return copy;
}

CAudioEffect* CAudioEffect::BackupInChain(CAudioEffect* chain, bool keep)
{
    if (!chain || chain->GetEffectKind() != AFX_KIND_CHAIN)
        return nullptr;
    bool contains = false;
    chain->PushPosition();
    // Looks for this very effect among the chain's members of its type, with 0x40 so that the
    // search creates nothing. An effect of the same type that is not in the chain is refused.
    for (CAudioEffect* e = chain->FindFirstEff(GetEffectType(), 0x40); e && !contains;
         e = chain->FindNextEff(GetEffectType(), 0x40))
        contains = e == this;
    chain->PopPosition();
    if (!contains)
        return nullptr;
    // The record holds a reference on the chain, which FreeBackupRecord gives back; it is released
    // by hand just when no copy was made.
    auto* record = new BackupRecord{nullptr, chain->Duplicate(0), nullptr, keep};
    CAudioEffect* copy = BackupEffect(record);
    if (!copy) {
        record->chain->Release();
        delete record;
    }
    return copy;
}

CAudioEffect* CAudioEffect::BackupAtLocation(CAudioEffect** location, bool keep)
{
    auto* record = new BackupRecord{nullptr, nullptr, location, keep};
    CAudioEffect* copy = BackupEffect(record);
    if (!copy)
        delete record;
    return copy;
}

void CAudioEffect::FreeBackupRecord()
{
    BackupRecord* record = backup_;
    // The pointer is cleared first because a record handed on by the original may take its place
    // below.
    backup_ = nullptr;
    if (!record)
        return;
    if (record->effect) {
        // A backup of the backed-up effect passes to this one.
        backup_ = record->effect->backup_;
        record->effect->backup_ = nullptr;
        record->effect->Release();
    }
    if (record->chain)
        record->chain->Release();
    delete record;
}

CAEDataBuffer* CAudioEffect::DetachDataBuffer()
{
    CAEDataBuffer* buffer = dataBuffer_;
    dataBuffer_ = nullptr;
    return buffer;
}

void CAudioEffect::AdoptDataBuffer(CAEDataBuffer* buffer, int64_t outputPosition, int64_t inputPosition)
{
    if (!buffer)
        return;
    // The effect owns the adopted buffer and deletes its former one. Null changes nothing, neither
    // the buffer nor the positions, so a caller without carried audio can pass it on unchecked.
    if (dataBuffer_ != buffer)
        delete dataBuffer_;
    dataBuffer_ = buffer;
    outputPosition_ = outputPosition;
    inputPosition_ = inputPosition;
}

int CAudioEffect::DropBackup()
{
    if (!backup_)
        return -2;
    FreeBackupRecord();
    return 0;
}

// Puts the original back and discards this working copy, which may be deleted before the call
// returns. For a chain or a location the added reference goes to that place, and the returned
// pointer brings none for the caller. With neither of them the caller receives the reference.
CAudioEffect* CAudioEffect::RestoreAudioEffectBackup(CAudioEffect** location)
{
    if (!backup_ || !backup_->effect) {
        TracePrintf("CAudioEffect::RestoreAudioEffectBackup: failed, effect will not be closed\n");
        return nullptr;
    }
    BackupRecord* record = backup_;
    CAudioEffect* original = record->effect;
    CAudioEffect* result = nullptr;
    if (location) {
        if (location != record->location)
            TracePrintf(
                "CAudioEffect::RestoreAudioEffectBackup: warning - the effect is restored to another "
                "location\n");
        if (SwapEffectAtLocation(location, original->Duplicate(0), false))
            result = original;
    } else if (record->chain) {
        // Detached before the exchange, since stopping this copy would clear the audio it holds.
        CAEDataBuffer* carried = (state_ & EFFECT_LOCAL_PREPARED) ? DetachDataBuffer() : nullptr;
        if (record->chain->ReplaceEffect(this, original->Duplicate(0), false, false))
            result = original;
        // A playing original plays on from where the copy got to.
        if (original->GetStateFlags() & EFFECT_LOCAL_PLAYING)
            original->AdoptDataBuffer(carried, outputPosition_, inputPosition_);
        else
            delete carried;
        record->chain->TakeSettingsChanged(true, true);
    } else {
        TracePrintf("CAudioEffect::RestoreAudioEffectBackup: no location to restore the original effect\n");
        result = original->Duplicate(0);
    }
    FreeBackupRecord();
    if (result)
        Release(); // the working copy goes
    return result;
}

// Takes over the caller's reference on the new effect. The old one's reference goes to the caller,
// unless releaseOld is set.
bool SwapEffectAtLocation(CAudioEffect** location, CAudioEffect* effect, bool releaseOld)
{
    if (!location || !*location || !effect)
        return false;
    CAudioEffect* old = *location;
    old->Lock(0);
    // Read before the old effect is stopped, because its local stop sets both formats to 0. A
    // format that was not set is not passed on.
    if (old->GetInputFormat())
        effect->SetAudioProperty(4, old->GetInputFormat());
    if (old->GetOutputFormat())
        effect->SetAudioProperty(5, old->GetOutputFormat());
    if (old->GetStateFlags() & EFFECT_GLOBAL_PLAYING) {
        // The new effect joins the global run with a copy of the old play record, taken before
        // stopping the old effect alters that record. The local run is not started here.
        const AFXPlaySpec playSpec = *old->GetPlaySpec();
        effect->GlobalPlayStart(&playSpec);
    }
    if (old->GetStateFlags() & EFFECT_LOCAL_PLAYING)
        old->LocalPlayStop();
    if (old->GetStateFlags() & EFFECT_GLOBAL_PLAYING)
        old->GlobalPlayStop();
    *location = effect;
    // Unlocked before the release, which may delete the old effect together with its lock.
    old->Unlock(0);
    if (releaseOld)
        old->Release();
    return true;
}
