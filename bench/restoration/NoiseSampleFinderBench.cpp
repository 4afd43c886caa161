// The noise sample finder over 300 s of stereo 48 kHz music with one quiet
// stretch: one ScanAtLevel against reading the same frames through the
// sample pointer alone ("vs_reading", ours over the plain read), and a
// whole Search as a number of scans ("search_scans").
#include "restoration/NoiseSampleFinder.h"

#include "MemorySample.h"

#include "audio/VPointer.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Builds one synthetic stereo sample in memory, hangs it into a minimal project and object, and
// times three things over it with SecondsPerCall: a scan at one level, a plain read of every
// value, and a full search. The scan time serves both ratios, divided by the reading time and
// dividing the search time. The finder is started once before the loop, so that cost stays out of
// the figures.
constexpr int kFinderRate = 48000;
constexpr int64_t kFinderFrames = int64_t(300) * kFinderRate;

std::unique_ptr<MemorySample> Music()
{
    std::vector<int16_t> values(size_t(kFinderFrames) * 2);
    for (int64_t p = 0; p < kFinderFrames; ++p)
        for (int c = 0; c < 2; ++c) {
            // The quiet second covers frames 4,800,000 to 4,847,999 with values from 10 to 18; its
            // first frame holds 13 and 14. Elsewhere three sines of 6000 stay within 18000, which
            // fits 16 bits.
            const bool quiet = p >= 100 * kFinderRate && p < 100 * kFinderRate + kFinderRate;
            const double v = quiet ? 10 + (p * 7 + c) % 9
                                   : 6000 * (std::sin(p * 0.031 + c) + std::sin(p * 0.0173) + std::sin(p * 0.0071));
            values[size_t(p) * 2 + c] = int16_t(v);
        }
    return std::make_unique<MemorySample>(values, 2, 32768);
}

void BM_NoiseSampleScan(benchmark::State& state)
{
    auto sample = Music();
    ProjektInfo project{};
    project.pi_Periods = kFinderRate;
    // The list has to be initialised before the sample's track is linked into it.
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
    AddTailNode(&project.pi_SampleInfoList, &sample->info, &project.pi_SampleInfoCount, 0);
    PlayListEntry object{};
    object.ple_PI = &project;
    object.ple_OrigEndSample = int32_t(kFinderFrames - 1);
    object.ple_EndZeit = int32_t(kFinderFrames);
    CNoiseSampleFinder finder(-50);
    finder.Start(&object, 500, 5, false);
    NoiseWindowList windows;
    double scan = 0, reading = 0, search = 0;
    for (auto _ : state) {
        scan = SecondsPerCall([&] { benchmark::DoNotOptimize(finder.ScanAtLevel(-50, windows)); });
        reading = SecondsPerCall([&] {
            // A new pointer for each call starts the read at the first frame again.
            VPointer* pointer = CreateVPointerForSample(&sample->info, 0, VP_READ, "bench", 0);
            int64_t sum = 0;
            for (int64_t i = 0; i < kFinderFrames * 2; ++i)
                sum += std::abs(ReadSampleAsShort(pointer));
            FreeVPointer(pointer, "bench", 0);
            benchmark::DoNotOptimize(sum);
        });
        search = SecondsPerCall([&] { benchmark::DoNotOptimize(finder.Search()); });
    }
    state.counters["scan_ms"] = scan * 1e3;
    state.counters["reading_ms"] = reading * 1e3;
    state.counters["vs_reading"] = scan / reading;
    // A search of 12 ms beside a scan of 4 ms gives 3.
    state.counters["search_scans"] = search / scan;
    state.counters["found"] = double(finder.Found().size());
}
BENCHMARK(BM_NoiseSampleScan)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
