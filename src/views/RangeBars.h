// The project's named ranges as coloured bars with their labels in the
// ruler area of a movie's timeline.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

// The bars between the skin's top and bottom, moved down by yOffset.
void DrawRanges(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, int yOffset);
// Every 3 pixels from xFrom to xTo a 2-pixel tick down from the top and one
// up from the bottom.
void DrawRangeOverlapMarks(CDC* dc, COLORREF colour, int xFrom, int top, int xTo, int bottom);
// The marker and ruler area of the strip: its range bars, then the ruler in
// the background colour (RULER_DEFAULT_BACKGROUND: the ruler's own).
void DrawMarkerArea(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, uint32_t gridFlags, COLORREF background);
