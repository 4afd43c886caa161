/*
 * Builds the one-line description of a mixer control from the control tables, string resources and
 * the control's current value. DescribeMixerControl finds the table row, prepares the track prefix
 * and value text, lets the control's id choose how they combine with the tooltip, and finally adds
 * a number or band name for repeated controls. BuildControlInfoText applies this to the hovered
 * control and can put the line into a window. Texts are filled in by searching for placeholders
 * and never serve as printf formats, so a translation with odd placeholders does no harm to
 * memory.
 */
#include "mixer/MixerInfoText.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"

#include "core/ResourceString.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Window.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kTrackText = 747;
constexpr UINT kMuteText = 750;
constexpr UINT kSoloText = 751;
constexpr UINT kInputText = 759;
constexpr int32_t kTrackInfoButton = 304;
constexpr int32_t kTrackInfo2Button = 277;
constexpr int32_t kTrackInputButton = 279;
constexpr int32_t kMuteButton = 301;
constexpr int32_t kSoloButton = 302;
constexpr int32_t kAuxKnob = 202;
constexpr int32_t kEqKnob = 203;
constexpr int32_t kMasterEqKnob = 212;
constexpr int32_t kMasterEqFreqKnob = 217;
constexpr int32_t kMasterPluginSlot = 329;
constexpr int32_t kMasterPluginSlotMenu = 336;

const char* TypeName(int32_t type)
{
    switch (type) {
    case kControlButton: return "Button";
    case kControlFader: return "Fader";
    case kControlHFader: return "HFader";
    case kControlKnob: return "Knob";
    case kControlScrollbar: return "Scrollbar";
    case kControlSurroundPan: return "Surround Pan Display";
    case kControlMasterEqualizer: return "Master Equalizer";
    default: return nullptr;
    }
}

bool IsValueControl(int32_t type) { return type == kControlFader || type == kControlHFader || type == kControlKnob; }

// These ids are described even though their control type has no name in TypeName.
bool DescribedWithoutName(int32_t id) { return id == 223 || id == 267 || id == 456 || id == 457 || id == 458; }

const MixerControlTable* FindRow(const MixerControlTable* table, int32_t id, bool* isTrackTable, bool trackTable)
{
    // The search starts behind the header entry and stops at id 0. The flag is written only on a
    // hit, so a miss leaves the caller's value as it was.
    for (const MixerControlTable* row = table + 1; row->id != 0; ++row)
        if (row->id == id) {
            *isTrackTable = trackTable;
            return row;
        }
    return nullptr;
}

std::string Number(int n) { return std::to_string(n); }

std::string TooltipOf(const MixerControlTable& row)
{
    return row.tooltipStringId != 0 ? LoadStringChecked(static_cast<UINT>(row.tooltipStringId)) : row.displayName;
}

std::string UnitOf(const MixerControlTable& row)
{
    return row.unitStringId != 0 ? LoadStringChecked(static_cast<UINT>(row.unitStringId)) : row.unit;
}

bool Holds(const std::string& text, const char* placeholder) { return text.find(placeholder) != std::string::npos; }

} // namespace

std::string ReplaceFirst(const std::string& text, const char* placeholder, const std::string& value)
{
    // Only the first occurrence changes, and the inserted value is not searched again: "%d: %d"
    // with "3" becomes "3: %d".
    const size_t at = text.find(placeholder);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + value + text.substr(at + std::strlen(placeholder));
}

std::string DescribeMixerControl(const NSMControl* control, ProjektInfo* project)
{
    if (!control)
        return "";
    const char* typeName = TypeName(control->type);
    // Nothing is said about a control with neither a type name nor a listed id. One that passes
    // but has no table row falls back to its bare type name below.
    if (!typeName && !DescribedWithoutName(control->id))
        return "";
    bool trackRow = false;
    // The track table is searched first, so an id present in both tables is described as a track
    // control.
    const MixerControlTable* row = FindRow(TrackControlTable, control->id, &trackRow, true);
    if (!row)
        row = FindRow(MasterControlTable, control->id, &trackRow, false);
    if (!row)
        return typeName ? typeName : "";

    const bool ofTrack = trackRow && control->track != kNoTrack;
    // Tracks count from 0 internally and from 1 in the text. The number is made even without a
    // track, because the mute and solo texts use it without testing ofTrack.
    const std::string trackNumber = Number(control->track + 1);
    std::string text;
    if (ofTrack)
        text = ReplaceFirst(LoadStringChecked(kTrackText), "%d", trackNumber) + " ";
    std::string value;
    if (IsValueControl(control->type)) {
        const NSMFaderValues& values = control->fader.values;
        // A control with a display callback shows the converted value, otherwise the raw one. The
        // callback takes a non-const control, hence the cast. A shown value of -6 with the unit dB
        // becomes ": -6.000 dB".
        const double shown = values.toDisplay ? values.toDisplay(const_cast<NSMControl*>(control),
                                                                 static_cast<float>(values.value), 0)
                                              : values.value;
        char number[64];
        std::snprintf(number, sizeof number, ": %.3lf ", shown);
        value = number + UnitOf(*row);
    }
    const std::string tooltip = TooltipOf(*row);
    switch (row->id) {
    case kTrackInfoButton:
    case kTrackInfo2Button:
        if (ofTrack) {
            const SampleInfo* track = GetArrangementTrack(project, control->track);
            const std::string name = track ? track->si_Name : "";
            // A tooltip with a placeholder replaces the track prefix altogether; without one, the
            // line is the prefix followed by the track's name, and the tooltip is dropped.
            text = Holds(tooltip, "%s") ? ReplaceFirst(tooltip, "%s", name) : text + name;
        }
        break;
    case kTrackInputButton:
        // No MIDI input devices are known here: the plain input text.
        if (ofTrack)
            text = ReplaceFirst(LoadStringChecked(kInputText), "%d", trackNumber);
        break;
    case kMuteButton: {
        const std::string mute = LoadStringChecked(kMuteText);
        // The text is filled in only if it has both placeholders; the name is left empty.
        // Otherwise it is shown unchanged, without the track prefix.
        text = Holds(mute, "%s") && Holds(mute, "%d") ? ReplaceFirst(ReplaceFirst(mute, "%d", trackNumber), "%s", "")
                                                      : mute;
        break;
    }
    case kSoloButton: text = ReplaceFirst(LoadStringChecked(kSoloText), "%d", trackNumber); break;
    case kMasterPluginSlot:
    case kMasterPluginSlotMenu:
        if (row->tooltipStringId == 0)
            text += row->displayName;
        else
            text = Holds(tooltip, "%s") ? ReplaceFirst(tooltip, "%s", " (%s)") : tooltip + " (%s)";
        break;
    default:
        text += tooltip;
        // For a control that is not a fader or knob the value is empty, so its placeholder simply
        // disappears.
        text = Holds(text, "%s") ? ReplaceFirst(text, "%s", value) : text + value;
        break;
    }
    if (row->count > 1) {
        static const char* const kBands[] = {"Low", "Middle", "High"};
        const int sub = control->subIndex;
        if (row->id == kAuxKnob) {
            // The two sends say which one they are in their tooltips.
        } else if (row->id == kEqKnob || row->id == kMasterEqKnob || row->id == kMasterEqFreqKnob) {
            // An index outside the three bands adds nothing, which also keeps the array access in
            // range.
            if (sub >= 0 && sub < 3)
                text += std::string(" (") + kBands[sub] + ")";
        } else if (row->id == kMasterPluginSlot || row->id == kMasterPluginSlotMenu) {
            text = Holds(text, "%s") ? ReplaceFirst(text, "%s", Number(sub + 1)) : text + " (" + Number(sub + 1) + ")";
        } else {
            text += " (" + Number(sub + 1) + ")";
        }
    }
    return text;
}

int BuildControlInfoText(HWND textWindow, int32_t key, int infoOnly)
{
    ProjektInfo* project = GetMixerProject();
    MixerWindowEntry* entry = FindMixerWindowEntryByKey(key);
    const NSMControl* hover = entry && entry->root ? entry->root->root.hover : nullptr;
    // With infoOnly the call is a query: it answers only for faders and knobs and leaves the
    // window alone. The description is still built, as an empty one must also return 0.
    if (!project || !hover || (infoOnly && !IsValueControl(hover->type)))
        return 0;
    const std::string text = DescribeMixerControl(hover, project);
    if (text.empty())
        return 0;
    if (textWindow && !infoOnly)
        SetWindowText(textWindow, text.c_str());
    return 1;
}
