// What the geometry files share: comparing and rounding coordinates, and an
// object's destination rectangle before rounding.
#pragma once

#include "video/ObjectGeometry.h"

#include <cmath>

namespace video_geometry {

inline bool Near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }
inline LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

inline DoubleRect CurrentRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                              double outputAspect)
{
    return GetObjectDestQuad(object, arrangement, position, output, outputAspect, SOURCE_RECT_UNROUNDED, 0);
}

} // namespace video_geometry
