// An object's volume as a 16-bit gain fraction (0xFFFF is unity, larger
// values amplify), its conversions from decibels and linear factors, the
// document's volume step commands and the mute toggle of selected audio.
#pragma once

#include "model/records/ModelRecords.h"

constexpr int32_t OBJECT_VOLUME_UNITY = 0xFFFF;

// 20 log10(volume / 0xFFFF); the smallest normal double for silence, 0
// without an object.
double GetObjectVolumeDb(const PlayListEntry* object);
// Every volume change goes through here: a change marks the object, drops
// the cached frames of visual material and redraws or takes an undo
// snapshot when asked; centrePan centres the pan even without a change.
void SetObjectVolume(PlayListEntry* object, int32_t volume, bool centrePan, bool redraw, bool undo);
void ResetObjectVolume(PlayListEntry* object, bool centrePan, bool redraw, bool undo);
void SetObjectVolumeFloat(PlayListEntry* object, double factor, bool centrePan);
void SetObjectVolumeDb(PlayListEntry* object, double db, bool centrePan, bool redraw);

// The volume step commands: each sets the selected audio objects to a
// fixed level (+20 dB down to -20 dB).
constexpr int32_t ID_VOLUME_PLUS_20DB = 32807;
constexpr int32_t ID_VOLUME_NOT_IMPLEMENTED = 32816;
void SetSelectedVolumeDb(ProjektInfo* arrangement, int32_t command);
// Flips the mute of every selected audio object; no undo snapshot.
void ToggleSelectedMute(ProjektInfo* arrangement);
