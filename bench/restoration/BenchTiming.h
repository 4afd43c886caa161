// Timing of the restoration benchmarks, which compare two measures taken
// in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Seconds per call of f, over enough calls to fill about 0.2 s.
template <typename F>
double SecondsPerCall(F&& f)
{
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < 0.2) {
        f();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / calls;
}

// How many times slower f runs than g: both timed in turns over short
// batches of calls, the median of the ratios of neighbouring batches. Two
// neighbouring batches see the same caches, clock speed and load of the
// shared machine, and the median leaves out the pairs another process
// disturbed, whichever of the two it slowed.
template <typename F, typename G>
double MedianRatio(F&& f, G&& g)
{
    using Clock = std::chrono::steady_clock;
    const auto batch = [](auto& call, int calls) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            call();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Batches of about 20 microseconds: short enough that most pass
    // undisturbed, long enough for the clock.
    const double once = std::min(batch(f, 1), batch(f, 1));
    const int calls = std::max(1, static_cast<int>(20e-6 / once));
    std::vector<double> ratios(1001);
    for (double& r : ratios) {
        const double a = batch(f, calls);
        r = a / batch(g, calls);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}
