// Quadrangles between the geometry's corners and the monitor's tracker, and
// the move of a whole quadrangle that keeps its exact shape.
#pragma once

#include "effectpages/SizePos.h"
#include "gui/core/TrackerOwnerListener.h"

TrackerQuad ToTracker(const IntQuad& quad);
IntQuad FromTracker(const TrackerQuad& quad);
// The tracker may hand back a moved quadrangle whose corners rounded apart;
// the answer is `before` moved by the shift of the bounding rectangle's
// top-left corner (so `after` itself when only the place changed).
IntQuad MovedKeepingShape(const IntQuad& before, const IntQuad& after);
