// The status bar ("msctls_statusbar32"): a strip at the bottom of its
// parent (it places itself there on WM_SIZE, which the parent passes on) in
// parts, each with a text or drawn by the parent.
#pragma once

#include "platform/user/CommonControls.h"

constexpr DWORD SBARS_SIZEGRIP = 0x0100;

constexpr UINT SB_SETTEXT = WM_USER + 1; // wParam part | SBT_*; part 255 is the simple mode's
constexpr UINT SB_GETTEXT = WM_USER + 2; // MAKELONG(length, SBT_* of the part)
constexpr UINT SB_GETTEXTLENGTH = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4; // wParam count, lParam int right edges (-1: to the end)
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9; // one part over the whole bar
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SIMPLEID = 0x00FF;
constexpr UINT SBT_OWNERDRAW = 0x1000; // lParam is a data word for WM_DRAWITEM
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
