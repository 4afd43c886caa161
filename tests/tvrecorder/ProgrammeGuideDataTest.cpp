/*
 * Drives CZQEPG, which keeps guide events by day and channel, through inserting, saving, loading,
 * requesting and searching, with real day files on disk. The fixture registers a tuner double with
 * a real channel store, adds two channels, selects the first and only then builds the guide on a
 * host that hands out the store and, where a test sets it, a request interface. Events enter
 * through InsertEvent, through a saved section table or from a request, and Titles reads them back
 * by channel key. The wall clock decides which date is day 0, so some tests move it and then
 * insert or restart.
 */
#include "DvbSectionBuilder.h"
#include "GuideFolderTest.h"
#include "IdleTuner.h"
#include "platform/profile/Profile.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvcapture/ServiceInformation.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The digital tuner as the guide sees it: channels found by service id.
class GuideTuner : public IdleTuner, public IServiceChannelLookup {
public:
    // An id missing from the map gives null; the guide has to refuse an event for such a service,
    // as the test with service 999 expects.
    CHANNEL_LIST_ENTRY* FindChannelEntryByServiceId(int serviceId) override
    {
        auto it = byService.find(serviceId);
        return it == byService.end() ? nullptr : it->second;
    }
    std::map<int, CHANNEL_LIST_ENTRY*> byService;
};

// A request whose progress the test sets.
class SteppedRequest : public CEPGInterface {
public:
    bool RequestEPGInfo(int firstTime, CTime end) override
    {
        requested = firstTime;
        requestEnd = end;
        return true;
    }
    // Counting the polls lets a test see that a timer tick really reached the request. No test
    // sets complete, so here a request ends by stalling and not by reporting success.
    bool GetEPGRequestState(int* p) override
    {
        ++polls;
        *p = percent;
        return complete;
    }
    // Hands out the pending events front first and returns false once none are left, which tells
    // the caller to stop asking.
    bool GetNextEvent(TZQEvent* event) override
    {
        if (pending.empty())
            return false;
        *event = pending.front();
        pending.erase(pending.begin());
        return true;
    }
    void EndEPGRequest() override { ++ended; }
    // Only counts the call. Events reach the guide from this double through GetNextEvent, so a
    // title seen after a request came from pending.
    void TransferEvents(IServiceEventSink* sink) override
    {
        ++transfers;
        (void)sink;
    }
    int percent = 0, polls = 0, ended = 0, transfers = 0, requested = 0;
    bool complete = false;
    CTime requestEnd;
    std::vector<TZQEvent> pending;
};

class Host : public IGuideHost {
public:
    CChannelListStore* ChannelStore() override { return &store; }
    // Null until a test sets guide; StartRequest then has nothing to ask and must return false.
    CEPGInterface* GuideInterface() override { return guide; }
    bool GuideDialogHidden() override { return hidden; }
    bool hidden = false;
    CChannelListStore store{""}; // no channel map file
    CEPGInterface* guide = nullptr;
};

class ProgrammeGuideDataTest : public GuideFolderTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and each step below needs the one before: the device is
        // the parent of both channels, and the channels must be in the store before one can be
        // selected or mapped to a service id.
        GuideFolderTest::SetUp();
        TSettings settings;
        std::strcpy(settings.videoDriver, "DVB-T");
        ASSERT_EQ(host.store.RegisterDevice(&tuner, &settings), S_OK);
        device = host.store.GetCurrentDevice();
        rai1 = Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, device);
        rai2 = Add(CHANNEL_ENTRY_CHANNEL, "Rai 2", 0x10001, device);
        tuner.byService = {{3401, rai1}, {3402, rai2}};
        // Makes rai1 the current channel, which HasCurrentChannelEvents and GetCurrentOrNextEvent
        // work on.
        ASSERT_EQ(host.store.SelectChannel(rai1, true), S_OK);
        guide = std::make_unique<CZQEPG>(&host);
    }
    void TearDown() override
    {
        // The guide is destroyed before the base fixture is torn down and while the host it points
        // to still exists.
        guide.reset();
        GuideFolderTest::TearDown();
    }
    CHANNEL_LIST_ENTRY* Add(int32_t type, const char* name, int32_t number, CHANNEL_LIST_ENTRY* parent)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = type;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        // The store takes the entry over, so the rest of the function works with the pointer
        // AddEntry returns and no longer with the local one.
        CHANNEL_LIST_ENTRY* held = host.store.AddEntry(entry, host.store.GetDeviceOf(parent), false);
        if (parent)
            host.store.LinkChild(parent, nullptr, held);
        return held;
    }
    // Local calendar times of the test's days (29 March is day 0).
    static CTime Local(int day, int hour, int minute = 0) { return CTime(2026, 3, day, hour, minute, 0); }
    // Text(2) is the title; the day file writes it as the titc chunk. The other texts stay empty
    // unless a test fills them.
    static std::unique_ptr<EventListEntry> Entry(CTime start, CTime end, const char* title, uint32_t flags = 0)
    {
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = start;
        entry->pEvent->tEnd = end;
        entry->pEvent->Text(2) = title;
        entry->pEvent->dwFlags = flags;
        return entry;
    }
    // Returns whether the guide took the event. The channel defaults to rai1, and the sort key of
    // -1 leaves the channel without a place of its own in the sort order.
    bool Insert(CTime start, CTime end, const char* title, uint32_t flags = 0, CHANNEL_LIST_ENTRY* channel = nullptr)
    {
        auto entry = Entry(start, end, title, flags);
        channel = channel ? channel : rai1;
        return guide->InsertEvent(channel->name, host.store.GetChannelId(channel), entry, -1);
    }
    // Day index and titles of a channel, day by day.
    std::string Titles(CHANNEL_LIST_ENTRY* channel = nullptr) const
    {
        // Matches by channel key and not by name. A day that lacks the channel is left out, while
        // a channel without events still prints, as in "0:;".
        const int key = host.store.GetChannelId(channel ? channel : rai1);
        std::ostringstream out;
        for (const auto& day : guide->Days())
            for (const auto& c : day->channels)
                if (c->nChannelKey == key) {
                    out << day->nDay << ":";
                    // The space goes before each title, so an event with an empty title shows as a
                    // lone space: "Tg2" followed by an untitled event gives "0: Tg2 ;".
                    for (const auto& e : c->events)
                        out << " " << e->pEvent->Text(2);
                    out << ";";
                }
        return out.str();
    }
    std::string DayFileText(int nDay) const
    {
        // A separate Python reader decodes the file, so a mistake made alike in the guide's writer
        // and loader would still show. When the script fails, its output takes the place of the
        // text and appears in the failed comparison.
        auto r = tev::test::RunPythonScript("tvrecorder/read_day_file.py", {guide->DayFilePath(nDay)});
        return r.exitCode == 0 ? r.output : "error: " + r.output;
    }
    // A restart: a new manager loads the day files under the wall clock's "today".
    void Restart()
    {
        // The old manager is gone before the new one is built, so what the new one holds can only
        // come from the files. Unsaved events are lost here, hence the SaveAll before each call.
        guide.reset();
        guide = std::make_unique<CZQEPG>(&host);
        ASSERT_TRUE(guide->Initialize());
        // Initialize loads on another thread. The wait is bounded at 60000 sleeps of a
        // millisecond, at least one minute, so a loader that hangs fails the test instead of
        // blocking it.
        for (int i = 0; i < 60000 && guide->LoaderRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(guide->LoaderRunning());
        guide->StopLoader(); // joins the ended thread
    }

    Host host;
    GuideTuner tuner;
    CHANNEL_LIST_ENTRY *device = nullptr, *rai1 = nullptr, *rai2 = nullptr;
    // Declared after host and tuner, so it is also destroyed before them if TearDown has not
    // released it.
    std::unique_ptr<CZQEPG> guide;
};

} // namespace

// A guide day runs from five in the morning to five the next, and days 0 to 13 are kept. An event
// from 4:00 to 6:00 on the 29th begins before day 0 but reaches into it and is filed there; 11
// April is day 13 and is taken, 12 April at 5:00 would be day 14 and is refused.
TEST_F(ProgrammeGuideDataTest, EventsAreFiledUnderTheFirstGuideDayTheyTouch)
{
    struct Case {
        const char* title;
        CTime start, end;
        bool taken;
    } cases[] = {
        {"ended before five", Local(29, 3), Local(29, 4, 59), false},
        {"four to six", Local(29, 4), Local(29, 6), true},
        {"late evening", Local(29, 23), Local(30, 1), true},
        {"next morning", Local(30, 5), Local(30, 6), true},
        {"day thirteen", CTime(2026, 4, 11, 20, 0, 0), CTime(2026, 4, 11, 21, 0, 0), true},
        {"day fourteen", CTime(2026, 4, 12, 5, 0, 0), CTime(2026, 4, 12, 6, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Insert(c.start, c.end, c.title), c.taken) << c.title;
    EXPECT_EQ(Titles(), "0: four to six late evening;1: next morning;13: day thirteen;");
    // The lower limit includes five itself: an end at 5:00 is taken, while the end at 4:59 above
    // was not. It goes to rai2 because on rai1 it would overlap "four to six".
    EXPECT_TRUE(Insert(Local(29, 4), Local(29, 5), "ending at five", 0, rai2));
    // The days move on with the clock, and back with it.
    UseManualWallClock(Local(30, 5).GetTime());
    EXPECT_FALSE(Insert(Local(30, 3), Local(30, 4, 59), "ended before five, a day on"));
    // With the clock on 30 March, 12 April has become day 13, so the time slot refused above now
    // fits.
    EXPECT_TRUE(Insert(CTime(2026, 4, 12, 5, 0, 0), CTime(2026, 4, 12, 6, 0, 0), "day fourteen, a day on"));
    UseManualWallClock(kNow);
    // Back on 29 March the same date is day 14 again, which shows that the limit is worked out
    // from the clock at each insertion.
    EXPECT_FALSE(Insert(CTime(2026, 4, 12, 7, 0, 0), CTime(2026, 4, 12, 8, 0, 0), "day fourteen again"));
    auto orphan = Entry(Local(29, 8), Local(29, 9), "x");
    EXPECT_FALSE(guide->InsertEvent("Rai 1", 0, orphan, -1)) << "no channel key";
    EXPECT_FALSE(guide->InsertEvent("", host.store.GetChannelId(rai1), orphan, -1)) << "no name";
}

// Shows who gives way on an overlap: a fixed event removes what it overlaps, a plain one replaces
// plain events but is refused where it meets a fixed one.
TEST_F(ProgrammeGuideDataTest, AFixedEventWinsOverlapsAndEventsStayInStartOrder)
{
    ASSERT_TRUE(Insert(Local(29, 20), Local(29, 21), "news"));
    ASSERT_TRUE(Insert(Local(29, 18), Local(29, 19), "early"));
    // It touches both neighbours, ending and starting on their hours, and all three stay: sharing
    // an end point is no overlap.
    ASSERT_TRUE(Insert(Local(29, 19), Local(29, 20), "middle"));
    EXPECT_EQ(Titles(), "0: early middle news;");
    // 18:30 to 19:30 cuts into "early" (18:00 to 19:00) and "middle" (19:00 to 20:00) but not into
    // "news", which starts at 20:00.
    ASSERT_TRUE(Insert(Local(29, 18, 30), Local(29, 19, 30), "fixed", EVENT_FLAG_FIXED));
    EXPECT_EQ(Titles(), "0: fixed news;") << "both overlapped events go";
    EXPECT_FALSE(Insert(Local(29, 19), Local(29, 19, 15), "over the fixed"));
    // Neither event is fixed, so the newcomer wins, though it is shorter than the one it removes.
    EXPECT_TRUE(Insert(Local(29, 20), Local(29, 20, 30), "replaces news"));
    EXPECT_EQ(Titles(), "0: fixed replaces news;");
    EXPECT_TRUE(guide->HasFixedEvents() == false) << "only loaded events set the flag";

    // Channels of a sort key go behind the largest key below theirs.
    for (int key : {5, 2, 9}) {
        auto entry = Entry(Local(29, 8), Local(29, 9), "x");
        // The key serves as channel key and sort key at once. The name is the same each time, yet
        // three channels result, because the key tells channels apart. Key 2 arrives after 5 and
        // goes behind the -1 of rai1, ahead of 5.
        ASSERT_TRUE(guide->InsertEvent("sorted", key, entry, key));
    }
    std::string keys;
    for (const auto& channel : guide->FindDay(0)->channels)
        keys += std::to_string(channel->nSortKey) + ",";
    EXPECT_EQ(keys, "-1,2,5,9,") << "the appended channel has the smallest key";
}

// Follows a broadcast section along its whole path: parsed into the table, saved to a file, read
// by GetEvents and filed under the channel that the tuner's map gives for service 3402.
TEST_F(ProgrammeGuideDataTest, StoredEventsReachTheirChannelsThroughTheTuner)
{
    CProgramAssociationTable table;
    table.PrepareRequest(3402, CTimeSpan(3600), CTime(kNow), nullptr);
    const int64_t start = Local(29, 21).GetTime();
    // The second event follows the first by 1800 seconds and has no descriptors, so it arrives
    // without a title but is still stored.
    dvbsi::Bytes s = dvbsi::Eit(0x50, 3402, 0, 0, 0,
                                {{1, start, 1800, dvbsi::ShortEvent("Tg2", "")}, {2, start + 1800, 1800, {}}});
    ASSERT_EQ(table.AddEitSection(s.data(), int(s.size())), 1);
    ASSERT_TRUE(table.SaveTable(File(3402)));
    ASSERT_EQ(CProgramAssociationTable::GetEvents(guide.get(), -1), 1);
    EXPECT_EQ(Titles(rai2), "0: Tg2 ;");
    EXPECT_FALSE(guide->AddServiceEvent(std::make_unique<TZQEvent>(), 999)) << "an unknown service";
}

TEST_F(ProgrammeGuideDataTest, DayFilesReadBackAndComeBackAfterARestart)
{
    auto entry = Entry(Local(29, 21), Local(29, 22), "Film");
    entry->pEvent->Text(1) = "Rai";
    entry->pEvent->Text(13) = "Attori";
    entry->pEvent->nValue1 = 7;
    entry->pEvent->nValue3 = 8;
    entry->pEvent->nValue4 = 9;
    // The picture path has a buffer of fixed size, so the copy is bounded and ends in a zero even
    // when the text is too long.
    std::snprintf(entry->pEvent->szFile, sizeof entry->pEvent->szFile, "%s", "/pictures/film.jpg");
    ASSERT_TRUE(guide->InsertEvent("Rai 1", host.store.GetChannelId(rai1), entry, -1));
    ASSERT_TRUE(Insert(Local(30, 7), Local(30, 8), "Mattina", EVENT_FLAG_FIXED));
    ASSERT_TRUE(Insert(Local(29, 22), Local(29, 23), "Notte", 0, rai2));
    ASSERT_TRUE(guide->SaveAll());
    char expected[512];
    // The thirteen numbers ending an event line are text sizes with the closing zero counted: an
    // empty text is 1, "Film" 5, "Rai" 4 and "Attori" 7. The title comes first, Text(1) fifth and
    // Text(13) last, so the order in the file is not the order of the indices. Only texts that are
    // not empty get a line.
    std::snprintf(expected, sizeof expected,
                  "channel %u Rai 1\nevent %lld %lld 0 /pictures/film.jpg 5,1,1,1,4,1,1,1,1,1,1,1,7\n"
                  "text titc Film\ntext canc Rai\ntext actc Attori\nchannel %u Rai 2\n"
                  "event %lld %lld 0 - 6,1,1,1,1,1,1,1,1,1,1,1,1\ntext titc Notte\n",
                  unsigned(host.store.GetChannelId(rai1)), (long long)Local(29, 21).GetTime(),
                  (long long)Local(29, 22).GetTime(), unsigned(host.store.GetChannelId(rai2)),
                  (long long)Local(29, 22).GetTime(), (long long)Local(29, 23).GetTime());
    EXPECT_EQ(DayFileText(0), expected);
    // Files are named by calendar date and not by day index, which lets a later run with another
    // day 0 find the right ones.
    EXPECT_TRUE(fs::exists(fs::path(epg) / "20260329.epg"));
    EXPECT_TRUE(fs::exists(fs::path(epg) / "20260330.epg"));

    Restart();
    EXPECT_EQ(Titles(), "0: Film;1: Mattina;");
    EXPECT_EQ(Titles(rai2), "0: Notte;");
    // Comes from the fixed "Mattina", now that it was read from a file; inserting it would not
    // have set the flag.
    EXPECT_TRUE(guide->HasFixedEvents());
    const EventListEntry* film = guide->FindDay(0)->channels.front()->events.front().get();
    EXPECT_EQ(film->pEvent->Text(13), "Attori");
    EXPECT_EQ(film->pEvent->nValue1, 7);
    EXPECT_EQ(film->pEvent->nValue3, 8);
    EXPECT_EQ(film->pEvent->nValue4, 9);
    EXPECT_STREQ(film->pEvent->szFile, "/pictures/film.jpg");

    // At two in the night the guide's day is still the day before.
    UseManualWallClock(CTime(2026, 3, 30, 2, 0, 0).GetTime());
    Restart();
    EXPECT_EQ(Titles(), "0: Film;1: Mattina;");
}

// Loading removes the file of a day that is over, along with its pictures, but only those that
// really lie in the Pictures folder.
TEST_F(ProgrammeGuideDataTest, PastDayFilesGoWithTheirPicturesOnly)
{
    const fs::path pictures = fs::path(epg) / "Pictures";
    fs::create_directories(pictures);
    tev::test::TempDir elsewhere;
    const std::string inside = (pictures / "film.jpg").string(), outside = elsewhere / "keep.jpg";
    tev::test::WriteFileText(inside, "jpeg");
    tev::test::WriteFileText(outside, "jpeg");
    // As text this path begins with the Pictures folder, but the ".." leads out of it. Comparing
    // only the beginning of the path would delete a file that is not a picture.
    const std::string traversing = (pictures / ".." / "EPGtemp1.ini").string();
    tev::test::WriteFileText(traversing, "x");
    const char* named[] = {inside.c_str(), outside.c_str(), traversing.c_str()};
    int hour = 18;
    for (const char* file : named) {
        auto entry = Entry(Local(29, hour), Local(29, hour + 1), "con immagine");
        // Each event gets an hour of its own, from 18:00 on; at the same hour they would replace
        // one another and only the last path would be saved.
        ++hour;
        std::snprintf(entry->pEvent->szFile, sizeof entry->pEvent->szFile, "%s", file);
        ASSERT_TRUE(guide->InsertEvent("Rai 1", host.store.GetChannelId(rai1), entry, -1));
    }
    ASSERT_TRUE(Insert(Local(30, 7), Local(30, 8), "domani"));
    ASSERT_TRUE(guide->SaveAll());

    // At noon on the 30th the 29th is past, and "domani", filed under day 1, comes back as day 0.
    UseManualWallClock(CTime(2026, 3, 30, 12, 0, 0).GetTime());
    Restart();
    EXPECT_FALSE(fs::exists(fs::path(epg) / "20260329.epg"));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(traversing));
    EXPECT_EQ(Titles(), "0: domani;");
}

TEST_F(ProgrammeGuideDataTest, ADamagedDayFileEndsTheLoad)
{
    ASSERT_TRUE(Insert(Local(29, 21), Local(29, 22), "Film"));
    ASSERT_TRUE(guide->SaveAll());
    const std::string path = guide->DayFilePath(0);
    std::string bytes = tev::test::ReadFileText(path);
    // The title chunk claims one byte more than the record gives it.
    size_t title = bytes.find("titc");
    ASSERT_NE(title, std::string::npos);
    // Skips the four letters of the tag to reach the first byte of the chunk's size.
    bytes[title + 4] += 1;
    tev::test::WriteFileText(path, bytes);
    guide.reset();
    guide = std::make_unique<CZQEPG>(&host);
    // Called directly, without Initialize, so no loader thread runs and the result can be checked
    // at once.
    EXPECT_FALSE(guide->LoadDayFile(path, 0));
    EXPECT_EQ(Titles(), "0:;") << "the channel read before the damage stays, without the event";
    // A file cut off after 40 bytes has to fail as well, and not be taken as a shorter but
    // complete one.
    tev::test::WriteFileText(path, bytes.substr(0, 40));
    EXPECT_FALSE(guide->LoadDayFile(path, 0));
}

TEST_F(ProgrammeGuideDataTest, AStalledRequestEndsAfter164TicksWithoutProgress)
{
    SteppedRequest request;
    host.guide = &request;
    // Timers follow this clock, so the ticks come when the test moves it and not as real time
    // passes.
    UseManualUserClock(1000);
    ASSERT_TRUE(guide->StartRequest(1, 2));
    EXPECT_EQ(request.requested, 97200);
    EXPECT_EQ(request.requestEnd.GetTime(), CTime(2026, 3, 31, 0, 0, 0).GetTime()) << "local midnight";
    EXPECT_EQ(guide->StatusText(), "Lettura dati in corso");
    EXPECT_FALSE(guide->StartRequest(1, 2)) << "one request at a time";
    auto tick = [&] {
        const int before = request.polls;
        // The clock moves by 300 ms, then messages are dispatched until the request has been
        // polled once more. The round limit keeps a timer that no longer fires from hanging the
        // test.
        AdvanceUserClock(300);
        MSG msg;
        for (int i = 0; i < 1000 && request.polls == before; ++i)
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
    };
    for (int i = 0; i < 40; ++i)
        tick();
    // One poll per tick; the exact counts further down rely on this.
    EXPECT_EQ(request.polls, 40);
    EXPECT_TRUE(guide->RequestActive());
    request.percent = 5; // progress sets the count back
    tick();
    EXPECT_EQ(guide->StallCount(), 0);
    // Left with the interface when the request ends: finishing collects it.
    TZQEvent late;
    late.tStart = Local(29, 22);
    late.tEnd = Local(29, 23);
    late.Text(2) = "Tardi";
    request.pending = {late};
    request.percent = 0;
    int ticks = 0;
    // The first tick sees 5 become 0 and resets the count, the next 164 raise it to 164, and one
    // more finds it there and ends the request: 166 in all. The limit of 400 only stops a request
    // that would not end.
    while (guide->RequestActive() && ticks < 400) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 1 + 164 + 1) << "the fall back to 0 is a change too; then the tick that finds 164 ends it";
    EXPECT_EQ(request.ended, 2) << "once for the stall, once finishing";
    EXPECT_EQ(request.transfers, 1);
    EXPECT_EQ(Titles(), "0: Tardi;");
    // The test has not called SaveAll, so the file can only come from the guide finishing the
    // request.
    EXPECT_TRUE(fs::exists(guide->DayFilePath(0))) << "the finished request is saved";
    UseRealUserClock();

    TZQEvent pending;
    pending.tStart = Local(29, 20);
    pending.tEnd = Local(29, 21);
    pending.Text(2) = "Sera";
    request.pending = {pending};
    host.hidden = true;
    // The call still returns true, so the result alone does not tell whether anything was
    // collected; the event waits with the interface, as the size below shows.
    EXPECT_TRUE(guide->CollectEvents()) << "a hidden guide dialog takes nothing";
    EXPECT_EQ(request.pending.size(), 1u);
    host.hidden = false;
    EXPECT_TRUE(guide->CollectEvents());
    EXPECT_EQ(Titles(), "0: Sera Tardi;");
    // Also drops the pointer to request, a local of this test, while the guide lives on until
    // TearDown.
    host.guide = nullptr;
    EXPECT_FALSE(guide->StartRequest(1, 2)) << "no capture controller";
}

TEST_F(ProgrammeGuideDataTest, QueriesFindTheCurrentChannelsEventsAndSearchHits)
{
    ASSERT_TRUE(Insert(Local(29, 11), Local(29, 12, 30), "Mezzogiorno"));
    ASSERT_TRUE(Insert(Local(29, 12, 30), Local(29, 14), "Pomeriggio", EVENT_FLAG_TIP));
    ASSERT_TRUE(Insert(Local(29, 12), Local(29, 13), "Altro", 0, rai2));
    // The index does not follow insertions by itself here; it is built once the events are in, and
    // the lookups by position read it.
    guide->RebuildChannelIndex();
    EXPECT_EQ(guide->GetIndexedChannelKey(0), host.store.GetChannelId(rai1));
    // Two channels are indexed at 0 and 1, so position 2 is past the end and gives 0, which is no
    // valid channel key.
    EXPECT_EQ(guide->GetIndexedChannelKey(2), 0);
    EXPECT_TRUE(guide->HasCurrentChannelEvents());
    EXPECT_EQ(guide->GetCurrentOrNextEvent(guide->FindDay(0), 0)->pEvent->Text(2), "Mezzogiorno") << "12:00 now";
    // From 12:00 to 14:00 "Mezzogiorno" covers 30 minutes and "Pomeriggio" 90, so the longer
    // overlap wins over the earlier start.
    EXPECT_EQ(guide->FindBestOverlap(0, Local(29, 12), Local(29, 14))->pEvent->Text(2), "Pomeriggio");

    struct Case {
        int flags;
        const char* text;
        const char* hits;
    } cases[] = {
        {GuideSearch::TEXT, "GIORNO", "Mezzogiorno "},
        {GuideSearch::TEXT, "", "Mezzogiorno Pomeriggio Altro "},
        {GuideSearch::TIPS, "", "Pomeriggio "},
        {GuideSearch::WINDOW, "", "Pomeriggio Altro "},
    };
    // Each search sets the window 12:30 to 13:00, but only the WINDOW flag applies it: the empty
    // text, which matches everything, still finds "Mezzogiorno". With the flag that event drops
    // out, since it ends exactly when the window opens.
    for (const Case& c : cases) {
        std::string hits;
        GuideSearch search;
        search.flags = c.flags;
        search.text = c.text;
        search.windowStart = Local(29, 12, 30);
        search.windowEnd = Local(29, 13);
        search.hit = [&hits](EventListEntry* e, int) { hits += e->pEvent->Text(2) + " "; };
        guide->Search(search);
        EXPECT_EQ(hits, c.hits) << c.flags << " " << c.text;
    }
}

// The search lowers both sides letter by letter, whatever their bytes: a
// letter that lowers to a longer or a shorter sequence, one outside the
// basic plane, and texts that are not well-formed UTF-8.
TEST_F(ProgrammeGuideDataTest, SearchingMatchesLettersWhateverTheirCaseAndEncoding)
{
    // The cases that miss matter as much as the hits: the second description ends at "ospiti", so
    // " in" finds nothing, an accent is not folded into its plain letter, and a lone E9 byte is
    // not taken for the two-byte form of the same letter.
    struct Case {
        const char* description;
        const char* text;
        bool hit;
    } cases[] = {
        {"Una puntata con OSPITI in studio", "ospiti in", true},
        {"Una puntata con ospiti", "OSPITI IN", false},
        {"È la storia di Città di Castello", "è la storia di città", true},
        {"È la storia", "e la storia", false},
        {"Temperatura di 300 \u212A", "300 k", true},       // the Kelvin sign lowers to a plain letter
        {"Lettera \u023A", "lettera \u2C65", true},         // two bytes lower to three
        {"\U0001F3AC Film della sera", "film della", true}, // a clapper board before the title
        {"Riga\xC2\x80"
         "FINE",
         "riga\xC2\x80"
         "fine",
         true},                             // the first letter of two bytes
        {"Caf\xE9 Italia", "italia", true}, // one byte of another code page
        {"Caf\xE9 Italia", "caf\xC3\xA9", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One hour per case, starting at 6:00, keeps the events from overlapping and removing each
        // other. The title is the case's number, by which the search below recognises it.
        auto entry = Entry(Local(29, 6 + int(i)), Local(29, 7 + int(i)), std::to_string(i).c_str());
        entry->pEvent->Text(EVENT_TEXT_DESCRIPTION) = cases[i].description;
        ASSERT_TRUE(guide->InsertEvent(rai1->name, host.store.GetChannelId(rai1), entry, -1));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        bool hit = false;
        GuideSearch search;
        search.flags = GuideSearch::TEXT;
        search.text = cases[i].text;
        // A search runs over all the stored events, and "italia" occurs in two descriptions, so
        // only a hit on the event of this very case counts.
        search.hit = [&](EventListEntry* e, int) { hit = hit || e->pEvent->Text(2) == std::to_string(i); };
        guide->Search(search);
        EXPECT_EQ(hit, cases[i].hit) << cases[i].description << " / " << cases[i].text;
    }
}

TEST_F(ProgrammeGuideDataTest, TheChannelTableGivesKeysOfItsOwnAndRemapsToStoreChannels)
{
    const std::string table = GetDeviceIniPath(kEpgSharedFolder);
    ASSERT_FALSE(table.empty());
    fs::create_directories(fs::path(table).parent_path());
    // Entry 1 has a name the store does not know, entry 2 is empty, and entry 3 ties three names
    // to one channel, of which "Rai 1" is in the store.
    tev::test::WriteFileText(table,
                             "[base]\nNumOfEntrys=3\n[Channel1]\ngistname=Rete Quattro\n"
                             "[Channel2]\n[Channel3]\ngistname=RAI UNO\ndvbname=Rai 1\nanalogname=Uno\n");
    guide->LoadChannelTable();
    int entry = 0;
    // The key is 0xFD000000 plus the number of the table entry. It is negative as an int, so both
    // sides are compared as unsigned.
    EXPECT_EQ(uint32_t(guide->MatchChannelName("rete quattro", &entry)), 0xFD000001u);
    EXPECT_EQ(entry, 1);
    // "uno" matches the analogname of entry 3 whatever its case; the dvbname of that entry leads
    // to rai1, and the store's id takes precedence over a table key.
    EXPECT_EQ(guide->MatchChannelName("uno", &entry), host.store.GetChannelId(rai1)) << "found in the store";
    // A name found nowhere gives the base with no entry number added, and the entry pointer may be
    // null.
    EXPECT_EQ(uint32_t(guide->MatchChannelName("Nessuno", nullptr)), 0xFD000000u);
    char name[256];
    EXPECT_TRUE(guide->GetChannelTableNameForSource(name, 0xFFFC, 3));
    EXPECT_STREQ(name, "Uno");
    EXPECT_FALSE(guide->GetChannelTableName(name, 2)) << "an empty entry is skipped";

    auto fromTable = Entry(Local(29, 20), Local(29, 21), "Sera");
    // Files the event under the table key of entry 3, as if the channel had not yet been found in
    // the store.
    ASSERT_TRUE(guide->InsertEvent("RAI UNO", int(0xFD000003), fromTable, -1));
    // Two channels the table does not know keep their keys, each its own.
    for (const auto& [channel, key] : {std::pair{"Sconosciuto A", 0x01000123}, {"Sconosciuto B", 0x01000124}}) {
        auto unknown = Entry(Local(29, 20), Local(29, 21), channel);
        ASSERT_TRUE(guide->InsertEvent(channel, key, unknown, -1));
    }
    guide->RebuildChannelIndex();
    // Key 0xFD000003 turns into the id of rai1. The two unknown channels must not end up on one
    // shared key, or their events, which fill the same hour, would push each other out.
    EXPECT_TRUE(guide->RemapChannelKeys());
    EXPECT_EQ(Titles(), "0: Sera;") << "the table's channel became the store's";
    std::vector<int> keys;
    for (const auto& channel : guide->FindDay(0)->channels)
        keys.push_back(channel->nChannelKey);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0x01000123), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0x01000124), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), int(kChannelTableKey)), 0);
}

// A week of schedule sections of a channel: parsed, stored, handed to the
// guide, saved in day files and back after a restart.
TEST_F(ProgrammeGuideDataTest, AWeekOfScheduleComesBackAfterARestart)
{
    CProgramAssociationTable table;
    const int64_t first = Local(29, 6).GetTime();
    // The request spans seven days from 6:00 on the 29th, so coverage is measured over all the
    // days filled below.
    table.PrepareRequest(3401, CTimeSpan(7 * 86400), CTime(first), nullptr);
    int sections = 0;
    for (int day = 0; day < 7; ++day) {
        std::vector<dvbsi::EitEvent> events;
        // Eight programmes of two hours run from 6:00 to 22:00, inside one guide day, so each pass
        // of the outer loop fills exactly one day. The ids run from 1 to 56.
        for (int slot = 0; slot < 8; ++slot) {
            const unsigned id = unsigned(day * 8 + slot + 1);
            events.push_back({id, first + day * 86400 + slot * 7200, 7200,
                              dvbsi::ShortEvent("Programma " + std::to_string(id), "")});
        }
        // Days 0 to 3 use table 0x50 with section numbers 0, 8, 16 and 24, days 4 to 6 use 0x51
        // with 0, 8 and 16. No pair occurs twice, so no section can pass for a repeat of another.
        const dvbsi::Bytes s = dvbsi::Eit(0x50 + day / 4, 3401, BYTE(day % 4 * 8), 31, BYTE(day % 4 * 8), events);
        sections += table.AddEitSection(s.data(), int(s.size()));
    }
    ASSERT_EQ(sections, 7);
    // 16 / 24 is 66.7 percent, and the fraction is cut off, not rounded up.
    EXPECT_EQ(table.CoveragePercent(), 66) << "16 of 24 hours each day";
    ASSERT_TRUE(table.SaveTable(File(3401)));
    CProgramAssociationTable::GetEvents(guide.get(), 3401);
    ASSERT_TRUE(guide->SaveAll());
    Restart();
    int days = 0, events = 0;
    for (const auto& day : guide->Days())
        for (const auto& channel : day->channels)
            if (channel->nChannelKey == host.store.GetChannelId(rai1) && !channel->events.empty()) {
                // Counts only days on which rai1 has events, so 7 days and 56 events together show
                // that nothing was lost or doubled on the way through the files.
                ++days;
                events += int(channel->events.size());
            }
    EXPECT_EQ(days, 7);
    EXPECT_EQ(events, 56);
    // The last slot of the last day has the id 6 * 8 + 7 + 1 = 56, which shows that day 6 came
    // back in start order.
    EXPECT_EQ(guide->FindDay(6)->channels.front()->events.back()->pEvent->Text(2), "Programma 56");
}
