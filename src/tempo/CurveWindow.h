// Reading a window of a curve's values: a curve of n points laid over a
// cyclic range of P positions, read for m consecutive positions, holding
// and ramping between points and keeping the curve's two marker values.
#pragma once

#include <cstdint>

// Curve values that are never interpolated.
constexpr float kCurveLockedPoint = 1000000.0f;
constexpr float kCurveNoValue = 1000001.0f;

// The m values of the positions from `position` + `offset` (wrapping at
// `cycle`) into `destination`; true when the last value was produced,
// false for missing arguments or a window left incomplete.
bool ReadCurveWindow(const float* curve, int32_t n, float* destination, int32_t m, int32_t cycle, int32_t position,
                     int32_t offset);
