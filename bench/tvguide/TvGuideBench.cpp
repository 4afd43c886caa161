// The programme guide's bulk paths, each against a reference in the same
// run: a week of EIT schedule of 50 services through the event table against
// tests/support/si_dump decoding the same sections; the guide's fourteen day
// files of 100 channels loaded against fread of their bytes; a text search
// over those fourteen days against strcasestr over the same texts; and the
// grid's day of 100 channels filled against the painter measuring the same
// programmes alone.
#include "DvbSectionBuilder.h"
#include "GuideFolderTest.h"
#include "IdleTuner.h"
#include "InstalledSkin.h"
#include "ProgrammeGridHost.h"
#include "WindowScreenshot.h"

#include "bench/BenchRatios.h"
#include "gui/composite/TreeListCtrl.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvcapture/ServiceInformation.h"
#include "tvrecorder/EPGProgrammDlg.h"
#include "tvrecorder/EPGProgrammGridTimes.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Four benchmarks build their own guide data, run the program's code and a plainer reference
// alternately, and keep the fastest time of each side, so a disturbance in one turn hardly shows.
// The result is the ratio of the two minima in a vs_ counter, with the accepted maximum beside it
// as limit; nothing here fails when the limit is passed. Further counters give the amount of work
// done, which shows whether both sides handled the same data. Each benchmark creates a
// GuideBenchProgram first, so the guide's folders are set up before any other object and taken
// down after them.
constexpr int kServices = 50;
constexpr int kChannels = 100;
constexpr int kGuideDays = 14;
constexpr int kTurns = 5;
// Both sides get this many rounds a turn: si_dump through its --time argument, ParseSchedule
// through a loop. With five turns each minimum is drawn from 50 tries.
constexpr int kSiDumpRounds = 10;

// Lets a benchmark use the test fixture without the test runner: construction and destruction
// stand in for the runner's SetUp and TearDown calls. The empty TestBody is there only because the
// base class leaves it abstract, and the using lines open the members the benchmarks need.
struct GuideBenchProgram : GuideFolderTest {
    GuideBenchProgram() { SetUp(); }
    ~GuideBenchProgram() override { TearDown(); }
    void TestBody() override {}
    using GuideFolderTest::epg;
    using GuideFolderTest::kNow;
    using GuideFolderTest::m_dir;
};

// A schedule as a broadcast sends it: per service table 0x50 with days 0-3
// and 0x51 with days 4-6, segments of three hours filled with eight sections
// of one event each. Each table's last section comes round once more, the
// repeat by which a decoder knows the table is complete.
std::vector<dvbsi::Bytes> WeekOfSchedule(int64_t firstDay)
{
    // Eight events fill a three-hour segment, so each lasts 1350 seconds.
    constexpr int kEventSeconds = 3 * 3600 / 8;
    std::vector<dvbsi::Bytes> sections;
    for (unsigned service = 1; service <= kServices; ++service)
        for (int table = 0; table < 2; ++table) {
            const int segments = (table == 0 ? 4 : 3) * 8;
            // Table 0 has 32 segments and thus 256 sections, whose last number, 255, just fits the
            // byte; table 1 has 192 sections and ends at 191. The loop counter below is an int
            // because a byte could not pass 255 to end the loop.
            const BYTE last = BYTE(segments * 8 - 1);
            for (int number = 0; number <= last; ++number) {
                // Counts events through the whole week: table 1 starts at slot 256, and 256 * 1350
                // seconds is exactly four days. Event ids run from 1 to 448 and start again with
                // each service.
                const int slot = table * 4 * 64 + number;
                const unsigned id = unsigned(slot + 1);
                const std::vector<dvbsi::EitEvent> event{
                    {id, firstDay + int64_t(slot) * kEventSeconds, kEventSeconds,
                     dvbsi::ShortEvent(
                         "Programma " + std::to_string(id),
                         "Una puntata della serie del pomeriggio, con ospiti in studio e collegamenti.")}};
                // The last argument is the final section number of the segment: number | 7 turns
                // section 10 into 15.
                sections.push_back(
                    dvbsi::Eit(BYTE(0x50 + table), service, BYTE(number), last, BYTE(number | 7), event));
            }
            // Brings each service to 257 + 193 = 450 sections, the equal share ParseSchedule
            // relies on when it divides the list.
            sections.push_back(sections.back());
        }
    return sections;
}

// The sections as transport-stream packets on the EIT's PID 0x12.
void WriteTransportStream(const std::vector<dvbsi::Bytes>& sections, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // Continuity counter for the one PID, so it runs on from section to section instead of
    // starting again; the header takes its low four bits.
    unsigned counter = 0;
    for (const dvbsi::Bytes& section : sections) {
        // The leading zero is the pointer field: the section begins right behind it. Each section
        // therefore opens a packet of its own.
        dvbsi::Bytes payload{0};
        dvbsi::Append(payload, section);
        for (size_t at = 0; at < payload.size(); at += 184) {
            BYTE packet[188];
            // Whatever the last piece of a section leaves free stays 0xFF, the stuffing a decoder
            // skips.
            std::memset(packet, 0xFF, sizeof packet);
            packet[0] = 0x47;
            // Sets the payload start flag on a section's first packet only; without it a decoder
            // would not look for the pointer field.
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
    // The tool runs as a separate process, whose CPU time this thread's clock does not see, so it
    // reports its own time on its output.
    const tev::test::CommandResult run = tev::test::RunCommand(
        {tev::test::BinaryDir() + "/tests/support/si_dump", "--time", std::to_string(kSiDumpRounds), ts});
    double seconds = 0;
    // A failed run or unreadable output counts as 0 seconds. The caller's minimum keeps that 0,
    // and the ratio is then reported as 0.
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf %d", &seconds, events) != 2)
        return 0;
    return seconds;
}

int ParseSchedule(const std::vector<dvbsi::Bytes>& sections, int64_t firstDay)
{
    int events = 0;
    // Works only because WeekOfSchedule groups the sections by service and gives each the same
    // number: 22500 / 50 = 450.
    const size_t perService = sections.size() / kServices;
    for (int service = 0; service < kServices; ++service) {
        // A fresh table per service, asked for the seven days the schedule covers. Service ids
        // start at 1, as in WeekOfSchedule. With all sections accepted the sum is 50 * 448 = 22400
        // events.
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
// The turns are looped by hand, so one iteration is enough. The benchmark's own time column covers
// all turns of both sides; the counters are what to read.
BENCHMARK(BM_EitScheduleAgainstSiDump)->Iterations(1)->Unit(benchmark::kMillisecond);

// The host outlives the guide that writes the files and is handed to each guide that loads them,
// so all of them work with the same channel store.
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
        // AddEntry is given the unique_ptr and returns the stored channel; the code below uses
        // that pointer and no longer touches entry.
        CHANNEL_LIST_ENTRY* channel = host.store.AddEntry(entry, host.store.GetDeviceOf(device), false);
        host.store.LinkChild(device, nullptr, channel);
        const int key = host.store.GetChannelId(channel);
        // 14 days of 48 half hours make 672 programmes a channel and 67200 in all. Each ends where
        // the next begins.
        for (int slot = 0; slot < kGuideDays * 48; ++slot) {
            auto event = std::make_unique<EventListEntry>();
            event->pEvent->tStart = CTime(firstDay + int64_t(slot) * 1800);
            event->pEvent->tEnd = CTime(firstDay + int64_t(slot + 1) * 1800);
            event->pEvent->Text(2) = "Programma " + std::to_string(slot + 1);
            event->pEvent->Text(3) = "Una puntata della serie del pomeriggio, con ospiti in studio e collegamenti.";
            (void)guide.InsertEvent(channel->name, key, event, -1);
        }
    }
    // Only the files and their paths outlast this function; the guide that produced them goes away
    // on return. An empty list tells the caller of failure.
    if (!guide.SaveAll())
        return {};
    std::vector<std::string> files;
    for (int day = 0; day < kGuideDays; ++day)
        files.push_back(guide.DayFilePath(day));
    return files;
}

// The buffer is overwritten by each read, since only the byte count matters. A file that does not
// open adds nothing to it.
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
            // Created before the clock starts and destroyed after it stops, so neither is timed,
            // and each turn loads into a new guide.
            CZQEPG guide(&host);
            t0 = ThreadSeconds();
            for (int day = 0; day < kGuideDays; ++day)
                (void)guide.LoadDayFile(files[size_t(day)], day);
            ours = std::min(ours, ThreadSeconds() - t0);
            // Counted outside the timed part and from zero each turn, so the counter shows one
            // load and not the sum of twenty.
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

// A fortnight of guide days of 100 channels in memory, a programme every
// half hour from 05:00 of today. Every fifth one has guests in its
// description; the long descriptions carry accented capitals, as the
// broadcasts' Italian texts do.
void FillFortnight(CZQEPG& guide, int64_t now)
{
    const int64_t first = GuideDayTimes::Of(now, 0).start;
    for (int c = 0; c < kChannels; ++c) {
        const std::string name = "Canale " + std::to_string(c + 1);
        for (int slot = 0; slot < kGuideDays * 48; ++slot) {
            auto entry = std::make_unique<EventListEntry>();
            TZQEvent& event = *entry->pEvent;
            event.tStart = CTime(first + int64_t(slot) * 1800);
            event.tEnd = CTime(first + int64_t(slot + 1) * 1800);
            event.Text(EVENT_TEXT_TITLE) = "Programma " + std::to_string(slot + 1);
            event.Text(EVENT_TEXT_SUBTITLE) = "Episodio " + std::to_string(slot % 26 + 1);
            // Ospiti has a capital here while the search text is in lower case, so a search that
            // minds case would miss it. Slots 0, 5 and so on up to 670 give 135 matches a channel,
            // 13500 in all.
            event.Text(EVENT_TEXT_SHORT_DESCRIPTION) =
                slot % 5 == 0 ? "Una puntata del pomeriggio, con Ospiti in studio e collegamenti."
                              : "Una puntata del pomeriggio, con collegamenti dalle piazze d'Italia.";
            event.Text(EVENT_TEXT_DESCRIPTION) =
                "È la storia di una famiglia di Città di Castello, raccontata giorno per giorno: "
                "lavoro, scuola, feste e qualche lite, finché l'estate non cambia ogni cosa.";
            (void)guide.InsertEvent(name.c_str(), 0x01000001 + c, entry, -1);
        }
    }
    // Done once after the last insertion, when all channels and events are in place.
    guide.RebuildChannelIndex();
}

// The texts the search looks into, in plain C, and whether one holds the text.
bool AnyTextHolds(const TZQEvent& event, const char* text)
{
    // The search stops at the first text that matches. Four of five programmes match nowhere and
    // cost a walk through all ten.
    static constexpr int kTexts[] = {2, 3, 7, 5, 4, 13, 8, 10, 12, 11};
    return std::any_of(std::begin(kTexts), std::end(kTexts),
                       [&](int n) { return strcasestr(event.Text(n).c_str(), text) != nullptr; });
}

void BM_SearchAgainstStrcasestr(benchmark::State& state)
{
    GuideBenchProgram program;
    NoStoreHost host;
    CZQEPG guide(&host);
    FillFortnight(guide, GuideBenchProgram::kNow);
    GuideSearch search;
    search.flags = GuideSearch::TEXT;
    search.text = "ospiti in studio";
    int hits = 0, found = 0;
    search.hit = [&](EventListEntry*, int) { ++hits; };
    double ours = 1e9, theirs = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn) {
            double t0 = ThreadSeconds();
            found = 0;
            for (const auto& day : guide.Days())
                for (const auto& channel : day->channels)
                    for (const auto& entry : channel->events)
                        found += AnyTextHolds(*entry->pEvent, search.text.c_str()) ? 1 : 0;
            theirs = std::min(theirs, ThreadSeconds() - t0);
            // Reset before the clock starts, because the callback adds to it in each turn and the
            // check below compares a single pass with found.
            hits = 0;
            t0 = ThreadSeconds();
            guide.Search(search);
            ours = std::min(ours, ThreadSeconds() - t0);
        }
    // Unequal counts mean that the two sides did different work, so the ratio would say nothing
    // and the run is reported as an error.
    if (hits != found)
        state.SkipWithError("the search and strcasestr found different programmes");
    state.counters["vs_strcasestr"] = theirs > 0 ? ours / theirs : 0;
    state.counters["limit"] = 2.0;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchAgainstStrcasestr)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillDayAgainstMeasuring(benchmark::State& state)
{
    GuideBenchProgram program;
    InstalledSkin::LinkSkin(tev::test::SourceDir() + "/resources/skin", program.m_dir.Path() / "prog/Bitmaps");
    RegisterSkinnedControlClasses();
    SaveSampleBase.RepresentingFlags = kEpgRepresentDefault;
    NoStoreHost host;
    CZQEPG guide(&host);
    FillFortnight(guide, GuideBenchProgram::kNow);
    // Declared after the guide it shows, and so destroyed before it. The skin, the control classes
    // and the display flags are set up beforehand, ready for when the window is built.
    GridHost window(&guide);
    // Handles the messages left over from creating the window now, so that they do not wait until
    // the timed part.
    PumpWindowMessages();
    CEPGProgrammDlg* panel = window.panel.get();
    if (!panel || panel->ChannelCount() != kChannels) {
        state.SkipWithError("the grid did not show the channels");
        return;
    }
    // Plain pointers to programmes the guide owns, gathered beforehand so that the reference
    // spends no time on lookups. Only day 0 is taken, the day FillDay lays out below.
    std::vector<const TZQEvent*> events;
    for (int c = 0; c < kChannels; ++c)
        if (const EventListChannel* channel = guide.FindChannel(0, c))
            for (const auto& entry : channel->events)
                events.push_back(entry->pEvent.get());
    // Taken from a programme box the grid has already laid out, so the reference measures text at
    // the width the grid uses. It stays 0 if there is no such box, which the column_width counter
    // would show.
    int columnWidth = 0;
    for (const SUB_ELEMENT& element : panel->Elements())
        if (element.nType == EPG_ELEMENT_PROGRAMME && element.pEvent) {
            columnWidth = element.rc.right - element.rc.left;
            break;
        }
    HWND grid = panel->Grid()->GetSafeHwnd();
    double ours = 1e9, theirs = 1e9;
    size_t boxes = 0;
    long measured = 0;
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn) {
            // The device context is fetched and released outside both timed stretches, so the
            // reference pays for measuring alone.
            HDC dc = ::GetDC(grid);
            double t0 = ThreadSeconds();
            measured = 0;
            for (const TZQEvent* event : events)
                measured += panel->MeasureProgramItem(dc, event, columnWidth);
            theirs = std::min(theirs, ThreadSeconds() - t0);
            ::ReleaseDC(grid, dc);
            t0 = ThreadSeconds();
            panel->FillDay(0);
            ours = std::min(ours, ThreadSeconds() - t0);
            // Counts the elements that carry a programme after the last fill; set against the
            // events counter, it shows whether the grid made a box for each measured programme.
            boxes = 0;
            for (const SUB_ELEMENT& element : panel->Elements())
                boxes += element.pEvent ? 1 : 0;
        }
    state.counters["vs_measuring"] = theirs > 0 ? ours / theirs : 0;
    state.counters["limit"] = 1.5;
    state.counters["events"] = double(events.size());
    state.counters["boxes"] = double(boxes);
    state.counters["column_width"] = columnWidth;
    // Keeps the sum in use, so the compiler cannot treat the measuring results as unneeded.
    benchmark::DoNotOptimize(measured);
}
BENCHMARK(BM_FillDayAgainstMeasuring)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
