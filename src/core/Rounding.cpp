/*
 * Rounds to steps and multiples, interpolates between two points, fits tempo ratios into a range
 * and scales rectangles. The step functions rest on RoundToLong, while rectangles use their own
 * rounding in ScaleCoordinate; both saturate at the 32-bit limits.
 */
#include "core/Rounding.h"

#include "platform/win32/Geometry.h"

#include <cfloat>
#include <cstring>

// 7.4 in steps of 2 to the nearest: 3.7 becomes 4, giving 8. The step must not be 0.
double RoundToStep(double value, double step, double mode) { return RoundToLong(value / step, mode) * step; }

LONG RoundToStepInt(double value, double step, double mode)
{
    // The multiple of a fractional step need not be whole, so it is rounded up: 3 steps of 0.75
    // are 2.25 and give 3.
    return RoundToLong(RoundToStep(value, step, mode), ROUND_UP);
}

LONG RoundIntToMultiple(LONG value, LONG step, BYTE up)
{
    // Every value is a multiple of 1 and -1; 0 has no multiples (and both
    // would trap in the division).
    if (step == 0 || step == 1 || step == -1)
        return value;
    LONG remainder = value % step; // takes the sign of the value
    if (remainder == 0)
        return value;
    // Computed in 64 bits because adding the step may pass the 32-bit limit. 7 with step 5 gives 7
    // - 2 = 5, or 10 with up.
    int64_t result = static_cast<int64_t>(value) - remainder + (up == 1 ? step : 0);
    if (result > INT32_MAX)
        return INT32_MAX;
    if (result < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(result);
}

bool IsNearlyEqualRatio(double a, double b, double tolerance)
{
    // Catches 0 / 0, whose NaN would compare as unequal.
    if (IsNearlyEqual(a, 0.0, tolerance) && IsNearlyEqual(b, 0.0, tolerance))
        return true;
    return IsNearlyEqual(b / a, 1.0, tolerance);
}

double InterpolateLinear(double x, double x0, double y0, double x1, double y1)
{
    if (x1 == x0)
        return y0;
    // x is not held between x0 and x1; outside them the line is extended.
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

double InterpolateExponential(double x, double x0, double y0, double x1, double y1)
{
    // Tested before the signs, so equal ends return y0 even when they are 0 or negative.
    if (y1 == y0 || x1 == x0)
        return y0;
    // Halfway from 1 to 4 gives 2: equal distances in x multiply y by equal factors.
    if (y0 > 0 && y1 > 0)
        return y0 * std::exp2(std::log2(y1 / y0) * (x - x0) / (x1 - x0));
    return DBL_MAX;
}

bool IsValidTempo(double tempo) { return tempo >= 2.0 && tempo <= 480.0; }

bool ComputeStretchLimits(double low, double high, double materialTempo, double projectTempo, double factor,
                          double* result)
{
    if (materialTempo <= 0 || projectTempo <= 0 || !result)
        return false;
    double value = factor * projectTempo / materialTempo;
    // Material 60, project 120 and factor 1 give 2; with a high limit of 1.5 the material tempo
    // becomes 120 and the result 1. In a range narrower than a doubling the value can jump back
    // and forth across it, and the count ends the loop. The last value is stored even then.
    for (int i = 0; i < 100 && (value < low || value > high); ++i) {
        materialTempo *= value > high ? 2.0 : 0.5;
        value = factor * projectTempo / materialTempo;
    }
    *result = value;
    return value >= low && value <= high;
}

bool IsFloatIndefinite(const float& value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Compares bits because a NaN is unequal to everything, itself included; other NaN patterns
    // don't match.
    return bits == 0xFFC00000u;
}

namespace {
// + 0.5 and truncated, held to the 32-bit range.
LONG ScaleCoordinate(double value)
{
    // The cast truncates toward zero, so 2.5 gives 3 and -2.5 gives -2.
    double v = value + 0.5;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0 || std::isnan(v))
        return INT32_MIN;
    return static_cast<LONG>(v);
}
} // namespace

void ScaleRectEx(LONG left, LONG top, LONG right, LONG bottom, RECT* result, float xFactor, float yFactor,
                 bool keepSize)
{
    if (!result)
        return;
    // Edges are rounded one by one, so rectangles sharing an edge still share it after scaling,
    // though the width may vary by rounding.
    if (!keepSize) {
        result->left = ScaleCoordinate(static_cast<double>(xFactor) * left);
        result->right = ScaleCoordinate(static_cast<double>(xFactor) * right);
        result->top = ScaleCoordinate(static_cast<double>(yFactor) * top);
        result->bottom = ScaleCoordinate(static_cast<double>(yFactor) * bottom);
        return;
    }
    const int64_t width = static_cast<int64_t>(right) - left;
    const int64_t height = static_cast<int64_t>(bottom) - top;
    const int64_t halfWidth = width / 2; // toward zero
    const int64_t halfHeight = height / 2;
    // For 10..21 and factor 2, width is 11 and half of it 5; the centre 15 moves to 30, giving
    // 25..36. Taking the right edge from the new left keeps odd widths exact.
    result->left = static_cast<LONG>(ScaleCoordinate(static_cast<double>(xFactor) * (left + halfWidth)) - halfWidth);
    result->right = static_cast<LONG>(result->left + width);
    result->top = static_cast<LONG>(ScaleCoordinate(static_cast<double>(yFactor) * (top + halfHeight)) - halfHeight);
    result->bottom = static_cast<LONG>(result->top + height);
}

void ScaleRect(LONG left, LONG top, LONG right, LONG bottom, RECT* result, float xFactor, float yFactor)
{
    ScaleRectEx(left, top, right, bottom, result, xFactor, yFactor, false);
}
