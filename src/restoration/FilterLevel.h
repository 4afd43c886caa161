// The FFT filter's level and contrast: keeps the filter curve (buffer 10)
// at the level (parameter 7, dB) and contrast (parameter 1) settings and
// rebuilds the output spectrum as input times filter.
#pragma once

#include "restoration/FFTEngine.h"

// With force the output spectrum is rebuilt even when the level did not change.
void ApplyFilterLevel(CFFTMBFX& engine, bool force);
// The contrast exponent of a contrast setting: 0.05 at 0, 1 at 20, 2 at 40.
float ContrastExponent(float setting);
