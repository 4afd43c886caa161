// The programme guide's two bulk paths, each against a reference in the
// same run: a week of EIT schedule of 50 services through the event table
// against tests/support/si_dump decoding the same sections, and the guide's
// fourteen day files of 100 channels loaded against fread of their bytes.
#include "DvbSectionBuilder.h"
#include "GuideFolderTest.h"
#include "IdleTuner.h"

#include "bench/BenchRatios.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ServiceInformation.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kServices = 50;
constexpr int kChannels = 100;
constexpr int kGuideDays = 14;
constexpr int kTurns = 5;
constexpr int kSiDumpRounds = 10;

struct GuideBenchProgram : GuideFolderTest {
    GuideBenchProgram() { SetUp(); }
    ~GuideBenchProgram() override { TearDown(); }
    void TestBody() override {}
    using GuideFolderTest::epg;
};

// A schedule as a broadcast sends it: per service table 0x50 with days 0-3
// and 0x51 with days 4-6, segments of three hours filled with eight sections
// of one event each. Each table's last section comes round once more, the
// repeat by which a decoder knows the table is complete.
std::vector<dvbsi::Bytes> WeekOfSchedule(int64_t firstDay)
{
    constexpr int kEventSeconds = 3 * 3600 / 8;
    std::vector<dvbsi::Bytes> sections;
    for (unsigned service = 1; service <= kServices; ++service)
        for (int table = 0; table < 2; ++table) {
            const int segments = (table == 0 ? 4 : 3) * 8;
            const BYTE last = BYTE(segments * 8 - 1);
            for (int number = 0; number <= last; ++number) {
                const int slot = table * 4 * 64 + number;
                const unsigned id = unsigned(slot + 1);
                const std::vector<dvbsi::EitEvent> event{
                    {id, firstDay + int64_t(slot) * kEventSeconds, kEventSeconds,
                     dvbsi::ShortEvent(
                         "Programma " + std::to_string(id),
                         "Una puntata della serie del pomeriggio, con ospiti in studio e collegamenti.")}};
                sections.push_back(
                    dvbsi::Eit(BYTE(0x50 + table), service, BYTE(number), last, BYTE(number | 7), event));
            }
            sections.push_back(sections.back());
        }
    return sections;
}

// The sections as transport-stream packets on the EIT's PID 0x12.
void WriteTransportStream(const std::vector<dvbsi::Bytes>& sections, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    unsigned counter = 0;
    for (const dvbsi::Bytes& section : sections) {
        dvbsi::Bytes payload{0};
        dvbsi::Append(payload, section);
        for (size_t at = 0; at < payload.size(); at += 184) {
            BYTE packet[188];
            std::memset(packet, 0xFF, sizeof packet);
            packet[0] = 0x47;
            packet[1] = BYTE(at == 0 ? 0x40 : 0x00);
            packet[2] = 0x12;
            packet[3] = BYTE(0x10 | (counter++ & 15));
            std::memcpy(packet + 4, payload.data() + at, std::min<size_t>(184, payload.size() - at));
            out.write(reinterpret_cast<const char*>(packet), sizeof packet);
        }
    }
}

// The best round's CPU seconds and the events si_dump reports.
double SiDumpSeconds(const std::string& ts, int* events)
{
    const tev::test::CommandResult run = tev::test::RunCommand(
        {tev::test::BinaryDir() + "/tests/support/si_dump", "--time", std::to_string(kSiDumpRounds), ts});
    double seconds = 0;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf %d", &seconds, events) != 2)
        return 0;
    return seconds;
}

int ParseSchedule(const std::vector<dvbsi::Bytes>& sections, int64_t firstDay)
{
    int events = 0;
    const size_t perService = sections.size() / kServices;
    for (int service = 0; service < kServices; ++service) {
        CProgramAssociationTable table;
        table.PrepareRequest(service + 1, CTimeSpan(7 * 86400), CTime(firstDay), nullptr);
        for (size_t i = 0; i < perService; ++i) {
            const dvbsi::Bytes& s = sections[size_t(service) * perService + i];
            (void)table.AddEitSection(s.data(), int(s.size()));
        }
        events += int(table.Events().size());
    }
    return events;
}

void BM_EitScheduleAgainstSiDump(benchmark::State& state)
{
    GuideBenchProgram program;
    const int64_t firstDay = dvbsi::Utc(2026, 3, 29, 0, 0);
    const std::vector<dvbsi::Bytes> sections = WeekOfSchedule(firstDay);
    const std::string ts = program.epg + "/schedule.ts";
    WriteTransportStream(sections, ts);
    double ours = 1e9, theirs = 1e9;
    int parsed = 0, decoded = 0;
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn) {
            theirs = std::min(theirs, SiDumpSeconds(ts, &decoded));
            for (int round = 0; round < kSiDumpRounds; ++round) {
                const double t0 = ThreadSeconds();
                parsed = ParseSchedule(sections, firstDay);
                ours = std::min(ours, ThreadSeconds() - t0);
            }
        }
    state.counters["vs_si_dump"] = theirs > 0 ? ours / theirs : 0;
    state.counters["limit"] = 2.0;
    state.counters["events"] = parsed;
    state.counters["si_dump_events"] = decoded;
}
BENCHMARK(BM_EitScheduleAgainstSiDump)->Iterations(1)->Unit(benchmark::kMillisecond);

class BenchHost : public IGuideHost {
public:
    CChannelListStore* ChannelStore() override { return &store; }
    CEPGInterface* GuideInterface() override { return nullptr; }
    CChannelListStore store{""};
};

// A hundred channels, each with a programme every half hour of every guide
// day, saved as the guide's day files.
std::vector<std::string> WriteDayFiles(BenchHost& host, IdleTuner& tuner)
{
    TSettings settings;
    std::strcpy(settings.videoDriver, "DVB-T");
    if (host.store.RegisterDevice(&tuner, &settings) != S_OK)
        return {};
    CHANNEL_LIST_ENTRY* device = host.store.GetCurrentDevice();
    CZQEPG guide(&host);
    const int64_t firstDay = CTime(2026, 3, 29, 5, 0, 0).GetTime();
    for (int c = 0; c < kChannels; ++c) {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_CHANNEL;
        entry->number = 0x10000 + c;
        SetChannelEntryName(*entry, ("Canale " + std::to_string(c + 1)).c_str());
        CHANNEL_LIST_ENTRY* channel = host.store.AddEntry(entry, host.store.GetDeviceOf(device), false);
        host.store.LinkChild(device, nullptr, channel);
        const int key = host.store.GetChannelId(channel);
        for (int slot = 0; slot < kGuideDays * 48; ++slot) {
            auto event = std::make_unique<EventListEntry>();
            event->pEvent->tStart = CTime(firstDay + int64_t(slot) * 1800);
            event->pEvent->tEnd = CTime(firstDay + int64_t(slot + 1) * 1800);
            event->pEvent->Text(2) = "Programma " + std::to_string(slot + 1);
            event->pEvent->Text(3) = "Una puntata della serie del pomeriggio, con ospiti in studio e collegamenti.";
            (void)guide.InsertEvent(channel->name, key, event, -1);
        }
    }
    if (!guide.SaveAll())
        return {};
    std::vector<std::string> files;
    for (int day = 0; day < kGuideDays; ++day)
        files.push_back(guide.DayFilePath(day));
    return files;
}

size_t ReadWhole(const std::vector<std::string>& files, std::vector<char>& buffer)
{
    size_t bytes = 0;
    for (const std::string& path : files)
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
                bytes += got;
            std::fclose(file);
        }
    return bytes;
}

void BM_DayFilesAgainstFread(benchmark::State& state)
{
    GuideBenchProgram program;
    BenchHost host;
    IdleTuner tuner;
    const std::vector<std::string> files = WriteDayFiles(host, tuner);
    if (files.size() != kGuideDays) {
        state.SkipWithError("the day files were not written");
        return;
    }
    std::vector<char> buffer(1 << 20);
    double ours = 1e9, theirs = 1e9;
    size_t bytes = 0, events = 0;
    for (auto _ : state)
        for (int turn = 0; turn < kTurns * 4; ++turn) {
            double t0 = ThreadSeconds();
            bytes = ReadWhole(files, buffer);
            theirs = std::min(theirs, ThreadSeconds() - t0);
            CZQEPG guide(&host);
            t0 = ThreadSeconds();
            for (int day = 0; day < kGuideDays; ++day)
                (void)guide.LoadDayFile(files[size_t(day)], day);
            ours = std::min(ours, ThreadSeconds() - t0);
            events = 0;
            for (const auto& day : guide.Days())
                for (const auto& channel : day->channels)
                    events += channel->events.size();
        }
    state.counters["vs_fread"] = ours / theirs;
    state.counters["limit"] = 5.0;
    state.counters["events"] = double(events);
    state.counters["megabytes"] = double(bytes) / 1e6;
}
BENCHMARK(BM_DayFilesAgainstFread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
