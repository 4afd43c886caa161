// The time and value window a view shows, kept in the first track's record
// of each view and copied to the other tracks.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The current view (pi_ActiveView; a negative one counts as view 0).
int32_t CurrentViewIndex(const ProjektInfo* project);
// The first track's record of the view; null without tracks.
TrackViewRect* FirstTrackView(ProjektInfo* project, int32_t viewIndex);
// Stores the window of `source` in `view`, marking it changed when any value differs.
void SetTrackViewWindow(TrackViewRect* view, const TrackViewRect& source);
// Copies the first track's window of the view to the same view of every track.
void ApplyViewRangeToAllTracks(ProjektInfo* project, int32_t viewIndex);
// Every view shows the whole project at the first track's value bounds, the
// cursor range back at 0.
void ResetViewScrollPositions(ProjektInfo* project);
