// LV2 plug-ins found through lilv in the folders of LV2_PATH (or the
// system's LV2 folders), each named by "lv2:<plug-in URI>". Only plug-ins
// whose ports are audio and control ports and that need no host feature
// are offered: the host gives them nothing else.
#include "platform/plugins/PluginBinaryInternal.h"

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <mutex>

namespace audio_plugins_internal {
namespace {

// Describe puts this before the URI and LoadLv2Plugin strips it again, so both must use the same
// text.
constexpr const char* kKeyPrefix = "lv2:";

// The plug-in world, loaded once and kept until the program ends: lilv's
// plug-in records live as long as the world.
struct Lv2World {
    LilvWorld* world = nullptr;
    LilvNode* audioPort = nullptr;
    LilvNode* controlPort = nullptr;
    LilvNode* inputPort = nullptr;
    LilvNode* outputPort = nullptr;
    LilvNode* optional = nullptr;
    LilvNode* sampleRate = nullptr;
    LilvNode* preset = nullptr;
    LilvNode* port = nullptr;
    LilvNode* symbol = nullptr;
    LilvNode* value = nullptr;
    LilvNode* label = nullptr;

    // Loads the installed bundles' data first, then makes the URI nodes that later queries compare
    // against. The nodes are made once and shared, so users must not free them.
    Lv2World()
    {
        world = lilv_world_new();
        lilv_world_load_all(world);
        audioPort = lilv_new_uri(world, LV2_CORE__AudioPort);
        controlPort = lilv_new_uri(world, LV2_CORE__ControlPort);
        inputPort = lilv_new_uri(world, LV2_CORE__InputPort);
        outputPort = lilv_new_uri(world, LV2_CORE__OutputPort);
        optional = lilv_new_uri(world, LV2_CORE__connectionOptional);
        sampleRate = lilv_new_uri(world, LV2_CORE__sampleRate);
        preset = lilv_new_uri(world, LV2_PRESETS__Preset);
        port = lilv_new_uri(world, LV2_CORE__port);
        symbol = lilv_new_uri(world, LV2_CORE__symbol);
        value = lilv_new_uri(world, LV2_PRESETS__value);
        label = lilv_new_uri(world, LILV_NS_RDFS "label");
    }
};

// call_once lets several threads make the first call. The world is never deleted, so LilvPlugin
// pointers held by a CLv2Binary stay valid even during program exit. Plug-ins installed after the
// first call are not seen.
Lv2World& World()
{
    static Lv2World* world = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { world = new Lv2World; });
    return *world;
}

// Takes ownership of the node and frees it, so pass only nodes the caller owns, such as the
// results of lilv_world_get or lilv_plugin_get_name, not borrowed ones like a plug-in's URI. Null
// or a node that is not a string gives an empty text.
std::string Text(LilvNode* node)
{
    std::string text = node && lilv_node_is_string(node) ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return text;
}

// The ports in index order; false for a port the host cannot serve.
bool PortKinds(const LilvPlugin* plugin, std::vector<PortKind>* kinds)
{
    // Audio and control types are tested before the optional property, so an optional control port
    // is still a control. An audio input, a control input and an optional event port give AudioIn,
    // ControlIn, Unused; if the event port were required, the result would be false, with the
    // kinds found so far left in the list.
    Lv2World& w = World();
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, w.inputPort);
        if (lilv_port_is_a(plugin, port, w.audioPort))
            kinds->push_back(input ? PortKind::AudioIn : PortKind::AudioOut);
        else if (lilv_port_is_a(plugin, port, w.controlPort))
            kinds->push_back(input ? PortKind::ControlIn : PortKind::ControlOut);
        else if (lilv_port_has_property(plugin, port, w.optional))
            kinds->push_back(PortKind::Unused);
        else
            return false;
    }
    return true;
}

bool NeedsFeatures(const LilvPlugin* plugin)
{
    // Features a plug-in merely lists as optional do not count. This check is what allows
    // Instantiate to pass no feature list.
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    const bool needs = required && lilv_nodes_size(required) > 0;
    lilv_nodes_free(required);
    return needs;
}

// Returns false for a plug-in that cannot be hosted or lacks audio inputs or outputs. In the
// latter case info is already filled in, so the caller must drop it.
bool Describe(const LilvPlugin* plugin, AudioPluginInfo* info)
{
    std::vector<PortKind> kinds;
    if (NeedsFeatures(plugin) || !PortKinds(plugin, &kinds))
        return false;
    const char* uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    info->name = Text(lilv_plugin_get_name(plugin));
    info->label = uri;
    info->key = std::string(kKeyPrefix) + uri;
    info->clsid = AudioPluginClassId(info->key);
    // The parsed path is allocated by lilv and must go back through lilv_free. LoadLv2Plugin finds
    // the plug-in by its key and does not use this path.
    if (char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr)) {
        info->library = path;
        lilv_free(path);
    }
    // lilv writes one value per port of any type, so the arrays need the full port count.
    // PortKinds pushes one kind per port, which makes kinds.size() that count.
    std::vector<float> minimum(kinds.size()), maximum(kinds.size()), initial(kinds.size());
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), initial.data());
    for (uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == PortKind::AudioIn)
            ++info->audioInputs;
        else if (kinds[i] == PortKind::AudioOut)
            ++info->audioOutputs;
        if (kinds[i] != PortKind::ControlIn)
            continue;
        AudioPluginControl c;
        c.name = Text(lilv_port_get_name(plugin, lilv_plugin_get_port_by_index(plugin, i)));
        // lilv reports a range value the plug-in does not state as NaN, which would spoil any
        // later comparison or clamp.
        c.minimum = std::isnan(minimum[i]) ? -1e9f : minimum[i];
        c.maximum = std::isnan(maximum[i]) ? 1e9f : maximum[i];
        // A missing start value becomes 0 moved into the range: limits of 20 and 200 give 20. This
        // must follow the two lines above, which replace the NaN limits.
        c.initial = std::isnan(initial[i]) ? std::fmin(std::fmax(0.0f, c.minimum), c.maximum) : initial[i];
        c.perSampleRate = lilv_port_has_property(plugin, lilv_plugin_get_port_by_index(plugin, i), World().sampleRate);
        // Unlike the fixed LADSPA defaults, the start value here shares the unit of the limits:
        // with the property set, 0.25 means 12000 at 48000 Hz.
        c.initialPerSampleRate = c.perSampleRate;
        info->controls.push_back(c);
    }
    return info->audioInputs > 0 && info->audioOutputs > 0;
}

// Drives one LV2 plug-in through lilv. The void* handle is the LilvInstance that Instantiate
// returned, and Of casts it back. plugin_ is borrowed from the world and is not freed here.
class CLv2Binary final : public CPluginBinary {
public:
    CLv2Binary(const LilvPlugin* plugin, std::vector<PortKind> ports) : plugin_(plugin), ports_(std::move(ports)) {}
    const std::vector<PortKind>& Ports() const override { return ports_; }
    void* Instantiate(int sampleRate) override { return lilv_plugin_instantiate(plugin_, sampleRate, nullptr); }
    void Connect(void* h, uint32_t port, float* data) override { lilv_instance_connect_port(Of(h), port, data); }
    void Activate(void* h) override { lilv_instance_activate(Of(h)); }
    void Deactivate(void* h) override { lilv_instance_deactivate(Of(h)); }
    void Run(void* h, uint32_t frames) override { lilv_instance_run(Of(h), frames); }
    void Cleanup(void* h) override { lilv_instance_free(Of(h)); }
    std::vector<PluginPreset> Presets() const override;

private:
    static LilvInstance* Of(void* h) { return static_cast<LilvInstance*>(h); }
    const LilvPlugin* plugin_;
    std::vector<PortKind> ports_;
};

// A preset's port values are plain statements (lv2:port [ lv2:symbol;
// pset:value ]), read without instantiating anything.
std::vector<PluginPreset> CLv2Binary::Presets() const
{
    Lv2World& w = World();
    std::vector<PluginPreset> presets;
    // The related nodes own each preset URI used in the loop, so they are freed after the last
    // pass.
    LilvNodes* related = lilv_plugin_get_related(plugin_, w.preset);
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* uri = lilv_nodes_get(related, i);
        // Loading the plug-in list reads little more than the manifests; a preset's label and port
        // values often sit in a file of their own, which must be loaded before the queries below
        // can find them.
        lilv_world_load_resource(w.world, uri);
        PluginPreset preset;
        preset.name = Text(lilv_world_get(w.world, uri, w.label, nullptr));
        LilvNodes* ports = lilv_world_find_nodes(w.world, uri, w.port, nullptr);
        LILV_FOREACH(nodes, j, ports)
        {
            const LilvNode* node = lilv_nodes_get(ports, j);
            LilvNode* symbol = lilv_world_get(w.world, node, w.symbol, nullptr);
            LilvNode* value = lilv_world_get(w.world, node, w.value, nullptr);
            // Presets name ports by symbol while the host works with indices. A symbol the plug-in
            // does not have gives null, and that value is skipped while the rest of the preset is
            // kept.
            const LilvPort* port = symbol ? lilv_plugin_get_port_by_symbol(plugin_, symbol) : nullptr;
            // Integers are accepted too: a value written as 3 for port 2 is stored as (2, 3.0).
            if (port && value && (lilv_node_is_float(value) || lilv_node_is_int(value)))
                preset.portValues.emplace_back(lilv_port_get_index(plugin_, port), lilv_node_as_float(value));
            // lilv_world_get returns nodes the caller owns, and freeing null is allowed; the port
            // is a borrowed record and is not freed.
            lilv_node_free(symbol);
            lilv_node_free(value);
        }
        lilv_nodes_free(ports);
        if (preset.name.empty())
            preset.name = lilv_node_as_uri(uri);
        presets.push_back(std::move(preset));
    }
    lilv_nodes_free(related);
    return presets;
}

} // namespace

std::vector<AudioPluginInfo> EnumerateLv2Plugins()
{
    std::vector<AudioPluginInfo> found;
    // The list and its plug-ins belong to the world, so nothing is freed here.
    const LilvPlugins* plugins = lilv_world_get_all_plugins(World().world);
    LILV_FOREACH(plugins, i, plugins)
    {
        AudioPluginInfo info;
        if (Describe(lilv_plugins_get(plugins, i), &info))
            found.push_back(std::move(info));
    }
    return found;
}

std::unique_ptr<CPluginBinary> LoadLv2Plugin(const AudioPluginInfo& info)
{
    // rfind with position 0 tests for the prefix at the start, so a "ladspa:" key is turned away
    // here.
    if (info.key.rfind(kKeyPrefix, 0) != 0)
        return nullptr;
    Lv2World& w = World();
    // Skips the prefix: "lv2:urn:x" looks up "urn:x".
    LilvNode* uri = lilv_new_uri(w.world, info.key.c_str() + std::char_traits<char>::length(kKeyPrefix));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w.world), uri);
    lilv_node_free(uri);
    std::vector<PortKind> kinds;
    // The tests made during enumeration are repeated, since info may name a plug-in that did not
    // pass them. PortKinds also supplies the port list the binary needs.
    if (!plugin || NeedsFeatures(plugin) || !PortKinds(plugin, &kinds))
        return nullptr;
    return std::make_unique<CLv2Binary>(plugin, std::move(kinds));
}

} // namespace audio_plugins_internal
