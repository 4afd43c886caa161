// Where the objects of a track really end and how long they fade once their
// neighbours are taken into account: a later object that overlaps an
// earlier one cuts it or crossfades with it. The results (ple_TempEndZeit,
// ple_TempEndOffset, ple_TempStartOffset) are what the mixer, the video
// engine and the drawing read; fade-in and fade-out always fit into the
// object.
#pragma once

#include "model/records/ModelRecords.h"

void UpdateTrackOverlaps(ProjektInfo* project, SampleInfo* track);
