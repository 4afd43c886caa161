/*
 * Runs a background thread that collects a service's current events, then on request its scheduled
 * events and the broadcast time, by polling section streams. TemporaryEventThreadProc drives the
 * steps in that order on a CEventWorkerThread, pausing between polls, and then idles until it is
 * stopped. Other threads reach the results through CEventWorkerThreadGuard, which hands out the
 * worker under its own lock and reads the results under the worker's. The program has to be set on
 * the guard before StartTempEventThread; EndTempEventThread requests the stop and waits for a
 * limited time.
 */
#include "tvcapture/EventWorker.h"

#include "core/Logger.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/ServiceInformation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr DWORD kPollMs = 100, kStepTimeoutMs = 20000;
// MPEG-2 limits a private section to 4096 bytes, so one buffer holds any whole section.
constexpr DWORD kBufferBytes = 4096;
constexpr WORD kEitPid = 0x12, kTotPid = 0x14;
// Two time offset sections confirm each other when their times and their
// arrival ticks differ by the same amount within this many seconds.
constexpr int64_t kTimeConfirmSeconds = 2;
// A broadcast time further than this from the clock is logged, not applied.
constexpr int64_t kLargestClockJump = 15 * 60;

// One pause between polls on the user clock: a stepped clock is moved on by
// the test, the worker only waits for it.
void PauseOnUserClock(const std::atomic<int>& stop) { WaitOnUserClock(kPollMs, stop); }

// State of one event table request. The stream fills buffer between SupplyDataBuffer and
// TakeFilledBuffer, and table gathers the events parsed from it.
struct SectionStep {
    const char* name;          // "Current" or "Scheduled"
    const char* startTickName; // the trace's name of the start tick
    MPEG2_FILTER filter;
    BYTE tableId = 0;
    std::unique_ptr<IMpeg2SectionStream> stream;
    std::array<BYTE, kBufferBytes> buffer{};
    std::array<bool, 256> received{};
    // Stays -1 until the first section tells how many to wait for. Both counters are atomic
    // because GetRequestState reads them from another thread without the worker's lock.
    std::atomic<int> expected{-1};
    std::atomic<int> remaining{0};
    DWORD startTick = 0;
    CProgramAssociationTable table;
};

} // namespace

class CEventWorkerThread {
public:
    CEventWorkerThread(DVB_PROGRAM program, std::shared_ptr<IMpeg2Data> sections, std::vector<DVB_PROGRAM> additional)
        : m_program(std::move(program)), m_additional(std::move(additional)), m_sections(std::move(sections)),
          m_serviceId(WORD(m_program.serviceId))
    {
        m_current.name = "Current";
        m_current.startTickName = "m_dwCurrentRequestStartTime";
        m_scheduled.name = "Scheduled";
        m_scheduled.startTickName = "m_dwScheduledRequestStartTime";
    }

    void StartCurrentEPGRequest();
    void UpdateCurrentEPGRequest();
    void StartScheduledEPGRequest();
    void UpdateScheduledEPGRequest();
    bool StartTimeSyncRequest();
    void UpdateTimeSyncRequest(bool setClock);
    void StopTimeSyncRequest();

    // These flags steer the loops of TemporaryEventThreadProc and are used on the worker thread
    // alone, so they need no lock.
    bool currentComplete = false, allProgramsDone = false, scheduledComplete = false, timeComplete = false;
    char scheduledFromFile = 0;

    // Read by the guard.
    mutable std::mutex lock;
    std::vector<TZQEvent> currentEvents;
    size_t nextCurrentEvent = 0;
    // Hands the scheduled table over: before it is set the table belongs to the worker thread,
    // afterwards the guard iterates it under the lock.
    bool scheduledPublished = false;
    CTime totTime;
    // Zero means that no broadcast time has arrived yet.
    DWORD receptionTick = 0;
    bool clockSet = false;
    SectionStep& Scheduled() { return m_scheduled; }
    SectionStep& Current() { return m_current; }
    WORD ServiceId() const { return m_serviceId; }

private:
    bool StartSectionStep(SectionStep& step, BYTE tableId);
    // One poll; true when the step is complete.
    bool UpdateSectionStep(SectionStep& step);
    void SyncSystemTime(CTime broadcast);

    DVB_PROGRAM m_program;
    std::vector<DVB_PROGRAM> m_additional;
    // At -1 the first scheduled request keeps the main program; later requests would take the
    // additional ones from index 0 on.
    int m_nextAdditional = -1;
    std::shared_ptr<IMpeg2Data> m_sections;
    WORD m_serviceId;
    SectionStep m_current, m_scheduled;

    std::unique_ptr<IMpeg2SectionStream> m_timeStream;
    std::array<BYTE, kBufferBytes> m_timeBuffer{};
    DWORD m_timeStartTick = 0;
    bool m_hasFirstTot = false;
    CTime m_firstTot;
    DWORD m_firstTotTick = 0;
};

// Prepares the table for one hour from now and asks for the first buffer. On failure the stream is
// left null, which is how UpdateSectionStep recognises a step that is not running.
bool CEventWorkerThread::StartSectionStep(SectionStep& step, BYTE tableId)
{
    step.filter = MPEG2_FILTER{};
    step.filter.bVersionNumber = 1;
    step.filter.wFilterSize = 124;
    step.filter.fSpecifyTableIdExtension = TRUE;
    // In event tables the table id extension is the service id, so the filter selects the sections
    // of this service.
    step.filter.TableIdExtension = m_serviceId;
    step.tableId = tableId;
    step.table.PrepareRequest(m_serviceId, CTimeSpan(3600), CTime::GetCurrentTime(), nullptr);
    step.expected = -1;
    step.remaining = 0;
    step.received.fill(false);
    step.startTick = GetUserClockTime();
    step.stream = m_sections ? m_sections->GetStreamOfSections(kEitPid, tableId, &step.filter) : nullptr;
    if (!step.stream)
        return false;
    step.buffer.fill(0);
    if (!step.stream->SupplyDataBuffer(step.buffer.data(), kBufferBytes)) {
        step.stream.reset();
        return false;
    }
    return true;
}

// Handles at most one buffer per call. True means the step is over, either because the expected
// sections were counted down or because nothing came in time; callers then use whatever the table
// holds.
bool CEventWorkerThread::UpdateSectionStep(SectionStep& step)
{
    if (!step.stream)
        return false; // without a stream only the stop ends the step
    const DWORD now = GetUserClockTime();
    LONG read = 0;
    if (!step.stream->TakeFilledBuffer(&read)) {
        // The unsigned difference stays right when the tick counter wraps. As startTick is renewed
        // with each buffer, the limit applies to the silence since the last one, not to the whole
        // step.
        if (now - step.startTick <= kStepTimeoutMs)
            return false;
        TracePrintf("!!!!!!!!!!!!!!!!!!! %s - timeout (timeGetTime (%d) - %s (%d) > 20000)\n", step.name, int(now),
                    step.startTickName, int(step.startTick));
        step.stream.reset();
        return true;
    }
    if (read < 0)
        return false; // no new buffer: the time-out ends the step
    const BYTE* s = step.buffer.data();
    const int length = std::min<int>(read, int(kBufferBytes));
    bool complete = false;
    // The fixed header takes 14 bytes, and bytes 6, 7 and 12 of it are read below.
    if (length < 14) {
        // Too short to be an event section: ask for the next.
        if (!step.stream->SupplyDataBuffer(step.buffer.data(), kBufferBytes))
            TracePrintf("SupplyDataBuffer FAILED\n");
        step.startTick = now;
        return false;
    }
    if (step.expected == -1) {
        int n = s[7];
        // Rounds the last section number up to whole groups of eight. A last number of 10 gives 10
        // - 2 + 8 = 16, so numbers 16 to 255 are marked as not awaited.
        int expected = n - n % 8 + 8;
        for (int i = expected; i < 256; ++i)
            step.received[size_t(i)] = true;
        step.expected = expected;
        step.remaining = expected;
    }
    if (step.remaining <= 0) {
        step.remaining = 0;
        complete = true;
    } else {
        // Byte 12 is the last section used in this group of eight, and the rest of the group will
        // not be sent. For a table with sections 0 and 1, eight are expected; the first to arrive
        // strikes off 2 to 7 and itself, leaving one.
        int segmentLast = s[12], groupEnd = (s[6] / 8) * 8 + 7;
        for (int i = segmentLast + 1; i <= groupEnd && i < 256; ++i) {
            if (!step.received[size_t(i)]) {
                step.received[size_t(i)] = true;
                --step.remaining;
            }
        }
        step.received[s[6]] = true;
        --step.remaining; // a repeated section counts again
        step.table.AddEitSection(s, length);
        if (step.remaining > 0) {
            // Another buffer is requested only after AddEitSection has finished with this one,
            // since the same memory is filled again.
            step.buffer.fill(0);
            if (!step.stream->SupplyDataBuffer(step.buffer.data(), kBufferBytes))
                TracePrintf("SupplyDataBuffer FAILED\n");
        } else {
            complete = true;
        }
    }
    step.startTick = now;
    if (complete)
        step.stream.reset();
    return complete;
}

void CEventWorkerThread::StartCurrentEPGRequest()
{
    currentComplete = false;
    // Such a service needs no stream: its events are fetched at once and the step is complete
    // before the first poll.
    if (CProgramAssociationTable::InformationAlwaysThere(m_serviceId)) {
        TracePrintf("Info always complete");
        std::vector<TZQEvent> events;
        CProgramAssociationTable::GetCurrentEvents(&events, m_serviceId);
        std::lock_guard<std::mutex> hold(lock);
        currentEvents = std::move(events);
        currentComplete = true;
        return;
    }
    // A nonzero extra1 selects the present/following table of this transport stream, zero that of
    // another one.
    StartSectionStep(m_current, m_program.extra1 ? 0x4E : 0x4F);
}

void CEventWorkerThread::UpdateCurrentEPGRequest()
{
    if (!UpdateSectionStep(m_current))
        return;
    m_current.table.SortEvents();
    m_current.table.ResetEventIteration();
    std::vector<TZQEvent> events;
    // Each turn starts from a fresh event because GetNextEvent leaves fields without text
    // unchanged.
    for (TZQEvent event; m_current.table.GetNextEvent(&event, m_serviceId); event = TZQEvent())
        events.push_back(event);
    m_current.expected = -1;
    m_current.remaining = 0;
    // The list is built before the lock is taken, so a reader waits only for the exchange and
    // never sees a half-filled list.
    std::lock_guard<std::mutex> hold(lock);
    currentEvents = std::move(events);
    nextCurrentEvent = 0;
    currentComplete = true;
}

// Switches to the next additional program when one is due, then starts its schedule request.
// m_serviceId must change before the step starts, as the filter, the table and the file name
// depend on it.
void CEventWorkerThread::StartScheduledEPGRequest()
{
    allProgramsDone = false;
    scheduledComplete = false;
    scheduledFromFile = 0;
    if (m_nextAdditional >= 0 && size_t(m_nextAdditional) < m_additional.size()) {
        TracePrintf("Analyze Additional Programs: %d/%d\n", m_nextAdditional + 1, int(m_additional.size()));
        m_program = m_additional[size_t(m_nextAdditional)];
        m_serviceId = WORD(m_program.serviceId);
    }
    ++m_nextAdditional;
    if (CProgramAssociationTable::InformationAlwaysThere(m_serviceId)) {
        TracePrintf("Info always complete");
        allProgramsDone = true;
        scheduledComplete = true;
        // No table is published in this case, so GetNextScheduledEvent keeps returning false and
        // the caller has to go by this mark.
        scheduledFromFile = 1;
        return;
    }
    StartSectionStep(m_scheduled, m_program.extra1 ? 0x50 : 0x60);
}

void CEventWorkerThread::UpdateScheduledEPGRequest()
{
    if (!UpdateSectionStep(m_scheduled))
        return;
    // Saved before publishing, while no other thread can touch the table.
    m_scheduled.table.SaveTable(GuideEventFilePath(m_serviceId));
    // The index already points at the program after this one. With no additional programs it is 0
    // here, and 0 >= 0 ends the list.
    if (size_t(m_nextAdditional) >= m_additional.size())
        allProgramsDone = true;
    std::lock_guard<std::mutex> hold(lock);
    scheduledPublished = true;
    scheduledComplete = true;
}

bool CEventWorkerThread::StartTimeSyncRequest()
{
    timeComplete = false;
    if (!m_sections)
        return false;
    m_timeStream = m_sections->GetStreamOfSections(kTotPid, 0x73, nullptr);
    m_timeStartTick = GetUserClockTime();
    if (!m_timeStream)
        return false;
    m_timeBuffer.fill(0);
    if (!m_timeStream->SupplyDataBuffer(m_timeBuffer.data(), kBufferBytes)) {
        m_timeStream.reset();
        return false;
    }
    return true;
}

// Without setClock one valid time section completes the step. With it, sections are gathered until
// two agree or the stream falls silent for longer than the limit.
void CEventWorkerThread::UpdateTimeSyncRequest(bool setClock)
{
    if (!m_timeStream)
        return;
    const DWORD now = GetUserClockTime();
    LONG read = 0;
    if (!m_timeStream->TakeFilledBuffer(&read)) {
        if (now - m_timeStartTick > kStepTimeoutMs)
            timeComplete = true;
        StopTimeSyncRequest();
        return;
    }
    CProgramAssociationTable table;
    CTime tot;
    if (read >= 0 && table.ParseSections(m_timeBuffer.data(), std::min<int>(read, int(kBufferBytes))) &&
        table.GetTotTime(&tot)) {
        {
            std::lock_guard<std::mutex> hold(lock);
            totTime = tot;
            // A reception at tick 0 is stored as 1, because 0 stands for no time received.
            receptionTick = now ? now : 1;
        }
        if (!setClock) {
            // Compares the time broadcast with the time elapsed. Sections 30 s apart that arrive
            // 30500 ms apart differ by 30 - 30 = 0 and agree; a difference of 15 s fails, and the
            // newer section becomes the one to confirm.
            timeComplete = true;
        } else if (m_hasFirstTot && std::llabs((tot - m_firstTot).GetTotalSeconds() -
                                               int64_t(now - m_firstTotTick) / 1000) <= kTimeConfirmSeconds) {
            SyncSystemTime(tot);
            timeComplete = true;
        } else {
            // The clock is set only from a time a second section confirms.
            m_hasFirstTot = true;
            m_firstTot = tot;
            m_firstTotTick = now;
        }
    }
    if (!timeComplete) {
        m_timeStartTick = now;
        m_timeBuffer.fill(0);
        if (!m_timeStream->SupplyDataBuffer(m_timeBuffer.data(), kBufferBytes))
            TracePrintf("SupplyDataBuffer FAILED\n");
    }
    StopTimeSyncRequest();
}

// Releases the stream only once timeComplete is set, so calling it after every poll leaves a
// running request alone.
void CEventWorkerThread::StopTimeSyncRequest()
{
    if (timeComplete)
        m_timeStream.reset();
}

// Called with the worker's lock free, since it takes that lock itself and std::mutex cannot be
// locked twice by one thread. The step ends after this single attempt, even if the clock was not
// changed.
void CEventWorkerThread::SyncSystemTime(CTime broadcast)
{
    const int64_t jump = broadcast.GetTime() - GetWallClockSeconds();
    if (std::llabs(jump) > kLargestClockJump) {
        TracePrintf("Systemtime not synchronized: the broadcast time is %lld s away\n", (long long)jump);
        return;
    }
    std::tm tm = broadcast.GetGmtTm();
    SYSTEMTIME st{};
    // std::tm counts years from 1900 and months from 0, while SYSTEMTIME holds the plain year and
    // months from 1: 124 and 0 become 2024 and 1.
    st.wYear = WORD(tm.tm_year + 1900);
    st.wMonth = WORD(tm.tm_mon + 1);
    st.wDay = WORD(tm.tm_mday);
    st.wHour = WORD(tm.tm_hour);
    st.wMinute = WORD(tm.tm_min);
    st.wSecond = WORD(tm.tm_sec);
    if (!SetSystemTime(&st)) {
        TracePrintf("Systemtime not synchronized: no right to set the clock\n");
        return;
    }
    TracePrintf("Systemtime synchronized!!!\n");
    std::lock_guard<std::mutex> hold(lock);
    clockSet = true;
}

// Keeps its own copy of the program. The thread reads it once at its start, so a later call does
// not affect a running worker.
bool CEventWorkerThreadGuard::SetProgram(std::shared_ptr<IMpeg2Data> sections, const DVB_PROGRAM* program)
{
    if (!sections || !program)
        return false;
    TracePrintf("m_pProgram = %X\n", unsigned(reinterpret_cast<uintptr_t>(program)));
    std::lock_guard<std::mutex> hold(m_lock);
    m_sections = std::move(sections);
    m_program = std::make_unique<DVB_PROGRAM>(*program);
    return true;
}

// Succeeds only when both the section source and the program are set. Either output may be null.
bool CEventWorkerThreadGuard::GetProgram(std::shared_ptr<IMpeg2Data>* sections, DVB_PROGRAM* program) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (sections)
        *sections = m_sections;
    if (program && m_program)
        *program = *m_program;
    return m_sections && m_program;
}

void CEventWorkerThreadGuard::SetAdditionalPrograms(std::vector<DVB_PROGRAM> programs)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_additional = std::move(programs);
}

// The returned reference keeps the worker alive after the lock is released, even if the thread
// ends meanwhile. It is null before Publish and after Ended.
std::shared_ptr<CEventWorkerThread> CEventWorkerThreadGuard::Worker() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_worker;
}

void CEventWorkerThreadGuard::Publish(std::shared_ptr<CEventWorkerThread> worker)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_worker = std::move(worker);
}

// Dropping the worker and setting the flag happen under one lock, so whoever sees the end no
// longer gets a worker. The flag also serves a wait that begins only afterwards.
void CEventWorkerThreadGuard::Ended()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_worker.reset();
    m_hasEnded = true;
    m_ended.notify_all();
}

bool CEventWorkerThreadGuard::WaitForEnd(unsigned ms)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_hasEnded; });
}

int CEventWorkerThreadGuard::GetScheduledState(char* fromFile) const
{
    if (fromFile)
        *fromFile = scheduledFromFile;
    return scheduledDone;
}

// Copies the times and texts 1 to 6 and moves the shared read position on, so two callers would
// split the list between them.
bool CEventWorkerThreadGuard::GetNextCurrentEvent(TZQEvent* event)
{
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker || !event)
        return false;
    std::lock_guard<std::mutex> hold(worker->lock);
    if (worker->nextCurrentEvent >= worker->currentEvents.size())
        return false;
    const TZQEvent& next = worker->currentEvents[worker->nextCurrentEvent++];
    event->tStart = next.tStart;
    event->tEnd = next.tEnd;
    for (int n = 1; n <= 6; ++n)
        event->Text(n) = next.Text(n);
    return true;
}

bool CEventWorkerThreadGuard::GetNextScheduledEvent(TZQEvent* event)
{
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker || !event)
        return false;
    std::lock_guard<std::mutex> hold(worker->lock);
    // The flag is tested first because the table may be read here only after the worker has
    // published it.
    return worker->scheduledPublished && worker->Scheduled().table.GetNextEvent(event, worker->ServiceId());
}

void CEventWorkerThreadGuard::SetFirstEvent()
{
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker) {
        TracePrintf("!!!!! can't set first event\n");
        return;
    }
    std::lock_guard<std::mutex> hold(worker->lock);
    worker->nextCurrentEvent = 0;
    if (worker->scheduledPublished)
        worker->Scheduled().table.ResetEventIteration();
}

// Gives the progress of the scheduled request by sections, not by time covered. With 16 expected
// and 9 remaining it is 7 / 0.16, cut to 43 percent. Before the first section it returns false
// with 0.
bool CEventWorkerThreadGuard::GetRequestState(int* percent) const
{
    if (percent)
        *percent = 0;
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker || !percent)
        return false;
    const int expected = worker->Scheduled().expected, remaining = worker->Scheduled().remaining;
    if (expected == -1)
        return false;
    int p = expected > 0 ? int((expected - remaining) / (expected * 0.01)) : 100;
    if (p < 100 && remaining == 0)
        p = 100;
    *percent = p;
    return p >= 100;
}

bool CEventWorkerThreadGuard::GetBroadcastTime(CTime* time) const
{
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker || !time)
        return false;
    std::lock_guard<std::mutex> hold(worker->lock);
    if (!worker->receptionTick)
        return false;
    // The section's time is UTC already: only the time since it came is added.
    *time = worker->totTime + CTimeSpan(int64_t(GetUserClockTime() - worker->receptionTick) / 1000);
    return true;
}

bool CEventWorkerThreadGuard::ClockWasSet() const
{
    std::shared_ptr<CEventWorkerThread> worker = Worker();
    if (!worker)
        return false;
    std::lock_guard<std::mutex> hold(worker->lock);
    return worker->clockSet;
}

int TemporaryEventThreadProc(std::shared_ptr<CEventWorkerThreadGuard> guard)
{
    TracePrintf("EventThread Started (ThreadID = 0x%08x)", unsigned(gettid()));
    if (!guard)
        return 1;
    // A nice value one higher makes the thread yield to the one that started it; 19 is the lowest
    // priority Linux offers.
    const int lowered = std::min(guard->nPriority + 1, 19);
    setpriority(PRIO_PROCESS, id_t(gettid()), lowered);
    errno = 0;
    guard->nActualPriority = getpriority(PRIO_PROCESS, id_t(gettid()));
    guard->bRunning = 1;
    std::shared_ptr<IMpeg2Data> sections;
    DVB_PROGRAM program;
    if (!guard->GetProgram(&sections, &program)) {
        guard->bRunning = 0;
        // Signalled on this early exit too, otherwise EndTempEventThread would wait out its whole
        // limit.
        guard->Ended();
        return 1;
    }
    std::vector<DVB_PROGRAM> additional;
    {
        std::lock_guard<std::mutex> hold(guard->m_lock);
        additional = guard->m_additional;
    }
    auto worker = std::make_shared<CEventWorkerThread>(program, sections, std::move(additional));
    guard->Publish(worker);
    auto stopped = [&guard] { return guard->bStop != 0; };

    if (!stopped()) {
        worker->StartCurrentEPGRequest();
        while (!stopped() && !worker->currentComplete) {
            worker->UpdateCurrentEPGRequest();
            if (!worker->currentComplete)
                PauseOnUserClock(guard->bStop);
        }
        // A step that timed out is complete as well, so this can be 1 with an empty event list.
        guard->currentDone = worker->currentComplete ? 1 : 0;
    }
    if (!stopped() && !worker->allProgramsDone && (guard->requestFlags & EVENT_WORKER_SCHEDULED)) {
        worker->StartScheduledEPGRequest();
        while (!stopped() && !worker->scheduledComplete) {
            worker->UpdateScheduledEPGRequest();
            if (!worker->scheduledComplete)
                PauseOnUserClock(guard->bStop);
        }
        TracePrintf("UpdateScheduledEPGRequest finished\n");
    }
    guard->scheduledFromFile = worker->scheduledFromFile;
    guard->scheduledDone = worker->scheduledComplete ? 1 : 0;
    if (!stopped()) {
        if (guard->requestFlags & EVENT_WORKER_TIME) {
            worker->StartTimeSyncRequest();
            // The request flags are read again on every poll, so the owner can withdraw the time
            // request or change the clock option while it runs.
            while (!stopped() && !worker->timeComplete && (guard->requestFlags & EVENT_WORKER_TIME)) {
                worker->UpdateTimeSyncRequest((guard->requestFlags & EVENT_WORKER_SET_CLOCK) != 0);
                if (!worker->timeComplete)
                    PauseOnUserClock(guard->bStop);
            }
            if (!(guard->requestFlags & EVENT_WORKER_TIME)) {
                // Has to be set first, because StopTimeSyncRequest keeps the stream otherwise.
                worker->timeComplete = true;
                worker->StopTimeSyncRequest();
            }
            TracePrintf("UpdateTimeSyncRequest finished\n");
        }
        // The thread stays after its work because the worker holds the results: once it ends, the
        // guard's event and time queries return false.
        while (!stopped())
            PauseOnUserClock(guard->bStop);
    }
    guard->bRunning = 0;
    // Given up before Ended drops the guard's reference, so the worker is destroyed before the
    // waiting thread wakes, unless a query still holds it.
    worker.reset();
    guard->Ended();
    TracePrintf("Thread Ends 0 \n");
    return 0;
}

bool StartTempEventThread(const std::shared_ptr<CEventWorkerThreadGuard>& guard)
{
    if (!guard)
        return false;
    errno = 0;
    // Stored before the thread is created, since the thread derives its own priority from it.
    guard->nPriority = getpriority(PRIO_PROCESS, id_t(gettid()));
    // The detached thread owns a reference to the guard, which therefore outlives the caller's
    // pointer.
    std::thread(TemporaryEventThreadProc, guard).detach();
    return true;
}

// The caller's guard is released in either case. False means the thread had not ended within
// limitMs; it then finishes on its own once it notices bStop.
bool EndTempEventThread(std::shared_ptr<CEventWorkerThreadGuard>& guard, unsigned limitMs)
{
    if (!guard)
        return true;
    guard->bStop = 1;
    bool ended = guard->WaitForEnd(limitMs);
    guard.reset();
    return ended;
}
