// What the video benchmarks share beyond the model and the clock of
// bench/BenchRatios.h (a frame is computed on one core): the yardstick, the
// best of several copies of a frame's bytes.
#pragma once

#include "bench/BenchRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

inline double MemcpySeconds(size_t bytes)
{
    std::vector<unsigned char> a(bytes, 1), b(bytes);
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
        const double t0 = ThreadSeconds();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        best = std::min(best, ThreadSeconds() - t0);
    }
    return best;
}

// Runs `step` once per iteration and reports its CPU time per frame in ms
// and as a multiple of a memcpy of `bytes`.
template <class Step>
void MeasureFrames(benchmark::State& state, size_t bytes, Step step)
{
    step(); // warm caches and scratch buffers
    const double copy = MemcpySeconds(bytes);
    double spent = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        step();
        spent += ThreadSeconds() - t0;
    }
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["x_memcpy"] = perFrame / copy;
}
