// The scrub of the arranger: a short window of the arrangement from the
// mouse position plays over and over while the mouse moves; the user's
// range and the start marker come back at the end.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The length a scrub plays from the mouse.
constexpr int32_t kScrubLength = 10000;

// The scrub: plays the range [position, position + length] while the mouse
// moves, and gives the range and the start marker back at the end.
void StartTemporaryPlayback(ProjektInfo* project, int32_t length, int32_t position);
void UpdateTemporaryPlayback(ProjektInfo* project, int32_t position);
bool EndTemporaryPlayback(ProjektInfo* project);
bool IsTemporaryPlaybackActive();
PlayListEntry* FindFirstSoundObject(ProjektInfo* project);
