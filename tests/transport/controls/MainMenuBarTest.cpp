// The row of main-menu buttons as a menu bar, driven by key scripts on the
// layer's manual clock: the held arrows switch menus at once and then every
// tick after 500 ms, keys used inside a menu hold the switch back, hidden
// buttons are skipped, a lone Alt highlights and Down opens.
#include "KeptServiceTables.h"
#include "PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "transport/controls/MainMenuBar.h"

#include "core/MainFrameServices.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kButtons[] = {5819, 5820, 5821, 5826, 5825, 5823};
constexpr int kHelpWizard = 5825;

HWND g_main = nullptr;
CMainMenuBar* g_bar = nullptr;
std::vector<int> g_opened;
int g_cancels = 0;

// The main frame's share: a menu button's command opens its menu (the
// popup stays open until WM_CANCELMODE closes it).
LRESULT CALLBACK MainFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_bar) {
        g_opened.push_back(LOWORD(wParam));
        g_bar->OpenMenu(LOWORD(wParam));
        return 0;
    }
    if (msg == WM_CANCELMODE && g_bar) {
        ++g_cancels;
        g_bar->OpenMenu(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MainMenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseManualUserClock(10000);
        WNDCLASS wc{};
        wc.lpfnWndProc = &MainFrameProc;
        wc.lpszClassName = "MenuBarMainFrame";
        RegisterClass(&wc);
        g_main = CreateWindowEx(0, "MenuBarMainFrame", "main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 100, nullptr, nullptr,
                                nullptr, nullptr);
        int x = 10;
        for (int id : kButtons) {
            buttons.push_back(CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, x, 10, 60, 20,
                                             g_main, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                             nullptr));
            x += 70;
        }
        GetMainFrameServices().GetMainFrameHwnd = [] { return g_main; };
        const int numbers[] = {0, 10, 11, 14, 13, 2};
        for (int i = 0; i < 6; ++i)
            bar.AddMainMenuButton(kButtons[i], numbers[i], kButtons[i] != kHelpWizard);
        g_bar = &bar;
        g_opened.clear();
        g_cancels = 0;
        // The cursor rests away from the buttons.
        SetCursorPos(700, 90);
    }
    void TearDown() override
    {
        InjectKey(VK_RIGHT, false);
        InjectKey(VK_LEFT, false);
        InjectKey(VK_DOWN, false);
        PumpWindowMessages();
        g_bar = nullptr;
        DestroyWindow(g_main);
        GetMainFrameServices().GetMainFrameHwnd = nullptr;
    }
    void Tick(DWORD ms)
    {
        AdvanceUserClock(ms);
        bar.TrackMenuBar();
    }
    static MSG Message(UINT message, WPARAM wParam)
    {
        MSG msg{};
        msg.hwnd = g_main;
        msg.message = message;
        msg.wParam = wParam;
        return msg;
    }

    KeptServiceTables kept;
    CMainMenuBar bar;
    std::vector<HWND> buttons;
};

TEST_F(MainMenuBar, HeldRightOpensTheNextMenuAtOnceThenEveryTickAfterTheDelay)
{
    bar.OpenMenu(5819);
    EXPECT_EQ(bar.GetCurrent(), 0);
    InjectKey(VK_RIGHT, true);
    Tick(20);
    EXPECT_EQ(g_opened, (std::vector<int>{5820}));
    EXPECT_EQ(bar.GetCurrent(), 1);
    EXPECT_EQ(g_cancels, 1);
    // Nothing more for 500 ms from the first step.
    for (int i = 0; i < 23; ++i)
        Tick(20);
    EXPECT_EQ(g_opened.size(), 1u);
    Tick(40);
    EXPECT_EQ(g_opened, (std::vector<int>{5820, 5821}));
    Tick(20);
    Tick(20);
    // The help wizard's button opens no menu: it is current, shown pressed,
    // and the next step switches without a popup to close.
    EXPECT_EQ(g_opened, (std::vector<int>{5820, 5821, 5826, kHelpWizard}));
    EXPECT_EQ(g_cancels, 4);
    Tick(20);
    EXPECT_EQ(g_opened.back(), 5823);
    EXPECT_EQ(g_cancels, 4);
    // Past the last button the row wraps to the first.
    Tick(20);
    EXPECT_EQ(g_opened.back(), 5819);
    InjectKey(VK_RIGHT, false);
    Tick(20);
    EXPECT_EQ(g_opened.size(), 6u);
}

TEST_F(MainMenuBar, ArrowsInsideTheMenuBelongToIt)
{
    bar.OpenMenu(5820);
    HMENU popup = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    bar.SetOpenPopup(popup);
    // A sub-menu entry selected with the keyboard: Right opens it.
    bar.OnMenuSelect(0, MF_POPUP, popup);
    InjectKey(VK_RIGHT, true);
    for (int i = 0; i < 40; ++i)
        Tick(20);
    EXPECT_TRUE(g_opened.empty());
    InjectKey(VK_RIGHT, false);
    Tick(20);
    // Inside the sub-menu Left closes it rather than switching.
    bar.OnMenuSelect(0, MF_MOUSESELECT, sub);
    InjectKey(VK_LEFT, true);
    Tick(20);
    EXPECT_TRUE(g_opened.empty());
    InjectKey(VK_LEFT, false);
    Tick(20);
    // Back in the top popup Left goes to the previous button at once.
    bar.OnMenuSelect(0, MF_MOUSESELECT, popup);
    InjectKey(VK_LEFT, true);
    Tick(20);
    EXPECT_EQ(g_opened, (std::vector<int>{5819}));
    DestroyMenu(popup);
    DestroyMenu(sub);
}

TEST_F(MainMenuBar, HiddenButtonsAreSkipped)
{
    ShowWindow(buttons[1], SW_HIDE);
    ShowWindow(buttons[2], SW_HIDE);
    EXPECT_EQ(bar.NextVisibleButton(0, true), 3);
    EXPECT_EQ(bar.NextVisibleButton(3, false), 0);
    EXPECT_EQ(bar.NextVisibleButton(0, false), 5);
    for (int i = 1; i < 6; ++i)
        ShowWindow(buttons[static_cast<size_t>(i)], SW_HIDE);
    // With all other buttons hidden the current menu stays.
    bar.OpenMenu(5819);
    InjectKey(VK_RIGHT, true);
    Tick(20);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(bar.GetCurrent(), 0);
}

TEST_F(MainMenuBar, MouseOverANeighbourSwitchesMenus)
{
    bar.OpenMenu(5819);
    Tick(20);
    EXPECT_TRUE(g_opened.empty());
    SetCursorPos(10 + 3 * 70 + 5, 15);
    Tick(20);
    EXPECT_EQ(g_opened, (std::vector<int>{5826}));
    // A cursor that rests changes nothing.
    Tick(20);
    EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(MainMenuBar, LoneAltHighlightsAndDownOpens)
{
    MSG altDown = Message(WM_SYSKEYDOWN, VK_MENU);
    MSG altUp = Message(WM_SYSKEYUP, VK_MENU);
    EXPECT_EQ(FilterMenuBarMessage(bar, &altDown), 0);
    // Alt with another key as a system key still counts as alone.
    MSG altF = Message(WM_SYSKEYDOWN, 'F');
    EXPECT_EQ(FilterMenuBarMessage(bar, &altF), 0);
    EXPECT_EQ(FilterMenuBarMessage(bar, &altUp), 1);
    EXPECT_EQ(bar.GetHighlighted(), 0);
    EXPECT_EQ(bar.GetCurrent(), 0);
    // Right moves the highlight, Down opens the highlighted button's menu.
    InjectKey(VK_RIGHT, true);
    Tick(20);
    EXPECT_EQ(bar.GetHighlighted(), 1);
    EXPECT_TRUE(g_opened.empty());
    InjectKey(VK_RIGHT, false);
    InjectKey(VK_DOWN, true);
    Tick(20);
    EXPECT_EQ(g_opened, (std::vector<int>{5820}));
    EXPECT_EQ(bar.GetHighlighted(), -1);
    InjectKey(VK_DOWN, false);

    // A second lone Alt removes the highlight; a plain key in between spoils it.
    FilterMenuBarMessage(bar, &altDown);
    FilterMenuBarMessage(bar, &altUp);
    EXPECT_EQ(bar.GetHighlighted(), 0);
    FilterMenuBarMessage(bar, &altDown);
    MSG key = Message(WM_KEYDOWN, 'A');
    FilterMenuBarMessage(bar, &key);
    EXPECT_EQ(FilterMenuBarMessage(bar, &altUp), 0);
    EXPECT_EQ(bar.GetHighlighted(), 0);
    FilterMenuBarMessage(bar, &altDown);
    EXPECT_EQ(FilterMenuBarMessage(bar, &altUp), 1);
    EXPECT_EQ(bar.GetHighlighted(), -1);
}

TEST_F(MainMenuBar, WithoutVisibleButtonsAltIsLeftToTheWindow)
{
    for (HWND button : buttons)
        ShowWindow(button, SW_HIDE);
    MSG altDown = Message(WM_SYSKEYDOWN, VK_MENU);
    MSG altUp = Message(WM_SYSKEYUP, VK_MENU);
    FilterMenuBarMessage(bar, &altDown);
    EXPECT_EQ(FilterMenuBarMessage(bar, &altUp), 0);
    EXPECT_EQ(bar.GetHighlighted(), -1);
}

TEST_F(MainMenuBar, EscapeClicksAndSwitchingAwayEndIt)
{
    bar.OpenMenu(kHelpWizard);
    bar.OnActivateApp(true);
    EXPECT_EQ(bar.GetCurrent(), 4);
    bar.OnActivateApp(false);
    EXPECT_EQ(bar.GetCurrent(), -1);

    bar.SetHighlight(2);
    MSG escape = Message(WM_KEYDOWN, 0x1B);
    EXPECT_EQ(FilterMenuBarMessage(bar, &escape), 0);
    EXPECT_EQ(bar.GetHighlighted(), -1);
    EXPECT_EQ(bar.GetCurrent(), -1);
    bar.SetHighlight(3);
    MSG right = Message(WM_RBUTTONDOWN, 0);
    FilterMenuBarMessage(bar, &right);
    EXPECT_EQ(bar.GetHighlighted(), -1);
    bar.SetHighlight(7);
    EXPECT_EQ(bar.GetHighlighted(), -1);
}

} // namespace
