// The tempo change of one minute of stereo audio by the time-stretch engine
// against sox's tempo effect on the same sound in the same run, both as
// real-time factors of wall time (sox's includes reading and writing its
// files).
#include "audio/TimeStretch.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 60;
constexpr double kTempo = 1.25;

// What `sox -n -c 2 synth 60 sine 220 sine 330` makes: a sine on each channel.
const std::vector<float>& Minute()
{
    static const std::vector<float> minute = [] {
        std::vector<float> v(2 * static_cast<size_t>(kRate) * kSeconds);
        for (size_t i = 0; i < v.size() / 2; ++i) {
            v[2 * i] = static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * i / kRate));
            v[2 * i + 1] = static_cast<float>(std::sin(2 * std::numbers::pi * 330.0 * i / kRate));
        }
        return v;
    }();
    return minute;
}

void SetRealTime(benchmark::State& state)
{
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds,
                                                      benchmark::Counter::kIsRate);
}

void BM_TimeStretchTempo(benchmark::State& state)
{
    const std::vector<float>& in = Minute();
    const auto frames = static_cast<int32_t>(in.size() / 2);
    constexpr int32_t kBlock = 4096;
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        CTimeStretch stretch(2, kRate);
        stretch.SetFactors(kTempo, 1.0);
        for (int32_t at = 0; at < frames; at += kBlock) {
            stretch.Write(in.data() + 2 * static_cast<size_t>(at), std::min(kBlock, frames - at));
            while (stretch.Available() > 0)
                stretch.Read(out.data(), std::min(kBlock, stretch.Available()));
        }
        stretch.Flush();
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
}
BENCHMARK(BM_TimeStretchTempo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoxTempo(benchmark::State& state)
{
    tev::test::TempDir temp;
    const std::string in = (temp.Path() / "in.wav").string(), out = (temp.Path() / "out.wav").string();
    if (tev::test::RunCommand({"sox", "-n", "-r", std::to_string(kRate), "-c", "2", "-b", "16", in, "synth",
                               std::to_string(kSeconds), "sine", "220", "sine", "330"})
            .exitCode != 0) {
        state.SkipWithError("sox synth failed");
        return;
    }
    for (auto _ : state)
        if (tev::test::RunCommand({"sox", in, out, "tempo", std::to_string(kTempo)}).exitCode != 0)
            state.SkipWithError("sox tempo failed");
    SetRealTime(state);
}
BENCHMARK(BM_SoxTempo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
