// The times of a guide day in the programme grid: 05:00 local time of the
// day to 05:00 of the next, and the bands of hours counted from the day's
// local midnight, each kept on its local clock time across a
// daylight-saving change.
#pragma once

#include "shell/LocalTimeTexts.h"

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

struct GuideDayTimes {
    int64_t start = 0;    // 05:00 of the guide day
    int64_t end = 0;      // 05:00 of the next date
    int64_t midnight = 0; // local midnight of the start's date

    // Found through the calendar: on the day a daylight-saving change
    // happens, stepping back by the clock's hours would miss midnight by an hour.
    static int64_t LocalMidnight(int64_t t)
    {
        const time_t at = time_t(t);
        tm local{};
        localtime_r(&at, &local);
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        local.tm_isdst = -1;
        return mktime(&local);
    }

    static int64_t Corrected(int64_t reference, int64_t t)
    {
        time_t adjusted = time_t(t);
        FixDstShift(time_t(reference), &adjusted);
        return adjusted;
    }

    // Guide day nDay (0 = the one that starts today at 05:00).
    static GuideDayTimes Of(int64_t now, int nDay)
    {
        const int64_t midnight = LocalMidnight(now);
        const int64_t today5 = Corrected(midnight, midnight + 5 * 3600);
        GuideDayTimes times;
        times.start = Corrected(today5, today5 + int64_t(nDay) * 86400);
        times.midnight = LocalMidnight(times.start);
        times.end = Corrected(times.start, times.start + 86400);
        return times;
    }

    static GuideDayTimes FromMidnight(int64_t midnight)
    {
        GuideDayTimes times;
        times.midnight = midnight;
        times.start = Corrected(midnight, midnight + 5 * 3600);
        times.end = Corrected(times.start, times.start + 86400);
        return times;
    }

    // Band i of the day: from its start offset to the next one; the last
    // band ends at the first band's start of the next date.
    std::pair<int64_t, int64_t> Band(const std::vector<int64_t>& offsets, size_t i) const
    {
        const int64_t begin = Corrected(midnight, midnight + (offsets[i] / 3600) * 3600);
        const int64_t finish = i + 1 < offsets.size()
                                   ? Corrected(midnight, midnight + (offsets[i + 1] / 3600) * 3600)
                                   : Corrected(midnight, midnight + (offsets[0] / 3600) * 3600 + 86400);
        return {begin, finish};
    }
};
