/*
 * Decides from a stored date whether the update question is due and remembers the day it was
 * asked. One overload holds the decision and gets date, ini and actions as arguments; the other
 * supplies the real ones.
 */
#include "mainframe/UpdateSchedule.h"

#include "core/StringTable.h"
#include "shell/ButtonTexts.h"
#include "shell/ProgramIni.h"
#include "shell/RequesterQuestions.h"

#include <ctime>
#include <string>

namespace {

constexpr const char* kUpdateSection = "Update";
constexpr int kDefaultInterval = 30;
constexpr unsigned kUpdateQuestion = 2879;

void StoreCheckDate(CProgramIni& ini, const CalendarDay& today)
{
    ini.WriteIniText(kUpdateSection, "LastCheckDay", std::to_string(today.day).c_str(), nullptr);
    ini.WriteIniText(kUpdateSection, "LastCheckMonth", std::to_string(today.month).c_str(), nullptr);
    ini.WriteIniText(kUpdateSection, "LastCheckYear", std::to_string(today.year).c_str(), nullptr);
}

} // namespace

int DaysSinceCheck(const CalendarDay& today, const CalendarDay& last)
{
    // From 27 February to 2 March of one year this gives 31 - 25 = 6. An earlier today gives a
    // negative count.
    return 365 * (today.year - last.year) + 31 * (today.month - last.month) + (today.day - last.day);
}

bool CheckForUpdateDue(CProgramIni& ini, const CalendarDay& today, const std::function<bool()>& askUpdate,
                       const std::function<void()>& runUpdate)
{
    // Missing entries fall back to today, so a first start counts 0 days and is not due with a
    // positive interval.
    const CalendarDay last{ini.GetIniIntText(kUpdateSection, "LastCheckDay", today.day),
                           ini.GetIniIntText(kUpdateSection, "LastCheckMonth", today.month),
                           ini.GetIniIntText(kUpdateSection, "LastCheckYear", today.year)};
    const int interval = ini.GetIniInt(kUpdateSection, "UpdateInterval", kDefaultInterval);
    // The year is read again with default 0, since last.year can no longer tell a missing entry
    // from today's.
    if (ini.GetIniIntText(kUpdateSection, "LastCheckYear", 0) == 0) {
        StoreCheckDate(ini, today);
        ini.WriteIniInt(kUpdateSection, "UpdateInterval", interval, nullptr);
    }
    if (DaysSinceCheck(today, last) < interval)
        return false;
    // Stored before asking, so a no also waits a full interval.
    StoreCheckDate(ini, today);
    if (askUpdate())
        runUpdate();
    return true;
}

void CheckForUpdateDue(const std::function<void()>& runUpdate)
{
    CProgramIni* ini = GetAppIni();
    if (!ini)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_mon counts from 0 and tm_year from 1900.
    const CalendarDay today{utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900};
    const auto ask = [] {
        return AskYesNoRemembered(StringTableText(IDS_NEXT).c_str(), StringTableText(IDS_CANCEL).c_str(),
                                  StringTableText(kUpdateQuestion).c_str(), "CheckAutoupdateOnStart", false);
    };
    CheckForUpdateDue(*ini, today, ask, runUpdate);
}
