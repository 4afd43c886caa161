// Playing a 1080p movie (a cross-fade and a colour effect, CrossFadeMovie.h)
// into the video monitor through the transport's play command, the audio
// engine on SDL's dummy driver (which takes the samples in real time) and the
// program's loop (the device's buffer reports, the main frame's 20 ms timer,
// window messages and screen composition), against the engine computing the same frames alone in the same run. Run it
// on one core: `taskset -c N bench_monitor --benchmark_filter=Play`.
//
// PlayToFirstFrame: the time from the play command to the first frame the
// monitor presents, as a multiple of the engine's time for that frame (both
// wall-clock, the median of several rounds; before each round the clips'
// readers are moved elsewhere, so that both seek).
// PlayInRealTime: the frames the monitor presented against the frames due
// while the sound played the whole movie, and the CPU time of the process per
// presented frame as a multiple of the engine's CPU time per frame alone
// (three rounds of each, taken in turns: the fewest frames presented of those
// due, the median of the multiples).
#include "CrossFadeMovie.h"
#include "IndexClipMovie.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "bench/BenchRatios.h"
#include "model/ModelServices.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "pictures/VideoFrame.h"
#include "platform/media/AudioOutput.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/Styles.h"
#include "transport/TransportCommands.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {
constexpr int kPictureWidth = 960, kPictureHeight = 540;

struct PlaybackBenchApp : CWinApp {
    PlaybackBenchApp() : CWinApp("tev4 playback") {}
};

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int UsableCores()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The movie on the monitor, as the program shows it: the audio engine on
// the virtual device, the transport's, the sources' and the monitor's
// services, a monitor of kPictureWidth x kPictureHeight on a screen.
class MonitorPlayback {
public:
    MonitorPlayback() : folder(std::filesystem::current_path())
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        tev::test::IsolateUserFolders(temp.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        if (InitAudioEngine() != 1)
            return;
        engine = true;
        if (!movie.Make(temp.Path().string()))
            return;
        UseVirtualAudioDevice(nullptr);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
        movie.Show(&movie);
        services = std::make_unique<MoviePlaybackServices>();
        SetVirtualScreenSize(kPictureWidth + 100, kPictureHeight + 200);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PlaybackBench";
        RegisterClass(&wc);
        parent = CreateWindowEx(0, "PlaybackBench", "screen", WS_POPUP | WS_VISIBLE, 0, 0, kPictureWidth + 100,
                                kPictureHeight + 200, nullptr, nullptr, nullptr, nullptr);
        auto* monitor = new CTheNewTrakoGraphics;
        monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr);
        const PictureMargins& m = monitor->GetPictureMargins();
        monitor->SetWindowPos(nullptr, 0, 0, kPictureWidth + m.left + m.right, kPictureHeight + m.top + m.bottom,
                              SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpWindowMessages();
        allocator = CZQVideoAllocator::Create("PlaybackBench");
        VideoOutputDevice* output = CreateVideoOutputDevicePtr(movie.Project());
        request = OutputFrameInfo(movie.Project(), output);
        ReleaseVideoOutputDevice(output);
        ready = request.IsValid();
    }
    ~MonitorPlayback()
    {
        if (allocator)
            allocator->Release();
        if (parent) {
            CloseAllPlayUnits();
            DispatchWaveOutDoneMessages(0);
            DestroyVideoMonitor();
            DestroyWindow(parent);
            PumpWindowMessages();
        }
        services.reset();
        if (movie.Project() && SampleBase)
            movie.Hide();
        if (engine)
            ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        std::filesystem::current_path(folder);
    }
    MonitorPlayback(const MonitorPlayback&) = delete;
    MonitorPlayback& operator=(const MonitorPlayback&) = delete;

    bool Ready() const { return ready; }
    ProjektInfo* Project() { return movie.Project(); }

    // What the program's loop does between two waits while the movie plays.
    static void Turn()
    {
        DispatchWaveOutDoneMessages(2);
        ProcessPlayTimeline(&PlayUnits[0], true, false);
        PumpWindowMessages();
        (void)ComposeScreen();
    }
    // Turns the loop until the monitor has presented no frame for 200 ms:
    // a frame asked for before has come or will not come.
    static void Settle()
    {
        uint64_t shown = GetVideoMonitorPresentedFrames();
        for (double quiet = WallSeconds() + 0.2; WallSeconds() < quiet;) {
            Turn();
            if (GetVideoMonitorPresentedFrames() != shown) {
                shown = GetVideoMonitorPresentedFrames();
                quiet = WallSeconds() + 0.2;
            }
        }
    }
    void Play(int32_t from)
    {
        Project()->RangeInfo.ri_Left = from;
        SetPlayingProject(Project());
        TransportPlay(Project());
    }
    // The engine's frame at a position, as the monitor asks for it (a frame
    // that is only shown may be one the engine keeps).
    void Compute(int32_t position)
    {
        IZQVideoFrame* frame = GetArrangementVideoFrame(Project(), position, &request, VRQ_READ_ONLY_OK, allocator);
        if (frame)
            frame->Release();
    }
    int32_t FramePosition(int frame) const
    {
        return static_cast<int32_t>(int64_t(frame) * CrossFadeMovie::kRate / CrossFadeMovie::kFps);
    }

private:
    tev::test::TempDir temp;
    std::filesystem::path folder;
    PlaybackBenchApp app;
    CrossFadeMovie movie;
    std::unique_ptr<MoviePlaybackServices> services;
    HWND parent = nullptr;
    IZQVideoAllocator* allocator = nullptr;
    VideoFrameInfo request{};
    bool engine = false, ready = false;
};

// The median of some values.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The engine's own time, the medians of the ratios against it and their limit.
void ReportAgainstEngine(benchmark::State& state, const std::vector<double>& engines, const std::vector<double>& ratios,
                         double limit)
{
    state.counters["engine_ms"] = Median(engines) * 1e3;
    state.counters["x_engine"] = Median(ratios);
    state.counters["limit"] = limit;
    state.counters["cores"] = UsableCores();
}

void PlayToFirstFrame(benchmark::State& state)
{
    MonitorPlayback playback;
    if (!playback.Ready()) {
        state.SkipWithError("the movie or the monitor did not start");
        return;
    }
    // Moves both clips' readers away from the cross-fade.
    const auto elsewhere = [&] {
        playback.Compute(playback.FramePosition(20));
        playback.Compute(playback.FramePosition(CrossFadeMovie::kSeconds * CrossFadeMovie::kFps - 10));
    };
    // Each round starts at a frame of the cross-fade that neither road has
    // computed (no cache holds it), the play one group of pictures later
    // than the engine's, so that both seek as far.
    const int fadeStart = (CrossFadeMovie::kClipSeconds - CrossFadeMovie::kOverlapSeconds) * CrossFadeMovie::kFps;
    std::vector<double> ratios, plays, engines;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            const int frame = fadeStart + 2 + round;
            MonitorPlayback::Settle();
            elsewhere();
            double t0 = WallSeconds();
            playback.Compute(playback.FramePosition(frame));
            const double engine = WallSeconds() - t0;
            elsewhere();
            const uint64_t shown = GetVideoMonitorPresentedFrames();
            t0 = WallSeconds();
            playback.Play(playback.FramePosition(frame + 12));
            while (GetVideoMonitorPresentedFrames() == shown && WallSeconds() - t0 < 5)
                MonitorPlayback::Turn();
            const double play = WallSeconds() - t0;
            StopPlaying();
            MonitorPlayback::Settle();
            ratios.push_back(play / engine);
            plays.push_back(play);
            engines.push_back(engine);
        }
    }
    state.counters["first_frame_ms"] = Median(plays) * 1e3;
    ReportAgainstEngine(state, engines, ratios, 2.0);
}
BENCHMARK(PlayToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlayInRealTime(benchmark::State& state)
{
    MonitorPlayback playback;
    if (!playback.Ready()) {
        state.SkipWithError("the movie or the monitor did not start");
        return;
    }
    const int32_t end = playback.FramePosition(CrossFadeMovie::kSeconds * CrossFadeMovie::kFps - 1);
    std::vector<double> ratios, plays, engines, shares;
    for (auto _ : state) {
        // Rounds of each in turns, so that both see the same load.
        for (int round = 0; round < 3; ++round) {
            playback.Compute(0);
            MonitorPlayback::Settle();
            const uint64_t shown = GetVideoMonitorPresentedFrames();
            const double t0 = ProcessSeconds(), timeout = WallSeconds() + CrossFadeMovie::kSeconds + 2;
            playback.Play(0);
            // Until the last frame is heard; playback would start again from the top.
            int32_t last = 0;
            while (IsPlaying(nullptr, 0) && last < end && WallSeconds() < timeout) {
                const int32_t at = PlayUnits[0].pu_PlayPosition;
                if (at >= 0 && at < last)
                    break;
                last = std::max(last, at);
                MonitorPlayback::Turn();
            }
            StopPlaying();
            const double played = ProcessSeconds() - t0;
            const double presented = double(GetVideoMonitorPresentedFrames() - shown);
            const double due = double(int64_t(last) * CrossFadeMovie::kFps / CrossFadeMovie::kRate + 1);
            // The same frames computed alone, one after the other.
            const double e0 = ThreadSeconds();
            for (int frame = 0; frame < int(due); ++frame)
                playback.Compute(playback.FramePosition(frame));
            const double engine = (ThreadSeconds() - e0) / due;
            const double play = presented > 0 ? played / presented : 1e9;
            plays.push_back(play);
            engines.push_back(engine);
            ratios.push_back(play / engine);
            shares.push_back(presented / due);
        }
    }
    state.counters["presented_of_due"] = *std::min_element(shares.begin(), shares.end());
    state.counters["ms_per_presented"] = Median(plays) * 1e3;
    ReportAgainstEngine(state, engines, ratios, 1.5);
}
BENCHMARK(PlayInRealTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
