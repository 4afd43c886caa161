// The size of a rectangle: width and height are negative when its edges are
// swapped; it is empty when either is not positive.
#pragma once

#include "platform/win32/Geometry.h"

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
