// Menus: items and their states, popup menus tracked with keys and the
// mouse (with their notifications to the owner), owner-drawn items on the
// screen, and accelerator tables.
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Controls.h"
#include "platform/user/Menu.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr UINT kOpen = 101, kGreyed = 102, kSave = 103, kDeep = 110, kDrawn = 120;
constexpr UINT WM_TEST_STEP = WM_APP + 7;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        UseManualUserClock(700000);
        SetVirtualScreenSize(640, 480);
        PumpPendingMessages();
        m_owner = MakeWindow(WS_POPUP | WS_VISIBLE, 20, 20, 200, 150, nullptr, 0, &m_handler);
        m_guard.Add(m_owner);
        SetActiveWindow(m_owner);
        SetFocus(m_owner);
        PumpPendingMessages();
        Log().Clear();

        m_sub = CreatePopupMenu();
        AppendMenu(m_sub, MF_STRING, kDeep, "&Deep");
        m_menu = CreatePopupMenu();
        AppendMenu(m_menu, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenu(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m_menu, MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
        AppendMenu(m_menu, MF_STRING, kSave, "&Save");
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_sub), "&More");
    }
    void TearDown() override
    {
        DestroyMenu(m_menu);
        PumpPendingMessages();
        UseRealUserClock();
    }
    void Keys(std::initializer_list<UINT> keys)
    {
        for (UINT vk : keys) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
    }
    std::vector<WPARAM> Selections()
    {
        std::vector<WPARAM> out;
        for (auto& e : Log().All())
            if (e.hwnd == m_owner && e.msg == WM_MENUSELECT)
                out.push_back(LOWORD(static_cast<DWORD>(e.wParam)));
        return out;
    }

    Handler m_handler;
    HWND m_owner = nullptr;
    HMENU m_menu = nullptr;
    HMENU m_sub = nullptr;
    WindowGuard m_guard;
};

TEST_F(MenuTest, ItemsStatesAndSubmenus)
{
    EXPECT_EQ(GetMenuItemCount(m_menu), 5);
    EXPECT_EQ(GetMenuItemID(m_menu, 0), kOpen);
    EXPECT_EQ(GetMenuItemID(m_menu, 4), static_cast<UINT>(-1)) << "a submenu has no id";
    EXPECT_EQ(GetSubMenu(m_menu, 4), m_sub);
    EXPECT_EQ(GetMenuState(m_menu, kGreyed, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(m_menu, 4, MF_BYPOSITION), MF_POPUP | (1u << 8));
    EXPECT_EQ(GetMenuState(m_menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(CheckMenuItem(m_menu, kDeep, MF_CHECKED), MF_UNCHECKED) << "commands are found in submenus";
    EXPECT_EQ(GetMenuState(m_sub, kDeep, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m_menu, kGreyed, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m_menu, 999, MF_GRAYED), -1);
    char text[32];
    EXPECT_EQ(GetMenuString(m_menu, kSave, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "&Save");
    EXPECT_TRUE(HiliteMenuItem(m_owner, m_menu, 0, MF_BYPOSITION | MF_HILITE));
    EXPECT_EQ(GetMenuState(m_menu, kOpen, MF_BYCOMMAND) & MF_HILITE, MF_HILITE);

    EXPECT_TRUE(InsertMenu(m_menu, kSave, MF_BYCOMMAND | MF_STRING, 104, "Before save"));
    EXPECT_EQ(GetMenuItemID(m_menu, 3), 104u);
    MENUITEMINFO info{
        sizeof info, MIIM_DATA | MIIM_FTYPE | MIIM_ID, MFT_OWNERDRAW, 0, 105, nullptr, nullptr, nullptr, 77, nullptr, 0,
        nullptr};
    EXPECT_TRUE(InsertMenuItem(m_menu, 0, TRUE, &info));
    MENUITEMINFO back{};
    back.cbSize = sizeof back;
    back.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
    EXPECT_TRUE(GetMenuItemInfo(m_menu, 105, FALSE, &back));
    EXPECT_EQ(back.dwItemData, 77u);
    EXPECT_EQ(back.fType, MFT_OWNERDRAW);

    MENUINFO mi{sizeof mi, MIM_MENUDATA | MIM_APPLYTOSUBMENUS, 0, 0, nullptr, 0, 42};
    EXPECT_TRUE(SetMenuInfo(m_menu, &mi));
    MENUINFO read{};
    read.cbSize = sizeof read;
    read.fMask = MIM_MENUDATA;
    EXPECT_TRUE(GetMenuInfo(m_sub, &read));
    EXPECT_EQ(read.dwMenuData, 42u);

    EXPECT_TRUE(DeleteMenu(m_menu, GetMenuItemCount(m_menu) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(m_sub)) << "deleting the item destroys its submenu";
    EXPECT_TRUE(SetMenu(m_owner, m_menu));
    EXPECT_EQ(GetMenu(m_owner), m_menu);
}

TEST_F(MenuTest, KeysSkipSeparatorsAndGreyedItemsAndEnterPicks)
{
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    BOOL picked = TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr);
    EXPECT_EQ(static_cast<UINT>(picked), kSave);
    EXPECT_EQ(Selections(), (std::vector<WPARAM>{kOpen, kSave, 0}));
    std::vector<UINT> loop = Log().Messages(m_owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    PumpPendingMessages();
    EXPECT_EQ(Log().Count(m_owner, WM_COMMAND), 0) << "TPM_RETURNCMD posts nothing";
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
}

TEST_F(MenuTest, SubmenusOpenWithRightAndThePickIsPostedAsACommand)
{
    Keys({VK_UP, VK_RIGHT, VK_RETURN});
    EXPECT_TRUE(TrackPopupMenu(m_menu, 0, 50, 50, 0, m_owner, nullptr));
    EXPECT_EQ(Log().Count(m_owner, WM_INITMENUPOPUP), 2) << "each level is announced";
    PumpPendingMessages();
    auto all = Log().All();
    auto command = std::find_if(all.begin(), all.end(), [&](auto& e) { return e.msg == WM_COMMAND; });
    ASSERT_NE(command, all.end());
    EXPECT_EQ(LOWORD(static_cast<DWORD>(command->wParam)), kDeep);
}

TEST_F(MenuTest, EscapeLeftAndMnemonics)
{
    Keys({VK_UP, VK_RIGHT, VK_LEFT, VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr), 0);
    InjectChar('s');
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr)), kSave);
    InjectChar('g');
    Keys({VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr), 0) << "greyed items are never picked";
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredDrawnAndClicked)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_OWNERDRAW, kDrawn, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xBEEF)));
    AppendMenu(menu, MF_STRING, kOpen, "Open");
    MEASUREITEMSTRUCT measured{};
    DRAWITEMSTRUCT drawn{};
    COLORREF seen = 0;
    m_handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measured = *mis;
            mis->itemWidth = 120;
            mis->itemHeight = 30;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn = *dis;
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dis->hDC, &dis->rcItem, red);
            DeleteObject(red);
            return TRUE;
        }
        if (msg == WM_TEST_STEP) {
            // The menu is up: look at it, then click its second item.
            UpdateWindow(GetTrackedPopupWindow(0));
            RECT r;
            GetWindowRect(GetTrackedPopupWindow(0), &r);
            seen = ComposeScreen().ColorAt(r.left + 10, r.top + 10);
            InjectMouseMove(r.left + 10, r.top + 2 + 30 + 5);
            InjectMouseButton(MouseButton::Left, true, r.left + 10, r.top + 2 + 30 + 5);
            InjectMouseButton(MouseButton::Left, false, r.left + 10, r.top + 2 + 30 + 5);
            return 0;
        }
        (void)hwnd;
        return std::nullopt;
    };
    PostMessage(m_owner, WM_TEST_STEP, 0, 0);
    BOOL picked = TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, m_owner, nullptr);
    EXPECT_EQ(static_cast<UINT>(picked), kOpen);
    EXPECT_EQ(measured.CtlType, ODT_MENU);
    EXPECT_EQ(measured.itemID, kDrawn);
    EXPECT_EQ(measured.itemData, 0xBEEFu);
    EXPECT_EQ(drawn.CtlType, ODT_MENU);
    EXPECT_EQ(drawn.hwndItem, reinterpret_cast<HWND>(menu));
    EXPECT_EQ(drawn.rcItem.bottom - drawn.rcItem.top, 30);
    EXPECT_EQ(seen, RGB(255, 0, 0)) << "what the owner drew is on the screen";
    DestroyMenu(menu);
}

TEST_F(MenuTest, AClickOutsideClosesTheMenu)
{
    m_handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TEST_STEP)
            return std::nullopt;
        InjectMouseButton(MouseButton::Left, true, 5, 470);
        InjectMouseButton(MouseButton::Left, false, 5, 470);
        return 0;
    };
    PostMessage(m_owner, WM_TEST_STEP, 0, 0);
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 300, 200, 0, m_owner, nullptr), 0);
}

TEST_F(MenuTest, AcceleratorsSendCommandsUnlessTheMenuGreysThem)
{
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', kSave}, {FVIRTKEY, VK_F4, kGreyed}, {0, 'x', kOpen}};
    HACCEL table = CreateAcceleratorTable(entries, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 3);
    SetMenu(m_owner, m_menu);
    InjectKey('S', true); // without Ctrl: no match
    InjectKey('S', false);
    InjectKey(VK_CONTROL, true);
    InjectKey('S', true);
    InjectKey('S', false);
    InjectKey(VK_CONTROL, false);
    InjectKey(VK_F4, true);
    InjectChar('x');
    int translated = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (TranslateAccelerator(m_owner, table, &msg)) {
            ++translated;
            continue;
        }
        DispatchMessage(&msg);
    }
    EXPECT_EQ(translated, 3);
    std::vector<WPARAM> commands;
    for (auto& e : Log().All())
        if (e.msg == WM_COMMAND)
            commands.push_back(e.wParam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(kSave, 1), MAKEWPARAM(kOpen, 1)}))
        << "the greyed command is not sent";
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
}

} // namespace
