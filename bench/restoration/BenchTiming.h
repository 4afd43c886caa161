// Timing of the restoration benchmarks, which compare two measures taken
// in the same run.
#pragma once

#include <chrono>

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
