// A normal start of the program (its second one, in a fresh home) to the
// log's "start-up complete", against `ffprobe -version` in the same run: the
// wall time of each, both pinned to the same core (TEV_BENCH_CPU, 0 unless
// told), in interleaved rounds; the ratio of the medians.
#include "ProgramOnDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace tev::test;

namespace {
using Clock = std::chrono::steady_clock;

std::vector<std::string> PinnedTo()
{
    const char* cpu = std::getenv("TEV_BENCH_CPU");
    return {"taskset", "-c", cpu && *cpu ? cpu : "0"};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds from the start until the log says the start is complete.
double ProgramStart(const std::filesystem::path& home)
{
    const std::filesystem::path log = ProgramLog(home);
    std::filesystem::remove(log);
    const auto t0 = Clock::now();
    RunningProgram program(home / "out.txt", {}, {}, false, PinnedTo());
    while (ReadFileText(log).find("start-up complete") == std::string::npos) {
        if (!program.Running())
            return 1e9;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    program.Terminate();
    return seconds;
}

double ProbeVersion()
{
    std::vector<std::string> argv = PinnedTo();
    argv.insert(argv.end(), {"ffprobe", "-version"});
    const auto t0 = Clock::now();
    RunCommand(argv);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void StartUpAgainstFfprobe(benchmark::State& state)
{
    TempDir dir;
    PrepareProgramHome(dir.Path());
    ProgramStart(dir.Path()); // the first start writes the settings
    std::vector<double> program, probe;
    for (auto _ : state) {
        probe.push_back(ProbeVersion());
        program.push_back(ProgramStart(dir.Path()));
    }
    state.counters["ms_start"] = Median(program) * 1e3;
    state.counters["ms_ffprobe"] = Median(probe) * 1e3;
    state.counters["x_ffprobe"] = Median(program) / Median(probe);
    state.counters["limit"] = 1.0;
}
BENCHMARK(StartUpAgainstFfprobe)->Iterations(9)->Unit(benchmark::kMillisecond);
} // namespace
