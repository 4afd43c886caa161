// The beat onsets the loop finder snaps its markers to. A block is 50
// frames of the last channel, its peak the largest level in it (at least
// 0); an onset is a block rising above its neighbour by a third of the
// loudest level of the second around it, with no such rise in the 2000
// frames before it.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// A third of the loudest level over a second from the position (the last
// second near the end, the whole sample when shorter).
int32_t FinderOnsetThreshold(ProjektInfo* source, SampleInfo* sample, int32_t position);
// No block of the 40 from the position rises above the one before it by
// more than the threshold; true when the sample cannot be read.
bool FinderQuietFrom(ProjektInfo* source, SampleInfo* sample, int32_t position);
// The first frame of the next rising block after the position; the
// source's length when none comes before it; 0 when the sample cannot be
// read; -1 in silence, where there is no onset to go to.
int32_t FindNextOnset(ProjektInfo* source, SampleInfo* sample, int32_t position);
// One frame before the quiet block ahead of the rise before the position;
// 0 near the start or when the sample cannot be read; -1 when the search
// runs past the start, and in silence.
int32_t FindPrevOnset(ProjektInfo* source, SampleInfo* sample, int32_t position);
