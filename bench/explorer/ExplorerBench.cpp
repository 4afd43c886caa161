// Speed of the explorer over a folder of 50,000 files: the directory
// scanner against find listing sizes and times in the same run, a details
// list filled and sorted against the scanner alone, and a folder re-listed
// after one change, as the folder watch reports it, against a fresh fill.
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileList.h"
#include "explorer/library/FolderWatch.h"
#include "explorer/library/ViewHandler.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 50000;

// The static pointer is set by the first call alone, so all benchmarks here work on one folder.
// Each of them calls this before its timing loop, which keeps the cost of making the files out of
// the figures.
const tev::test::TempDir& Folder()
{
    static const auto* dir = [] {
        auto* made = new tev::test::TempDir;
        // 7919 shares no factor with 50000, so the products modulo kFiles visit each number once:
        // 0, 7919, 15838 and so on, wrapping to 5433 at i = 7. Names are therefore unique but not
        // created in sorted order. Sizes run from 0 to 96 bytes.
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(*made / ("clip" + std::to_string(i * 7919 % kFiles) + ".avi")) << std::string(i % 97, 'x');
        return made;
    }();
    return *dir;
}

// Seconds of the shortest of three calls. Because run is called three times, it must leave things
// so that it can be repeated.
template <class Run>
double Fastest(Run&& run)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

double ScanOnce(const std::string& folder)
{
    return Fastest([&] {
        Win32DirectoryScanner scanner(folder.c_str());
        uint64_t total = 0;
        // The loop owns each result through item and ends at the first null. GetNext runs before
        // reset deletes the previous result.
        for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
            auto* file = dynamic_cast<IFileResultBase*>(item.get());
            uint64_t size = 0;
            FILETIME time{};
            file->GetSize(size);
            file->GetTime(&time);
            total += size + time.dwLowDateTime;
        }
        // Using the sum keeps the compiler from dropping the size and time reads.
        benchmark::DoNotOptimize(total);
    });
}

void BM_ScannerAgainstFind(benchmark::State& state)
{
    const std::string folder = Folder().Path().string();
    double ours = 0, find = 0;
    for (auto _ : state) {
        ours = ScanOnce(folder);
        // find prints the same facts the scanner reads, size and time, plus the name. Its process
        // start is part of its time.
        find = Fastest([&] { tev::test::RunCommand({"find", folder, "-maxdepth", "1", "-printf", "%s %T@ %f\\n"}); });
    }
    state.counters["scan_vs_find"] = ours / find;
}
BENCHMARK(BM_ScannerAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond);

// The list takes the address of config, so config must be declared before it; members are
// destroyed in reverse order, the list first.
struct ListSetup {
    ListSetup()
    {
        config.GetViewHandler()->SetViewForPath(path, DetailsMode);
        list.Create(RECT{0, 0, 600, 400}, &parent, 101);
    }
    ~ListSetup()
    {
        // The destructor body runs before any member is destroyed, so parent and config still
        // exist while the items and the window go.
        list.DeleteAllItems();
        list.DestroyWindow();
    }
    std::string path = "fs::" + Folder().Path().string() + "/";
    tev::test::RecordingParent parent{0, 0, 640, 480};
    CZQExplorerConfig config;
    CZQExplorerZqtlcFileList list{&config};
};

void BM_DetailsFillAgainstScanner(benchmark::State& state)
{
    ListSetup setup;
    double fill = 0, scan = 0;
    for (auto _ : state) {
        fill = Fastest([&] { setup.list.Fill(setup.path.c_str(), nullptr); });
        scan = ScanOnce(Folder().Path().string());
    }
    state.counters["fill_vs_scan"] = fill / scan;
}
BENCHMARK(BM_DetailsFillAgainstScanner)->Iterations(1)->Unit(benchmark::kMillisecond);

// A refresh as the folder watch's tick makes it: the watch's changes
// read, then the folder listed again with them.
void BM_RefreshAgainstFill(benchmark::State& state)
{
    ListSetup setup;
    setup.list.Fill(setup.path.c_str(), nullptr);
    CFolderWatch watch;
    watch.Open(Folder().Path().string());
    const std::string changed = Folder() / "changed.avi";
    auto refresh = [&] {
        FolderChanges changes;
        watch.TakeChange(&changes);
        setup.list.RefreshFolder(nullptr, setup.path.c_str(), &changes);
    };
    double refreshed = 0, fill = 0;
    for (auto _ : state) {
        // One pass makes two changes and two refreshes, so halving it gives the cost of one: 8 ms
        // for the pass counts as 4 ms. Removing the file again brings the folder back to its
        // 50,000 files for the next pass and for the fill.
        refreshed = Fastest([&] {
                        std::ofstream(changed) << "x";
                        refresh();
                        std::remove(changed.c_str());
                        refresh();
                    }) /
                    2;
        fill = Fastest([&] { setup.list.Fill(setup.path.c_str(), nullptr); });
    }
    state.counters["refresh_vs_fill"] = refreshed / fill;
}
BENCHMARK(BM_RefreshAgainstFill)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
