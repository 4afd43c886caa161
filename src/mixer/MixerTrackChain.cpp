/*
 * Connects a strip's effect buttons and its track number button to the menus and to the track's
 * filter graph. The set-up routines install callbacks that receive the project as an untyped owner
 * and look the mix track up again on each call. What they share is the mix track's chain pointer
 * and its MIX_TRACK_PLUGINS_ON flag. The effect callbacks change these first and then call
 * MixerUpdateTrackInfo, which derives the button's caption and state from them.
 */
#include "mixer/MixerTrackChain.h"

#include "mixer/MixerProjects.h"
#include "mixer/MixerStrips.h"
#include "mixer/NSMControl.h"
#include "mixer/ProjectMixer.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "editing/PluginSlots.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Window.h"
#include "plugineditor/PluginMenu.h"

#include <string>

namespace {

// Null when the index names no arrangement track, so callers test one pointer for both lookups.
// The owner has to be the ProjektInfo, as the cast checks nothing.
MixTrack* MixOf(void* owner, int32_t track)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    return GetArrangementTrack(project, track) ? GetMixTrackPtr(project, track) : nullptr;
}

FilterGraph* ChainOf(MixTrack* mix) { return mix ? static_cast<FilterGraph*>(mix->mt_Chain) : nullptr; }

// The effect menu at the DirX button of the track; the picked plug-in goes into the track's chain.
void OpenEffectMenu(ProjektInfo* project, int32_t track, NSMControl* at)
{
    MixTrack* mix = MixOf(project, track);
    NSMControl* root = at ? at->window : nullptr;
    if (!mix || !root)
        return;
    MakeTrackCurrent(project, track);
    // Set before the menu opens, so the flag is already on when a picked plug-in reaches the
    // chain. It stays on when nothing is picked, which is why the strip is refreshed in either
    // case.
    mix->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    NSMControl* dirx = NSMFindControl(root, kDirxButtonId, track, -1);
    const NSMControl* place = dirx ? dirx : at;
    POINT point{(place->left + place->right) / 2, (place->top + place->bottom) / 2};
    if (root->root.window)
        ClientToScreen(root->root.window, &point);
    // Takes the address of the chain pointer, not the chain, so a track whose chain is still null
    // can be passed too.
    const uint32_t picked = ShowPluginMenu(root->root.window, project, point.x, point.y,
                                           reinterpret_cast<FilterGraph**>(&mix->mt_Chain), 0, GRAF_KIND_TRACK, nullptr,
                                           0);
    if (picked)
        OnPluginMenuCommand(project, picked);
    MixerUpdateTrackInfo(project, track, root);
}

int DirxChanged(NSMControl* control, void* owner, int32_t track, int32_t, float)
{
    MixTrack* mix = MixOf(owner, track);
    if (!mix)
        return 0;
    // The flag is flipped here and the value the button reports is ignored. Without a chain there
    // is nothing to switch, so the flag is forced off.
    if (ChainOf(mix))
        mix->mt_Flags ^= MIX_TRACK_PLUGINS_ON;
    else
        mix->mt_Flags &= ~MIX_TRACK_PLUGINS_ON;
    MixerUpdateTrackInfo(static_cast<ProjektInfo*>(owner), track, control->window);
    MarkProjectChanged(static_cast<ProjektInfo*>(owner));
    return 1;
}

int DirxRightClick(NSMControl* control, void* owner, int32_t track, int32_t, float)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    MixTrack* mix = MixOf(owner, track);
    FilterGraph* chain = ChainOf(mix);
    if (!chain || chain->PluginCount() == 0) {
        OpenEffectMenu(project, track, control);
        return 1;
    }
    // A chain that is not null implies a mix track, so `mix` needs no test of its own here.
    mix->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    MixerUpdateTrackInfo(project, track, control->window);
    GetAudioEngineServices().OpenProperties(chain, 0);
    return 1;
}

int DirxSelPressed(NSMControl* control, void* owner, int32_t track, int32_t, float)
{
    OpenEffectMenu(static_cast<ProjektInfo*>(owner), track, control);
    return 1;
}

int TrackNumberPressed(NSMControl*, void* owner, int32_t track, int32_t subIndex, float)
{
    if (subIndex != 1)
        return 0;
    MakeTrackCurrent(static_cast<ProjektInfo*>(owner), track);
    // One callback serves both mouse buttons, so it asks which one is down. After a right click
    // TPM_RIGHTBUTTON lets the right button choose the item as well.
    const UINT button = (GetKeyState(VK_LBUTTON) & 0x8000) ? 0 : TPM_RIGHTBUTTON;
    GetViewServices().ShowPopupMenu(kTrackTypeMenu, -1, -1, button, nullptr);
    return 1;
}

} // namespace

void SetupTrackNumberButton(NSMControl* button)
{
    button->onValue = TrackNumberPressed;
    button->onRightClick = TrackNumberPressed;
}

void SetupDirxButton(NSMControl* button)
{
    button->onValue = DirxChanged;
    button->onRightClick = DirxRightClick;
}

void SetupDirxSelButton(NSMControl* button)
{
    button->onValue = DirxSelPressed;
    button->onRightClick = DirxSelPressed;
}

void MixerUpdateTrackInfo(ProjektInfo* project, int32_t track, NSMControl* root)
{
    MixTrack* mix = MixOf(project, track);
    NSMControl* button = root && mix ? NSMFindControl(root, kDirxButtonId, track, -1) : nullptr;
    if (!button)
        return;
    const FilterGraph* chain = ChainOf(mix);
    std::string caption = LoadStringChecked(IDS_PLUGIN_NONE);
    bool on = false;
    // A chain that exists but is empty is shown like no chain: the "none" caption and off, even
    // while MIX_TRACK_PLUGINS_ON is set.
    if (chain && chain->PluginCount() > 0) {
        caption = const_cast<FilterGraph*>(chain)->Plugin(0)->name.substr(0, kChainCaptionNameLength);
        on = mix->mt_Flags & MIX_TRACK_PLUGINS_ON;
    }
    NSMUpdateControlText(button, caption.c_str(), -1);
    // Redrawn only when the state flips, so repeated updates of an unchanged strip skip this
    // redraw.
    if (button->stateValue != (on ? 1 : 0)) {
        button->stateValue = on ? 1 : 0;
        NSMRedrawControl(button);
    }
}
