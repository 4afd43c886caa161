// The trackbar ("msctls_trackbar32"): a thumb that slides along a channel
// between a minimum and a maximum, moved by the mouse (dragging the thumb,
// or a page at a time by pressing beside it, repeated while held) and by
// the arrow, page, Home and End keys. Each move reaches the parent as
// WM_HSCROLL (WM_VSCROLL with TBS_VERT) with a TB_* code, the position in
// the high word for the thumb codes, lParam the control. Vertical bars have
// their minimum at the top.
#pragma once

#include "platform/user/CommonControls.h"

constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";

constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_NOTHUMB = 0x0080;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;      // wParam redraw, lParam the position
constexpr UINT TBM_SETRANGE = WM_USER + 6;    // lParam MAKELONG(minimum, maximum)
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7; // wParam redraw, lParam the minimum
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21; // lParam the size; answers the old one
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;   // lParam RECT*
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26; // lParam RECT*
constexpr UINT TBM_SETPOSNOTIFY = WM_USER + 34;   // as TBM_SETPOS, and the parent hears TB_THUMBPOSITION

// The codes of the parent's scroll messages.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;
