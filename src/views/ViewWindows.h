// The time and value window a view shows, kept in the first track's record
// of each view and copied to the other tracks.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The project given, or without one the main frame's current project.
ProjektInfo* ProjectOrCurrent(ProjektInfo* project);
// The current view (pi_ActiveView; a negative one counts as view 0).
int32_t CurrentViewIndex(const ProjektInfo* project);
// The first track's record of the view; null without tracks.
TrackViewRect* FirstTrackView(ProjektInfo* project, int32_t viewIndex);
// The first track's record of the current view; null without a project.
TrackViewRect* CurrentTrackView(ProjektInfo* project);
// The position halfway through the view's time window.
inline int64_t ViewCentre(const TrackViewRect& view)
{
    return view.tv_FirstPos + (int64_t{view.tv_LastPos} - view.tv_FirstPos) / 2;
}
// Whether (x, y) lies in the view's rectangle, its right and bottom edges included.
inline bool ViewHoldsPoint(const TrackViewRect& view, int x, int y)
{
    return x >= view.tv_X && x <= view.tv_X + view.tv_Width && y >= view.tv_Top && y <= view.tv_Top + view.tv_Height;
}
// Stores the window of `source` in `view`, marking it changed when any value differs.
void SetTrackViewWindow(TrackViewRect* view, const TrackViewRect& source);
// Copies the first track's window of the view to the same view of every track.
void ApplyViewRangeToAllTracks(ProjektInfo* project, int32_t viewIndex);
// Every view shows the whole project at the first track's value bounds, the
// cursor range back at 0.
void ResetViewScrollPositions(ProjektInfo* project);
