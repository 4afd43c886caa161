// Item sizes of the photo overview and slide sizes of the multi-line
// storyboard.
#include "views/windows/OverviewGeometry.h"

#include <gtest/gtest.h>

namespace {

constexpr OverviewZoom Storyboard(int level) { return {level, 9, 2, 90, 180}; }

} // namespace

TEST(OverviewGeometry, ZoomLevelsRunFromTheFirstPercentageThroughHundredToTheHighest)
{
    const int expected[] = {90, 100, 111, 122, 134, 145, 157, 168, 180};
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(ZoomPercentage(Storyboard(level)), expected[level - 1]) << level;

    struct Case {
        OverviewZoom zoom;
        int percent;
    };
    const Case flat[] = {
        {{1, 9, 1, 50, 180}, 100},  // no steps below the base
        {{1, 9, 3, 120, 180}, 100}, // the first level not below 100
        {{5, 4, 4, 90, 180}, 100},  // no steps above the base
        {{5, 9, 2, 90, 90}, 100},   // the highest level not above 100
        {{3, 5, 3, 50, 200}, 100},  // the base itself
    };
    for (const Case& c : flat)
        EXPECT_EQ(ZoomPercentage(c.zoom), c.percent) << c.zoom.level << " of " << c.zoom.highest;
}

TEST(OverviewGeometry, BaseSizeScalesWithTheZoomAndKeepsItsAspect)
{
    struct Case {
        SIZE base;
        int level;
        SIZE expected; // (t, s)
    };
    const Case cases[] = {
        {{100, 100}, 1, {90, 90}},  {{98, 163}, 2, {163, 98}},
        {{98, 163}, 9, {292, 176}}, // s = 98 x 1.8 = 176.4 → 176, t = 176 x 163 / 98 = 292.7
        {{0, 100}, 2, {0, 0}},      {{50, 0}, 2, {-50, 50}},
    };
    for (const Case& c : cases) {
        const SIZE got = ScaleBaseItemSize(c.base, Storyboard(c.level));
        EXPECT_EQ(got.cx, c.expected.cx) << c.base.cx << "x" << c.base.cy << " level " << c.level;
        EXPECT_EQ(got.cy, c.expected.cy) << c.base.cx << "x" << c.base.cy << " level " << c.level;
    }
}

TEST(OverviewGeometry, ItemsFillWholeColumns)
{
    struct Case {
        int width;
        int area;
        int expected;
    };
    const Case cases[] = {
        {98, 401, 98},  // 4 columns of 98 + 1
        {98, 398, 98},  // exactly 4 x 98: the tolerance keeps 98
        {98, 397, 97},  // 4 columns that must shrink
        {98, 450, 88},  // 449 / 99 = 4.5 rounds to 5 columns: (450 - 7) / 5 = 88.6
        {300, 100, 97}, // one column at least
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitItemWidthToColumns(c.width, c.area), c.expected) << c.width << " in " << c.area;
}

TEST(OverviewGeometry, SlidesFillWholeRowsOfTheWindowHeight)
{
    // 299 / 97 = 3.08 rows: three rows of 98.
    const SIZE base = SlideBaseSize(300, {160, 96});
    EXPECT_EQ(base.cx, 98);
    EXPECT_EQ(base.cy, 163);
    const SIZE atBase = ScaleBaseItemSize(base, Storyboard(2));
    EXPECT_EQ(atBase.cy, 98);

    // Without a bitmap the rows are those of a slide 100 high with aspect 1.
    const SIZE plain = SlideBaseSize(300, {0, 0});
    EXPECT_EQ(plain.cx, 98); // 299 / 101 = 2.96 → 3 rows
    EXPECT_EQ(plain.cy, 98);
    EXPECT_EQ(SlideBaseSize(50, {160, 96}).cx, 48); // one row at least
}

TEST(OverviewGeometry, SlideWidthKeepsTheThumbnailAspectOfTheBitmap)
{
    const SlideBorders thumb{4, 4, 4, 20};
    // 152 / 96 x 74 = 117.2 → 117, plus 8.
    EXPECT_EQ(SlideSize(98, {160, 120}, thumb).cx, 125);
    EXPECT_EQ(SlideSize(98, {160, 120}, thumb).cy, 98);
    // 4:3 without a bitmap: 4 / 3 x 74 = 98.7 → 99, plus 8.
    EXPECT_EQ(SlideSize(98, {0, 0}, thumb).cx, 107);
}
