// The layout settings of the mixer console: the sizes, row heights, option
// flags and counts that the skin's mixer.ini sets in its [dialog] section.
// Coordinates are unzoomed skin units.
#pragma once

#include <cstdint>

constexpr int kMixerRowCount = 25;     // row ids 0..24
constexpr int kMixerRowOrderRoom = 25; // stacking order entries

// Option flags A (MixerLayout::optionsA).
constexpr uint32_t kLayoutHasSnapshotScreen = 0x400; // the tail holds a SNAPSHOT_SCREEN section
constexpr uint32_t kLayoutPrintSnapshotNumbers = 0x8000;
constexpr uint32_t kLayoutTransport = 0x10000;
constexpr uint32_t kLayoutHasHideFxButton = 0x100000; // the head holds a HIDEFX_BUTTON section

// Option flags B (MixerLayout::optionsB).
constexpr uint32_t kLayoutTracksSingle = 0x1; // one track per strip width, not a pair per width
constexpr uint32_t kLayoutTracksVerticalPairs = 0x2;
constexpr uint32_t kLayoutHasClipButton = 0x4;
constexpr uint32_t kLayoutHasEqFreqKnob = 0x10;
constexpr uint32_t kLayoutHasEqQKnob = 0x20;
constexpr uint32_t kLayoutHasDynThreshKnob = 0x40;
constexpr uint32_t kLayoutHasDelayLenKnob = 0x80;
constexpr uint32_t kLayoutEqBypassSwitch = 0x200;
constexpr uint32_t kLayoutAuxBypassSwitch = 0x800;
constexpr uint32_t kLayoutAuxNoDestination = 0x1000;
constexpr uint32_t kLayoutHasPeakmeterType = 0x2000;
constexpr uint32_t kLayoutTiledScrollbar = 0x40000;
constexpr uint32_t kLayoutPaintSelectionsCompleteTrack = 0x80000;
constexpr uint32_t kLayoutHasTextInfo = 0x200000;
constexpr uint32_t kLayoutSeparateRecordButton = 0x400000;
constexpr uint32_t kLayoutSeparateMidiInButton = 0x800000;
constexpr uint32_t kLayoutExtendedAutomationStates = 0x2000000;

// One row of a channel strip as the skin names it: its id, its name (the
// skin key visualgroup), the key of its height, the bit of the root's row
// flags that collapses it and the control that toggles that bit (0: none).
struct MixerStripRow {
    int32_t id;
    const char* name;
    const char* heightKey; // null: the row has no height of its own
    uint32_t hideBit;
    int32_t toggleControl;
};

// The rows in id order; the table ends before a null name.
const MixerStripRow* GetMixerStripRows();
// The row named so in the skin (exactly); null when none is.
const MixerStripRow* FindMixerStripRow(const char* name);

struct MixerLayout {
    int32_t rowHeights[kMixerRowCount];   // by row id
    int32_t rowOrder[kMixerRowOrderRoom]; // row ids from the top of a strip
    int32_t rowOrderCount;
    int32_t tailTop;
    int32_t trackHeight;
    int32_t headWidth;
    int32_t trackWidth;
    int32_t masterWidth;
    int32_t tailWidth;
    int32_t trackAreaLeft;  // the head width
    int32_t rightPartWidth; // master and tail
    int32_t mixerWidth;     // head, eight strips, master and tail
    int32_t mixerHeight;
    int32_t initVisibleStrips;
    int32_t visibleAuxes;
    int32_t visibleMasterPluginSlots;
    int32_t visibleTrackPluginSlots;
    int32_t visibleSnapshots;
    double faderFloorDb;
    int32_t ituSurround;
    uint32_t optionsA;
    uint32_t optionsB;
};

// The record the skin file fills and the whole console reads.
MixerLayout& GetMixerLayout();

// The defaults, before a skin file is read; the initial visible strips are
// the strip count the user last chose.
void ResetMixerLayout(MixerLayout& layout, int32_t rememberedStripCount);
// The computed widths after the skin changed the sizes or tracks_single.
void UpdateMixerWidths(MixerLayout& layout);
// The fader floor the skin key fader_minDB selects: only -90 means -90 dB.
double FaderFloorFromKey(int32_t value);
