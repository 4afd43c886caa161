// The online commercial analysis (the black-frame and black-band tests of
// every frame) over ten minutes of 720x576 YUY2 frames held in memory,
// against ffmpeg's blackdetect over the same raw frames on one thread in the
// same run. The counter vs_blackdetect is the analysis's CPU time divided by
// ffmpeg's; at most 1.5 is the aim. The frames are a ten-second programme
// (picture, black frames, letterboxed spots, black frames, another picture)
// played sixty times, so both sides find the same black ranges.
#include "TestSupport.h"

#include "pictures/DibToolkit.h"
#include "tvrecorder/CommercialAnalysis.h"

#include "bench/BenchRatios.h"

#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 720, kHeight = 576, kRate = 25;
constexpr int kCycleFrames = 10 * kRate, kPlays = 60, kFrames = kCycleFrames * kPlays;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 2;
constexpr int kTurns = 3;

// The ten-second programme as raw YUY2 frames; empty when ffmpeg failed.
std::vector<BYTE> WriteCycle(const std::string& raw)
{
    const auto source = [](const std::string& kind, int frames, int height) {
        return std::vector<std::string>{"-f", "lavfi", "-i",
                                        kind + "s=720x" + std::to_string(height) +
                                            ":r=25:d=" + std::to_string(frames / double(kRate))};
    };
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    for (const auto& input :
         {source("testsrc2=", 100, 576), source("color=c=black:", 12, 576), source("testsrc2=", 75, 432),
          source("color=c=black:", 12, 576), source("testsrc=", 51, 576)})
        argv.insert(argv.end(), input.begin(), input.end());
    argv.insert(argv.end(), {"-filter_complex", "[2]pad=720:576:0:72[s];[0][1][s][3][4]concat=n=5:v=1:a=0[v]", "-map",
                             "[v]", "-pix_fmt", "yuyv422", "-f", "rawvideo", raw});
    if (tev::test::RunCommand(argv).exitCode != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<BYTE> frames(std::istreambuf_iterator<char>(in), {});
    if (frames.size() != kFrameBytes * kCycleFrames)
        frames.clear();
    return frames;
}

double ChildSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// ffmpeg's CPU seconds for blackdetect over the ten minutes, and the black
// ranges it reported; 0 seconds when it failed.
double BlackdetectSeconds(const std::string& raw, int* ranges)
{
    const double before = ChildSeconds();
    const tev::test::CommandResult run = tev::test::RunCommand({"ffmpeg",
                                                                "-hide_banner",
                                                                "-nostats",
                                                                "-threads",
                                                                "1",
                                                                "-filter_threads",
                                                                "1",
                                                                "-stream_loop",
                                                                std::to_string(kPlays - 1),
                                                                "-f",
                                                                "rawvideo",
                                                                "-pix_fmt",
                                                                "yuyv422",
                                                                "-s",
                                                                "720x576",
                                                                "-r",
                                                                "25",
                                                                "-i",
                                                                raw,
                                                                "-vf",
                                                                "blackdetect=d=0:pix_th=0.1",
                                                                "-an",
                                                                "-f",
                                                                "null",
                                                                "-"});
    const double seconds = ChildSeconds() - before;
    if (run.exitCode != 0)
        return 0;
    const std::regex line("black_start:");
    *ranges = int(std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), line), {}));
    return seconds;
}

// The analysis of every frame as a capture hands them over; the black
// ranges it found.
int AnalyseTenMinutes(const std::vector<BYTE>& cycle)
{
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = kWidth;
    format.biHeight = -kHeight;
    format.biPlanes = 1;
    format.biBitCount = 16;
    format.biCompression = FOURCC_YUY2;
    format.biSizeImage = DWORD(kFrameBytes);
    CCutCommercialFrameAnalysis analysis;
    analysis.Start(1, false);
    for (int frame = 0; frame < kFrames; ++frame)
        analysis.AnalyseFrame(&format, cycle.data() + size_t(frame % kCycleFrames) * kFrameBytes, frame);
    analysis.Stop();
    return int(analysis.BlackRanges().size());
}

void BM_BlackAndBandTestsAgainstBlackdetect(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string raw = dir / "programme.yuyv";
    const std::vector<BYTE> cycle = WriteCycle(raw);
    if (cycle.empty()) {
        state.SkipWithError("ffmpeg could not make the frames");
        return;
    }
    double ours = 1e9, theirs = 1e9;
    int found = 0, reported = 0;
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn) {
            const double seconds = BlackdetectSeconds(raw, &reported);
            if (seconds <= 0) {
                state.SkipWithError("ffmpeg's blackdetect failed");
                return;
            }
            theirs = std::min(theirs, seconds);
            const double t0 = ThreadSeconds();
            found = AnalyseTenMinutes(cycle);
            ours = std::min(ours, ThreadSeconds() - t0);
        }
    state.counters["vs_blackdetect"] = ours / theirs;
    state.counters["limit"] = 1.5;
    state.counters["analysis_fps"] = kFrames / ours;
    state.counters["blackdetect_fps"] = kFrames / theirs;
    state.counters["black_ranges"] = found;
    state.counters["blackdetect_ranges"] = reported;
}
BENCHMARK(BM_BlackAndBandTestsAgainstBlackdetect)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
