// A whole quadrangle moved by the tracker keeps its exact shape.
#include "effectpages/TrackerQuads.h"

#include <gtest/gtest.h>

namespace {

IntQuad Shifted(IntQuad q, LONG dx, LONG dy)
{
    for (POINT& p : q.p)
        p = POINT{p.x + dx, p.y + dy};
    return q;
}

TEST(TrackerQuads, AMovedQuadrangleKeepsItsShape)
{
    const IntQuad before{{{10, 10}, {110, 12}, {108, 90}, {12, 88}}};
    // Only moved: taken as it came.
    EXPECT_EQ(MovedKeepingShape(before, Shifted(before, 5, -3)), Shifted(before, 5, -3));
    EXPECT_EQ(MovedKeepingShape(before, before), before);
    // A corner rounded apart on the way: the old shape at the new place.
    IntQuad bent = Shifted(before, 20, 7);
    bent.p[2].x += 1;
    EXPECT_EQ(MovedKeepingShape(before, bent), Shifted(before, 20, 7));
    // The shift is that of the bounding rectangle's top-left corner.
    IntQuad low = Shifted(before, 0, 4);
    low.p[0].y -= 2;
    EXPECT_EQ(MovedKeepingShape(before, low), Shifted(before, 0, 2));
    const TrackerQuad t = ToTracker(before);
    EXPECT_EQ(FromTracker(t), before);
}

} // namespace
