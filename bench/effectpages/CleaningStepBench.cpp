// One fader step of the video cleaning dialog: the percent converted and
// written into the object's brightness, then the object's 384 x 288 preview
// frame computed. Reported as a multiple of computing the same frame alone
// in the same run.
#include "ArrangementBuilder.h"
#include "bench/BenchRatios.h"
#include "StandInVideoSources.h"
#include "effectpages/CleaningEffects.h"
#include "listeners/VideoServices.h"
#include "model/EffectValues.h"
#include "pictures/PictureInstall.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"

#include <benchmark/benchmark.h>

namespace {

// CleanedObject holds the arrangement, its object, the effects and the allocator; the benchmark
// only calls its methods. FaderStep writes a value and then runs DrawFrame, so the two timings
// differ by the write alone. The picture services and the frame reader are global, set up in the
// constructor and undone in the destructor, so one instance should live at a time.
constexpr int kWidth = 384, kHeight = 288;

class CleanedObject {
public:
    CleanedObject() : builder(1, false)
    {
        InstallPictureServices();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        object = builder.Add(0, 0, 40000, MF_VIDEO);
        StandInSources()[object] = CheckerPixels(kWidth, kHeight, 16, 200, 40);
        effects.SetObject(builder.vip, object);
        allocator = CZQVideoAllocator::Create("Bench");
    }
    ~CleanedObject()
    {
        allocator->Release();
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        RemovePictureServices();
    }
    void DrawFrame()
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, kHeight}, -1.0, 0);
        IZQVideoFrame* frame = GetVideoFrameForObjectWithAllocator(object, 10000, request, 0, allocator);
        benchmark::DoNotOptimize(frame);
        // The frame goes back at once; only whether one came is kept, and the benchmark checks it
        // before timing.
        drawn = frame != nullptr;
        if (frame)
            frame->Release();
    }
    void FaderStep()
    {
        // Alternating between two values makes each step a real change: the first call writes 70,
        // the second 60.
        percent = percent == 60 ? 70 : 60;
        effects.SetEffectState(percent, RFX_BRIGHTNESS, IsActiveAtPercent(RFX_BRIGHTNESS, percent));
        DrawFrame();
    }
    bool drawn = false;

private:
    ArrangementBuilder builder;
    PlayListEntry* object = nullptr;
    CCleaningEffects effects;
    IZQVideoAllocator* allocator = nullptr;
    int percent = 60;
};

void BM_CleaningFaderStep(benchmark::State& state)
{
    StartBenchModel();
    CleanedObject cleaned;
    // One step before the reference puts the brightness on the object, so the frame timed alone
    // carries the effect too.
    cleaned.FaderStep();
    cleaned.DrawFrame();
    if (!cleaned.drawn) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state)
        cleaned.FaderStep();
    state.counters["x_frame_alone"] = BestRatio([&] { cleaned.FaderStep(); }, [&] { cleaned.DrawFrame(); });
    state.counters["limit"] = 1.2;
}
BENCHMARK(BM_CleaningFaderStep)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
