#include "dsp/Windows.h"

#include <cmath>

void MakeRaisedCosineWindow(float* centre, int32_t h)
{
    centre[0] = 1.0f;
    if (h <= 0)
        return;
    const float step = static_cast<float>(4.0 * std::atan(1.0) / h);
    for (int32_t i = 1; i <= h; ++i) {
        const auto w = static_cast<float>(0.54L + 0.46L * std::cos(static_cast<long double>(i) * step));
        centre[-i] = w;
        centre[i] = w;
    }
}

void FillAnalysisWindow(float* values, int32_t n, int type, bool periodic)
{
    if (type != kHannWindow || n <= 0)
        return;
    const int32_t d = periodic ? n : n - 1;
    constexpr float kTwoPi = 6.2831855f;
    for (int32_t k = 0; k < n; ++k)
        values[k] = d > 0 ? static_cast<float>((1.0 - std::cos(kTwoPi * k / static_cast<double>(d))) / 2.0) : 1.0f;
}
