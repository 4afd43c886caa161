// A calendar date with time of day, held as 100-ns ticks since
// 0001-01-01 00:00:00 (proleptic Gregorian) plus its broken-down fields;
// formatting with a few tokens, reading typed dates, holidays.
#pragma once

#include <cstdint>

// index -> text: copies the text of the index into a zero-filled buffer
// (96 bytes when formatting, 128 when parsing) without a terminator and
// returns 1, or returns 0 when it has no text. Indexes 0-11 are month names,
// 12-23 short month names, 24-56 holidays.
using DateNameProvider = int (*)(int index, char* buffer);

// The built-in English names.
int DefaultDateNames(int index, char* buffer);
// The program's names: string-table text 7651 + index, lower-cased; fails
// when that text is missing or empty. The application installs it at start.
int ApplicationDateNameProvider(int index, char* buffer);
// Installs the process-wide provider (null: none).
void SetDateNameProvider(DateNameProvider provider);
DateNameProvider GetDateNameProvider();

class CDateTime {
public:
    static constexpr int64_t TicksPerSecond = 10000000;
    static constexpr int64_t TicksPerMinute = 600000000;
    static constexpr int64_t TicksPerHour = 36000000000;
    static constexpr int64_t TicksPerDay = 864000000000;
    static constexpr int64_t MaxTicks = 3155378975999999999; // last tick of 9999-12-31

    CDateTime(); // now (local time); cleared when the clock cannot be read
    explicit CDateTime(int64_t ticks);
    virtual ~CDateTime() = default;

    int64_t GetTicks() const { return Ticks; }
    void SetTicks(int64_t ticks);
    bool UpdateTicks();
    bool UpdateFields();
    bool SetNow();
    void Clear();

    bool Format(char* buffer, int size, const char* format) const;
    bool Parse(const char* text, bool expandTwoDigitYears);
    // The ticks of a typed date or description ("24/12/2006", "Dicembre
    // 2006", "Natale 2006") read with the installed month and holiday
    // names; -1 when the text is not recognised.
    static int64_t ParseText(const char* text, bool expandTwoDigitYears);

    static int64_t HolidayTicks(int index, int year);
    static int64_t EasterSunday(int year);
    static bool IsLeapYear(int year);
    static int64_t TicksOfDate(int year, int month, int day);
    static int DaysInMonth(int year, int month);

    int64_t Ticks = -1;
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t DayOfWeek = 0; // 0 Sunday ... 6 Saturday
    int32_t DayOfYear = 0; // 1 for 1 January
    int32_t Week = 0;      // weeks start on Sunday; week 1 holds 1 January
};
