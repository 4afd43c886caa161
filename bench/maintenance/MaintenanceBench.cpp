// The hard-disk cleaner's search over a tree of 100,000 files (100 folders
// of 1,000, one in a hundred a superfluous overview file) against find
// listing the same tree with its sizes, in the same run. The tree lives in
// memory (/dev/shm) when it can: a shared machine's disk would measure its
// neighbours.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "maintenance/HardDiskCleaner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace tev::test;

namespace {

struct CleanerBenchProgram : InstalledProgramTest {
    CleanerBenchProgram() { SetUp(); }
    ~CleanerBenchProgram() override { TearDown(); }
    void TestBody() override {}
    const fs::path& Folder() const { return m_dir.Path(); }
};

double CleanerWallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_SearchAgainstFind(benchmark::State& state)
{
    if (fs::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    CleanerBenchProgram program;
    const fs::path tree = program.Folder() / "tree";
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path f = tree / std::to_string(folder);
        fs::create_directories(f);
        for (int file = 0; file < 1000; ++file) {
            char name[32];
            std::snprintf(name, sizeof name, file % 100 ? "clip%d.dat" : "clip%d_mpg.H0", file);
            if (FILE* out = std::fopen((f / name).c_str(), "w")) {
                std::fputs("x", out);
                std::fclose(out);
            }
        }
    }
    const std::vector<std::string> folders{tree.string() + "/"};
    size_t offered = 0;
    const auto search = [&] {
        CHardDiskCleaner cleaner;
        cleaner.SetSearchInput(nullptr, &folders, true);
        cleaner.StartSearch(HDC_MODE_WASTE);
        cleaner.WaitUntilFinished();
        offered = cleaner.Entries().size();
    };
    const auto find = [&] {
        (void)RunCommand({"sh", "-c", "find '" + tree.string() + "' -printf '%p %s\\n' > /dev/null"});
    };
    double bestOwn = 1e9, bestFind = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 3; ++turn) {
            double t0 = CleanerWallSeconds();
            find();
            bestFind = std::min(bestFind, CleanerWallSeconds() - t0);
            t0 = CleanerWallSeconds();
            search();
            bestOwn = std::min(bestOwn, CleanerWallSeconds() - t0);
        }
    if (offered != 1000)
        state.SkipWithError("the search did not offer the thousand overview files");
    state.counters["vs_find"] = bestOwn / bestFind;
    state.counters["limit"] = 2.0;
}
BENCHMARK(BM_SearchAgainstFind)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
