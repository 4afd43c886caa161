/*
 * Converts between stored UTC seconds and calendar fields through the C library.
 */
#include "platform/mfc/Time.h"

#include "platform/win32/Time.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    // Month 3 of 2024 is stored as tm_mon 2 and tm_year 124. Out-of-range fields are normalized by
    // mktime, so day 32 rolls into the next month.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    m_time = static_cast<int64_t>(std::mktime(&tm));
}

CTime CTime::GetCurrentTime() { return CTime(GetWallClockSeconds()); }

std::tm CTime::GetLocalTm() const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm CTime::GetGmtTm() const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string CTime::Format(const char* format) const
{
    std::tm tm = GetLocalTm();
    // Output must fit 255 characters plus the terminator.
    char text[256] = {};
    std::strftime(text, sizeof text, format, &tm);
    return text;
}
