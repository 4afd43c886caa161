// Dialogs of the tests on the offscreen screen: a dialog that runs a script
// inside its modal loop once it is shown, the message pump, and pictures of
// windows to look at.
#pragma once

#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"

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

// A left click at a point of the screen, and the messages it brings.
inline void ClickAt(int x, int y)
{
    InjectMouseButton(MouseButton::Left, true, x, y);
    InjectMouseButton(MouseButton::Left, false, x, y);
    Pump();
}

// A left click in the middle of a dialog's control.
inline void ClickDlgItem(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline std::string DlgItemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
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
