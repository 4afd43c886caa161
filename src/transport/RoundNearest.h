// Rounding to the nearest whole number, saturating at the 32-bit limits.
#pragma once

#include "core/Rounding.h"

inline LONG Round(double value) { return RoundToLong(value, ROUND_NEAREST); }
