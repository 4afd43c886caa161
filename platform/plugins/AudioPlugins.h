// The audio plug-ins installed on the machine, standing in for the DirectX
// audio filters: LADSPA plug-ins found in the folders of LADSPA_PATH (or
// /usr/local/lib/ladspa and /usr/lib/ladspa), then LV2 plug-ins found
// through lilv (LV2_PATH or the system's LV2 folders). Each has a 16-byte
// class id derived from its key ("ladspa:<unique id>" or "lv2:<URI>"), so
// streams that name plug-ins by class id keep their layout. An instance processes float channels in place; a mono
// plug-in runs once per channel. Its settings are its control values.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioPluginControl {
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float initial = 0.0f;
    // The range (and the start value, with initialPerSampleRate) are
    // fractions of the sample rate: an instance's are them times its rate.
    bool perSampleRate = false;
    bool initialPerSampleRate = false;
};

struct AudioPluginInfo {
    std::string name;  // the plug-in's own name
    std::string key;   // "ladspa:<unique id>" or "lv2:<URI>"
    std::string label; // the LADSPA label, or the LV2 URI
    std::string library;
    GUID clsid{};
    int audioInputs = 0;
    int audioOutputs = 0;
    std::vector<AudioPluginControl> controls;
};

// Every plug-in with audio inputs and outputs, in the order found.
std::vector<AudioPluginInfo> EnumerateAudioPlugins();
GUID AudioPluginClassId(const std::string& key);

class CAudioPluginInstance {
public:
    virtual ~CAudioPluginInstance() = default;
    virtual const AudioPluginInfo& Info() const = 0;
    virtual int ControlCount() const = 0;
    virtual float GetControl(int index) const = 0;
    virtual void SetControl(int index, float value) = 0; // clamped to the control's range
    // The control's range at the instance's sample rate.
    virtual float Minimum(int index) const = 0;
    virtual float Maximum(int index) const = 0;
    // Processes `frames` frames of `channels` float channels in place.
    virtual void Process(float* const* channels, int channelCount, int frames) = 0;
    // Forgets its history (delay lines and the like).
    virtual void Reset() = 0;
    // The plug-in's presets (LV2 presets), and one of them applied to the
    // controls (each clamped to its range); false for no such preset.
    virtual std::vector<std::string> PresetNames() const { return {}; }
    virtual bool ApplyPreset(int) { return false; }
    // The settings as bytes (a count and the control values, little-endian)
    // and back; false for data that does not fit the plug-in.
    std::vector<uint8_t> SaveSettings() const;
    bool LoadSettings(const uint8_t* data, size_t size);
};

// A plug-in of `info` at the sample rate for up to `channels` channels; null
// when its library cannot be loaded.
std::unique_ptr<CAudioPluginInstance> CreateAudioPlugin(const AudioPluginInfo& info, int sampleRate, int channels);
