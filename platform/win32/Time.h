// Tick counts, the performance counter and wall-clock time.
#pragma once

#include "platform/win32/Types.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Tests: the performance counter stands still at `start` ticks (nanoseconds)
// until AdvancePerformanceCounter moves it.
void UseManualPerformanceCounter(LONGLONG start);
void AdvancePerformanceCounter(LONGLONG ticks);
void UseRealPerformanceCounter();
bool PerformanceCounterIsManual();

void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);

// 100-ns units since 1601 <-> seconds since 1970 (plus the 100-ns remainder).
ULONGLONG UnixTimeToFileTimeTicks(int64_t seconds, uint32_t nanoseconds);
int64_t FileTimeTicksToUnixSeconds(ULONGLONG ticks);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
// Local wall-clock time to UTC, by the zone's offset at that time.
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// The wall clock in seconds since 1970-01-01 00:00 UTC. Tests may stop it at
// a time of their own: from then on only AdvanceManualWallClock moves it, and
// the user layer's AdvanceUserClock calls that, so the stepped millisecond
// clock and the wall clock move together.
int64_t GetWallClockSeconds();
void UseManualWallClock(int64_t seconds);
void AdvanceManualWallClock(DWORD ms);
void UseRealWallClock();

// Sets the machine's clock from UTC fields. On Linux clock_settime, which
// needs CAP_SYS_TIME: without it the call fails (FALSE), as a process without
// the right to change the time. Tests put a recording setter in its place
// (null restores the machine's).
BOOL SetSystemTime(const SYSTEMTIME* st);
using SystemClockSetter = bool (*)(int64_t utcSeconds);
void SetSystemClockSetter(SystemClockSetter setter);
