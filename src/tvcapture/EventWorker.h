// The programme-guide event worker: while the digital tuner is tuned to a
// channel, a thread gathers the channel's running and next event, its
// events of the next hour (saved to its event file) and the broadcast time,
// which may set the machine's clock. The owner talks to it only through
// the guard, which the thread shares, so the owner may let go of it at any
// time.
#pragma once

#include "platform/mfc/Time.h"
#include "tvcapture/DvbChannelTypes.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvcapture/SectionSource.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CEventWorkerThread;

class CWorkerThreadGuard {
public:
    virtual ~CWorkerThreadGuard() = default;
    std::atomic<int> bRunning{0};
    std::atomic<int> bStop{0};
    int nPriority = 0;                   // the starting thread's nice value
    std::atomic<int> nActualPriority{0}; // the worker's
};

// Request flags.
constexpr int EVENT_WORKER_SCHEDULED = 2, EVENT_WORKER_TIME = 4, EVENT_WORKER_SET_CLOCK = 8;

class CEventWorkerThreadGuard : public CWorkerThreadGuard {
public:
    explicit CEventWorkerThreadGuard(int flags) : requestFlags(flags) {}

    // Keeps a copy of the channel; false when either is missing.
    bool SetProgram(std::shared_ptr<IMpeg2Data> sections, const DVB_PROGRAM* program);
    bool GetProgram(std::shared_ptr<IMpeg2Data>* sections, DVB_PROGRAM* program) const;
    void SetAdditionalPrograms(std::vector<DVB_PROGRAM> programs);

    int GetScheduledState(char* fromFile) const;
    bool GetNextCurrentEvent(TZQEvent* event);
    bool GetNextScheduledEvent(TZQEvent* event);
    void SetFirstEvent();
    bool GetRequestState(int* percent) const;
    bool GetBroadcastTime(CTime* time) const;
    // The machine's clock was set from the broadcast.
    bool ClockWasSet() const;

    // Waits (real time) up to `ms` for the thread to end; true when it has.
    bool WaitForEnd(unsigned ms);

    std::atomic<int> requestFlags;
    std::atomic<int> currentDone{0};
    std::atomic<int> scheduledDone{0};
    std::atomic<char> scheduledFromFile{0};

private:
    friend int TemporaryEventThreadProc(std::shared_ptr<CEventWorkerThreadGuard> guard);
    std::shared_ptr<CEventWorkerThread> Worker() const;
    void Publish(std::shared_ptr<CEventWorkerThread> worker);
    void Ended();

    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_hasEnded = false;
    std::shared_ptr<IMpeg2Data> m_sections;
    std::unique_ptr<DVB_PROGRAM> m_program;
    std::vector<DVB_PROGRAM> m_additional;
    std::shared_ptr<CEventWorkerThread> m_worker;
};

// The thread's body: 0 after a full run, 1 when it could not start.
int TemporaryEventThreadProc(std::shared_ptr<CEventWorkerThreadGuard> guard);

// Starts the worker one step below the calling thread's priority.
bool StartTempEventThread(const std::shared_ptr<CEventWorkerThreadGuard>& guard);
// Asks the worker to end and waits up to `limitMs` for it; the thread keeps
// its share of the guard if it is still running. True when it ended.
bool EndTempEventThread(std::shared_ptr<CEventWorkerThreadGuard>& guard, unsigned limitMs = 15000);
