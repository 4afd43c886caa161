// Rosenberg glottal pulses: a synthetic voice whose true periods are known.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Rosenberg glottal pulses of `period` samples at 16-bit scale, mono, with
// a strong third harmonic that crosses zero three times a period.
inline std::vector<float> GlottalPulses(int32_t period, int32_t frames, float amplitude = 8000)
{
    const double open = 0.4 * period, closing = 0.16 * period;
    std::vector<float> v(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = i % period;
        double g = 0;
        if (t < open)
            g = 0.5 * (1 - std::cos(std::numbers::pi * t / open));
        else if (t < open + closing)
            g = std::cos(std::numbers::pi * (t - open) / (2 * closing));
        const double third = 0.6 * std::sin(2 * std::numbers::pi * 3 * t / period);
        v[static_cast<size_t>(i)] = static_cast<float>(amplitude * (g - 0.3 + third));
    }
    return v;
}
