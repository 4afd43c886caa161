/*
 * Fits a picture into an area at its display aspect, preferring sizes that are whole fractions or
 * multiples of the picture's own. CalcAspectCorrectRect finds the side that limits the fit, lets
 * PickFittingSize snap it and derives the other side from the aspect.
 */
#include "monitor/PlayerGeometry.h"

#include "core/Rounding.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <cmath>

int32_t PickFittingSize(int32_t n, int32_t t)
{
    if (t == n)
        return n;
    if (n <= 0 || t <= 0)
        return 0;
    if (t >= n)
        return n * (t / n);
    // The search starts at n / t rounded up, the first divisor whose result is not above t. For n
    // 720 and t 500 it starts at 2 and returns 360.
    for (int32_t i = (n + t - 1) / t; i <= n; ++i)
        if (n % i == 0 || i == n)
            return n / i;
    return 1;
}

RECT CalcAspectCorrectRect(const RECT& area, SIZE picture, double aspect)
{
    const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (picture.cx <= 0 || picture.cy <= 0 || aspect < 0.1 || aspect > 10 || areaWidth <= 0 || areaHeight <= 0)
        return RECT{0, 0, 0, 0};
    const double areaAspect = double(areaWidth) / areaHeight;
    if (std::fabs(aspect - areaAspect) < 0.000001)
        return area;
    const SIZE corrected = CorrectSizeForAspect(picture, aspect);
    // A fitting whole fraction or multiple of the picture's side wins when
    // it keeps at least 90 % of the area's side.
    const auto fitted = [](LONG side, LONG areaSide) {
        if (side == areaSide)
            return areaSide;
        const int32_t fitting = PickFittingSize(side, areaSide);
        return fitting >= 0.9 * areaSide ? static_cast<LONG>(fitting) : areaSide;
    };
    LONG width, height;
    // A picture wider in shape than the area is limited by the width. With aspect 16:9, an area of
    // 1000 x 800 and a corrected width of 320, the width snaps to 960, the height becomes 540 and
    // the corner moves in by 20 and 130.
    if (aspect > areaAspect) {
        width = fitted(corrected.cx, areaWidth);
        height = std::max<LONG>(1, RoundToLong(width / aspect, ROUND_NEAREST));
    } else {
        height = fitted(corrected.cy, areaHeight);
        width = std::max<LONG>(1, RoundToLong(height * aspect, ROUND_NEAREST));
    }
    const LONG left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}
