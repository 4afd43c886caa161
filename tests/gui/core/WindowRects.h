// Window rectangles in test expectations: read in the parent's client
// coordinates and printed as their four sides.
#pragma once

#include "gui/core/SafeWindow.h"
#include "platform/mfc/Geometry.h"

#include <ostream>

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace tev::test {

inline CRect InParent(CWnd* w)
{
    CRect r;
    SafeGetWindowRectInParent(w, &r);
    return r;
}

} // namespace tev::test
