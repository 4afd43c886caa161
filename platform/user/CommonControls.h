// What the common controls share: the WM_NOTIFY header and the
// notification codes every one of them may send.
#pragma once

#include "platform/user/UserTypes.h"

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// Codes are negative numbers carried in a UINT, as on Windows.
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Styles the bar-like common controls share.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_BOTTOM = 0x0003;

// The class names of the common controls.
constexpr const char* WC_LISTVIEW = "SysListView32";
constexpr const char* WC_HEADER = "SysHeader32";
constexpr const char* WC_TABCONTROL = "SysTabControl32";
constexpr const char* UPDOWN_CLASS = "msctls_updown32";
constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";
constexpr const char* DATETIMEPICK_CLASS = "SysDateTimePick32";
constexpr const char* MONTHCAL_CLASS = "SysMonthCal32";
constexpr const char* RICHEDIT_CLASS = "RichEdit20A";

// The classes are always registered; kept for callers that ask first.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
inline void InitCommonControls() {}
