// Tempo, pitch and resample settings around objects: the speed an object's
// source is adapted by in real time, the tempo factor an arrangement's tempo
// gives an object, the block size a time-stretching effect works in, the
// transposition of musical key names and the interval between two keys.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The real-time adaption of the object's source: its adapted tempo over
// its sample's tempo (1.0 for MIDI, without a source or valid tempos).
double GetObjectSpeedFactor(PlayListEntry* object);
// The arrangement's tempo over the object's reference tempo (1.0 when
// either is unknown). The project defaults to the object's arrangement.
double GetProjektTempoFactor(ProjektInfo* project, PlayListEntry* object);
double GetObjectTotalSpeedFactor(PlayListEntry* object, ProjektInfo* project);

// A stretching effect's block for a tempo factor: blockSize / factor, at
// least `minimum`, at most 32768 unless large blocks are allowed. A factor
// of 0 leaves the block size as it is.
int32_t ScaleBlockSizeForTempo(int32_t* blockSize, int32_t minimum, double factor, bool allowLarge);

// Rewrites a key name ("C", "#C", ..., "B", "H") by whole semitones
// (-12..12); a fractional shift empties it; an unknown name stays.
void TransposeKeyName(char* keyName, double semitones);
// The shorter way from one key to another in semitones (downwards
// negative; a tritone goes upwards); false when either is not a key.
bool GetKeyInterval(const char* fromKey, const char* toKey, int32_t* semitones);
