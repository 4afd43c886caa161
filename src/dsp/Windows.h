// Window tables of the spectral code.
#pragma once

#include <cstdint>

// The Hamming window of 2h + 1 taps around `centre` (1.0 in the middle,
// 0.08 at both ends); the array holds h floats on each side. For h <= 0
// only the centre is written.
void MakeRaisedCosineWindow(float* centre, int32_t h);

// The analysis window types of FillAnalysisWindow.
constexpr int kRectangularWindow = 0;
constexpr int kTriangularWindow = 1;
constexpr int kHannWindow = 2;
constexpr int kHammingWindow = 3;
constexpr int kBohmanWindow = 4;

// n window values of a type, over D = n intervals when periodic, n - 1
// otherwise. Bohman is centred on n / 2, not on (n - 1) / 2. Types 5 and
// above write nothing.
void FillAnalysisWindow(float* values, int32_t n, int type, bool periodic);
