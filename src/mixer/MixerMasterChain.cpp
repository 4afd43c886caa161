/*
 * Handles the mixer controls for the master's plug-in chain and for the chains of the two aux
 * buses. The setup functions hang handlers on the buttons; a handler gets the project as an
 * untyped owner, finds its mix settings, changes flags or the chain and then brings the controls
 * in line. Menus for both kinds of chain run through ShowChainMenu, which gets the address of the
 * chain pointer. Captions and slot states are always derived from the chain, so they have to be
 * updated after it changes.
 */
#include "mixer/MixerMasterChain.h"

#include "mixer/MixerProjects.h"
#include "mixer/MixerStrips.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMValue.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "core/ResourceString.h"
#include "editing/PluginSlots.h"
#include "listeners/AudioEngineServices.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "plugineditor/PluginMenu.h"

#include <string>

namespace {

// The effect menu's kind and options at a master plug-in slot.
constexpr int32_t kSlotMenuKind = 28;
// Passed on together with kSlotMenuKind by the slot menu only; the other buttons open the menu
// with options 0.
constexpr uint32_t kSlotMenuOptions = 0x4002;

FilterGraph* MasterChain(void* owner)
{
    // Null both when the project has no mix settings and when it has no chain yet; the callers
    // treat the two alike.
    MixSettings* settings = OwnerMixSettings(owner);
    return settings ? static_cast<FilterGraph*>(settings->masterChain) : nullptr;
}

// A chain object can exist and be empty, so a test for null alone does not tell whether there is
// something to play or open.
bool HasPlugins(const FilterGraph* chain) { return chain && chain->PluginCount() > 0; }

// The aux buses' chains: their chain kinds and the engine's marks.
struct AuxBus {
    // The kind goes to the effect menu. In the flags, active switches the bus on, internal means
    // its built-in effect is in use and external that it is routed outside.
    int32_t kind;
    uint32_t active, internal, external;
};
// Indexed by bus number, which is why the handlers refuse a bus other than 0 or 1 before they read
// it.
constexpr AuxBus kAuxBuses[2] = {{GRAF_KIND_EFFECT_SLOT, MIX_RETURN0_ON, MIX_BUS0_REVERB, MIX_AUX0_EXTERNAL},
                                 {GRAF_KIND_EFFECT_SLOT_B, MIX_RETURN1_ON, MIX_BUS1_REVERB, MIX_AUX1_EXTERNAL}};

FilterGraph** BusChainSlot(MixSettings* settings, int32_t bus)
{
    // Gives the place of the pointer, not the chain, so the menu can be opened for a bus whose
    // chain is still null.
    return reinterpret_cast<FilterGraph**>(&settings->busChain[bus]);
}

// The effect menu at a control; the pick goes into the chain of the slot.
void ShowChainMenu(ProjektInfo* project, NSMControl* at, FilterGraph** chain, uint32_t slot, int32_t kind,
                   uint32_t options, const char* current, bool atCursor)
{
    NSMControl* root = at->window;
    // The middle of the control in window coordinates: left 100 and right 140 give x = 120.
    // ClientToScreen then converts it, while GetCursorPos already delivers screen coordinates and
    // replaces the point.
    POINT point{(at->left + at->right) / 2, (at->top + at->bottom) / 2};
    if (atCursor)
        GetCursorPos(&point);
    else if (root->root.window)
        ClientToScreen(root->root.window, &point);
    const uint32_t picked = ShowPluginMenu(root->root.window, project, point.x, point.y, chain, slot, kind, current,
                                           options);
    // A result of 0 means nothing was picked, and no command runs; the project is marked as
    // changed in either case.
    if (picked)
        OnPluginMenuCommand(project, picked);
    MarkProjectChanged(project);
}

// The effect menu for the master's chain.
void OpenEffectMenu(ProjektInfo* project, NSMControl* at, uint32_t slot, int32_t kind, uint32_t options,
                    const char* current, bool atCursor)
{
    MixSettings* settings = OwnerMixSettings(project);
    if (!settings || !at->window)
        return;
    // Set before the menu opens, so the chain is already on when the menu returns, with or without
    // a pick.
    settings->flags |= MIX_MASTER_PLUGINS_ON;
    ShowChainMenu(project, at, reinterpret_cast<FilterGraph**>(&settings->masterChain), slot, kind, options, current,
                  atCursor);
    // The menu may have changed the chain, so the slots are read from it anew.
    MixerUpdateMasterSlots(project, at->window);
}

// The effect menu for an aux bus's chain, at the bus's chain button.
void OpenBusMenu(ProjektInfo* project, NSMControl* at, int32_t bus)
{
    MixSettings* settings = OwnerMixSettings(project);
    if (!settings || !at->window || bus < 0 || bus > 1)
        return;
    // The menu appears at the bus's chain button even when the selection button was pressed;
    // without a chain button it falls back to the pressed control.
    NSMControl* button = NSMFindControl(at->window, kMasterAuxDirxButtonId, kNoTrack, bus);
    ShowChainMenu(project, button ? button : at, BusChainSlot(settings, bus), 0, kAuxBuses[bus].kind, 0, nullptr,
                  false);
    MixerRefreshStates(project);
}

// With a chain its first plug-in's window opens, the bus switched on; with
// the built-in effect alone the bus is switched on; else the effect menu.
int AuxChainRightClick(NSMControl* control, void* owner, int32_t, int32_t bus, float)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings || bus < 0 || bus > 1)
        return 0;
    // The bus comes back from outside on every path below, and its button for outside routing is
    // cleared along with the flag.
    settings->flags &= ~kAuxBuses[bus].external;
    NSMSetWindowValueById(control->window, kMasterAuxExtButtonId, kNoTrack, bus, 0.0, 0);
    FilterGraph* chain = *BusChainSlot(settings, bus);
    // Nothing could sound on this bus yet, so the menu opens and the bus's active flag is left as
    // it was.
    if (!HasPlugins(chain) && !(settings->flags & kAuxBuses[bus].internal)) {
        OpenBusMenu(project, control, bus);
        return 1;
    }
    settings->flags |= kAuxBuses[bus].active;
    NSMSetValue(control, 1.0, 0);
    // The built-in effect alone gets here as well, but it has no plug-in whose window could open.
    if (HasPlugins(chain))
        GetAudioEngineServices().OpenProperties(chain, 0);
    MarkProjectChanged(project);
    return 1;
}

int AuxChainSelPressed(NSMControl* control, void* owner, int32_t, int32_t bus, float)
{
    OpenBusMenu(static_cast<ProjektInfo*>(owner), control, bus);
    return 1;
}

int MasterDirxChanged(NSMControl* control, void* owner, int32_t, int32_t, float value)
{
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings)
        return 0;
    // The flag is flipped, not taken from the button's value; the button is matched to the result
    // below.
    settings->flags ^= MIX_MASTER_PLUGINS_ON;
    // The button may only show on when there are plug-ins to run. Switching on an empty chain sets
    // the flag, but the button goes from 1.0 back to 0.0.
    const bool active = (settings->flags & MIX_MASTER_PLUGINS_ON) && HasPlugins(MasterChain(owner));
    if (active && value < 0.5f)
        NSMSetValue(control, 1.0, 0);
    else if (!active && value > 0.5f)
        NSMSetValue(control, 0.0, 0);
    MarkProjectChanged(static_cast<ProjektInfo*>(owner));
    return 1;
}

int MasterDirxRightClick(NSMControl* control, void* owner, int32_t, int32_t, float)
{
    FilterGraph* chain = MasterChain(owner);
    // Also taken when there are no mix settings; OpenEffectMenu tests for that itself.
    if (!HasPlugins(chain)) {
        OpenEffectMenu(static_cast<ProjektInfo*>(owner), control, 0, GRAF_KIND_MASTER, 0, nullptr, false);
        return 1;
    }
    // Needs no test for null: a chain with plug-ins can only have come from existing settings.
    OwnerMixSettings(owner)->flags |= MIX_MASTER_PLUGINS_ON;
    NSMSetValue(control, 1.0, 0);
    GetAudioEngineServices().OpenProperties(chain, 0);
    MarkProjectChanged(static_cast<ProjektInfo*>(owner));
    return 1;
}

int MasterDirxSelPressed(NSMControl* control, void* owner, int32_t, int32_t, float)
{
    // Places the menu at the DirX button when the window has one, otherwise at the pressed button.
    NSMControl* dirx = NSMFindControl(control->window, kMasterDirxButtonId, kNoTrack, -1);
    OpenEffectMenu(static_cast<ProjektInfo*>(owner), dirx ? dirx : control, 0, GRAF_KIND_MASTER, 0, nullptr, false);
    return 1;
}

// The owner must have mix settings, since they are used untested. The slot handlers ensure this by
// finding a plug-in in the chain first.
void TurnMasterChainOn(void* owner, NSMControl* root)
{
    OwnerMixSettings(owner)->flags |= MIX_MASTER_PLUGINS_ON;
    NSMSetWindowValueById(root, kMasterDirxButtonId, kNoTrack, -1, 1.0, 0);
}

int SlotChanged(NSMControl* control, void* owner, int32_t, int32_t subIndex, float)
{
    FilterGraph* chain = MasterChain(owner);
    if (!chain || !chain->Plugin(subIndex))
        return 0;
    if (chain->Plugin(subIndex)->state != PLUGIN_MUTED)
        TurnMasterChainOn(owner, control->window);
    chain->ToggleMute(subIndex);
    MixerUpdateMasterSlots(static_cast<ProjektInfo*>(owner), control->window);
    return 1;
}

int SlotRightClick(NSMControl* control, void* owner, int32_t, int32_t subIndex, float)
{
    FilterGraph* chain = MasterChain(owner);
    // A slot behind the last plug-in has nothing to open, so the click is reported as not handled.
    if (!chain || !chain->Plugin(subIndex))
        return 0;
    TurnMasterChainOn(owner, control->window);
    GetAudioEngineServices().OpenProperties(chain, subIndex);
    MixerUpdateMasterSlots(static_cast<ProjektInfo*>(owner), control->window);
    return 1;
}

int SlotMenuPressed(NSMControl* control, void* owner, int32_t, int32_t subIndex, float)
{
    FilterGraph* chain = MasterChain(owner);
    // An empty slot opens the menu as well, with null in place of the current plug-in's name.
    const PInNode* node = chain ? chain->Plugin(subIndex) : nullptr;
    OpenEffectMenu(static_cast<ProjektInfo*>(owner), control, static_cast<uint32_t>(subIndex), kSlotMenuKind,
                   kSlotMenuOptions, node ? node->name.c_str() : nullptr, true);
    return 1;
}

} // namespace

// The owner is cast without a check, so controls using these handlers must carry a ProjektInfo as
// owner.
MixSettings* OwnerMixSettings(void* owner) { return GetMixSettingsOf(static_cast<ProjektInfo*>(owner), 0); }

void SetupMasterDirxButton(NSMControl* button)
{
    button->onValue = MasterDirxChanged;
    button->onRightClick = MasterDirxRightClick;
}

void SetupMasterDirxSelButton(NSMControl* button)
{
    // Both kinds of click open the same menu.
    button->onValue = MasterDirxSelPressed;
    button->onRightClick = MasterDirxSelPressed;
}

void SetupMasterAuxChainMenus(NSMControl* chainButton, NSMControl* selectionButton)
{
    chainButton->onRightClick = AuxChainRightClick;
    selectionButton->onValue = AuxChainSelPressed;
    selectionButton->onRightClick = AuxChainSelPressed;
}

void MixerUpdateMasterAuxCaptions(ProjektInfo* project, NSMControl* root)
{
    MixSettings* settings = OwnerMixSettings(project);
    // The settings and root tests sit in the loop condition: if either is null, no button is
    // touched.
    for (int32_t bus = 0; settings && root && bus < 2; ++bus)
        if (NSMControl* button = NSMFindControl(root, kMasterAuxDirxButtonId, kNoTrack, bus)) {
            FilterGraph* chain = *BusChainSlot(settings, bus);
            // Plugin(0) is only read once HasPlugins has found at least one; an empty chain shows
            // the text for no effect.
            const std::string caption = HasPlugins(chain) ? chain->Plugin(0)->name.substr(0, kChainCaptionNameLength)
                                                          : LoadStringChecked(IDS_PLUGIN_NONE);
            NSMUpdateControlText(button, caption.c_str(), -1);
        }
}

void SetupMasterPluginSlot(NSMControl* slot)
{
    slot->onValue = SlotChanged;
    slot->onRightClick = SlotRightClick;
}

void SetupMasterPluginSlotMenu(NSMControl* button)
{
    button->onValue = SlotMenuPressed;
    button->onRightClick = SlotMenuPressed;
}

void MixerUpdateMasterSlots(ProjektInfo* project, NSMControl* root)
{
    ShowChainInSlots(root, kMasterPluginSlotId, kNoTrack, MasterChain(project));
}

void ShowChainInSlots(NSMControl* root, int32_t slotId, int32_t track, FilterGraph* chain)
{
    // Ends at the first slot number without a control, so slots must be numbered from 0 without
    // gaps. With 8 slots and 3 plug-ins, slots 0 to 2 get names, 3 to 7 are emptied and the search
    // for 8 ends the loop. Plug-ins beyond the last slot are not shown.
    for (int32_t slot = 0; root; ++slot) {
        NSMControl* button = NSMFindControl(root, slotId, track, slot);
        if (!button)
            break;
        PInNode* node = chain ? chain->Plugin(slot) : nullptr;
        // The shortened copy of the name lives until the end of this statement, long enough for
        // the call.
        NSMUpdateControlText(button, node ? node->name.substr(0, 128).c_str() : "", -1);
        const int32_t muted = node && node->state == PLUGIN_MUTED ? 1 : 0;
        // Redraws only on a change, so repeated updates of an unchanged chain do not repaint the
        // button for its state.
        if (button->stateValue != muted) {
            button->stateValue = muted;
            NSMRedrawControl(button);
        }
    }
}
