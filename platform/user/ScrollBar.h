// The "ScrollBar" control. It keeps its range, page and position as the
// SB_CTL bar of its window (SetScrollInfo(control, SB_CTL, ...) works as
// SBM_SETSCROLLINFO does) and tells its parent WM_HSCROLL or WM_VSCROLL
// with its handle in lParam as it is clicked and dragged; moving the
// position is the parent's business, as on Windows.
#pragma once

#include "platform/user/UserTypes.h"

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

constexpr UINT SBM_SETPOS = 0x00E0; // wParam pos, lParam redraw; returns the old position
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3; // wParam, lParam: int* min and max
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9; // wParam redraw, lParam SCROLLINFO*
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// Disables the arrows of a window's own bar (SB_BOTH: both bars); a bar
// with both arrows disabled is drawn disabled and ignores clicks.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
// The flat scroll bars of the common controls are the window's own bars.
inline BOOL InitializeFlatSB(HWND hwnd) { return hwnd != nullptr; }
inline BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows)
{
    return EnableScrollBar(hwnd, static_cast<UINT>(bar), arrows);
}
