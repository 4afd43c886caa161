// The named ranges of a project copied out of and into another one with a
// shift (cut, copy, paste and undo copies of the arrangement), a range made
// from the cursor range, and the status of a beat marker read from its text.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct DspMarkerEntry;

// The ranges of source within [from, to], set in target shifted by -from.
void CopyRangesToProject(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to);
// The same shifted by +from, each short name made unique in target first.
void CopyRangesIntoProject(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to);
// A new range over the cursor range, named "F<index>" for an index up to 10;
// null for an empty cursor range or when all 16 ranges exist.
RangeListEntry* CreateRangeFromCursor(ProjektInfo* project, int32_t index);
// Keeps bits 5..11 and 28..31 of the status; the letters and the number of
// the text set the rest (import/OggComments.h).
void ParseBeatMarkerStatus(DspMarkerEntry* entry, const char* text);
