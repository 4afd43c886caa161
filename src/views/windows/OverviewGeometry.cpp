/*
 * Pure arithmetic on sizes, without windows or stored state. Whole columns and rows come from
 * rounding the count first and then sharing out the space that the one-pixel gaps leave.
 */
#include "views/windows/OverviewGeometry.h"

#include <algorithm>
#include <cmath>

int ZoomPercentage(const OverviewZoom& z)
{
    // Integer steps multiply before dividing. With base 5 and 20 % at level 1, level 3 gives 20 +
    // 80 * 2 / 4 = 60.
    if (z.level <= z.base) {
        if (z.base < 2 || z.percentAtFirst >= 100)
            return 100;
        return z.percentAtFirst + (100 - z.percentAtFirst) * (z.level - 1) / (z.base - 1);
    }
    if (z.highest <= z.base || z.percentAtHighest <= 100)
        return 100;
    return 100 + (z.percentAtHighest - 100) * (z.level - z.base) / (z.highest - z.base);
}

SIZE ScaleBaseItemSize(SIZE base, const OverviewZoom& zoom)
{
    const int s = static_cast<int>(std::lround(base.cx * ZoomPercentage(zoom) / 100.0));
    const int t = base.cx > 0 && base.cy > 0 ? static_cast<int>(static_cast<double>(s) * base.cy / base.cx) : -s;
    return {t, s};
}

int FitItemWidthToColumns(int width, int areaWidth)
{
    // Width 100 in an area of 501 gives 500 / 101, rounded to 5 columns, each 494 / 5 = 98 wide.
    const int columns = std::max(1, static_cast<int>(std::lround((areaWidth - 1.0) / (width + 1.0))));
    return static_cast<int>((areaWidth - 1.0 - columns - 1.0) / columns + 1e-6);
}

SIZE SlideBaseSize(int areaHeight, SIZE slideBitmap)
{
    const bool bitmap = slideBitmap.cx > 0 && slideBitmap.cy > 0;
    const int a = bitmap ? slideBitmap.cy : 100;
    const double aspect = bitmap ? static_cast<double>(slideBitmap.cx) / slideBitmap.cy : 1.0;
    const int usable = areaHeight - 1;
    // Height 401 with a 150 x 100 bitmap gives 4 rows of (400 - 4) / 4 = 99, answered as (99,
    // 148).
    const int rows = std::max(1, static_cast<int>(std::lround(static_cast<double>(usable) / (a + 1))));
    const int rowHeight = (usable - rows) / rows;
    return {rowHeight, static_cast<int>(rowHeight * aspect)};
}

SIZE SlideSize(int height, SIZE slideBitmap, const SlideBorders& thumb)
{
    double aspect = 4.0 / 3.0;
    if (slideBitmap.cx > 0 && slideBitmap.cy > 0) {
        // The borders do not scale, so the aspect is taken without them. Borders as large as the
        // bitmap leave 4:3.
        const int across = slideBitmap.cx - thumb.left - thumb.right;
        const int down = slideBitmap.cy - thumb.top - thumb.bottom;
        if (across > 0 && down > 0)
            aspect = static_cast<double>(across) / down;
    }
    const int width = static_cast<int>(std::lround(aspect * (height - thumb.top - thumb.bottom))) + thumb.left +
                      thumb.right;
    return {width, height};
}
