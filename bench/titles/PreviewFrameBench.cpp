// One frame of the title editor's preview: the arrangement's 1080p frame
// with a scrolling title over the video (its placement, its frame from the
// cache, the drawing) against the same arrangement's frame without the
// title, the two taken in turns. Target: at most 1.3 times.
#include "../BenchRatios.h"
#include "ArrangementBuilder.h"

#include "listeners/VideoServices.h"
#include "model/ObjectExtras.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoTitleServices.h"
#include "titles/TitleMotion.h"
#include "titles/TitleRender.h"
#include "video/VideoEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kLength = 480000; // ten seconds at 48 kHz

IZQVideoFrame* VideoBelow(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                          IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), 0x806040, nullptr);
    return frame;
}

std::string RollText()
{
    const std::string text = "Regia\nMario Rossi\n\nMontaggio\nGiulia Bianchi";
    std::ostringstream out;
    out << "TEVRICH 1\nF 0 1 0 0 0 " << 24 * 15 << " 65535 DejaVu Sans\n"; // yellow
    for (int p = 0; p < 5; ++p)
        out << "P 3\n";
    out << "R 0 " << text.size() << '\n' << text << '\n';
    return out.str();
}

void BM_ScrollingTitlePreviewFrame(benchmark::State& state)
{
    StartBenchModel();
    GetVideoServices().GetVideoFrameFromPhysicalPI = &VideoBelow;
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    FreeCachedBitmaps();
    ArrangementBuilder with(2), without(1);
    for (ArrangementBuilder* b : {&with, &without}) {
        b->Add(0, 0, kLength, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b->vip->pi_Size = kLength;
        b->vip->pi_Periods = 48000;
        b->vip->pi_FrameRate = 25;
    }
    ProjektInfo source{};
    source.pi_MediaFlags = MF_TITLE;
    std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", "roll.ttl");
    PlayListEntry* title = with.Add(1, 0, kLength, MF_TITLE);
    title->ple_PI = &source;
    const std::string rich = RollText();
    if (CreateTitleData(title) != 1 || !SetTitleText(title, rich.data(), static_cast<int32_t>(rich.size()))) {
        state.SkipWithError("no title");
        return;
    }
    title->ple_TitleMotion = TITLE_MOTION_UP;
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, SIZE{1920, 1080}, 16.0 / 9, 0);
    int32_t position = kLength / 3;
    bool drawn = true;
    const auto frameOf = [&](ArrangementBuilder& b) {
        IZQVideoFrame* frame = GetVideoFrameFromVIP(b.vip, position, &request, 0, nullptr);
        drawn = drawn && frame;
        if (frame)
            frame->Release();
    };
    // Each preview frame moves the roll on by a frame, within the middle
    // half of its way.
    const auto step = [&] {
        position = kLength / 4 + (position - kLength / 4 + 1920) % (kLength / 2);
        frameOf(with);
    };
    const auto reference = [&] { frameOf(without); };
    for (auto _ : state)
        step();
    // A frame's cost follows how much of the roll is on screen, so the
    // ratio is taken over every frame of that middle half, not over the
    // few frames where the timed loop happened to stop.
    constexpr int kFramesInWay = kLength / 2 / 1920;
    const auto way = [&] {
        for (int i = 0; i < kFramesInWay; ++i)
            step();
    };
    const auto referenceWay = [&] {
        for (int i = 0; i < kFramesInWay; ++i)
            reference();
    };
    state.counters["x_reference"] = BestRatio(way, referenceWay);
    if (!drawn)
        state.SkipWithError("the engine made no frame");
    state.counters["limit"] = 1.3;
    FreeTitleData(title);
    title->ple_PI = nullptr;
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
}
BENCHMARK(BM_ScrollingTitlePreviewFrame)->Unit(benchmark::kMillisecond);

} // namespace
