// A high-resolution stopwatch on the performance counter with running
// statistics (last, minimum, maximum, average, total), optionally summing
// several intervals into one measurement; and the system's processor load.
#pragma once

#include "platform/win32/Types.h"

#include <string>

class CPerfTimer {
public:
    explicit CPerfTimer(const char* name = nullptr);

    void Start();
    // Milliseconds of the interval; -1.0 when not running or disabled.
    double Stop();
    void StartAccumulating();
    void StopAccumulating();
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsRunning() const { return m_running; }
    bool IsEnabled() const { return m_enabled; }
    void Reset();
    // Milliseconds since Start (plus what was accumulated), timer keeps running.
    double GetElapsed() const;

    double GetLast() const;
    double GetMinimum() const;
    double GetMaximum() const;
    double GetAverage() const;
    double GetTotal() const { return m_total; }
    int GetCount() const { return m_count; }
    const char* GetName() const { return m_name; }

    // A counter reading taken by the owner, used by the next Stop instead of
    // reading the counter then.
    void SetHandedInStop(ULONGLONG reading)
    {
        m_handedInStop = reading;
        m_useHandedInStop = true;
    }

private:
    void UpdateStatistics(LONGLONG ticks);
    double TicksToMs(LONGLONG ticks) const;
    static ULONGLONG Now();

    ULONGLONG m_frequency;
    LONG m_pending = 0;
    LONG m_count = 0;
    ULONGLONG m_startReading = 0;
    ULONGLONG m_stopReading = 0;
    ULONGLONG m_handedInStop = 0;
    double m_total = 0, m_last = 0, m_minimum = 0, m_maximum = 0, m_average = 0;
    LONGLONG m_lastElapsed = 0;
    LONGLONG m_accumulated = 0;
    bool m_running = false;
    bool m_useHandedInStop = false;
    bool m_accumulating = false;
    bool m_enabled = true;
    char m_name[21];
};

// System processor load in percent since the previous call; 0 on the first
// call, -1.0 when the system's times cannot be read.
double GetCpuUsage();

// The processor-load counter a long-running owner (the capture engine)
// keeps for its lifetime: the load of all processors together since its
// previous reading, independent of the process-wide GetCpuUsage. It reads
// the system's times from the statistics file given (the system's own
// unless a caller names one).
class CCpuUsageCounter {
public:
    explicit CCpuUsageCounter(std::string statFile = "/proc/stat");
    // Percent since the previous call (or construction); -1.0 when the
    // system's times cannot be read.
    double GetCpuUsage();

private:
    std::string m_statFile;
    ULONGLONG m_busy = 0;
    ULONGLONG m_idle = 0;
    bool m_valid = false;
};
