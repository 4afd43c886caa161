// Speed of the pane's large images: a folder of 1,000 JPEG pictures given
// their 48x36 images (`LoadListImages`, as the icon look asks for them)
// against PIL making the same thumbnails in a peer process of the same run.
// Each round starts cold: a fresh configuration and a folder whose
// thumbnail cache was removed, so that every picture is read and its
// thumbnail stored again. Ours is the CPU time of the thread that makes
// the images, PIL's the CPU time its process reports for its passes; the
// best of each. Counter images_vs_pil: ours divided by PIL's; limit 1.5.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "bench/BenchRatios.h"
#include "explorer/library/FileList.h"
#include "explorer/library/ViewHandler.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kPictures = 1000;
constexpr int kImageRounds = 5;
constexpr const char* kThumbnailCacheFile = "ZQFileRelatedCache.ZQC2";

std::string PictureScript() { return tev::test::SourceDir() + "/bench/explorer_pane/pil_thumbnails.py"; }

// PIL's fastest pass over the folder in CPU seconds; 0 when it failed.
double PilSeconds(const std::string& folder, int rounds)
{
    const tev::test::CommandResult run = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), PictureScript(), "time", folder, std::to_string(rounds)});
    double seconds = 0;
    int pictures = 0;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf %d", &seconds, &pictures) != 2 ||
        pictures != kPictures)
        return 0;
    return seconds;
}

// One cold round: the list filled in the details look (small images
// only), then timed while it gets its large images. The number of large
// images made goes to `made`.
double ImageSeconds(const std::string& folder, int* made)
{
    std::filesystem::remove(std::filesystem::path(folder) / kThumbnailCacheFile);
    tev::test::RecordingParent parent{0, 0, 640, 480};
    CExplorerConfigEasy config;
    CZQExplorerZqtlcFileList list{&config};
    const std::string location = "fs::" + folder + "/";
    config.GetViewHandler()->SetViewForPath(location.c_str(), DetailsMode);
    list.Create(RECT{0, 0, 600, 400}, &parent, 101);
    list.Fill(location.c_str(), nullptr);
    const double t0 = ThreadSeconds();
    config.LoadListImages(&list, true, false);
    const double seconds = ThreadSeconds() - t0;
    *made = config.GetImageLists().List(0) ? config.GetImageLists().List(0)->DynamicCount() : 0;
    list.DeleteAllItems();
    list.DestroyWindow();
    return seconds;
}

void BM_LargeImagesAgainstPil(benchmark::State& state)
{
    tev::test::TempDir root;
    // Two folders of the same pictures: a round reads the one whose
    // thumbnail cache the last round did not have open.
    const std::string folders[2] = {root / "photos", root / "photos-again"};
    std::filesystem::create_directories(folders[0]);
    if (tev::test::RunCommand(
            {tev::test::PythonInterpreter(), PictureScript(), "make", folders[0], std::to_string(kPictures)})
            .exitCode != 0) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    std::filesystem::create_directories(folders[1]);
    for (const auto& picture : std::filesystem::directory_iterator(folders[0]))
        std::filesystem::create_hard_link(picture.path(), folders[1] / picture.path().filename());
    double ours = 1e9, pil = 1e9;
    int made = 0;
    for (auto _ : state)
        for (int round = 0; round <= kImageRounds; ++round) {
            if (const double seconds = PilSeconds(folders[0], 1); seconds > 0)
                pil = std::min(pil, seconds);
            const double seconds = ImageSeconds(folders[round % 2], &made);
            if (made != kPictures) {
                state.SkipWithError(("large images made: " + std::to_string(made)).c_str());
                return;
            }
            // The first round warms the program's caches.
            if (round)
                ours = std::min(ours, seconds);
        }
    if (pil == 1e9) {
        state.SkipWithError("PIL made no thumbnails");
        return;
    }
    state.counters["ours_s"] = ours;
    state.counters["pil_s"] = pil;
    state.counters["images_vs_pil"] = ours / pil;
    state.counters["limit"] = 1.5;
}
BENCHMARK(BM_LargeImagesAgainstPil)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
