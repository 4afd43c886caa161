// Shuttling forward at 4 times real time over a 720 x 576 video: each step
// of the shuttle handler (a 40 ms timer tick, so one new frame a step)
// computes and draws the frame at the new position; the reference computes
// the same frames through the video engine alone in the same run. Reported
// as CPU ms per step and the ratio shuttle / engine (the aim: 1.2 at most).
#include "ArrangementBuilder.h"
#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "platform/user/Timer.h"
#include "transport/PreviewStates.h"
#include "transport/ShuttleHandler.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "listeners/VideoServices.h"
#include "pictures/DibToolkit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Times the shuttle handler against bare frame computation. ScriptShuttle replaces the handler's
// environment with fixed answers whose drawVideo ends in Movie::Draw, the same call the reference
// makes, so a ratio of 1 would mean that the handler adds nothing to the engine's own work. The
// frames come from ReadFrame, which copies the picture Movie put into Source. The callbacks reach
// the arrangement through g_movie, so a Movie must exist and be set there before the handler
// starts, and until it has stopped.
constexpr int kWidth = 720, kHeight = 576;
constexpr int32_t kLength = 48000 * 600;
constexpr unsigned kTickMs = 40;

// CPU time of the calling thread alone: waiting and work done on other threads are charged to
// neither side.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::vector<BYTE>& Source()
{
    static std::vector<BYTE> pixels;
    return pixels;
}

// The decoder's frame: a picture whose brightness follows the frame asked for.
IZQVideoFrame* ReadFrame(ProjektInfo*, int64_t position, int32_t, const VideoFrameInfo* wanted, uint32_t,
                         PlayListEntry*, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    // The smaller of the two sizes bounds the copy, so a frame of another format overruns neither
    // buffer.
    const size_t bytes = std::min<size_t>(Source().size(), DibImageBytes(frame->GetFormat()));
    std::memcpy(frame->GetBits(), Source().data(), bytes);
    // At 48000 samples a second and 25 frames a second a frame lasts 1920 samples, so position
    // 7680 writes 4; the byte wraps after 256 frames.
    frame->GetBits()[0] = static_cast<BYTE>(position / 1920);
    frame->SetFlags(VFI_READER_FRAME);
    return frame;
}

bool StartModel()
{
    // The static runs the installation once per process, and later calls return the first result.
    static const bool started = [] {
        InstallModelServices();
        InstallAudioEngineLinks();
        return InitAudioEngine() == 1;
    }();
    return started;
}

struct Movie {
    Movie() : started(StartModel()), builder(1)
    {
        Source().assign(static_cast<size_t>(DibRowBytes(kWidth, 24)) * kHeight, 90);
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadFrame;
        builder.Add(0, 0, kLength, MF_VIDEO);
        builder.vip->pi_Size = kLength;
        builder.vip->pi_FrameRate = 25;
        allocator = CZQVideoAllocator::Create("ShuttleBench");
    }
    ~Movie()
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        Source().clear();
    }
    void Draw(int32_t position)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, kHeight}, -1.0, 0);
        if (IZQVideoFrame* frame = GetVideoFrameFromVIP(builder.vip, position, &request, 0, allocator))
            frame->Release();
    }
    // Declared before builder, because members are initialised in this order and the model has to
    // be running when the arrangement is built.
    bool started;
    ArrangementBuilder builder;
    CZQVideoAllocator* allocator = nullptr;
};

Movie* g_movie = nullptr;
int64_t g_drawn = 0;

void ScriptShuttle()
{
    ShuttleEnvironment& env = GetShuttleEnvironment();
    env.previewState = [] { return PREVIEW_STATE_ARRANGER_PLAYBACK; };
    env.resolvePendingPreview = [] { return true; };
    env.playbackProject = [] { return g_movie->builder.vip; };
    env.enginePosition = [](ProjektInfo*) { return 0; };
    env.startPlayback = [](ProjektInfo*, int32_t) {};
    env.stopPlaying = [] {};
    env.masterTempo = [](ProjektInfo*) { return 1.0; };
    env.setMasterTempo = [](ProjektInfo*, double) {};
    env.drawVideo = [](ProjektInfo*, int32_t position, int32_t) {
        // Negative positions draw nothing and are not counted. The reference calls Draw directly,
        // so g_drawn holds the shuttle's frames alone.
        if (position >= 0) {
            g_movie->Draw(position);
            ++g_drawn;
        }
    };
    env.idle = [] {};
}

// The frames a 4x shuttle reaches, one per tick.
int32_t FrameAt(int64_t step) { return static_cast<int32_t>(step * kTickMs * 48 * 4 % (kLength - 1)); }

void BM_ShuttleAgainstEngine(benchmark::State& state)
{
    Movie movie;
    g_movie = &movie;
    ScriptShuttle();
    UseManualUserClock(1000);
    CTransportShuttleButtons handler;
    handler.Start(nullptr, 0);
    handler.SetSpeed(4.0);
    double shuttle = 0, engine = 0;
    g_drawn = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        // The clock moves on before the timing starts, so each step finds 40 ms gone by, however
        // long the drawing took.
        AdvanceUserClock(kTickMs);
        double t0 = ThreadSeconds();
        handler.OnTimer();
        shuttle += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        // One step is 40 * 48 * 4 = 7680 samples, four film frames. The 400 steps end at
        // 3,072,000, well before the wrap at kLength - 1.
        movie.Draw(FrameAt(++steps));
        engine += ThreadSeconds() - t0;
    }
    handler.Stop();
    UseRealUserClock();
    ResetShuttleEnvironment();
    state.counters["shuttle_ms_per_step"] = shuttle / static_cast<double>(steps) * 1000;
    state.counters["engine_ms_per_frame"] = engine / static_cast<double>(steps) * 1000;
    state.counters["ratio"] = engine > 0 ? shuttle / engine : 0;
    // Near 1 when each tick drew a frame; a lower value means the shuttle did less work than the
    // reference and the ratio flatters it.
    state.counters["frames_per_step"] = static_cast<double>(g_drawn) / static_cast<double>(steps);
    g_movie = nullptr;
}
BENCHMARK(BM_ShuttleAgainstEngine)->Iterations(400)->Unit(benchmark::kMillisecond);

} // namespace
