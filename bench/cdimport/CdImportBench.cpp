// Importing a 60-second track of a BIN/CUE image as a wave project, against
// copying the same sectors of the image file into a file, in one run.
#include "bench/BenchRatios.h"

#include "audio/SampleBase.h"
#include "import/CdAudioTracks.h"
#include "import/CdTrackCopy.h"
#include "import/ImportController.h"
#include "platform/cdda/CdAudio.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kTrackSectors = 60 * CD_SECTORS_PER_SECOND;
// One second at 75 sectors a second, which is where the cue sheet puts track 2 (INDEX 01
// 00:01:00). The copy's seek uses the same constant, so changing it means changing the cue text
// too.
constexpr int kLeadSectors = 75;

// Gives the import a view to call without any window. IsCancelled stays false, so the view never
// asks for an early end.
struct SilentCopyView : ICDCopyView {
    void Show(const char*) override {}
    void Hide() override {}
    void SetProgress(int32_t, const char*) override {}
    void SetIndicator(int, bool) override {}
    void AddLine(const char*) override {}
    void PumpMessage() override {}
    bool IsCancelled() const override { return false; }
};

void BM_ImportCdTrack(benchmark::State& state)
{
    StartBenchModel();
    CreateImportController();
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    std::vector<char> sectors(size_t(kLeadSectors + kTrackSectors) * CD_AUDIO_SECTOR_BYTES);
    // The product is shifted before the cast, so a byte holds bits 13 to 20 of it: i = 1 gives
    // 324027, whose low byte is 187. The data is varied, yet the same in every run.
    for (size_t i = 0; i < sectors.size(); ++i)
        sectors[i] = char(i * 2654435761u >> 13);
    const std::string bin = dir / "disc.bin";
    // The stream is a temporary, closed at the end of the statement, so the image is complete on
    // disk before the drive is mounted.
    std::ofstream(bin, std::ios::binary).write(sectors.data(), std::streamsize(sectors.size()));
    std::ofstream(dir / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                    << "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
    SetCdDriveSource('D', (dir / "disc.cue").c_str());
    MountCdDriveTracks();
    SilentCopyView view;
    // The view is a local registered by pointer, so it is unregistered below before it goes out of
    // scope.
    SetCDCopyView(&view);
    int run = 0;
    // Each import goes to a folder of its own, so none finds the last one's wave.
    const auto import = [&] {
        const std::string folder = dir / ("waves" + std::to_string(run++));
        std::filesystem::create_directories(folder);
        std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s/", folder.c_str());
        int32_t error = 0;
        // Either a false result or a nonzero error counts as a failure. SkipWithError does not
        // leave the lambda, so the folder is still removed.
        if (!ImportCdTrack("D:\\Track02.cda", nullptr, &error) || error != 0)
            state.SkipWithError(("the track was not imported: " + std::to_string(error)).c_str());
        std::filesystem::remove_all(folder);
    };
    const auto copy = [&] {
        // With 2352-byte sectors this skips 75 * 2352 = 176400 bytes and reads 4500 * 2352 =
        // 10584000, exactly the sectors of track 2.
        std::ifstream in(bin, std::ios::binary);
        in.seekg(std::streamoff(kLeadSectors) * CD_AUDIO_SECTOR_BYTES);
        std::vector<char> bytes(size_t(kTrackSectors) * CD_AUDIO_SECTOR_BYTES);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(dir / "copy.raw", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    ReportInTurns(state, "vs_sector_copy", copy, 1.5, import);
    SetCDCopyView(nullptr);
    SetCdDriveSource('D', nullptr);
    DestroyImportController();
}
// A fixed count keeps the library from calling the function again with growing counts, which would
// rebuild and remount the image each time.
BENCHMARK(BM_ImportCdTrack)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
