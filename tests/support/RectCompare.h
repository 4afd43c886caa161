// Rectangles compared and printed in test expectations.
#pragma once

#include "platform/win32/Geometry.h"

#include <ostream>

// Gives RECT field-by-field equality and a readable form, so a failed EXPECT_EQ prints (0, 0, 320,
// 180) for RECT{0, 0, 320, 180}.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
