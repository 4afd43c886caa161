// The first start of the program (in a fresh home) and a later one to the
// log's "start-up complete", against `ffprobe -version` in the same run: the
// wall time of each, all pinned to the same core (TEV_BENCH_CPU, 0 unless
// told), in interleaved rounds; the ratios of the medians, the files the
// first start left in the home, and the fsyncs and file replacements of a
// first and a later start to their ends (untimed runs under strace).
#include "ProgramOnDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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

// What a start syncs and replaces from its start to its orderly end, as
// strace sees it: fsyncs and fdatasyncs of files and folders, and the
// renames that put a rewritten file in place.
struct Syncs {
    int fsyncs = 0;
    int renames = 0;
};
Syncs StartSyncs(const std::filesystem::path& home)
{
    const std::filesystem::path trace = home / "start.strace";
    std::filesystem::remove(ProgramLog(home));
    {
        RunningProgram program(
            home / "out.txt", {}, {}, false,
            {"strace", "-f", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace.string()});
        if (!WaitForLogLine(ProgramLog(home), "start-up complete"))
            return {-1, -1};
        // strace passes no signal on: the program itself is ended.
        const std::string pid = std::to_string(program.Pid());
        kill(std::stoi(ReadFileText("/proc/" + pid + "/task/" + pid + "/children")), SIGTERM);
        program.WaitForExit();
    }
    Syncs syncs;
    std::istringstream lines(ReadFileText(trace));
    for (std::string line; std::getline(lines, line);) {
        syncs.fsyncs += line.find("sync(") != std::string::npos;
        syncs.renames += line.find("rename") != std::string::npos && line.find("= 0") != std::string::npos;
    }
    std::filesystem::remove(trace);
    return syncs;
}

int FilesUnder(const std::filesystem::path& folder)
{
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

void StartUpAgainstFfprobe(benchmark::State& state)
{
    std::vector<double> first, later, probe;
    int written = 0;
    for (auto _ : state) {
        TempDir dir;
        PrepareProgramHome(dir.Path());
        const int before = FilesUnder(dir.Path());
        probe.push_back(ProbeVersion());
        first.push_back(ProgramStart(dir.Path()));
        written = FilesUnder(dir.Path()) - before;
        later.push_back(ProgramStart(dir.Path()));
    }
    state.counters["ms_first"] = Median(first) * 1e3;
    state.counters["ms_later"] = Median(later) * 1e3;
    state.counters["ms_ffprobe"] = Median(probe) * 1e3;
    state.counters["x_first"] = Median(first) / Median(probe);
    state.counters["x_later"] = Median(later) / Median(probe);
    state.counters["files_first"] = written;
    TempDir home;
    PrepareProgramHome(home.Path());
    const Syncs firstSyncs = StartSyncs(home.Path());
    const Syncs laterSyncs = StartSyncs(home.Path());
    state.counters["fsyncs_first"] = firstSyncs.fsyncs;
    state.counters["replaced_first"] = firstSyncs.renames;
    state.counters["fsyncs_later"] = laterSyncs.fsyncs;
    state.counters["replaced_later"] = laterSyncs.renames;
}
BENCHMARK(StartUpAgainstFfprobe)->Iterations(9)->Unit(benchmark::kMillisecond);
} // namespace
