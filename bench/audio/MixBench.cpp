// Speed of the mix kernels and the device conversion, each next to a plain
// scalar loop doing the same work in the same run.
#include "audio/MixKernels.h"
#include "audio/Mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFrames = 4096;

std::vector<float> Signal()
{
    std::vector<float> v(2 * kFrames);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.8f * static_cast<float>(std::sin(i * 0.01));
    return v;
}

void BM_ScalarStereoAddWithBalance(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size(), 0.0f);
    const float g = (32768 - 8192) / 32768.0f;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            target[2 * i] += source[2 * i] * g;
            target[2 * i + 1] += source[2 * i + 1];
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarStereoAddWithBalance);

void BM_AddStereoFloat(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        AddStereoFloat(source.data(), target.data(), 2 * kFrames, 8192, false);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddStereoFloat);

void BM_ScalarGain(benchmark::State& state)
{
    std::vector<float> buffer = Signal();
    for (auto _ : state) {
        for (float& v : buffer)
            v *= 0.99999f;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarGain);

void BM_ApplyGain(benchmark::State& state)
{
    std::vector<float> buffer = Signal();
    for (auto _ : state) {
        ApplyGain(buffer.data(), 0, 2 * kFrames, 65534.0f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ApplyGain);

void BM_ScalarFloatTo16(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<int16_t> target(source.size());
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i)
            target[i] = static_cast<int16_t>(std::lrint(source[i] * 32767.0f));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarFloatTo16);

void BM_ConvertFloatToShortDithered(benchmark::State& state)
{
    BuildDitherTable(static_cast<int>(state.range(0)), 0.0);
    const std::vector<float> source = Signal();
    std::vector<int16_t> target(source.size());
    for (auto _ : state) {
        ConvertFloatToShortDithered(target.data(), source.data(), static_cast<int>(source.size()));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ConvertFloatToShortDithered)->Arg(1)->Arg(3);

} // namespace
