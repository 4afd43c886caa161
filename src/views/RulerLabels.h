// Where the labels of the time ruler stand: the first thirty labels of the
// active view, each a position the mouse can grab within a few pixels.
#pragma once

#include "model/records/ModelRecords.h"

class CDC;

// The most labels looked at, from the first one shown.
constexpr int32_t kGrabbableRulerLabels = 30;

// The point lies on the ruler of the active view within `pixels` of one of
// its labels.
bool IsNearRulerLabel(CDC* dc, ProjektInfo* project, int32_t x, int32_t y, int32_t pixels);
