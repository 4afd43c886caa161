// One frame of a four-layer arrangement computed on one core: a cross-fade
// on the bottom layer, a half-transparent picture over it, an additive
// layer with a colour effect and a video placed into part of the frame.
// Reported in ms of CPU per frame and as a multiple of a memcpy of the
// frame's bytes measured in the same run.
#include "ArrangementBuilder.h"
#include "bench/StandInVideoSources.h"
#include "BenchSupport.h"
#include "audio/SampleBase.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/ObjectGeometry.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

class Arrangement {
public:
    Arrangement(int w, int h) : builder(4), width(w), height(h)
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        PlayListEntry* left = Video(0, 0, 20000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 32, 200, 40));
        PlayListEntry* right = Video(0, 10000, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 48, 90, 160));
        left->ple_Flags |= PLE_CROSSFADE_NEXT;
        right->ple_Flags |= PLE_CROSSFADE_PREV;
        left->ple_EndOffset = right->ple_StartOffset = 10000;
        PictureLayer(w, h);
        PlayListEntry* bright = Video(2, 0, 40000, 0, CheckerPixels(w, h, 16, 30, 10));
        SFXSetActive(bright, RFX_BRIGHTNESS);
        SFXSetValue(bright, RFX_BRIGHTNESS, 2560, false);
        // The top video fills the middle three quarters of the frame.
        PlayListEntry* placed = Video(3, 0, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 8, 255, 0));
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(placed, id);
            placed->ple_FXValues[id] = EffectValueToPoint(0.75);
        }
    }
    ~Arrangement()
    {
        for (PlayListEntry* o : ObjectsOf(builder.Track(1)))
            o->ple_PI = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        ClearBitmapCache();
        std::filesystem::remove(picturePath);
    }
    IZQVideoFrame* Compute(IZQVideoAllocator* allocator)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
        return GetVideoFrameFromVIP(builder.vip, 15000, &request, 0, allocator);
    }

private:
    PlayListEntry* Video(int track, int start, int end, uint32_t mix, std::vector<BYTE> pixels)
    {
        PlayListEntry* o = builder.Add(track, start, end, MF_VIDEO);
        o->ple_VideoFXFlags[0] = mix;
        StandInSources()[o] = std::move(pixels);
        return o;
    }
    void PictureLayer(int w, int h)
    {
        BITMAPINFOHEADER* picture = AllocDib(w, h, 24);
        BITMAPINFOHEADER* alpha = AllocDib(w, h, 8);
        FillDibRectColor(picture, DibBits(picture), 0x3070E0, nullptr);
        FillDibBytes(alpha, DibBits(alpha), 128, nullptr);
        picturePath = (std::filesystem::temp_directory_path() / ("tev4-bench-" + std::to_string(w) + ".png")).string();
        if (!WritePngFile(picturePath, picture, DibBits(picture), alpha, DibBits(alpha)))
            picturePath.clear();
        FreeDib(picture);
        FreeDib(alpha);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", picturePath.c_str());
        PlayListEntry* o = builder.Add(1, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        o->ple_PI = &source;
    }
    ArrangementBuilder builder;
    ProjektInfo source{};
    std::string picturePath;
    int width, height;
};

void BM_FourLayerFrame(benchmark::State& state)
{
    StartBenchModel();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Arrangement arrangement(w, h);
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
