// The entry with which the rest of the program redraws the arrangement
// after an edit, a load or a setting change.
#pragma once

#include "model/records/ModelRecords.h"

// Flags of RedrawArrangement.
constexpr int REDRAW_WITHOUT_VIDEO = 0x1; // the video frame at the play cursor is not shown

// Every visible track of every view drawn anew; 0 when nothing was drawn.
int RedrawArrangement(ProjektInfo* project, int flags);
