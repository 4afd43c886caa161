// Collecting the event schedule of the fixture broadcast through the
// digital tuner's stream of sections, on the stepped graph clock: one
// service on each of the three transponders carries a day of schedule
// written by tests/support/make_si.py, and each is requested in turn as the
// guide does, until its sections are all in and its events saved. The
// reference reads the same transport-stream files into memory, each in one
// read of its size.
#include "BdaTunerFixture.h"

#include "bench/BenchRatios.h"
#include "core/InstallationFiles.h"
#include "tvcapture/EventStore.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using tev::test::TsTunerBroadcast;

struct GuideBroadcast final : tev::test::BdaTunerFixture {
    GuideBroadcast()
    {
        s_broadcast = new TsTunerBroadcast;
        SetUp();
    }
    ~GuideBroadcast() override
    {
        TearDown();
        delete s_broadcast;
        s_broadcast = nullptr;
    }
    void TestBody() override {}

    // The broadcast copied beside the program, each transponder's first
    // service with a schedule of its own; false when the script failed.
    bool WriteSchedules(const std::string& day)
    {
        folder = Root("guide-broadcast");
        std::filesystem::create_directories(folder);
        for (const auto& item : std::filesystem::directory_iterator(s_broadcast->Folder()))
            std::filesystem::copy_file(item.path(), std::filesystem::path(folder) / item.path().filename());
        for (const auto& t : TsTunerBroadcast::Transponders()) {
            const auto written = tev::test::RunPythonScript(
                "support/make_si.py",
                {"schedule", folder + "/" + std::to_string(t.frequency) + ".ts", std::to_string(t.programs[0].number),
                 std::to_string(t.transportStreamId), "1", day, "0x60"});
            if (written.exitCode != 0)
                return false;
            services.push_back(t.programs[0].name);
        }
        return true;
    }
    bool OpenAndScan()
    {
        Open(DVB_NETWORK_T, DVB_NETWORK_T, folder);
        if (!controller)
            return false;
        UseFixtureFrequencies();
        if (controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0) != S_OK)
            return false;
        Scan();
        for (const std::string& name : services)
            if (!ChannelNamed(name))
                return false;
        return true;
    }

    // Every service's schedule requested and collected; the events saved.
    size_t Collect(const CTime& midnight)
    {
        size_t saved = 0;
        for (const std::string& name : services) {
            if (store.SelectChannel(ChannelNamed(name), false) != S_OK || !controller->RequestEPGInfo(0, midnight))
                continue;
            bool complete = false;
            for (int step = 0; step < 600 && !complete; ++step) {
                devices.AdvanceMs(40);
                complete = controller->GetEPGRequestState(nullptr);
            }
            saved += size_t(complete);
        }
        return saved;
    }

    std::string folder;
    std::vector<std::string> services;
};

// Each file in one read of its size.
void ReadFilesIntoMemory(const std::string& folder, size_t* bytes)
{
    for (const auto& t : TsTunerBroadcast::Transponders()) {
        std::ifstream in(folder + "/" + std::to_string(t.frequency) + ".ts", std::ios::binary | std::ios::ate);
        std::vector<char> file(size_t(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        in.read(file.data(), std::streamsize(file.size()));
        *bytes += size_t(in.gcount());
    }
}

void BM_CollectScheduleAgainstFileReads(benchmark::State& state)
{
    GuideBroadcast program;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    if (!program.WriteSchedules(day) || !program.OpenAndScan()) {
        state.SkipWithError("the broadcast with its schedules could not be tuned");
        return;
    }
    const CTime midnight(now - (now % 86400));
    size_t collected = 0, bytes = 0;
    ReportInTurns(
        state, "vs_file_reads", [&] { ReadFilesIntoMemory(program.folder, &bytes); }, 2.0,
        [&] { collected = program.Collect(midnight); });
    state.counters["services"] = double(collected);
    int files = 0;
    for (const auto& t : TsTunerBroadcast::Transponders())
        files += std::filesystem::exists(GetEpgDataFolder(kEpgUserDataFolder) + "/EPGtemp" +
                                         std::to_string(t.programs[0].number) + ".ini");
    state.counters["saved_files"] = files;
}
BENCHMARK(BM_CollectScheduleAgainstFileReads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
