// Date and time texts in the user's own format, for the programme guide
// and the recorder: the time and date formats come from the locale of the
// user's environment (LC_TIME, LC_ALL, LANG), whatever locale the program
// itself runs in.
#pragma once

#include "platform/win32/Types.h"

#include <ctime>
#include <string>

// Flags of FormatLocalTime.
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x1;
constexpr DWORD TIME_NOSECONDS = 0x2;
constexpr DWORD TIME_NOTIMEMARKER = 0x4;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x8;

// The time of day in the user's time format. A locale without morning and
// afternoon markers gets " Ore" (string 7215) behind, unless the flags
// leave the marker out.
std::string FormatLocalTime(time_t time, DWORD flags);
// The date in the user's short date format; empty when it has none.
std::string FormatShortDate(time_t time);
// The time of day in the user's time format, as the programme guide writes
// its start times: FormatLocalTime under the guide's name.
inline std::string FormatShortTime(time_t time, DWORD flags) { return FormatLocalTime(time, flags); }
// The day names of the user's locale, Monday = 0 ... Sunday = 6.
std::string LocaleDayName(int mondayFirst, bool abbreviated);
// The day name of a time's local weekday.
std::string LocaleDayNameOf(time_t time, bool abbreviated);
// Moves `adjusted` by an hour when it lies on the other side of a
// daylight-saving change than `reference`: forward when only the reference
// is in summer time, back in the opposite case.
void AlignDaylightSaving(time_t reference, time_t* adjusted);
// The same under the guide's name, so that adding whole days to a time
// keeps its local clock time.
inline void FixDstShift(time_t reference, time_t* adjusted) { AlignDaylightSaving(reference, adjusted); }
