// The master's plug-in chain in the mixer: its DirX button, which switches
// the chain, and the plug-in slots, which name the chain's plug-ins, switch
// one each and open its window or the effect menu.
#pragma once

#include <cstdint>

class FilterGraph;
struct MixSettings;
struct NSMControl;
struct ProjektInfo;

// The mix settings of the project a control's owner is.
MixSettings* OwnerMixSettings(void* owner);

void SetupMasterDirxButton(NSMControl* button);
void SetupMasterDirxSelButton(NSMControl* button);
// An aux bus's chain button (its right click opens the chain's plug-in, or
// the effect menu for that bus) and its selection button (the menu).
void SetupMasterAuxChainMenus(NSMControl* chainButton, NSMControl* selectionButton);
// The aux buses' chain buttons named after their chain's first plug-in, or
// "no effect".
void MixerUpdateMasterAuxCaptions(ProjektInfo* project, NSMControl* root);
void SetupMasterPluginSlot(NSMControl* slot);
void SetupMasterPluginSlotMenu(NSMControl* button);
// Each slot named after the chain's plug-in at its place (on while muted);
// the slots behind the last plug-in empty.
void MixerUpdateMasterSlots(ProjektInfo* project, NSMControl* root);
// The slot controls `slotId` of the track (kNoTrack: the master) named
// after the chain's plug-ins in their order, on while one is muted.
void ShowChainInSlots(NSMControl* root, int32_t slotId, int32_t track, FilterGraph* chain);
