// Window and thread timers, and the millisecond clock that drives them. The
// clock can be replaced by a manual one so tests step time themselves.
#pragma once

#include "platform/user/UserTypes.h"

#include <atomic>

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// With a window: the id is the caller's (a second SetTimer with the same id
// replaces the first) and the result is that id. Without a window: a new id
// is made and returned, and WM_TIMER comes as a thread message. WM_TIMER is
// made up only when the queue is otherwise empty, at most one at a time per
// timer; the next period counts from then. A timer procedure is called by
// DispatchMessage instead of the window procedure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The layer's clock in milliseconds (wraps at 32 bits), monotonic.
DWORD GetUserClockTime();
// Freezes the clock at `startMs`; from now on only AdvanceUserClock moves it.
void UseManualUserClock(DWORD startMs);
// Moves the manual clock on and wakes every waiting message loop.
void AdvanceUserClock(DWORD ms);
void UseRealUserClock();
bool UserClockIsManual();
// A pause of the calling thread on the layer's clock: with the manual clock
// the pause is what moves it on, so a stepped test lives through it at once.
void SleepOnUserClock(DWORD ms);
// A pause of the calling thread until the layer's clock has moved `ms` on or
// `stop` is set. With the manual clock the thread waits for whoever steps it.
void WaitOnUserClock(DWORD ms, const std::atomic<int>& stop);
// With the manual clock: whether every thread that has paused in
// WaitOnUserClock is back in a pause that is not yet due, so whoever steps
// the clock knows those threads have done what its time asked of them.
bool UserClockWaitersSettled();
