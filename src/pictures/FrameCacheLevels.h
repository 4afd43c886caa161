// How long the decoded source frames of an object survive its changes.
// Every change of an object drops its cached frames of a kind (1 all, 2
// red-eye and display flags, 4 geometry, 5 image effects). While a page edits
// an object it sets the source's level: the decoded frames then survive the
// changes of every kind above that level, so each fader step only mixes.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The level of a source no page has raised: its frames survive nothing.
constexpr int32_t FRAME_CACHE_LEVEL_NONE = 5;

// Sets the level of the object's source (video or picture); the previous
// one, FRAME_CACHE_LEVEL_NONE when none was set or the object has no source
// frames to keep. Setting FRAME_CACHE_LEVEL_NONE forgets the source.
int32_t SetObjectFrameCacheLevel(PlayListEntry* object, int32_t level);
int32_t GetSourceFrameCacheLevel(const ProjektInfo* source);
// Whether a change of the kind keeps the source's decoded frames.
bool FrameCacheKeepsSource(const ProjektInfo* source, int kind);
