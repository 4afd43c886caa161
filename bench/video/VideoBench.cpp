// One frame of a four-layer arrangement computed on one core: a cross-fade
// on the bottom layer, a half-transparent picture over it, an additive
// layer with a colour effect and a video placed into part of the frame.
// Reported in ms of CPU per frame and as a multiple of a memcpy of the
// frame's bytes measured in the same run; and against ffmpeg's filter
// graph making the same picture, with the PSNR of its frame against ours
// (99: the same bytes).
#include "BenchSupport.h"
#include "FourLayerFrame.h"
#include "video/VideoAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

void BM_FourLayerFrame(benchmark::State& state)
{
    StartBenchModel();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    FourLayerArrangement arrangement(w, h);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Bench");
    arrangement.Compute(allocator)->Release(); // warm the pool and the picture cache
    const double copy = MemcpySeconds(static_cast<size_t>(DibRowBytes(w, 24)) * h);
    double spent = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        IZQVideoFrame* frame = arrangement.Compute(allocator);
        spent += ThreadSeconds() - t0;
        benchmark::DoNotOptimize(frame);
        frame->Release();
    }
    // A hash of the frame's bytes: a faster road must give the same frame.
    IZQVideoFrame* frame = arrangement.Compute(allocator);
    uint32_t hash = 2166136261u;
    for (const BYTE *b = frame->GetBits(), *end = b + DibImageBytes(frame->GetFormat()); b < end; ++b)
        hash = (hash ^ *b) * 16777619u;
    frame->Release();
    allocator->Release();
    state.counters["frame_hash"] = hash;
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["x_memcpy"] = perFrame / copy;
    state.counters["x_memcpy_per_layer"] = perFrame / copy / 4.0;
}
BENCHMARK(BM_FourLayerFrame)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

// PSNR in dB of a frame against the bytes of another (99: the same).
double Psnr(IZQVideoFrame* frame, const std::vector<BYTE>& other)
{
    const size_t bytes = DibImageBytes(frame->GetFormat());
    if (other.size() != bytes)
        return 0;
    double squares = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const int d = frame->GetBits()[i] - other[i];
        squares += d * d;
    }
    const double mse = squares / static_cast<double>(bytes);
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// The engine's frame and ffmpeg's in interleaved rounds, so that a load
// beside the run weighs on both alike: the median of the rounds' ratios,
// and how close the two pictures are.
void BM_FourLayerFrameAgainstFfmpeg(benchmark::State& state)
{
    StartBenchModel();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    FourLayerArrangement arrangement(w, h);
    FfmpegFourLayers ffmpeg(arrangement, w, h);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Bench");
    IZQVideoFrame* frame = arrangement.Compute(allocator);
    state.counters["psnr_db"] = Psnr(frame, ffmpeg.Frame());
    frame->Release();
    std::vector<double> ratios;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round) {
            const double t0 = ThreadSeconds();
            for (int i = 0; i < 20; ++i)
                arrangement.Compute(allocator)->Release();
            const double engine = (ThreadSeconds() - t0) / 20.0;
            ratios.push_back(engine / ffmpeg.SecondsPerFrame());
        }
    allocator->Release();
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_ffmpeg"] = ratios[ratios.size() / 2];
    state.counters["x_limit"] = 0.3;
}
BENCHMARK(BM_FourLayerFrameAgainstFfmpeg)->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

// The yardstick: copying a frame's bytes.
void BM_MemcpyFrame(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(DibRowBytes(static_cast<int>(state.range(0)), 24)) * state.range(1);
    std::vector<BYTE> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

} // namespace
