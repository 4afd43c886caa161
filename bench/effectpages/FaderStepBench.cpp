// One fader step of the brightness page on a picture: the value written
// through the row's effect item, then the 1920 x 1080 frame of a three-object
// arrangement computed at the play cursor. Reported as a multiple of
// computing the same frame alone in the same run. While the page shows the
// picture its frame-cache level keeps the decoded picture through the step,
// so the step decodes nothing; the same step without the level decodes the
// picture again and is reported beside it.
#include "ArrangementBuilder.h"
#include "StandInVideoSources.h"
#include "bench/BenchRatios.h"
#include "effectpages/EffectItems.h"
#include "listeners/VideoServices.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/FrameCacheLevels.h"
#include "pictures/PictureFiles.h"
#include "pictures/PictureInstall.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int32_t kCursor = 15000;
// The brightness page's level (the video effect pages' one).
constexpr int32_t kPageLevel = 4;

// A video below, the page's picture (a PNG file) in the middle, a placed
// video on top.
class Arrangement {
public:
    Arrangement() : builder(3, false)
    {
        InstallPictureServices();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        Video(0, CheckerPixels(kWidth, kHeight, 32, 200, 40));
        picture = PictureLayer();
        PlayListEntry* placed = Video(2, CheckerPixels(kWidth, kHeight, 8, 255, 0));
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(placed, id);
            placed->ple_FXValues[id] = EffectValueToPoint(0.5);
        }
        allocator = CZQVideoAllocator::Create("Bench");
    }
    ~Arrangement()
    {
        allocator->Release();
        SetObjectFrameCacheLevel(picture, FRAME_CACHE_LEVEL_NONE);
        picture->ple_PI = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        ClearBitmapCache();
        RemovePictureServices();
        std::filesystem::remove(path);
    }
    void DrawFrame()
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, kHeight}, -1.0, 0);
        IZQVideoFrame* frame = GetVideoFrameFromVIP(builder.vip, kCursor, &request, 0, allocator);
        benchmark::DoNotOptimize(frame);
        drawn = frame != nullptr;
        if (frame)
            frame->Release();
    }
    bool drawn = false;
    // What a fader move of the page does: the value written, the frame drawn.
    void FaderStep()
    {
        position = position == 60 ? 70 : 60;
        brightness.SetScaledValue(kCursor, position, 100, false);
        DrawFrame();
    }

    PlayListEntry* picture = nullptr;

private:
    PlayListEntry* Video(int track, std::vector<BYTE> pixels)
    {
        PlayListEntry* o = builder.Add(track, 0, 40000, MF_VIDEO);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        StandInSources()[o] = std::move(pixels);
        return o;
    }
    PlayListEntry* PictureLayer()
    {
        BITMAPINFOHEADER* bitmap = AllocDib(kWidth, kHeight, 24);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                BYTE* pixel = DibBits(bitmap) + static_cast<size_t>(y) * DibRowBytes(kWidth, 24) + 3 * x;
                pixel[0] = static_cast<BYTE>(x * 255 / kWidth);
                pixel[1] = static_cast<BYTE>(y * 255 / kHeight);
                pixel[2] = static_cast<BYTE>((x ^ y) & 0xFF);
            }
        path = (std::filesystem::temp_directory_path() / "tev4-bench-effectpages.png").string();
        if (!WritePngFile(path, bitmap, DibBits(bitmap), nullptr, nullptr))
            path.clear();
        FreeDib(bitmap);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        source.pi_Res[0] = kWidth;
        source.pi_Res[1] = kHeight;
        PlayListEntry* o = builder.Add(1, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        o->ple_PI = &source;
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(o, id);
            o->ple_FXValues[id] = EffectValueToPoint(0.8);
        }
        brightness.SetObject(o);
        return o;
    }

    ArrangementBuilder builder;
    ProjektInfo source{};
    std::string path;
    IZQVideoAllocator* allocator = nullptr;
    SimpleFxItem brightness{nullptr, RFX_BRIGHTNESS};
    int position = 60;
};

void BM_BrightnessFaderStep(benchmark::State& state)
{
    StartBenchModel();
    Arrangement arrangement;
    // The reference is the frame the steps draw: the brightness already on.
    arrangement.FaderStep();
    arrangement.DrawFrame();
    if (!arrangement.drawn) {
        state.SkipWithError("no frame");
        return;
    }
    SetObjectFrameCacheLevel(arrangement.picture, kPageLevel);
    for (auto _ : state)
        arrangement.FaderStep();
    auto step = [&] { arrangement.FaderStep(); };
    auto alone = [&] { arrangement.DrawFrame(); };
    state.counters["x_frame_alone"] = BestRatio(step, alone);
    state.counters["limit"] = 1.15;
    SetObjectFrameCacheLevel(arrangement.picture, FRAME_CACHE_LEVEL_NONE);
    state.counters["x_frame_alone_without_level"] = BestRatio(step, alone);
}
BENCHMARK(BM_BrightnessFaderStep)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
