// Helpers of window tests: pumping the messages, and a window's area of
// the composed screen written out to be looked at: with
// TEV_SCREENSHOTS set, to <that folder>/<name>.bmp; nothing otherwise. The
// caller pumps its messages first so the window is painted.
#pragma once

#include "tests/support/TestSupport.h"

#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Handles every waiting message of the thread's windows.
inline void PumpWindowMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

inline void SaveWindowScreenshot(HWND window, const char* name)
{
    const char* folder = std::getenv("TEV_SCREENSHOTS");
    if (!folder)
        return;
    RECT r;
    GetWindowRect(window, &r);
    const ScreenImage& screen = ComposeScreen();
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, screen.width);
    r.bottom = std::min<LONG>(r.bottom, screen.height);
    tev::test::WriteBmp(std::string(folder) + "/" + name + ".bmp", r.right - r.left, r.bottom - r.top,
                        [&](int x, int y) { return screen.ColorAt(r.left + x, r.top + y); });
}

// The top-left width x height pixels of a window on the composed screen, as
// top-down RGB24 rows of 3 * width bytes.
inline std::vector<BYTE> WindowRgb24(HWND window, int width, int height)
{
    const ScreenImage& screen = ComposeScreen();
    RECT r;
    GetWindowRect(window, &r);
    std::vector<BYTE> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = screen.ColorAt(r.left + x, r.top + y);
            BYTE* p = rgb.data() + (size_t(y) * width + x) * 3;
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
        }
    return rgb;
}
