// Rectangles, lines and colours of the drawing, and rectangles of the skin.
#pragma once

#include "platform/mfc/DC.h"

#include <cstdint>

// Per channel: colourB weighted by 100 - percent plus colourA by percent.
COLORREF BlendColor(COLORREF colourA, COLORREF colourB, int percent);
// Fills [left, right) x [top, bottom) with a plain RGB colour in one call,
// as a shape of that colour would cover it; false (nothing drawn) for an
// empty rectangle, another kind of colour or a raster operation other than
// copying, which the shapes must apply.
bool FillPlainRect(CDC* dc, const RECT& rect, COLORREF colour);
// A rectangle with a solid brush and pen; a pen colour of -1 takes the fill
// colour.
void DrawFilledShape(CDC* dc, const RECT& rect, COLORREF fill, COLORREF pen, int penWidth);
void DrawSolidRect(CDC* dc, const RECT& rect, COLORREF colour);
// The arrow of a drop-down button: a triangle 9 pixels wide two rows above
// the centre, pointing down to two rows below it, as a polygon with a pen
// and brush of the colour covers it.
void DrawDropDownArrow(CDC* dc, int cx, int cy, COLORREF colour);
// A line that sets its end pixel too when both ends are the same point.
void DrawLine(CDC* dc, int x1, int y1, int x2, int y2);
// The four numbers under the key of the skin section, or the default.
RECT GetSkinRect(const char* section, const char* key, const RECT& defaultRect);
POINT GetSkinPoint(const char* section, const char* key, POINT defaultPoint);
