#include "monitor/PlayerGeometry.h"

#include <gtest/gtest.h>

namespace {
TEST(PlayerGeometry, FittingSizeIsAWholeFractionOrMultiple)
{
    const struct {
        int32_t n, t, expected;
    } cases[] = {
        {720, 720, 720}, {720, 400, 360}, {720, 1500, 1440}, {720, 100, 90},    {720, 0, 0},
        {0, 10, 0},      {7, 3, 1},       {576, 200, 192},   {576, 2000, 1728},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickFittingSize(c.n, c.t), c.expected) << c.n << " into " << c.t;
}

TEST(PlayerGeometry, AspectCorrectRectIsCentredAndSnapsToFittingSizes)
{
    // The area's own aspect: the area itself.
    RECT r = CalcAspectCorrectRect(RECT{10, 10, 410, 310}, SIZE{720, 576}, 4.0 / 3.0);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 410);
    // 16:9 in a 4:3 area: full width, letterboxed.
    r = CalcAspectCorrectRect(RECT{0, 0, 400, 300}, SIZE{1024, 576}, 16.0 / 9.0);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 225);
    EXPECT_EQ(r.top, 37);
    // A 4:3 picture of 720 x 540 in a wide area 380 high: the half height, 270, keeps too little; the
    // area's height is used.
    r = CalcAspectCorrectRect(RECT{0, 0, 800, 380}, SIZE{720, 540}, 4.0 / 3.0);
    EXPECT_EQ(r.bottom - r.top, 380);
    EXPECT_EQ(r.right - r.left, 507);
    EXPECT_EQ(r.left, (800 - 507) / 2);
    // 290 high: 270 is above 90 % of it, so the picture gets exactly half its height.
    r = CalcAspectCorrectRect(RECT{0, 0, 800, 290}, SIZE{720, 540}, 4.0 / 3.0);
    EXPECT_EQ(r.bottom - r.top, 270);
    EXPECT_EQ(r.right - r.left, 360);

    for (const double bad : {0.05, 11.0}) {
        r = CalcAspectCorrectRect(RECT{0, 0, 400, 300}, SIZE{720, 576}, bad);
        EXPECT_EQ(r.right - r.left, 0);
    }
    r = CalcAspectCorrectRect(RECT{0, 0, 0, 300}, SIZE{720, 576}, 1.5);
    EXPECT_EQ(r.right - r.left, 0);
}
} // namespace
