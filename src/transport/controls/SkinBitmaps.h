// Cutting the faces of skinned controls out of skin pictures.
#pragma once

#include "platform/win32/Geometry.h"

class CDIB;

// Makes `target` a new bitmap holding the rectangle (right and bottom
// exclusive, y from the top) of `source`, of the source's depth and colour
// table. 0 when either is missing, the source is empty or the rectangle does
// not lie inside it; an empty rectangle gives 1 and an empty target.
int BlitDibSection(CDIB* target, const CDIB* source, int left, int top, int right, int bottom);
// The same for a rectangle.
int CutSkinBitmap(CDIB* target, const CDIB* picture, const RECT& rect);
