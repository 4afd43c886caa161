// The layout of the project view until the arranger's views lay themselves
// out: one view, a strip of fixed height per track with its header at the
// left, the whole project in view.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

constexpr int32_t kSingleViewStripHeight = 64;

// The end of the window that shows a whole project: a little room after its
// last object, a second for an empty one.
int32_t ShownProjectEnd(ProjektInfo* project);

// Lays the strips out for a view of the width; marks a strip whose place or
// range changed for redraw.
void LayOutSingleView(ProjektInfo* project, int32_t width, int32_t headerWidth);
