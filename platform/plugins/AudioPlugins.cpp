#include "platform/plugins/AudioPlugins.h"

#include <ladspa.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

std::vector<std::string> PluginFolders()
{
    std::vector<std::string> folders;
    const char* path = std::getenv("LADSPA_PATH");
    std::stringstream list(path && *path ? path : "/usr/local/lib/ladspa:/usr/lib/ladspa");
    for (std::string folder; std::getline(list, folder, ':');)
        if (!folder.empty())
            folders.push_back(folder);
    return folders;
}

// A loaded plug-in library, kept open while an instance uses it.
struct Library {
    void* handle = nullptr;
    LADSPA_Descriptor_Function descriptors = nullptr;
    explicit Library(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            descriptors = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle, "ladspa_descriptor"));
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

float DefaultOf(const LADSPA_PortRangeHint& hint, int sampleRate)
{
    const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
    float low = LADSPA_IS_HINT_BOUNDED_BELOW(d) ? hint.LowerBound : 0.0f;
    float high = LADSPA_IS_HINT_BOUNDED_ABOVE(d) ? hint.UpperBound : 1.0f;
    if (LADSPA_IS_HINT_SAMPLE_RATE(d)) {
        low *= static_cast<float>(sampleRate);
        high *= static_cast<float>(sampleRate);
    }
    const bool log = LADSPA_IS_HINT_LOGARITHMIC(d) && low > 0 && high > 0;
    auto between = [&](float t) {
        return log ? std::exp(std::log(low) * (1 - t) + std::log(high) * t) : low * (1 - t) + high * t;
    };
    switch (d & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM: return low;
    case LADSPA_HINT_DEFAULT_LOW: return between(0.25f);
    case LADSPA_HINT_DEFAULT_MIDDLE: return between(0.5f);
    case LADSPA_HINT_DEFAULT_HIGH: return between(0.75f);
    case LADSPA_HINT_DEFAULT_MAXIMUM: return high;
    case LADSPA_HINT_DEFAULT_0: return 0.0f;
    case LADSPA_HINT_DEFAULT_1: return 1.0f;
    case LADSPA_HINT_DEFAULT_100: return 100.0f;
    case LADSPA_HINT_DEFAULT_440: return 440.0f;
    default: return std::clamp(0.0f, low, high);
    }
}

AudioPluginInfo Describe(const LADSPA_Descriptor* d, const std::string& library)
{
    AudioPluginInfo info;
    info.name = d->Name ? d->Name : "";
    info.label = d->Label ? d->Label : "";
    info.library = library;
    info.key = "ladspa:" + std::to_string(d->UniqueID);
    info.clsid = AudioPluginClassId(info.key);
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortDescriptor port = d->PortDescriptors[p];
        if (LADSPA_IS_PORT_AUDIO(port)) {
            (LADSPA_IS_PORT_INPUT(port) ? info.audioInputs : info.audioOutputs)++;
        } else if (LADSPA_IS_PORT_CONTROL(port) && LADSPA_IS_PORT_INPUT(port)) {
            const LADSPA_PortRangeHint& hint = d->PortRangeHints[p];
            AudioPluginControl c;
            c.name = d->PortNames[p] ? d->PortNames[p] : "";
            c.minimum = LADSPA_IS_HINT_BOUNDED_BELOW(hint.HintDescriptor) ? hint.LowerBound : -1e9f;
            c.maximum = LADSPA_IS_HINT_BOUNDED_ABOVE(hint.HintDescriptor) ? hint.UpperBound : 1e9f;
            c.initial = DefaultOf(hint, 44100);
            info.controls.push_back(c);
        }
    }
    return info;
}

// One LADSPA plug-in: an instance per group of channels its ports take
// (a mono plug-in gets one per channel).
class CLadspaInstance final : public CAudioPluginInstance {
public:
    CLadspaInstance(const AudioPluginInfo& info, std::unique_ptr<Library> library, const LADSPA_Descriptor* d,
                    int sampleRate, int channels)
        : info_(info), library_(std::move(library)), d_(d)
    {
        const int perInstance = std::max(1, std::min(info.audioInputs, info.audioOutputs));
        const int count = std::max(1, (channels + perInstance - 1) / perInstance);
        controls_.resize(info.controls.size());
        for (size_t i = 0; i < controls_.size(); ++i)
            controls_[i] = info.controls[i].initial;
        outputs_.resize(64);
        for (int i = 0; i < count; ++i)
            if (LADSPA_Handle h = d_->instantiate(d_, static_cast<unsigned long>(sampleRate)))
                handles_.push_back(h);
        for (LADSPA_Handle h : handles_) {
            ConnectControls(h);
            if (d_->activate)
                d_->activate(h);
        }
        perInstance_ = perInstance;
    }
    ~CLadspaInstance() override
    {
        for (LADSPA_Handle h : handles_) {
            if (d_->deactivate)
                d_->deactivate(h);
            d_->cleanup(h);
        }
    }
    bool Ready() const { return !handles_.empty(); }
    const AudioPluginInfo& Info() const override { return info_; }
    int ControlCount() const override { return static_cast<int>(controls_.size()); }
    float GetControl(int i) const override { return i >= 0 && i < ControlCount() ? controls_[size_t(i)] : 0.0f; }
    void SetControl(int i, float value) override
    {
        if (i >= 0 && i < ControlCount())
            controls_[size_t(i)] = std::clamp(value, info_.controls[size_t(i)].minimum,
                                              info_.controls[size_t(i)].maximum);
    }
    void Process(float* const* channels, int channelCount, int frames) override
    {
        if (scratch_.size() < static_cast<size_t>(frames) * static_cast<size_t>(perInstance_))
            scratch_.assign(static_cast<size_t>(frames) * static_cast<size_t>(perInstance_), 0.0f);
        int channel = 0;
        for (LADSPA_Handle h : handles_) {
            if (channel >= channelCount)
                break;
            int in = 0, out = 0;
            for (unsigned long p = 0; p < d_->PortCount; ++p) {
                const LADSPA_PortDescriptor port = d_->PortDescriptors[p];
                if (!LADSPA_IS_PORT_AUDIO(port))
                    continue;
                if (LADSPA_IS_PORT_INPUT(port)) {
                    const int c = std::min(channel + in++, channelCount - 1);
                    d_->connect_port(h, p, channels[c]);
                } else {
                    d_->connect_port(h, p, scratch_.data() + static_cast<size_t>(out++) * static_cast<size_t>(frames));
                }
            }
            d_->run(h, static_cast<unsigned long>(frames));
            for (int o = 0; o < out && channel + o < channelCount; ++o)
                std::memcpy(channels[channel + o],
                            scratch_.data() + static_cast<size_t>(o) * static_cast<size_t>(frames),
                            sizeof(float) * static_cast<size_t>(frames));
            channel += perInstance_;
        }
    }
    void Reset() override
    {
        for (LADSPA_Handle h : handles_) {
            if (d_->deactivate)
                d_->deactivate(h);
            if (d_->activate)
                d_->activate(h);
        }
    }

private:
    void ConnectControls(LADSPA_Handle h)
    {
        size_t control = 0, output = 0;
        for (unsigned long p = 0; p < d_->PortCount; ++p) {
            const LADSPA_PortDescriptor port = d_->PortDescriptors[p];
            if (!LADSPA_IS_PORT_CONTROL(port))
                continue;
            if (LADSPA_IS_PORT_INPUT(port))
                d_->connect_port(h, p, &controls_[control++]);
            else
                d_->connect_port(h, p, &outputs_[std::min<size_t>(output++, outputs_.size() - 1)]);
        }
    }

    AudioPluginInfo info_;
    std::unique_ptr<Library> library_;
    const LADSPA_Descriptor* d_;
    std::vector<LADSPA_Handle> handles_;
    std::vector<float> controls_; // addresses stay: never resized after connecting
    std::vector<float> outputs_;
    std::vector<float> scratch_;
    int perInstance_ = 1;
};

} // namespace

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
    g.Data3 = static_cast<WORD>((a & 0x0FFF) | 0x5000); // a name-based id
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(b >> (8 * i));
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::vector<AudioPluginInfo> EnumerateAudioPlugins()
{
    std::vector<AudioPluginInfo> found;
    for (const std::string& folder : PluginFolders()) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".so")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Library library(file.string());
            if (!library.descriptors)
                continue;
            for (unsigned long i = 0; const LADSPA_Descriptor* d = library.descriptors(i); ++i) {
                AudioPluginInfo info = Describe(d, file.string());
                if (info.audioInputs > 0 && info.audioOutputs > 0)
                    found.push_back(std::move(info));
            }
        }
    }
    return found;
}

std::unique_ptr<CAudioPluginInstance> CreateAudioPlugin(const AudioPluginInfo& info, int sampleRate, int channels)
{
    auto library = std::make_unique<Library>(info.library);
    if (!library->descriptors)
        return nullptr;
    for (unsigned long i = 0; const LADSPA_Descriptor* d = library->descriptors(i); ++i) {
        if ("ladspa:" + std::to_string(d->UniqueID) != info.key)
            continue;
        auto instance = std::make_unique<CLadspaInstance>(info, std::move(library), d, sampleRate, channels);
        return instance->Ready() ? std::move(instance) : nullptr;
    }
    return nullptr;
}

std::vector<uint8_t> CAudioPluginInstance::SaveSettings() const
{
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
    if (count != static_cast<uint32_t>(ControlCount()) || size < 4 + 4 * static_cast<size_t>(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, data + 4 + 4 * i, 4);
        if (std::isfinite(v))
            SetControl(static_cast<int>(i), v);
    }
    return true;
}
