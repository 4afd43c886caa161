/*
 * Converts between a count of 100-ns ticks and calendar fields, and reads and writes dates as
 * text. UpdateTicks derives the ticks, weekday, day of year and week from the date and time
 * fields, and UpdateFields goes the other way; where either refuses, the constructors, SetTicks
 * and Parse call Clear. Parse looks for month and holiday names first, then for separators, then
 * for bare digits, and leaves impossible dates to UpdateTicks. Names come from one process-wide
 * provider: Parse installs the English names when there is none, while Format then writes an empty
 * name.
 */
#include "core/DateTime.h"

#include "core/StringTable.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Days before each month, by leap year and month - 1. The thirteenth entry is the length of the
// year, so DaysInMonth can subtract neighbours for December too.
const int kDaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// clang-format off
const char* const kEnglishNames[] = {
    "january", "february", "march", "april", "may", "june", "july", "august", "september", "october",
    "november", "december", "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec",
    "new years day", "epiphany", "valentines day", "assumption of mary", "german unity day",
    "reformation day", "halloween", "all saints", "saint nicholas day", "christmas eve", "christmas day",
    "boxing day", "new years eve", "first advent", "second advent", "third advent", "forth advent",
    "good friday", "easter", "easter monday", "ascension", "pentecost", "whit monday", "penance day",
    "rose monday", "shrovetide", "ash wednesday", "sunday in commemoration of the dead", "mothers day",
    "thanksgiving", "corpus christi", "memorial day", "independence day"};
// clang-format on
constexpr int kLastNameIndex = 56;

std::atomic<DateNameProvider> g_provider{nullptr};

std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    // The cast is needed because std::tolower is undefined for negative values other than EOF.
    // Lowering byte by byte keeps the length, so positions found in the lowered text also fit the
    // original in Format.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The provider's text of an index; empty when it has none.
std::string NameOf(DateNameProvider provider, int index, size_t bufferSize)
{
    if (!provider)
        return {};
    // Providers write no terminator, so the buffer starts zero-filled and has one spare byte
    // beyond the size promised to them.
    std::vector<char> buffer(bufferSize + 1, '\0');
    if (!provider(index, buffer.data()))
        return {};
    buffer[bufferSize] = '\0';
    return buffer.data();
}

int CurrentYear()
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return st.wYear;
}

// The pivot is the current year: in 2024, 24 becomes 2024 and 25 becomes 1925. So a two-digit year
// never lands in a later year of this century.
int ExpandTwoDigitYear(int y) { return CurrentYear() % 100 < y ? 1900 + y : 2000 + y; }

} // namespace

int DefaultDateNames(int index, char* buffer)
{
    if (index < 0 || index > kLastNameIndex || !buffer)
        return 0;
    const char* name = kEnglishNames[index];
    // Copied without a terminator: the caller's buffer must be zero-filled beforehand, as NameOf
    // does.
    std::memcpy(buffer, name, std::strlen(name));
    return 1;
}

int ApplicationDateNameProvider(int index, char* buffer)
{
    if (index < 0 || !buffer)
        return 0;
    const char* text = FindStringTableText(UINT(7651 + index));
    if (!text || !*text)
        return 0;
    // Callers hand in 96 bytes when formatting and 128 when parsing.
    size_t n = std::min<size_t>(std::strlen(text), 95);
    for (size_t i = 0; i < n; ++i)
        buffer[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    return 1;
}

void SetDateNameProvider(DateNameProvider provider) { g_provider.store(provider); }

DateNameProvider GetDateNameProvider() { return g_provider.load(); }

CDateTime::CDateTime()
{
    if (!SetNow())
        Clear();
}

CDateTime::CDateTime(int64_t ticks) { SetTicks(ticks); }

// -1 lies outside the range UpdateFields accepts, which keeps 0 free for the valid moment
// 0001-01-01 00:00:00.
void CDateTime::Clear()
{
    Ticks = -1;
    Year = Month = Day = Hour = Minute = Second = DayOfWeek = DayOfYear = Week = 0;
}

void CDateTime::SetTicks(int64_t ticks)
{
    Ticks = ticks;
    if (!UpdateFields())
        Clear();
}

bool CDateTime::IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int CDateTime::DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const int* before = kDaysBefore[IsLeapYear(year) ? 1 : 0];
    return before[month] - before[month - 1];
}

// Whole days before the year, plus the days before the month, plus day - 1. For 1 March 2000, y is
// 1999: 729635 + 499 - 19 + 4 + 60 + 0 = 730179 days. The month is clamped to stay inside the
// table; the day is taken as it is, so callers check it first.
int64_t CDateTime::TicksOfDate(int year, int month, int day)
{
    int64_t y = year - 1;
    int m = std::clamp(month, 1, 12);
    int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + kDaysBefore[IsLeapYear(year) ? 1 : 0][m - 1] + day - 1;
    return days * TicksPerDay;
}

// Leaves Ticks and the derived fields as they were when the date is impossible, so a caller must
// look at the result or call Clear.
bool CDateTime::UpdateTicks()
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
        return false;
    int64_t ticks = TicksOfDate(Year, Month, Day) + ((int64_t(Hour) * 60 + Minute) * 60 + Second) * TicksPerSecond;
    int64_t days = ticks / TicksPerDay;
    Ticks = ticks;
    // Day 0, 1 January of year 1, is a Monday in this calendar, hence the + 1 to make Sunday 0.
    DayOfWeek = int32_t((days + 1) % 7);
    DayOfYear = int32_t((ticks - TicksOfDate(Year, 1, 1)) / TicksPerDay + 1);
    int64_t jan1 = TicksOfDate(Year, 1, 1) / TicksPerDay;
    int jan1Weekday = int((jan1 + 1) % 7);
    // The weekday of 1 January shifts the count so that a new week starts on each Sunday. With 1
    // January on a Saturday (6), day 1 gives 13 / 7 = 1 and day 2 gives 14 / 7 = 2.
    Week = (jan1Weekday + DayOfYear + 6) / 7;
    return true;
}

// Splits the day count into 400-year cycles of 146097 days, centuries of 36524, four-year groups
// of 1461 and years of 365 days. What is left in d is the day of the year counted from 0. Nothing
// is changed when Ticks is out of range.
bool CDateTime::UpdateFields()
{
    if (Ticks < 0 || Ticks > MaxTicks)
        return false;
    int64_t days = Ticks / TicksPerDay;
    int64_t d = days;
    int64_t cycles = d / 146097;
    d %= 146097;
    // The last century of a cycle is one day longer, so on the cycle's last day 146096 / 36524
    // gives 4; the cap keeps that day in century 3.
    int64_t centuries = std::min<int64_t>(d / 36524, 3);
    d -= centuries * 36524;
    int64_t quads = d / 1461;
    d %= 1461;
    // Same cap for the leap day's extra day: day 1460 of a four-year group would otherwise count
    // as the first day of a fifth year.
    int64_t years = std::min<int64_t>(d / 365, 3);
    d -= years * 365;
    Year = int32_t(400 * cycles + 100 * centuries + 4 * quads + years + 1);
    // The fourth year of a group is a leap year unless it ends a century that does not end a
    // cycle. 1900 has quads 24 and centuries 2, so it is none; 2000 has quads 24 and centuries 3,
    // so it is one.
    bool leap = years == 3 && (quads != 24 || centuries == 3);
    const int* before = kDaysBefore[leap ? 1 : 0];
    int month = 1;
    // With d = 59 a common year stops at month 3, day 1, and a leap year at month 2, day 29.
    while (month < 12 && before[month] <= d)
        ++month;
    Month = month;
    Day = int32_t(d - before[month - 1] + 1);
    Hour = int32_t((Ticks / TicksPerHour) % 24);
    Minute = int32_t((Ticks / TicksPerMinute) % 60);
    Second = int32_t((Ticks / TicksPerSecond) % 60);
    DayOfWeek = int32_t((days + 1) % 7);
    DayOfYear = int32_t((Ticks - TicksOfDate(Year, 1, 1)) / TicksPerDay + 1);
    int jan1Weekday = int((TicksOfDate(Year, 1, 1) / TicksPerDay + 1) % 7);
    Week = (jan1Weekday + DayOfYear + 6) / 7;
    return true;
}

// Milliseconds are dropped, so Ticks falls on a whole second.
bool CDateTime::SetNow()
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    Year = st.wYear;
    Month = st.wMonth;
    Day = st.wDay;
    Hour = st.wHour;
    Minute = st.wMinute;
    Second = st.wSecond;
    return UpdateTicks();
}

// Tokens are matched without regard to case. Each of the year, day and month groups is replaced
// once, at the first place of the token chosen; further tokens of that group stay in the text. A
// result that does not fit is cut, still terminated, and reported as false: "24/12/2006" needs a
// size of 11.
bool CDateTime::Format(char* buffer, int size, const char* format) const
{
    if (!buffer || size <= 0)
        return false;
    const std::string original = format ? format : "";
    const std::string lower = Lower(original.c_str());
    struct Token {
        size_t pos;
        size_t len;
        std::string text;
    };
    std::vector<Token> tokens;
    char number[16];
    // Tries the kinds in the order given and returns the number of the first one found. Longer
    // tokens must come before their own beginnings, or "%y" would match inside "%yyyy" and leave
    // "yyy" behind.
    auto find = [&](std::initializer_list<const char*> kinds) -> int {
        int which = 0;
        for (const char* kind : kinds) {
            size_t pos = lower.find(kind);
            if (pos != std::string::npos) {
                tokens.push_back({pos, std::strlen(kind), {}});
                return which;
            }
            ++which;
        }
        return -1;
    };
    switch (find({"%yyyy", "%y"})) {
    case 0:
        std::snprintf(number, sizeof number, "%04i", Year);
        tokens.back().text = number;
        break;
    case 1: tokens.back().text = std::to_string(Year); break;
    }
    switch (find({"%dd", "%d"})) {
    case 0:
        std::snprintf(number, sizeof number, "%02i", Day);
        tokens.back().text = number;
        break;
    case 1: tokens.back().text = std::to_string(Day); break;
    }
    switch (find({"%month", "%mon", "%mm", "%m"})) {
    case 0: tokens.back().text = NameOf(GetDateNameProvider(), Month - 1, 96); break;
    case 1: tokens.back().text = NameOf(GetDateNameProvider(), Month + 11, 96); break;
    case 2:
        std::snprintf(number, sizeof number, "%02i", Month);
        tokens.back().text = number;
        break;
    case 3: tokens.back().text = std::to_string(Month); break;
    }
    // Rightmost first, so the positions of the others stay valid.
    std::sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) { return a.pos > b.pos; });
    std::string result = original;
    for (const Token& t : tokens)
        result.replace(t.pos, t.len, t.text);
    size_t n = std::min(result.size(), size_t(size - 1));
    std::memcpy(buffer, result.data(), n);
    buffer[n] = '\0';
    return result.size() < size_t(size);
}

// Starts from tick 0 so that no clock is read just to be overwritten by Parse.
int64_t CDateTime::ParseText(const char* text, bool expandTwoDigitYears)
{
    CDateTime moment(0);
    return text && moment.Parse(text, expandTwoDigitYears) ? moment.GetTicks() : -1;
}

bool CDateTime::Parse(const char* text, bool expandTwoDigitYears)
{
    Clear();
    if (!GetDateNameProvider())
        SetDateNameProvider(DefaultDateNames);
    const std::string s = Lower(text);
    DateNameProvider provider = GetDateNameProvider();

    // Names are searched anywhere in the text, in index order, and the first hit decides. Full
    // month names precede the short ones: if "dec" were tried first on "december 2006", the year
    // would be read from "ember 2006" and come out as 0.
    for (int index = 0; index <= kLastNameIndex; ++index) {
        std::string name = Lower(NameOf(provider, index, 128).c_str());
        if (name.empty())
            continue;
        size_t pos = s.find(name);
        if (pos == std::string::npos)
            continue;
        const char* after = s.c_str() + pos + name.size();
        if (index <= 23) {
            Month = index <= 11 ? index + 1 : index - 11;
            // The year follows the name and the day leads the text: "24 december 2006" gives day
            // 24, while "december 2006" starts with no number and gets day 1. A missing year reads
            // as 0 and is refused by UpdateTicks. Two-digit years are not expanded here.
            Year = std::atoi(after);
            Day = std::atoi(s.c_str());
            if (Day == 0)
                Day = 1;
            if (UpdateTicks())
                return true;
            Clear();
            return false;
        }
        int64_t ticks = HolidayTicks(index, std::atoi(after));
        // 0 means that there is no date for this index and year. The object is still cleared from
        // the start of Parse.
        if (ticks <= 0)
            return false;
        SetTicks(ticks);
        return Ticks >= 0;
    }

    // Reads year, month, day. Without a second separator the day becomes 0, which UpdateTicks
    // refuses, so "2006-12" fails.
    auto yearFirst = [&](char sep) {
        size_t first = s.find(sep);
        Year = std::atoi(s.c_str());
        if (expandTwoDigitYears && first < 3 && Year < 100)
            Year = ExpandTwoDigitYear(Year);
        size_t second = s.find(sep, first + 1);
        Month = std::atoi(s.c_str() + first + 1);
        Day = second == std::string::npos ? 0 : std::atoi(s.c_str() + second + 1);
    };
    // Reads day, month, year, but a first number above 31 cannot be a day and is taken as the
    // year: "85/3/7" is 7 March of year 85, or of 1985 once expanded.
    auto dayFirst = [&](char sep) {
        int day = std::atoi(s.c_str());
        if (day > 31) {
            yearFirst(sep);
            return;
        }
        size_t first = s.find(sep);
        size_t second = s.find(sep, first + 1);
        Day = day;
        Month = std::atoi(s.c_str() + first + 1);
        if (second == std::string::npos) {
            Year = 0;
            return;
        }
        const char* yearText = s.c_str() + second + 1;
        Year = std::atoi(yearText);
        // The length test lets a year written with four digits stand, so "0006" stays year 6 while
        // "06" is expanded.
        if (expandTwoDigitYears && Year < 100 && std::strlen(yearText) < 4)
            Year = ExpandTwoDigitYear(Year);
    };

    if (s.find('.') != std::string::npos) {
        dayFirst('.');
    } else if (s.find('/') != std::string::npos || s.find('-') != std::string::npos) {
        char sep = s.find('/') != std::string::npos ? '/' : '-';
        // A separator at position 4 or later leaves room for a four-digit year in front:
        // "2006-12-24" is year first, "24-12-2006" day first.
        if (s.find(sep) >= 4)
            yearFirst(sep);
        else
            dayFirst(sep);
    } else if (s.size() > 4) {
        // Digits without separators are two for the day, two for the month and the rest for the
        // year: "24122006" is 24 December 2006.
        Day = std::atoi(s.substr(0, 2).c_str());
        Month = std::atoi(s.substr(2, 2).c_str());
        Year = std::atoi(s.c_str() + 4);
    } else {
        Year = std::atoi(s.c_str());
        Month = 1;
        Day = 1;
    }
    Hour = Minute = Second = 0;
    if (UpdateTicks())
        return true;
    Clear();
    return false;
}

// Gauss's Easter rule in its Gregorian form, where M and N carry the century corrections. For
// 2006: a = 11, M = 24, d = 23, N = 5, e = 2, so d + e = 25 and the day is 16 April.
int64_t CDateTime::EasterSunday(int year)
{
    int a = year % 19;
    int k = year / 100;
    int p = (13 + 8 * k) / 25;
    int q = year / 400;
    int M = (15 + k - p - q) % 30;
    int d = (19 * a + M) % 30;
    int N = (4 + k - q) % 7;
    int e = (2 * (year % 4) + 4 * (year % 7) + 6 * d + N) % 7;
    if (d + e <= 9)
        return TicksOfDate(year, 3, 22 + d + e);
    // April days 26 and, in some years, 25 move a week earlier: 1981 gives 26 and becomes 19
    // April, and 1954 gives 25 with d = 28 and a = 16 and becomes 18 April.
    int day = d + e - 9;
    if (day == 26)
        day = 19;
    else if (day == 25 && d == 28 && a > 10)
        day = 18;
    return TicksOfDate(year, 4, day);
}

// Looks the index up among the fixed dates, then among the offsets in days from Easter Sunday.
// Index 44 in 2006 is 16 April plus 39 days, 25 May. An index in neither table gives 0.
int64_t CDateTime::HolidayTicks(int index, int year)
{
    if (year <= 0)
        return 0;
    struct Fixed {
        int index, month, day;
    };
    static const Fixed fixed[] = {{24, 1, 1},   {25, 1, 6},   {26, 2, 14}, {27, 8, 15}, {28, 10, 3},
                                  {29, 10, 31}, {30, 10, 31}, {31, 11, 1}, {32, 12, 6}, {33, 12, 24},
                                  {34, 12, 25}, {35, 12, 26}, {36, 12, 31}};
    for (const Fixed& f : fixed)
        if (f.index == index)
            return TicksOfDate(year, f.month, f.day);
    struct Movable {
        int index, offset;
    };
    static const Movable movable[] = {{41, -2}, {42, 0},   {43, 1},   {44, 39},  {45, 49},
                                      {46, 50}, {48, -48}, {49, -47}, {50, -46}, {54, 60}};
    for (const Movable& m : movable)
        if (m.index == index)
            return EasterSunday(year) + m.offset * TicksPerDay;
    return 0;
}
