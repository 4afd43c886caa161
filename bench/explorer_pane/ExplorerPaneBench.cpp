// Speed of the pane's file operation: 500 MB in 20 files copied into
// another folder against cp of the same files in the same run, each the
// best of five rounds taken in turns, the targets emptied between rounds.
#include "explorer/pane/ExplorerFileOperations.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 20;
// 25 MiB, or 26,214,400 bytes; twenty such files make 500 MiB.
constexpr size_t kFileBytes = 25u << 20;

// The source files, of bytes that no file system folds away.
std::vector<std::string> MakeSourceFiles(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    // The fixed seed gives the same bytes in every run, and the generator carries on from file to
    // file, so the files differ from one another.
    std::mt19937_64 random(1996);
    std::vector<uint64_t> block(kFileBytes / sizeof(uint64_t));
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        for (uint64_t& word : block)
            word = random();
        files.push_back((folder / ("clip" + std::to_string(i) + ".avi")).string());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file's name is used by either copy.
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), std::streamsize(kFileBytes));
    }
    return files;
}

// Wall time of a single call in seconds; the caller picks the best of its rounds.
template <class Run>
double Seconds(Run&& run)
{
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_CopyAgainstCp(benchmark::State& state)
{
    // Declared before the scope that refers to it, so the sink is destroyed after the scope has
    // ended.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    tev::test::TempDir root;
    const std::vector<std::string> files = MakeSourceFiles(root / "source");
    const std::string ours = root / "ours/", theirs = root / "theirs/";
    // The double dash ends cp's options. The target goes last, and with several sources it must be
    // an existing folder, which is why each round creates it first.
    std::vector<std::string> cp{"cp", "--"};
    cp.insert(cp.end(), files.begin(), files.end());
    cp.push_back(theirs);
    ExplorerFileOperation copy;
    copy.files = files;
    copy.sourceFolder = root / "source/";
    copy.targetFolder = ours;
    copy.kind = ExplorerFileOperationKind::Copy;
    double best = 1e9, reference = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            std::filesystem::create_directories(ours);
            std::filesystem::create_directories(theirs);
            reference = std::min(reference, Seconds([&] { tev::test::RunCommand(cp); }));
            // Both targets are new and empty at this point, so neither side overwrites files of an
            // earlier round. cp's time also holds its process start, while this copy runs in the
            // process itself.
            best = std::min(best, Seconds([&] {
                                const std::vector<ExplorerFileOutcome> done = RunFileOperation(copy);
                                if (done.size() != files.size())
                                    state.SkipWithError("not every file was copied");
                            }));
            std::filesystem::remove_all(ours);
            std::filesystem::remove_all(theirs);
        }
    }
    // A ratio of 1.1 means that the copy took a tenth longer than cp. The limit is reported beside
    // it as a plain counter.
    state.counters["copy_vs_cp"] = best / reference;
    state.counters["limit"] = 1.2;
}
BENCHMARK(BM_CopyAgainstCp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
