// What the view offers the rest of the program for a project: its current
// audio track, the check that an operation needs a movie, the object at a
// position, the tempo an arrangement takes over from an added audio file,
// the name of the disc it lies on and its tip.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The track of the last right-clicked object; -1 none.
void SetCurrentTrack(ProjektInfo* project, int32_t index);
int32_t GetCurrentTrack(const ProjektInfo* project);

// True for an arrangement; otherwise message 1509 (only with movies) and false.
bool ViewIsVideoModeActive(ProjektInfo* project);

// The first object of the track (counting stops at the last track) with
// start <= position < end; null when none.
PlayListEntry* FindObjectAtPosition(ProjektInfo* project, int32_t trackIndex, int32_t position);

// The first of 80, 90, ..., 180 within 1 % of the tempo; -1 when none.
int RoundTempoToStep(double tempo);

// The arrangement takes the file's stored tempo, or one derived from its
// length when the file has none of its own; with it the grid's beat count
// and raster length.
void AdoptSampleTempo(ProjektInfo* arrangement, ProjektInfo* sample);
// The stored tempo, when it is not 120 and lies in 2 .. 480, becomes the
// arrangement's and the file's.
void ApplySampleTempoIfValid(ProjektInfo* arrangement, ProjektInfo* sample);

// The name of the disc in the CD drive whose letter starts pi_DirName goes
// into pi_VolumeName; nothing when that letter is no CD drive or the disc
// cannot be read.
void ReadCdVolumeName(ProjektInfo* project);

// The project view's tip hides until the cursor moves on.
void HideViewToolTip(ProjektInfo* project);
