// Menus: items and their states, popup menus tracked with keys and the
// mouse (with their notifications to the owner), owner-drawn items on the
// screen, and accelerator tables.
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Controls.h"
#include "platform/user/Menu.h"

#include <gtest/gtest.h>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// Checks menu behaviour by queueing keyboard and mouse input first and then letting the menu's own
// message loop consume it until the menu closes. One fixture builds an owner window with a sample
// popup menu, and a second derives from it and adds a framed window with a menu bar. Messages
// reaching these windows go into a shared log, which the tests filter by window and message to
// check notifications and their order. When a test must look at or click a menu that is open, it
// posts WM_TEST_STEP, and m_handler does the work from inside the menu's loop.
constexpr UINT kOpen = 101, kGreyed = 102, kSave = 103, kDeep = 110, kDrawn = 120;
// Posted before tracking starts, this message waits in the queue until the menu's loop dispatches
// it, so its handler runs while the popup is up. The calling code cannot do that itself, because
// TrackPopupMenu does not return until the menu is closed.
constexpr UINT WM_TEST_STEP = WM_APP + 7;

// Holds the owner window and the menu tree shared by the tests. m_handler is passed to the window
// by address, so a test can assign a new lambda after SetUp and the existing window will use it.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        UseManualUserClock(700000);
        SetVirtualScreenSize(640, 480);
        // The queue is drained before the window is made and again after it takes the focus. The
        // log is then cleared, so messages from activation don't count in a test's expectations.
        PumpPendingMessages();
        m_owner = MakeWindow(WS_POPUP | WS_VISIBLE, 20, 20, 200, 150, nullptr, 0, &m_handler);
        m_guard.Add(m_owner);
        SetActiveWindow(m_owner);
        SetFocus(m_owner);
        PumpPendingMessages();
        Log().Clear();

        // The submenu is built first because its handle is what AppendMenu takes in place of an id
        // for the MF_POPUP entry below.
        m_sub = CreatePopupMenu();
        AppendMenu(m_sub, MF_STRING, kDeep, "&Deep");
        // Tests rely on these positions: 0 Open, 1 separator, 2 Greyed, 3 Save, 4 More. Adding or
        // moving an entry changes the key sequences and the expected positions in several tests.
        m_menu = CreatePopupMenu();
        AppendMenu(m_menu, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenu(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m_menu, MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
        AppendMenu(m_menu, MF_STRING, kSave, "&Save");
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_sub), "&More");
    }
    void TearDown() override
    {
        // Destroying a menu also destroys the submenus still attached to it, so m_sub needs no
        // call of its own.
        DestroyMenu(m_menu);
        PumpPendingMessages();
        UseRealUserClock();
    }
    // Queues a press and a release for each key in order. Nothing reacts until a message loop
    // runs, so a whole session, including the key that ends it, can be queued before
    // TrackPopupMenu is called.
    void Keys(std::initializer_list<UINT> keys)
    {
        for (UINT vk : keys) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
    }
    // Extracts the low words of the owner's WM_MENUSELECT messages, in order. For a command that
    // word is its id, for an entry with a submenu its position, and the message sent as the menu
    // closes gives 0. A 0 can therefore mean either position 0 or the end.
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
    // Declared last, so it is destroyed before m_handler, whose address the windows were given.
    WindowGuard m_guard;
};

TEST_F(MenuTest, ItemsStatesAndSubmenus)
{
    EXPECT_EQ(GetMenuItemCount(m_menu), 5);
    EXPECT_EQ(GetMenuItemID(m_menu, 0), kOpen);
    EXPECT_EQ(GetMenuItemID(m_menu, 4), static_cast<UINT>(-1)) << "a submenu has no id";
    EXPECT_EQ(GetSubMenu(m_menu, 4), m_sub);
    EXPECT_EQ(GetMenuState(m_menu, kGreyed, MF_BYCOMMAND), MF_GRAYED);
    // For an entry with a submenu the state carries the submenu's item count in the high byte.
    // m_sub holds one item, hence 1 << 8.
    EXPECT_EQ(GetMenuState(m_menu, 4, MF_BYPOSITION), MF_POPUP | (1u << 8));
    EXPECT_EQ(GetMenuState(m_menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    // CheckMenuItem returns the previous state, so the first check reports MF_UNCHECKED. The next
    // line reads the new state from m_sub itself to show that the item was changed there.
    EXPECT_EQ(CheckMenuItem(m_menu, kDeep, MF_CHECKED), MF_UNCHECKED) << "commands are found in submenus";
    EXPECT_EQ(GetMenuState(m_sub, kDeep, MF_BYCOMMAND), MF_CHECKED);
    // The return value is again the state before the call: the item was greyed and is now enabled.
    // An id that is found nowhere gives -1, as the next line checks.
    EXPECT_EQ(EnableMenuItem(m_menu, kGreyed, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m_menu, 999, MF_GRAYED), -1);
    char text[32];
    // The length counts the ampersand but not the terminating zero: "&Save" is 5.
    EXPECT_EQ(GetMenuString(m_menu, kSave, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "&Save");
    EXPECT_TRUE(HiliteMenuItem(m_owner, m_menu, 0, MF_BYPOSITION | MF_HILITE));
    EXPECT_EQ(GetMenuState(m_menu, kOpen, MF_BYCOMMAND) & MF_HILITE, MF_HILITE);

    // Inserting by command places the new item before the one named. Save was at position 3, so
    // 104 takes 3 and Save moves to 4.
    EXPECT_TRUE(InsertMenu(m_menu, kSave, MF_BYCOMMAND | MF_STRING, 104, "Before save"));
    EXPECT_EQ(GetMenuItemID(m_menu, 3), 104u);
    // The fields are set by position: 105 is the item's id and 77 its item data. fMask names the
    // fields that count, so the null text and bitmaps are not applied.
    MENUITEMINFO info{
        sizeof info, MIIM_DATA | MIIM_FTYPE | MIIM_ID, MFT_OWNERDRAW, 0, 105, nullptr, nullptr, nullptr, 77, nullptr, 0,
        nullptr};
    // TRUE makes the 0 a position, so the item goes to the front. The FALSE in the GetMenuItemInfo
    // call below makes 105 an id instead.
    EXPECT_TRUE(InsertMenuItem(m_menu, 0, TRUE, &info));
    MENUITEMINFO back{};
    back.cbSize = sizeof back;
    back.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
    EXPECT_TRUE(GetMenuItemInfo(m_menu, 105, FALSE, &back));
    EXPECT_EQ(back.dwItemData, 77u);
    EXPECT_EQ(back.fType, MFT_OWNERDRAW);

    // MIM_APPLYTOSUBMENUS carries the value 42 down the tree, which is why it is read back from
    // m_sub and not from m_menu.
    MENUINFO mi{sizeof mi, MIM_MENUDATA | MIM_APPLYTOSUBMENUS, 0, 0, nullptr, 0, 42};
    EXPECT_TRUE(SetMenuInfo(m_menu, &mi));
    MENUINFO read{};
    read.cbSize = sizeof read;
    read.fMask = MIM_MENUDATA;
    EXPECT_TRUE(GetMenuInfo(m_sub, &read));
    EXPECT_EQ(read.dwMenuData, 42u);

    // The menu has 7 items after the two insertions, so this deletes position 6, the More entry.
    // DeleteMenu destroys an attached submenu, whereas RemoveMenu would only detach it.
    EXPECT_TRUE(DeleteMenu(m_menu, GetMenuItemCount(m_menu) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(m_sub)) << "deleting the item destroys its submenu";
    EXPECT_TRUE(SetMenu(m_owner, m_menu));
    EXPECT_EQ(GetMenu(m_owner), m_menu);
}

TEST_F(MenuTest, KeysSkipSeparatorsAndGreyedItemsAndEnterPicks)
{
    // The first Down lights Open at position 0. The second passes the separator at 1 and the
    // greyed item at 2 and lands on Save at 3, which Enter picks.
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    BOOL picked = TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr);
    EXPECT_EQ(static_cast<UINT>(picked), kSave);
    EXPECT_EQ(Selections(), (std::vector<WPARAM>{kOpen, kSave, 0}));
    std::vector<UINT> loop = Log().Messages(m_owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    // A posted WM_COMMAND would still be waiting in the queue, so it must be pumped before its
    // absence means anything.
    PumpPendingMessages();
    EXPECT_EQ(Log().Count(m_owner, WM_COMMAND), 0) << "TPM_RETURNCMD posts nothing";
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
}

TEST_F(MenuTest, SubmenusOpenWithRightAndThePickIsPostedAsACommand)
{
    // With nothing lit, Up goes to the last entry, More. Right opens its submenu with Deep lit,
    // and Enter picks it.
    Keys({VK_UP, VK_RIGHT, VK_RETURN});
    // Without TPM_RETURNCMD the result only tells success, and the chosen id reaches the owner as
    // a posted WM_COMMAND. That is why the queue is pumped before the log is searched.
    EXPECT_TRUE(TrackPopupMenu(m_menu, 0, 50, 50, 0, m_owner, nullptr));
    EXPECT_EQ(Log().Count(m_owner, WM_INITMENUPOPUP), 2) << "each level is announced";
    PumpPendingMessages();
    auto all = Log().All();
    auto command = std::find_if(all.begin(), all.end(), [&](auto& e) { return e.msg == WM_COMMAND; });
    // This has to be an ASSERT: the next line dereferences the iterator, which is invalid if no
    // command arrived.
    ASSERT_NE(command, all.end());
    EXPECT_EQ(LOWORD(static_cast<DWORD>(command->wParam)), kDeep);
}

// Each level that closes is announced with its menu, the deepest first;
// with TPM_NONOTIFY the owner hears of neither opening nor closing.
TEST_F(MenuTest, EachLevelClosedIsAnnouncedWithItsMenu)
{
    // Reads the log afresh on each call, so clearing the log between the three runs separates
    // their results. The wParam of WM_UNINITMENUPOPUP is the handle of the menu that closed.
    const auto closed = [&] {
        std::vector<WPARAM> menus;
        for (auto& e : Log().All())
            if (e.hwnd == m_owner && e.msg == WM_UNINITMENUPOPUP)
                menus.push_back(e.wParam);
        return menus;
    };
    // The first Escape closes only the submenu and the second closes the root menu, which gives
    // the order m_sub, m_menu.
    Keys({VK_UP, VK_RIGHT, VK_ESCAPE, VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr), 0);
    EXPECT_EQ(closed(), (std::vector<WPARAM>{reinterpret_cast<WPARAM>(m_sub), reinterpret_cast<WPARAM>(m_menu)}));
    Log().Clear();
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr)), kOpen);
    EXPECT_EQ(closed(), (std::vector<WPARAM>{reinterpret_cast<WPARAM>(m_menu)})) << "closed by the pick";
    Log().Clear();
    Keys({VK_ESCAPE});
    TrackPopupMenu(m_menu, TPM_RETURNCMD | TPM_NONOTIFY, 50, 50, 0, m_owner, nullptr);
    EXPECT_TRUE(closed().empty());
    EXPECT_EQ(Log().Count(m_owner, WM_INITMENUPOPUP), 0);
}

TEST_F(MenuTest, EscapeLeftAndMnemonics)
{
    // Left closes the submenu but leaves the root menu open, so one more Escape is needed to end
    // the tracking with nothing picked.
    Keys({VK_UP, VK_RIGHT, VK_LEFT, VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr), 0);
    InjectChar('s');
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr)), kSave);
    // The letter matches "&Greyed" but picks nothing, and the menu stays open. The Escape queued
    // after it is what lets TrackPopupMenu return.
    InjectChar('g');
    Keys({VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 50, 50, 0, m_owner, nullptr), 0) << "greyed items are never picked";
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredDrawnAndClicked)
{
    HMENU menu = CreatePopupMenu();
    // For an owner-drawn item the last argument is not text but a value kept as item data. The
    // owner gets it back in the measure and draw structures, and 0xBEEF is checked there.
    AppendMenu(menu, MF_OWNERDRAW, kDrawn, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xBEEF)));
    AppendMenu(menu, MF_STRING, kOpen, "Open");
    MEASUREITEMSTRUCT measured{};
    DRAWITEMSTRUCT drawn{};
    COLORREF seen = 0;
    m_handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Copied before the size is filled in, so the test sees what the menu handed to the
            // owner.
            measured = *mis;
            mis->itemWidth = 120;
            mis->itemHeight = 30;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // The rectangle drawn into comes from the earlier answer to WM_MEASUREITEM. Its height
            // of 30, checked at the end, shows that the owner's measurement was used.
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
            // The vertical offset is 2 + 30 + 5 = 37, past the first item's measured height of 30
            // and so on the second item, Open. Changing itemHeight above means changing these
            // three lines too.
            InjectMouseMove(r.left + 10, r.top + 2 + 30 + 5);
            InjectMouseButton(MouseButton::Left, true, r.left + 10, r.top + 2 + 30 + 5);
            InjectMouseButton(MouseButton::Left, false, r.left + 10, r.top + 2 + 30 + 5);
            return 0;
        }
        (void)hwnd;
        return std::nullopt;
    };
    // Must be posted before TrackPopupMenu. Without the click made by this step nothing would end
    // the loop.
    PostMessage(m_owner, WM_TEST_STEP, 0, 0);
    BOOL picked = TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, m_owner, nullptr);
    EXPECT_EQ(static_cast<UINT>(picked), kOpen);
    EXPECT_EQ(measured.CtlType, ODT_MENU);
    EXPECT_EQ(measured.itemID, kDrawn);
    EXPECT_EQ(measured.itemData, 0xBEEFu);
    EXPECT_EQ(drawn.CtlType, ODT_MENU);
    // In a menu's DRAWITEMSTRUCT, hwndItem carries the menu handle, not a window, hence the cast.
    EXPECT_EQ(drawn.hwndItem, reinterpret_cast<HWND>(menu));
    EXPECT_EQ(drawn.rcItem.bottom - drawn.rcItem.top, 30);
    EXPECT_EQ(seen, RGB(255, 0, 0)) << "what the owner drew is on the screen";
    DestroyMenu(menu);
}

// As the system does, the menu draws a submenu's arrow over what the owner
// drew for the entry, and beside the text of a plain one.
TEST_F(MenuTest, ASubmenuEntryShowsItsArrowAlsoWhenItsOwnerDrawsIt)
{
    HMENU plainSub = CreatePopupMenu();
    AppendMenu(plainSub, MF_STRING, kSave, "Save");
    HMENU menu = CreatePopupMenu();
    // The four entries pair each kind with a control: owner-drawn with and without a submenu, then
    // text with and without one. Only entries 0 and 2 should show an arrow.
    AppendMenu(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(m_sub), nullptr);
    AppendMenu(menu, MF_OWNERDRAW, kDrawn, nullptr);
    AppendMenu(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(plainSub), "Plain");
    AppendMenu(menu, MF_STRING, kOpen, "Open");
    const COLORREF red = RGB(255, 0, 0), face = GetSysColor(COLOR_MENU);
    std::vector<int> marked;
    m_handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            mis->itemWidth = 120;
            mis->itemHeight = 30;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            HBRUSH brush = CreateSolidBrush(red);
            FillRect(dis->hDC, &dis->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        if (msg == WM_TEST_STEP) {
            UpdateWindow(GetTrackedPopupWindow(0));
            // Taken once for all entries, so their pixels come from the same picture.
            const auto screen = ComposeScreen();
            // The pixels at each entry's right end that are neither the
            // owner's red nor the menu's face.
            for (UINT entry = 0; entry < 4; ++entry) {
                RECT r{};
                EXPECT_TRUE(GetMenuItemRect(m_owner, menu, entry, &r));
                int count = 0;
                // Scans a strip 16 pixels wide, from right - 18 up to right - 3. Each comparison
                // adds 0 or 1, so the count is the number of pixels in a third colour, which here
                // means the arrow.
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.right - 18; x < r.right - 2; ++x)
                        count += screen.ColorAt(x, y) != red && screen.ColorAt(x, y) != face;
                marked.push_back(count);
            }
            // Queued from inside the menu's loop, this ends the tracking once the pixels have been
            // counted.
            Keys({VK_ESCAPE});
            return 0;
        }
        return std::nullopt;
    };
    PostMessage(m_owner, WM_TEST_STEP, 0, 0);
    TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, m_owner, nullptr);
    // Stops here if the step did not run exactly once, since the lines below index the vector.
    ASSERT_EQ(marked.size(), 4u);
    EXPECT_GT(marked[0], 0) << "the owner-drawn submenu entry has its arrow";
    EXPECT_EQ(marked[1], 0) << "a plain owner-drawn entry is all the owner's";
    EXPECT_GT(marked[2], 0) << "the plain submenu entry has its arrow";
    EXPECT_EQ(marked[3], 0);
    DestroyMenu(menu);
}

TEST_F(MenuTest, AClickOutsideClosesTheMenu)
{
    m_handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TEST_STEP)
            return std::nullopt;
        // The point (5, 470) is inside the 640 by 480 screen but to the left of and below the menu
        // opened at (300, 200), so the click hits no item and cancels.
        InjectMouseButton(MouseButton::Left, true, 5, 470);
        InjectMouseButton(MouseButton::Left, false, 5, 470);
        return 0;
    };
    PostMessage(m_owner, WM_TEST_STEP, 0, 0);
    EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, 300, 200, 0, m_owner, nullptr), 0);
}

TEST_F(MenuTest, AcceleratorsSendCommandsUnlessTheMenuGreysThem)
{
    // The first two entries match virtual keys, and the last, without FVIRTKEY, matches a
    // character message. That is why 'x' is injected with InjectChar and the others with
    // InjectKey.
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', kSave}, {FVIRTKEY, VK_F4, kGreyed}, {0, 'x', kOpen}};
    HACCEL table = CreateAcceleratorTable(entries, 3);
    ASSERT_NE(table, nullptr);
    // With a null buffer the call copies nothing and returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 3);
    // The menu must be attached to the window, since that is where the state of a command is
    // looked up before it is sent.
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
        // A translated message must not be dispatched as well, or the window would see both the
        // key and the command. TranslateAccelerator sends the command directly, so the log is
        // complete when this loop ends.
        if (TranslateAccelerator(m_owner, table, &msg)) {
            ++translated;
            continue;
        }
        DispatchMessage(&msg);
    }
    // Ctrl+S, F4 and 'x' all match. F4 counts as translated although its command is greyed, so
    // there are three translations but only two commands.
    EXPECT_EQ(translated, 3);
    std::vector<WPARAM> commands;
    for (auto& e : Log().All())
        if (e.msg == WM_COMMAND)
            commands.push_back(e.wParam);
    // The high word 1 marks a command that came from an accelerator; one picked from a menu has 0
    // there.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(kSave, 1), MAKEWPARAM(kOpen, 1)}))
        << "the greyed command is not sent";
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
}

// A framed window with a menu bar: "&File" (Open, Save), "&Edit" (Copy)
// and "&Help", a command on the bar itself.
class MenuBarTest : public MenuTest {
protected:
    static constexpr UINT kCopy = 130, kHelp = 140;
    void SetUp() override
    {
        MenuTest::SetUp();
        m_frame = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr, 0, &m_handler);
        m_guard.Add(m_frame);
        SetActiveWindow(m_frame);
        SetFocus(m_frame);
        m_file = CreatePopupMenu();
        AppendMenu(m_file, MF_STRING, kOpen, "&Open");
        AppendMenu(m_file, MF_STRING, kSave, "&Save");
        m_edit = CreatePopupMenu();
        AppendMenu(m_edit, MF_STRING, kCopy, "&Copy");
        m_bar = CreateMenu();
        AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), "&File");
        AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_edit), "&Edit");
        AppendMenu(m_bar, MF_STRING, kHelp, "&Help");
        PumpPendingMessages();
        Log().Clear();
    }
    void TearDown() override
    {
        // Destroying a window also destroys the menu attached to it. The DestroyMenu that follows
        // covers a bar that was detached, as the first test below leaves it.
        DestroyWindow(m_frame);
        DestroyMenu(m_bar);
        MenuTest::TearDown();
    }
    static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Returns the title's rectangle in screen coordinates, as the mouse injection and the composed
    // screen need it. The bar must be attached to m_frame when this is called.
    RECT Title(UINT position)
    {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(m_frame, m_bar, position, &r));
        return r;
    }
    // Only queues the input. The move comes first so that the pointer is already over the target
    // when the button goes down.
    static void Click(POINT at)
    {
        InjectMouseMove(at.x, at.y);
        InjectMouseButton(MouseButton::Left, true, at.x, at.y);
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
    }
    // The commands the frame received, in order.
    std::vector<UINT> Picked()
    {
        std::vector<UINT> out;
        for (auto& e : Log().All())
            if (e.hwnd == m_frame && e.msg == WM_COMMAND)
                out.push_back(LOWORD(static_cast<DWORD>(e.wParam)));
        return out;
    }
    // Lists the popups the frame was told about, in opening order, by the menu handle in the
    // wParam of WM_INITMENUPOPUP.
    std::vector<HMENU> Opened()
    {
        std::vector<HMENU> out;
        for (auto& e : Log().All())
            if (e.hwnd == m_frame && e.msg == WM_INITMENUPOPUP)
                out.push_back(reinterpret_cast<HMENU>(e.wParam));
        return out;
    }

    HWND m_frame = nullptr;
    HMENU m_bar = nullptr, m_file = nullptr, m_edit = nullptr;
};

TEST_F(MenuBarTest, TheBarTakesItsRowFromTheClientAreaAndIsDrawnThere)
{
    RECT before;
    GetClientRect(m_frame, &before);
    ASSERT_TRUE(SetMenu(m_frame, m_bar));
    RECT after;
    GetClientRect(m_frame, &after);
    // A client rectangle starts at 0, so its bottom is its height: the bar costs exactly one menu
    // row, and the width is unchanged.
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(after.right, before.right);
    RECT file = Title(0), edit = Title(1), window;
    GetWindowRect(m_frame, &window);
    EXPECT_EQ(file.left, window.left + 4) << "the bar starts inside the sizing frame";
    EXPECT_EQ(edit.left, file.right);
    EXPECT_EQ(file.bottom - file.top, GetSystemMetrics(SM_CYMENU));
    POINT client{0, 0};
    ClientToScreen(m_frame, &client);
    EXPECT_EQ(file.bottom, client.y) << "the client area begins below the bar";
    POINT at = Middle(edit);
    // A window procedure sees the bar as non-client area, so a hit test in the middle of a title
    // must answer HTMENU.
    EXPECT_EQ(SendMessage(m_frame, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTMENU);

    // Edit opens a submenu and has no id, so it is greyed by position. Changing an item does not
    // repaint the bar, hence DrawMenuBar before the screen is read.
    EnableMenuItem(m_bar, 1, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(m_frame);
    PumpPendingMessages();
    const ScreenImage& screen = ComposeScreen();
    EXPECT_EQ(screen.ColorAt(file.left + 2, file.top + 2), GetSysColor(COLOR_MENUBAR));
    // Text covers only some pixels and its exact place depends on the font, so the test looks for
    // one pixel of the colour anywhere in the title.
    auto has = [&](const RECT& r, COLORREF color) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (screen.ColorAt(x, y) == color)
                    return true;
        return false;
    };
    EXPECT_TRUE(has(file, GetSysColor(COLOR_MENUTEXT)));
    EXPECT_TRUE(has(edit, GetSysColor(COLOR_GRAYTEXT))) << "a greyed title";
    SetMenu(m_frame, nullptr);
    GetClientRect(m_frame, &after);
    EXPECT_EQ(after.bottom, before.bottom) << "without a menu the row is the client's again";
}

TEST_F(MenuBarTest, ClickingATitleOpensItsMenuAndMovingAlongTheBarSwitchesIt)
{
    SetMenu(m_frame, m_bar);
    COLORREF lit = 0;
    RECT popupRect{};
    // Works in two steps chosen by wParam. Step 0 inspects the open Edit menu, moves the mouse to
    // File and posts step 1, which clicks Save in the menu that the move opened.
    m_handler = [&](HWND, UINT msg, WPARAM step, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TEST_STEP)
            return std::nullopt;
        if (step == 0) {
            // The Edit menu is open below its title: look, then move to File.
            HWND popup = GetTrackedPopupWindow(0);
            UpdateWindow(popup);
            GetWindowRect(popup, &popupRect);
            RECT edit = Title(1);
            lit = ComposeScreen().ColorAt(edit.left + 2, edit.top + 2);
            SaveBitmap(ComposeScreen(), (tev::test::BinaryDir() + "/menubar.bmp").c_str());
            POINT file = Middle(Title(0));
            InjectMouseMove(file.x, file.y);
            PostMessage(m_frame, WM_TEST_STEP, 1, 0);
        } else {
            RECT save{};
            EXPECT_TRUE(GetMenuItemRect(m_frame, m_file, 1, &save)) << "File's menu is open now";
            Click(Middle(save));
        }
        return 0;
    };
    RECT edit = Title(1);
    // The title is clicked and the step posted before anything is pumped. The first pump handles
    // the click, which enters the menu loop, and the step is then dispatched from within that
    // loop.
    Click(Middle(edit));
    PostMessage(m_frame, WM_TEST_STEP, 0, 0);
    PumpPendingMessages();
    PumpPendingMessages();
    EXPECT_EQ(popupRect.left, edit.left);
    EXPECT_EQ(popupRect.top, edit.bottom);
    EXPECT_EQ(lit, GetSysColor(COLOR_HIGHLIGHT)) << "the open title is lit";
    EXPECT_EQ(Opened(), (std::vector<HMENU>{m_edit, m_file}));
    EXPECT_EQ(Picked(), (std::vector<UINT>{kSave}));
    std::vector<UINT> loop = Log().Messages(m_frame, {WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP});
    // One WM_INITMENU is expected although two popups were opened, because switching titles stays
    // within the same menu loop.
    EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP}));
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);

    // A command on the bar is picked by its click; a click on the open title closes the menu.
    Log().Clear();
    Click(Middle(Title(2)));
    PumpPendingMessages();
    PumpPendingMessages();
    EXPECT_EQ(Picked(), (std::vector<UINT>{kHelp}));
    Log().Clear();
    m_handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TEST_STEP)
            return std::nullopt;
        // Runs while File's popup is open, so this is the second click on the same title and must
        // close the menu. The single entry expected in Opened() shows that it does not open it
        // again.
        Click(Middle(Title(0)));
        return 0;
    };
    Click(Middle(Title(0)));
    PostMessage(m_frame, WM_TEST_STEP, 0, 0);
    PumpPendingMessages();
    PumpPendingMessages();
    EXPECT_EQ(Opened(), (std::vector<HMENU>{m_file}));
    EXPECT_TRUE(Picked().empty());
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
}

TEST_F(MenuBarTest, AltAloneF10AndMnemonicsDriveTheBarFromTheKeyboard)
{
    SetMenu(m_frame, m_bar);
    // Holds Alt down around the given keys. An empty list is Alt pressed and released alone, which
    // lights the bar.
    auto alt = [](std::initializer_list<UINT> keys) {
        InjectKey(VK_MENU, true);
        for (UINT vk : keys) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
        InjectKey(VK_MENU, false);
    };
    // The input is kept as a function so that it is queued only when its case runs, after the log
    // has been cleared.
    struct Case {
        const char* what;
        std::function<void()> keys;
        std::vector<UINT> picked;
        // Titles with a submenu appear by position, File as 0 and Edit as 1, while Help is a
        // command and appears as kHelp.
        std::vector<WPARAM> selected; // WM_MENUSELECT items, the final 0 when the loop ends
    } cases[] = {
        {"Alt lights File; Right, Down open Edit; Escape, Left back to File; Enter opens it, Down, Enter",
         [&] {
             alt({});
             // Right selects 1, Down opens Edit and selects kCopy, and Escape adds no entry. Left
             // then selects 0, Enter opens File on kOpen, Down moves to kSave, and the last Enter
             // picks it and adds the final 0.
             Keys({VK_RIGHT, VK_DOWN, VK_ESCAPE, VK_LEFT, VK_RETURN, VK_DOWN, VK_RETURN});
         },
         {kSave},
         {0, 1, kCopy, 0, kOpen, kSave, 0}},
        {"Alt+E opens Edit with Copy lit",
         [&] {
             alt({'E'});
             Keys({VK_RETURN});
         },
         {kCopy},
         {1, kCopy, 0}},
        {"Right past the last title goes round; Left from a popup moves to the title before",
         [&] {
             // F10 lights File (0), Left wraps round to Help, the next Left reaches Edit (1) and
             // Down opens it on kCopy. Left from the popup goes to File (0) and opens it on kOpen,
             // which Enter picks.
             Keys({VK_F10, VK_LEFT, VK_LEFT, VK_DOWN, VK_LEFT, VK_RETURN});
         },
         {kOpen},
         {0, kHelp, 1, kCopy, 0, kOpen, 0}},
        {"Alt again leaves the bar; Alt with a letter no title has does nothing",
         [&] {
             // The first Alt selects File at position 0 and the second ends the loop with its own
             // 0. Alt+Q must add nothing, so exactly two zeros are expected.
             alt({});
             alt({});
             alt({'Q'});
         },
         {},
         {0, 0}},
    };
    for (const Case& c : cases) {
        Log().Clear();
        c.keys();
        PumpPendingMessages();
        PumpPendingMessages();
        EXPECT_EQ(Picked(), c.picked) << c.what;
        std::vector<WPARAM> selected;
        for (auto& e : Log().All())
            if (e.hwnd == m_frame && e.msg == WM_MENUSELECT)
                selected.push_back(LOWORD(static_cast<DWORD>(e.wParam)));
        EXPECT_EQ(selected, c.selected) << c.what;
        // A case that left a menu open would hand its state to the next one, so each must end with
        // none tracked.
        EXPECT_EQ(GetTrackedPopupMenu(), nullptr) << c.what;
    }
}

TEST_F(MenuBarTest, TypedLettersChooseItemsAndAShortcutLeavesTheLitBar)
{
    SetMenu(m_frame, m_bar);
    Click(Middle(Title(0)));
    Keys({'S'}); // a key, as the keyboard gives it, not a ready character
    PumpPendingMessages();
    PumpPendingMessages();
    EXPECT_EQ(Picked(), std::vector<UINT>{kSave}) << "the letter chose its item";

    // Escape closes the popup and leaves its title lit; Ctrl+N then reaches
    // the window and the bar lets go.
    Log().Clear();
    Click(Middle(Title(0)));
    Keys({VK_ESCAPE});
    // Ctrl is held while N is pressed, so N arrives as part of a shortcut and not as a letter for
    // choosing a title.
    InjectKey(VK_CONTROL, true);
    InjectKey('N', true);
    InjectKey('N', false);
    InjectKey(VK_CONTROL, false);
    PumpPendingMessages();
    PumpPendingMessages();
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
    bool reached = false;
    for (auto& e : Log().All())
        reached |= e.hwnd == m_frame && e.msg == WM_KEYDOWN && e.wParam == 'N';
    // The key message has to be seen by the frame itself. It is not enough that the menu closed,
    // since the bar could have let go and still dropped the key.
    EXPECT_TRUE(reached) << "Ctrl+N was not swallowed";
    EXPECT_TRUE(Picked().empty());
}

} // namespace
