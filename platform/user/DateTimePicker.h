// The date and time picker ("SysDateTimePick32"): a field showing a date or
// a time in a format, edited a part (day, month, year, hour...) at a time
// with the arrow keys, digits or its up-down arrows, kept within a range.
// There is no drop-down month calendar: the arrows step the chosen part.
// With DTS_UPDOWN the arrows are an up-down child window (its first child).
// The background is drawn in WM_ERASEBKGND, the text over it in WM_PAINT.
#pragma once

#include "platform/user/CommonControls.h"

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;        // a check box: no date at all when cleared
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000; // "dd/MM/yyyy"
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;  // "d MMMM yyyy", month names of the locale
constexpr DWORD DTS_TIMEFORMAT = 0x0009;      // "HH:mm:ss"
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1; // lParam SYSTEMTIME*; GDT_VALID or GDT_NONE
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2; // wParam GDT_VALID (lParam SYSTEMTIME*) or GDT_NONE
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;      // lParam SYSTEMTIME[2]; returns GDTR_* set
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;      // wParam GDTR_*, lParam SYSTEMTIME[2] (min, max)
constexpr UINT DTM_SETFORMAT = DTM_FIRST + 5;     // lParam: d dd M MM MMM MMMM yy yyyy h hh H HH m mm s ss t tt, 'text'
constexpr LRESULT GDT_ERROR = -1;
constexpr LRESULT GDT_VALID = 0;
constexpr LRESULT GDT_NONE = 1;
constexpr WPARAM GDTR_MIN = 0x0001;
constexpr WPARAM GDTR_MAX = 0x0002;

// Each change the user makes.
constexpr UINT DTN_DATETIMECHANGE = 0u - 759;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags; // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};
