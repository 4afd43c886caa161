// A registered window class with the default window procedure, for the
// owners, parents and views that tests make.
#pragma once

#include "platform/user/Window.h"

namespace tev::test {

inline const char* PlainWindowClass()
{
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "PlainTestWindow";
        RegisterClass(&wc);
        return "PlainTestWindow";
    }();
    return name;
}

} // namespace tev::test
