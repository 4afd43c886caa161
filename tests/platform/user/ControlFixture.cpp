/*
 * Gives each test a fresh dialog on a manual clock and drives its controls by injecting input and
 * then pumping messages until handlers have run. What the dialog received is read back from the
 * shared message log, which SetUp clears, so queries cover everything since the test began,
 * including the dialog's own creation.
 */
#include "ControlFixture.h"

namespace tev::test {

void ControlFixture::SetUp()
{
    TestClass();
    UseManualUserClock(500000);
    SetVirtualScreenSize(640, 480);
    PumpPendingMessages();
    Log().Clear();
    m_dialog = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0, &m_handler);
    m_guard.Add(m_dialog);
}

void ControlFixture::TearDown()
{
    // Messages still queued are handled while the manual clock is in force, before real time
    // returns.
    PumpPendingMessages();
    UseRealUserClock();
}

HWND ControlFixture::Control(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
                             DWORD exStyle)
{
    // For a child window the menu parameter carries the control id, widened first to pointer size.
    return CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_dialog,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

void ControlFixture::ClickAt(HWND control, int x, int y, bool shift)
{
    POINT p{x, y};
    // Mouse input is injected in screen coordinates.
    ClientToScreen(control, &p);
    if (shift)
        InjectKey(VK_SHIFT, true);
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    if (shift)
        InjectKey(VK_SHIFT, false);
    AdvanceUserClock(1000); // no double clicks between tests' clicks
    PumpPendingMessages();
}

void ControlFixture::Press(UINT vk, bool shift, bool ctrl)
{
    if (shift)
        InjectKey(VK_SHIFT, true);
    if (ctrl)
        InjectKey(VK_CONTROL, true);
    InjectKey(vk, true);
    InjectKey(vk, false);
    // Modifiers are released after the key, in reverse order, so they are down for both its press
    // and its release.
    if (ctrl)
        InjectKey(VK_CONTROL, false);
    if (shift)
        InjectKey(VK_SHIFT, false);
    PumpPendingMessages();
}

void ControlFixture::Type(const std::string& text)
{
    // Taken as unsigned so that a byte such as 0xE9 is injected as 233 and not as -23.
    for (unsigned char c : text)
        InjectChar(c);
    PumpPendingMessages();
}

std::vector<WPARAM> ControlFixture::Commands()
{
    std::vector<WPARAM> out;
    for (auto& e : Log().All())
        if (e.hwnd == m_dialog && e.msg == WM_COMMAND)
            out.push_back(e.wParam);
    return out;
}

std::vector<WORD> ControlFixture::CommandCodes(int id)
{
    std::vector<WORD> out;
    // The low word is the control id and the high word the code: 0x00030065 is code 3 from control
    // 101.
    for (WPARAM w : Commands())
        if (LOWORD(static_cast<DWORD>(w)) == id)
            out.push_back(HIWORD(static_cast<DWORD>(w)));
    return out;
}

std::vector<UINT> ControlFixture::NotifyCodes()
{
    std::vector<UINT> out;
    for (auto& e : Log().All())
        if (e.hwnd == m_dialog && e.msg == WM_NOTIFY)
            out.push_back(e.notifyCode);
    return out;
}

} // namespace tev::test
