/*
 * Rounds, shifts, grows and flips rectangles of doubles in place or into a caller's rectangle,
 * keeping no state.
 */
#include "core/DoubleRects.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cstring>

int ZeroBuffer(void* buffer, size_t size)
{
    std::memset(buffer, 0, size);
    return 0;
}

// The left and top edges use one rounding, the right and bottom the other. For x = 1.2 and width =
// 2.5, selector 1.0 gives 1 to 4 and 0.0 gives 2 to 3. A rectangle holding no whole pixel can come
// out inverted with 0.0.
void SetupTransformRect(double x, double y, double width, double height, RECT* out, double selector)
{
    if (!out)
        return;
    double near = ROUND_NEAREST, far = ROUND_NEAREST;
    if (selector == 1.0) {
        near = ROUND_DOWN;
        far = ROUND_UP;
    } else if (selector == 0.0) {
        near = ROUND_UP;
        far = ROUND_DOWN;
    }
    *out = RECT{RoundToLong(x, near), RoundToLong(y, near), RoundToLong(x + width, far), RoundToLong(y + height, far)};
}

int CopyTransformRecord(DoubleRect* target, const DoubleRect* source)
{
    if (!target || !source)
        return 0;
    *target = *source;
    return 1;
}

// Written as a negated test so that NaN edges count as empty.
bool IsDoubleRectEmpty(const DoubleRect* rect)
{
    return !rect || !(rect->right > rect->left && rect->bottom > rect->top);
}

int OffsetDoubleRect(DoubleRect* rect, double dx, double dy)
{
    if (!rect)
        return 0;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return 1;
}

void InflateDoubleRect(DoubleRect* rect, double dLeft, double dTop, double dRight, double dBottom)
{
    rect->left -= dLeft;
    rect->top -= dTop;
    rect->right += dRight;
    rect->bottom += dBottom;
}

// With 100 rows, top 10 and bottom 20 become 89 and 80. Out must not be in, whose top is read
// again after out's is written.
void FlipRectForBottomUp(DoubleRect* out, int width, int height, const DoubleRect* in)
{
    const double rows = width > 0 && height > 0 ? height : static_cast<double>(static_cast<long>(in->top + 1));
    const double w = std::max(0.0, in->right - in->left - 1);
    const double h = std::max(0.0, in->bottom - in->top - 1);
    out->left = in->left;
    out->right = in->left + w;
    out->top = (rows - 1) - in->top;
    out->bottom = (rows - 1) - (in->top + h);
}
