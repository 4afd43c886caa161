// Centring one view of an arrangement on a point of another: the track and
// time under the point become the middle of the view, which keeps its
// length and its number of rows.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

struct ProjektInfo;

// Both views 0..2; false when no track lies under the point or the view
// did not change.
bool CentreViewOnPoint(ProjektInfo* project, int32_t targetView, POINT point, int32_t sourceView);
