/*
 * Reads the layout side of a skin's ini text into a MixerLayout: sizes, row heights, counts and
 * option bits. Lines under [dialog] are matched against key tables, while elsewhere the mere
 * presence of certain sections sets option bits, some of them only inside a given group. Keys
 * overwrite just the fields they name, so the layout must hold its defaults beforehand;
 * ReadMixerLayoutFile resets it, ReadMixerLayoutText leaves that to its caller. The widths are
 * updated at the end, once the whole text has been read.
 */
#include "mixer/MixerSkinFile.h"

#include "mixer/MixerIniText.h"

#include <cstddef>
#include <iterator>

namespace {

// The skin's groups of sections, which some section flags depend on.
constexpr int32_t kHeadGroup = 700;
constexpr int32_t kMasterGroup = 702;
constexpr int32_t kTailGroup = 703;

// Pairs a key with the field it fills, so a new integer key needs a table row and no new branch.
struct IntegerKey {
    const char* key;
    int32_t MixerLayout::*field;
};

constexpr IntegerKey kSizeKeys[] = {
    {"tail_top", &MixerLayout::tailTop},         {"track_height", &MixerLayout::trackHeight},
    {"head_width", &MixerLayout::headWidth},     {"track_width", &MixerLayout::trackWidth},
    {"master_width", &MixerLayout::masterWidth}, {"tail_width", &MixerLayout::tailWidth},
    {"mixer_height", &MixerLayout::mixerHeight}, {"init_vistracks", &MixerLayout::initVisibleStrips},
};

constexpr IntegerKey kCountKeys[] = {
    {"visible_auxes", &MixerLayout::visibleAuxes},
    {"visible_masterdirectxslots", &MixerLayout::visibleMasterPluginSlots},
    {"visible_trackpluginslots", &MixerLayout::visibleTrackPluginSlots},
    {"visible_snapshots", &MixerLayout::visibleSnapshots},
    {"itu_surround", &MixerLayout::ituSurround},
};

struct FlagKey {
    const char* key;
    // The bits are spread over two words, optionsA and optionsB, so each row names its word as
    // well as its bit.
    uint32_t MixerLayout::*word;
    uint32_t bit;
};

constexpr FlagKey kFlagKeys[] = {
    {"print_snapshot_numbers", &MixerLayout::optionsA, kLayoutPrintSnapshotNumbers},
    {"tiled_scrollbar", &MixerLayout::optionsB, kLayoutTiledScrollbar},
    {"tracks_single", &MixerLayout::optionsB, kLayoutTracksSingle},
    {"paint_selections_complete_track", &MixerLayout::optionsB, kLayoutPaintSelectionsCompleteTrack},
    {"separate_record_button", &MixerLayout::optionsB, kLayoutSeparateRecordButton},
    {"separate_midiin_button", &MixerLayout::optionsB, kLayoutSeparateMidiInButton},
    {"extended_automation_states", &MixerLayout::optionsB, kLayoutExtendedAutomationStates},
    {"transport", &MixerLayout::optionsA, kLayoutTransport},
    {"eq_bypassswitch", &MixerLayout::optionsB, kLayoutEqBypassSwitch},
    {"aux_bypassswitch", &MixerLayout::optionsB, kLayoutAuxBypassSwitch},
    {"aux_nodestination", &MixerLayout::optionsB, kLayoutAuxNoDestination},
    {"tracks_verticalpairs", &MixerLayout::optionsB, kLayoutTracksVerticalPairs},
};

// Sections whose presence sets a flag; a group of 0 means in any group.
struct SectionFlag {
    const char* section;
    int32_t group;
    uint32_t MixerLayout::*word;
    uint32_t bit;
};

// A SNAPSHOT_SCREEN section outside the tail group sets nothing, and neither does HIDEFX_BUTTON
// outside the head group.
constexpr SectionFlag kSectionFlags[] = {
    {"EQFREQ_KNOB", 0, &MixerLayout::optionsB, kLayoutHasEqFreqKnob},
    {"EQQ_KNOB", 0, &MixerLayout::optionsB, kLayoutHasEqQKnob},
    {"DYNTHRESH_KNOB", 0, &MixerLayout::optionsB, kLayoutHasDynThreshKnob},
    {"DELAYLEN_KNOB", 0, &MixerLayout::optionsB, kLayoutHasDelayLenKnob},
    {"TRACK_PEAKMETER_TYPE", 0, &MixerLayout::optionsB, kLayoutHasPeakmeterType},
    {"CLIP_BUTTON", 0, &MixerLayout::optionsB, kLayoutHasClipButton},
    {"TEXT_INFO", 0, &MixerLayout::optionsB, kLayoutHasTextInfo},
    {"SNAPSHOT_SCREEN", kTailGroup, &MixerLayout::optionsA, kLayoutHasSnapshotScreen},
    {"HIDEFX_BUTTON", kHeadGroup, &MixerLayout::optionsA, kLayoutHasHideFxButton},
};

struct GroupSection {
    const char* section;
    int32_t group;
};

// Both master headers lead to the same group. Sections not listed here leave the current group
// unchanged.
constexpr GroupSection kGroupSections[] = {
    {"GROUP_HEAD", kHeadGroup},
    {"GROUP_MASTER", kMasterGroup},
    {"GROUP_MASTER_KORMIL", kMasterGroup},
    {"GROUP_TAIL", kTailGroup},
};

// The first layout key of the [dialog] section that the line sets.
void ReadDialogLayoutKey(std::string_view line, MixerLayout& layout)
{
    int32_t value = 0;
    for (const IntegerKey& key : kSizeKeys)
        if (ReadIniInteger(line, key.key, &value)) {
            layout.*key.field = value;
            return;
        }
    // The row table ends at a null name. Rows without a heightKey can't be set from the skin, and
    // the height is stored by the row's id, not by its place in the table.
    for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
        if (row->heightKey && ReadIniInteger(line, row->heightKey, &value)) {
            layout.rowHeights[row->id] = value;
            return;
        }
    for (const IntegerKey& key : kCountKeys)
        if (ReadIniInteger(line, key.key, &value)) {
            layout.*key.field = value;
            return;
        }
    if (ReadIniInteger(line, "fader_minDB", &value)) {
        layout.faderFloorDb = FaderFloorFromKey(value);
        return;
    }
    for (const FlagKey& key : kFlagKeys)
        if (ReadIniInteger(line, key.key, &value)) {
            // Zero or a negative number clears the bit, so a skin can switch off an option that is
            // on by default.
            if (value >= 1)
                layout.*key.word |= key.bit;
            else
                layout.*key.word &= ~key.bit;
            return;
        }
}

// Bits are set here but not cleared, so a layout used for a second skin keeps the first one's
// flags unless it is reset in between.
void ApplySectionFlags(std::string_view section, int32_t group, MixerLayout& layout)
{
    for (const SectionFlag& flag : kSectionFlags)
        if ((flag.group == 0 || flag.group == group) && SameSectionName(section, flag.section))
            layout.*flag.word |= flag.bit;
}

} // namespace

void ReadMixerLayoutFile(const char* path, MixerLayout& layout, int32_t rememberedStripCount)
{
    // The reset must come first: a key absent from the file keeps the value set here.
    ResetMixerLayout(layout, rememberedStripCount);
    ReadMixerLayoutText(ReadMixerIniFile(path), layout);
}

void ReadMixerLayoutText(std::string_view text, MixerLayout& layout)
{
    bool inDialog = false;
    // 0 until the first group header, which matches just the flags that hold in any group.
    int32_t group = 0;
    for (const std::string_view line : SplitMixerIniLines(text)) {
        std::string_view section;
        if (IsMixerIniSection(line, &section)) {
            inDialog = SameSectionName(section, "dialog");
            for (const GroupSection& entry : kGroupSections)
                if (SameSectionName(section, entry.section))
                    group = entry.group;
            // Runs after the group has been updated, so a header is judged by the group it opens.
            // [dialog] headers pass through here too and match no flag.
            ApplySectionFlags(section, group, layout);
            continue;
        }
        if (inDialog)
            ReadDialogLayoutKey(line, layout);
    }
    // Done after the last line because the size keys may come in any order, and a skin may leave
    // some of them out.
    UpdateMixerWidths(layout);
}
