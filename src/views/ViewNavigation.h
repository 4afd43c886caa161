// Moving a project's current view to what the user asks for: the marker
// before or after its centre, the start or end marker, the material used,
// the first picture, a point picked in another view, and the value window
// of a wave project's tracks.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// Step lengths in samples: 1 a millisecond, 2 the frame unit, then from
// the current view's time ruler 3 its finest step, 4 a hundredth of its
// label step, 5 the label step and 6 its middle step (the label step when
// the ruler has none); 0 for another type or without a view.
double GetTimeStepLength(ProjektInfo* project, int type);

// Filters of the marker steps.
constexpr int MARKER_STEP_ANY = 0;
constexpr int MARKER_STEP_COMMERCIALS = 1; // COMM START and COMM END only

void ScrollViewToPreviousMarker(ProjektInfo* project, int filter);
void ScrollViewToNextMarker(ProjektInfo* project, int filter);
// Centred on the last START marker of the list / the first END marker.
void ScrollViewToStartMarker(ProjektInfo* project);
void ScrollViewToEndMarker(ProjektInfo* project);
// The window from 0 to the end of the last object.
void ZoomToUsedLength(ProjektInfo* project, bool redraw);
// Nine times the first picture object's length around the play cursor.
void ZoomToFirstPicture(ProjektInfo* project);

// A point picked in one view (sourceView) that another view (targetView)
// is centred on, in time and in rows.
struct ViewPointRequest {
    ProjektInfo* project;
    int32_t targetView;
    POINT point;
    int32_t sourceView;
};
bool CentreViewOnPoint(const ViewPointRequest& request);

// The value window of a wave project's current view inside the first
// track's value bounds: up or down by its height (placed against the bound
// when that would pass it), in by a quarter, out by a half on each side.
void ScrollWaveWindowUp(ProjektInfo* project);
void ScrollWaveWindowDown(ProjektInfo* project);
void ZoomWaveWindowIn(ProjektInfo* project);
void ZoomWaveWindowOut(ProjektInfo* project);
