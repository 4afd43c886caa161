// The video monitor of a test: a screen-sized parent window and the
// program's monitor in it with a picture of the given size.
#pragma once

#include "monitor/GraphicsLayoutWnd.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

inline HWND MakeScreenWindow(int width = 800, int height = 600)
{
    return CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                          nullptr, nullptr, nullptr, nullptr);
}

// Null when the monitor cannot be made.
inline CTheNewTrakoGraphics* OpenMonitorIn(HWND parent, int pictureWidth, int pictureHeight)
{
    auto* monitor = new CTheNewTrakoGraphics;
    if (monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr) != 1) {
        delete monitor;
        return nullptr;
    }
    const PictureMargins& m = monitor->GetPictureMargins();
    monitor->SetWindowPos(nullptr, 0, 0, pictureWidth + m.left + m.right, pictureHeight + m.top + m.bottom,
                          SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
    return monitor;
}
