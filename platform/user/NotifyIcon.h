// The notification area: icons of the program at the bottom right of the
// virtual screen, each a small topmost window. A click on an icon is posted
// to its window as the icon's callback message, with the icon's id in
// wParam and the mouse message (WM_LBUTTONUP, WM_RBUTTONUP) in lParam.
#pragma once

#include "platform/user/UserTypes.h"

constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4;

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);
// The window showing the icon of that window and id, or null.
HWND FindNotifyIconWindow(HWND owner, UINT id);
