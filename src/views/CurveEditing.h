// Editing an object's rubber-band curves on the object in the arranger: the
// mapping between curve values and pixel rows of the object, the hit tests
// of points and lines, points set on the line, the mouse handler that
// grabs, drags, deletes and resets points with one undo step per gesture,
// and the redraw and selection marks of the edited points.
#pragma once

#include "model/Curves.h"
#include "views/MouseHandler.h"

// Pixel rows of a value inside the object's body: rb_Maximum is the row
// below the top, rb_Minimum the row above the bottom.
int32_t CurveValueToY(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                      const RubberCurve* curve, int32_t value);
int32_t YToCurveValue(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                      const RubberCurve* curve, int32_t y);

// The point handle's size in the project's draw mode (6 x 6 unless set),
// and the hit radius: the larger side plus 3 pixels.
struct CurveHandleSize {
    int32_t width = 6;
    int32_t height = 6;
};
CurveHandleSize& CurveHandleSizeOfDrawMode(int32_t drawMode);
CurveHandleSize GetCurveHandleSize(const ProjektInfo* project);
int32_t GetCurveHandleTolerance(const ProjektInfo* project);

// The point of the edited curve in view nearest to (x, y) within the hit
// radius (the earlier one on a tie); null when none.
RubberPoint* HitTestPoint2D(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack,
                            PlayListEntry* object, int32_t x, int32_t y);
// The same by x alone on a key bar, over a given curve; with
// arrangementPositions the curve holds arrangement positions.
RubberPoint* HitTestKeyX(ProjektInfo* project, const TrackViewRect* keyBar, PlayListEntry* object, int32_t x,
                         RubberCurve* curve, bool arrangementPositions);
// y lies within 4 pixels of the edited curve's line at x, or on a point.
bool HitCurveLine(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                  int32_t x, int32_t y);

// Marks the object changed and redraws the project's dirty tracks.
void MarkObjectForRedraw(PlayListEntry* object, ProjektInfo* project);
// Brings the drawn-selection marks of every point up to date; an object
// with a changed point in view is redrawn.
void UpdateSelectionMarks(ProjektInfo* project, PlayListEntry* object, const TrackViewRect* viewTrack);
// "%8ld %8ld": the point's position and value on the status line.
void ShowPointInStatus(const RubberPoint* point);

// (x, y) lies on the line or a point of the edited curve of the object
// under it.
bool IsOnEditedCurve(ProjektInfo* project, int32_t x, int32_t y);

// A new point of the edited curve under the mouse when (x, y) lies on the
// curve's line and on no point (a point there is grabbed instead): at the
// arrangement position of x, unsnapped like a dragged point, with the line's
// own value there, so the sound stays as it was until the point is dragged.
RubberPoint* AddPointOnCurveLine(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack,
                                 PlayListEntry* object, int32_t x, int32_t y);

// The double click: a point under the mouse takes the effect's default
// value; on the line elsewhere a point is added there. One undo step; false
// when neither was hit.
bool ResetPointAtMouse(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                       int32_t x, int32_t y);

// The curve mouse handler with one reference; null when out of memory.
IMouseHandler* CreateObjectRubberMouseHandler();
