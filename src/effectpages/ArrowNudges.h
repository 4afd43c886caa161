// The arrow keys of the geometry pages: each moves the page's rectangle by
// a pixel, or with Shift by five per cent. In the page itself left and
// right are left to an edit that has the focus, to move its caret.
#pragma once

#include "platform/win32/Types.h"

// Nudge directions.
constexpr int NUDGE_LEFT = 0, NUDGE_RIGHT = 1, NUDGE_UP = 2, NUDGE_DOWN = 3;

struct ArrowNudge {
    int direction = -1;
    double step = 0;
    int units = 0; // the geometry's unit code
};

// The nudge of an arrow key with Shift as it is held now; false for
// another key.
bool GetArrowNudge(UINT key, ArrowNudge* nudge);
// Whether a key pressed in the page (not in the tracker) nudges.
bool IsPageNudgeKey(UINT key);
