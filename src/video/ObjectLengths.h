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
