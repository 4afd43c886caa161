// The drawing of an object's rubber-band curves over the object: a line
// with a shadow row below it through the points in view, held at the last
// value to the object's end; the edited curve with its point handles, a
// curve that is only shown at 21 % of its saturation.
#pragma once

#include "model/Curves.h"
#include "platform/mfc/DC.h"

// Every shown curve of the object (all effect ids but the plug-in one), in
// a movie project's view track wider and higher than 2 pixels.
void DrawObjectCurves(PlayListEntry* object, CDC* dc, const TrackViewRect* viewTrack, ProjektInfo* project);
void DrawCurve(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, RubberCurve* curve, CDC* dc,
               const TrackViewRect* viewTrack, int32_t id);
// The line in the curve pen over the same line one row lower in the shadow
// pen; the raster operation and the pen are given back.
void DrawShadowedLine(CDC* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HPEN curvePen, HPEN shadowPen);
// The point's handle of the draw mode's size centred on (x, y), filled with
// the shadow colour and edged in the curve colour, clipped to the view
// track; a selected point gets a 2 x 2 dot in its centre.
void DrawPointHandle(ProjektInfo* project, CDC* dc, const RubberPoint* point, const TrackViewRect* viewTrack, int32_t x,
                     int32_t y, COLORREF curveColour, COLORREF shadowColour);
// The skin's rubber-band colour when it has one, else the effect's.
COLORREF GetCurveColour(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
// Darkens by brightness percent (below 100) and scales the saturation by
// saturation percent in the hue, saturation, lightness model.
COLORREF AdjustColour(COLORREF colour, int32_t brightness, int32_t saturation);
