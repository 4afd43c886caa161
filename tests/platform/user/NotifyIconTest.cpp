// The notification area: icons line up from the screen's bottom right, a
// click reaches the icon's window as its callback message, and a removed
// icon makes room.
#include "UserTestSupport.h"

#include "platform/user/NotifyIcon.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tev::test;

namespace {

// Taken from the WM_APP range, which is left to applications, so the callback can't be mistaken
// for a system message in the log.
constexpr UINT kIconMessage = WM_APP + 7;

// No NIF_ICON is set, so the icon is added without an image; the flags make only the callback
// message and the tip count.
NOTIFYICONDATA IconOf(HWND owner, UINT id, const char* tip)
{
    NOTIFYICONDATA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner;
    icon.uID = id;
    icon.uFlags = NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = kIconMessage;
    std::snprintf(icon.szTip, sizeof icon.szTip, "%s", tip);
    return icon;
}

// Looks the icon's window up on every call, so a later call sees where the icon has moved to.
RECT PlaceOf(HWND owner, UINT id)
{
    RECT r{};
    GetWindowRect(FindNotifyIconWindow(owner, id), &r);
    return r;
}

// The tip is read back as the text of the icon's window, cut to 63 characters by the buffer.
std::string TipOf(HWND owner, UINT id)
{
    char text[64] = {};
    GetWindowText(FindNotifyIconWindow(owner, id), text, sizeof text);
    return text;
}

TEST(NotifyIconTest, IconsLineUpAtTheBottomRightAndAClickReachesTheirWindow)
{
    const SIZE before = GetVirtualScreenSize();
    SetVirtualScreenSize(800, 600);
    HWND owner = MakeWindow(WS_POPUP, 0, 0, 50, 50);
    WindowGuard guard{owner};
    NOTIFYICONDATA first = IconOf(owner, 1, "Primo"), second = IconOf(owner, 2, "Secondo");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &first));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &first)) << "one icon of an id";
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &second));
    const RECT a = PlaceOf(owner, 1), b = PlaceOf(owner, 2);
    // On the 800 x 600 screen this leaves a margin of 4 pixels at the right and at the bottom.
    EXPECT_EQ(a.right, 796);
    EXPECT_EQ(a.bottom, 596);
    EXPECT_LT(b.right, a.left) << "the second left of the first";
    EXPECT_EQ(b.bottom, a.bottom);
    EXPECT_EQ(TipOf(owner, 2), "Secondo");

    std::snprintf(second.szTip, sizeof second.szTip, "%s", "Cambiato");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &second));
    EXPECT_EQ(TipOf(owner, 2), "Cambiato");

    // Cleared here so that only messages caused by the click below can satisfy the check.
    Log().Clear();
    InjectMouseButton(MouseButton::Left, true, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    InjectMouseButton(MouseButton::Left, false, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    // Runs until the queue is empty, so messages posted while the click is being dispatched are
    // handled too.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    bool clicked = false;
    for (const LoggedMessage& m : Log().All())
        clicked |= m.hwnd == owner && m.msg == kIconMessage && m.wParam == 2 && m.lParam == WM_LBUTTONUP;
    EXPECT_TRUE(clicked) << "the id in wParam, the mouse message in lParam";

    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &first));
    EXPECT_EQ(FindNotifyIconWindow(owner, 1), nullptr);
    // Its right edge was below the first's left edge before, so 796 shows that it moved.
    EXPECT_EQ(PlaceOf(owner, 2).right, 796) << "the second moves into the first's place";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &first));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &second));
    SetVirtualScreenSize(before.cx, before.cy);
}

} // namespace
