// The graph clock and the jobs it drives. The clock is the performance
// counter in 100-ns units, so a test that makes the counter manual steps
// the graph's time itself: AdvanceGraphClock then runs each clocked job
// whose time came, in time order, on the stepping thread. With the real
// counter every clocked job runs on a worker of its own.
#pragma once

#include "platform/com/RefCounted.h"
#include "platform/dshow/MediaSample.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// clang-format off
inline constexpr CLSID CLSID_SystemClock = {0xE436EBB1, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IReferenceClock = {0x56A86897, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaFilter = {0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// clang-format on

constexpr REFERENCE_TIME kReferenceTimePerSecond = 10'000'000;

class IReferenceClock : public IUnknown {
public:
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;

protected:
    ~IReferenceClock() = default;
};

// The graph's choice of clock (the graph answers it).
class IMediaFilter : public IUnknown {
public:
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    // With a reference; S_FALSE and null when the graph runs without a clock.
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;

protected:
    ~IMediaFilter() = default;
};

REFERENCE_TIME GraphClockTime();
// Only with the manual performance counter: moves it (and a manual user
// clock) on, running the jobs that fall due on the way.
void AdvanceGraphClock(REFERENCE_TIME delta);

// A job the graph clock calls at the times it asks for: a source delivers
// its samples from one.
class CClockedJob {
public:
    // Called once the clock passed `due`; answers the next due time, or a
    // negative time to end the job.
    using Step = std::function<REFERENCE_TIME(REFERENCE_TIME due)>;

    explicit CClockedJob(Step step);
    ~CClockedJob();
    CClockedJob(const CClockedJob&) = delete;
    CClockedJob& operator=(const CClockedJob&) = delete;

    // Nothing when it is running already.
    void Start(REFERENCE_TIME firstDue);
    // Waits for a step under way; a step may stop its own job only with the
    // manual clock (on a worker it answers a negative time instead).
    void Stop();
    bool Running();

private:
    friend void AdvanceGraphClock(REFERENCE_TIME delta);
    void RunWorker();

    Step m_step;
    std::recursive_mutex m_stepLock; // held through a step
    REFERENCE_TIME m_due = 0;        // with the manual clock: under the jobs' list lock
    std::mutex m_workerLock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_worker;
};

// The graph clock as a reference clock object.
class CSystemClock final : public RefCounted<IReferenceClock> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetTime(REFERENCE_TIME* time) override;
};
