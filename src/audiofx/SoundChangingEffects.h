// Whether the sound of an object reaches an export unchanged by its audio
// effects, so that the export may copy it instead of rendering it.
#pragma once

struct PlayListEntry;

// True when an active effect chain of the object holds a switched-on effect
// that changes the sound: the short-to-float converter never does, the
// resampler not while the source and the export share their rate.
bool HasSoundChangingEffect(PlayListEntry* object, bool sameRate);
