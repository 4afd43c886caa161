// Timing of the restoration benchmarks, which compare two measures taken
// in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>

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

// Seconds per call of f and of g, timed in turns over short batches of calls
// and each kept at its fastest batch. Another process only ever slows a
// batch down, so on a shared machine the fastest one is the cost of the code
// itself, and taking turns lets both see the same caches and clock speed.
template <typename F, typename G>
std::pair<double, double> FastestPerCall(F&& f, G&& g)
{
    using Clock = std::chrono::steady_clock;
    const auto batch = [](auto& call, int calls) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            call();
        return std::chrono::duration<double>(Clock::now() - start).count() / calls;
    };
    // Batches of about 50 microseconds: short enough that most pass
    // undisturbed, long enough for the clock.
    const double once = std::min(batch(f, 1), batch(f, 1));
    const int calls = std::max(1, static_cast<int>(50e-6 / once));
    std::pair<double, double> fastest{1e9, 1e9};
    for (int round = 0; round < 400; ++round) {
        fastest.first = std::min(fastest.first, batch(f, calls));
        fastest.second = std::min(fastest.second, batch(g, calls));
    }
    return fastest;
}
