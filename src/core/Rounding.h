// Turning doubles into integers at well-defined points, comparing doubles
// and interpolating effect curves.
#pragma once

#include "platform/win32/Types.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

struct RECT;

// Rounding modes of RoundToLong and friends: 0 down (toward minus infinity),
// 1 up, any other value to the nearest (halves away from zero). Down and up
// treat values within 0.000001 of an integer as that integer.
constexpr double ROUND_DOWN = 0.0;
constexpr double ROUND_UP = 1.0;
constexpr double ROUND_NEAREST = 2.0;

namespace tev::rounding_detail {
inline double Offset(double value, double mode)
{
    if (mode == 0.0)
        return value >= 0 ? 0.000001 : -0.999999;
    if (mode == 1.0)
        return value >= 0 ? 0.999999 : -0.000001;
    return value >= 0 ? 0.5 : -0.5;
}
} // namespace tev::rounding_detail

// Saturates at the 32-bit limits; NaN gives the smallest value (the
// processor's "integer indefinite").
inline LONG RoundToLong(double value, double mode)
{
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0 || std::isnan(value))
        return INT32_MIN;
    // Within the limits the offset can't carry the result past them.
    return static_cast<LONG>(value + tev::rounding_detail::Offset(value, mode));
}

inline LONG RoundFloatToLong(double value, double mode) { return RoundToLong(value, mode); }

// As RoundToLong with the 64-bit limits (2 to the power 63).
inline int64_t RoundToInt64(double value, double mode)
{
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0 || std::isnan(value))
        return INT64_MIN;
    double shifted = value + tev::rounding_detail::Offset(value, mode);
    if (shifted >= 9223372036854775808.0)
        return INT64_MAX;
    if (shifted <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(shifted);
}

// A number from outside the program (a file, a setting) as an integer
// type, truncated toward zero; empty for NaN, an infinity or a value whose
// truncation lies past the type's limits, which a plain cast leaves
// undefined. Unlike RoundToLong nothing saturates: a caller refuses what it
// was given.
template <std::integral Int>
[[nodiscard]] std::optional<Int> CheckedTruncate(double value)
{
    const double whole = std::trunc(value);
    // Both limits are exact doubles: zero or minus a power of two below,
    // the power of two just past the largest value above.
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double pastHighest = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (!(whole >= lowest && whole < pastHighest))
        return std::nullopt;
    return static_cast<Int>(whole);
}

// RoundToLong(value / step, mode) * step.
double RoundToStep(double value, double step, double mode);
LONG RoundToStepInt(double value, double step, double mode);
// value - (value mod step), plus step when up is 1; multiples of the step
// stay as they are. A step of 0 leaves the value unchanged.
LONG RoundIntToMultiple(LONG value, LONG step, BYTE up);

// |a - b| < tolerance.
inline bool IsNearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }
// Both near 0, or b / a near 1.
bool IsNearlyEqualRatio(double a, double b, double tolerance);

double InterpolateLinear(double x, double x0, double y0, double x1, double y1);
// y0 * (y1 / y0) ^ ((x - x0) / (x1 - x0)) for positive y0, y1; y0 when the
// ends are equal; the largest double when a y is 0 or below.
double InterpolateExponential(double x, double x0, double y0, double x1, double y1);

// 2 to 480 beats per minute.
bool IsValidTempo(double tempo);
// factor x projectTempo / materialTempo, the material tempo doubled or halved
// (at most 100 times) until the result lies in low..high; false when it
// never does or a tempo is not positive.
bool ComputeStretchLimits(double low, double high, double materialTempo, double projectTempo, double factor,
                          double* result);
// The bits 0xFFC00000, what the floating-point unit answers for an invalid
// operation.
bool IsFloatIndefinite(const float& value);

// Scales a rectangle: each coordinate times its factor, rounded (+ 0.5,
// truncated). With keepSize the centre is scaled and width and height stay.
void ScaleRectEx(LONG left, LONG top, LONG right, LONG bottom, RECT* result, float xFactor, float yFactor,
                 bool keepSize);
void ScaleRect(LONG left, LONG top, LONG right, LONG bottom, RECT* result, float xFactor, float yFactor);
