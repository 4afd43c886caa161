// A DV recording against a plain copy of the same stream, in the same run:
// 60 seconds of the simulated deck's tape through the ATN limiter, the DV
// splitter, the statistics and the AVI multiplexer into one AVI file, on the
// stepped clock, against ffmpeg copying the raw tape into an AVI file. Both
// are timed by the CPU time they take: ours the process's (whatever thread
// works), ffmpeg's from the children's usage. Counter vs_ffmpeg_copy: our
// time divided by ffmpeg's; limit 1.5. The frames recorded are counted.
#include "TestSupport.h"

#include "bench/BenchRatios.h"
#include "platform/dshow/DvDeck.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/TestRecordItem.h"
#include "tvcapture/DVController.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kTapeSeconds = 60;

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ChildSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_RecordDvTapeAgainstFfmpegCopy(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string tape = (dir.Path() / "tape.dv").string();
    const auto made = tev::test::RunCommand({"ffmpeg",
                                             "-loglevel",
                                             "error",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "testsrc=size=720x576:rate=25",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "sine=frequency=500:sample_rate=48000",
                                             "-t",
                                             std::to_string(kTapeSeconds),
                                             "-ac",
                                             "2",
                                             "-target",
                                             "pal-dv",
                                             "-f",
                                             "dv",
                                             tape});
    if (made.exitCode != 0) {
        state.SkipWithError(made.output.c_str());
        return;
    }
    CaptureDevices devices;
    CSimulatedDvDeck deck(DvDeckSetup{tape});
    auto* controller = new CDVController();
    IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, deck.DisplayName());
    CaptureDeviceOpenInfo open;
    CCaptureControllerBase::InitDeviceOpenInfo(&open);
    open.flags = OPEN_BY_MONIKER;
    open.moniker = moniker;
    controller->OpenDevice(&open);
    moniker->Release();
    const std::string recording = (dir.Path() / "recording.AVI").string();
    uint32_t frames = 0;
    const auto record = [&] {
        controller->LocateATN(0);
        auto* item = new TestRecordItem(recording, 0x4);
        controller->BuildCaptureGraph(item, nullptr, nullptr);
        controller->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING);
        controller->TransportCommand(DV_CMD_PLAY);
        devices.AdvanceMs(kTapeSeconds * 1000);
        uint32_t statistics[10] = {};
        controller->GetCaptureStatistics(statistics, nullptr);
        frames = statistics[8];
        controller->StopCapture();
        item->Release();
    };
    const std::string copy = (dir.Path() / "copy.avi").string();
    double ffmpegSeconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double before = ChildSeconds();
        tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "dv", "-i", tape, "-c", "copy", copy});
        ffmpegSeconds = std::min(ffmpegSeconds, ChildSeconds() - before);
    }
    for (auto _ : state)
        record();
    double ours = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double t0 = ProcessSeconds();
        record();
        ours = std::min(ours, ProcessSeconds() - t0);
    }
    state.counters["frames"] = double(frames);
    state.counters["vs_ffmpeg_copy"] = ours / ffmpegSeconds;
    state.counters["limit"] = 1.5;
    controller->Release();
}
BENCHMARK(BM_RecordDvTapeAgainstFfmpegCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
