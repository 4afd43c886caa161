// The month calendar ("SysMonthCal32"): one month as a grid of days with
// the month and year above it, "<" and ">" to turn the months. A click on a
// day, or Enter, picks it (MCN_SELECT); the arrow keys and Page Up/Down move
// the selection by a day, a week or a month (MCN_SELCHANGE). Weeks start on
// Monday; days of the months beside show greyed and a click on one turns to
// its month. WM_PRINTCLIENT paints the calendar into the DC given.
#pragma once

#include "platform/user/CommonControls.h"

constexpr UINT MCM_FIRST = 0x1000;
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1; // lParam SYSTEMTIME*; TRUE
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2; // lParam SYSTEMTIME*; FALSE for a date that does not exist

constexpr UINT MCN_SELECT = 0u - 746;
constexpr UINT MCN_SELCHANGE = 0u - 749;
struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd; // the same day: one day is chosen at a time
};
