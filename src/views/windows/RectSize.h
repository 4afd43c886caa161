// The width and height of a rectangle.
#pragma once

#include "platform/win32/Geometry.h"

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
