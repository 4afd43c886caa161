// Rendering a project through the play engine into a file instead of the
// sound device: the mixdown to a 16-bit wave file (mono or stereo), and the
// helpers of the mixdowns: a free numbered name, and the mute and solo
// states of all tracks saved, forced and brought back.
#pragma once

#include "audio/FunctionRef.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

#include <cstddef>
#include <cstdint>

// The first free "<base><n>.HDP" (n 0..99) in the folder; false, the name
// unchanged, when all hundred exist.
bool MakeUniqueMixName(char* name, size_t size, const char* folder);

// Track states: bit 0 mute, bit 2 solo and bit 4 of si_Flags; the saved
// copies live in si_OverviewState (bits 1, 2 and 4).
void MuteAllTracks(ProjektInfo* project);
void ClearAllSolo(ProjektInfo* project);
void SaveTrackMuteSolo(ProjektInfo* project);
void RestoreTrackMuteSolo(ProjektInfo* project, bool forget);

// Renders frames [from, from + length) of the project through a play unit
// of `bufferFrames` frames a buffer, as in playback (effects included),
// handing each block of 16-bit stereo frames to `write`. False when a block
// could not be produced or written, or the progress was cancelled.
bool RenderProjectRange(ProjektInfo* project, int32_t from, int32_t length, int32_t bufferFrames,
                        FunctionRef<bool(const int16_t* frames, int32_t count)> write);

// Renders `length` frames from `start` (-1: from 0) into the open data
// chunk of a wave file, the left channel only with `mono`. 1 when every
// frame was rendered and written; 0 for a null project, no length or no
// frame rate, a failed write or a cancelled progress.
int MixToOpenWaveFile(ProjektInfo* project, HMMIO file, const char* path, int32_t length, bool mono, int32_t start);
// The same into a new 16-bit PCM wave file with the program's chunks.
int MixdownToWaveFile(ProjektInfo* project, const char* path, int32_t length, bool mono, int32_t start);
