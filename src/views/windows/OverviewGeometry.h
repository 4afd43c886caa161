// The sizes of the items of the photo overview and of the slides of the
// multi-line storyboard: zoom levels as percentages of a base size, items
// fitted to whole columns of the item area, and slides fitted to whole rows.
#pragma once

#include "platform/win32/Geometry.h"

// The zoom of an overview: the level shown, the highest, the level shown at
// 100 % and the percentages at level 1 and at the highest level.
struct OverviewZoom {
    int level = 0;
    int highest = 0;
    int base = 0;
    int percentAtFirst = 0;
    int percentAtHighest = 0;
};

// The percentage of the zoom's level: from the first level's up to 100 at
// the base level, then up to the highest level's; 100 where a side has no
// steps.
int ZoomPercentage(const OverviewZoom& zoom);

// The base size scaled by the zoom: s = base width x p / 100 rounded, and
// t = s x base height / base width (-s when a base side is not positive).
// Answered as (t, s), the order AdjustItemSize takes them in.
SIZE ScaleBaseItemSize(SIZE base, const OverviewZoom& zoom);

// The width fitted to whole columns of an item area areaWidth wide: n
// columns of width + 1 (at least one), each (areaWidth - 1 - n - 1) / n.
int FitItemWidthToColumns(int width, int areaWidth);

// Margins inside a slide (left, top, right, bottom).
struct SlideBorders {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The storyboard's base size for an item area areaHeight high, with a
// picture-slide bitmap of that size (0 x 0: none, taken as 100 x 100):
// whole rows of the bitmap's height + 1; the base width is the row height,
// the base height the row height x the bitmap's aspect.
SIZE SlideBaseSize(int areaHeight, SIZE slideBitmap);

// A slide height high: the thumbnail area keeps the bitmap's thumbnail
// aspect (4:3 without a bitmap) and the borders are added to its width.
SIZE SlideSize(int height, SIZE slideBitmap, const SlideBorders& thumb);
