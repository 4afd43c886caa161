/*
 * Reads and sets volumes, mutes and source selections of a Windows mixer device, and keeps a
 * snapshot of them in the registry. Opening a device builds one vector of lines per destination,
 * the destination line first and its sources after it, and each control keeps the value it finds.
 * The setters write to the driver without changing these stored values, so the destructor can put
 * the found state back; LoadSettings replaces them with saved ones. The selected and the monitor
 * line are pointers into the vectors, which must not grow or be rebuilt while those are in use.
 */
#include "capture/Mixer.h"

#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Sizes of the snapshot's parts: the device name once, then a name for each line and a record for
// each control. A control's 20 bytes are a 16-byte name and a 4-byte value.
constexpr size_t kMixerSnapshotNameBytes = 32;
constexpr size_t kMixerSnapshotLineBytes = 16, kMixerSnapshotControlBytes = 20;

std::string MixerLowerCased(const char* text)
{
    std::string out(text ? text : "");
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // can hold for letters outside ASCII.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ignores case only if the caller has already lowered the text sought. An empty text is found in
// every name, so callers have to rule it out.
bool MixerNameContains(const char* name, const std::string& loweredText)
{
    return MixerLowerCased(name).find(loweredText) != std::string::npos;
}

// A name as the snapshot keeps it: the field's bytes, zero-padded.
void PutMixerSnapshotName(uint8_t* field, size_t size, const char* name)
{
    std::memset(field, 0, size);
    // A name that fills the whole field has no terminating zero, so fields are compared as bytes
    // and never read as C strings.
    std::memcpy(field, name, std::min(std::strlen(name), size));
}

bool MixerSnapshotNameMatches(const uint8_t* field, size_t size, const char* name)
{
    // Builds the field the name would give and compares all of it, padding included, so "Line"
    // does not match "Line In". The size must not exceed this buffer.
    uint8_t expected[kMixerSnapshotNameBytes];
    PutMixerSnapshotName(expected, size, name);
    return std::memcmp(field, expected, size) == 0;
}

} // namespace

// ---- CMixerControl -------------------------------------------------------

CMixerControl::CMixerControl(HMIXER mixer, const MIXERCONTROL& record) : m_mixer(mixer), m_control(record)
{
    MIXERCONTROLDETAILS details{sizeof details, m_control.dwControlID, 1, 0, sizeof(DWORD), nullptr};
    // For a list the whole selection is kept, one flag per item, and the stored value becomes -1.
    // SetValue takes -1 as the order to write that kept selection back.
    if (IsList()) {
        m_selection.assign(m_control.cMultipleItems, 0);
        details.cMultipleItems = m_control.cMultipleItems;
        details.paDetails = m_selection.data();
        mixerGetControlDetails(m_mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE);
        m_stored = -1;
        return;
    }
    details.paDetails = &m_value;
    mixerGetControlDetails(m_mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE);
    // Faders are kept as a percentage: with bounds 0 to 65535 a raw value of 32768 is stored as
    // 50. The product is formed in 64 bits so that a wide range cannot overflow it, and an empty
    // range gives 0 instead of a division by zero.
    const LONG range = m_control.Bounds.lMaximum - m_control.Bounds.lMinimum;
    if (IsFader())
        m_stored = range > 0 ? int32_t(int64_t(m_value) * 100 / range) : 0;
    else
        m_stored = m_value ? 1 : 0;
}

bool CMixerControl::IsFader() const
{
    return Type() == MIXERCONTROL_CONTROLTYPE_FADER || Type() == MIXERCONTROL_CONTROLTYPE_VOLUME;
}

bool CMixerControl::IsSwitch() const
{
    return Type() == MIXERCONTROL_CONTROLTYPE_ONOFF || Type() == MIXERCONTROL_CONTROLTYPE_MUTE;
}

bool CMixerControl::IsList() const
{
    return Type() == MIXERCONTROL_CONTROLTYPE_SINGLESELECT || Type() == MIXERCONTROL_CONTROLTYPE_MUX;
}

// A channel count of 1 makes the driver treat all channels alike, so one value sets left and right
// together. The item count must be 0 for controls that are not lists.
MMRESULT CMixerControl::WriteDetails(std::vector<LONG>& values)
{
    MIXERCONTROLDETAILS details{sizeof details, m_control.dwControlID, 1, IsList() ? DWORD(values.size()) : 0,
                                sizeof(DWORD),  values.data()};
    return mixerSetControlDetails(m_mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE);
}

// The meaning of the value depends on the control: a percentage for a fader, 0 or 1 for a switch,
// and for a list a source index or -1 for the selection found at the start. Other types and
// indexes out of range give 1, an error code. The stored value is not changed.
MMRESULT CMixerControl::SetValue(int32_t value, const char* name)
{
    if (IsFader()) {
        const LONG minimum = m_control.Bounds.lMinimum, maximum = m_control.Bounds.lMaximum;
        // With bounds 0 to 65535, 75 percent gives 49151.25, written as 49151. Computing in double
        // keeps the product from overflowing a LONG.
        std::vector<LONG> raw{LONG(double(maximum - minimum) * value * 0.01 + minimum)};
        return WriteDetails(raw);
    }
    if (IsSwitch()) {
        std::vector<LONG> state{value};
        return WriteDetails(state);
    }
    const int32_t items = int32_t(m_control.cMultipleItems);
    if (!IsList() || value >= items || value < -1)
        return 1;
    if (value == -1) {
        // WriteDetails takes a modifiable vector for the API's pointer, so a copy goes out and the
        // kept selection stays as it was.
        std::vector<LONG> selection = m_selection;
        return WriteDetails(selection);
    }
    // Many drivers list the items in the reverse order of the source lines:
    // the item from the end is taken when its text names the source.
    int32_t item = items - value - 1;
    // With four items, value 1 gives item 2 from the end. If item 2's text does not contain the
    // name, or the texts cannot be read, item 1 is taken instead. Without a name the reversed
    // position stands unchecked.
    if (name && *name) {
        std::vector<MIXERCONTROLDETAILS_LISTTEXT> texts(static_cast<size_t>(items));
        MIXERCONTROLDETAILS details{
            sizeof details, m_control.dwControlID, 1, DWORD(items), sizeof(MIXERCONTROLDETAILS_LISTTEXT), texts.data()};
        if (mixerGetControlDetails(m_mixer, &details, MIXER_GETCONTROLDETAILSF_LISTTEXT) != MMSYSERR_NOERROR ||
            !std::strstr(texts[size_t(item)].szName, name))
            item = value;
    }
    // The driver expects a flag for each item, so the selection is written as a whole with exactly
    // one set.
    std::vector<LONG> selection(size_t(items), 0);
    selection[size_t(item)] = 1;
    return WriteDetails(selection);
}

// ---- CMixerLine ----------------------------------------------------------

CMixerLine::CMixerLine(HMIXER mixer, const MIXERLINE& record) : m_mixer(mixer), m_line(record)
{
    // A line without controls is left with an empty list, and the driver is not asked.
    if (m_line.cControls == 0)
        return;
    std::vector<MIXERCONTROL> records(m_line.cControls);
    MIXERLINECONTROLS request{sizeof request,   m_line.dwLineID,      0,
                              m_line.cControls, sizeof(MIXERCONTROL), records.data()};
    if (mixerGetLineControls(m_mixer, &request, MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR)
        return; // a line whose controls cannot be read keeps none
    // Constructing a control reads its current value, so this loop also records the state the
    // destructor later restores.
    for (const MIXERCONTROL& control : records)
        m_controls.emplace_back(m_mixer, control);
}

CMixerControl* CMixerLine::FindControl(DWORD type)
{
    for (CMixerControl& control : m_controls)
        if (control.Type() == type)
            return &control;
    return nullptr;
}

const CMixerControl* CMixerLine::FindControl(DWORD type) const
{
    // The cast is harmless: the other overload only searches, and its result goes back as const.
    return const_cast<CMixerLine*>(this)->FindControl(type);
}

// Prefers a real volume control and takes a plain fader only in its absence. GetVolume repeats the
// same order for const lines.
CMixerControl* CMixerLine::VolumeControl()
{
    CMixerControl* volume = FindControl(MIXERCONTROL_CONTROLTYPE_VOLUME);
    return volume ? volume : FindControl(MIXERCONTROL_CONTROLTYPE_FADER);
}

MMRESULT CMixerLine::SetVolume(int32_t percent)
{
    CMixerControl* volume = VolumeControl();
    // Only the low byte of the percentage counts. A line with neither control gives 1, as a
    // refused value does.
    return volume ? volume->SetValue(percent & 0xFF, nullptr) : 1;
}

// Gives the percentage kept when the line was built or loaded from a snapshot, not one set since
// through SetVolume. A line without a volume control gives -1.
int32_t CMixerLine::GetVolume() const
{
    const CMixerControl* volume = FindControl(MIXERCONTROL_CONTROLTYPE_VOLUME);
    if (!volume)
        volume = FindControl(MIXERCONTROL_CONTROLTYPE_FADER);
    return volume ? volume->StoredValue() : -1;
}

// Takes the first means the line offers: a mute switch, then an on/off switch with the sense
// reversed because on means audible there, then the volume. Unmuting by volume sets 100 percent,
// not the former level, so a wanted volume has to be set after unmuting.
MMRESULT CMixerLine::SetMute(bool on)
{
    if (CMixerControl* mute = FindControl(MIXERCONTROL_CONTROLTYPE_MUTE))
        return mute->SetValue(on ? 1 : 0, nullptr);
    if (CMixerControl* onOff = FindControl(MIXERCONTROL_CONTROLTYPE_ONOFF))
        return onOff->SetValue(on ? 0 : 1, nullptr);
    CMixerControl* volume = VolumeControl();
    return volume ? volume->SetValue(on ? 0 : 100, nullptr) : 1;
}

// Called on a destination to make its list control pick one of its sources. The source's number is
// the index and its short name lets SetValue check the item order. A source line, or a destination
// without a list, gives 1, which callers take as the sign to unmute instead.
MMRESULT CMixerLine::SelectInMultiplexer(const CMixerLine& source)
{
    if (IsSource())
        return 1;
    CMixerControl* list = FindControl(MIXERCONTROL_CONTROLTYPE_MUX);
    if (!list)
        list = FindControl(MIXERCONTROL_CONTROLTYPE_SINGLESELECT);
    return list ? list->SetValue(int32_t(source.Record().dwSource), source.Record().szShortName) : 1;
}

void CMixerLine::ApplyStoredValues()
{
    // Lists hold -1 and so get their kept selection back. Controls that are neither fader, switch
    // nor list refuse the value, and that result is ignored.
    for (CMixerControl& control : m_controls)
        control.SetValue(control.StoredValue(), nullptr);
}

// ---- CMixer --------------------------------------------------------------

CMixer::CMixer(UINT deviceIndex)
{
    // If the device does not open, the handle stays null and no lines are built. If only its
    // capabilities cannot be read, they are zeroed, which gives zero destinations and again no
    // lines.
    if (mixerOpen(&m_mixer, deviceIndex, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        m_mixer = nullptr;
    else if (mixerGetDevCaps(UINT_PTR(deviceIndex), &m_caps, sizeof m_caps) != MMSYSERR_NOERROR)
        m_caps = {};
    BuildLines();
}

CMixer::CMixer(const char* deviceName)
{
    const UINT count = mixerGetNumDevs();
    // A null name skips the loop and leaves the mixer closed. A name that does not fit the
    // capabilities field is never matched, so a cut-off name cannot pass for a full one.
    for (UINT device = 0; deviceName && device < count; ++device) {
        MIXERCAPS caps{};
        if (mixerGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR ||
            std::strncmp(caps.szPname, deviceName, MAXPNAMELEN) != 0 || std::strlen(deviceName) >= MAXPNAMELEN)
            continue;
        if (mixerOpen(&m_mixer, device, 0, 0, MIXER_OBJECTF_MIXER) == MMSYSERR_NOERROR) {
            m_caps = caps;
            break;
        }
        // A matching device that did not open is passed over, and the search goes on for another
        // with the same name.
        m_mixer = nullptr;
    }
    BuildLines();
}

CMixer::~CMixer()
{
    // The values have to go back while the handle is still open, so this comes before the lines
    // are cleared and the mixer is closed.
    ApplyStoredValues();
    m_lines.clear();
    if (m_mixer)
        mixerClose(m_mixer);
}

void CMixer::BuildLines()
{
    if (!m_mixer)
        return;
    // Every destination gets its slot in advance, so m_lines[d] is always destination d. One that
    // cannot be read keeps an empty vector, which is why the searches test for emptiness before
    // using element 0.
    m_lines.resize(m_caps.cDestinations);
    for (DWORD d = 0; d < m_caps.cDestinations; ++d) {
        MIXERLINE destination{};
        destination.cbStruct = sizeof destination;
        destination.dwDestination = d;
        if (mixerGetLineInfo(m_mixer, &destination, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
            continue;
        std::vector<CMixerLine>& lines = m_lines[d];
        // Room for the destination and all its sources, so the lines are not moved while the
        // vector fills. Source j ends up at position j + 1.
        lines.reserve(destination.cConnections + 1);
        lines.emplace_back(m_mixer, destination);
        for (DWORD j = 0; j < destination.cConnections; ++j) {
            MIXERLINE source{};
            source.cbStruct = sizeof source;
            source.dwDestination = d;
            source.dwSource = j;
            mixerGetLineInfo(m_mixer, &source, MIXER_GETLINEINFOF_SOURCE);
            lines.emplace_back(m_mixer, source);
        }
    }
}

void CMixer::ApplyStoredValues()
{
    for (std::vector<CMixerLine>& lines : m_lines)
        for (CMixerLine& line : lines)
            line.ApplyStoredValues();
}

// Tests the bits of the component type and not equality. MIXERLINE_COMPONENTTYPE_DST_WAVEIN is 7,
// so as a mask it passes 7 but not 4; mask 4 passes 4 to 7, and mask 0 passes every destination.
bool CMixer::PassesMask(const CMixerLine& destination, DWORD mask)
{
    return (destination.Record().dwComponentType & mask) == mask;
}

int CMixer::GetRecordingSourceCount() const
{
    int count = 0;
    // One is taken off for the destination line itself, which stands first in each vector.
    for (const std::vector<CMixerLine>& lines : m_lines)
        if (!lines.empty() && PassesMask(lines[0], MIXERLINE_COMPONENTTYPE_DST_WAVEIN))
            count += int(lines.size()) - 1;
    return count;
}

// The index goes in as a position among the recording sources of all destinations and comes back
// as a code that names line and destination. The text belongs to the mixer's line and is valid
// only as long as the mixer exists.
const char* CMixer::GetRecordingSourceName(int* index) const
{
    if (!index)
        return nullptr;
    int position = *index;
    for (size_t d = 0; d < m_lines.size(); ++d) {
        const std::vector<CMixerLine>& lines = m_lines[d];
        if (lines.empty() || !PassesMask(lines[0], MIXERLINE_COMPONENTTYPE_DST_WAVEIN))
            continue;
        // The code holds the line's position from bit 4 up and the destination in the four bits
        // below: position 2 in destination 1 gives 3 << 4 | 1 = 49. As the line part is at least
        // 1, a found source never gives 0, which is left for a position past the end.
        if (position < int(lines.size()) - 1) {
            *index = (position + 1) << 4 | int(d);
            return lines[size_t(position) + 1].Record().szName;
        }
        position -= int(lines.size()) - 1;
    }
    *index = 0;
    return nullptr;
}

const char* CMixer::GetSelectedSourceName() const { return m_selected ? m_selected->Record().szShortName : nullptr; }

const char* CMixer::GetDeviceName() const { return m_mixer ? m_caps.szPname : nullptr; }

// Looks for the text in the short and the long name of each line, the destination included. A
// fuzzy search also accepts a short name that contains the first or last three letters:
// "microphone" finds "Mic". Both tests are made line by line, so an earlier fuzzy match wins over
// a later full one.
CMixerLine* CMixer::FindLineByName(const char* text, DWORD mask, bool fuzzy)
{
    // An empty text would be found in the first line's name, so null and empty are turned away
    // here.
    const std::string lowered = MixerLowerCased(text);
    if (lowered.empty())
        return nullptr;
    // Texts shorter than three letters are used whole for both ends: "tv" gives "tv" twice.
    const std::string head = lowered.substr(0, 3),
                      tail = lowered.substr(lowered.size() - std::min<size_t>(3, lowered.size()));
    for (std::vector<CMixerLine>& lines : m_lines) {
        if (lines.empty() || !PassesMask(lines[0], mask))
            continue;
        for (CMixerLine& line : lines) {
            const MIXERLINE& r = line.Record();
            if (MixerNameContains(r.szShortName, lowered) || MixerNameContains(r.szName, lowered))
                return &line;
            if (fuzzy && (MixerNameContains(r.szShortName, head) || MixerNameContains(r.szShortName, tail)))
                return &line;
        }
    }
    return nullptr;
}

CMixerLine* CMixer::FindLineByType(DWORD componentType, DWORD mask, const char* text)
{
    const std::string lowered = MixerLowerCased(text);
    // The first pass wants the type and the text in both names, the second the type alone. The
    // text is therefore a preference and not a condition, and without a text only the second pass
    // runs.
    for (int pass = lowered.empty() ? 1 : 0; pass < 2; ++pass)
        for (std::vector<CMixerLine>& lines : m_lines) {
            if (lines.empty() || !PassesMask(lines[0], mask))
                continue;
            for (CMixerLine& line : lines)
                if (line.Record().dwComponentType == componentType &&
                    (pass == 1 || (MixerNameContains(line.Record().szShortName, lowered) &&
                                   MixerNameContains(line.Record().szName, lowered))))
                    return &line;
        }
    return nullptr;
}

CMixerLine* CMixer::FindDestination(DWORD componentType)
{
    for (std::vector<CMixerLine>& lines : m_lines)
        if (!lines.empty() && lines[0].Record().dwComponentType == componentType)
            return &lines[0];
    return nullptr;
}

// Falls back to the first destination when the device has none of the speakers type. The result is
// null if that slot is empty too.
CMixerLine* CMixer::MasterLine()
{
    CMixerLine* speakers = FindDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    if (speakers)
        return speakers;
    return !m_lines.empty() && !m_lines[0].empty() ? &m_lines[0][0] : nullptr;
}

const CMixerLine* CMixer::MasterLine() const { return const_cast<CMixer*>(this)->MasterLine(); }

CMixerLine* CMixer::FirstSourceOfType(DWORD componentType)
{
    for (std::vector<CMixerLine>& lines : m_lines)
        for (CMixerLine& line : lines)
            if (line.IsSource() && line.Record().dwComponentType == componentType)
                return &line;
    return nullptr;
}

// A line input: line, analog, then auxiliary, each under the destinations
// of the masks in turn.
CMixerLine* CMixer::FindInputByTypes(std::initializer_list<DWORD> masks)
{
    // The type is the outer loop, so a line input under the last mask comes before an analog one
    // under the first.
    for (DWORD type :
         {MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_COMPONENTTYPE_SRC_ANALOG, MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY})
        for (DWORD mask : masks)
            if (CMixerLine* line = FindLineByType(type, mask, "line"))
                return line;
    return nullptr;
}

// Looks for the line through which the selected source can be heard. Under mask 4 and then under
// mask 0 it tries the full name and then the fuzzy one; the component type is tried only when no
// name matched.
void CMixer::FindMonitorLine()
{
    if (!m_selected)
        return;
    const std::string name = m_selected->Record().szShortName;
    CMixerLine* found = nullptr;
    for (DWORD mask : {DWORD(4), DWORD(0)})
        for (bool fuzzy : {false, true})
            if (!found)
                found = FindLineByName(name.c_str(), mask, fuzzy);
    for (DWORD mask : {DWORD(4), DWORD(0)})
        if (!found)
            found = FindLineByType(m_selected->Record().dwComponentType, mask, nullptr);
    // Assigned even when nothing was found: the null discards the monitor of an earlier selection,
    // and MonitorLine then looks for a general line input.
    m_monitor = found;
}

// Only remembers the line and looks up its monitor; the device is switched to it later by
// SetRecordingSourceVolume. An unknown name keeps the earlier selection. The result is 1 on every
// path.
int CMixer::SelectRecordingSource(const char* name)
{
    if (!Usable())
        return 1;
    if (!name || !*name)
        return 1;
    if (CMixerLine* line = FindLineByName(name, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, false))
        m_selected = line;
    FindMonitorLine();
    return 1;
}

int CMixer::SelectTunerSource(char* name)
{
    if (!Usable() || !name)
        return 1;
    CMixerLine* line = nullptr;
    // An empty buffer asks for a tuner to be found and receives its short name. The caller's
    // buffer must therefore hold MIXER_SHORT_NAME_CHARS + 1 bytes, the last one for the
    // terminator.
    if (!*name) {
        for (const char* text : {"tuner", "tv"})
            if (!line)
                line = FindLineByName(text, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, false);
        if (line) {
            std::memcpy(name, line->Record().szShortName, MIXER_SHORT_NAME_CHARS);
            name[MIXER_SHORT_NAME_CHARS] = 0;
        }
    } else {
        line = FindLineByName(name, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, false);
    }
    if (line)
        m_selected = line;
    FindMonitorLine();
    return 1;
}

int CMixer::SetMasterVolume(int32_t percent)
{
    CMixerLine* master = Usable() ? MasterLine() : nullptr;
    if (!master)
        return 1;
    // Unmuting comes first, because on a line without a switch it sets the volume to 100 percent
    // and would overwrite the level wanted.
    master->SetMute(false);
    return int(master->SetVolume(percent));
}

// 255 stands for no value: it is returned without a master line, and a line without a volume
// control gives -1, which becomes 255 in a byte.
uint8_t CMixer::GetMasterVolume() const
{
    const CMixerLine* master = Usable() ? MasterLine() : nullptr;
    return master ? uint8_t(master->GetVolume()) : 255;
}

int CMixer::SetMasterMute(bool on)
{
    CMixerLine* master = Usable() ? MasterLine() : nullptr;
    return master ? int(master->SetMute(on)) : 1;
}

int CMixer::SetLineVolumeThroughSpeakers(CMixerLine* line, int32_t percent)
{
    CMixerLine* speakers = FindDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    // Where the speakers have a list, selecting the line there is enough. Without speakers or a
    // working list the line is unmuted itself, before the volume for the same reason as in
    // SetMasterVolume.
    if (!speakers || speakers->SelectInMultiplexer(*line) != MMSYSERR_NOERROR)
        line->SetMute(false);
    return int(line->SetVolume(percent));
}

int CMixer::SetLineMuteThroughSpeakers(CMixerLine* line, bool on)
{
    CMixerLine* speakers = FindDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    if (speakers && speakers->SelectInMultiplexer(*line) == MMSYSERR_NOERROR)
        return 0;
    return int(line->SetMute(on));
}

CMixerLine* CMixer::MonitorLine()
{
    if (!Usable())
        return nullptr;
    // Searched on first use and then kept; selecting another source replaces it through
    // FindMonitorLine.
    if (!m_monitor)
        m_monitor = FindInputByTypes({4, 0});
    return m_monitor;
}

int CMixer::SetLineInVolume(int32_t percent)
{
    CMixerLine* monitor = MonitorLine();
    return monitor ? SetLineVolumeThroughSpeakers(monitor, percent) : 1;
}

int CMixer::SetLineInMute(bool on)
{
    CMixerLine* monitor = MonitorLine();
    return monitor ? SetLineMuteThroughSpeakers(monitor, on) : 1;
}

int CMixer::SetWaveOutVolume(int32_t percent)
{
    CMixerLine* wave = Usable() ? FirstSourceOfType(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) : nullptr;
    return wave ? SetLineVolumeThroughSpeakers(wave, percent) : 1;
}

int CMixer::SetWaveOutMute(bool on)
{
    CMixerLine* wave = Usable() ? FirstSourceOfType(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) : nullptr;
    return wave ? SetLineMuteThroughSpeakers(wave, on) : 1;
}

int CMixer::SetRecordingSourceVolume(int32_t percent)
{
    if (!Usable())
        return 1;
    // Without a choice a line input of the recording destination is taken and kept as the
    // selection, so GetSelectedSourceName reports it from then on.
    if (!m_selected)
        m_selected = FindInputByTypes({MIXERLINE_COMPONENTTYPE_DST_WAVEIN});
    if (!m_selected)
        return 1;
    // The destination number can serve as an index because BuildLines keeps a slot for each
    // destination, and element 0 is the destination line that holds the list.
    CMixerLine& destination = m_lines[m_selected->Record().dwDestination][0];
    if (destination.SelectInMultiplexer(*m_selected) != MMSYSERR_NOERROR)
        m_selected->SetMute(false);
    return int(m_selected->SetVolume(percent));
}

// Sets the level of the recording destination as a whole, while SetRecordingSourceVolume sets that
// of one source feeding it.
int CMixer::SetRecordingVolume(int32_t percent)
{
    CMixerLine* recording = Usable() ? FindDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN) : nullptr;
    if (!recording)
        return 1;
    recording->SetMute(false);
    return int(recording->SetVolume(percent));
}

// ---- the snapshot --------------------------------------------------------

bool GetMixerSettingsKey(std::string* key)
{
    // Both names are parts of the registry path, so if either is missing there is no key, and
    // settings are neither saved nor loaded.
    const std::string company = GetVersionString("CompanyName"), internal = GetVersionString("InternalName");
    if (company.empty() || internal.empty())
        return false;
    *key = "Software\\" + company + "\\" + internal + "\\VCRMixer";
    return true;
}

// A destination with two controls and one source with one control take 32 + (16 + 2 * 20) + (16 +
// 20) = 124 bytes. LoadSettings compares this with the stored size before it reads any field.
size_t CMixer::SnapshotSize() const
{
    size_t size = kMixerSnapshotNameBytes;
    for (const std::vector<CMixerLine>& lines : m_lines)
        for (const CMixerLine& line : lines)
            size += kMixerSnapshotLineBytes + kMixerSnapshotControlBytes * line.Controls().size();
    return size;
}

// Destinations in order; within one, from the last source up to the destination line.
std::vector<uint8_t> CMixer::BuildSnapshot() const
{
    std::vector<uint8_t> snapshot(SnapshotSize(), 0xAB);
    PutMixerSnapshotName(snapshot.data(), kMixerSnapshotNameBytes, m_caps.szPname);
    size_t at = kMixerSnapshotNameBytes;
    for (const std::vector<CMixerLine>& lines : m_lines)
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            PutMixerSnapshotName(&snapshot[at], kMixerSnapshotLineBytes, line->Record().szShortName);
            at += kMixerSnapshotLineBytes;
            for (const CMixerControl& control : line->Controls()) {
                PutMixerSnapshotName(&snapshot[at], MIXER_SHORT_NAME_CHARS, control.ShortName());
                const uint32_t value = uint32_t(control.StoredValue());
                // The value is written lowest byte first: 50 becomes 32 00 00 00 in hex, and the
                // -1 of a list becomes FF FF FF FF. A list's selection itself is thus not part of
                // the snapshot.
                for (int b = 0; b < 4; ++b)
                    snapshot[at + 16 + size_t(b)] = uint8_t(value >> (8 * b));
                at += kMixerSnapshotControlBytes;
            }
        }
    return snapshot;
}

int CMixer::SaveSettings() const
{
    std::string keyName;
    if (!Usable() || !GetMixerSettingsKey(&keyName))
        return 1;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return 1;
    // Takes the values the controls keep; nothing is read from the driver again.
    const std::vector<uint8_t> snapshot = BuildSnapshot();
    const LSTATUS written = RegSetValueEx(key, "", 0, REG_BINARY, snapshot.data(), DWORD(snapshot.size()));
    RegCloseKey(key);
    return written == ERROR_SUCCESS ? 0 : 1;
}

// Changes only the stored values; the device receives them when ApplyStoredValues runs, at the
// latest in the destructor. A value of another type or size, or one from a device with another
// name, is refused before anything changes.
int CMixer::LoadSettings()
{
    std::string keyName;
    if (!Usable())
        return 1;
    if (!GetMixerSettingsKey(&keyName)) {
        TracePrintf("CMixer::LoadSettings: ERROR the program's version block has no company or internal name\n");
        return 1;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    const size_t expected = SnapshotSize();
    // One byte more than needed, so a stored value that is a byte too long is read and fails the
    // size test. A longer one already makes the query fail.
    std::vector<uint8_t> snapshot(expected + 1);
    DWORD type = 0, size = DWORD(snapshot.size());
    const LSTATUS read = RegQueryValueEx(key, "", nullptr, &type, snapshot.data(), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_BINARY || size != expected ||
        !MixerSnapshotNameMatches(snapshot.data(), kMixerSnapshotNameBytes, m_caps.szPname))
        return 1;
    size_t at = kMixerSnapshotNameBytes;
    for (std::vector<CMixerLine>& lines : m_lines) {
        // The end is worked out from the lines beforehand, because the loop below may stop in the
        // middle of a destination and the next one must still start at its own offset.
        size_t end = at;
        for (const CMixerLine& line : lines)
            end += kMixerSnapshotLineBytes + kMixerSnapshotControlBytes * line.Controls().size();
        // Each destination is matched on its own, so a changed line in one does not keep the
        // others from loading.
        bool matching = true;
        for (auto line = lines.rbegin(); matching && line != lines.rend(); ++line) {
            matching = MixerSnapshotNameMatches(&snapshot[at], kMixerSnapshotLineBytes, line->Record().szShortName);
            at += kMixerSnapshotLineBytes;
            for (auto control = line->Controls().begin(); matching && control != line->Controls().end(); ++control) {
                matching = MixerSnapshotNameMatches(&snapshot[at], MIXER_SHORT_NAME_CHARS, control->ShortName());
                // Values are taken over as the names match, so controls read before a mismatch
                // keep their loaded values.
                if (matching) {
                    const uint8_t* v = &snapshot[at + 16];
                    control->SetStoredValue(
                        int32_t(uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24));
                }
                at += kMixerSnapshotControlBytes;
            }
        }
        at = end; // the rest of a destination that stopped matching is skipped
    }
    // Success means the snapshot belonged to this device and was read; destinations that did not
    // match do not change the result.
    return 0;
}
