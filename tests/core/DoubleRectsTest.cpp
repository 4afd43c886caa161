/*
 * Checks the rectangle helpers with small hand-computed values: rounding to whole pixels, flipping
 * to bottom-up rows, the arithmetic on double rectangles and the handling of null pointers.
 */
#include "core/DoubleRects.h"

#include <gtest/gtest.h>

namespace {
// The span from 0.5 to 2.5 shows the three roundings: selector 1.0 gives 0 to 3, 0.0 gives 1 to 2,
// and 0.5 gives 1 to 3, with halves going up.
struct TransformCase {
    double x, y, width, height, selector;
    RECT expected;
};

TEST(DoubleRects, TransformRectRoundsOutwardInwardOrNearestBySelector)
{
    const TransformCase cases[] = {
        {0.5, 0.5, 2.0, 2.0, 1.0, {0, 0, 3, 3}},
        {0.5, 0.5, 2.0, 2.0, 0.0, {1, 1, 2, 2}},
        {0.5, 0.5, 2.0, 2.0, 0.5, {1, 1, 3, 3}},
        {0.0, 0.0, 2.0000005, 1.0, 1.0, {0, 0, 2, 1}}, // up-rounding tolerates 1e-6
        {1.9999995, 0.0, 1.0, 1.0, 0.0, {2, 0, 3, 1}}, // and down-rounding too
    };
    for (const TransformCase& c : cases) {
        // Filled with -9, which no case expects, so a field left unwritten is noticed.
        RECT out{-9, -9, -9, -9};
        SetupTransformRect(c.x, c.y, c.width, c.height, &out, c.selector);
        EXPECT_EQ(out.left, c.expected.left) << c.selector;
        EXPECT_EQ(out.top, c.expected.top) << c.selector;
        EXPECT_EQ(out.right, c.expected.right) << c.selector;
        EXPECT_EQ(out.bottom, c.expected.bottom) << c.selector;
    }
    SetupTransformRect(0, 0, 1, 1, nullptr, 1.0); // nothing to fill
}

TEST(DoubleRects, FlipCountsRowsFromTheBottomWithInclusiveBounds)
{
    DoubleRect out{};
    const DoubleRect in{10, 0, 20, 10};
    // With a height of 100, top 0 becomes row 99 and the exclusive bottom 10 becomes 90, the last
    // row covered; right 20 becomes 19.
    FlipRectForBottomUp(&out, 50, 100, &in);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 99);
    EXPECT_EQ(out.right, 19);
    EXPECT_EQ(out.bottom, 90);

    const DoubleRect thin{5, 3, 5.5, 3.5}; // under one pixel both ways
    FlipRectForBottomUp(&out, 50, 100, &thin);
    EXPECT_EQ(out.right, out.left);
    EXPECT_EQ(out.bottom, out.top);
    EXPECT_EQ(out.top, 96);
}

TEST(DoubleRects, EmptinessOffsetInflateAndCopy)
{
    DoubleRect r{1, 2, 1, 5};
    // No width is enough to be empty, despite a height of 3.
    EXPECT_TRUE(IsDoubleRectEmpty(&r));
    EXPECT_TRUE(IsDoubleRectEmpty(nullptr));
    r.right = 1.5;
    EXPECT_FALSE(IsDoubleRectEmpty(&r));

    EXPECT_EQ(OffsetDoubleRect(&r, 2, -1), 1);
    EXPECT_DOUBLE_EQ(r.left, 3);
    EXPECT_DOUBLE_EQ(r.right, 3.5);
    EXPECT_DOUBLE_EQ(r.top, 1);
    EXPECT_DOUBLE_EQ(r.bottom, 4);
    EXPECT_EQ(OffsetDoubleRect(nullptr, 1, 1), 0);

    // The margins move each side outward: left 3 - 1, top 1 - 2, right 3.5 + 3, bottom 4 + 4.
    InflateDoubleRect(&r, 1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(r.left, 2);
    EXPECT_DOUBLE_EQ(r.top, -1);
    EXPECT_DOUBLE_EQ(r.right, 6.5);
    EXPECT_DOUBLE_EQ(r.bottom, 8);

    DoubleRect copy{};
    EXPECT_EQ(CopyTransformRecord(&copy, &r), 1);
    EXPECT_DOUBLE_EQ(copy.right, 6.5);
    EXPECT_EQ(CopyTransformRecord(&copy, nullptr), 0);

    // Seven bytes are no multiple of a machine word, so the tail has to be cleared as well.
    unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ZeroBuffer(bytes, sizeof bytes), 0);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0);
}
} // namespace
