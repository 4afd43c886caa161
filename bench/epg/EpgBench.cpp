// The programme guide's reading of the event schedule of the fixture
// broadcast: one service on each of the three transponders carries a day of
// schedule written by tests/support/make_si.py. The figure is the road of
// the sections: each transport-stream file pushed through the
// demultiplexer's sections pin into the sections filter, the table's header
// taken from its first section and every section then counted and parsed
// into events by the guide's own receiving, against reading the same files
// into memory, each in one read of its size. Beside it, the guide's whole
// collection on the stepped graph clock (tuning, the channel change, the
// preview's restart, the event files written) against the same reads.
#include "BdaTunerFixture.h"

#include "bench/BenchRatios.h"
#include "core/InstallationFiles.h"
#include "platform/dshow/Mpeg2Data.h"
#include "tests/support/PushedStreamFilters.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/GuideSectionCount.h"
#include "tvcapture/ServiceInformation.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using tev::test::TsTunerBroadcast;

// The table id make_si.py writes the schedules under (a service without the schedule flag).
constexpr int kScheduleTableId = 0x60;
constexpr WORD kEitPid = 0x12;
// The pieces the stream is pushed in: about one step of the tuner's delivery.
constexpr size_t kPieceBytes = 100 * 188;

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
                 std::to_string(t.transportStreamId), "1", day, std::to_string(kScheduleTableId)});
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

std::string FixtureFile(const std::string& folder, const TsTunerBroadcast::Transponder& t)
{
    return folder + "/" + std::to_string(t.frequency) + ".ts";
}

// Each file in one read of its size.
void ReadFilesIntoMemory(const std::string& folder, size_t* bytes)
{
    for (const auto& t : TsTunerBroadcast::Transponders()) {
        std::ifstream in(FixtureFile(folder, t), std::ios::binary | std::ios::ate);
        std::vector<char> file(size_t(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        in.read(file.data(), std::streamsize(file.size()));
        *bytes += size_t(in.gcount());
    }
}

// The guide's reading of one service's schedule over the digital-TV graph's
// road of the sections.
class SectionRoad {
public:
    bool Ready() const { return m_graph.Data() != nullptr; }

    // One service's schedule for the day from midnight out of the stream,
    // pushed through in pieces as the guide reads it: the table's header
    // from its first section, then the sections counted and parsed into
    // events until the stream ends; the events collected.
    size_t Collect(const std::vector<BYTE>& stream, int serviceId, const CTime& midnight)
    {
        MPEG2_FILTER filter{};
        filter.bVersionNumber = 1;
        filter.wFilterSize = 124;
        filter.fSpecifyTableIdExtension = TRUE;
        filter.TableIdExtension = WORD(serviceId);
        CProgramAssociationTable table;
        int firstSection = 0;
        table.PrepareRequest(serviceId, CTimeSpan(24 * 3600), midnight, &firstSection);
        std::vector<BYTE> buffer(kSectionBufferBytes);
        size_t at = 0;
        CGuideSectionCount count;
        {
            const auto header = m_graph.Data()->GetStreamOfSections(kEitPid, BYTE(kScheduleTableId), &filter);
            LONG read = 0;
            if (!header || !header->SupplyDataBuffer(buffer.data(), DWORD(buffer.size())))
                return 0;
            while (!header->TakeFilledBuffer(&read) && at < stream.size())
                at = Push(stream, at);
            if (read <= 13)
                return 0;
            count.Start(buffer[7], kScheduleTableId);
        }
        const auto sections = m_graph.Data()->GetStreamOfSections(kEitPid, BYTE(kScheduleTableId), &filter);
        if (!sections || !sections->SupplyDataBuffer(buffer.data(), DWORD(buffer.size())))
            return 0;
        while (at < stream.size()) {
            at = Push(stream, at);
            ReceiveEitSections(*sections, buffer, count, table);
        }
        while (count.Percent() < 100 && ReceiveEitSections(*sections, buffer, count, table))
            ;
        return count.Percent() < 100 ? 0 : table.Events().size();
    }

private:
    size_t Push(const std::vector<BYTE>& stream, size_t at)
    {
        const size_t part = std::min(kPieceBytes, stream.size() - at);
        m_graph.Send(stream.data() + at, LONG(part));
        return at + part;
    }

    tev::test::PushedSectionsGraph m_graph;
};

void BM_SectionStreamAgainstFileReads(benchmark::State& state)
{
    GuideBroadcast program;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    SectionRoad road;
    if (!program.WriteSchedules(day) || !road.Ready()) {
        state.SkipWithError("the broadcast with its schedules could not be written");
        return;
    }
    const CTime midnight(now - (now % 86400));
    std::vector<std::vector<BYTE>> files;
    for (const auto& t : TsTunerBroadcast::Transponders())
        files.push_back(tev::test::ReadBytes(FixtureFile(program.folder, t)));
    size_t events = 0, bytes = 0;
    ReportInTurns(
        state, "vs_file_reads", [&] { ReadFilesIntoMemory(program.folder, &bytes); }, 2.0,
        [&] {
            events = 0;
            for (size_t i = 0; i < files.size(); ++i)
                events += road.Collect(files[i], TsTunerBroadcast::Transponders()[i].programs[0].number, midnight);
        });
    state.counters["events"] = double(events);

    // The guide's whole collection of the same schedules, the second figure.
    if (!program.OpenAndScan()) {
        state.SkipWithError("the broadcast with its schedules could not be tuned");
        return;
    }
    size_t collected = 0;
    state.counters["collection_vs_file_reads"] = BestRatio([&] { collected = program.Collect(midnight); },
                                                           [&] { ReadFilesIntoMemory(program.folder, &bytes); });
    state.counters["services"] = double(collected);
    int saved = 0;
    for (const auto& t : TsTunerBroadcast::Transponders())
        saved += std::filesystem::exists(GetEpgDataFolder(kEpgUserDataFolder) + "/EPGtemp" +
                                         std::to_string(t.programs[0].number) + ".ini");
    state.counters["saved_files"] = saved;
}
BENCHMARK(BM_SectionStreamAgainstFileReads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
