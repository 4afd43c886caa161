// Extracting the sound of a 60-second AAC file, against ffmpeg's decode,
// in one run.
#include "bench/BenchRatios.h"

#include "audio/SampleBase.h"
#include "import/AudioExtraction.h"
#include "import/ImportController.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sound of a 60-second AAC file decoded by the extracter (on its worker
// thread, so wall time) against ffmpeg's own decode to wave, in turns.
void BM_ExtractAac(benchmark::State& state)
{
    StartBenchModel();
    tev::test::TempDir dir;
    const std::string m4a = dir / "in.m4a";
    if (tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=44100:duration=60", "-ac", "2", "-c:a", "aac", m4a})
            .exitCode != 0) {
        state.SkipWithError("no AAC fixture");
        return;
    }
    const auto extract = [&] {
        char wave[MAX_PATH];
        std::snprintf(wave, sizeof wave, "%s", (dir / "own.wav").c_str());
        CAudioExtracter extracter;
        if (extracter.BuildAudioFile(m4a.c_str(), wave, true) != S_OK)
            state.SkipWithError("the sound was not extracted");
    };
    const auto ffmpeg = [&] {
        (void)tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-i", m4a, dir / "out.wav"});
    };
    double own = 1e9, reference = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 5; ++turn) {
            double t0 = WallSeconds();
            ffmpeg();
            reference = std::min(reference, WallSeconds() - t0);
            t0 = WallSeconds();
            extract();
            own = std::min(own, WallSeconds() - t0);
        }
    state.counters["vs_ffmpeg"] = own / reference;
    state.counters["limit"] = 1.5;
}
BENCHMARK(BM_ExtractAac)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
