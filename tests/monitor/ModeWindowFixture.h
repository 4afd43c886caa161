// The output windows of the filter-graph mode tests: the layer's classes
// registered, a visible window on the composed screen (and a second one
// beside it), and the colour at a point of a window's client area.
#pragma once

#include "monitor/VideoSourceFilter.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShow.h"
#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

class ModeWindowFixture : public ::testing::Test {
protected:
    static constexpr int kLeft = 30, kTop = 20, kSecondLeft = 400;

    void SetUp() override
    {
        RegisterFilterGraphClasses();
        RegisterVideoSourceFilterClass();
        SetVirtualScreenSize(800, 400);
        window = MakeWindow(kLeft);
        second = MakeWindow(kSecondLeft);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        DestroyWindow(second);
        PumpWindowMessages();
    }
    static HWND MakeWindow(int left)
    {
        return CreateWindowEx(0, tev::test::PlainWindowClass(), "output", WS_POPUP | WS_VISIBLE, left, kTop, 320, 240,
                              nullptr, nullptr, nullptr, nullptr);
    }
    static COLORREF At(HWND of, int x, int y)
    {
        RECT r;
        GetWindowRect(of, &r);
        return ComposeScreen().ColorAt(r.left + x, r.top + y);
    }
    static bool Near(COLORREF a, COLORREF b, int tolerance = 6)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
               std::abs(GetGValue(a) - GetGValue(b)) <= tolerance && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
    }
    // Waits up to two seconds for the condition, handling messages.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // A description for the window's whole client area, 160 x 120 frames.
    static VideoModeDescription OutputDescription(VideoModeDescription d, HWND window)
    {
        d.window = window;
        d.windowRect = RECT{0, 0, 320, 240};
        d.sourceRect = d.frameRect = RECT{0, 0, 160, 120};
        d.aspectRatio = 4.0 / 3.0;
        d.flags = VMD_FIXED_ASPECT;
        return d;
    }

    HWND window = nullptr;
    HWND second = nullptr;
};
