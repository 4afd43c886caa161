#include "core/PerfTimer.h"

#include "platform/win32/Time.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <unistd.h>

namespace {

constexpr double kNoValue = DBL_MAX;

} // namespace

CPerfTimer::CPerfTimer(const char* name)
{
    std::memset(m_name, 0, sizeof m_name);
    if (name)
        std::strncpy(m_name, name, 20);
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    m_frequency = f.QuadPart > 0 ? ULONGLONG(f.QuadPart) : 1;
    Reset();
}

ULONGLONG CPerfTimer::Now()
{
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return ULONGLONG(c.QuadPart);
}

double CPerfTimer::TicksToMs(LONGLONG ticks) const { return double(ticks) / double(m_frequency) * 1000.0; }

void CPerfTimer::Start()
{
    m_lastElapsed = 0;
    ++m_pending;
    m_running = true;
    m_startReading = Now();
}

double CPerfTimer::Stop()
{
    if (m_useHandedInStop) {
        m_stopReading = m_handedInStop;
        m_useHandedInStop = false;
    } else {
        m_stopReading = Now();
    }
    if (!m_running || !m_enabled) {
        m_running = false;
        return -1.0;
    }
    m_lastElapsed = LONGLONG(m_stopReading - m_startReading);
    if (m_accumulating)
        m_accumulated += m_lastElapsed;
    else
        UpdateStatistics(m_lastElapsed);
    m_running = false;
    return TicksToMs(m_lastElapsed);
}

void CPerfTimer::UpdateStatistics(LONGLONG ticks)
{
    if (m_pending == 0)
        return;
    m_pending = 0;
    double ms = TicksToMs(ticks);
    m_last = ms;
    if (ms < 0)
        return;
    if (ms < m_minimum)
        m_minimum = ms;
    if (ms > m_maximum)
        m_maximum = ms;
    ++m_count;
    m_total += ms;
    m_average = m_total / m_count;
}

void CPerfTimer::StartAccumulating()
{
    m_accumulating = true;
    m_accumulated = 0;
}

void CPerfTimer::StopAccumulating()
{
    if (!m_accumulating)
        return;
    m_accumulating = false;
    if (m_enabled) {
        ++m_pending;
        UpdateStatistics(m_accumulated);
    }
}

void CPerfTimer::Reset()
{
    if (m_running)
        Stop();
    m_stopReading = 0;
    m_total = 0;
    m_last = m_minimum = m_average = kNoValue;
    m_maximum = -kNoValue;
    m_count = 0;
}

double CPerfTimer::GetElapsed() const
{
    if (!m_running || !m_enabled)
        return 0.0;
    ULONGLONG reading = m_useHandedInStop ? m_handedInStop : Now();
    LONGLONG ticks = LONGLONG(reading - m_startReading);
    if (m_accumulating)
        ticks += m_accumulated;
    return TicksToMs(ticks);
}

double CPerfTimer::GetLast() const { return m_last == kNoValue ? 0.0 : m_last; }

double CPerfTimer::GetMinimum() const { return m_minimum == kNoValue ? 0.0 : m_minimum; }

double CPerfTimer::GetMaximum() const { return m_maximum == -kNoValue ? 0.0 : m_maximum; }

double CPerfTimer::GetAverage() const { return m_average == kNoValue ? 0.0 : m_average; }

namespace {

struct CpuSample {
    ULONGLONG time = 0, idle = 0, kernel = 0, user = 0, processKernel = 0, processUser = 0;
};

// The system's idle, kernel (idle included, as the counters it stands in
// for count it) and user times and this process's times, in 100-ns units.
bool SampleCpuTimes(CpuSample& s, const char* statFile = "/proc/stat")
{
    FILE* f = std::fopen(statFile, "r");
    if (!f)
        return false;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait, &irq,
                        &softirq, &steal);
    std::fclose(f);
    if (n < 4)
        return false;
    const long hz = sysconf(_SC_CLK_TCK);
    const ULONGLONG unit = hz > 0 ? 10000000ull / ULONGLONG(hz) : 100000ull;
    s.idle = (idle + iowait) * unit;
    s.kernel = (system + irq + softirq + steal) * unit + s.idle;
    s.user = (user + nice) * unit;

    unsigned long utime = 0, stime = 0;
    if (FILE* p = std::fopen("/proc/self/stat", "r")) {
        char line[1024];
        if (std::fgets(line, sizeof line, p)) {
            // Fields after the command name, which may hold blanks: state is
            // field 3, utime 14 and stime 15.
            if (const char* close = std::strrchr(line, ')'))
                std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
        }
        std::fclose(p);
    }
    s.processKernel = stime * unit;
    s.processUser = utime * unit;
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    s.time = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return true;
}

std::mutex g_cpuLock;
CpuSample g_previous;
bool g_havePrevious = false;

} // namespace

double GetCpuUsage()
{
    CpuSample now;
    if (!SampleCpuTimes(now))
        return -1.0;
    std::lock_guard<std::mutex> guard(g_cpuLock);
    double systemLoad = 0.0;
    if (g_havePrevious) {
        ULONGLONG busy = (now.kernel - g_previous.kernel) + (now.user - g_previous.user);
        if (busy != 0)
            systemLoad = double(busy - (now.idle - g_previous.idle)) * 100.0 / double(busy);
    }
    g_previous = now;
    g_havePrevious = true;
    return systemLoad;
}

CCpuUsageCounter::CCpuUsageCounter(std::string statFile) : m_statFile(std::move(statFile))
{
    CpuSample s;
    if (SampleCpuTimes(s, m_statFile.c_str())) {
        m_busy = s.kernel + s.user;
        m_idle = s.idle;
        m_valid = true;
    }
}

double CCpuUsageCounter::GetCpuUsage()
{
    CpuSample s;
    if (!SampleCpuTimes(s, m_statFile.c_str()))
        return -1.0;
    ULONGLONG total = s.kernel + s.user;
    double load = 0.0;
    if (m_valid && total > m_busy) {
        ULONGLONG elapsed = total - m_busy;
        ULONGLONG idle = s.idle - m_idle;
        load = double(elapsed - std::min(idle, elapsed)) * 100.0 / double(elapsed);
    }
    m_busy = total;
    m_idle = s.idle;
    m_valid = true;
    return load;
}
