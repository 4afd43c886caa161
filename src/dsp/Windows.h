// Window tables of the spectral code.
#pragma once

#include <cstdint>

// The Hamming window of 2h + 1 taps around `centre` (1.0 in the middle,
// 0.08 at both ends); the array holds h floats on each side. For h <= 0
// only the centre is written.
void MakeRaisedCosineWindow(float* centre, int32_t h);

// The analysis window types FillAnalysisWindow knows so far.
constexpr int kHannWindow = 2;

// n window values of a type: the Hann window (1 - cos(2 pi k / D)) / 2 with
// D = n when periodic, n - 1 otherwise. Other types write nothing.
void FillAnalysisWindow(float* values, int32_t n, int type, bool periodic);
