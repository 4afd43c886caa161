// The multi-document client window (class "MDIClient"): child windows of
// documents inside a frame, one of them active, arranged by cascade, tile
// and icon rows, and listed at the end of the frame's window menu; driven
// by the WM_MDI* messages, with the frame's and the children's default
// procedures that complete the protocol.
#pragma once

#include "platform/user/UserTypes.h"

inline const char* const kMdiClientClass = "MDIClient";

constexpr UINT WM_MDICREATE = 0x0220;   // lParam MDICREATESTRUCT*: the new child
constexpr UINT WM_MDIDESTROY = 0x0221;  // wParam the child
constexpr UINT WM_MDIACTIVATE = 0x0222; // to the client: wParam the child; to children: wParam losing, lParam gaining
constexpr UINT WM_MDIRESTORE = 0x0223;  // wParam the child
constexpr UINT WM_MDINEXT = 0x0224;     // wParam the child (0: the active), lParam 0 next, else previous
constexpr UINT WM_MDIMAXIMIZE = 0x0225; // wParam the child
constexpr UINT WM_MDITILE = 0x0226;     // wParam MDITILE_*
constexpr UINT WM_MDICASCADE = 0x0227;  // wParam MDITILE_SKIPDISABLED
constexpr UINT WM_MDIICONARRANGE = 0x0228; // minimised children in a row along the bottom
constexpr UINT WM_MDIGETACTIVE = 0x0229;   // the active child; lParam BOOL* receives whether it is maximised
constexpr UINT WM_MDISETMENU = 0x0230;     // wParam frame menu, lParam window menu: the previous frame menu
constexpr UINT WM_MDIREFRESHMENU = 0x0234; // lists the children again; the frame menu

constexpr WPARAM MDITILE_VERTICAL = 0x0;
constexpr WPARAM MDITILE_HORIZONTAL = 0x1;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x2;

// The client's creation parameter: the menu whose end lists the children,
// and the command id of the first child (the others follow).
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

// A child to make: its CREATESTRUCT's lpCreateParams points to this record.
struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x; // CW_USEDEFAULT: the next cascade place
    int y;
    int cx; // CW_USEDEFAULT: three quarters of the client
    int cy;
    DWORD style;
    LPARAM lParam;
};

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM lParam);
// A frame's default: the client fills its client area, a window-menu
// command activates that child, the rest goes to DefWindowProc.
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
// A child's default: closing asks the client to destroy it, a click or
// WM_CHILDACTIVATE activates it, Ctrl+F6 moves on, maximising fills the
// client, a new title renews the window menu.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 (Ctrl+Tab) activates the next
// one (with Shift the previous one); true when the key was taken.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);
