// Where a mixer window may stand: the screen area it is kept on, and the
// test of whether enough of a window rectangle stays inside it.
#pragma once

#include "platform/gdi/GdiTypes.h"

// The virtual screen (the primary screen when it reports none), whose right
// and bottom edges become the work area's where they are the primary's.
void GetMixerWorkArea(RECT* area);
// At least 10 x 10 of the rectangle lie in the work area less 15 at the
// right and the bottom (when that leaves room).
bool IsMixerRectVisible(const RECT& rect);
// The rectangle moved back so that enough of it shows: to y 0 when too
// little of its height is inside, to x 0 when too little of its width, and
// without any overlap to y 0 and (unless an edge lies within the area's
// width) x 0. The size stays.
RECT KeepMixerRectOnScreen(const RECT& rect);
