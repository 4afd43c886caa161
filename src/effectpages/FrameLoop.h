// Command 36844: the current object of an arrangement becomes a frozen
// frame: one frame from the play position on, repeated up to where the
// object ended.
#pragma once

#include "model/records/ModelRecords.h"

// `object` is the document's choice (the current object, or in the record
// screen the first picture); the split at the cursor may make another one
// current, and that one loops. Its grouped sound on the next track goes.
void LoopFrameOfCurrentObject(ProjektInfo* arrangement, PlayListEntry* object);
