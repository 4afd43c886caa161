// The controls of a property frame's shown page as the tests drive them:
// found by id, their lines read, a line chosen as the user chooses it.
#pragma once

#include "platform/user/ComboBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tev::test {

// The control with that id on the frame's shown page; null without one.
inline HWND PageControl(HWND frame, int id)
{
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (HWND control = GetDlgItem(page, id); control && IsWindowVisible(page))
            return control;
    return nullptr;
}

inline std::vector<std::string> ComboLines(HWND list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < int(SendMessage(list, CB_GETCOUNT, 0, 0)); ++i) {
        char text[64] = {};
        SendMessage(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

inline std::string ChosenLine(HWND list)
{
    const LRESULT chosen = SendMessage(list, CB_GETCURSEL, 0, 0);
    char text[64] = {};
    if (chosen >= 0)
        SendMessage(list, CB_GETLBTEXT, WPARAM(chosen), reinterpret_cast<LPARAM>(text));
    return text;
}

// Chooses the line of the page's list: selected, and the page told of the change.
inline void ChoosePageLine(HWND frame, int id, const char* text)
{
    HWND list = PageControl(frame, id);
    ASSERT_NE(list, nullptr) << "no list " << id;
    const LRESULT line = SendMessage(list, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(line, 0) << text;
    SendMessage(list, CB_SETCURSEL, WPARAM(line), 0);
    SendMessage(GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

} // namespace tev::test
