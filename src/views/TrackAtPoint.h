// Which track's strip lies under a point of the view window.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The index of the visible track whose strip in the view (-1: any view)
// holds the point, with the track and its strip; -1 and none for a point
// on no strip.
int32_t FindTrackAtPoint(ProjektInfo* project, int32_t viewIndex, int x, int y, SampleInfo** track,
                         TrackViewRect** strip);
// The active view of the project, as a view slot (0 when none is active).
int32_t ActiveViewSlot(const ProjektInfo* project);
