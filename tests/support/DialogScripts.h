// Dialogs of the tests on the offscreen screen: a dialog that runs a script
// inside its modal loop once it is shown, the message pump, and pictures of
// windows to look at.
#pragma once

#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Compositor.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// The texts of a dialog's shown check boxes, push buttons and text labels
// that do not fit their control: a check box's label stands right of the
// 13-pixel mark and 4 pixels of space; a push button's text stands within
// its 2-pixel edges (and the default button's frame), right of its picture
// and 2 pixels when it has one; labels and multi-line check boxes wrap
// within the height.
inline int PictureWidth(HWND button)
{
    const auto picture = reinterpret_cast<HANDLE>(SendMessage(button, BM_GETIMAGE, 0, 0));
    if (!picture)
        return 0;
    SIZE size{};
    BITMAP bm{};
    if (GetIconSize(static_cast<HICON>(picture), &size))
        return 2 + size.cx;
    return GetObject(picture, sizeof bm, &bm) ? 2 + bm.bmWidth : 0;
}

inline std::vector<std::string> CutTexts(HWND dialog)
{
    std::vector<std::string> cut;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = GetWindowLong(c, GWL_STYLE);
        char kind[32] = {}, text[256] = {};
        GetClassName(c, kind, sizeof kind);
        const bool checkBox = std::string(kind) == "Button" && (style & 0xF) == BS_AUTOCHECKBOX;
        const bool push = std::string(kind) == "Button" && (style & 0xF) <= BS_DEFPUSHBUTTON;
        const bool label = std::string(kind) == "Static" && (style & SS_TYPEMASK) <= SS_RIGHT;
        GetWindowText(c, text, sizeof text);
        if (!(checkBox || push || label) || !IsWindowVisible(c) || !*text)
            continue;
        RECT client{};
        GetClientRect(c, &client);
        HDC dc = GetDC(c);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(c, WM_GETFONT, 0, 0)));
        int width = client.right - (checkBox ? 17 : 0);
        if (push)
            width -= 4 + ((style & 0xF) == BS_DEFPUSHBUTTON ? 2 : 0) + PictureWidth(c);
        const bool wraps = label || (style & BS_MULTILINE);
        RECT needed{0, 0, width, 0};
        DrawText(dc, text, -1, &needed, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        if (needed.right > width || needed.bottom > client.bottom)
            cut.push_back(text);
    }
    return cut;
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
