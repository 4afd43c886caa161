// A rectangle's width and height, and rectangles compared edge by edge, for
// the pages that place and edit object rectangles.
#pragma once

#include "platform/win32/Geometry.h"

inline LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline LONG RectHeight(const RECT& r) { return r.bottom - r.top; }

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
