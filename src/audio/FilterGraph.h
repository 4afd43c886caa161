// One chain of audio plug-ins: the plug-ins in processing order with their
// states (active, solo, muted), the chain's format (channels and rate of its
// owner, 16-bit or float samples), buffers processed in place, and the
// chain saved to and restored from its byte stream.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProjektInfo;
class CAudioPluginInstance;
class GrafStreamReader;

constexpr int32_t GRAF_MODE_REALTIME = 1;
constexpr int32_t GRAF_MODE_OFFLINE = 2;
// Places a chain serves.
constexpr int32_t GRAF_KIND_TRACK = 1;
constexpr int32_t GRAF_KIND_MASTER = 2;
constexpr int32_t GRAF_KIND_EFFECT_SLOT = 3; // the master's effect slots, offering the built-in reverb too
constexpr int32_t GRAF_KIND_EFFECT_SLOT_B = 6;
constexpr int32_t GRAF_KIND_OFFLINE = 4;
constexpr int32_t GRAF_KIND_OBJECT = 5;
// Plug-in states.
constexpr int32_t PLUGIN_ACTIVE = 1;
constexpr int32_t PLUGIN_SOLO = 2;
constexpr int32_t PLUGIN_MUTED = 3;
// Chain processing flags.
constexpr uint32_t GRAF_MONO = 0x1;
constexpr uint32_t GRAF_LEFT_ONLY = 0x2;
// Engine sample formats of a chain.
constexpr int32_t ENGINE_FORMAT_16BIT = 1;
constexpr int32_t ENGINE_FORMAT_FLOAT = 2;

// Bytes of a window placement in the stream.
constexpr int PLUGIN_PLACEMENT_BYTES = 44;
// The largest settings block a stream may give one plug-in.
constexpr uint64_t PLUGIN_SETTINGS_LIMIT = 16u << 20;

// The older stream: records of a 128-byte name, the class id, an 8-byte
// settings size and the settings, ended by a record named OLD_GRAF_END.
constexpr int OLD_GRAF_NAME_BYTES = 128;
constexpr const char* OLD_GRAF_END = "END_OF_FILTERGRAF";

extern const GUID GRAF_STREAM_START;
extern const GUID GRAF_STREAM_END;

// A window that shows one plug-in (its property window): it belongs to the
// plug-in and goes when the plug-in leaves the chain.
class CPluginWindow {
public:
    virtual ~CPluginWindow() = default;
    // Keeps the place of a window that is shown in its node, for the stream.
    virtual void RefreshPlacement() = 0;
};

struct PInNode {
    std::string name;
    std::string shortName; // as the mixer's slots show it
    GUID clsid{};
    int32_t position = 0;
    int32_t state = PLUGIN_ACTIVE;
    int32_t registryNumber = 0;
    int32_t slotNumber = 0;
    uint8_t placement[PLUGIN_PLACEMENT_BYTES] = {};
    int32_t presetSelection = 0; // the preset last chosen in its property window
    std::unique_ptr<CAudioPluginInstance> plugin;
    std::unique_ptr<CPluginWindow> window; // after the plug-in: closed before it goes
};

class FilterGraph {
public:
    FilterGraph(ProjektInfo* owner, int32_t mode, int32_t kind);
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Inserts registry entry registryIndex + 1 behind the plug-in at
    // `after` (-1: at the front). 0, or 1 when there is no such entry or
    // place, or the plug-in cannot be made.
    int InsertPlugin(int32_t after, int32_t registryIndex, const char* pluginName, bool tryMono);
    // 0, or E_FAIL when no plug-in has that position.
    HRESULT DeletePlugin(int32_t position);
    void ToggleMute(int32_t position);
    void SetSolo(int32_t position);
    void ApplyStoredState(int32_t position, int32_t state);
    void SetMono(bool on);
    void SetFlags(uint32_t flags, int32_t a, int32_t b);
    uint32_t GetFlags() const { return processFlags_; }

    int32_t PluginCount() const { return static_cast<int32_t>(plugins_.size()); }
    // The position of the last plug-in bound to the mixer slot; -1 for none.
    int32_t FindBySlot(int32_t slotNumber) const;
    // The editor's window placement, kept while the editor is closed.
    uint8_t editorPlacement[PLUGIN_PLACEMENT_BYTES] = {};
    PInNode* Plugin(int32_t position);
    int32_t Mode() const { return mode_; }
    int32_t Kind() const { return kind_; }
    int32_t Channels() const { return channels_; }
    int32_t Rate() const { return rate_; }
    ProjektInfo* OwnerProject() const { return owner_; }
    void SetEngineFormat(int32_t format) { engineFormat_ = format; }
    int32_t EngineFormat() const { return engineFormat_; }

    // Processes interleaved frames of the chain's channels in place: 16-bit
    // values (saturated on the way back) or floats of the engine format.
    void Process(void* buffer, int32_t bytes);
    // Interleaved 16-bit values of `channels` channels (a played buffer).
    void ProcessPcm16(int16_t* values, int32_t frames, int channels);
    // Interleaved stereo floats of the mixer, whose full scale is given.
    void ProcessStereoFloat(float* frames, int32_t count, float fullScale);
    // The plug-ins forget their history (a playback starts).
    void ResetPlugins();

    // The chain's stream, and the chain rebuilt from one: 0, 1 for data that
    // is not a chain stream, E_FAIL for a stream cut short.
    std::vector<uint8_t> WriteStream() const;
    int ReadStream(const uint8_t* data, size_t size, int32_t mode);
    // The chain read from a project file's chunk: the stream, or (for an
    // object chain) its records without the header, or else the older
    // stream. 1 when read to its end; 0 when cut short or when a plug-in of
    // it is not installed, which is shown naming `name` when one is given.
    // The plug-ins read before the fault stay; the records from a plug-in
    // that is not installed are kept as they were and written back.
    bool HasUnreadRecords() const { return !unreadTail_.empty(); }
    int ReadChainChunk(const uint8_t* data, size_t size, const char* name, bool objectChain);

private:
    enum class RecordsEnd { EndMarker, NotInstalled, CutShort };
    bool ReadHeader(GrafStreamReader& in, int32_t mode);
    // `missing` gets the class id of a plug-in that is not installed.
    RecordsEnd ReadRecords(GrafStreamReader& in, std::string* missing);
    int ReadOldRecords(GrafStreamReader& in);
    void ComputeFormat();
    void Run(void* buffer, int32_t frames, int channels, bool isFloat, float fullScale);
    void RenumberFrom(size_t index);
    bool IsHeard(const PInNode& node) const { return node.state != PLUGIN_MUTED; }

    ProjektInfo* owner_;
    int32_t mode_;
    int32_t kind_;
    int32_t channels_ = 2;
    int32_t rate_ = 44100;
    int32_t engineFormat_ = ENGINE_FORMAT_16BIT;
    uint32_t processFlags_ = 0;
    int32_t storedValueA_ = 0;
    int32_t storedValueB_ = 0;
    std::vector<std::unique_ptr<PInNode>> plugins_;
    // The records from the first plug-in that is not installed here to the
    // stream's end: written back behind the chain, so a project opened where
    // a plug-in is missing keeps its settings for where it is installed.
    std::vector<uint8_t> unreadTail_;
    std::vector<float> work_[2];
};

// Creates an empty chain in `slot` for the project; null when the host
// offers no plug-ins at all (disabled).
FilterGraph* InitializeGraf(FilterGraph** slot, ProjektInfo* project, int32_t mode, int32_t kind, bool mono);
void CloseGraf(FilterGraph** slot);
// Processes one buffer of the engine in place; nothing without a chain.
void AMProcessBuffer(void* buffer, int32_t bytes, FilterGraph* chain);
