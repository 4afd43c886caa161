// The sound cards' simple mixers as mixer devices. libasound is loaded when
// a caller first asks for the devices, so the program runs on a machine
// without it. A card gives two destinations: the speakers with the master
// element's volume and mute over every other playback element, and the
// recording destination with a multiplexer over the capture inputs (the
// card's capture-source list, else its capture switches, one on at a time)
// and the capture element's volume over every other capture element.
#include "platform/media/MixerInternal.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// This one list is expanded twice: once to declare a pointer per function in AlsaLibrary, and once
// to look each of them up by name in Alsa(). A new libasound call needs only a line here, and a
// name the library does not export turns the whole library off.
#define TEV_ALSA_FUNCTIONS(X)                                                                                          \
    X(snd_card_next)                                                                                                   \
    X(snd_card_get_name)                                                                                               \
    X(snd_mixer_open)                                                                                                  \
    X(snd_mixer_attach)                                                                                                \
    X(snd_mixer_selem_register)                                                                                        \
    X(snd_mixer_load)                                                                                                  \
    X(snd_mixer_close)                                                                                                 \
    X(snd_mixer_handle_events)                                                                                         \
    X(snd_mixer_first_elem)                                                                                            \
    X(snd_mixer_elem_next)                                                                                             \
    X(snd_mixer_selem_get_name)                                                                                        \
    X(snd_mixer_selem_has_playback_volume)                                                                             \
    X(snd_mixer_selem_has_playback_switch)                                                                             \
    X(snd_mixer_selem_has_capture_volume)                                                                              \
    X(snd_mixer_selem_has_capture_switch)                                                                              \
    X(snd_mixer_selem_get_playback_volume_range)                                                                       \
    X(snd_mixer_selem_get_capture_volume_range)                                                                        \
    X(snd_mixer_selem_get_playback_volume)                                                                             \
    X(snd_mixer_selem_get_capture_volume)                                                                              \
    X(snd_mixer_selem_get_playback_switch)                                                                             \
    X(snd_mixer_selem_get_capture_switch)                                                                              \
    X(snd_mixer_selem_set_playback_volume_all)                                                                         \
    X(snd_mixer_selem_set_capture_volume_all)                                                                          \
    X(snd_mixer_selem_set_playback_switch_all)                                                                         \
    X(snd_mixer_selem_set_capture_switch_all)                                                                          \
    X(snd_mixer_selem_is_enum_capture)                                                                                 \
    X(snd_mixer_selem_get_enum_items)                                                                                  \
    X(snd_mixer_selem_get_enum_item_name)                                                                              \
    X(snd_mixer_selem_get_enum_item)                                                                                   \
    X(snd_mixer_selem_set_enum_item)

struct AlsaLibrary {
// decltype takes the pointer type from the ALSA header without calling the function or linking to
// it. The leading :: is needed because the member has the same name as the global function.
#define TEV_ALSA_POINTER(name) decltype(&::name) name = nullptr;
    TEV_ALSA_FUNCTIONS(TEV_ALSA_POINTER)
#undef TEV_ALSA_POINTER
    bool loaded = false;
};

// Loads the library on the first call and returns the same table from then on. Initialising a
// static local is thread-safe, so callers need no lock of their own. The pointers may be called
// only if loaded is true, which SoundCardMixers checks before it opens a card.
const AlsaLibrary& Alsa()
{
    static const AlsaLibrary library = [] {
        AlsaLibrary lib;
        // The handle is not closed once the pointers are taken from it, because they are valid
        // only while the library stays mapped.
        void* handle = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return lib;
        // Stays true only if every lookup succeeds, so a library that lacks even one function
        // counts as not loaded and no caller has to test single pointers.
        bool complete = true;
#define TEV_ALSA_RESOLVE(name)                                                                                         \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                            \
    complete = complete && lib.name;
        TEV_ALSA_FUNCTIONS(TEV_ALSA_RESOLVE)
#undef TEV_ALSA_RESOLVE
        lib.loaded = complete;
        return lib;
    }();
    return library;
}

enum class AlsaControlKind { PlaybackVolume, PlaybackMute, CaptureVolume, CaptureEnum, CaptureSwitches };

// Ties one control of the model to the ALSA element behind it. Bindings stand in the same order as
// the controls of their line, so a control's index finds both.
struct AlsaControlBinding {
    AlsaControlKind kind;
    snd_mixer_elem_t* element;               // the element of a volume, mute or capture list
    std::vector<snd_mixer_elem_t*> switches; // the items of a multiplexer over capture switches
};

// Picks the line type by a case-sensitive search for a word inside the element name, so "Mic
// Boost" counts as a microphone. The order of the table decides when several words fit, not their
// place in the name: "Mic/Line" gives the line type. A name with none of the words gets the plain
// source type.
DWORD ComponentTypeOfAlsaElement(const std::string& name)
{
    struct NamedType {
        const char* word;
        DWORD type;
    };
    static const NamedType types[] = {
        {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},      {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
        {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}, {"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
        {"Aux", MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY},  {"Video", MIXERLINE_COMPONENTTYPE_SRC_ANALOG},
        {"TV", MIXERLINE_COMPONENTTYPE_SRC_ANALOG},      {"IEC958", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL}};
    for (const NamedType& t : types)
        if (name.find(t.word) != std::string::npos)
            return t.type;
    return MIXERLINE_COMPONENTTYPE_SRC_FIRST;
}

// One card's mixer. The constructor fixes the layout and the bindings once; Read then fills a copy
// of that layout with current values and Write sends one control's values to the card. Both reach
// an element through m_bindings, indexed by destination, line and control.
class CAlsaMixerDevice : public CMixerDevice {
public:
    // Takes ownership of an opened and loaded mixer, which the destructor closes. BuildLayout
    // walks its elements, so loading must come first.
    CAlsaMixerDevice(snd_mixer_t* mixer, std::string productName) : m_mixer(mixer)
    {
        m_layout.productName = std::move(productName);
        BuildLayout();
    }
    ~CAlsaMixerDevice() override { Alsa().snd_mixer_close(m_mixer); }

    MixerModel Read() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Lets the library take in pending changes, such as a volume moved by another program,
        // before the values are read below.
        Alsa().snd_mixer_handle_events(m_mixer);
        // Values go into a copy, so the caller gets its own snapshot and m_layout keeps only the
        // structure.
        MixerModel model = m_layout;
        for (size_t d = 0; d < model.destinations.size(); ++d) {
            MixerModelDestination& destination = model.destinations[d];
            ReadLine(destination.line, m_bindings[d][0]);
            for (size_t s = 0; s < destination.sources.size(); ++s)
                ReadLine(destination.sources[s], m_bindings[d][s + 1]);
        }
        return model;
    }

    // A source of -1 means the destination's own line, since source + 1 indexes the bindings: -1
    // gives slot 0 and source 2 gives slot 3. An index out of range, or an empty value list,
    // returns false before the card is touched.
    bool Write(DWORD destination, int source, DWORD control, const std::vector<LONG>& values) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The conversion to size_t turns any source below -1 into a huge number, so this one
        // comparison also rejects negative sources.
        if (destination >= m_bindings.size() || size_t(source + 1) >= m_bindings[destination].size() ||
            control >= m_bindings[destination][size_t(source + 1)].size() || values.empty())
            return false;
        const AlsaControlBinding& b = m_bindings[destination][size_t(source + 1)][control];
        const AlsaLibrary& alsa = Alsa();
        switch (b.kind) {
        case AlsaControlKind::PlaybackVolume:
            return alsa.snd_mixer_selem_set_playback_volume_all(b.element, values[0]) == 0;
        // ALSA's switch is on while the element sounds, the opposite of a mute, so the value is
        // inverted: mute 1 writes switch 0.
        case AlsaControlKind::PlaybackMute:
            return alsa.snd_mixer_selem_set_playback_switch_all(b.element, values[0] ? 0 : 1) == 0;
        case AlsaControlKind::CaptureVolume:
            return alsa.snd_mixer_selem_set_capture_volume_all(b.element, values[0]) == 0;
        // The first non-zero value names the chosen item: {0, 0, 1, 0} selects item 2. With no
        // value set there is nothing to choose, and the write fails.
        case AlsaControlKind::CaptureEnum:
            for (size_t k = 0; k < values.size(); ++k)
                if (values[k])
                    return alsa.snd_mixer_selem_set_enum_item(b.element, SND_MIXER_SCHN_MONO, unsigned(k)) == 0;
            return false;
        // Each item has its own switch, so all of them are written and not only the chosen one:
        // {0, 1, 0} turns the second input on and the others off. The shorter of the two lists
        // ends the loop.
        case AlsaControlKind::CaptureSwitches:
            for (size_t k = 0; k < values.size() && k < b.switches.size(); ++k)
                alsa.snd_mixer_selem_set_capture_switch_all(b.switches[k], values[k] ? 1 : 0);
            return true;
        }
        return false;
    }

private:
    using LineBindings = std::vector<AlsaControlBinding>;

    // Sorts the card's elements into the two destinations in a single pass. An element with both
    // playback and capture controls, as a microphone may have, becomes a source of both. Controls
    // and bindings must be added in pairs and in the same order, because Read and Write match them
    // by index alone.
    void BuildLayout()
    {
        const AlsaLibrary& alsa = Alsa();
        MixerModelDestination speakers{{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Master", "Master", {}}, {}};
        MixerModelDestination recording{{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Capture", "Capture", {}}, {}};
        // Each starts with one empty slot for the destination's own line, so that sources pushed
        // later land at index 1 and up even when the card has no Master or Capture element.
        std::vector<LineBindings> speakerBindings(1), recordingBindings(1);
        MixerModelControl captureList{MIXERCONTROL_CONTROLTYPE_MUX, "Capture Source", "Capture Source", 0, 1, {}, {}};
        // Assumes a list built from capture switches until an enumerated capture source turns up.
        AlsaControlBinding captureListBinding{AlsaControlKind::CaptureSwitches, nullptr, {}};
        for (snd_mixer_elem_t* e = alsa.snd_mixer_first_elem(m_mixer); e; e = alsa.snd_mixer_elem_next(e)) {
            const std::string name = alsa.snd_mixer_selem_get_name(e);
            const bool master = name == "Master", capture = name == "Capture";
            if (alsa.snd_mixer_selem_is_enum_capture(e)) {
                // Replacing the binding also drops the switches gathered so far, and the item
                // names are cleared with it, so names and targets cannot mix. If a card has
                // several such lists, the last one is used.
                captureListBinding = {AlsaControlKind::CaptureEnum, e, {}};
                captureList.items.clear();
                const int count = alsa.snd_mixer_selem_get_enum_items(e);
                for (int k = 0; k < count; ++k) {
                    char item[MIXER_LONG_NAME_CHARS] = {};
                    alsa.snd_mixer_selem_get_enum_item_name(e, unsigned(k), sizeof item, item);
                    // Added for every k, so an item's place in the list equals the ALSA item
                    // number that Write sends.
                    captureList.items.push_back(item);
                }
                continue;
            }
            if (alsa.snd_mixer_selem_has_playback_volume(e) || alsa.snd_mixer_selem_has_playback_switch(e)) {
                MixerModelLine line{ComponentTypeOfAlsaElement(name), name, name, {}};
                LineBindings bindings;
                AddPlaybackControls(e, &line, &bindings);
                if (master) {
                    // Only the controls are taken over; the destination keeps its speaker type and
                    // its name. Any other playback element becomes a source with a line of its
                    // own.
                    speakers.line.controls = line.controls;
                    speakerBindings[0] = bindings;
                } else {
                    speakers.sources.push_back(line);
                    speakerBindings.push_back(bindings);
                }
            }
            const bool captureVolume = alsa.snd_mixer_selem_has_capture_volume(e);
            if (captureVolume || alsa.snd_mixer_selem_has_capture_switch(e)) {
                MixerModelLine line{ComponentTypeOfAlsaElement(name), name, name, {}};
                LineBindings bindings;
                if (captureVolume) {
                    long minimum = 0, maximum = 0;
                    alsa.snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum);
                    line.controls.push_back(
                        {MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", "Volume", LONG(minimum), LONG(maximum), {}, {0}});
                    bindings.push_back({AlsaControlKind::CaptureVolume, e, {}});
                }
                // The Capture element controls the recording destination itself, so it becomes
                // neither a source nor an item of the multiplexer, and its capture switch is not
                // shown.
                if (capture) {
                    recording.line.controls = line.controls;
                    recordingBindings[0] = bindings;
                    continue;
                }
                // Once an enumerated list is found, switches no longer add items, since the names
                // would not match its item numbers.
                if (alsa.snd_mixer_selem_has_capture_switch(e) &&
                    captureListBinding.kind != AlsaControlKind::CaptureEnum) {
                    captureList.items.push_back(name);
                    captureListBinding.switches.push_back(e);
                }
                // Reached also by an element that has only a switch; it becomes a source without
                // controls.
                recording.sources.push_back(line);
                recordingBindings.push_back(bindings);
            }
        }
        if (!captureList.items.empty()) {
            // One value per item; ReadLine fills only the slots that exist, so the list must have
            // its full length here.
            captureList.values.assign(captureList.items.size(), 0);
            // The multiplexer goes in front of the capture volume in both lists, which makes it
            // control 0 and the volume, if there is one, control 1.
            recording.line.controls.insert(recording.line.controls.begin(), captureList);
            recordingBindings[0].insert(recordingBindings[0].begin(), captureListBinding);
        }
        // Both lists name the speakers first, so destination 0 is playback and destination 1 is
        // recording in the model as well as in the bindings.
        m_layout.destinations = {speakers, recording};
        m_bindings = {speakerBindings, recordingBindings};
    }

    // Adds the volume first and then the mute, each together with its binding. An element with
    // only a switch therefore has its mute at index 0, not 1. The volume keeps the card's raw
    // range, so a range of 0 to 87 appears as just that and Write passes values on unscaled.
    void AddPlaybackControls(snd_mixer_elem_t* e, MixerModelLine* line, LineBindings* bindings)
    {
        const AlsaLibrary& alsa = Alsa();
        if (alsa.snd_mixer_selem_has_playback_volume(e)) {
            long minimum = 0, maximum = 0;
            alsa.snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum);
            line->controls.push_back(
                {MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", "Volume", LONG(minimum), LONG(maximum), {}, {0}});
            bindings->push_back({AlsaControlKind::PlaybackVolume, e, {}});
        }
        if (alsa.snd_mixer_selem_has_playback_switch(e)) {
            line->controls.push_back({MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", "Mute", 0, 1, {}, {0}});
            bindings->push_back({AlsaControlKind::PlaybackMute, e, {}});
        }
    }

    // Fills the values of one line from the card; the caller must hold m_lock. The front left
    // channel stands for all channels, as Write sets them all alike.
    void ReadLine(MixerModelLine& line, const LineBindings& bindings)
    {
        const AlsaLibrary& alsa = Alsa();
        for (size_t k = 0; k < line.controls.size() && k < bindings.size(); ++k) {
            const AlsaControlBinding& b = bindings[k];
            std::vector<LONG>& values = line.controls[k].values;
            long volume = 0;
            int on = 0;
            unsigned item = 0;
            switch (b.kind) {
            case AlsaControlKind::PlaybackVolume:
                alsa.snd_mixer_selem_get_playback_volume(b.element, SND_MIXER_SCHN_FRONT_LEFT, &volume);
                values = {LONG(volume)};
                break;
            case AlsaControlKind::PlaybackMute:
                alsa.snd_mixer_selem_get_playback_switch(b.element, SND_MIXER_SCHN_FRONT_LEFT, &on);
                values = {on ? 0 : 1};
                break;
            case AlsaControlKind::CaptureVolume:
                alsa.snd_mixer_selem_get_capture_volume(b.element, SND_MIXER_SCHN_FRONT_LEFT, &volume);
                values = {LONG(volume)};
                break;
            case AlsaControlKind::CaptureEnum:
                alsa.snd_mixer_selem_get_enum_item(b.element, SND_MIXER_SCHN_MONO, &item);
                // Turns the item number into one flag per item: item 2 of four gives {0, 0, 1, 0},
                // the form Write accepts.
                for (size_t i = 0; i < values.size(); ++i)
                    values[i] = i == item ? 1 : 0;
                break;
            case AlsaControlKind::CaptureSwitches:
                for (size_t i = 0; i < values.size() && i < b.switches.size(); ++i) {
                    alsa.snd_mixer_selem_get_capture_switch(b.switches[i], SND_MIXER_SCHN_FRONT_LEFT, &on);
                    values[i] = on ? 1 : 0;
                }
                break;
            }
        }
    }

    // Held through each Read and Write, so two threads never use the mixer handle at once.
    std::mutex m_lock;
    snd_mixer_t* m_mixer;
    // Structure only: its values stay at the zeros BuildLayout gave them.
    MixerModel m_layout;
    std::vector<std::vector<LineBindings>> m_bindings; // per destination: its line, then each source
};

// Opens card n as "hw:n" and hands the mixer to a new device. Returns null if any step fails. The
// steps depend on each other: the simple elements must be registered before loading creates them.
std::shared_ptr<CMixerDevice> OpenAlsaCardMixer(int card)
{
    const AlsaLibrary& alsa = Alsa();
    const std::string address = "hw:" + std::to_string(card);
    snd_mixer_t* mixer = nullptr;
    if (alsa.snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (alsa.snd_mixer_attach(mixer, address.c_str()) < 0 ||
        alsa.snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || alsa.snd_mixer_load(mixer) < 0) {
        // No device owns the mixer yet, so it has to be closed here.
        alsa.snd_mixer_close(mixer);
        return nullptr;
    }
    char* name = nullptr;
    std::string productName = address;
    if (alsa.snd_card_get_name(card, &name) == 0 && name) {
        // The name is allocated by ALSA for the caller, so it is copied and then freed. Without
        // one, the address such as "hw:0" serves as the product name.
        productName = name;
        std::free(name);
    }
    return std::make_shared<CAlsaMixerDevice>(mixer, productName);
}

} // namespace

namespace mixer_internal {

// The cards are looked up once: a card plugged in later needs a restart.
std::vector<std::shared_ptr<CMixerDevice>> SoundCardMixers()
{
    static const std::vector<std::shared_ptr<CMixerDevice>> cards = [] {
        std::vector<std::shared_ptr<CMixerDevice>> found;
        if (!Alsa().loaded)
            return found;
        // Starting from -1 asks ALSA for the first card, and a result of -1 means there are no
        // more. A card whose mixer cannot be opened is skipped, so positions in the list can
        // differ from card numbers: cards 0 and 2 alone give positions 0 and 1.
        for (int card = -1; Alsa().snd_card_next(&card) == 0 && card >= 0;)
            if (std::shared_ptr<CMixerDevice> device = OpenAlsaCardMixer(card))
                found.push_back(std::move(device));
        return found;
    }();
    return cards;
}

} // namespace mixer_internal
