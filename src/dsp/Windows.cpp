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
    if (type < kRectangularWindow || type > kBohmanWindow || n <= 0)
        return;
    // Computed in extended precision, stored as floats; 2 pi is the float
    // constant the tables were always made with.
    const long double d = periodic ? n : n - 1;
    if (d == 0) { // a symmetric window of one value has no interval to divide
        values[0] = 1.0f;
        return;
    }
    const long double twoPi = 6.2831855f;
    const int32_t half = (n + 1) / 2;
    for (int32_t i = 0; i < n; ++i) {
        long double v = 1.0L;
        switch (type) {
        case kTriangularWindow: v = 2.0L * (i < half ? i : (periodic ? n - i : n - 1 - i)) / d; break;
        case kHannWindow: v = (1.0L - std::cos(twoPi * i / d)) * 0.5L; break;
        case kHammingWindow: v = 0.54f - 0.46f * std::cos(twoPi * i / d); break;
        case kBohmanWindow: {
            // Centred on the whole half of the length: the middle value of
            // an odd symmetric window.
            const long double x = i - n / 2, a = twoPi * x / d;
            v = std::fabs(std::sin(a)) * 0.318309886183769708L + (1.0L - 2.0L * std::fabs(x) / d) * std::cos(a);
            break;
        }
        default: break;
        }
        values[i] = static_cast<float>(v);
    }
}
