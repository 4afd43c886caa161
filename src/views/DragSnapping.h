// Where a drag target snaps in the arranger: the play cursor, the object
// edges of the grabbed object's track, then of the tracks around it, then
// the grid.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The position snapped to the snap targets of classFlags on the track;
// true when one of them matched. Unchanged with snapping off.
bool SnapWithClass(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position,
                   uint32_t classFlags, int32_t* result);
// The snapped target of a drag in this view: the play cursor, the object
// edges of the grabbed object's track, then of the tracks outwards from it
// (the nearer edge of a pair wins), then the grid.
int32_t SnapDragTarget(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position);
