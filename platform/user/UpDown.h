// The up-down control ("msctls_updown32"): two arrows that step a position
// within a range, optionally showing it in a buddy window's text and
// placing themselves beside it.
#pragma once

#include "platform/user/CommonControls.h"

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010; // the window before it in z-order
constexpr DWORD UDS_ARROWKEYS = 0x0020; // the buddy's up and down keys step too
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDM_SETRANGE = WM_USER + 101; // lParam MAKELONG(upper, lower)
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104; // HIWORD non-zero: the buddy's text is no number in range
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETBASE = WM_USER + 109; // 10 or 16
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111; // wParam lower, lParam upper
constexpr UINT UDM_GETRANGE32 = WM_USER + 112; // wParam, lParam: int* lower and upper
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114; // lParam: BOOL* error (may be null)

// Before each step: the parent answers non-zero to refuse it. Then
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the new
// position, lParam the control.
constexpr UINT UDN_DELTAPOS = 0u - 722;
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
