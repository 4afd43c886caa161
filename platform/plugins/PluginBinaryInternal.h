// One kind of installed plug-in as the instance code drives it, whatever
// its family: the kinds of its ports in index order and the calls that
// make, wire, run and free its instances.
#pragma once

#include "platform/plugins/AudioPlugins.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace audio_plugins_internal {

// Unused: an optional port of another type, connected to nothing.
enum class PortKind { AudioIn, AudioOut, ControlIn, ControlOut, Unused };

// A preset: its name and the values it gives input ports (by port index).
struct PluginPreset {
    std::string name;
    std::vector<std::pair<uint32_t, float>> portValues;
};

class CPluginBinary {
public:
    virtual ~CPluginBinary() = default;
    // The plug-in's presets, in the order found (none for most families).
    virtual std::vector<PluginPreset> Presets() const { return {}; }
    virtual const std::vector<PortKind>& Ports() const = 0;
    // Null when the plug-in refuses the rate.
    virtual void* Instantiate(int sampleRate) = 0;
    virtual void Connect(void* handle, uint32_t port, float* data) = 0;
    virtual void Activate(void* handle) = 0;
    virtual void Deactivate(void* handle) = 0;
    virtual void Run(void* handle, uint32_t frames) = 0;
    virtual void Cleanup(void* handle) = 0;
};

std::vector<AudioPluginInfo> EnumerateLadspaPlugins();
std::unique_ptr<CPluginBinary> LoadLadspaPlugin(const AudioPluginInfo& info);
std::vector<AudioPluginInfo> EnumerateLv2Plugins();
std::unique_ptr<CPluginBinary> LoadLv2Plugin(const AudioPluginInfo& info);

} // namespace audio_plugins_internal
