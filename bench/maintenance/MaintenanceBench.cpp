// The hard-disk cleaner's search over a tree of 100,000 files (100 folders
// of 1,000, one in a hundred a superfluous overview file) against find
// listing the same tree with its sizes, and its analysis of 1,000 saved
// movies against reading their media records with the project reader
// alone, each in the same run. The trees live in memory (/dev/shm) when
// they can: a shared machine's disk would measure its neighbours.
#include "ConfigTestFixture.h"
#include "MediaMovies.h"
#include "TestSupport.h"

#include "bench/BenchClock.h"
#include "maintenance/HardDiskCleaner.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/CurveChunks.h"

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

// The best of three wall-clock runs of our step over the best of three of
// the reference, taken in turns; both bests go to the counters too, in ms.
template <class Reference, class Own>
double BestRatio(benchmark::State& state, Reference reference, Own own)
{
    double bestOwn = 1e9, bestReference = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 3; ++turn) {
            auto t0 = std::chrono::steady_clock::now();
            reference();
            bestReference = std::min(bestReference, SecondsSince(t0));
            t0 = std::chrono::steady_clock::now();
            own();
            bestOwn = std::min(bestOwn, SecondsSince(t0));
        }
    state.counters["own_ms"] = bestOwn * 1000;
    state.counters["reference_ms"] = bestReference * 1000;
    return bestOwn / bestReference;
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
    const double ratio = BestRatio(state, find, search);
    if (offered != 1000)
        state.SkipWithError("the search did not offer the thousand overview files");
    state.counters["vs_find"] = ratio;
    state.counters["limit"] = 2.0;
}
BENCHMARK(BM_SearchAgainstFind)->Iterations(1)->Unit(benchmark::kSecond);

// 1,000 movies of three media each (100 media files, shared among them) and
// one superfluous overview file of a medium no movie uses.
void BM_AnalysisAgainstTheProjectReader(benchmark::State& state)
{
    if (fs::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    CleanerBenchProgram program;
    const fs::path media = program.Folder() / "media", movies = program.Folder() / "movies";
    fs::create_directories(media);
    fs::create_directories(movies);
    for (int m = 0; m < 100; ++m)
        WriteFileText(media / ("clip" + std::to_string(m) + ".mpg"), "a medium");
    WriteFileText(media / "gone_mpg.H0", "peaks of a medium no movie uses");
    std::vector<std::string> paths;
    for (int movie = 0; movie < 1000; ++movie) {
        std::vector<std::string> used;
        for (int k = 0; k < 3; ++k)
            used.push_back((media / ("clip" + std::to_string((movie * 7 + k * 31) % 100) + ".mpg")).string());
        paths.push_back((movies / ("Movie" + std::to_string(movie) + ".MVM")).string());
        WriteFileText(paths.back(), MovieWithMedia(used));
    }
    const std::vector<std::string> folders{movies.string() + "/", media.string() + "/"};
    size_t offered = 0, kept = 0;
    const auto analyse = [&] {
        CHardDiskCleaner cleaner;
        cleaner.SetSearchInput(nullptr, &folders, true);
        cleaner.StartSearch(HDC_MODE_WASTE);
        cleaner.WaitUntilFinished();
        offered = kept = 0;
        for (const auto& [path, entry] : cleaner.Entries())
            ++((entry->GetFlags() & DELFILE_KEPT) ? kept : offered);
    };
    size_t records = 0;
    const auto read = [&] {
        records = 0;
        for (const std::string& path : paths) {
            HMMIO file = mmioOpen(ToNativePath(path.c_str()).data(), nullptr, MMIO_READ);
            MMCKINFO form{};
            if (file && FindRiffForm(file, FORM_QOWA, &form))
                (void)ReadPhysicalFileRecords(
                    file, form,
                    [](const PhysicalFileRecord& r, void* count) {
                        *static_cast<size_t*>(count) += r.fileName[0] != 0;
                        return true;
                    },
                    &records);
            if (file)
                mmioClose(file, 0);
        }
    };
    const double ratio = BestRatio(state, read, analyse);
    if (records != 3000 || offered != 1 || kept < 1000)
        state.SkipWithError("the movies were not read whole, or the overview file was not offered alone");
    state.counters["vs_reader"] = ratio;
    state.counters["limit"] = 1.5;
}
BENCHMARK(BM_AnalysisAgainstTheProjectReader)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
