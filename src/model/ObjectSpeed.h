// The play speed of a video object (its user time factor) and the sound
// that belongs to it: the grouped audio object on the next track.
#pragma once

#include "model/records/ModelRecords.h"

// The longest an object may become by slowing it down.
constexpr int32_t OBJECT_SPEED_MAX_LENGTH = 1 << 30;

// Sets the speed of the object and of its partner (may be null): both end
// where their material, played at that speed, ends. Nothing without object
// or project, for a speed that is not above 0, or when the object already
// has the speed. True when it changed.
bool SetObjectSpeed(PlayListEntry* object, PlayListEntry* partner, float speed, ProjektInfo* project);

// The audio object on the track after the object's that lines up with it
// (within 10 samples) or overlaps it, in the same group, for a video or
// picture object; null when none.
PlayListEntry* FindGroupedAudioOnNextTrack(ProjektInfo* project, PlayListEntry* object);
