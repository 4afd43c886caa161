// The plug-in menu at a mixer slot: "nessun effetto", the built-in reverb
// for the master's effect slots, and the installed plug-ins, those of the
// known makers grouped in sub-menus; and the property windows the slots
// open, which belong to their plug-ins.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>

class FilterGraph;
struct ProjektInfo;

// Menu flag: the menu is not built.
constexpr uint32_t PLUGIN_MENU_NOT_BUILT = 0x1000;

// The menu for the host's menu context; the project's mix flags tell
// whether the reverb is on. The caller destroys it.
HMENU BuildPluginMenu(ProjektInfo* project);
// Shows the menu for the slot (its number the low byte of slotSpec)
// centred at (x, y) over `owner`, with `currentName` checked when given;
// the picked command (ID_PLUGIN_*), or 0.
uint32_t ShowPluginMenu(HWND owner, ProjektInfo* project, int x, int y, FilterGraph** chainSlot, uint32_t slotSpec,
                        int32_t kind, const char* currentName, uint32_t flags);

// Opens (or brings back) the property window of the plug-in at `position`.
void OpenPluginProperties(FilterGraph* chain, int32_t position);
// The property windows open from the mixer's slots.
void InstallPluginEditor();
void RemovePluginEditor();
