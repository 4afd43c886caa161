// The frame at an arrangement's play cursor drawn again after a page changed
// what it shows.
#pragma once

#include "views/RangeCursor.h"
#include "video/VideoOutput.h"

inline void RedrawVideoAtCursor(ProjektInfo* project)
{
    (void)DrawVideoAtPosition(project, GetPlayCursorPos(project), 0);
}
