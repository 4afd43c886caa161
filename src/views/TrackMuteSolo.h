// Mute and solo of arrangement tracks: the switches the user sets, and the
// play flags that playback reads (a solo track silences every other one).
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Track index -2 clears the mute of every track; another negative index only
// refreshes the play flags. on -1 toggles. Exclusive clears the others first.
void SetTrackMute(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo);
void SetTrackSolo(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo);
// The play flags from the switches: muted, solo, and silenced by another
// track's solo.
void UpdateTrackMuteSoloFlags(ProjektInfo* project);
