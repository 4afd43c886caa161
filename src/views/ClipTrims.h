// How far an object of a clip group follows a change of its clip's length:
// the change is shared between the object's head, moved back by half of
// it, and its tail, each within its source material and trim range, so the
// sound under a clip keeps in step with the picture.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// What an object allows of a length change: its time change and the shifts
// of its head and tail samples (negative: earlier in the source).
struct TrimBounds {
    int32_t change = 0;
    int32_t startShift = 0;
    int32_t endShift = 0;
};

// The part of the clip's change (clip end `clipEnd` before it) the object
// follows: an object ending before the clip's end does not follow a
// lengthening, and follows a shortening only back to the clip's new end.
int32_t ClampLeftExtension(const PlayListEntry* object, int32_t clipEnd, int32_t change);
TrimBounds ComputeTrimBounds(PlayListEntry* object, int32_t change);
// The end moves by the change, head and tail by their shifts.
void ApplyTrim(PlayListEntry* object, const TrimBounds& bounds, ProjektInfo* project);
