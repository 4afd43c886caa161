/*
 * Implements the mixer calls over CMixerDevice objects, which are either models registered by the
 * program or sound card mixers. An open handle shares ownership of its device. The line and
 * control calls read a snapshot of the device's model, find the line or control in it and fill the
 * caller's structures from it. Line and control ids are positions packed into a DWORD, so they
 * hold only as long as the layout does. A write is checked against a snapshot first and then
 * handed to the device, which checks it again.
 */
#include "platform/media/Mixer.h"

#include "platform/media/MixerInternal.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// The device behind a registered model. One lock covers reads, writes and replacement, and Read
// returns a copy, so callers can go through the model without holding the lock.
class CRegisteredMixerModel::Device : public CMixerDevice {
public:
    explicit Device(MixerModel model) : m_model(std::move(model)) {}

    MixerModel Read() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_model;
    }

    bool Write(DWORD destination, int source, DWORD control, const std::vector<LONG>& values) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (destination >= m_model.destinations.size())
            return false;
        MixerModelDestination& d = m_model.destinations[destination];
        // The size is cast to int so that source -1, the destination line itself, passes this
        // test; compared as unsigned it would become a huge number.
        if (source >= int(d.sources.size()))
            return false;
        MixerModelLine& line = source < 0 ? d.line : d.sources[size_t(source)];
        // A write replaces the whole value list and must match its length. A control whose stored
        // list is shorter than its item list therefore refuses writes, although reads fill the gap
        // with zeros.
        if (control >= line.controls.size() || line.controls[control].values.size() != values.size())
            return false;
        line.controls[control].values = values;
        return true;
    }

    void Replace(MixerModel model)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_model = std::move(model);
    }

private:
    std::mutex m_lock;
    MixerModel m_model;
};

namespace {

struct MixerModelList {
    std::mutex lock;
    std::vector<std::shared_ptr<CMixerDevice>> models;
};

MixerModelList& RegisteredMixerModels()
{
    // Built on first use, so that a CRegisteredMixerModel constructed during static initialisation
    // finds the list ready and the list outlives it.
    static MixerModelList list;
    return list;
}

// Builds the device numbering anew on each call. A number is an index into this result, so it can
// come to mean another device once a model is added or removed.
std::vector<std::shared_ptr<CMixerDevice>> MixerDevices()
{
    MixerModelList& list = RegisteredMixerModels();
    std::vector<std::shared_ptr<CMixerDevice>> devices;
    {
        // The lock covers only the copying of the list; the sound cards are looked up after it is
        // released.
        std::lock_guard<std::mutex> hold(list.lock);
        devices = list.models;
    }
    for (std::shared_ptr<CMixerDevice>& card : mixer_internal::SoundCardMixers())
        devices.push_back(std::move(card));
    return devices;
}

// Line ids: destination << 16 | (source + 1); control ids add the control's
// index in bits 8 to 15 over a line id of fewer than 255 sources.
DWORD MixerLineId(DWORD destination, int source) { return destination << 16 | DWORD(source + 1); }
// Destination 1, source 0, control 1 gives 0x10101. The destination line itself, source -1, has 0
// in the low byte.
DWORD MixerControlId(DWORD destination, int source, DWORD control)
{
    return destination << 16 | control << 8 | DWORD(source + 1);
}

// Cuts the text to size - 1 bytes and zeroes the rest, so the field is always terminated. In a
// 16-byte short name, "Recording Source" becomes "Recording Sourc".
void CopyMixerName(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

struct MixerControlPlace {
    DWORD destination;
    int source;
    DWORD control;
};

// Undoes MixerControlId: 0x10101 becomes destination 1, source 0, control 1, and 0x10000 becomes
// control 0 of destination 1's own line. The result may name a place that does not exist, which
// FindMixerControl checks.
MixerControlPlace PlaceOfMixerControl(DWORD id) { return {id >> 16, int(id & 0xFF) - 1, (id >> 8) & 0xFF}; }

// Returns null for a place outside the model. The pointer leads into the model passed in, so the
// caller has to keep that snapshot alive while using it.
const MixerModelControl* FindMixerControl(const MixerModel& model, MixerControlPlace place)
{
    if (place.destination >= model.destinations.size())
        return nullptr;
    const MixerModelDestination& d = model.destinations[place.destination];
    if (place.source >= int(d.sources.size()))
        return nullptr;
    const MixerModelLine& line = place.source < 0 ? d.line : d.sources[size_t(place.source)];
    return place.control < line.controls.size() ? &line.controls[place.control] : nullptr;
}

} // namespace

// What an HMIXER points to. Its share in the device keeps the device usable after the
// CRegisteredMixerModel that entered it is gone.
struct HMIXER__ {
    std::shared_ptr<CMixerDevice> device;
};

CRegisteredMixerModel::CRegisteredMixerModel(MixerModel model) : m_device(std::make_shared<Device>(std::move(model)))
{
    MixerModelList& list = RegisteredMixerModels();
    std::lock_guard<std::mutex> hold(list.lock);
    list.models.push_back(m_device);
}

CRegisteredMixerModel::~CRegisteredMixerModel()
{
    MixerModelList& list = RegisteredMixerModels();
    std::lock_guard<std::mutex> hold(list.lock);
    // Compares by pointer, so only this object's entry goes, even if another model has the same
    // contents.
    std::erase(list.models, std::shared_ptr<CMixerDevice>(m_device));
}

MixerModel CRegisteredMixerModel::Current() const { return m_device->Read(); }

void CRegisteredMixerModel::Replace(MixerModel model) { m_device->Replace(std::move(model)); }

UINT mixerGetNumDevs() { return UINT(MixerDevices().size()); }

MMRESULT mixerOpen(HMIXER* mixer, UINT device, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (!mixer)
        return MMSYSERR_INVALPARAM;
    *mixer = nullptr;
    // The range check and the lookup use this one list, since a second call could return a
    // different one.
    std::vector<std::shared_ptr<CMixerDevice>> devices = MixerDevices();
    if (device >= devices.size())
        return MMSYSERR_BADDEVICEID;
    *mixer = new HMIXER__{devices[device]};
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    if (!mixer)
        return MMSYSERR_INVALHANDLE;
    // Frees the handle made by mixerOpen and drops its share in the device; the device itself goes
    // only with its last owner.
    delete mixer;
    return MMSYSERR_NOERROR;
}

namespace {

MMRESULT FillMixerCaps(CMixerDevice& device, MIXERCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(MIXERCAPS))
        return MMSYSERR_INVALPARAM;
    const MixerModel model = device.Read();
    std::memset(caps, 0, sizeof *caps);
    CopyMixerName(caps->szPname, sizeof caps->szPname, model.productName);
    caps->cDestinations = DWORD(model.destinations.size());
    return MMSYSERR_NOERROR;
}

} // namespace

// As the API allows, the device is a device number or an open handle.
MMRESULT mixerGetDevCaps(UINT_PTR device, MIXERCAPS* caps, UINT size)
{
    std::vector<std::shared_ptr<CMixerDevice>> devices = MixerDevices();
    // Numbers are tried first: with three devices, 0 to 2 are device numbers.
    if (device < devices.size())
        return FillMixerCaps(*devices[device], caps, size);
    for (const std::shared_ptr<CMixerDevice>& open : devices)
        if (reinterpret_cast<HMIXER>(device)->device == open)
            return FillMixerCaps(*open, caps, size);
    return MMSYSERR_BADDEVICEID;
}

MMRESULT mixerGetLineInfo(HMIXEROBJ mixer, MIXERLINE* line, DWORD flags)
{
    if (!mixer)
        return MMSYSERR_INVALHANDLE;
    if (!line || line->cbStruct < sizeof(MIXERLINE))
        return MMSYSERR_INVALPARAM;
    const MixerModel model = mixer->device->Read();
    const DWORD destination = line->dwDestination;
    if (destination >= model.destinations.size())
        return MIXERR_INVALLINE;
    const MixerModelDestination& d = model.destinations[destination];
    // Only the low four flag bits choose the kind of lookup; higher bits are ignored.
    const bool bySource = (flags & 0xF) == MIXER_GETLINEINFOF_SOURCE;
    if (!bySource && (flags & 0xF) != MIXER_GETLINEINFOF_DESTINATION)
        return MMSYSERR_INVALFLAG;
    const DWORD sourceIndex = line->dwSource;
    if (bySource && sourceIndex >= d.sources.size())
        return MIXERR_INVALLINE;
    const MixerModelLine& found = bySource ? d.sources[sourceIndex] : d.line;
    // The caller's structure is both input and output, so its size, destination and source index
    // are saved before it is cleared.
    const DWORD size = line->cbStruct;
    std::memset(line, 0, sizeof *line);
    line->cbStruct = size;
    line->dwDestination = destination;
    line->dwSource = bySource ? sourceIndex : 0;
    line->dwLineID = MixerLineId(destination, bySource ? int(sourceIndex) : -1);
    line->fdwLine = 1; // active
    line->dwComponentType = found.componentType;
    line->cChannels = 1;
    // Only a destination has connections, one for each source line under it.
    line->cConnections = bySource ? 0 : DWORD(d.sources.size());
    line->cControls = DWORD(found.controls.size());
    CopyMixerName(line->szShortName, sizeof line->szShortName, found.shortName);
    CopyMixerName(line->szName, sizeof line->szName, found.name);
    CopyMixerName(line->Target.szPname, sizeof line->Target.szPname, model.productName);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControls(HMIXEROBJ mixer, MIXERLINECONTROLS* controls, DWORD flags)
{
    if (!mixer)
        return MMSYSERR_INVALHANDLE;
    if (!controls || flags != MIXER_GETLINECONTROLSF_ALL || controls->cbmxctrl < sizeof(MIXERCONTROL) ||
        !controls->pamxctrl)
        return MMSYSERR_INVALPARAM;
    const MixerModel model = mixer->device->Read();
    const DWORD destination = controls->dwLineID >> 16;
    // The low half holds source + 1, so 0 gives -1, the destination line. Line ids use 16 bits for
    // this, control ids only 8.
    const int source = int(controls->dwLineID & 0xFFFF) - 1;
    if (destination >= model.destinations.size() || source >= int(model.destinations[destination].sources.size()))
        return MIXERR_INVALLINE;
    const MixerModelDestination& d = model.destinations[destination];
    const MixerModelLine& line = source < 0 ? d.line : d.sources[size_t(source)];
    // The count has to match exactly; callers can take it from cControls as filled in by
    // mixerGetLineInfo.
    if (controls->cControls != line.controls.size())
        return MMSYSERR_INVALPARAM;
    for (DWORD k = 0; k < controls->cControls; ++k) {
        const MixerModelControl& c = line.controls[k];
        MIXERCONTROL& out = controls->pamxctrl[k];
        std::memset(&out, 0, sizeof out);
        out.cbStruct = sizeof out;
        // The index k becomes part of the id, so the order of a line's controls decides how they
        // are addressed later.
        out.dwControlID = MixerControlId(destination, source, k);
        out.dwControlType = c.type;
        out.cMultipleItems = DWORD(c.items.size());
        out.fdwControl = c.items.empty() ? 0 : MIXERCONTROL_CONTROLF_MULTIPLE;
        CopyMixerName(out.szShortName, sizeof out.szShortName, c.shortName);
        CopyMixerName(out.szName, sizeof out.szName, c.name);
        out.Bounds.lMinimum = c.minimum;
        out.Bounds.lMaximum = c.maximum;
    }
    return MMSYSERR_NOERROR;
}

namespace {

// The number of detail entries a control has: one per item of a list, else one.
size_t MixerDetailCount(const MixerModelControl& control) { return control.items.empty() ? 1 : control.items.size(); }

} // namespace

MMRESULT mixerGetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (!mixer)
        return MMSYSERR_INVALHANDLE;
    if (!details || !details->paDetails)
        return MMSYSERR_INVALPARAM;
    const MixerModel model = mixer->device->Read();
    const MixerModelControl* control = FindMixerControl(model, PlaceOfMixerControl(details->dwControlID));
    if (!control)
        return MIXERR_INVALCONTROL;
    const size_t count = MixerDetailCount(*control);
    // Item texts exist only for list controls, and the caller must ask for all of them at once; a
    // fader or switch is refused here.
    if (flags == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        if (control->items.empty() || details->cbDetails < sizeof(MIXERCONTROLDETAILS_LISTTEXT) ||
            details->cMultipleItems != count)
            return MMSYSERR_INVALPARAM;
        auto* texts = static_cast<MIXERCONTROLDETAILS_LISTTEXT*>(details->paDetails);
        for (size_t k = 0; k < count; ++k) {
            texts[k] = {};
            CopyMixerName(texts[k].szName, sizeof texts[k].szName, control->items[k]);
        }
        return MMSYSERR_NOERROR;
    }
    // A plain control accepts an item count of 0 or 1 and yields one value. A list control needs
    // its exact item count and yields one value per item.
    if (flags != MIXER_GETCONTROLDETAILSF_VALUE || details->cbDetails != sizeof(DWORD) ||
        (control->items.empty() ? details->cMultipleItems > 1 : details->cMultipleItems != count))
        return MMSYSERR_INVALPARAM;
    auto* values = static_cast<LONG*>(details->paDetails);
    for (size_t k = 0; k < count; ++k)
        values[k] = k < control->values.size() ? control->values[k] : 0;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (!mixer)
        return MMSYSERR_INVALHANDLE;
    if (!details || !details->paDetails || flags != MIXER_SETCONTROLDETAILSF_VALUE ||
        details->cbDetails != sizeof(DWORD))
        return MMSYSERR_INVALPARAM;
    const MixerControlPlace place = PlaceOfMixerControl(details->dwControlID);
    const MixerModel model = mixer->device->Read();
    const MixerModelControl* control = FindMixerControl(model, place);
    if (!control)
        return MIXERR_INVALCONTROL;
    const size_t count = MixerDetailCount(*control);
    if (control->items.empty() ? details->cMultipleItems > 1 : details->cMultipleItems != count)
        return MMSYSERR_INVALPARAM;
    const auto* given = static_cast<const LONG*>(details->paDetails);
    std::vector<LONG> values(given, given + count);
    // Faders and switches are pulled into range, so 70000 on a 0 to 65535 fader is stored as
    // 65535. List values pass unchanged, as does a control whose bounds are equal.
    if (control->items.empty() && control->maximum > control->minimum)
        values[0] = std::clamp(values[0], control->minimum, control->maximum);
    // The device may have changed since the snapshot was read, so Write checks the place and the
    // value count again; a refusal there comes back as MMSYSERR_ERROR.
    return mixer->device->Write(place.destination, place.source, place.control, values) ? MMSYSERR_NOERROR
                                                                                        : MMSYSERR_ERROR;
}

namespace {

// The empty item list makes this a plain control with a single value, ranging from 0 to 65535.
MixerModelControl MixerVolume(LONG value)
{
    return {MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", "Volume", 0, 65535, {}, {value}};
}
MixerModelControl MixerMute(LONG value) { return {MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", "Mute", 0, 1, {}, {value}}; }

} // namespace

MixerModel StandardMixerModel(const std::string& productName, const std::string& inputShortName,
                              const std::string& inputName, DWORD inputType)
{
    MixerModel model{productName, {}};
    // Destination 0. Wave starts audible, while the line and the named input start muted with
    // their faders at 30000.
    MixerModelDestination speakers{
        {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Volume", "Volume Control", {MixerVolume(45000), MixerMute(0)}}, {}};
    speakers.sources.push_back(
        {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave", "Wave", {MixerVolume(50000), MixerMute(0)}});
    speakers.sources.push_back(
        {MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line", "Line In", {MixerVolume(30000), MixerMute(1)}});
    speakers.sources.push_back({inputType, inputShortName, inputName, {MixerVolume(30000), MixerMute(1)}});
    model.destinations.push_back(std::move(speakers));
    // The multiplexer lists its items in the reverse order of the sources, as many drivers do.
    MixerModelDestination recording{
        {MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
         "Recording",
         "Recording Control",
         {{MIXERCONTROL_CONTROLTYPE_MUX, "Recording Source", "Recording Source", 0, 1, {inputName, "Line In"}, {0, 1}},
          MixerVolume(40000)}},
        {}};
    // Line In is source 0 here but item 1 of the multiplexer, and the starting values {0, 1}
    // select it. Item texts equal the sources' long names, so match the two by name and not by
    // index.
    recording.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line", "Line In", {MixerVolume(40000)}});
    recording.sources.push_back({inputType, inputShortName, inputName, {MixerVolume(40000)}});
    model.destinations.push_back(std::move(recording));
    return model;
}
