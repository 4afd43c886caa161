// A strip's effect chain buttons: the DirX button shows the track's chain
// and switches it, its right click opens the chain's first plug-in or the
// effect menu; the selection button opens the menu. And the track number
// button's menu.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>

struct NSMControl;
struct ProjektInfo;

void SetupDirxButton(NSMControl* button);
// The track number button of the second strip row: the track-type menu
// "POPUP_TRACKTYPEMIXER" at the cursor, when the resources hold it.
void SetupTrackNumberButton(NSMControl* button);
constexpr const char* kTrackTypeMenu = "POPUP_TRACKTYPEMIXER";
void SetupDirxSelButton(NSMControl* button);
// The DirX caption: the chain's first plug-in (at most ten characters) and
// its state, or "no effect" and off.
void MixerUpdateTrackInfo(ProjektInfo* project, int32_t track, NSMControl* root);
