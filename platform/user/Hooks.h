// Hooks of the calling thread: WH_CBT (told of window creation, destruction,
// activation and focus before they happen, able to refuse them) - how a
// class library attaches its objects to windows at creation -, WH_GETMESSAGE
// (sees each message GetMessage or PeekMessage returns), and
// WH_CALLWNDPROC / WH_CALLWNDPROCRET (see each sent message before and
// after the window procedure handles it, on the receiving thread).
#pragma once

#include "platform/user/UserTypes.h"

struct HHOOK__ {
    int unused;
};
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int HC_ACTION = 0;

// lParam of the WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks; their wParam is
// non-zero when the message came from the receiving thread itself.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
struct CWPRETSTRUCT {
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

// WH_CBT codes. A non-zero answer refuses the operation.
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_ACTIVATE = 5;  // wParam: window; lParam: CBTACTIVATESTRUCT*
constexpr int HCBT_CREATEWND = 3; // wParam: the new window; lParam: CBT_CREATEWND*
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_SETFOCUS = 9; // wParam: window gaining focus; lParam: window losing it

struct CBT_CREATEWND {
    CREATESTRUCT* lpcs;
    HWND hwndInsertAfter;
};
struct CBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
};

// Thread hooks only (threadId 0 or another thread's id are refused);
// the newest hook is called first and passes on with CallNextHookEx.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
