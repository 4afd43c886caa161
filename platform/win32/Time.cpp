#include "platform/win32/Time.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
constexpr ULONGLONG kTicksPerSecond = 10'000'000ull;
constexpr ULONGLONG kEpochDifference = 11'644'473'600ull; // seconds 1601 -> 1970

ULONGLONG SteadyNanoseconds()
{
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void FillSystemTime(const std::tm& tm, long nanoseconds, SYSTEMTIME* st)
{
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(nanoseconds / 1'000'000);
}
std::atomic<bool> g_manualCounter{false};
std::atomic<LONGLONG> g_manualCount{0};

// Of a valid month.
int DaysInMonth(const SYSTEMTIME& st)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    return st.wMonth == 2 && leap ? 29 : kDays[st.wMonth - 1];
}

} // namespace

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
ULONGLONG GetTickCount64() { return SteadyNanoseconds() / 1'000'000; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = g_manualCounter ? g_manualCount.load() : static_cast<LONGLONG>(SteadyNanoseconds());
    return TRUE;
}

void UseManualPerformanceCounter(LONGLONG start)
{
    g_manualCount = start;
    g_manualCounter = true;
}

void AdvancePerformanceCounter(LONGLONG ticks) { g_manualCount += ticks; }

void UseRealPerformanceCounter() { g_manualCounter = false; }

bool PerformanceCounterIsManual() { return g_manualCounter; }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

void GetLocalTime(SYSTEMTIME* st)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    FillSystemTime(tm, ts.tv_nsec, st);
}

void GetSystemTime(SYSTEMTIME* st)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    FillSystemTime(tm, ts.tv_nsec, st);
}

ULONGLONG UnixTimeToFileTimeTicks(int64_t seconds, uint32_t nanoseconds)
{
    return (static_cast<ULONGLONG>(seconds) + kEpochDifference) * kTicksPerSecond + nanoseconds / 100;
}

int64_t FileTimeTicksToUnixSeconds(ULONGLONG ticks)
{
    return static_cast<int64_t>(ticks / kTicksPerSecond) - static_cast<int64_t>(kEpochDifference);
}

void GetSystemTimeAsFileTime(FILETIME* ft)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    ULONGLONG ticks = UnixTimeToFileTimeTicks(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
    ft->dwLowDateTime = static_cast<DWORD>(ticks);
    ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (!ft || !st)
        return FALSE;
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    time_t seconds = static_cast<time_t>(FileTimeTicksToUnixSeconds(ticks));
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm))
        return FALSE;
    FillSystemTime(tm, static_cast<long>((ticks % kTicksPerSecond) * 100), st);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc)
        return FALSE;
    ULONGLONG ticks = static_cast<ULONGLONG>(local->dwHighDateTime) << 32 | local->dwLowDateTime;
    time_t wallClock = FileTimeTicksToUnixSeconds(ticks);
    std::tm tm{};
    if (!gmtime_r(&wallClock, &tm))
        return FALSE;
    tm.tm_isdst = -1;
    time_t seconds = mktime(&tm);
    ticks += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds - wallClock) * 10'000'000);
    utc->dwLowDateTime = static_cast<DWORD>(ticks);
    utc->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > DaysInMonth(*st) ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return FALSE;
    std::tm tm{};
    tm.tm_year = st->wYear - 1900;
    tm.tm_mon = st->wMonth - 1;
    tm.tm_mday = st->wDay;
    tm.tm_hour = st->wHour;
    tm.tm_min = st->wMinute;
    tm.tm_sec = st->wSecond;
    ULONGLONG ticks = UnixTimeToFileTimeTicks(timegm(&tm), st->wMilliseconds * 1'000'000u);
    ft->dwLowDateTime = static_cast<DWORD>(ticks);
    ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

namespace {
std::atomic<bool> g_manualWallClock{false};
std::atomic<int64_t> g_manualWallClockMs{0};
} // namespace

int64_t GetWallClockSeconds()
{
    if (g_manualWallClock)
        return g_manualWallClockMs.load() / 1000;
    return static_cast<int64_t>(std::time(nullptr));
}

void UseManualWallClock(int64_t seconds)
{
    g_manualWallClockMs = seconds * 1000;
    g_manualWallClock = true;
}

void AdvanceManualWallClock(DWORD ms)
{
    if (g_manualWallClock)
        g_manualWallClockMs += ms;
}

void UseRealWallClock() { g_manualWallClock = false; }

namespace {
bool SetMachineClock(int64_t utcSeconds)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(utcSeconds);
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}
std::atomic<SystemClockSetter> g_clockSetter{SetMachineClock};
} // namespace

BOOL SetSystemTime(const SYSTEMTIME* st)
{
    FILETIME ft{};
    if (!SystemTimeToFileTime(st, &ft))
        return FALSE;
    ULONGLONG ticks = static_cast<ULONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
    return g_clockSetter.load()(FileTimeTicksToUnixSeconds(ticks)) ? TRUE : FALSE;
}

void SetSystemClockSetter(SystemClockSetter setter) { g_clockSetter = setter ? setter : SetMachineClock; }
