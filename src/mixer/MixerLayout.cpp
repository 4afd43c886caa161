/*
 * Holds the one layout record of the mixer console, its built-in defaults and the fixed table of
 * strip rows. ResetMixerLayout comes first and fills the record; whoever then changes a size or
 * the single-track option has to call UpdateMixerWidths, because the total widths are stored, not
 * computed on reading. Rows are looked up by their skin name and are otherwise known by id.
 */
#include "mixer/MixerLayout.h"

#include <cstring>
#include <iterator>

namespace {

// The ids jump from 9 to 14, so a row's place in this table is not its id. The last entry's null
// name ends the search and must stay last.
constexpr MixerStripRow kStripRows[] = {
    {1, "aux", "aux_height", 0x2, 421},
    {2, "fx", "fx_height", 0x4, 422},
    {3, "main", "main_height", 0, 0},
    {4, "pan", nullptr, 0, 0},
    {5, "surpan", nullptr, 0, 0},
    {6, "eq", "eq_height", 0x2000, 429},
    {7, "input", "input_height", 0x4000, 434},
    {8, "aux2", "aux_height2", 0x8000, 438},
    {9, "fx2", "fx_height2", 0x10000, 439},
    {14, "input0", "input_height0", 0, 0},
    {15, "aux0", "aux_height0", 0, 0},
    {16, "fx0", "fx_height0", 0, 0},
    {17, "eq0", "eq_height0", 0, 0},
    {18, "midi0", "midi_height0", 0x1000000, 0},
    {19, "midi", "midi_height", 0x100000, 442},
    {20, "midi2", "midi_height2", 0x200000, 0},
    {21, "input2", "input_height2", 0x400000, 0},
    {22, "eq2", "eq_height2", 0, 0},
    {23, "info0", "info_height0", 0, 0},
    {24, "info", "info_height", 0x800000, 443},
    {0, nullptr, nullptr, 0, 0},
};

// Row ids from top to bottom: input0 (14) first, main (3) last. Rows not listed, such as midi (19)
// and info (24), are not in the default stack.
constexpr int32_t kDefaultRowOrder[] = {14, 7, 15, 1, 8, 16, 2, 9, 17, 6, 4, 5, 3};

MixerLayout g_layout;

} // namespace

const MixerStripRow* GetMixerStripRows() { return kStripRows; }

const MixerStripRow* FindMixerStripRow(const char* name)
{
    // A null name fails the loop condition at once and gives null.
    for (const MixerStripRow* row = kStripRows; name && row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

MixerLayout& GetMixerLayout() { return g_layout; }

void ResetMixerLayout(MixerLayout& layout, int32_t rememberedStripCount)
{
    // Zeroes the whole record first, so what is not set below, such as the head and tail widths,
    // starts at 0.
    layout = MixerLayout{};
    layout.rowHeights[2] = 286; // fx
    layout.rowOrderCount = static_cast<int32_t>(std::size(kDefaultRowOrder));
    // Copies 13 ids into 25 places; the rest stay 0, and rowOrderCount tells where the valid ones
    // end.
    std::memcpy(layout.rowOrder, kDefaultRowOrder, sizeof kDefaultRowOrder);
    layout.trackHeight = 419;
    layout.trackWidth = 132;
    layout.masterWidth = 107;
    layout.mixerHeight = 435;
    layout.initVisibleStrips = rememberedStripCount;
    layout.visibleAuxes = 2;
    layout.visibleMasterPluginSlots = 8;
    layout.visibleSnapshots = 8;
    layout.faderFloorDb = -70.0;
    // Has to follow the sizes it reads. With these defaults the mixer width is 0 + 4 * 132 + 107 =
    // 635.
    UpdateMixerWidths(layout);
}

void UpdateMixerWidths(MixerLayout& layout)
{
    // A strip pair shares one track width unless every track has its own.
    const int32_t stripWidths = (layout.optionsB & kLayoutTracksSingle) ? 8 : 4;
    layout.trackAreaLeft = layout.headWidth;
    layout.rightPartWidth = layout.masterWidth + layout.tailWidth;
    layout.mixerWidth = layout.headWidth + stripWidths * layout.trackWidth + layout.rightPartWidth;
}

// An exact match, not a limit: -80 and -100 both give -70.
double FaderFloorFromKey(int32_t value) { return value == -90 ? -90.0 : -70.0; }
