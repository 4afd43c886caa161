// One fader step of the brightness page on a picture: the value written
// through the row's effect item, then the 1920 x 1080 frame of a three-object
// arrangement computed at the play cursor. Reported as a multiple of
// computing the same frame alone in the same run. While the page shows the
// picture its frame-cache level keeps the decoded picture through the step,
// so the step decodes nothing; the same step without the level decodes the
// picture again and is reported beside it.
#include "PagePictureArrangement.h"
#include "bench/BenchRatios.h"
#include "effectpages/EffectItems.h"

#include <benchmark/benchmark.h>

namespace {

// The brightness page's level (the video effect pages' one).
constexpr int32_t kPageLevel = 4;

// What a fader move of the page does: the value written, the frame drawn.
class FaderSteps {
public:
    FaderSteps() { brightness.SetObject(arrangement.picture); }
    void Step()
    {
        position = position == 60 ? 70 : 60;
        brightness.SetScaledValue(kBenchCursor, position, 100, false);
        arrangement.DrawFrame();
    }

    PagePictureArrangement arrangement;

private:
    SimpleFxItem brightness{nullptr, RFX_BRIGHTNESS};
    int position = 60;
};

void BM_BrightnessFaderStep(benchmark::State& state)
{
    StartBenchModel();
    FaderSteps steps;
    PagePictureArrangement& arrangement = steps.arrangement;
    // The reference is the frame the steps draw: the brightness already on.
    steps.Step();
    arrangement.DrawFrame();
    if (!arrangement.drawn) {
        state.SkipWithError("no frame");
        return;
    }
    SetObjectFrameCacheLevel(arrangement.picture, kPageLevel);
    for (auto _ : state)
        steps.Step();
    auto step = [&] { steps.Step(); };
    auto alone = [&] { arrangement.DrawFrame(); };
    state.counters["x_frame_alone"] = BestRatio(step, alone);
    state.counters["limit"] = 1.15;
    SetObjectFrameCacheLevel(arrangement.picture, FRAME_CACHE_LEVEL_NONE);
    state.counters["x_frame_alone_without_level"] = BestRatio(step, alone);
}
BENCHMARK(BM_BrightnessFaderStep)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
