// The transition objects that stand in a junction: a picture or video file
// (an alpha mask) loaded as its source and laid on the track between the
// two objects it joins.
#pragma once

#include <cstdint>

struct PlayListEntry;

// A transition object of the file behind `earlier` on its track, spanning
// [start, start + length); its source plays from its start and holds its
// last frame when the span is longer. Null without a track, for an empty
// span, or when the file does not load as a picture or video.
PlayListEntry* MakeTransitionObject(PlayListEntry* earlier, const char* file, int32_t start, int32_t length);
