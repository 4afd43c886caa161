/*
 * Runs jobs at the times they ask for, in one of two ways. With a manual performance counter,
 * Start puts the job on a shared list and AdvanceGraphClock runs the due steps on its caller's
 * thread, moving the counter to each due time first. Otherwise Start gives the job a thread that
 * sleeps until the due time. Stop serves both ways: it takes the job off the list, ends the thread
 * and waits for a step under way.
 */
#include "platform/dshow/ReferenceClock.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// The jobs of the manual clock, and the part of a millisecond the user clock still owes.
std::mutex g_clockedJobsLock;
std::vector<CClockedJob*> g_clockedJobs;
REFERENCE_TIME g_userClockOwed = 0;

} // namespace

HRESULT CSystemClock::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IReferenceClock)
        return E_NOINTERFACE;
    *object = static_cast<IReferenceClock*>(this);
    AddRef();
    return S_OK;
}
HRESULT CSystemClock::GetTime(REFERENCE_TIME* time)
{
    if (!time)
        return E_POINTER;
    *time = GraphClockTime();
    return S_OK;
}

REFERENCE_TIME GraphClockTime()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // A count is taken as one nanosecond: 1,000,000 counts give 10,000 units, one millisecond.
    return count.QuadPart / 100;
}

void AdvanceGraphClock(REFERENCE_TIME delta)
{
    if (!PerformanceCounterIsManual() || delta <= 0)
        return;
    const REFERENCE_TIME target = GraphClockTime() + delta;
    for (;;) {
        std::unique_lock jobs(g_clockedJobsLock);
        // Searched anew in each round, as a step may start, stop or postpone jobs.
        const auto next = std::min_element(g_clockedJobs.begin(), g_clockedJobs.end(),
                                           [](CClockedJob* a, CClockedJob* b) { return a->m_due < b->m_due; });
        if (next == g_clockedJobs.end() || (*next)->m_due > target)
            break;
        CClockedJob* job = *next;
        // Taken before the list is let go: a Stop now waits for this step.
        std::lock_guard step(job->m_stepLock);
        const REFERENCE_TIME due = job->m_due;
        jobs.unlock();
        // A job whose time has already passed runs without moving the counter.
        if (const REFERENCE_TIME now = GraphClockTime(); due > now)
            AdvancePerformanceCounter((due - now) * 100);
        const REFERENCE_TIME following = job->m_step(due);
        jobs.lock();
        // Looked up again, because the step may have stopped its own job.
        const auto it = std::find(g_clockedJobs.begin(), g_clockedJobs.end(), job);
        if (it != g_clockedJobs.end()) {
            if (following < 0)
                g_clockedJobs.erase(it);
            else
                job->m_due = std::max(following, due + 1);
        }
    }
    if (const REFERENCE_TIME now = GraphClockTime(); target > now)
        AdvancePerformanceCounter((target - now) * 100);
    if (UserClockIsManual()) {
        std::lock_guard jobs(g_clockedJobsLock);
        // The user clock takes whole milliseconds, so the rest is carried over: a delta of 25,000
        // moves it 2 ms and leaves 5,000, and a further 5,000 makes the third.
        g_userClockOwed += delta;
        const REFERENCE_TIME ms = g_userClockOwed / 10'000;
        g_userClockOwed -= ms * 10'000;
        if (ms > 0)
            AdvanceUserClock(DWORD(ms));
    }
}

CClockedJob::CClockedJob(Step step) : m_step(std::move(step)) {}

CClockedJob::~CClockedJob() { Stop(); }

void CClockedJob::Start(REFERENCE_TIME firstDue)
{
    if (Running())
        return;
    if (PerformanceCounterIsManual()) {
        std::lock_guard jobs(g_clockedJobsLock);
        m_due = firstDue;
        g_clockedJobs.push_back(this);
        return;
    }
    std::lock_guard lock(m_workerLock);
    m_stopping = false;
    m_due = firstDue;
    m_worker = std::thread([this] { RunWorker(); });
}

void CClockedJob::RunWorker()
{
    std::unique_lock lock(m_workerLock);
    while (!m_stopping) {
        const REFERENCE_TIME now = GraphClockTime();
        if (now < m_due) {
            // The wait lets go of the lock, so Stop can set the flag and wake it. The loop then
            // reads the clock again instead of trusting the wait's length.
            m_wake.wait_for(lock, std::chrono::nanoseconds((m_due - now) * 100), [this] { return m_stopping; });
            continue;
        }
        const REFERENCE_TIME due = m_due;
        // Let go during the step, so that Stop can set its flag meanwhile.
        lock.unlock();
        REFERENCE_TIME following;
        {
            std::lock_guard step(m_stepLock);
            following = m_step(due);
        }
        lock.lock();
        if (following < 0) {
            m_stopping = true;
            break;
        }
        // At least one unit later, so a step that answers its own due time still moves on: due 500
        // answered with 500 becomes 501.
        m_due = std::max(following, due + 1);
    }
}

void CClockedJob::Stop()
{
    {
        std::lock_guard jobs(g_clockedJobsLock);
        g_clockedJobs.erase(std::remove(g_clockedJobs.begin(), g_clockedJobs.end(), this), g_clockedJobs.end());
    }
    std::thread worker;
    {
        std::lock_guard lock(m_workerLock);
        m_stopping = true;
        // Moved out under the lock but joined without it, since RunWorker needs the lock to
        // finish. A second Stop finds no thread to join.
        worker = std::move(m_worker);
    }
    m_wake.notify_all();
    if (worker.joinable())
        worker.join();
    // A manual step under way ends before the job can go.
    std::lock_guard step(m_stepLock);
}

bool CClockedJob::Running()
{
    {
        std::lock_guard jobs(g_clockedJobsLock);
        if (std::find(g_clockedJobs.begin(), g_clockedJobs.end(), this) != g_clockedJobs.end())
            return true;
    }
    std::lock_guard lock(m_workerLock);
    return m_worker.joinable() && !m_stopping;
}
