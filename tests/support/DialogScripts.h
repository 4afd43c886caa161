// Dialogs of the tests on the offscreen screen: a dialog that runs a script
// inside its modal loop once it is shown, the message pump, and pictures of
// windows to look at.
#pragma once

#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace tev::test {

inline void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd* window = CWnd::FromHandlePermanent(GetAncestor(msg.hwnd, GA_ROOT)))
            if (window->PreTranslateMessage(&msg))
                continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// With TEV_SCREENSHOTS set, the window's area of the screen goes to
// <that folder>/<name>.bmp to be looked at.
inline void Screenshot(HWND window, const char* name)
{
    Pump();
    SaveWindowScreenshot(window, name);
}

// A dialog of the test that runs `script` once it is shown, inside its
// modal loop.
template <class Dialog>
class Scripted : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(Scripted&)> script;
    BOOL OnInitDialog() override
    {
        const BOOL result = Dialog::OnInitDialog();
        this->PostMessage(WM_APP);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && script) {
            auto run = std::move(script);
            run(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
};

} // namespace tev::test
