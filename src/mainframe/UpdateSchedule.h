// When the program asks about the online update at start-up: every
// "UpdateInterval" days (section "Update" of the program ini) after the
// last check, days counted with 31-day months and 365-day years as the
// stored dates always were.
#pragma once

#include <functional>

class CProgramIni;

struct CalendarDay {
    int day, month, year;
};

int DaysSinceCheck(const CalendarDay& today, const CalendarDay& last);

// Stores today's date at a first start (and the interval) or when the
// check is due; then, when due, asks and on yes runs the update. True when
// the check was due.
bool CheckForUpdateDue(CProgramIni& ini, const CalendarDay& today, const std::function<bool()>& askUpdate,
                       const std::function<void()>& runUpdate);
// The same with the system date (UTC), the program's ini, the remembered
// question and the online update.
void CheckForUpdateDue(const std::function<void()>& runUpdate);
