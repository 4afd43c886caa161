// The framework's calendar time: seconds since 1970-01-01 00:00 UTC, 64 bits
// in memory (files keep 32 bits where their formats say so). Broken-down
// local fields go through the C library's zone (localtime_r, mktime); the
// current time is the wall clock of platform/win32/Time.h.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <ctime>
#include <string>

class CTimeSpan {
public:
    constexpr CTimeSpan(int64_t seconds = 0) : m_span(seconds) {}
    constexpr CTimeSpan(long days, int hours, int minutes, int seconds)
        : m_span(((int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds)
    {
    }
    constexpr int64_t GetTotalSeconds() const { return m_span; }
    constexpr auto operator<=>(const CTimeSpan&) const = default;

private:
    int64_t m_span;
};

class CTime {
public:
    constexpr CTime(int64_t seconds = 0) : m_time(seconds) {}
    // Local calendar fields; daylight saving found by the zone (mktime's -1).
    CTime(int year, int month, int day, int hour, int minute, int second);
    static CTime GetCurrentTime();

    constexpr int64_t GetTime() const { return m_time; }
    std::tm GetLocalTm() const;
    std::tm GetGmtTm() const;
    int GetHour() const { return GetLocalTm().tm_hour; }
    int GetMinute() const { return GetLocalTm().tm_min; }
    int GetSecond() const { return GetLocalTm().tm_sec; }
    // strftime of the local fields.
    std::string Format(const char* format) const;

    constexpr CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTotalSeconds()); }
    constexpr CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTotalSeconds()); }
    constexpr CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    CTime& operator+=(CTimeSpan span)
    {
        m_time += span.GetTotalSeconds();
        return *this;
    }
    constexpr auto operator<=>(const CTime&) const = default;

private:
    int64_t m_time;
};
