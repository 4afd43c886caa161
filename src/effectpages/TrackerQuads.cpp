/*
 * Copies quadrangles corner by corner, order kept, and shifts a whole one rigidly.
 */
#include "effectpages/TrackerQuads.h"

#include <algorithm>

namespace {

POINT BoundsTopLeft(const IntQuad& q)
{
    POINT p = q.p[0];
    // The smallest x and the smallest y may come from different corners, so the result need not be
    // a corner.
    for (const POINT& c : q.p)
        p = POINT{std::min(p.x, c.x), std::min(p.y, c.y)};
    return p;
}

} // namespace

TrackerQuad ToTracker(const IntQuad& quad)
{
    TrackerQuad t{};
    for (int i = 0; i < 4; ++i)
        t.p[i] = quad.p[i];
    return t;
}

IntQuad FromTracker(const TrackerQuad& quad)
{
    IntQuad q{};
    for (int i = 0; i < 4; ++i)
        q.p[i] = quad.p[i];
    return q;
}

IntQuad MovedKeepingShape(const IntQuad& before, const IntQuad& after)
{
    // Bounds going from (10, 20) to (13, 18) shift every corner of `before` by (3, -2).
    const POINT a = BoundsTopLeft(before), b = BoundsTopLeft(after);
    IntQuad moved = before;
    for (POINT& p : moved.p)
        p = POINT{p.x + b.x - a.x, p.y + b.y - a.y};
    return moved;
}
