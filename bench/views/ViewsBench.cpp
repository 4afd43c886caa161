// Speed of the arranger's drawing on 1,000 objects in 8 tracks of a view
// 1920 pixels wide, each case against a reference measured in the same run:
// a warm redraw and the fast pass after a scroll against a memcpy of the
// strips' pixels, and the waveform's peak scan against a plain min/max loop
// over the same 16-bit samples.
#include "bench/video/BenchSupport.h"

#include "ArrangementBuilder.h"
#include "MemorySample.h"
#include "PlainWindowClass.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingDriver.h"
#include "views/PeakScans.h"
#include "views/ViewsInstall.h"

#include "audio/VPointer.h"
#include "platform/mfc/Wnd.h"
#include "shell/ProjectViewLayout.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kTracks = 8, kObjects = 1000, kViewWidth = 1920, kHeaderWidth = 20;
constexpr int32_t kObjectLength = 44100, kGap = 4410;

// The movie in its view window, drawn once so that every object has its
// saved picture.
struct DrawnMovie {
    DrawnMovie()
    {
        StartModel();
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(kTracks);
        for (int32_t i = 0; i < kObjects; ++i) {
            const int32_t start = (i / kTracks) * (kObjectLength + kGap);
            built->Add(i % kTracks, start, start + kObjectLength);
        }
        p = built->vip;
        view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth,
                      kTracks * kSingleViewStripHeight, nullptr, nullptr);
        p->pi_View = &view;
        LayOutSingleView(p, kViewWidth, kHeaderWidth);
        RedrawArrangement(p, REDRAW_WITHOUT_VIDEO);
    }
    size_t StripBytes() const
    {
        size_t bytes = 0;
        for (SampleInfo* track : TracksOf(p))
            bytes += size_t(track->si_Views[0].tv_Width) * size_t(track->si_Views[0].tv_Height) * 4;
        return bytes;
    }
    // Every strip's range moved by a tenth of its length.
    void Scroll(int direction)
    {
        for (SampleInfo* track : TracksOf(p)) {
            TrackViewRect& strip = track->si_Views[0];
            const int32_t step = direction * (strip.tv_LastPos - strip.tv_FirstPos) / 10;
            strip.tv_FirstPos += step;
            strip.tv_LastPos += step;
        }
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd view;
};

DrawnMovie& Movie()
{
    static DrawnMovie movie;
    return movie;
}

void BM_WarmRedrawArrangement(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    MeasureFrames(state, movie.StripBytes(), [&] { RedrawArrangement(movie.p, REDRAW_WITHOUT_VIDEO); });
    state.counters["limit_x_memcpy"] = 3;
}
BENCHMARK(BM_WarmRedrawArrangement)->Unit(benchmark::kMillisecond);

void BM_FastPassAfterScrolling(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    int direction = 1;
    MeasureFrames(state, movie.StripBytes(), [&] {
        movie.Scroll(direction);
        direction = -direction;
        DrawAllViewsFastThenSlow(movie.p);
    });
    state.counters["limit_x_memcpy"] = 6;
}
BENCHMARK(BM_FastPassAfterScrolling)->Unit(benchmark::kMillisecond);

// Ten seconds of a stereo 16-bit sound in 64k-value blocks.
MemorySample& Sound()
{
    static MemorySample sound = [] {
        std::vector<int16_t> values(2 * 441000);
        uint32_t state = 12345;
        for (int16_t& v : values) {
            state = state * 1664525u + 1013904223u; // a 32-bit LCG; the upper bits are the better ones
            v = static_cast<int16_t>(state >> 16);
        }
        return MemorySample(std::move(values), 2, 65536);
    }();
    return sound;
}

// The best of several runs, in CPU seconds of this thread.
template <class Step>
double BestSeconds(Step step)
{
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const double t0 = ThreadSeconds();
        step();
        best = std::min(best, ThreadSeconds() - t0);
    }
    return best;
}

void BM_PeakScan16(benchmark::State& state)
{
    StartModel();
    MemorySample& sound = Sound();
    const auto values = static_cast<int32_t>(sound.data.size());
    auto scan = [&] {
        VPointer* pointer = CreateShortPointer(&sound.info, 0, VP_READ, __FILE__, __LINE__);
        GetIntPeakPair() = IntPeakPair{};
        ScanPeaks16(pointer, values, false);
        FreeVPointer(pointer, __FILE__, __LINE__);
        benchmark::DoNotOptimize(GetIntPeakPair());
    };
    auto plain = [&] {
        int32_t max = 0, min = 0;
        for (int16_t v : sound.data) {
            max = std::max<int32_t>(max, v);
            min = std::min<int32_t>(min, v);
        }
        benchmark::DoNotOptimize(max);
        benchmark::DoNotOptimize(min);
    };
    const double reference = BestSeconds(plain);
    double spent = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        scan();
        spent += ThreadSeconds() - t0;
    }
    state.counters["x_plain_loop"] = spent / static_cast<double>(state.iterations()) / reference;
    state.counters["limit_x_plain_loop"] = 1.2;
}
BENCHMARK(BM_PeakScan16)->Unit(benchmark::kMillisecond);

} // namespace
