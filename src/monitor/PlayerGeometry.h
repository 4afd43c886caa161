// Placing the effect dialogs' player picture: whole fractions or multiples
// of a size, and the aspect-correct rectangle inside an area.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

// n when t equals n; 0 when either is not positive; for t >= n the largest
// multiple of n not above t; else the largest whole fraction n / i not
// above t (1 when there is none).
int32_t PickFittingSize(int32_t n, int32_t t);

// The picture (w x h at display aspect a) fitted into the area, centred;
// a side close to the picture's own size snaps to a whole fraction or
// multiple of it. Empty for a bad size, an aspect outside 0.1 to 10 or an
// empty area.
RECT CalcAspectCorrectRect(const RECT& area, SIZE picture, double aspect);
