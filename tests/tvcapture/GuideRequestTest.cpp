// The programme-guide requests of the digital tuner: the section arithmetic
// of a request, the walk over the services marked for the guide, and the
// deletion of the stored guide files.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/InstallationFiles.h"
#include "listeners/TvRecorderServices.h"
#include "shell/SaveSampleBase.h"
#include "tests/support/TestSupport.h"
#include "tests/support/BdaTunerFixture.h"
#include "tests/support/PushedStreamFilters.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/EventWorker.h"
#include "tvcapture/GuideSectionCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A schedule section header: number, last number, segment's last, last table id.
std::vector<uint8_t> EitSection(int number, int last, int segmentLast, int lastTableId, size_t length = 18)
{
    // Only the header bytes that fit are written, so a length of 13 keeps the segment's last
    // section in byte 12 but has no last table id. The table id byte is 0x50 for every section
    // made here.
    std::vector<uint8_t> s(length, 0);
    s[0] = 0x50;
    if (length > 6)
        s[6] = uint8_t(number);
    if (length > 7)
        s[7] = uint8_t(last);
    if (length > 12)
        s[12] = uint8_t(segmentLast);
    if (length > 13)
        s[13] = uint8_t(lastTableId);
    return s;
}

TEST(GuideSectionCount, TableIdsOfTheStartSection)
{
    struct Row {
        bool schedule;
        int start, base, last, remaining, section;
    };
    // One table id holds 256 sections, counted from 0x50 for the true rows and from 0x60 for the
    // false ones. 600 is 2 * 256 + 88, which gives 0x52 at section 88; 256 is the first value past
    // a full table and gives 0x61 at section 0.
    for (const Row& r : {Row{true, 0, 0x50, 0x50, 0, 0}, Row{false, 40, 0x60, 0x60, 0, 40},
                         Row{true, 600, 0x50, 0x52, 2, 88}, Row{false, 256, 0x60, 0x61, 1, 0}}) {
        const GuideTableIds ids = GuideTableIdsFor(r.schedule, r.start);
        EXPECT_EQ(ids.baseTableId, r.base) << r.start;
        EXPECT_EQ(ids.lastTableId, r.last) << r.start;
        EXPECT_EQ(ids.remainingTableIds, r.remaining) << r.start;
        EXPECT_EQ(ids.startSection, r.section) << r.start;
    }
}

TEST(GuideSectionCount, ExpectedSectionsSegmentsAndTheWrap)
{
    CGuideSectionCount count;
    // Last section 13 lies in the segment 8 to 15, so 16 sections are expected rather than 14.
    count.Start(13, 0x50);
    EXPECT_EQ(count.Expected(), 16);
    EXPECT_FALSE(count.Marked(15));
    EXPECT_TRUE(count.Marked(16)) << "past the expected ones counts as received";
    EXPECT_TRUE(count.Marked(255));

    CGuideSectionCount segments;
    segments.Start(31, 0x50);
    bool another = false;
    // Section 16 opens the segment 16 to 23 but names 17 as its last one. Sections 18 to 23 will
    // not be sent and are marked at once, or the request would wait for them. Section 17 exists
    // and stays open, as does 24 in the next segment.
    auto first = EitSection(16, 31, 17, 0x50);
    ASSERT_TRUE(segments.Take(first.data(), first.size(), &another));
    for (int s = 18; s <= 23; ++s)
        EXPECT_TRUE(segments.Marked(s)) << s;
    EXPECT_FALSE(segments.Marked(17));
    EXPECT_FALSE(segments.Marked(24));
    EXPECT_EQ(segments.Remaining(), 32 - 1 - 6);
    EXPECT_EQ(segments.Received(), 8);

    // The first section again: the stream went round, a repeat is not counted twice.
    auto again = EitSection(16, 31, 17, 0x50);
    EXPECT_FALSE(segments.Take(again.data(), again.size(), &another));
    // After the wrap section 17 is still new, so it is taken and its last table id 0x51 replaces
    // 0x50. The same section once more is refused.
    auto next = EitSection(17, 31, 17, 0x51);
    EXPECT_TRUE(segments.Take(next.data(), next.size(), &another));
    EXPECT_TRUE(another) << "sections after it are still missing";
    EXPECT_EQ(segments.LastTableId(), 0x51);
    EXPECT_FALSE(segments.Take(next.data(), next.size(), &another)) << "known once wrapped";
}

TEST(GuideSectionCount, ShortSectionsAreSkippedAndAllReceivedIsAHundred)
{
    CGuideSectionCount count;
    count.Start(7, 0x52);
    // Thirteen bytes end at index 12. The whole section is refused, not just its last table id, so
    // count and percentage stay as they were.
    auto cut = EitSection(0, 7, 7, 0x50, 13);
    bool another = false;
    EXPECT_FALSE(count.Take(cut.data(), cut.size(), &another)) << "byte 13 is past its end";
    EXPECT_EQ(count.Remaining(), 8);
    EXPECT_EQ(count.LastTableId(), 0x52) << "the request's own until a section tells";
    EXPECT_EQ(count.Percent(), 0);
    for (int n = 0; n < 8; ++n) {
        auto s = EitSection(n, 7, 7, 0x50);
        EXPECT_TRUE(count.Take(s.data(), s.size(), &another)) << n;
    }
    EXPECT_EQ(count.Percent(), 100);
}

// A tuner with a hand-made channel list: transponders at 474000 and 482000, carrying services 10
// to 12 and 20 to 22. The middle service of each is left unmarked, so four remain for the guide.
class GuideRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the tuner is made, so that the guide files deleted by these tests lie in
        // the temporary folder and not in the user's own.
        tev::test::IsolateUserFolders(m_dir.Path());
        m_tuner = new CBDACaptureCtrl("guide", nullptr, nullptr);
        // The test holds this reference until TearDown gives it back with Release; the tuner is
        // not deleted directly.
        m_tuner->AddRef();
        for (int t = 0; t < 2; ++t) {
            auto transponder = std::make_unique<DVB_STREAM_INFO>();
            transponder->tuning[TUNE_FREQUENCY] = 474000 + 8000 * t;
            for (int s = 0; s < 3; ++s) {
                auto program = std::make_unique<DVB_PROGRAM>();
                program->serviceId = 10 * (t + 1) + s;
                program->name = "S" + std::to_string(program->serviceId);
                program->flags = (s != 1) ? DVB_PROGRAM_MARKED : 0;
                transponder->programs.push_back(std::move(program));
            }
            m_tuner->transponders.push_back(std::move(transponder));
        }
    }
    void TearDown() override { m_tuner->Release(); }

    tev::test::TempDir m_dir;
    CBDACaptureCtrl* m_tuner = nullptr;
};

// Both calls of the walk return 1 when they have selected a service, and the next one stops
// returning it after the last. The count of marked services is available before the walk has
// begun.
TEST_F(GuideRequestTest, TheWalkGoesOverTheMarkedServicesInListOrder)
{
    EXPECT_EQ(m_tuner->SetNextEpgInfoChannel(), 0) << "without a first one";
    EXPECT_EQ(m_tuner->GetEpgInfoChannelPosition(), 0);
    EXPECT_EQ(m_tuner->GetEpgInfoChannelCount(), 4);
    ASSERT_EQ(m_tuner->SetFirstEpgInfoChannel(), 1);
    std::vector<std::string> names{m_tuner->GetEpgInfoChannelName()};
    // A step also takes over the tuning of the service's transponder. The unmarked S11 and S21 are
    // passed over, and S22 leaves 482000 as the current frequency.
    while (m_tuner->SetNextEpgInfoChannel() == 1)
        names.push_back(m_tuner->GetEpgInfoChannelName());
    EXPECT_EQ(names, (std::vector<std::string>{"S10", "S12", "S20", "S22"}));
    EXPECT_EQ(m_tuner->currentTuning[TUNE_FREQUENCY], 482000) << "tuned with the last one";
    EXPECT_TRUE(m_tuner->StopEventThread()) << "no worker runs";
}

// EPGtemp with or without a number goes, and so does EPGChannelTable.ini; another EPG name or a
// further suffix stays. EPGtemp99.ini goes although no service has the id 99, so the channel list
// does not limit the deletion.
TEST_F(GuideRequestTest, ClearingRemovesOnlyTheGuideFiles)
{
    const std::filesystem::path folder = GetEpgDataFolder(kEpgUserDataFolder);
    std::filesystem::create_directories(folder);
    for (const char* name : {"EPGtemp10.ini", "EPGtemp99.ini", "EPGtemp.ini", "EPGChannelTable.ini", "EPGkeep.ini",
                             "notes.txt", "EPGtemp10.ini.bak"})
        std::ofstream(folder / name) << "x";
    m_tuner->ClearEPGInfo(true);
    EXPECT_TRUE(std::filesystem::exists(folder / "EPGtemp10.ini")) << "nothing without a current channel";
    ASSERT_EQ(m_tuner->SetFirstEpgInfoChannel(), 1);
    m_tuner->ClearEPGInfo(true);
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        left.push_back(item.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"EPGkeep.ini", "EPGtemp10.ini.bak", "notes.txt"}));
}

// A request on the fixture broadcast whose first transponder carries the
// schedule of "Rete Uno" that the script wrote: its events are saved exactly.
// A schedule written by make_si.py into a stream of null packets (each of its
// eight sections four times), pushed whole through the demultiplexer into
// the sections filter before the guide reads it: one section a step until
// the table came round, then every step takes what the count still lacks;
// nothing is taken from a stream with nothing in it.
TEST(GuideSectionReceiving, StepsTakeTheQueuedSectionsIntoExactlyTheBroadcastEvents)
{
    tev::test::TempDir dir;
    const std::string file = dir / "schedule.ts";
    {
        std::vector<char> nullPackets(320 * 188, char(0xFF));
        // 0x1F together with the 0xFF left in byte 2 gives the null packet's PID 0x1FFF; 0x47 is
        // the sync byte and 0x10 means payload only.
        for (size_t at = 0; at < nullPackets.size(); at += 188)
            nullPackets[at] = 0x47, nullPackets[at + 1] = 0x1F, nullPackets[at + 3] = 0x10;
        std::ofstream(file, std::ios::binary).write(nullPackets.data(), std::streamsize(nullPackets.size()));
    }
    // The script changes the file in place and prints the events it wrote, one to a line. That
    // output is what the collected events are compared with at the end.
    const auto written = tev::test::RunPythonScript("support/make_si.py",
                                                    {"schedule", file, "7", "101", "1", "2026-03-01", "0x60"});
    ASSERT_EQ(written.exitCode, 0) << written.output;

    tev::test::PushedSectionsGraph graph;
    ASSERT_TRUE(graph.Data());
    // In event tables the table id extension is the service id, so only sections of service 7
    // pass. The remaining conditions stay off because the filter is zeroed.
    MPEG2_FILTER filter{};
    filter.fSpecifyTableIdExtension = TRUE;
    filter.TableIdExtension = 7;
    const auto stream = graph.Data()->GetStreamOfSections(0x12, 0x60, &filter);
    ASSERT_TRUE(stream);
    std::vector<uint8_t> buffer(kSectionBufferBytes);
    ASSERT_TRUE(stream->SupplyDataBuffer(buffer.data(), DWORD(buffer.size())));
    const std::vector<BYTE> bytes = tev::test::ReadBytes(file);
    ASSERT_EQ(graph.Send(bytes.data(), LONG(bytes.size())), S_OK);

    CGuideSectionCount count;
    // This 7 is the last section number and makes eight expected sections; the 7 given to
    // PrepareRequest below is the service id.
    count.Start(7, 0x60);
    CProgramAssociationTable table;
    int firstSection = 0;
    const std::time_t midnight = 1772323200; // 2026-03-01 00:00 UTC
    table.PrepareRequest(7, CTimeSpan(24 * 3600), CTime(midnight), &firstSection);
    std::vector<int> taken;
    // Ends with the first step that takes nothing, or after 40 steps. The check for an empty list
    // has to come first, because back() needs an element.
    for (int step = 0; step < 40 && (taken.empty() || taken.back() > 0); ++step)
        taken.push_back(ReceiveEitSections(*stream, buffer, count, table));
    // Eight steps of one section and the closing 0 make at least nine entries, and begin() + 8
    // below relies on them.
    ASSERT_GE(taken.size(), 9u);
    EXPECT_EQ(std::vector<int>(taken.begin(), taken.begin() + 8), std::vector<int>(8, 1));
    EXPECT_EQ(taken.back(), 0);
    EXPECT_EQ(count.Percent(), 100);

    std::ostringstream events;
    table.SortEvents();
    for (const auto& event : table.Events())
        events << event->start.GetTime() << " " << event->start.GetTime() + event->duration << " " << event->title
               << "\n";
    EXPECT_EQ(events.str(), written.output);
}

using GuideBroadcastTest = tev::test::BdaTunerFixture;

// Follows one request through collection, the saved file and the handing over of stored events,
// then starts another one four days ahead. The parts build on each other: the hand-over needs the
// file that the collection has saved.
TEST_F(GuideBroadcastTest, ARequestReachesAHundredAndSavesExactlyTheBroadcastEvents)
{
    // Works on a copy, because the script writes into 474000.ts and the broadcast belongs to the
    // whole fixture. copy_file throws when a target exists, so the folder must not hold these
    // files yet.
    const std::filesystem::path folder = Root("guide-broadcast");
    std::filesystem::create_directories(folder);
    for (const auto& item : std::filesystem::directory_iterator(s_broadcast->Folder()))
        std::filesystem::copy_file(item.path(), folder / item.path().filename());
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    // The fixture's services announce no schedule of their own: their events come in table 0x60.
    const auto written = tev::test::RunPythonScript(
        "support/make_si.py", {"schedule", (folder / "474000.ts").string(), "1", "101", "1", day, "0x60"});
    ASSERT_EQ(written.exitCode, 0) << written.output;

    Open(DVB_NETWORK_T, DVB_NETWORK_T, folder.string());
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);
    // Cuts the time back to 00:00 UTC, matching the UTC day given to the script: 1772366400 %
    // 86400 is 43200, which leaves 1772323200.
    const CTime midnight(now - (now % 86400));
    // A transponder without a schedule: the request ends at once.
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Canale Dieci"), false), S_OK);
    EXPECT_FALSE(controller->RequestEPGInfo(0, midnight));
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);
    ASSERT_TRUE(controller->RequestEPGInfo(0, midnight));
    EXPECT_TRUE(controller->IsCollectingEPG());
    EXPECT_EQ(controller->EPGTableId(), 0x60);
    EXPECT_EQ(controller->EPGSectionCount().Expected(), 8);
    int percent = 0;
    bool complete = false;
    // Half-way through, the events read so far are read again from the first
    // one, also while the recorder's own worker runs beside the collection.
    auto titles = [this] {
        // GetNextEvent goes on from where the last call stopped, so reading everything a second
        // time needs SetFirstEvent before it. A new TZQEvent for each round keeps the previous
        // event's fields from staying behind.
        std::vector<std::string> read;
        for (TZQEvent event; controller->GetNextEvent(&event); event = TZQEvent())
            read.push_back(event.Text(1));
        return read;
    };
    std::vector<std::string> readFirst, readAgain;
    bool workerRan = false;
    // Each step moves the simulated clock by 40 ms, so a request that never completes fails after
    // 24 simulated seconds instead of hanging.
    for (int step = 0; step < 600 && !complete; ++step) {
        devices.AdvanceMs(40);
        complete = controller->GetEPGRequestState(&percent);
        if (!complete && readFirst.empty()) {
            readFirst = titles();
            if (!readFirst.empty()) {
                // The test does not advance the clock between the two readings, so both must give
                // the same titles. The worker is stopped before the next step, and the collection
                // goes on without it.
                workerRan = controller->StartEventThread();
                controller->SetFirstEvent();
                readAgain = titles();
                controller->StopEventThread();
            }
        }
    }
    ASSERT_TRUE(complete) << percent;
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(workerRan);
    EXPECT_FALSE(readFirst.empty());
    EXPECT_EQ(readAgain, readFirst);

    const std::string saved = GetEpgDataFolder(kEpgUserDataFolder) + "/EPGtemp1.ini";
    const auto read = tev::test::RunPythonScript("tvcapture/event_file.py", {"events", saved});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    auto sorted = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(read.output), sorted(written.output));
    // Also rules out that the outputs agreed only because both were empty.
    EXPECT_EQ(sorted(read.output).size(), 16u);
    // The same events as a decoder of its own finds them in the broadcast.
    const tev::test::CommandResult dump = tev::test::RunCommand(
        {tev::test::BinaryDir() + "/tests/support/si_dump", (folder / "474000.ts").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    const std::string json = (folder / "si_dump.json").string();
    tev::test::WriteFileText(json, dump.output);
    const auto decoded = tev::test::RunPythonScript("tvcapture/si_dump_json.py", {"events", json, "1"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    EXPECT_EQ(sorted(read.output), sorted(decoded.output));

    // Stored and fresh, the events go to the recorder's event list instead of a new request.
    struct EventList final : IServiceEventSink {
        std::vector<int> services;
        bool AddServiceEvent(std::unique_ptr<TZQEvent>, int serviceId) override
        {
            services.push_back(serviceId);
            return true;
        }
    };
    // Static, so that the lambda below can name it without a capture.
    static EventList events;
    TvRecorderServices& recorder = GetTvRecorderServices();
    recorder.GetRecorderEventList = []() -> IServiceEventSink* { return &events; };
    EXPECT_FALSE(controller->HasStoredEvents()) << "no recorder window";
    EXPECT_TRUE(events.services.empty());
    recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(uintptr_t(1)); };
    // RequestEPGInfo also returns true when it serves the request from the file. The sixteen
    // entries for service 1 are the sixteen saved events, and the section count still stands as
    // the finished collection left it.
    ASSERT_TRUE(controller->RequestEPGInfo(0, midnight));
    EXPECT_EQ(events.services, std::vector<int>(16, 1));
    EXPECT_EQ(controller->EPGSectionCount().Expected(), 8) << "no new request";
    std::filesystem::remove(saved);
    EXPECT_FALSE(controller->HasStoredEvents()) << "nothing stored";
    // The recorder services are shared, so hooks left in place would keep sending stored events to
    // this list in later tests.
    recorder.GetRecorderWindow = nullptr;
    recorder.GetRecorderEventList = nullptr;

    // Four days ahead the start section lies in table id 0x61, but the sections
    // announce 0x60 as the last one: the next round reads 0x60 again, not 0x61.
    ASSERT_TRUE(controller->RequestEPGInfo(0, midnight + CTimeSpan(4 * 86400)));
    std::set<int> tableIds{controller->EPGTableId()};
    complete = false;
    for (int step = 0; step < 600 && !complete; ++step) {
        devices.AdvanceMs(40);
        complete = controller->GetEPGRequestState(&percent);
        tableIds.insert(controller->EPGTableId());
    }
    ASSERT_TRUE(complete) << percent;
    EXPECT_EQ(tableIds, std::set<int>{0x60});
}

// The guide dialog's worker and the preview a request outside collection hands back.
class GuideWorkerTest : public GuideBroadcastTest {
protected:
    // Leaves Rete Uno selected and the guide dialog reported as open. The shared flags are saved
    // before a test can change them.
    void SetUp() override
    {
        GuideBroadcastTest::SetUp();
        m_flags = SaveSampleBase.VidRecFlags;
        GetTvRecorderServices().IsEpgDialogWindowOpen = [] { return true; };
        Open(DVB_NETWORK_T, DVB_NETWORK_T);
        UseFixtureFrequencies();
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        Scan();
        ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);
    }
    void TearDown() override
    {
        GetTvRecorderServices().IsEpgDialogWindowOpen = nullptr;
        SaveSampleBase.VidRecFlags = m_flags;
        GuideBroadcastTest::TearDown();
    }

    int32_t m_flags = 0;
};

// The worker's mode depends on who starts it. Under the same recorder flags, a request and the
// walk ask for the schedule alone while the dialog is open, whereas StartEventThread asks for the
// schedule and the time.
TEST_F(GuideWorkerTest, TheGuidesWorkerCollectsTheScheduleOnlyAndTheRecordersTakesItsFlags)
{
    // The recorder asks for the broadcast time and the schedule.
    SaveSampleBase.VidRecFlags = 0x600;
    ASSERT_TRUE(controller->RequestEPGInfo(0, CTime::GetCurrentTime()));
    EXPECT_FALSE(controller->IsCollectingEPG()) << "the dialog's schedule comes from the worker";
    EXPECT_EQ(controller->EventWorkerMode(), EVENT_WORKER_SCHEDULED);
    // Mode 0 differs from -1: ending the request clears what the worker has to do, while -1 stands
    // for no worker at all.
    controller->EndEPGRequest();
    EXPECT_EQ(controller->EventWorkerMode(), 0) << "ended by clearing its mode";

    for (const auto& transponder : controller->transponders)
        for (const auto& program : transponder->programs)
            if (program->name == "Rete Uno")
                program->flags |= DVB_PROGRAM_MARKED;
    ASSERT_EQ(controller->SetFirstEpgInfoChannel(), 1);
    EXPECT_EQ(controller->EventWorkerMode(), EVENT_WORKER_SCHEDULED) << "the walk's";
    ASSERT_TRUE(controller->StartEventThread());
    EXPECT_EQ(controller->EventWorkerMode(), EVENT_WORKER_SCHEDULED | EVENT_WORKER_TIME) << "the recorder's";
}

// A null list leaves the worker as it was. A real one ends it, after which the mode is -1 and
// StopEventThread still reports success.
TEST_F(GuideWorkerTest, HandingOverTheStoredEventsEndsTheWorkerOutsideTheCollection)
{
    struct NoEvents final : IServiceEventSink {
        bool AddServiceEvent(std::unique_ptr<TZQEvent>, int) override { return true; }
    } sink;
    ASSERT_TRUE(controller->StartEventThread());
    ASSERT_NE(controller->EventWorkerMode(), -1);
    controller->TransferEvents(nullptr);
    EXPECT_NE(controller->EventWorkerMode(), -1) << "no list, nothing done";
    controller->TransferEvents(&sink);
    EXPECT_EQ(controller->EventWorkerMode(), -1);
    EXPECT_TRUE(controller->StopEventThread());
}

TEST_F(GuideWorkerTest, CollectionRunsThePreviewWithoutItsWriterAndAnEndedRequestGivesItBack)
{
    ASSERT_EQ(controller->EventWorkerMode(), -1);
    static bool dialogOpen;
    GetTvRecorderServices().IsEpgDialogWindowOpen = [] { return dialogOpen; };
    struct Case {
        int32_t vidRecFlags;
        bool dialogOpen;
        uint32_t previewFlags;
    };
    // Only 0x400 together with an open dialog keeps BDA_PREVIEW_NEEDS_CHANNEL; with either one
    // missing, EndEPGRequest changes the preview to flags 1.
    for (const Case& c : {Case{0x400, true, BDA_PREVIEW_NEEDS_CHANNEL}, Case{0x400, false, 1}, Case{0, true, 1}}) {
        SaveSampleBase.VidRecFlags = c.vidRecFlags;
        dialogOpen = c.dialogOpen;
        // Takes the previous case's preview down, so that each case starts from
        // BDA_PREVIEW_NEEDS_CHANNEL and not from the flags the last one ended with.
        controller->StopGraph();
        controller->StopPreview();
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        controller->EndEPGRequest();
        EXPECT_EQ(controller->PreviewFlags(), c.previewFlags) << c.vidRecFlags << " " << c.dialogOpen;
        EXPECT_TRUE(controller->GraphBuilt());
        EXPECT_FALSE(controller->IsCollectingEPG());
    }

    // Collection runs the preview without its writer; a request that ends
    // while the guide dialog is open gives the writer back.
    SaveSampleBase.VidRecFlags = 0;
    dialogOpen = false;
    // A false result does not end the collection: the controller stays in it, with the preview
    // changed, until EndEPGRequest is called.
    EXPECT_FALSE(controller->RequestEPGInfo(0, CTime::GetCurrentTime())) << "no schedule on this transponder";
    EXPECT_TRUE(controller->IsCollectingEPG());
    EXPECT_EQ(controller->PreviewFlags(), BDA_PREVIEW_NEEDS_CHANNEL);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    dialogOpen = true;
    controller->EndEPGRequest();
    EXPECT_FALSE(controller->IsCollectingEPG());
    EXPECT_EQ(controller->PreviewFlags(), 1u);
}

} // namespace

// What tests/support/make_si.py writes into a transponder comes back through
// the controller: the present and following events by the programme-guide
// worker, the broadcast time and the network table by the section reader.
TEST_F(GuideBroadcastTest, PresentAndFollowingEventsTheTimeAndTheNetworkComeFromTheTransponder)
{
    const std::filesystem::path folder = Root("guide-present");
    std::filesystem::create_directories(folder);
    for (const auto& item : std::filesystem::directory_iterator(s_broadcast->Folder()))
        std::filesystem::copy_file(item.path(), folder / item.path().filename());
    const std::string ts = (folder / "474000.ts").string();
    // One value serves the events and the time table, so both can be compared to the second. The
    // events start 600 seconds earlier, so the present one has already begun.
    const int64_t now = std::time(nullptr);
    // The fixture's services announce no schedule of their own: now and next come in table 0x4F.
    const auto written = tev::test::RunPythonScript(
        "support/make_si.py", {"present", ts, "1", "101", "1", std::to_string(now - 600), "0x4F"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    ASSERT_EQ(tev::test::RunPythonScript("support/make_si.py", {"tot", ts, std::to_string(now)}).exitCode, 0);
    ASSERT_EQ(tev::test::RunPythonScript("support/make_si.py", {"nit", ts, "8916", "Rete di prova"}).exitCode, 0);

    Open(DVB_NETWORK_T, DVB_NETWORK_T, folder.string());
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);

    std::vector<BYTE> table;
    CProgramAssociationTable tot;
    // PID 0x14 with table 0x73 is the time offset table, PID 0x10 with 0x40 the network table. The
    // byte buffer is reused, but each table gets a parser of its own.
    ASSERT_GT(controller->ReadTable(&table, 0x14, 0x73, 5000), 0);
    ASSERT_EQ(tot.ParseSections(table.data(), int(table.size())), 1);
    CTime broadcast;
    ASSERT_TRUE(tot.GetTotTime(&broadcast));
    EXPECT_EQ(broadcast.GetTime(), now);
    CProgramAssociationTable network;
    ASSERT_GT(controller->ReadTable(&table, 0x10, 0x40, 5000), 0);
    EXPECT_EQ(network.ParseSections(table.data(), int(table.size())), 1);

    ASSERT_TRUE(controller->StartEventThread());
    // The condition moves the simulated clock itself, 40 ms at each check; a plain wait would
    // leave that clock standing.
    ASSERT_TRUE(tev::test::WaitUntil([&] {
        devices.AdvanceMs(40);
        return controller->IsCurrentEventComplete();
    }));
    std::string events;
    // Not sorted, unlike the saved schedule: the events must also come in the order the script
    // printed them.
    for (TZQEvent event; controller->GetNextCurrentEvent(&event); event = TZQEvent())
        events += std::to_string(event.tStart.GetTime()) + " " + std::to_string(event.tEnd.GetTime()) + " " +
                  event.Text(2) + "\n";
    EXPECT_EQ(events, written.output);
}
