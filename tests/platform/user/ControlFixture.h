// A fixture for the standard controls: a visible top-level "dialog" window
// that records its messages, on a manual clock, with helpers that create
// controls in it and drive them through the input path.
#pragma once

#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Controls.h"

#include <gtest/gtest.h>

#include <string>

namespace tev::test {

class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND Control(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id, DWORD exStyle = 0);
    // A click (press and release) at client coordinates of `control`.
    void ClickAt(HWND control, int x = 5, int y = 5, bool shift = false);
    void Press(UINT vk, bool shift = false, bool ctrl = false); // a key down and up, pumped
    void Type(const std::string& text);                         // WM_CHAR for each byte, pumped
    // The WM_COMMAND wParams the dialog received.
    std::vector<WPARAM> Commands();
    // The notification codes of WM_COMMAND from control `id`.
    std::vector<WORD> CommandCodes(int id);
    // The WM_NOTIFY codes the dialog received.
    std::vector<UINT> NotifyCodes();

    Handler m_handler; // set by tests that need the dialog to answer
    HWND m_dialog = nullptr;
    WindowGuard m_guard;
};

} // namespace tev::test
