// Exporting a 60-second 48 kHz stereo arrangement of 8 tracks to a WAV file,
// as a multiple of real time, against sox mixing the same 8 tracks (written
// as WAV files first) into one WAV file in the same run. The counter
// vs_sox is sox's time divided by the export's (above 1: faster than sox).
#include "ToneArrangement.h"
#include "TestSupport.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "bench/BenchClock.h"
#include "export/Export.h"
#include "export/WavExport.h"
#include "model/ModelServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kTracks = 8;
constexpr int32_t kRate = 48000;
// 2,880,000 sample frames, each holding a left and a right sample.
constexpr int32_t kLength = 60 * kRate;

// The caller owns the returned module and must call Release on it. The status interface used for
// the settings is a second reference, given back here.
IZQVideoExport* StereoModule()
{
    IZQVideoExport* module = CreateWavExportModule();
    IZQStatus* status = nullptr;
    if (SUCCEEDED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)))) {
        const uint32_t blob[3] = {2, kRate, 0};
        (void)status->SetStatus(blob, sizeof blob, 0);
        status->Release();
    }
    return module;
}

// Each track's tone as a wave file of its own: sox's inputs.
std::vector<std::string> WriteTrackFiles(ToneArrangement& all, const tev::test::TempDir& dir)
{
    std::vector<std::string> paths;
    // The fields depend on each other: two channels of 16 bits make a block of 4 bytes, and 4
    // times 48000 gives 192,000 bytes per second. Changing one means changing the others.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    for (int t = 0; t < kTracks; ++t) {
        paths.push_back(dir / ("track" + std::to_string(t) + ".wav"));
        IZQVideoExport* module = StereoModule();
        (void)module->InitWriter(paths.back().c_str(), nullptr, 0, &format, 0);
        (void)module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, all.samples[static_cast<size_t>(t)]->data.data(),
                                       kLength, nullptr, 0);
        (void)module->CloseWriter();
        // The file is closed by CloseWriter before the module is released, so it is ready for sox
        // when the path is returned.
        module->Release();
    }
    return paths;
}

void BM_ExportEightTracksAgainstSox(benchmark::State& state)
{
    // A static initialiser runs once per process, however often the benchmark function is called.
    // The services and links are installed before the engine is started, and a failed start is
    // remembered for later calls.
    static const bool started = [] {
        InstallModelServices();
        InstallAudioEngineLinks();
        return InitAudioEngine() == 1;
    }();
    if (!started) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    BuildDitherTable(1, 0.0);
    g_PlaySpeed = 1.0;
    tev::test::TempDir dir;
    ToneArrangement arrangement(kTracks, kRate, kLength);
    // The tracks get 220, 440 and so on up to 1760, so no two of them carry the same tone.
    for (int t = 0; t < kTracks; ++t)
        arrangement.AddTone(t, 0, kLength, 220.0 * (t + 1), 3000.0);
    // Written ahead of the loop, so that sox's time covers its mixing but not the making of its
    // inputs.
    const std::vector<std::string> inputs = WriteTrackFiles(arrangement, dir);
    // With -m sox mixes its inputs instead of joining them one after another; the last name is the
    // output.
    std::vector<std::string> sox{"sox", "-m"};
    sox.insert(sox.end(), inputs.begin(), inputs.end());
    sox.push_back(dir / "sox.wav");

    double exportSeconds = 0, soxSeconds = 0;
    for (auto _ : state) {
        // Each iteration takes a new module. Creating it and filling the parameters stay outside
        // the timed part, and it is released only after Export has returned, since the parameters
        // point to it.
        IZQVideoExport* module = StereoModule();
        ExportParams p;
        p.Clear();
        p.ep_pProject = &arrangement.project;
        p.ep_pExporter = module;
        p.SetFileName((dir / "export.wav").c_str());
        p.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT | JOB_NO_PROGRESS;
        CExport front;
        auto t0 = std::chrono::steady_clock::now();
        if (FAILED(front.Export(&p)))
            state.SkipWithError("the export failed");
        exportSeconds += SecondsSince(t0);
        module->Release();

        t0 = std::chrono::steady_clock::now();
        if (tev::test::RunCommand(sox).exitCode != 0)
            state.SkipWithError("sox failed");
        soxSeconds += SecondsSince(t0);
    }
    // The times are sums over the iterations, so the sound length is multiplied by their number:
    // two runs in 1.5 s together give 60 * 2 / 1.5 = 80 times real time. The ratio to sox needs no
    // such factor, as both sums cover the same runs.
    const double runs = static_cast<double>(state.iterations());
    state.counters["export_x_realtime"] = 60.0 * runs / exportSeconds;
    state.counters["sox_x_realtime"] = 60.0 * runs / soxSeconds;
    state.counters["vs_sox"] = soxSeconds / exportSeconds;
}
BENCHMARK(BM_ExportEightTracksAgainstSox)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
