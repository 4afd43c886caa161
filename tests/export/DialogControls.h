// A dialog's controls read and worked as the user would: a button clicked,
// a text read, a combo box's choice read or made.
#pragma once

#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <string>

inline void Click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

inline std::string Text(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

inline std::string Selected(HWND dialog, int id)
{
    HWND box = GetDlgItem(dialog, id);
    const LRESULT selected = SendMessage(box, CB_GETCURSEL, 0, 0);
    char text[128] = {};
    if (selected >= 0)
        SendMessage(box, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
    return text;
}

// Chooses the item with the text, and tells the dialog as a choice of the user does.
inline void Select(HWND dialog, int id, const char* text)
{
    HWND box = GetDlgItem(dialog, id);
    const LRESULT found = SendMessage(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(found, 0) << text;
    SendMessage(box, CB_SETCURSEL, WPARAM(found), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}
