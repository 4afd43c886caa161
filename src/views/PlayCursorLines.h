// The play cursor line in the tracks of the views, and the selection of a
// named range (or the gap between two) by a click on the range strip.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>

// While set, no cursor line is drawn (a caller that draws the views itself).
void SetCursorLinesSuppressed(bool suppressed);
// Erases the line at the old position and draws it at the new one in the
// cursor colour; a position outside the view's window is not drawn, so -1
// only erases. The view's DC is taken when none is given.
void DrawCursorLineInTrack(ProjektInfo* project, SampleInfo* track, int32_t viewIndex, int32_t newPosition,
                           int32_t oldPosition, CDC* dc);
// Every visible track of the view.
void DrawCursorInView(ProjektInfo* project, int32_t newPosition, int32_t oldPosition, int32_t viewIndex, CDC* dc);
void DrawPlayCursorInAllViews(ProjektInfo* project, int32_t newPosition, int32_t oldPosition);
// The play line as playback moves it: erased where it was drawn last (at
// the play cursor when this project's playback has not moved it yet) and
// drawn at the position. With the program's follow option (bit 0x1) and no
// mouse button held, the current view scrolls to keep it in sight.
void MovePlayLine(ProjektInfo* project, int32_t position);

// The lines at the positions an object edit changes (the second -1 for
// one line) through every visible track of the views; the lines of the
// last call are erased first, so a first position of -1 only erases. One
// edit at a time in the whole program.
void DrawEditPositionLines(ProjektInfo* project, int32_t first, int32_t second);

// A click up to 10 pixels above or 2 below the first track's top in an
// arrangement selects the named range under it, else the gap between the
// ranges around it (to 0 and to the project's end at the ends); 1 when it
// selected.
int SelectRangeAt(ProjektInfo* project, int x, int y);
