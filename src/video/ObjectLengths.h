// Setting how long an object lasts, or the transition that follows it, as
// the length edits of the effect pages do.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The object's length in samples. False without project or object, for a
// length of 0 or less, and for a video object unless `force` is set (its
// length follows its material); true at once for the length it has. A
// play cursor at the arrangement's end stays at the end; the arrangement is
// redrawn with `redraw`; the object's listeners hear of the change.
bool SetObjectLength(ProjektInfo* project, PlayListEntry* object, int32_t samples, bool redraw, bool force);
// The length of the transition that follows the object; false when it has
// none or the engine cannot lay it out. The object's listeners hear of it.
bool SetObjectTransitionLength(ProjektInfo* project, PlayListEntry* object, int32_t samples, int mode);
// Every picture and other object of free length on the first track that
// starts from `from` to `to` (every one for INT32_MIN..INT32_MAX) set to the
// length; the arrangement is redrawn once when one changed.
void SetObjectsLengthInRange(ProjektInfo* project, int32_t samples, int32_t from, int32_t to);
void SetAllObjectsLength(ProjektInfo* project, int32_t samples);
