#include "mixer/MixerMasterChain.h"

#include "mixer/MixerProjects.h"
#include "mixer/MixerStrips.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMValue.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "editing/PluginSlots.h"
#include "listeners/AudioEngineServices.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "plugineditor/PluginMenu.h"

#include <string>

namespace {

// The effect menu's kind and options at a master plug-in slot.
constexpr int32_t kSlotMenuKind = 28;
constexpr uint32_t kSlotMenuOptions = 0x4002;

MixSettings* SettingsOf(void* owner) { return GetMixSettingsOf(static_cast<ProjektInfo*>(owner), 0); }

FilterGraph* MasterChain(void* owner)
{
    MixSettings* settings = SettingsOf(owner);
    return settings ? static_cast<FilterGraph*>(settings->masterChain) : nullptr;
}

bool HasPlugins(const FilterGraph* chain) { return chain && chain->PluginCount() > 0; }

// The effect menu at a control; the pick goes into the master's chain.
void OpenEffectMenu(ProjektInfo* project, NSMControl* at, uint32_t slot, int32_t kind, uint32_t options,
                    const char* current, bool atCursor)
{
    MixSettings* settings = SettingsOf(project);
    NSMControl* root = at->window;
    if (!settings || !root)
        return;
    POINT point{(at->left + at->right) / 2, (at->top + at->bottom) / 2};
    if (atCursor)
        GetCursorPos(&point);
    else if (root->root.window)
        ClientToScreen(root->root.window, &point);
    settings->flags |= MIX_MASTER_PLUGINS_ON;
    const uint32_t picked = ShowPluginMenu(root->root.window, project, point.x, point.y,
                                           reinterpret_cast<FilterGraph**>(&settings->masterChain), slot, kind, current,
                                           options);
    if (picked)
        OnPluginMenuCommand(project, picked);
    MixerUpdateMasterSlots(project, root);
    MarkProjectChanged(project);
}

int MasterDirxChanged(NSMControl* control, void* owner, int32_t, int32_t, float value)
{
    MixSettings* settings = SettingsOf(owner);
    if (!settings)
        return 0;
    settings->flags ^= MIX_MASTER_PLUGINS_ON;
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
    if (!HasPlugins(chain)) {
        OpenEffectMenu(static_cast<ProjektInfo*>(owner), control, 0, GRAF_KIND_MASTER, 0, nullptr, false);
        return 1;
    }
    SettingsOf(owner)->flags |= MIX_MASTER_PLUGINS_ON;
    NSMSetValue(control, 1.0, 0);
    GetAudioEngineServices().OpenProperties(chain, 0);
    MarkProjectChanged(static_cast<ProjektInfo*>(owner));
    return 1;
}

int MasterDirxSelPressed(NSMControl* control, void* owner, int32_t, int32_t, float)
{
    NSMControl* dirx = NSMFindControl(control->window, kMasterDirxButtonId, kNoTrack, -1);
    OpenEffectMenu(static_cast<ProjektInfo*>(owner), dirx ? dirx : control, 0, GRAF_KIND_MASTER, 0, nullptr, false);
    return 1;
}

void TurnMasterChainOn(void* owner, NSMControl* root)
{
    SettingsOf(owner)->flags |= MIX_MASTER_PLUGINS_ON;
    NSMSetValueById(root, kMasterDirxButtonId, kNoTrack, -1, 0, 1.0, nullptr, 0);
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
    const PInNode* node = chain ? chain->Plugin(subIndex) : nullptr;
    OpenEffectMenu(static_cast<ProjektInfo*>(owner), control, static_cast<uint32_t>(subIndex), kSlotMenuKind,
                   kSlotMenuOptions, node ? node->name.c_str() : nullptr, true);
    return 1;
}

} // namespace

void SetupMasterDirxButton(NSMControl* button)
{
    button->onValue = MasterDirxChanged;
    button->onRightClick = MasterDirxRightClick;
}

void SetupMasterDirxSelButton(NSMControl* button)
{
    button->onValue = MasterDirxSelPressed;
    button->onRightClick = MasterDirxSelPressed;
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
    FilterGraph* chain = MasterChain(project);
    for (int32_t slot = 0; root; ++slot) {
        NSMControl* button = NSMFindControl(root, kMasterPluginSlotId, kNoTrack, slot);
        if (!button)
            break;
        PInNode* node = chain ? chain->Plugin(slot) : nullptr;
        NSMUpdateControlText(button, node ? node->name.substr(0, 128).c_str() : "", -1);
        const int32_t muted = node && node->state == PLUGIN_MUTED ? 1 : 0;
        if (button->stateValue != muted) {
            button->stateValue = muted;
            NSMRedrawControl(button);
        }
    }
}
