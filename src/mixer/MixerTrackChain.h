// A strip's effect chain buttons: the DirX button shows the track's chain
// and switches it, its right click opens the chain's first plug-in or the
// effect menu; the selection button opens the menu.
#pragma once

#include <cstdint>

struct NSMControl;
struct ProjektInfo;

void SetupDirxButton(NSMControl* button);
void SetupDirxSelButton(NSMControl* button);
// The DirX caption: the chain's first plug-in (at most ten characters) and
// its state, or "no effect" and off.
void MixerUpdateTrackInfo(ProjektInfo* project, int32_t track, NSMControl* root);
