/*
 * Checks CDateTime in both directions, ticks to calendar fields and back, together with its
 * formatting, parsing and holiday dates. Random and boundary ticks are compared with answers from
 * a Python script, special cases with tables in the tests. Fields and ticks are separate state:
 * after changing fields a test calls UpdateTicks to bring the ticks into line. Month and holiday
 * names come from a provider installed for the whole process, so tests that replace it hold a
 * DateProviderGuard.
 */
#include "core/DateTime.h"

#include "platform/win32/Time.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Remembers the provider on construction and puts it back on destruction, which also covers a test
// left early by a failed ASSERT. It has to be declared before the first SetDateNameProvider of the
// test.
struct DateProviderGuard {
    DateNameProvider saved = GetDateNameProvider();
    ~DateProviderGuard() { SetDateNameProvider(saved); }
};

// The order and the single blanks match the lines printed by check_datetime.py, which are compared
// as text; a change here needs the same change in the script.
std::string Fields(const CDateTime& d)
{
    std::ostringstream s;
    s << d.Year << ' ' << d.Month << ' ' << d.Day << ' ' << d.Hour << ' ' << d.Minute << ' ' << d.Second << ' '
      << d.DayOfWeek << ' ' << d.DayOfYear << ' ' << d.Week;
    return s.str();
}

std::string Formatted(const CDateTime& d, const char* format, int size = 96)
{
    // Filled with 'x' rather than zeros, so the terminating zero has to come from Format and not
    // from the buffer.
    std::vector<char> buf(size_t(size), 'x');
    d.Format(buf.data(), size, format);
    return buf.data();
}

CDateTime Date(int y, int m, int d)
{
    CDateTime v(0);
    v.Year = y;
    v.Month = m;
    v.Day = d;
    v.Hour = v.Minute = v.Second = 0;
    // Setting the fields does not move the ticks; this call does, and it refreshes derived fields
    // such as Week. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(v.UpdateTicks());
    return v;
}

} // namespace

// Tick arithmetic from year 1 to 9999 against python's datetime.
TEST(DateTime, TicksAgreeWithPythonDatetime)
{
    tev::test::TempDir dir;
    // A fixed seed gives the same ticks on each run, so a failure can be repeated.
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int64_t> any(0, CDateTime::MaxTicks);
    // Both ends of the range, a leap day, the last tick of 28 February 1900 (no leap year), and 31
    // December of leap years, where the day of the year is 366.
    std::vector<int64_t> ticks = {0,
                                  CDateTime::MaxTicks,
                                  CDateTime::TicksOfDate(2000, 2, 29),
                                  CDateTime::TicksOfDate(1900, 3, 1) - 1,
                                  CDateTime::TicksOfDate(2004, 12, 31),
                                  CDateTime::TicksOfDate(400, 12, 31),
                                  CDateTime::TicksOfDate(1600, 12, 31)};
    // Integer division drops the last digit: 1234567 becomes 1234560, a whole number of
    // microseconds at ten ticks each.
    for (int i = 0; i < 2000; ++i)
        ticks.push_back(any(rng) / 10 * 10); // python keeps microseconds
    std::vector<int> years = {1583, 1954, 1981, 2005, 2006, 2007, 2008, 2019, 2038, 2285, 9999};
    // A step of 7 shares no factor with the 19-year and 4-year cycles behind Easter, so the 115
    // years visit every remainder of both.
    for (int y = 1600; y < 2400; y += 7)
        years.push_back(y);

    // One request per line, all ticks before all years. The script answers with one line each in
    // the same order, and the loops below read them in step, so the order here and there must
    // agree.
    std::ostringstream req;
    for (int64_t t : ticks)
        req << "T " << t << '\n';
    for (int y : years)
        req << "E " << y << '\n';
    tev::test::WriteFileText(dir / "requests.txt", req.str());
    auto result = tev::test::RunPythonScript("core/check_datetime.py", {dir / "requests.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::istringstream lines(result.output);
    std::string line;
    for (int64_t t : ticks) {
        ASSERT_TRUE(std::getline(lines, line));
        CDateTime d(t);
        ASSERT_EQ(d.GetTicks(), t);
        EXPECT_EQ(Fields(d), line) << "ticks " << t;
        // Back from the fields to the same tick count (seconds resolution).
        CDateTime back(0);
        back.Year = d.Year;
        back.Month = d.Month;
        back.Day = d.Day;
        back.Hour = d.Hour;
        back.Minute = d.Minute;
        back.Second = d.Second;
        ASSERT_TRUE(back.UpdateTicks());
        // The fields hold no fraction of a second, so a tick count of 2.5 seconds comes back as 2
        // seconds; the integer division cuts the expected value in the same way.
        EXPECT_EQ(back.GetTicks(), t / CDateTime::TicksPerSecond * CDateTime::TicksPerSecond);
        EXPECT_EQ(back.Week, d.Week);
    }
    for (int y : years) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(std::to_string(CDateTime::EasterSunday(y)), line) << "Easter " << y;
    }
}

TEST(DateTime, ValidityAndLimits)
{
    struct Case {
        int y, m, d;
        bool valid;
    } cases[] = {{2000, 2, 29, true},  {2004, 2, 29, true}, {1900, 2, 29, false}, {2005, 2, 29, false},
                 {2006, 4, 31, false}, {0, 1, 1, false},    {10000, 1, 1, false}, {2006, 13, 1, false},
                 {2006, 1, 0, false},  {9999, 12, 31, true}};
    for (const Case& c : cases) {
        // Starts from a valid date so that a rejected change can be seen to leave the ticks alone.
        // 1900 fails as a leap year and 2000 passes because a century year must be divisible by
        // 400.
        CDateTime v(CDateTime::TicksOfDate(2010, 6, 15));
        int64_t before = v.GetTicks();
        v.Year = c.y;
        v.Month = c.m;
        v.Day = c.d;
        EXPECT_EQ(v.UpdateTicks(), c.valid) << c.y << '-' << c.m << '-' << c.d;
        if (!c.valid) {
            EXPECT_EQ(v.GetTicks(), before);
        }
    }

    CDateTime first(0);
    EXPECT_EQ(first.Year, 1);
    EXPECT_EQ(first.DayOfWeek, 1);
    EXPECT_EQ(first.DayOfYear, 1);
    EXPECT_EQ(first.Week, 1);
    // One step outside the range on either side: the ticks become -1 and the fields 0, instead of
    // being clamped to the nearest date.
    for (int64_t bad : {int64_t(-1), CDateTime::MaxTicks + 1}) {
        CDateTime v(bad);
        EXPECT_EQ(v.GetTicks(), -1);
        EXPECT_EQ(v.Year, 0);
        EXPECT_EQ(v.Day, 0);
    }
    // Hours beyond 23 are taken as they are.
    CDateTime late = Date(2006, 3, 5);
    late.Hour = 25;
    ASSERT_TRUE(late.UpdateTicks());
    // 25 hours from midnight of 5 March is 01:00 on 6 March.
    EXPECT_EQ(late.GetTicks(), CDateTime::TicksOfDate(2006, 3, 6) + CDateTime::TicksPerHour);
}

TEST(DateTime, Format)
{
    DateProviderGuard guard;
    // Set explicitly so that the English names in the table do not depend on which test ran
    // before.
    SetDateNameProvider(DefaultDateNames);
    CDateTime d = Date(2006, 3, 5);
    // Tokens are matched without regard to case, and %y gives the full year unpadded. A repeated
    // token is replaced only the first time, so "%d %d" yields "5 %d".
    struct Case {
        const char* format;
        const char* expected;
        // clang-format off
    } cases[] = {
        {"%dd.%mm.%yyyy", "05.03.2006"}, {"%d/%m/%y", "5/3/2006"},       {"%MONTH %yyyy", "march 2006"},
        {"%mon %d, %Y", "mar 5, 2006"},  {"%YYYY-%MM-%DD", "2006-03-05"}, {"%d %d", "5 %d"},
        {"no tokens", "no tokens"},       {"%yyyy %mm", "2006 03"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(d, c.format), c.expected) << c.format;
    CDateTime y12 = Date(12, 1, 2);
    // The long form pads year 12 to four digits. The year has then been used, so the %y behind it
    // stays as text, like the second %d above.
    EXPECT_EQ(Formatted(y12, "%yyyy|%y"), "0012|%y");

    // Without a provider the month name is left out.
    SetDateNameProvider(nullptr);
    EXPECT_EQ(Formatted(d, "[%month]"), "[]");

    // The full text has 10 characters and needs 11 bytes with its terminator. Six bytes hold
    // "05.03" and the zero: the output is cut but still terminated, and false reports the cut.
    char small[6];
    EXPECT_FALSE(d.Format(small, sizeof small, "%dd.%mm.%yyyy"));
    EXPECT_STREQ(small, "05.03");
    char exact[11];
    EXPECT_TRUE(d.Format(exact, sizeof exact, "%dd.%mm.%yyyy"));
    EXPECT_STREQ(exact, "05.03.2006");
}

TEST(DateTime, Parse)
{
    DateProviderGuard guard;
    // Starts without a provider on purpose, since Parse is expected to install the default one
    // itself.
    SetDateNameProvider(nullptr);
    // Missing parts default to the first: "December 2005" is 1 December and "2006" is 1 January.
    // With numbers only, the day comes first unless the year leads, and "0099" keeps its four
    // digits as year 99 even with expansion on.
    struct Case {
        const char* text;
        int y, m, d; // 0: the text does not parse
        // clang-format off
    } cases[] = {
        {"24 december 2005", 2005, 12, 24}, {"December 2005", 2005, 12, 1}, {"3 Mar 2007", 2007, 3, 3},
        {"easter 2006", 2006, 4, 16},       {"Pentecost 2006", 2006, 6, 4}, {"christmas day 2010", 2010, 12, 25},
        {"first advent 2006", 0, 0, 0},     {"2006-03-05", 2006, 3, 5},     {"05-03-2006", 2006, 3, 5},
        {"05.03.2006", 2006, 3, 5},         {"2006.03.05", 2006, 3, 5},     {"2006/03/05", 2006, 3, 5},
        {"05/03/2006", 2006, 3, 5},         {"05032006", 2006, 3, 5},       {"2006", 2006, 1, 1},
        {"31.02.2006", 0, 0, 0},            {"", 0, 0, 0},                  {"rubbish", 0, 0, 0},
        {"1.2.0099", 99, 2, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The starting value has an hour other than 0, so a time left over from before would show:
        // a parsed date has to be exactly midnight. A failed Parse sets the ticks to -1, whereas a
        // failed UpdateTicks keeps them.
        CDateTime v(CDateTime::TicksOfDate(2010, 6, 15) + 5 * CDateTime::TicksPerHour);
        bool ok = v.Parse(c.text, true);
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (c.y) {
            EXPECT_EQ(v.GetTicks(), CDateTime::TicksOfDate(c.y, c.m, c.d)) << c.text;
        } else {
            EXPECT_EQ(v.GetTicks(), -1) << c.text;
        }
    }
    EXPECT_EQ(GetDateNameProvider(), &DefaultDateNames); // installed by the first Parse

    // Two-digit years relative to the current year c: 1900 + y when
    // c mod 100 < y, else 2000 + y.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    int c = now.wYear % 100;
    auto expanded = [c](int y) { return c < y ? 1900 + y : 2000 + y; };
    // c and c + 1 are the two sides of the boundary: with a current year of 2024, "24" becomes
    // 2024 and "25" becomes 1925.
    for (int y : {1, 5, c, c + 1, 99}) {
        // Only in a year ending in 99 is c + 1 equal to 100, which no longer fits in two digits.
        if (y > 99)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "1.2.%02d", y);
        CDateTime v;
        ASSERT_TRUE(v.Parse(text, true)) << text;
        EXPECT_EQ(v.Year, expanded(y)) << text;
        // With false as second argument the two digits are not expanded: "05" stays year 5.
        ASSERT_TRUE(v.Parse(text, false));
        EXPECT_EQ(v.Year, y) << text;
    }
    // Year first happens for a leading number above 31; two digits expand.
    CDateTime w;
    ASSERT_TRUE(w.Parse("99-2-1", true));
    EXPECT_EQ(w.Year, expanded(99));
    EXPECT_EQ(w.Month, 2);
    EXPECT_EQ(w.Day, 1);
    ASSERT_TRUE(w.Parse("0099/2/1", true)); // "/" at position 4: year first, four digits kept
    EXPECT_EQ(w.Year, 99);
}

TEST(DateTime, ParseUsesTheInstalledProvider)
{
    DateProviderGuard guard;
    // An Italian-like provider: "aprile " with its trailing blank, lower case.
    SetDateNameProvider([](int index, char* buffer) -> int {
        static const char* const names[] = {"gennaio", "febbraio", "marzo", "aprile ", "magg."};
        if (index < 0 || index > 4)
            return 0;
        // Copies no terminating zero, so the name ends properly only in a buffer that the caller
        // has cleared. Index 0 is January, and a return of 0 means that there is no such name.
        std::memcpy(buffer, names[index], std::strlen(names[index]));
        return 1;
    });
    CDateTime v;
    // Matches although the text has a capital letter and the provider's name ends in a blank.
    ASSERT_TRUE(v.Parse("12 Aprile 2006", false));
    EXPECT_EQ(v.GetTicks(), CDateTime::TicksOfDate(2006, 4, 12));
    EXPECT_FALSE(v.Parse("12 april 2006", false)); // no English fallback once a provider is set
    EXPECT_EQ(Formatted(Date(2006, 3, 1), "%month"), "marzo");
}

TEST(DateTime, ApplicationNamesComeFromTheStringTable)
{
    DateProviderGuard guard;
    char buffer[128] = {};
    ASSERT_EQ(ApplicationDateNameProvider(3, buffer), 1);
    EXPECT_STREQ(buffer, "aprile ");
    EXPECT_EQ(ApplicationDateNameProvider(57, buffer), 0); // no text 7708
    SetDateNameProvider(ApplicationDateNameProvider);
    EXPECT_EQ(Formatted(Date(2006, 3, 5), "%d %month %yyyy"), "5 marzo 2006");
    EXPECT_EQ(Formatted(Date(2006, 5, 5), "%mon"), "magg");
    CDateTime v;
    ASSERT_TRUE(v.Parse("Pasqua 2006", false));
    EXPECT_EQ(v.GetTicks(), CDateTime::TicksOfDate(2006, 4, 16));
    // Both Christmas texts read "Natale": the first, Christmas Eve, wins.
    ASSERT_TRUE(v.Parse("natale 2006", false));
    EXPECT_EQ(v.Day, 24);
}

TEST(DateTime, Holidays)
{
    // From index 41 on the dates move with Easter, 16 April in 2006: 41 is two days before it, 44
    // is 39 days after (25 May), 45 is 49 days after (4 June), and 48 is 48 days before (27
    // February).
    struct Case {
        int index, y, m, d;
    } cases[] = {{24, 2006, 1, 1},   {25, 2006, 1, 6},   {26, 2006, 2, 14},  {27, 2006, 8, 15}, {28, 2006, 10, 3},
                 {29, 2006, 10, 31}, {30, 2006, 10, 31}, {31, 2006, 11, 1},  {32, 2006, 12, 6}, {33, 2006, 12, 24},
                 {34, 2006, 12, 25}, {35, 2006, 12, 26}, {36, 2006, 12, 31}, {41, 2006, 4, 14}, {42, 2006, 4, 16},
                 {43, 2006, 4, 17},  {44, 2006, 5, 25},  {45, 2006, 6, 4},   {46, 2006, 6, 5},  {48, 2006, 2, 27},
                 {49, 2006, 2, 28},  {50, 2006, 3, 1},   {54, 2006, 6, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(CDateTime::HolidayTicks(c.index, c.y), CDateTime::TicksOfDate(c.y, c.m, c.d)) << c.index;
    // 0 stands for "no date". Having a name is not enough: index 56 has one in DefaultDateNames,
    // as checked below, but no date.
    for (int none : {23, 37, 38, 39, 40, 47, 51, 52, 53, 55, 56, 57})
        EXPECT_EQ(CDateTime::HolidayTicks(none, 2006), 0) << none;
    EXPECT_EQ(CDateTime::HolidayTicks(24, 0), 0);

    // 1954 and 1981 are the known exceptions of the Gauss Easter formula, which without its
    // corrections lands a week late, on 25 and 26 April.
    struct Easter {
        int y, m, d;
    } easter[] = {{2005, 3, 27}, {2006, 4, 16}, {2007, 4, 8}, {2008, 3, 23}, {1981, 4, 19}, {1954, 4, 18}};
    for (const Easter& e : easter)
        EXPECT_EQ(CDateTime::EasterSunday(e.y), CDateTime::TicksOfDate(e.y, e.m, e.d)) << e.y;

    char buffer[128] = {};
    EXPECT_EQ(DefaultDateNames(56, buffer), 1);
    EXPECT_STREQ(buffer, "independence day");
    EXPECT_EQ(DefaultDateNames(57, buffer), 0);
}

TEST(DateTime, NowIsValid)
{
    CDateTime now;
    EXPECT_GT(now.GetTicks(), CDateTime::TicksOfDate(2020, 1, 1));
    // The current time comes in whole seconds, in line with the fields, so UpdateTicks can
    // reproduce it without loss.
    EXPECT_EQ(now.GetTicks() % CDateTime::TicksPerSecond, 0);
}
