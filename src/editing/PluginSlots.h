// The mixer's slots of plug-ins: a place's plug-ins addressed through the
// effect rack of an object, a track or the master, the master's two effect
// slots that offer the built-in reverb or a plug-in, and the plug-ins put
// into and taken out of a slot.
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
class FilterGraph;

// Operations on the plug-in a rack index names.
constexpr int RACK_IS_MUTED = 1;
constexpr int RACK_TOGGLE_MUTE = 2;
constexpr int RACK_OPEN = 4; // unmuted, and its property window opened
constexpr int RACK_REMOVE = 8;

// A kind given to AddPluginToSlot with this bit opens no property window.
constexpr int32_t SLOT_KIND_NO_WINDOW = 0x2000;
// Slot numbers of PluginSlotName with this bit give the short name.
constexpr uint32_t SLOT_SHORT_NAME = 0x200000;
// Appends to the end of the chain (AddPluginToSlot's `after`).
constexpr int32_t SLOT_APPEND = 4096;

// Inserts registry entry registryIndex + 1 (the chain is made when
// missing) behind the plug-in at min(count, after) - 1, so SLOT_APPEND
// appends, and opens its property window unless the kind has
// SLOT_KIND_NO_WINDOW. Its position, or -1.
int32_t AddPluginToSlot(ProjektInfo* project, FilterGraph** slot, int32_t kind, int32_t registryIndex, int32_t after);
// Removes the plug-in; a chain left empty is closed. 1 when removed.
int RemovePluginFromSlot(ProjektInfo* project, FilterGraph** slot, int32_t kind, int32_t position);

// The operation on the plug-in at `slotIndex` of the rack of the object,
// else of the track, else of the master. RACK_IS_MUTED answers 1 for a
// muted plug-in; the others 1 when a plug-in was there.
int RackSlotOperation(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t slotIndex, int operation);

// Texts of the slots and the plug-in menu.
constexpr unsigned IDS_PLUGIN_REVERB = 2693; // "Riverbero"
constexpr unsigned IDS_PLUGIN_NONE = 2757;   // "nessun effetto"

// Commands of the plug-in menu.
constexpr uint32_t ID_PLUGIN_REVERB = 50000; // the built-in reverb (effect slots only)
constexpr uint32_t ID_PLUGIN_NONE = 50001;
constexpr uint32_t ID_PLUGIN_FIRST = 50002; // + the 0-based registry index

// The command picked in the plug-in menu, for the slot of the host's menu
// context: the reverb, no effect, or a plug-in bound to the slot number
// (picking the plug-in already there opens its property window).
void OnPluginMenuCommand(ProjektInfo* project, uint32_t id);
// The mixer's object, track and master racks: the plug-in at slotIndex is
// replaced by the picked one, which goes to the end of the place's chain.
void SetSlotPlugin(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint32_t id, int32_t slotIndex);
// The slot's built-in reverb on (kind 3 or 6), set up from the master's
// reverb record, and its settings shown.
void SetBuiltInReverb(ProjektInfo* project, int32_t kind);

// The place of the chain for a window title: " - Master", the track's
// number and name, or the object's name with its track's.
std::string GraphTitleSuffix(FilterGraph* chain);

// The master's effect slots (kind 3 or 6): the built-in reverb while it is
// on, else the plug-in bound to the slot number in `chain`.
int IsSlotActive(ProjektInfo* project, int32_t slotNumber, FilterGraph* chain, int32_t kind);
void ToggleSlot(ProjektInfo* project, int32_t slotNumber, FilterGraph* chain, int32_t kind);
void SlotShortName(ProjektInfo* project, int32_t slotNumber, char* target, int size, FilterGraph* chain, int32_t kind);
void OpenSlotSettings(ProjektInfo* project, FilterGraph* chain, int32_t slotNumber, int32_t kind);
// 1 and the registry name of the plug-in bound to the slot number, else 0.
int SlotPluginName(FilterGraph* chain, int32_t slotNumber, char* target, int size);
// 1 and the name of the slot's plug-in (the short name with
// SLOT_SHORT_NAME in `slot`), or 0 and "nessun effetto" (an empty text
// with SLOT_SHORT_NAME) when the slot is empty.
int PluginSlotName(uint32_t slot, char* target, int size, FilterGraph* chain);
