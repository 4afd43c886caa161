// The multi-document client driven through its messages: children made,
// activated (with WM_MDIACTIVATE to both sides), walked, arranged,
// maximised within the client and destroyed, listed in the window menu,
// and the frame's and children's default procedures around it.
#include "UserTestSupport.h"

#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tev::test;

namespace {

// Builds a frame with a menu bar, a window menu and an MDI client, then drives the client with
// messages and injected input and checks activation, places, menus and pixels. The frame's handler
// passes its messages to DefFrameProc together with the client, and the children end in
// DefMDIChildProc, so the default procedures do the work under test. ChildProc logs what each
// child receives, in order. Children get ids from kFirstChild upwards in the order they were made,
// and the same ids are their commands in the window menu. Injected input and painting need the
// queue pumped before the result is looked at.
constexpr UINT kFirstChild = 0xFF00;
// The window menu's own item. It lies below kFirstChild, so it cannot be taken for a child's
// entry.
constexpr UINT kCascade = 300;

// Logs before the default procedure runs, so a message stands in the log ahead of those it sets
// off in turn.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().Add(LoggedMessage{hwnd, msg, wParam, lParam});
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

// A child that cannot be made smaller than kSmallest, as a document frame.
constexpr SIZE kSmallest{200, 150};
LRESULT CALLBACK SizedChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The default procedure goes first because it fills in the structure itself; the minimum
    // written afterwards is the one that holds.
    const LRESULT result = DefMDIChildProc(hwnd, msg, wParam, lParam);
    if (msg == WM_GETMINMAXINFO)
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kSmallest.cx, kSmallest.cy};
    return result;
}

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseManualUserClock(900000);
        SetVirtualScreenSize(800, 600);
        // A class name can be registered once per process, while SetUp runs for each test. The
        // static makes the registration happen the first time and keeps its result for the
        // assertion.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ChildProc;
            wc.lpszClassName = "TestMdiChild";
            WNDCLASS sized = wc;
            sized.lpfnWndProc = SizedChildProc;
            sized.lpszClassName = "TestMdiSizedChild";
            return RegisterClass(&wc) != 0 && RegisterClass(&sized) != 0;
        }();
        ASSERT_TRUE(registered);
        // The frame gets the address of m_handler, which is still empty. It is filled further
        // down, once there is a client to pass to DefFrameProc.
        m_frame = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, 0, &m_handler);
        m_guard.Add(m_frame);
        m_windowMenu = CreatePopupMenu();
        AppendMenu(m_windowMenu, MF_STRING, kCascade, "&Cascade");
        m_bar = CreateMenu();
        AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_windowMenu), "&Window");
        // The bar goes on before the client area is measured, since it takes its height from that
        // area and the client is made to fill the rest.
        SetMenu(m_frame, m_bar);
        RECT area;
        GetClientRect(m_frame, &area);
        // Tells the client which menu to list its children in and the id of the first one.
        CLIENTCREATESTRUCT ccs{m_windowMenu, kFirstChild};
        m_client = CreateWindowEx(0, kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                                  area.bottom, m_frame, nullptr, nullptr, &ccs);
        ASSERT_NE(m_client, nullptr);
        // The frame passes what it does not handle to DefFrameProc.
        m_handler = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            return DefFrameProc(hwnd, m_client, msg, wParam, lParam);
        };
        SetActiveWindow(m_frame);
        PumpPendingMessages();
    }
    void TearDown() override
    {
        DestroyWindow(m_frame);
        DestroyMenu(m_bar);
        PumpPendingMessages();
        UseRealUserClock();
    }
    // Place and size are left to the client. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    HWND Child(const char* title, DWORD style = 0, const char* className = "TestMdiChild")
    {
        HWND child = CreateMDIWindow(className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, m_client, nullptr, 0);
        EXPECT_NE(child, nullptr);
        return child;
    }
    // With a pointer given, the same message also reports whether the active child is maximised.
    HWND Active(BOOL* maximized = nullptr)
    {
        return reinterpret_cast<HWND>(SendMessage(m_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    // The window menu's texts after its own item, with a "*" for a checked one.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> out;
        // Starts at 1 to skip "Cascade". A separator has no text and becomes "-", so one active
        // child "Uno" gives "-" and "*&1 Uno".
        for (int i = 1, n = GetMenuItemCount(m_windowMenu); i < n; ++i) {
            char text[64] = {};
            GetMenuString(m_windowMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            bool checked = GetMenuState(m_windowMenu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
            out.push_back(std::string(checked ? "*" : "") + (*text ? text : "-"));
        }
        return out;
    }
    static RECT Place(HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        // Two points are mapped at once, the corners of the rectangle. The result is in the client
        // coordinates of the parent and can be compared with its client area, which starts at 0,
        // 0.
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    Handler m_handler;
    HWND m_frame = nullptr, m_client = nullptr;
    HMENU m_bar = nullptr, m_windowMenu = nullptr;
    // Declared last and so destroyed first, while the handler the frame points to still exists.
    WindowGuard m_guard;
};

TEST_F(MdiTest, ChildrenAreMadeActivatedAndListedInTheWindowMenu)
{
    HWND a = Child("Uno");
    // Drops the messages of the first child's own activation, so that just the change from a to b
    // is left to check.
    Log().Clear();
    HWND b = Child("Due");
    EXPECT_EQ(Active(), b) << "a new child is active";
    EXPECT_EQ(GetDlgCtrlID(a), static_cast<int>(kFirstChild));
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild + 1));
    EXPECT_EQ(GetWindow(m_client, GW_CHILD), b) << "the active child is on top";
    EXPECT_TRUE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_MDICHILD);
    // Both sides hear of the change: the one losing it first.
    std::vector<std::pair<HWND, LPARAM>> activations;
    for (auto& e : Log().All())
        if (e.msg == WM_MDIACTIVATE) {
            // wParam names the child losing the activation and lParam the one gaining it, the same
            // pair in both messages.
            EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), a);
            activations.emplace_back(e.hwnd, e.lParam);
        }
    EXPECT_EQ(activations, (std::vector<std::pair<HWND, LPARAM>>{{a, reinterpret_cast<LPARAM>(b)},
                                                                 {b, reinterpret_cast<LPARAM>(b)}}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "&1 Uno", "*&2 Due"}));

    // A control's notification with a child's id is not a pick in the menu.
    SendMessage(m_frame, WM_COMMAND, kFirstChild, reinterpret_cast<LPARAM>(m_client));
    EXPECT_EQ(Active(), b);
    // A pick in the window menu reaches the frame and activates that child.
    SendMessage(m_frame, WM_COMMAND, kFirstChild, 0);
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "*&1 Uno", "&2 Due"}));
    SetWindowText(b, "Tre");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "*&1 Uno", "&2 Tre"})) << "a new title is listed";

    // Closing the active child hands over to the next, renumbers and relists.
    SendMessage(a, WM_CLOSE, 0, 0);
    // The remaining child moves up to the first id and the number 1, so an id or a menu position
    // must not be kept across a close.
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "*&1 Tre"}));
    DestroyWindow(b);
    EXPECT_EQ(Active(), nullptr);
    // The separator goes with the last child, leaving just the menu's own item.
    EXPECT_TRUE(Listed().empty()) << "no children, no list";
}

TEST_F(MdiTest, NextCascadeTileAndMaximiseStayWithinTheClient)
{
    HWND a = Child("Uno"), b = Child("Due"), c = Child("Tre");
    // From front to back the order is c, b, a. Next sends c to the back and brings b up, giving b,
    // a, c; previous then fetches c from the back again.
    SendMessage(m_client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(Active(), b) << "the one behind comes forward";
    SendMessage(m_client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(Active(), c) << "previous: the one at the back";
    // The test plays the message loop here: it takes the two key messages out by hand and offers
    // the second to TranslateMDISysAccel while Ctrl is still held. The keys are released after
    // that.
    InjectKey(VK_CONTROL, true);
    InjectKey(VK_F6, true);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); // Ctrl
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); // F6
    EXPECT_TRUE(TranslateMDISysAccel(m_client, &msg));
    InjectKey(VK_F6, false);
    InjectKey(VK_CONTROL, false);
    PumpPendingMessages();
    EXPECT_NE(Active(), c) << "Ctrl+F6 moved on";

    RECT area;
    GetClientRect(m_client, &area);
    SendMessage(m_client, WM_MDITILE, MDITILE_VERTICAL, 0);
    int third = area.right / 3;
    for (HWND child : {a, b, c}) {
        RECT r = Place(child);
        // The width may not divide evenly by three, hence the tolerance of one pixel.
        EXPECT_NEAR(r.right - r.left, third, 1);
        EXPECT_EQ(r.bottom - r.top, area.bottom);
    }
    SendMessage(m_client, WM_MDICASCADE, 0, 0);
    RECT top = Place(Active());
    // Three children take the places 0, 1 and 2, each 24 further right, so the last one starts at
    // 48.
    EXPECT_EQ(top.left, 2 * 24) << "the active child ends at the last cascade place";

    BOOL maximized = FALSE;
    SendMessage(m_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    SendMessage(m_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(Active(&maximized), a);
    EXPECT_TRUE(maximized);
    RECT client;
    GetClientRect(a, &client);
    EXPECT_EQ(client.right, area.right) << "maximised, the child's client is the whole MDI client";
    EXPECT_EQ(client.bottom, area.bottom);
    // The maximised state belongs to the client as a whole: activating b maximises it and restores
    // a.
    SendMessage(m_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_TRUE(IsZoomed(b)) << "the next active child takes over the maximised state";
    EXPECT_FALSE(IsZoomed(a));
    SendMessage(m_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_FALSE(IsZoomed(b));
}

// Tiled children that cannot be as small as an even share of the client
// stand in further lines beside each other: each keeps its smallest size,
// none covers another, all stay within the client.
TEST_F(MdiTest, TiledChildrenTooLargeForOneLineGoSideBySide)
{
    RECT area;
    GetClientRect(m_client, &area);
    // The expected line counts below rest on this: the client's height has room for two children
    // of 150 but not for three, so it lies between 300 and 449.
    ASSERT_LT(area.bottom, 3 * kSmallest.cy) << "three do not fit one above the other";
    ASSERT_GE(area.bottom, 2 * kSmallest.cy);
    struct Case {
        UINT how;
        size_t children;
        int lines; // columns when stacked, rows when side by side
    };
    // Stacked, a third child no longer fits the height and opens a second column. Side by side,
    // four children of 200 would need 800, more than the 600 of the frame, so they stand in two
    // rows.
    for (const Case& c : {Case{MDITILE_HORIZONTAL, 2, 1}, Case{MDITILE_HORIZONTAL, 3, 2},
                          Case{MDITILE_HORIZONTAL, 4, 2}, Case{MDITILE_VERTICAL, 2, 1}, Case{MDITILE_VERTICAL, 4, 2}}) {
        SCOPED_TRACE(testing::Message() << (c.how == MDITILE_HORIZONTAL ? "stacked " : "side by side ") << c.children);
        std::vector<HWND> children;
        while (children.size() < c.children)
            children.push_back(Child("Film", 0, "TestMdiSizedChild"));
        SendMessage(m_client, WM_MDITILE, c.how, 0);
        std::set<LONG> lineStarts;
        for (size_t i = 0; i < children.size(); ++i) {
            const RECT r = Place(children[i]);
            EXPECT_GE(r.right - r.left, kSmallest.cx);
            EXPECT_GE(r.bottom - r.top, kSmallest.cy);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom);
            // Children in one column share their left edge and those in one row their top, so the
            // number of different values is the number of lines.
            lineStarts.insert(c.how == MDITILE_HORIZONTAL ? r.left : r.top);
            // Compares each pair once. Edges that touch do not count as an overlap, since their
            // intersection is empty.
            for (size_t j = 0; j < i; ++j) {
                RECT other = Place(children[j]), overlap;
                EXPECT_FALSE(IntersectRect(&overlap, &r, &other)) << i << " covers " << j;
            }
        }
        EXPECT_EQ(lineStarts.size(), static_cast<size_t>(c.lines));
        // The next case must tile its own children alone.
        for (HWND child : children)
            DestroyWindow(child);
    }
}

TEST_F(MdiTest, SetMenuSwapsTheFrameMenuAndMovesTheList)
{
    Child("Uno");
    HMENU otherWindow = CreatePopupMenu();
    HMENU other = CreateMenu();
    AppendMenu(other, MF_POPUP, reinterpret_cast<UINT_PTR>(otherWindow), "&Finestra");
    auto old = reinterpret_cast<HMENU>(
        SendMessage(m_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(other), reinterpret_cast<LPARAM>(otherWindow)));
    EXPECT_EQ(old, m_bar);
    EXPECT_EQ(GetMenu(m_frame), other);
    EXPECT_TRUE(Listed().empty()) << "the old window menu lost the list";
    // The new window menu has no item of its own, so the count is the list alone.
    EXPECT_EQ(GetMenuItemCount(otherWindow), 2) << "a separator and the child";
    // Puts the fixture's menus back before the others are destroyed: the frame no longer uses
    // them, and TearDown finds its own bar in place. Destroying the bar takes its submenu along.
    SendMessage(m_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(m_bar), reinterpret_cast<LPARAM>(m_windowMenu));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "*&1 Uno"}));
    EXPECT_EQ(GetMenuItemCount(otherWindow), 0);
    DestroyMenu(other);
}

TEST_F(MdiTest, AMaximisedFrameAndItsClientFollowTheScreenSize)
{
    ShowWindow(m_frame, SW_MAXIMIZE);
    // Once larger and once smaller than the 800 by 600 of SetUp, so that both growing and
    // shrinking are seen. Nothing is pumped in between: the frame and the client must have
    // followed when the call returns.
    for (SIZE screen : {SIZE{1000, 700}, SIZE{640, 480}}) {
        SetVirtualScreenSize(screen.cx, screen.cy);
        RECT frame, area, client;
        GetClientRect(m_frame, &area);
        GetClientRect(m_client, &client);
        GetWindowRect(m_frame, &frame);
        // The frame's client area is mapped to the screen, because its right and bottom edges are
        // compared with the screen's. The MDI client is compared by size, hence the differences.
        MapWindowPoints(m_frame, nullptr, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_EQ(area.right, screen.cx) << "the frame's client reaches the screen's edge";
        EXPECT_EQ(area.bottom, screen.cy);
        EXPECT_EQ(client.right, area.right - area.left) << "the MDI client fills the frame";
        EXPECT_EQ(client.bottom, area.bottom - area.top);
    }
}

TEST_F(MdiTest, AMinimisedChildIsACaptionAlongTheBottomThatComesBack)
{
    HWND a = Child("Uno");
    HWND b = Child("Due"), c = Child("Tre");
    RECT area;
    GetClientRect(m_client, &area);
    // The newest child, c, is active at this point and b is not.
    ShowWindow(b, SW_MINIMIZE);
    EXPECT_EQ(Active(), c) << "an inactive child minimised leaves the activation alone";
    ShowWindow(c, SW_MINIMIZE);
    // With b and c minimised, a is the one child still open.
    EXPECT_EQ(Active(), a) << "the active one minimised hands it to the open child";
    RECT first = Place(b), second = Place(c);
    EXPECT_EQ(first.left, 0) << "the first icon place";
    EXPECT_EQ(first.bottom, area.bottom);
    EXPECT_EQ(second.left, first.right) << "the next one beside it";
    EXPECT_EQ(second.bottom, area.bottom);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"-", "*&1 Uno", "&2 Due", "&3 Tre"}))
        << "minimised children stay listed";

    // It shows as a caption bar in the client.
    PumpPendingMessages();
    RECT shown;
    GetWindowRect(b, &shown);
    // Samples a point on the caption bar. Either caption colour will do, as the check is about the
    // bar being shown and not about which child is active.
    const COLORREF caption = ComposeScreen().ColorAt(shown.right - 20, shown.top + 10);
    EXPECT_TRUE(caption == GetSysColor(COLOR_ACTIVECAPTION) || caption == GetSysColor(COLOR_INACTIVECAPTION))
        << std::hex << caption;

    // A click on it, its window menu entry and cascade each bring one back.
    InjectMouseButton(MouseButton::Left, true, shown.right - 20, shown.top + 10);
    InjectMouseButton(MouseButton::Left, false, shown.right - 20, shown.top + 10);
    PumpPendingMessages();
    EXPECT_FALSE(IsIconic(b)) << "restored by a click";
    RECT restored = Place(b);
    // Being restored must also give the child back a height greater than the caption bar it was.
    EXPECT_GT(restored.bottom - restored.top, first.bottom - first.top);
    // Minimised a second time for the menu entry; kFirstChild + 1 is b, the second child made.
    // Meanwhile c stays minimised, which leaves it for the cascade to bring back.
    ShowWindow(b, SW_MINIMIZE);
    SendMessage(m_frame, WM_COMMAND, kFirstChild + 1, 0);
    EXPECT_FALSE(IsIconic(b)) << "restored by its menu entry";
    EXPECT_EQ(Active(), b);
    SendMessage(m_client, WM_MDICASCADE, 0, 0);
    EXPECT_FALSE(IsIconic(c)) << "restored by cascade";
    EXPECT_TRUE(IsWindowVisible(c));
}

TEST_F(MdiTest, AMaximisedChildsButtonsStandAtTheRightEndOfTheMenuBar)
{
    HWND a = Child("Uno");
    const int barItems = GetMenuItemCount(m_bar);
    SendMessage(m_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    ASSERT_EQ(GetMenuItemCount(m_bar), barItems + 3) << "minimise, restore and close";
    // The buttons are items of the bar itself, added after its own ones in this order, with the
    // system commands as their ids.
    const UINT commands[] = {static_cast<UINT>(SC_MINIMIZE), static_cast<UINT>(SC_RESTORE),
                             static_cast<UINT>(SC_CLOSE)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetMenuItemID(m_bar, barItems + i), commands[i]);

    // Drawn as buttons at the bar's right end, the window menu where it was.
    PumpPendingMessages();
    RECT window, client;
    GetWindowRect(m_frame, &window);
    GetClientRect(m_frame, &client);
    MapWindowPoints(m_frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Screen coordinates from here on: the bar lies directly above the client area, so half a menu
    // height up is its middle.
    const int barY = client.top - GetSystemMetrics(SM_CYMENU) / 2;
    const COLORREF closeFace = ComposeScreen().ColorAt(client.right - 4, barY);
    EXPECT_EQ(closeFace, GetSysColor(COLOR_BTNFACE)) << std::hex << closeFace;
    // Each button is as wide as the bar is high, and 100 pixels from the right is beyond the three
    // of them.
    EXPECT_EQ(ComposeScreen().ColorAt(client.right - 100, barY), GetSysColor(COLOR_MENUBAR)) << "the space between";
    // Each shows its glyph on its face: a line at the bottom, two frames, a cross.
    {
        const ScreenImage screen = ComposeScreen();
        const int h = GetSystemMetrics(SM_CYMENU), inset = (h - 4) / 4;
        // Looks for the text colour around a point of a button's glyph, counted from the glyph's
        // top left corner, and allows one pixel to either side. Button 0 is the leftmost. With a
        // bar height of 20 the inset is 4 and the glyph's square 8, and the close button's glyph
        // starts 14 pixels left of the client's right edge.
        const auto glyphAt = [&](int button, int dx, int dy) {
            const int left = client.right - (3 - button) * h + 2 + inset, top = client.top - h + 2 + inset;
            for (int x = left + dx - 1; x <= left + dx + 1; ++x)
                if (screen.ColorAt(x, top + dy) == GetSysColor(COLOR_BTNTEXT))
                    return true;
            return false;
        };
        const int size = h - 4 - 2 * inset; // of the glyph's square
        EXPECT_TRUE(glyphAt(0, 1, size - 1) && glyphAt(0, size / 2, size - 1)) << "minimise: the line";
        EXPECT_FALSE(glyphAt(0, size / 2, size / 2)) << "minimise: nothing above it";
        EXPECT_TRUE(glyphAt(1, 0, size / 2 + 1)) << "restore: the front frame";
        EXPECT_TRUE(glyphAt(1, size - 1, 0)) << "restore: the frame behind";
        EXPECT_TRUE(glyphAt(2, size / 2, size / 2)) << "close: the cross";
        EXPECT_FALSE(glyphAt(2, size / 2, 0)) << "close: open at the top";
    }

    // A click on the bar's restore button restores the child; its buttons go.
    const int button = GetSystemMetrics(SM_CYMENU);
    // One and a half buttons from the right end is the middle of the second button, restore.
    InjectMouseButton(MouseButton::Left, true, client.right - button - button / 2, barY);
    InjectMouseButton(MouseButton::Left, false, client.right - button - button / 2, barY);
    PumpPendingMessages();
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_EQ(GetMenuItemCount(m_bar), barItems);

    // Maximised again, the close button closes it; other commands of the
    // frame are not the child's.
    ShowWindow(a, SW_MAXIMIZE);
    EXPECT_EQ(GetMenuItemCount(m_bar), barItems + 3) << "maximised by its own command";
    Log().Clear();
    // An id that is neither a child's entry nor one of the button commands. ChildProc would have
    // logged a WM_SYSCOMMAND had the frame passed it on.
    SendMessage(m_frame, WM_COMMAND, kCascade + 1, 0);
    for (auto& e : Log().All())
        EXPECT_NE(e.msg, WM_SYSCOMMAND) << "an unknown command reached the child";
    // The button's command arrives at the frame as a WM_COMMAND, and DefFrameProc hands it on to
    // the maximised child. SC_CLOSE is below kFirstChild, so it does not collide with the
    // children's entries.
    SendMessage(m_frame, WM_COMMAND, SC_CLOSE, 0);
    PumpPendingMessages();
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(GetMenuItemCount(m_bar), barItems);
}

// The frame's focus, as its activation or the end of a modal box gives it,
// goes on through the client to the active child; without one, or with the
// frame minimised, the client or the frame keeps it.
TEST_F(MdiTest, TheFramesFocusGoesOnToTheActiveChild)
{
    // The focus is taken away first, because setting it to a window that already has it sends no
    // WM_SETFOCUS and would test nothing.
    const auto focusFrame = [this] {
        SetFocus(nullptr);
        SetFocus(m_frame);
    };
    focusFrame();
    EXPECT_EQ(GetFocus(), m_client) << "no child: the client holds the keys";
    HWND a = Child("Uno"), b = Child("Due");
    focusFrame();
    EXPECT_EQ(GetFocus(), b);
    SendMessage(m_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    focusFrame();
    EXPECT_EQ(GetFocus(), a);
    ShowWindow(a, SW_MINIMIZE);
    // Minimising a handed the activation to b, so a is made active again while still minimised.
    SendMessage(m_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    focusFrame();
    EXPECT_EQ(GetFocus(), m_client) << "a minimised child takes no keys";
    ShowWindow(m_frame, SW_MINIMIZE);
    focusFrame();
    EXPECT_EQ(GetFocus(), m_frame) << "a minimised frame keeps them";
}

} // namespace

// A child brought forward by a click on its title shows all of itself at
// once, down to the windows inside a window that clips its children.
TEST_F(MdiTest, AChildRaisedByItsTitleRepaintsWhatTheOtherCovered)
{
    HWND back = Child("Uno"), front = Child("Due");
    constexpr int kBand = 20;
    Handler painters[2];
    const COLORREF colours[2] = {RGB(200, 0, 0), RGB(0, 0, 200)};
    HWND inner[2] = {};
    // Declared after the painters and so destroyed before them: the inner windows hold pointers to
    // those handlers.
    WindowGuard goBeforeTheirPainters{back, front};
    for (int i = 0; i < 2; ++i) {
        // The colour is copied into the handler. Just the invalid part is filled, so a point that
        // was not invalidated keeps whatever was there and shows up in the count below.
        painters[i] = [colour = colours[i]](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(dc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        };
        HWND document = i == 0 ? back : front;
        RECT area;
        GetClientRect(document, &area);
        // The panel clips its children, so its own erasing leaves the inner window alone, and the
        // two have to be repainted separately.
        HWND panel = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right, area.bottom, document);
        // A band of the panel's own white stays beside the inner window.
        inner[i] = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, area.right - kBand, area.bottom, panel, 0, &painters[i]);
    }
    SendMessage(m_client, WM_MDICASCADE, 0, 0);
    PumpPendingMessages();
    RECT covered, title;
    GetWindowRect(inner[0], &covered);
    // Without this overlap there would be nothing to repaint and the rest of the test would pass
    // for no reason.
    ASSERT_EQ(ComposeScreen().ColorAt(covered.right - 10, covered.bottom - 10), colours[1]) << "the front one covers";

    GetWindowRect(back, &title);
    // A point high on the title, above where the front child starts in the cascade, so the click
    // reaches the one behind.
    InjectMouseButton(MouseButton::Left, true, title.left + 60, title.top + 10);
    InjectMouseButton(MouseButton::Left, false, title.left + 60, title.top + 10);
    PumpPendingMessages();
    ASSERT_EQ(Active(), back);
    const ScreenImage& screen = ComposeScreen();
    int wrong = 0;
    // The rectangle measured before the click still holds, since raising the child changes its
    // order and not its place. Every fifth pixel in both directions is compared.
    for (int y = covered.top; y < covered.bottom; y += 5)
        for (int x = covered.left; x < covered.right; x += 5)
            wrong += screen.ColorAt(x, y) != colours[0] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "points of the raised child's inner window not its own";
    int unerased = 0;
    for (int y = covered.top; y < covered.bottom; y += 5)
        unerased += screen.ColorAt(covered.right + kBand / 2, y) != RGB(255, 255, 255) ? 1 : 0;
    // The column checked runs down the middle of the band, 10 pixels to the right of the inner
    // window.
    EXPECT_EQ(unerased, 0) << "points of the panel's band not erased to its white";
}
