// Data kept with windows for their users: named properties and scroll-bar
// state; the monitor (there is one: the virtual screen) and system
// parameters; batched placement.
#pragma once

#include "platform/user/UserTypes.h"

#include <vector>

// ---- window properties -----------------------------------------------------------------
// Names are matched without regard to case; MAKEINTATOM values work too.
// Properties left on a window are dropped when it goes.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

// ---- scroll bars -----------------------------------------------------------------------------
// A window with WS_VSCROLL or WS_HSCROLL has its bars beside and below its
// client area, drawn and clicked there (WM_VSCROLL/WM_HSCROLL with lParam
// 0); the bar shows while the style is set (ShowScrollBar), and is greyed
// while the range has nothing to scroll.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// WM_HSCROLL/WM_VSCROLL requests.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;
struct SCROLLINFO {
    UINT cbSize = 0;
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;
// The page is kept within the range and the position within
// [nMin, nMax - max(nPage - 1, 0)]; returns the position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
// Sets or clears WS_HSCROLL / WS_VSCROLL (SB_BOTH: both) and lays out the frame again.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- the monitors and system parameters -----------------------------------------------------
// The screen is a list of monitors, the first one primary, each with a work
// area (the part not taken by panels). By default one monitor covers the
// whole virtual screen; tests and the presenter set the list, and a change
// sends WM_DISPLAYCHANGE to every top-level window. The virtual screen
// becomes the smallest rectangle from (0, 0) that holds every monitor.
struct DisplayMonitor {
    RECT monitor;
    RECT work;
};
void SetDisplayMonitors(const std::vector<DisplayMonitor>& monitors);
std::vector<DisplayMonitor> GetDisplayMonitors();

struct HMONITOR__ {
    int unused;
};
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);
// Every monitor meeting the clip rectangle (all without one), primary first;
// the device context is not used. FALSE when the callback stopped it.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETWHEELSCROLLCHARS = 0x006C;
struct NONCLIENTMETRICS {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
    int iPaddedBorderWidth;
};
// The getters above; other actions fail (nothing is ever set).
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

// ---- batched placement, and other window calls ---------------------------------------------------
struct HDWP__ {
    int unused;
};
using HDWP = HDWP__*;
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP batch); // applies the moves in the order given
// One window at a time stops being painted until unlocked (null), when it
// is repainted whole.
BOOL LockWindowUpdate(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert); // returns whether it was active
BOOL MessageBeep(UINT type);
HWND GetLastActivePopup(HWND owner);
