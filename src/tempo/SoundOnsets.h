// Where sound starts in a sample, and where an arrangement position of an
// object lies in its source. A sound onset is a 50-frame window whose peak
// (of the last channel, with its sign) rises above the window before by a
// third of the loudest peak of the second around it, after a quiet stretch
// of 2000 frames.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// A third of the loudest value over a second from the position (the last
// second near the end, the whole sample when shorter); -1 without data.
int32_t OnsetThreshold(ProjektInfo* project, SampleInfo* sample, int32_t position);
// No rise above the threshold over the 40 windows from the position.
bool IsQuietBefore(ProjektInfo* project, SampleInfo* sample, int32_t position);
// The next sound onset after the position in the object's source; the
// sample's length when there is none; -1 without a source.
int32_t FindNextSoundOnset(PlayListEntry* object, int32_t position);
// The sound onset before the position (50 frames before the quiet window
// ahead of the rise); 0 near the start; -1 without a source or when the
// search reaches the start.
int32_t FindPreviousSoundOnset(PlayListEntry* object, int32_t position);

// The source frame an arrangement position of the object plays, at the
// time factor; a looping object's positions fold into its loop.
int32_t ObjectToSourcePosition(int32_t position, const PlayListEntry* object, double factor);
// The source range the object plays.
int32_t ObjectSourceStart(PlayListEntry* object);
int32_t ObjectSourceEnd(PlayListEntry* object);
