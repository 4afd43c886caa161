// A main window that darkens while it is disabled, as the program's frame
// does while a modal dialog or a long run holds it.
#pragma once

#include "gui/dialogs/DarkenWndProvider.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/PlainWindowClass.h"

namespace tev::test {

class DarkeningMainWindow : public CWnd, public CZQ_DarkenWndProvider {
public:
    DarkeningMainWindow()
    {
        CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        CreateDarkenWindow(this);
    }
    ~DarkeningMainWindow() override
    {
        DestroyDarkenWindow();
        DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENABLE)
            Darken(!wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace tev::test
