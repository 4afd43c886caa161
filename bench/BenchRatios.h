// What the benchmarks that report ratios share: the model they run on, the
// clock (CPU time of the calling thread: the machine may be shared) and the
// best of several runs of a case, reported as a multiple of a reference
// measured in the same run beside the multiple it may reach.
#pragma once

#include "audio/SampleBase.h"
#include "model/ModelServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

inline void StartBenchModel()
{
    static const bool started = [] {
        InstallModelServices();
        InstallAudioEngineLinks();
        return InitAudioEngine() == 1;
    }();
    (void)started;
}

inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best of several runs, after one that warms caches and scratch buffers.
template <class Step>
double BestSeconds(Step step)
{
    step();
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const double t0 = ThreadSeconds();
        step();
        best = std::min(best, ThreadSeconds() - t0);
    }
    return best;
}

// The best of many runs of the step and of the reference, taken in turns so
// that both see the same load of the shared machine.
template <class Step, class Reference>
double BestRatio(Step step, Reference reference)
{
    step();
    reference();
    double bestStep = 1e9, bestReference = 1e9;
    for (int i = 0; i < 40; ++i) {
        double t0 = ThreadSeconds();
        reference();
        bestReference = std::min(bestReference, ThreadSeconds() - t0);
        t0 = ThreadSeconds();
        step();
        bestStep = std::min(bestStep, ThreadSeconds() - t0);
    }
    return bestStep / bestReference;
}

// Runs the case for the benchmark's own timing, then reports its best run
// as a multiple of the reference's, beside the multiple it may reach.
template <class Step>
void ReportAgainst(benchmark::State& state, const char* counter, double reference, double limit, Step step)
{
    for (auto _ : state)
        step();
    state.counters[counter] = BestSeconds(step) / reference;
    state.counters["limit"] = limit;
}

// The same with the reference run in turns with the case (BestRatio): on a
// loaded machine a reference measured once, before the case, may have run
// at another speed.
template <class Step, class Reference>
void ReportInTurns(benchmark::State& state, const char* counter, Reference reference, double limit, Step step)
{
    for (auto _ : state)
        step();
    state.counters[counter] = BestRatio(step, reference);
    state.counters["limit"] = limit;
}
