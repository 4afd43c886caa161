/*
 * Hosts LADSPA and LV2 plug-ins behind one instance class that sees them only as a list of ports.
 * EnumerateAudioPlugins lists what is installed, and CreateAudioPlugin loads one entry and wraps
 * it in a CPortedInstance. That object connects the control ports once, when it is built, and the
 * audio ports anew in each Process call. Its handles share one controls_ array, so a SetControl
 * reaches all channels at the next run. Settings are saved and loaded through the virtual control
 * methods alone.
 */
#include "platform/plugins/AudioPlugins.h"

#include "platform/plugins/PluginBinaryInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace audio_plugins_internal;

namespace {

// One plug-in: an instance per group of channels its audio ports take (a
// mono plug-in gets one per channel), all sharing the control values.
class CPortedInstance final : public CAudioPluginInstance {
public:
    CPortedInstance(const AudioPluginInfo& info, std::unique_ptr<CPluginBinary> binary, int sampleRate, int channels)
        : info_(info), binary_(std::move(binary)), sampleRate_(static_cast<float>(sampleRate))
    {
        // The smaller side decides how many channels a handle serves: stereo in and out gives 2,
        // mono in with stereo out gives 1. At least 1 keeps the division below valid for a plug-in
        // without audio inputs.
        perInstance_ = std::max(1, std::min(info.audioInputs, info.audioOutputs));
        // Rounds up, so that a remainder gets a handle too: 3 channels at 2 per handle give (3 +
        // 1) / 2 = 2 handles.
        const int count = std::max(1, (channels + perInstance_ - 1) / perInstance_);
        controls_.resize(info.controls.size());
        // An initial value given relative to the sample rate becomes absolute here: 0.25 at 48000
        // is stored as 12000.
        for (size_t i = 0; i < controls_.size(); ++i)
            controls_[i] = info.controls[i].initial * (info.controls[i].initialPerSampleRate ? sampleRate_ : 1.0f);
        // One slot per port, indexed by port number, while controls_ is indexed by the count of
        // control inputs.
        outputs_.resize(binary_->Ports().size());
        // A handle that could not be made is left out; Ready() is false only when none was made.
        for (int i = 0; i < count; ++i)
            if (void* h = binary_->Instantiate(sampleRate))
                handles_.push_back(h);
        for (void* h : handles_) {
            ConnectControls(h);
            binary_->Activate(h);
        }
    }
    ~CPortedInstance() override
    {
        // The handles go first, while binary_ is still loaded; the members are destroyed only
        // after this body.
        for (void* h : handles_) {
            binary_->Deactivate(h);
            binary_->Cleanup(h);
        }
    }
    bool Ready() const { return !handles_.empty(); }
    const AudioPluginInfo& Info() const override { return info_; }
    int ControlCount() const override { return static_cast<int>(controls_.size()); }
    float GetControl(int i) const override { return i >= 0 && i < ControlCount() ? controls_[size_t(i)] : 0.0f; }
    void SetControl(int i, float value) override
    {
        // An index out of range is ignored. Both limits are scaled as well: a maximum of 0.5 per
        // sample rate allows up to 22050 at 44100. The plug-in reads the new value through its
        // connected port.
        if (i >= 0 && i < ControlCount())
            controls_[size_t(i)] = std::clamp(value, Minimum(i), Maximum(i));
    }
    float Minimum(int i) const override
    {
        return i >= 0 && i < ControlCount() ? info_.controls[size_t(i)].minimum * Scale(i) : 0.0f;
    }
    float Maximum(int i) const override
    {
        return i >= 0 && i < ControlCount() ? info_.controls[size_t(i)].maximum * Scale(i) : 0.0f;
    }
    void Process(float* const* channels, int channelCount, int frames) override
    {
        const size_t length = static_cast<size_t>(frames);
        const std::vector<PortKind>& ports = binary_->Ports();
        // Room for every output port, also those beyond the channels an
        // instance serves (a mono-in, stereo-out plug-in has two).
        const auto outputs = static_cast<size_t>(
            std::max<ptrdiff_t>(1, std::count(ports.begin(), ports.end(), PortKind::AudioOut)));
        // Grows only when a block needs more room than any before it, so blocks of a steady size
        // do not allocate. Output number o starts at o * length.
        if (scratch_.size() < length * outputs)
            scratch_.assign(length * outputs, 0.0f);
        int channel = 0;
        for (void* h : handles_) {
            if (channel >= channelCount)
                break;
            int in = 0, out = 0;
            // The audio ports are connected on every call, because the caller's buffers and the
            // scratch memory may have moved. Outputs go to scratch and not to the channels, so the
            // plug-in never writes over an input it is still reading.
            for (uint32_t p = 0; p < ports.size(); ++p) {
                // The index stops at the last channel: with 3 channels and a stereo plug-in, the
                // second handle reads channel 2 on both inputs and gives back only its first
                // output.
                if (ports[p] == PortKind::AudioIn)
                    binary_->Connect(h, p, channels[std::min(channel + in++, channelCount - 1)]);
                else if (ports[p] == PortKind::AudioOut)
                    binary_->Connect(h, p, scratch_.data() + static_cast<size_t>(out++) * length);
            }
            binary_->Run(h, static_cast<uint32_t>(frames));
            // An instance gives back only the channels it took; outputs
            // beyond them would overwrite the next instance's input.
            for (int o = 0; o < std::min(out, perInstance_) && channel + o < channelCount; ++o)
                std::memcpy(channels[channel + o], scratch_.data() + static_cast<size_t>(o) * length,
                            sizeof(float) * length);
            channel += perInstance_;
        }
    }
    void Reset() override
    {
        // Deactivating and activating again lets the plug-in drop its running state, such as delay
        // tails. The port connections and control values stay.
        for (void* h : handles_) {
            binary_->Deactivate(h);
            binary_->Activate(h);
        }
    }
    std::vector<std::string> PresetNames() const override
    {
        std::vector<std::string> names;
        for (const PluginPreset& preset : Presets())
            names.push_back(preset.name);
        return names;
    }
    bool ApplyPreset(int index) override
    {
        const std::vector<PluginPreset>& presets = Presets();
        if (index < 0 || static_cast<size_t>(index) >= presets.size())
            return false;
        // Values for ports that are not control inputs are skipped, and the rest are clamped by
        // SetControl. Controls the preset does not name keep their value.
        for (const auto& [port, value] : presets[static_cast<size_t>(index)].portValues)
            if (const int control = ControlOfPort(port); control >= 0)
                SetControl(control, value);
        return true;
    }

private:
    // Read once: the plug-in's presets do not change while it runs.
    const std::vector<PluginPreset>& Presets() const
    {
        // A flag of its own, because an empty list is a valid result and would otherwise be read
        // again on each call.
        if (!presetsRead_) {
            presets_ = binary_->Presets();
            presetsRead_ = true;
        }
        return presets_;
    }
    // The control fed by an input port; -1 for another kind of port.
    int ControlOfPort(uint32_t port) const
    {
        const std::vector<PortKind>& ports = binary_->Ports();
        if (port >= ports.size() || ports[port] != PortKind::ControlIn)
            return -1;
        // Counts the control inputs before this port, the same numbering that ConnectControls
        // uses. For the ports AudioIn, ControlIn, AudioOut, ControlIn, port 3 is control 1.
        return static_cast<int>(std::count(ports.begin(), ports.begin() + port, PortKind::ControlIn));
    }
    float Scale(int i) const { return info_.controls[size_t(i)].perSampleRate ? sampleRate_ : 1.0f; }
    void ConnectControls(void* h)
    {
        // The control inputs take the entries of controls_ in port order, so info.controls must
        // list one entry for each of them in that order.
        const std::vector<PortKind>& ports = binary_->Ports();
        size_t control = 0;
        for (uint32_t p = 0; p < ports.size(); ++p) {
            if (ports[p] == PortKind::ControlIn)
                binary_->Connect(h, p, &controls_[control++]);
            else if (ports[p] == PortKind::ControlOut)
                binary_->Connect(h, p, &outputs_[p]);
            else if (ports[p] == PortKind::Unused)
                binary_->Connect(h, p, nullptr);
        }
    }

    AudioPluginInfo info_;
    std::unique_ptr<CPluginBinary> binary_;
    std::vector<void*> handles_;
    std::vector<float> controls_; // addresses stay: never resized after connecting
    std::vector<float> outputs_;
    std::vector<float> scratch_;
    float sampleRate_;
    int perInstance_ = 1;
    mutable std::vector<PluginPreset> presets_;
    mutable bool presetsRead_ = false;
};

} // namespace

// The id depends on the key alone, so a plug-in keeps it from run to run. Changing a constant, a
// mask or the byte order below would change the id of every plug-in.
GUID AudioPluginClassId(const std::string& key)
{
    // Two 64-bit FNV-1a hashes of the key with different offsets.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : key) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c) * 0x100000001b3ull;
    }
    GUID g{};
    g.Data1 = static_cast<DWORD>(a >> 32);
    g.Data2 = static_cast<WORD>(a >> 16);
    // Keeps 12 bits of the hash and puts the version 5 in the top four: low bits 0xABCD become
    // 0x5BCD.
    g.Data3 = static_cast<WORD>((a & 0x0FFF) | 0x5000); // a name-based id
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(b >> (8 * i));
    // Sets the two top bits to 10, the variant mark of a standard UUID: 0xFF becomes 0xBF.
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::vector<AudioPluginInfo> EnumerateAudioPlugins()
{
    std::vector<AudioPluginInfo> found = EnumerateLadspaPlugins();
    std::vector<AudioPluginInfo> lv2 = EnumerateLv2Plugins();
    found.insert(found.end(), std::make_move_iterator(lv2.begin()), std::make_move_iterator(lv2.end()));
    return found;
}

std::unique_ptr<CAudioPluginInstance> CreateAudioPlugin(const AudioPluginInfo& info, int sampleRate, int channels)
{
    // The key's prefix chooses the loader; a key without "lv2:" at its start is taken for LADSPA.
    std::unique_ptr<CPluginBinary> binary = info.key.rfind("lv2:", 0) == 0 ? LoadLv2Plugin(info)
                                                                           : LoadLadspaPlugin(info);
    if (!binary)
        return nullptr;
    auto instance = std::make_unique<CPortedInstance>(info, std::move(binary), sampleRate, channels);
    // When no handle could be made, the instance is dropped here and takes the loaded binary with
    // it.
    return instance->Ready() ? std::move(instance) : nullptr;
}

std::vector<uint8_t> CAudioPluginInstance::SaveSettings() const
{
    // The layout is a 4-byte count followed by one 4-byte float per control, in the machine's byte
    // order: 3 controls take 16 bytes.
    std::vector<uint8_t> out(4 + 4 * static_cast<size_t>(ControlCount()));
    const auto count = static_cast<uint32_t>(ControlCount());
    std::memcpy(out.data(), &count, 4);
    for (int i = 0; i < ControlCount(); ++i) {
        const float v = GetControl(i);
        std::memcpy(out.data() + 4 + 4 * i, &v, 4);
    }
    return out;
}

bool CAudioPluginInstance::LoadSettings(const uint8_t* data, size_t size)
{
    uint32_t count = 0;
    if (!data || size < 4)
        return false;
    std::memcpy(&count, data, 4);
    // Checked before any control is touched, so refused data changes nothing. The count must match
    // exactly; extra bytes at the end are ignored.
    if (count != static_cast<uint32_t>(ControlCount()) || size < 4 + 4 * static_cast<size_t>(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, data + 4 + 4 * i, 4);
        // A NaN would pass through std::clamp unchanged, so values that are not finite are skipped
        // and the control keeps what it had.
        if (std::isfinite(v))
            SetControl(static_cast<int>(i), v);
    }
    return true;
}
