/*
 * Runs audio buffers in place through an ordered list of plug-ins and turns that list into a byte
 * stream and back. A buffer is split into per-channel floats near ±1, passed through the unmuted
 * plug-ins one after another, then scaled and interleaved back. Reading a stream sets the flags
 * first and then appends records through the same insertion path that editing uses, so solo, mute
 * and mono rules hold for restored chains too. The plug-in host supplies the registry entries and
 * keeps the list of open chains, which the engine's entry point consults before it uses a chain.
 */
#include "audio/FilterGraph.h"

#include "audio/PluginHost.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "listeners/AudioEngineServices.h"
#include "model/records/ModelRecords.h"
#include "platform/plugins/AudioPlugins.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const GUID GRAF_STREAM_START = {0x13A31AC0, 0x2B0A, 0x11D3, {0x9A, 0x35, 0xAA, 0xFB, 0xE3, 0xAD, 0x7A, 0x1A}};
const GUID GRAF_STREAM_END = {0x5FC5E9C0, 0x683F, 0x11D2, {0x9A, 0x34, 0xE5, 0x3A, 0xE9, 0x12, 0x6B, 0x0A}};

namespace {

// Writes the low byte first whatever the machine's byte order: 0x12345678 goes out as 78 56 34 12,
// which is how U32 puts it together again.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes 16 bytes: the three integer fields low byte first, the last eight bytes as they stand.
// GrafStreamReader::Guid is its inverse, so the two must change together.
void PutGuid(std::vector<uint8_t>& out, const GUID& g)
{
    Put32(out, g.Data1);
    out.push_back(static_cast<uint8_t>(g.Data2));
    out.push_back(static_cast<uint8_t>(g.Data2 >> 8));
    out.push_back(static_cast<uint8_t>(g.Data3));
    out.push_back(static_cast<uint8_t>(g.Data3 >> 8));
    out.insert(out.end(), g.Data4, g.Data4 + 8);
}

// A property window that was shown when the chain was stored (the show
// command of its placement is SW_SHOWNORMAL or SW_SHOW) opens again.
bool PlacementWasShown(const uint8_t* placement)
{
    constexpr size_t kShowCommand = 8; // behind the length and the flags
    constexpr uint32_t kShowNormal = 1, kShow = 5;
    // The top byte is widened to unsigned before the shift, because a plain byte becomes a signed
    // int and shifting it by 24 could run into the sign bit.
    const uint32_t show = placement[kShowCommand] | placement[kShowCommand + 1] << 8 |
                          placement[kShowCommand + 2] << 16 | uint32_t(placement[kShowCommand + 3]) << 24;
    return show == kShowNormal || show == kShow;
}

} // namespace

// Reads little-endian fields of a stream; a read past the end fails.
class GrafStreamReader {
public:
    GrafStreamReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Read(void* out, size_t n)
    {
        // at_ never passes size_, so this difference cannot wrap, whereas at_ + n could for a huge
        // n. A refused read moves nothing.
        if (n > size_ - at_)
            return false;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    bool U32(uint32_t* v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        *v = b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U64(uint64_t* v)
    {
        uint32_t lo, hi;
        // When the low half can be read and the high half cannot, the low four bytes are already
        // consumed; callers give up on failure and do not retry.
        if (!U32(&lo) || !U32(&hi))
            return false;
        *v = lo | uint64_t(hi) << 32;
        return true;
    }
    bool Guid(GUID* g)
    {
        uint8_t b[16];
        if (!Read(b, 16))
            return false;
        g->Data1 = b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
        g->Data2 = static_cast<WORD>(b[4] | b[5] << 8);
        g->Data3 = static_cast<WORD>(b[6] | b[7] << 8);
        std::memcpy(g->Data4, b + 8, 8);
        return true;
    }
    // Points into the caller's bytes without copying them, so it holds only as long as those bytes
    // do. Check Left before reading through it.
    const uint8_t* Here() const { return data_ + at_; }
    size_t Left() const { return size_ - at_; }
    bool Skip(size_t n)
    {
        if (n > Left())
            return false;
        at_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The format is worked out once, here; a later change of the project's rate or samples does not
// reach an existing chain.
FilterGraph::FilterGraph(ProjektInfo* owner, int32_t mode, int32_t kind) : owner_(owner), mode_(mode), kind_(kind)
{
    ComputeFormat();
}

// Runs before the plug-ins are destroyed, so the host is told while the chain is still whole.
// AMProcessBuffer relies on the host's answer to decide whether a chain may still be used.
FilterGraph::~FilterGraph() { GetDxPluginHost().UnregisterChain(this); }

void FilterGraph::ComputeFormat()
{
    channels_ = 2;
    rate_ = owner_ && owner_->pi_Periods > 0 ? owner_->pi_Periods : 44100;
    // Stereo is the default; track, object and offline chains take the first sample's channel
    // count, held to 1 or 2. An offline chain over exactly two samples stays stereo: two mono
    // samples give 2 offline, but 1 for a realtime track chain.
    if (owner_ && (kind_ == GRAF_KIND_TRACK || kind_ == GRAF_KIND_OBJECT || mode_ == GRAF_MODE_OFFLINE))
        if (SampleInfo* s = FirstEntry<SampleInfo>(&owner_->pi_SampleInfoList))
            channels_ = owner_->pi_SampleInfoCount == 2 && mode_ == GRAF_MODE_OFFLINE
                            ? 2
                            : std::clamp(s->si_Channels, 1, 2);
}

// The chain keeps ownership. Nodes are held by pointer, so an insertion elsewhere in the chain
// does not move them; deleting the plug-in ends the pointer's life.
PInNode* FilterGraph::Plugin(int32_t position)
{
    return position >= 0 && position < PluginCount() ? plugins_[static_cast<size_t>(position)].get() : nullptr;
}

// InsertPlugin gives a node its slot number and RenumberFrom leaves that alone, so numbers can
// repeat: two insertions at the front both get slot 0, and the search from the back returns
// position 1.
int32_t FilterGraph::FindBySlot(int32_t slotNumber) const
{
    for (size_t i = plugins_.size(); i-- > 0;)
        if (plugins_[i]->slotNumber == slotNumber)
            return static_cast<int32_t>(i);
    return -1;
}

// Restores the rule that a node's position equals its index. Call it after the list has changed,
// with the first index that shifted.
void FilterGraph::RenumberFrom(size_t index)
{
    for (size_t i = index; i < plugins_.size(); ++i)
        plugins_[i]->position = static_cast<int32_t>(i);
}

int FilterGraph::InsertPlugin(int32_t after, int32_t registryIndex, const char* pluginName, bool)
{
    DxPluginHost& host = GetDxPluginHost();
    // The entry used is registryIndex + 1, so with 5 entries the valid indexes are 0 to 3. For
    // `after`, -1 means the front and the last position means the end.
    if (registryIndex < 0 || registryIndex + 1 >= host.GetEntryCount() || after < -1 || after >= PluginCount())
        return 1;
    const AudioPluginInfo* info = host.InfoOf(registryIndex + 1);
    if (!info)
        return 1;
    // The node is completed outside the list, so a plug-in that cannot be made leaves the chain
    // and the project's change count as they were.
    auto node = std::make_unique<PInNode>();
    node->name = info->name;
    node->shortName = ShortPluginName(info->name);
    node->clsid = info->clsid;
    host.FindByClsid(node->clsid, &node->registryNumber);
    node->slotNumber = after + 1;
    host.WriteLog("filter instanciation");
    // The channel count must match what Run hands over: one while mono is on, otherwise the
    // chain's own. SetMono remakes existing plug-ins for the same reason.
    node->plugin = CreateAudioPlugin(*info, rate_, (processFlags_ & GRAF_MONO) ? 1 : channels_);
    host.WriteLogResult(node->plugin != nullptr);
    if (!node->plugin) {
        TracePrintf("Error instanciating the new filter!%s%s\n", pluginName ? "\n\nPlugin: " : "",
                    pluginName ? pluginName : "");
        return 1;
    }
    // While one plug-in is solo, a newcomer starts muted; otherwise it would be heard beside the
    // solo.
    for (const auto& other : plugins_)
        if (other->state == PLUGIN_SOLO)
            node->state = PLUGIN_MUTED;
    plugins_.insert(plugins_.begin() + (after + 1), std::move(node));
    RenumberFrom(static_cast<size_t>(after + 1));
    if (owner_)
        ++owner_->pi_ChangeCount;
    return 0;
}

HRESULT FilterGraph::DeletePlugin(int32_t position)
{
    if (!Plugin(position))
        return E_FAIL;
    plugins_.erase(plugins_.begin() + position);
    RenumberFrom(static_cast<size_t>(position));
    if (owner_)
        ++owner_->pi_ChangeCount;
    return S_OK;
}

// While a solo is on, only the solo plug-in itself can be toggled. Muting it sets the others
// active, so states solo at 1 and muted at 0 and 2 become active, muted, active.
void FilterGraph::ToggleMute(int32_t position)
{
    PInNode* node = Plugin(position);
    if (!node)
        return;
    const bool solo = std::any_of(plugins_.begin(), plugins_.end(), [](auto& n) { return n->state == PLUGIN_SOLO; });
    if (solo && node->state != PLUGIN_SOLO)
        return;
    node->state = node->state == PLUGIN_MUTED ? PLUGIN_ACTIVE : PLUGIN_MUTED;
    if (solo) // the solo plug-in muted ends the solo
        for (auto& n : plugins_)
            if (n.get() != node && n->state == PLUGIN_MUTED)
                n->state = PLUGIN_ACTIVE;
}

// A second call on the solo plug-in releases the solo and makes the whole chain active; mutes set
// before the solo are not remembered.
void FilterGraph::SetSolo(int32_t position)
{
    PInNode* node = Plugin(position);
    if (!node)
        return;
    if (node->state == PLUGIN_SOLO) {
        for (auto& n : plugins_)
            n->state = PLUGIN_ACTIVE;
        return;
    }
    for (auto& n : plugins_)
        n->state = n.get() == node ? PLUGIN_SOLO : PLUGIN_MUTED;
}

// Replays the state through the toggles, which fits a freshly inserted node. For stored muted,
// solo, muted: the first is toggled to muted, the second becomes solo, and the third is already
// inserted muted, so its toggle is ignored and it stays so. Other values change nothing.
void FilterGraph::ApplyStoredState(int32_t position, int32_t state)
{
    if (state == PLUGIN_MUTED)
        ToggleMute(position);
    else if (state == PLUGIN_SOLO)
        SetSolo(position);
}

void FilterGraph::SetMono(bool on)
{
    if (on && channels_ != 2)
        return;
    const uint32_t flags = on ? processFlags_ | GRAF_MONO : processFlags_ & ~GRAF_MONO;
    if (flags == processFlags_)
        return;
    processFlags_ = flags;
    // The plug-ins are made anew for the channel count they now get.
    for (auto& n : plugins_) {
        // Settings are taken from the old instance before it is replaced. If no new instance can
        // be made, the old one and its window stay.
        const std::vector<uint8_t> settings = n->plugin->SaveSettings();
        auto again = CreateAudioPlugin(n->plugin->Info(), rate_, on ? 1 : channels_);
        if (again) {
            again->LoadSettings(settings.data(), settings.size());
            n->window.reset(); // it shows the instance that goes
            n->plugin = std::move(again);
        }
    }
}

void FilterGraph::SetFlags(uint32_t flags, int32_t a, int32_t b)
{
    // SetMono compares against the current flags, so it has to run before they are overwritten. On
    // a one-channel chain it refuses mono, yet the bit is stored below and written back with the
    // stream.
    if ((flags ^ processFlags_) & GRAF_MONO)
        SetMono(flags & GRAF_MONO);
    processFlags_ = flags;
    storedValueA_ = a;
    storedValueB_ = b;
}

void FilterGraph::Process(void* buffer, int32_t bytes)
{
    const bool isFloat = engineFormat_ == ENGINE_FORMAT_FLOAT;
    const int32_t valueBytes = isFloat ? 4 : 2;
    // Bytes become whole frames: 4096 bytes of stereo are 1024 frames at 16 bits and 512 as
    // floats. A partial frame at the end is left untouched.
    Run(buffer, bytes / (valueBytes * channels_), channels_, isFloat, 1.0f);
}

void FilterGraph::ProcessPcm16(int16_t* values, int32_t frames, int channels)
{
    Run(values, frames, std::clamp(channels, 1, 2), false, 1.0f);
}

void FilterGraph::ProcessStereoFloat(float* frames, int32_t count, float fullScale)
{
    Run(frames, count, 2, true, fullScale);
}

void FilterGraph::Run(void* buffer, int32_t frames, int channels, bool isFloat, float fullScale)
{
    // An empty chain leaves the buffer as it is, even with mono on. A chain whose plug-ins are all
    // muted still goes through the conversion, so mono then turns left 1000 and right 3000 into
    // 2000 on both.
    if (!buffer || frames <= 0 || plugins_.empty())
        return;
    const float toUnit = 1.0f / (isFloat ? fullScale : 32768.0f);
    auto load = [&](int32_t frame, int c) -> float {
        const size_t i = static_cast<size_t>(frame) * static_cast<size_t>(channels) + static_cast<size_t>(c);
        return (isFloat ? static_cast<const float*>(buffer)[i] : static_cast<const int16_t*>(buffer)[i]) * toUnit;
    };
    auto store = [&](int32_t frame, int c, float v) {
        const size_t i = static_cast<size_t>(frame) * static_cast<size_t>(channels) + static_cast<size_t>(c);
        // Floats go back unlimited. For 16 bits the clamp comes before rounding: 1.0 would be
        // 32768, one more than the type holds, and is stored as 32767.
        if (isFloat)
            static_cast<float*>(buffer)[i] = v * fullScale;
        else // saturates instead of wrapping round
            static_cast<int16_t*>(buffer)[i] = static_cast<int16_t>(
                std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
    };
    // Mono processing runs the plug-ins over one channel: the average of
    // both, or with the left-only flag the left one, whose result then goes
    // back only there (the right channel keeps its input).
    const bool mono = (processFlags_ & GRAF_MONO) && channels == 2;
    const bool leftOnly = mono && (processFlags_ & GRAF_LEFT_ONLY);
    const int processed = mono ? 1 : std::min(channels, 2);
    // Sized before the data pointers are taken below, since growing may move the storage. The
    // buffers belong to the chain and keep their capacity between blocks, so two runs of one chain
    // must not overlap.
    for (int c = 0; c < processed; ++c)
        work_[c].resize(static_cast<size_t>(frames));
    for (int32_t f = 0; f < frames; ++f) {
        if (mono)
            work_[0][size_t(f)] = leftOnly ? load(f, 0) : (load(f, 0) + load(f, 1)) * 0.5f;
        else
            for (int c = 0; c < processed; ++c)
                work_[c][size_t(f)] = load(f, c);
    }
    float* channelData[2] = {work_[0].data(), processed > 1 ? work_[1].data() : nullptr};
    // Each heard plug-in works on the output of the one before it, in the same buffers, so list
    // order is processing order.
    for (auto& n : plugins_)
        if (IsHeard(*n))
            n->plugin->Process(channelData, processed, frames);
    for (int32_t f = 0; f < frames; ++f) {
        if (mono) {
            store(f, 0, work_[0][size_t(f)]);
            if (!leftOnly)
                store(f, 1, work_[0][size_t(f)]);
        } else {
            for (int c = 0; c < processed; ++c)
                store(f, c, work_[c][size_t(f)]);
        }
    }
}

// Muted plug-ins are reset as well, so one that is unmuted later does not bring back sound from
// before the reset.
void FilterGraph::ResetPlugins()
{
    for (auto& n : plugins_)
        n->plugin->Reset();
}

std::vector<uint8_t> FilterGraph::WriteStream() const
{
    std::vector<uint8_t> out;
    PutGuid(out, GRAF_STREAM_START);
    // The byte count of the three fields that follow, four bytes each.
    Put32(out, 12);
    Put32(out, processFlags_);
    Put32(out, static_cast<uint32_t>(storedValueA_));
    Put32(out, static_cast<uint32_t>(storedValueB_));
    for (const auto& n : plugins_) {
        // The size written is the size of what the plug-in saved, so a later
        // restore, copy or save never cuts its settings short.
        const std::vector<uint8_t> settings = n->plugin->SaveSettings();
        // An open window may have moved since its placement was last kept, so it is refreshed
        // before the node's bytes are copied out.
        if (n->window)
            n->window->RefreshPlacement();
        PutGuid(out, n->clsid);
        // The 56 covers the fixed part after this field: 44 bytes of placement, 4 of state and 8
        // of settings size. With 100 bytes of settings the field holds 156.
        Put32(out, static_cast<uint32_t>(settings.size() + 56));
        out.insert(out.end(), n->placement, n->placement + PLUGIN_PLACEMENT_BYTES);
        Put32(out, static_cast<uint32_t>(n->state));
        Put64(out, settings.size());
        out.insert(out.end(), settings.begin(), settings.end());
    }
    if (!unreadTail_.empty())
        out.insert(out.end(), unreadTail_.begin(), unreadTail_.end()); // with its end marker
    else
        PutGuid(out, GRAF_STREAM_END);
    return out;
}

// Reads all four fields before applying them, so a short header changes nothing. It must come
// before the records, because the mono flag decides the channel count their plug-ins are made
// with. Modes from offline upwards drop mono.
bool FilterGraph::ReadHeader(GrafStreamReader& in, int32_t mode)
{
    uint32_t header, flags, a, b;
    if (!in.U32(&header) || !in.U32(&flags) || !in.U32(&a) || !in.U32(&b))
        return false;
    if (mode >= 2)
        flags &= ~GRAF_MONO;
    SetFlags(flags, static_cast<int32_t>(a), static_cast<int32_t>(b));
    return true;
}

FilterGraph::RecordsEnd FilterGraph::ReadRecords(GrafStreamReader& in, std::string* missing)
{
    DxPluginHost& host = GetDxPluginHost();
    // Records are appended behind plug-ins already present; for an empty chain this is -1, the
    // value InsertPlugin takes for the front.
    int32_t last = PluginCount() - 1;
    for (;;) {
        // The end marker may close the stream without the length field
        // that follows every other record.
        GUID guid{};
        uint32_t length;
        // Remembered before the class id is read, so that a tail kept for a plug-in that is not
        // installed starts with a whole record.
        const uint8_t* record = in.Here();
        const size_t rest = in.Left();
        if (!in.Guid(&guid))
            return RecordsEnd::CutShort;
        if (guid == GRAF_STREAM_END)
            return RecordsEnd::EndMarker;
        if (!in.U32(&length))
            return RecordsEnd::CutShort;
        int32_t number = 0;
        if (host.FindByClsid(guid, &number) != 0) {
            if (missing)
                *missing = GuidToString(guid);
            unreadTail_.assign(record, record + rest);
            return RecordsEnd::NotInstalled; // the chain ends before it
        }
        uint8_t placement[PLUGIN_PLACEMENT_BYTES];
        uint32_t state;
        uint64_t settingsSize;
        if (!in.Read(placement, sizeof placement) || !in.U32(&state) || !in.U64(&settingsSize))
            return RecordsEnd::CutShort;
        // Checked in 64 bits before the cast to size_t, so a huge value cannot shrink into one
        // that seems to fit, and the settings passed on lie within the stream.
        if (settingsSize > in.Left() || settingsSize > PLUGIN_SETTINGS_LIMIT)
            return RecordsEnd::CutShort;
        // The host's number is two above the index InsertPlugin expects: number 3 becomes index 1,
        // which selects entry 2. When insertion fails, `last` stays put and reading goes on with
        // the next record.
        if (InsertPlugin(last, number - 2, nullptr, false) == 0) {
            PInNode* node = Plugin(++last);
            std::memcpy(node->placement, placement, sizeof placement);
            node->plugin->LoadSettings(in.Here(), static_cast<size_t>(settingsSize));
            ApplyStoredState(last, static_cast<int32_t>(state));
            if (PlacementWasShown(placement))
                GetAudioEngineServices().OpenProperties(this, last);
        }
        in.Skip(static_cast<size_t>(settingsSize));
    }
}

// These records carry no state or placement, so plug-ins keep the state InsertPlugin gives them
// and no window opens. The name serves only to recognise the end record.
int FilterGraph::ReadOldRecords(GrafStreamReader& in)
{
    DxPluginHost& host = GetDxPluginHost();
    int32_t last = PluginCount() - 1;
    for (;;) {
        char name[OLD_GRAF_NAME_BYTES];
        GUID clsid{};
        uint64_t settingsSize;
        if (!in.Read(name, sizeof name))
            return 0;
        // The bounded comparison also copes with a name that fills all 128 bytes without a
        // terminator.
        if (std::strncmp(name, OLD_GRAF_END, sizeof name) == 0)
            return 1;
        if (!in.Guid(&clsid))
            return 0;
        int32_t number = 0;
        if (host.FindByClsid(clsid, &number) != 0)
            return 1; // the chain ends before a plug-in that is not installed
        if (!in.U64(&settingsSize) || settingsSize > in.Left() || settingsSize > PLUGIN_SETTINGS_LIMIT)
            return 0;
        if (InsertPlugin(last, number - 2, nullptr, false) == 0)
            Plugin(++last)->plugin->LoadSettings(in.Here(), static_cast<size_t>(settingsSize));
        in.Skip(static_cast<size_t>(settingsSize));
    }
}

// Does not empty the chain first; plug-ins are added to those present. Stopping at a plug-in that
// is not installed also returns 0, and HasUnreadRecords tells that case apart.
int FilterGraph::ReadStream(const uint8_t* data, size_t size, int32_t mode)
{
    GrafStreamReader in(data, size);
    GUID guid{};
    if (!in.Guid(&guid) || !(guid == GRAF_STREAM_START))
        return 1;
    if (!ReadHeader(in, mode))
        return E_FAIL;
    return ReadRecords(in, nullptr) == RecordsEnd::CutShort ? E_FAIL : 0;
}

int FilterGraph::ReadChainChunk(const uint8_t* data, size_t size, const char* name, bool objectChain)
{
    GrafStreamReader in(data, size);
    GUID guid{};
    if (!in.Guid(&guid))
        return 0;
    if (!(guid == GRAF_STREAM_START)) {
        // The first 16 bytes were not the start marker and so belong to the first record; a new
        // reader goes back to the beginning.
        GrafStreamReader again(data, size);
        if (!objectChain)
            return ReadOldRecords(again);
        in = again; // an object's records without the header
    } else if (!ReadHeader(in, mode_)) {
        return 0;
    }
    std::string missing;
    switch (ReadRecords(in, &missing)) {
    case RecordsEnd::EndMarker: return 1;
    case RecordsEnd::CutShort: return 0;
    case RecordsEnd::NotInstalled: break;
    }
    // Only a missing plug-in gets here. The message shows the caller's name, while the class id
    // found in the stream goes to the trace.
    if (name)
        ShowMessage(("Error loading DirectX filter graph !\nOne or more DirectX Plugins saved with this project are "
                     "not installed or initialization failed !\n\nPlugin: " +
                     std::string(name))
                        .c_str());
    TracePrintf("FilterGraph: plug-in %s of the chain is not installed\n", missing.c_str());
    return 0;
}

FilterGraph* InitializeGraf(FilterGraph** slot, ProjektInfo* project, int32_t mode, int32_t kind, bool mono)
{
    if (!slot)
        return nullptr;
    EnsureDxPluginHost();
    auto* chain = new FilterGraph(project, mode, kind);
    // Set while the chain is still empty, so no plug-in has to be remade. A one-channel chain
    // ignores it.
    if (mono)
        chain->SetMono(true);
    *slot = chain;
    GetDxPluginHost().RegisterChain(chain);
    return chain;
}

// The slot is cleared before the delete, so whoever looks at it during destruction finds null, and
// closing twice does nothing.
void CloseGraf(FilterGraph** slot)
{
    if (!slot || !*slot)
        return;
    FilterGraph* chain = *slot;
    *slot = nullptr;
    delete chain;
}

void AMProcessBuffer(void* buffer, int32_t bytes, FilterGraph* chain)
{
    // The host is asked about the pointer before the chain itself is used; a chain it no longer
    // lists leaves the buffer unchanged.
    if (chain && GetDxPluginHost().IsOpenChain(chain))
        chain->Process(buffer, bytes);
}
