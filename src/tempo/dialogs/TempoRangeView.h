// The range under analysis in a tempo dialog and the part of the wave view
// that shows it: moving the analysis start, placing the play position with
// the view following it, and the view following the play cursor.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

struct TempoRangeView {
    int32_t startMarker = 0, endMarker = 0; // "S" and "E"
    int32_t rangeLeft = 0;
    int32_t analysisStart = 0;
    int32_t playPosition = -1;
    int32_t viewLeft = 0, viewRight = 0; // the visible samples of the wave view
    int32_t viewWidth = 330750;
    int32_t viewSpan = 0;
    int32_t sampleRate = 44100;
};

// False unless "S" <= p < "E"; else the analysis starts at p, "S" moves there
// and the view shows p onwards.
bool SetAnalysisStartAt(TempoRangeView& range, int32_t p);
// p clamped into "S" .. "E" becomes the analysis start and play position; a
// view that does not show it moves to it (keepEdge: just far enough).
void SetTempoPlayPosition(TempoRangeView& range, int32_t p, bool keepEdge);
// The view follows the play cursor; true when it moved.
bool FollowTempoPlayCursor(TempoRangeView& range);
// Whether p lies on an edge of the range drawn as `range` (within its rows):
// from 1 pixel before to 2 after the left edge, or from 2 before to 1 after
// the right edge; a range of 7 pixels or less has no edges to grab.
bool OverRangeEdge(const RECT& range, POINT p);
// Whether p, over a view's scroll band (a view area of index above 2, as
// the views' hit test answers), lies on an edge of the range's columns.
bool OverBandRangeEdge(int32_t viewArea, RECT range, POINT p);
