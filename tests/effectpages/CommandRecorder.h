// A main window as far as the pages and editors talk to it: the commands
// it gets.
#pragma once

#include "platform/mfc/Wnd.h"

#include <vector>

class CommandRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};
