// LADSPA plug-ins found in the folders of LADSPA_PATH (or /usr/local/lib/ladspa
// and /usr/lib/ladspa), each named by "ladspa:<unique id>".
#include "platform/plugins/PluginBinaryInternal.h"

#include <ladspa.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace audio_plugins_internal {
namespace {

// LADSPA_PATH is read again on each call, and an unset or empty one gives the two default folders.
// Empty parts are dropped, so "/a::/b" yields "/a" and "/b".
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

// A loaded plug-in library, kept open while a plug-in of it is in use.
struct Library {
    void* handle = nullptr;
    LADSPA_Descriptor_Function descriptors = nullptr;
    explicit Library(const std::string& path)
    {
        // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of
        // processing. RTLD_LOCAL keeps its symbols, ladspa_descriptor among them, out of the way
        // of libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A failed load and a library without the entry point both leave descriptors null, so
        // callers test that one field.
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

std::string KeyOf(const LADSPA_Descriptor* d) { return "ladspa:" + std::to_string(d->UniqueID); }

// The fixed defaults, whatever the bounds.
bool IsFixedDefault(LADSPA_PortRangeHintDescriptor d)
{
    switch (d & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_0:
    case LADSPA_HINT_DEFAULT_1:
    case LADSPA_HINT_DEFAULT_100:
    case LADSPA_HINT_DEFAULT_440: return true;
    default: return false;
    }
}

// The start value: a fixed default as it is, one between the bounds in the
// bounds' unit (fractions of the sample rate where the hint says so).
float DefaultOf(const LADSPA_PortRangeHint& hint)
{
    const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
    const float low = LADSPA_IS_HINT_BOUNDED_BELOW(d) ? hint.LowerBound : 0.0f;
    const float high = LADSPA_IS_HINT_BOUNDED_ABOVE(d) ? hint.UpperBound : 1.0f;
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
    // With no default hint the start value is the point of the range nearest to 0: bounds of 2 and
    // 10 give 2.
    default: return std::clamp(0.0f, low, high);
    }
}

// Copies what it needs into strings and numbers, because the enumeration closes the library soon
// after and the descriptor goes with it.
AudioPluginInfo Describe(const LADSPA_Descriptor* d, const std::string& library)
{
    AudioPluginInfo info;
    info.name = d->Name ? d->Name : "";
    info.label = d->Label ? d->Label : "";
    info.library = library;
    info.key = KeyOf(d);
    info.clsid = AudioPluginClassId(info.key);
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortDescriptor port = d->PortDescriptors[p];
        // Control outputs get no entry. Controls are added in port order, so control k belongs to
        // the k-th ControlIn port that CLadspaBinary lists.
        if (LADSPA_IS_PORT_AUDIO(port)) {
            (LADSPA_IS_PORT_INPUT(port) ? info.audioInputs : info.audioOutputs)++;
        } else if (LADSPA_IS_PORT_CONTROL(port) && LADSPA_IS_PORT_INPUT(port)) {
            const LADSPA_PortRangeHint& hint = d->PortRangeHints[p];
            AudioPluginControl c;
            c.name = d->PortNames[p] ? d->PortNames[p] : "";
            // A missing bound becomes plus or minus 1e9, so clamping to the range leaves ordinary
            // values alone.
            c.minimum = LADSPA_IS_HINT_BOUNDED_BELOW(hint.HintDescriptor) ? hint.LowerBound : -1e9f;
            c.maximum = LADSPA_IS_HINT_BOUNDED_ABOVE(hint.HintDescriptor) ? hint.UpperBound : 1e9f;
            c.perSampleRate = LADSPA_IS_HINT_SAMPLE_RATE(hint.HintDescriptor);
            // A fixed default is an absolute value even when the bounds are fractions of the rate.
            // With bounds 0 and 0.5 at 48000 Hz, a middle default is stored as 0.25 and means
            // 12000, but a default of 440 stays 440.
            c.initialPerSampleRate = c.perSampleRate && !IsFixedDefault(hint.HintDescriptor);
            c.initial = DefaultOf(hint);
            info.controls.push_back(c);
        }
    }
    return info;
}

class CLadspaBinary final : public CPluginBinary {
public:
    CLadspaBinary(std::unique_ptr<Library> library, const LADSPA_Descriptor* d) : library_(std::move(library)), d_(d)
    {
        // One entry is pushed for each port, so a position in ports_ is also the port number that
        // Connect expects.
        for (unsigned long p = 0; p < d->PortCount; ++p) {
            const LADSPA_PortDescriptor port = d->PortDescriptors[p];
            const bool input = LADSPA_IS_PORT_INPUT(port);
            if (LADSPA_IS_PORT_AUDIO(port))
                ports_.push_back(input ? PortKind::AudioIn : PortKind::AudioOut);
            else
                ports_.push_back(input ? PortKind::ControlIn : PortKind::ControlOut);
        }
    }
    const std::vector<PortKind>& Ports() const override { return ports_; }
    void* Instantiate(int sampleRate) override { return d_->instantiate(d_, static_cast<unsigned long>(sampleRate)); }
    void Connect(void* h, uint32_t port, float* data) override { d_->connect_port(h, port, data); }
    void Activate(void* h) override
    {
        // LADSPA lets a plug-in leave activate and deactivate null, so both are tested before the
        // call; the other functions used here are mandatory.
        if (d_->activate)
            d_->activate(h);
    }
    void Deactivate(void* h) override
    {
        if (d_->deactivate)
            d_->deactivate(h);
    }
    void Run(void* h, uint32_t frames) override { d_->run(h, frames); }
    void Cleanup(void* h) override { d_->cleanup(h); }

private:
    // Keeps the library open for as long as this object lives: d_ and the functions it points to
    // lie inside the library.
    std::unique_ptr<Library> library_;
    const LADSPA_Descriptor* d_;
    std::vector<PortKind> ports_;
};

} // namespace

std::vector<AudioPluginInfo> EnumerateLadspaPlugins()
{
    std::vector<AudioPluginInfo> found;
    for (const std::string& folder : PluginFolders()) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".so")
                files.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the order within a folder the same from
        // run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Library library(file.string());
            if (!library.descriptors)
                continue;
            // The library marks the end of its list with a null descriptor. A single file may hold
            // several plug-ins.
            for (unsigned long i = 0; const LADSPA_Descriptor* d = library.descriptors(i); ++i) {
                AudioPluginInfo info = Describe(d, file.string());
                if (info.audioInputs > 0 && info.audioOutputs > 0)
                    found.push_back(std::move(info));
            }
        }
    }
    return found;
}

std::unique_ptr<CPluginBinary> LoadLadspaPlugin(const AudioPluginInfo& info)
{
    auto library = std::make_unique<Library>(info.library);
    if (!library->descriptors)
        return nullptr;
    // The plug-in is found again by its key, not by its index, so a changed order inside the
    // library does no harm. The library moves into the result, which keeps d valid; on a failed
    // search it is closed on return.
    for (unsigned long i = 0; const LADSPA_Descriptor* d = library->descriptors(i); ++i)
        if (KeyOf(d) == info.key)
            return std::make_unique<CLadspaBinary>(std::move(library), d);
    return nullptr;
}

} // namespace audio_plugins_internal
