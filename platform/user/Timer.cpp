// Window and thread timers on the layer's clock.
#include "platform/user/Timer.h"

#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tev::user {

namespace {
// Keeps a list of timers and makes WM_TIMER messages from it when a message loop asks, on either
// the system tick count or a clock stepped by hand. SetTimer and KillTimer edit the list under the
// state's mutex, NextTimerMessage picks a due timer, and MsUntilNextTimer tells a loop how long it
// may sleep. Switching or advancing the clock wakes the queues so that they look again. Threads
// pausing in WaitOnUserClock are recorded separately, under their own lock, so that whoever steps
// the clock can see when they are idle.
std::atomic<bool> g_manual{false};
std::atomic<DWORD> g_manualNow{0};

// Signed distance from a to b on the wrapping 32-bit clock.
int32_t Diff(DWORD from, DWORD to) { return static_cast<int32_t>(to - from); }
} // namespace

bool ManualClock() { return g_manual; }

// Takes no lock itself, although SetTimer changes the same list under the state's mutex, so the
// caller has to hold it. The same goes for the two functions below.
void KillWindowTimers(HWND hwnd)
{
    auto& timers = S().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

bool NextTimerMessage(DWORD threadId, HWND filter, UINT min, UINT max, bool remove, MSG* out)
{
    // A range of 0 to 0 means no filter. Any other range must include WM_TIMER.
    if (!((min == 0 && max == 0) || (WM_TIMER >= min && WM_TIMER <= max)))
        return false;
    DWORD now = GetUserClockTime();
    Timer* best = nullptr;
    for (Timer& t : S().timers) {
        // The signed difference survives the clock's wrap: due 0xFFFFFFF0 and now 0x10 count as 32
        // ms overdue.
        if (t.threadId != threadId || Diff(t.due, now) < 0 || !MatchesFilter(t.hwnd, filter))
            continue;
        if (t.hwnd && !Find(t.hwnd))
            continue;
        if (!best || Diff(t.due, best->due) > 0)
            best = &t; // the most overdue first
    }
    if (!best)
        return false;
    *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, S().cursorPos};
    // The next period counts from now, so missed periods collapse into one message: a 100 ms timer
    // due at 1000 and fetched at 1350 is next due at 1450. When only peeking, the due time stays
    // and the same timer is found again.
    if (remove)
        best->due = now + best->elapse;
    return true;
}

DWORD MsUntilNextTimer(DWORD threadId)
{
    // Real waiting does not move the manual clock, so a timeout would be pointless.
    // AdvanceUserClock wakes the queues instead.
    if (g_manual)
        return INFINITE;
    DWORD now = GetUserClockTime();
    DWORD wait = INFINITE;
    // An overdue timer gives a wait of 0, and a thread without timers gets INFINITE.
    for (const Timer& t : S().timers)
        if (t.threadId == threadId)
            wait = std::min<DWORD>(wait, static_cast<DWORD>(std::max<int32_t>(0, Diff(now, t.due))));
    return wait;
}

} // namespace tev::user

using namespace tev::user;

DWORD GetUserClockTime() { return g_manual ? g_manualNow.load() : GetTickCount(); }

namespace {

// After the clock was switched (it may go back): no timer waits longer
// than one period from the new time, and every loop looks again.
void FollowClockSwitch(State& s)
{
    const DWORD now = GetUserClockTime();
    // Going from a tick count near 500000 to a manual start of 1000, a 100 ms timer would wait
    // some 499000 ms. It becomes due at 1100 instead. Timers already overdue keep their due time.
    for (Timer& t : s.timers)
        if (Diff(now, t.due) > static_cast<int32_t>(t.elapse))
            t.due = now + t.elapse;
    for (auto& [id, q] : s.queues)
        WakeQueue(*q);
}

} // namespace

void UseManualUserClock(DWORD startMs)
{
    // The start time is set before the switch, so a thread that sees the manual clock in use never
    // reads an older time from it.
    g_manualNow = startMs;
    g_manual = true;
    State& s = S();
    Lock lock(s.mutex);
    FollowClockSwitch(s);
}

void AdvanceUserClock(DWORD ms)
{
    // The time moves before the queues wake, so the loops find the newly due timers.
    g_manualNow += ms;
    AdvanceManualWallClock(ms);
    State& s = S();
    Lock lock(s.mutex);
    for (auto& [id, q] : s.queues)
        WakeQueue(*q);
}

bool UserClockIsManual() { return g_manual; }

void SleepOnUserClock(DWORD ms)
{
    if (g_manual)
        AdvanceUserClock(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

// The threads pausing on the manual clock, each with the time its pause
// ends (none while it works between pauses).
struct ClockWaiters {
    std::mutex lock;
    std::map<std::thread::id, std::optional<DWORD>> due;
};
ClockWaiters& Waiters()
{
    static ClockWaiters waiters;
    return waiters;
}

// A thread that paused once counts until it ends.
struct ClockWaiterExit {
    // Set by the first pause, so a thread that never paused leaves the shared map alone when it
    // ends.
    bool joined = false;
    ~ClockWaiterExit()
    {
        if (!joined)
            return;
        std::lock_guard hold(Waiters().lock);
        Waiters().due.erase(std::this_thread::get_id());
    }
};
thread_local ClockWaiterExit t_clockWaiter;

void SetOwnDue(std::optional<DWORD> due)
{
    std::lock_guard hold(Waiters().lock);
    Waiters().due[std::this_thread::get_id()] = due;
    t_clockWaiter.joined = true;
}

} // namespace

void WaitOnUserClock(DWORD ms, const std::atomic<int>& stop)
{
    if (!g_manual) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const DWORD start = GetUserClockTime();
    SetOwnDue(start + ms);
    // The unsigned difference stays right when the clock wraps. The loop also ends when the real
    // clock returns, as nobody may step the manual one any more.
    while (!stop && g_manual && GetUserClockTime() - start < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // From here until its next pause the thread counts as working, which keeps
    // UserClockWaitersSettled false.
    SetOwnDue(std::nullopt);
}

bool UserClockWaitersSettled()
{
    std::lock_guard hold(Waiters().lock);
    const DWORD now = GetUserClockTime();
    // A pause due exactly now is not settled, since its thread is about to run. With no threads
    // recorded the answer is true.
    return std::all_of(Waiters().due.begin(), Waiters().due.end(),
                       [now](const auto& waiter) { return waiter.second && Diff(now, *waiter.second) > 0; });
}

void UseRealUserClock()
{
    g_manual = false;
    State& s = S();
    Lock lock(s.mutex);
    FollowClockSwitch(s);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    State& s = S();
    Lock lock(s.mutex);
    elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    DWORD thread = GetCurrentThreadId();
    if (hwnd) {
        Window* w = FindOrError(hwnd);
        if (!w)
            return 0;
        if (w->threadId != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    auto q = CurrentQueue();
    DWORD due = GetUserClockTime() + elapseMs;
    for (Timer& t : s.timers) {
        // A window's timer is matched by window and id. A thread timer must also belong to the
        // calling thread, and id 0 never matches one, so it always makes a new timer.
        if (t.hwnd == hwnd && t.id == id && (hwnd || t.threadId == thread) && (hwnd || id != 0)) {
            t.elapse = elapseMs;
            t.due = due;
            t.proc = proc;
            WakeQueue(*q);
            return hwnd ? (id ? id : 1) : id;
        }
    }
    if (!hwnd) {
        // A fresh id, unique among the process's thread timers.
        auto used = [&](UINT_PTR candidate) {
            return std::any_of(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == candidate; });
        };
        // The id passed in is dropped here. If the counter stands at 5 and 5 is taken, the timer
        // gets 6. Zero is skipped when the counter wraps, because it means failure to the caller.
        do {
            id = s.nextThreadTimerId++;
            if (s.nextThreadTimerId == 0)
                s.nextThreadTimerId = 1;
        } while (id == 0 || used(id));
    }
    s.timers.push_back(Timer{hwnd, id, thread, elapseMs, due, proc});
    WakeQueue(*q);
    // A window timer with id 0 is stored as 0 but answered as 1, so that success differs from
    // failure. KillTimer still needs the 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    State& s = S();
    Lock lock(s.mutex);
    auto& timers = s.timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
        // A thread timer can be ended only by its own thread. For a window's timer the calling
        // thread is not checked.
        return t.hwnd == hwnd && t.id == id && (hwnd || t.threadId == GetCurrentThreadId());
    });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}
