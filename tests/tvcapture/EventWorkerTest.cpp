/*
 * Runs the event worker thread on hand-built DVB sections and checks the events, saved files,
 * broadcast times and clock settings it produces. A fake section source hands out what was queued
 * per PID and table id and records each stream request. The fixture starts the worker on that
 * source and moves a manual user clock in 100 ms steps until a condition holds. The worker runs on
 * a real thread beside the test, so the source locks its queues and each clock step also sleeps
 * briefly.
 */
#include "DvbSectionBuilder.h"
#include "GuideFolderTest.h"
#include "platform/user/Timer.h"
#include "tvcapture/EventWorker.h"
#include "tvcapture/ServiceInformation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <thread>

using namespace dvbsi;

namespace {

// Sections queued per PID and table id, handed out one per supplied buffer.
class QueuedSections : public IMpeg2Data {
public:
    struct Opened {
        WORD pid;
        BYTE tableId;
        int extension; // -1 without a filter
    };
    void Queue(WORD pid, BYTE tableId, const Bytes& section)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // An empty section is a valid entry here: it stands for a failed read when its turn comes.
        m_queued[{pid, tableId}].push_back(section);
    }
    std::vector<Opened> OpenedStreams() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Returns a copy, so a test can walk the list while the worker opens further streams.
        return m_opened;
    }
    // True also when nothing was ever queued. It tells that the sections were taken, not that the
    // worker has finished with them, so tests step on before they look at results.
    bool Drained() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& [key, queue] : m_queued)
            if (!queue.empty())
                return false;
        return true;
    }
    std::unique_ptr<IMpeg2SectionStream> GetStreamOfSections(WORD pid, BYTE tableId,
                                                             const MPEG2_FILTER* filter) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The extension counts only if the filter says it is specified; -1 cannot collide with a
        // real 16-bit extension.
        m_opened.push_back({pid, tableId, filter && filter->fSpecifyTableIdExtension ? filter->TableIdExtension : -1});
        return std::make_unique<Stream>(*this, std::make_pair(pid, tableId));
    }

private:
    using Key = std::pair<WORD, BYTE>;
    // Holds no sections itself but looks into the owner's queue at each call, so a section queued
    // after the stream was opened is still delivered. Two streams with the same key take from the
    // same queue.
    class Stream : public IMpeg2SectionStream {
    public:
        Stream(QueuedSections& owner, Key key) : m_owner(owner), m_key(key) {}
        bool SupplyDataBuffer(BYTE* data, DWORD size) override
        {
            // Keeps just the pointer; the bytes are written later, in TakeFilledBuffer, so the
            // buffer has to stay valid until then.
            m_data = data;
            m_size = size;
            return true;
        }
        bool TakeFilledBuffer(LONG* result) override
        {
            std::lock_guard<std::mutex> hold(m_owner.m_lock);
            auto& queue = m_owner.m_queued[m_key];
            // Without a supplied buffer the section stays in the queue for a later call.
            if (!m_data || queue.empty())
                return false;
            const Bytes s = queue.front();
            queue.pop_front();
            if (s.empty()) { // a read that failed
                *result = -1;
                // A failed read uses up the buffer as a good one does: a new one must be supplied
                // before the next section comes out.
                m_data = nullptr;
                return true;
            }
            // A section longer than the buffer is cut to its size, and the result is the number of
            // bytes copied.
            std::copy(s.begin(), s.begin() + std::min<size_t>(s.size(), m_size), m_data);
            *result = LONG(std::min<size_t>(s.size(), m_size));
            m_data = nullptr;
            return true;
        }

    private:
        QueuedSections& m_owner;
        Key m_key;
        BYTE* m_data = nullptr;
        DWORD m_size = 0;
    };

    mutable std::mutex m_lock;
    std::map<Key, std::deque<Bytes>> m_queued;
    std::vector<Opened> m_opened;
};

// Global because the clock setter is a free function without an object to write to; cleared before
// each test and each looped case.
std::vector<int64_t> g_clockSettings;
bool RecordClockSetting(int64_t utc)
{
    g_clockSettings.push_back(utc);
    return true;
}

class EventWorkerTest : public GuideFolderTest {
protected:
    void SetUp() override
    {
        GuideFolderTest::SetUp();
        // In milliseconds: twenty steps of 100 make the two seconds that a test below counts on.
        UseManualUserClock(1000);
        g_clockSettings.clear();
        SetSystemClockSetter(RecordClockSetting);
        channel.serviceId = 28106;
        // With 1 the tests see requests for tables 0x4E and 0x50; those that set it to 0 get 0x4F
        // and 0x60 instead.
        channel.extra1 = 1;
    }
    void TearDown() override
    {
        // Empty if the test ended the worker itself, since EndTempEventThread clears the pointer.
        // The worker ends first, while the recording setter, the manual clock and the base
        // fixture's setup are still in place.
        if (guard) {
            EXPECT_TRUE(EndTempEventThread(guard, 60000));
        }
        SetSystemClockSetter(nullptr);
        UseRealUserClock();
        GuideFolderTest::TearDown();
    }
    void Start(int flags)
    {
        // A guard refuses a missing source or a missing channel. A throwaway one is used, so the
        // guard under test sees just the valid call.
        CEventWorkerThreadGuard probe(0);
        ASSERT_FALSE(probe.SetProgram(nullptr, &channel));
        ASSERT_FALSE(probe.SetProgram(sections, nullptr));
        guard = std::make_shared<CEventWorkerThreadGuard>(flags);
        ASSERT_TRUE(guard->SetProgram(sections, &channel));
        ASSERT_TRUE(StartTempEventThread(guard));
    }
    // Steps the user clock by polls until the condition holds (the ceiling
    // only keeps a broken worker from hanging the run).
    template <class Condition>
    bool StepUntil(Condition done, int maxSteps = 2000)
    {
        // The default of 2000 steps is 200 seconds on the user clock but roughly four seconds of
        // real sleeping.
        for (int i = 0; i < maxSteps; ++i) {
            // Checked before the clock moves, so a condition that already holds costs no time.
            if (done())
                return true;
            AdvanceUserClock(100);
            // Real time for the worker thread to notice the new clock value; without it the clock
            // could run past a time-out before the worker had read anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool Opened(BYTE tableId) const
    {
        for (const auto& o : sections->OpenedStreams())
            if (o.tableId == tableId)
                return true;
        return false;
    }

    std::shared_ptr<QueuedSections> sections = std::make_shared<QueuedSections>();
    std::shared_ptr<CEventWorkerThreadGuard> guard;
    DVB_PROGRAM channel;
};

} // namespace

TEST_F(EventWorkerTest, PresentAndFollowingCompleteAfterTwoBuffersEvenWithARepeat)
{
    // The numbers after the service are section, last section and last section of the segment: the
    // present event is section 0 of 0 to 1, the following one section 1.
    const Bytes present = Eit(0x4E, 28106, 0, 1, 1, {{1, kNow - 600, 1800, ShortEvent("Ora", "in onda")}});
    const Bytes following = Eit(0x4E, 28106, 1, 1, 1, {{2, kNow + 1200, 3600, ShortEvent("Dopo", "")}});
    for (bool repeat : {false, true}) {
        // A new source per pass, so that exactly one opened stream can be expected each time.
        sections = std::make_shared<QueuedSections>();
        sections->Queue(0x12, 0x4E, present);
        sections->Queue(0x12, 0x4E, repeat ? present : following);
        Start(0);
        ASSERT_TRUE(StepUntil([&] { return guard->currentDone.load() == 1; })) << repeat;
        ASSERT_EQ(sections->OpenedStreams().size(), 1u);
        EXPECT_EQ(sections->OpenedStreams()[0].pid, 0x12);
        EXPECT_EQ(sections->OpenedStreams()[0].extension, 28106) << "filtered on the service";
        TZQEvent now, next, none;
        ASSERT_TRUE(guard->GetNextCurrentEvent(&now));
        EXPECT_EQ(now.Text(2), "Ora");
        EXPECT_EQ(now.Text(3), "in onda");
        EXPECT_EQ(now.tStart.GetTime(), kNow - 600);
        // In the repeat pass the same event arrived twice but is listed once, so there is no
        // second one to read.
        EXPECT_EQ(guard->GetNextCurrentEvent(&next), !repeat);
        EXPECT_FALSE(guard->GetNextCurrentEvent(&none));
        guard->SetFirstEvent();
        EXPECT_TRUE(guard->GetNextCurrentEvent(&none)) << "read again from the first";
        // The copy keeps the guard alive after the fixture's pointer is cleared, so its running
        // flag can still be read.
        auto kept = guard;
        EXPECT_TRUE(EndTempEventThread(guard, 60000));
        EXPECT_EQ(kept->bRunning.load(), 0) << "ended means the thread has ended";
        EXPECT_EQ(guard, nullptr);
    }
}

TEST_F(EventWorkerTest, TheScheduledStepSavesTheHourAndReportsItsProgress)
{
    sections->Queue(0x12, 0x4E, Eit(0x4E, 28106, 0, 0, 0, {{1, kNow, 600, ShortEvent("Ora", "")}}));
    Start(EVENT_WORKER_SCHEDULED);
    ASSERT_TRUE(StepUntil([&] { return Opened(0x50); }));
    int percent = -1;
    EXPECT_FALSE(guard->GetRequestState(&percent)) << "nothing received yet";
    EXPECT_EQ(percent, 0);
    // Segment 0 holds sections 0 and 1 of eight: the rest of the group counts as received.
    sections->Queue(0x12, 0x50, Eit(0x50, 28106, 0, 15, 1, {{10, kNow, 1800, ShortEvent("Primo", "")}}));
    // Taken from the queue is not yet counted, hence the second wait for the percentage.
    ASSERT_TRUE(StepUntil([&] { return sections->Drained(); }));
    ASSERT_TRUE(StepUntil([&] {
        guard->GetRequestState(&percent);
        return percent > 0;
    }));
    // Section 0 arrived and segment 0 ends at section 1, so 2 to 7 count as received: 1 + 6 = 7 of
    // 16, or 43.75, cut to 43.
    EXPECT_EQ(percent, 43) << "7 of 16";
    EXPECT_FALSE(guard->GetRequestState(&percent));
    for (BYTE s : {1, 8, 9}) {
        // Segment 1 ends at section 9, so 10 to 15 are covered as well and all 16 count.
        BYTE segmentLast = s < 8 ? 1 : 9;
        sections->Queue(0x12, 0x50, Eit(0x50, 28106, s, 15, segmentLast, {{unsigned(20 + s), kNow + 1800, 1800, {}}}));
    }
    ASSERT_TRUE(StepUntil([&] { return guard->scheduledDone.load() == 1; }));
    EXPECT_TRUE(guard->GetRequestState(&percent));
    EXPECT_EQ(percent, 100);
    // Starts at a value that is neither answer, to show that the call writes it.
    char fromFile = 5;
    EXPECT_EQ(guard->GetScheduledState(&fromFile), 1);
    EXPECT_EQ(fromFile, 0);
    auto read = tev::test::RunPythonScript("support/zq_archive.py", {"events", File(28106)});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("count\t4\n"), std::string::npos) << read.output;
    TZQEvent first;
    ASSERT_TRUE(guard->GetNextScheduledEvent(&first));
    EXPECT_EQ(first.Text(2), "Primo");
}

TEST_F(EventWorkerTest, AFreshEventFileStandsForBothSectionSteps)
{
    CProgramAssociationTable table;
    // Builds a file as an earlier request would have left it, with one event running at kNow and
    // one still to come.
    table.PrepareRequest(28106, CTimeSpan(3600), CTime(kNow), nullptr);
    const Bytes s = Eit(0x50, 28106, 0, 0, 0,
                        {{1, kNow - 600, 1800, ShortEvent("Ora", "")}, {2, kNow + 1200, 600, ShortEvent("Poi", "")}});
    ASSERT_EQ(table.AddEitSection(s.data(), int(s.size())), 1);
    ASSERT_TRUE(table.SaveTable(GetEpgDataFolder(kEpgUserDataFolder) + "EPGtemp28106.ini"));
    Start(EVENT_WORKER_SCHEDULED);
    ASSERT_TRUE(StepUntil([&] { return guard->scheduledDone.load() == 1; }));
    char fromFile = 0;
    EXPECT_EQ(guard->GetScheduledState(&fromFile), 1);
    EXPECT_EQ(fromFile, 1);
    EXPECT_TRUE(sections->OpenedStreams().empty()) << "no request went out";
    TZQEvent now;
    ASSERT_TRUE(guard->GetNextCurrentEvent(&now));
    EXPECT_EQ(now.Text(2), "Ora");
}

TEST_F(EventWorkerTest, AChannelWithoutScheduleFlagTakesTheOtherStreamsTables)
{
    channel.extra1 = 0;
    // In DVB, 0x4F and 0x60 carry present/following and schedule events of other transport
    // streams.
    sections->Queue(0x12, 0x4F, Eit(0x4F, 28106, 0, 0, 0, {{1, kNow - 60, 600, ShortEvent("Ora", "")}}));
    sections->Queue(0x12, 0x60, Eit(0x60, 28106, 0, 0, 0, {{2, kNow + 600, 600, ShortEvent("Poi", "")}}));
    Start(EVENT_WORKER_SCHEDULED);
    ASSERT_TRUE(StepUntil([&] { return guard->scheduledDone.load() == 1; }, 4000));
    EXPECT_FALSE(Opened(0x4E));
    EXPECT_FALSE(Opened(0x50));
    TZQEvent now, later;
    ASSERT_TRUE(guard->GetNextCurrentEvent(&now));
    EXPECT_EQ(now.Text(2), "Ora");
    ASSERT_TRUE(guard->GetNextScheduledEvent(&later));
    EXPECT_EQ(later.Text(2), "Poi");
    auto read = tev::test::RunPythonScript("support/zq_archive.py", {"events", File(28106)});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Just the scheduled event is saved; the one from 0x4F is not in the file.
    EXPECT_NE(read.output.find("count\t1\n"), std::string::npos) << read.output;
}

TEST_F(EventWorkerTest, AStepWithoutSectionsEndsByTimeOutWithAnEmptyFile)
{
    Start(EVENT_WORKER_SCHEDULED);
    ASSERT_TRUE(StepUntil([&] { return guard->scheduledDone.load() == 1; }, 4000));
    TZQEvent none;
    EXPECT_FALSE(guard->GetNextCurrentEvent(&none));
    auto read = tev::test::RunPythonScript("support/zq_archive.py", {"events", File(28106)});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // The file is written even with no events, so the script can read it and finds a count of
    // zero.
    EXPECT_NE(read.output.find("count\t0\n"), std::string::npos) << read.output;
}

TEST_F(EventWorkerTest, OnlyAConfirmedBroadcastTimeNearTheClockSetsIt)
{
    // Two times agree if they differ by about as much as the clock moved between them: 30 and 31
    // do, 30 and 90 do not. The last pair agrees but is an hour away from the clock.
    struct Case {
        const char* what;
        std::vector<int64_t> tots; // one a second
        bool set;
    } cases[] = {
        {"one time alone", {kNow + 30}, false},
        {"two that agree", {kNow + 30, kNow + 31}, true},
        {"two that disagree", {kNow + 30, kNow + 90}, false},
        {"a jump of an hour", {kNow + 3600, kNow + 3601}, false},
    };
    for (const Case& c : cases) {
        g_clockSettings.clear();
        // Opened looks at all requests of a source, so an old one would satisfy the wait below at
        // once.
        sections = std::make_shared<QueuedSections>();
        channel.extra1 = 0;
        Start(EVENT_WORKER_TIME | EVENT_WORKER_SET_CLOCK);
        ASSERT_TRUE(StepUntil([&] { return Opened(0x73); }, 4000)) << c.what;
        for (int64_t tot : c.tots) {
            sections->Queue(0x14, 0x73, Tot(tot));
            ASSERT_TRUE(StepUntil([&] { return sections->Drained(); })) << c.what;
            // Moves the clock by the second that separates agreeing times.
            AdvanceUserClock(1000);
        }
        CTime broadcast;
        ASSERT_TRUE(StepUntil([&] { return guard->GetBroadcastTime(&broadcast); })) << c.what;
        // Only a lower bound, as the clock was stepped on after the last time was queued.
        EXPECT_GE(broadcast.GetTime(), c.tots.back()) << c.what;
        // The step goes on waiting for a confirming time until its time-out.
        StepUntil([&] { return !g_clockSettings.empty(); }, 250);
        // Where no setting is expected, the wait above ran its full 250 steps, 25 seconds of user
        // clock.
        EXPECT_EQ(!g_clockSettings.empty(), c.set) << c.what;
        EXPECT_EQ(guard->ClockWasSet(), c.set) << c.what;
        if (c.set) {
            EXPECT_EQ(g_clockSettings[0], c.tots.back());
        }
        EXPECT_TRUE(EndTempEventThread(guard, 60000));
    }
}

TEST_F(EventWorkerTest, ClearingTheTimeFlagStopsTheTimeStep)
{
    channel.extra1 = 0;
    Start(EVENT_WORKER_TIME | EVENT_WORKER_SET_CLOCK);
    ASSERT_TRUE(StepUntil([&] { return Opened(0x73); }, 4000));
    // Cleared only after the 0x73 request, so a step already under way is stopped, not one yet to
    // begin.
    guard->requestFlags &= ~EVENT_WORKER_TIME;
    for (int64_t tot : {kNow, kNow + 1})
        sections->Queue(0x14, 0x73, Tot(tot));
    // The condition never holds; this just lets five seconds pass on the user clock.
    StepUntil([] { return false; }, 50);
    EXPECT_FALSE(sections->Drained()) << "the stopped step reads no more";
    EXPECT_TRUE(g_clockSettings.empty());
    CTime broadcast;
    EXPECT_FALSE(guard->GetBroadcastTime(&broadcast)) << "no time was received";
    // Ending one step does not end the worker thread.
    EXPECT_TRUE(guard->bRunning.load());
}

TEST_F(EventWorkerTest, AFailedReadLeavesTheStepToItsTimeOut)
{
    // The empty section makes the source report a failed read.
    sections->Queue(0x12, 0x4E, {});
    Start(0);
    ASSERT_TRUE(StepUntil([&] { return sections->Drained(); }));
    StepUntil([] { return false; }, 20);
    EXPECT_EQ(guard->currentDone.load(), 0) << "two seconds after the failure";
    // The step still counts as done once its time-out has passed.
    EXPECT_TRUE(StepUntil([&] { return guard->currentDone.load() == 1; }, 4000));
}
