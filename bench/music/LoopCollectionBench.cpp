// The first full read of a loop collection of 10,000 loop files (16 styles,
// 25 substyles each, 25 files per substyle) through the collection index,
// next to find(1) listing the same tree in the same run.
#include "TestSupport.h"

#include "music/GlobalTarniskInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds a tree of 16 * 25 * 25 = 10,000 files and times two ways of walking it: through the
// collection index and with the find command. Both benchmarks share one tree, which the first of
// them to run builds before its timed loop.
constexpr int kStyles = 16;
constexpr int kSubStyles = 25;
constexpr int kFilesPerSubStyle = 25; // 5 loops of 5 variants

struct Tree {
    tev::test::TempDir home, folder;
    std::string root;
    Tree()
    {
        tev::test::IsolateUserFolders(home.Path());
        root = folder.Path().string() + "/";
        for (int s = 0; s < kStyles; ++s)
            for (int i = 0; i < kSubStyles; ++i) {
                const std::string sub = root + "Style" + std::to_string(s) + "/Inst" + std::to_string(i) + "/";
                std::filesystem::create_directories(sub);
                // Each temporary stream creates an empty file and closes it at once. File 7
                // becomes Loop1b.wav's neighbour Loop1c.wav: 7 / 5 = 1 and 7 % 5 = 2.
                for (int f = 0; f < kFilesPerSubStyle; ++f)
                    std::ofstream(sub + "Loop" + std::to_string(f / 5) + char('a' + f % 5) + ".wav");
            }
    }
};

Tree& TheTree()
{
    static Tree tree;
    return tree;
}

void BM_ReadWholeCollection(benchmark::State& state)
{
    const std::string root = TheTree().root;
    for (auto _ : state) {
        // A new index in each iteration, so that no counts kept by an earlier one shorten the
        // read.
        CGlobalCDTarniskInfo index({"", root});
        int files = 0;
        for (int s = 0; s < index.GetStyleCount(); ++s)
            for (int i = 0; i < index.GetSubStyleCount(s); ++i) {
                index.GetLoopCount(s, i);
                files += index.GetFileCount(s, i);
            }
        // Guards the result: an index that missed files would otherwise look fast.
        if (files != kStyles * kSubStyles * kFilesPerSubStyle)
            state.SkipWithError("not every loop file was read");
        benchmark::DoNotOptimize(files);
    }
}

void BM_FindListsTheTree(benchmark::State& state)
{
    // The listing is thrown away so that printing costs nothing. The shell and find run as child
    // processes, so the wall time is the one to compare.
    const std::string command = "find '" + TheTree().root + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
}

BENCHMARK(BM_ReadWholeCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindListsTheTree)->Unit(benchmark::kMillisecond);

} // namespace
