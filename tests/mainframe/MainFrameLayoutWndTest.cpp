// The main window as the program makes it: its own window class, its first
// size from the work area, a copy of the frame's keys, the work area as its
// maximised size, and the maximise and restore buttons.
#include "ModelFixture.h"

#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameLayoutWnd.h"
#include "mainframe/ToolDialogs.h"

#include "ResourceIds.h"
#include "shell/Tev4App.h"
#include "platform/user/Compositor.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MainFrameLayoutWndTest : ModelFixture {
    void TearDown() override
    {
        if (GetMainFrame())
            frame->DestroyWindow();
        SetVirtualScreenSize(1280, 800);
        ModelFixture::TearDown();
    }
    void Load(int screenWidth, int screenHeight, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        SetVirtualScreenSize(screenWidth, screenHeight);
        frame = new CMainFrameLayoutWnd;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, style));
    }
    RECT WindowRect() const
    {
        RECT rect{};
        GetMainFrameRect(&rect);
        return rect;
    }

    CMainFrameLayoutWnd* frame = nullptr;
};

TEST_F(MainFrameLayoutWndTest, FirstWindowIsAtMost1024By768AtTheTopLeftOfTheWorkArea)
{
    struct Case {
        int screenWidth, screenHeight;
        RECT expected;
    };
    for (const Case& c : {Case{1280, 1024, {0, 0, 1024, 768}}, Case{800, 600, {0, 0, 800, 600}}}) {
        SCOPED_TRACE(c.screenWidth);
        Load(c.screenWidth, c.screenHeight);
        const RECT rect = WindowRect();
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
        char name[64] = {};
        ::GetClassName(frame->m_hWnd, name, sizeof name);
        EXPECT_STREQ(name, "MainWindow_tev4");
        // The copy holds every key of the table, the logging console's among them.
        const std::vector<ACCEL>& keys = frame->GetAcceleratorCopy();
        EXPECT_EQ(static_cast<int>(keys.size()), ::CopyAcceleratorTable(frame->m_hAccelTable, nullptr, 0));
        EXPECT_NE(std::find_if(keys.begin(), keys.end(), [](const ACCEL& a) { return a.cmd == 34229; }), keys.end());
        frame->DestroyWindow();
    }
}

TEST_F(MainFrameLayoutWndTest, MaximisedItFillsTheWorkAreaAndItsButtonsTakeTurns)
{
    Load(1280, 800);
    frame->ShowWindow(SW_SHOW);
    MINMAXINFO sizes{};
    sizes.ptMaxSize = {5, 6};
    sizes.ptMaxPosition = {-7, -8};
    ::SendMessage(frame->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&sizes));
    EXPECT_EQ(sizes.ptMaxSize.x, 1280);
    EXPECT_EQ(sizes.ptMaxSize.y, 800);
    EXPECT_EQ(sizes.ptMaxPosition.x, 0);
    EXPECT_EQ(sizes.ptMaxPosition.y, 0);

    CWnd maximize, restore;
    ASSERT_TRUE(maximize.Create("Button", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame, ID_MAIN_MAXIMIZE));
    ASSERT_TRUE(restore.Create("Button", "", WS_CHILD | WS_VISIBLE, RECT{10, 0, 20, 10}, frame, ID_MAIN_RESTORE));
    const auto update = [&] {
        for (CWnd* button : {&maximize, &restore}) {
            CCmdUI ui;
            ui.m_nID = static_cast<UINT>(button->GetDlgCtrlID());
            ui.m_pOther = button;
            ui.DoUpdate(frame, FALSE);
        }
    };
    update();
    EXPECT_TRUE(maximize.IsWindowVisible());
    EXPECT_FALSE(restore.IsWindowVisible());

    ::SendMessage(frame->m_hWnd, WM_COMMAND, ID_MAIN_MAXIMIZE, 0);
    EXPECT_TRUE(frame->IsMaximized());
    EXPECT_EQ(WindowRect().right - WindowRect().left, 1280);
    update();
    EXPECT_FALSE(maximize.IsWindowVisible());
    EXPECT_TRUE(restore.IsWindowVisible());
    ::SendMessage(frame->m_hWnd, WM_COMMAND, ID_MAIN_RESTORE, 0);
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(WindowRect().right - WindowRect().left, 1024);
    maximize.DestroyWindow();
    restore.DestroyWindow();
}

// The skinned frame has no system buttons: the platform's sizes stand and
// maximising moves the frame over the work area.
TEST_F(MainFrameLayoutWndTest, AFrameWithoutSystemButtonsFillsTheWorkAreaItself)
{
    Load(1280, 800, WS_POPUP | WS_THICKFRAME);
    MINMAXINFO sizes{};
    sizes.ptMaxSize = {5, 6};
    ::SendMessage(frame->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&sizes));
    EXPECT_EQ(sizes.ptMaxSize.x, 5);
    EXPECT_EQ(sizes.ptMaxSize.y, 6);
    ::SendMessage(frame->m_hWnd, WM_COMMAND, ID_MAIN_MAXIMIZE, 0);
    EXPECT_FALSE(frame->IsMaximized());
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1280);
    EXPECT_EQ(rect.bottom, 800);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(MainFrameLayoutWndTest, TheCaptionReachesTheTopToolBarAndMinimisingShowsItMinimised)
{
    Load(1280, 800);
    frame->ShowWindow(SW_SHOW);
    const HWND bar = ::GetDlgItem(frame->m_hWnd, int(IDC_TOP_TOOLBAR));
    ASSERT_NE(bar, nullptr);
    frame->SetWindowText("tev4 - Viaggio");
    char text[64] = {};
    ::GetWindowText(bar, text, sizeof text);
    EXPECT_STREQ(text, "tev4 - Viaggio");
    ::SendMessage(frame->m_hWnd, WM_COMMAND, ID_MAIN_MINIMIZE, 0);
    EXPECT_TRUE(::IsIconic(frame->m_hWnd));
}

// A new set of windows (another screen) gives the top bar that screen's layout.
TEST_F(MainFrameLayoutWndTest, ANewSetOfWindowsGivesTheTopBarItsScreensLayout)
{
    Load(1280, 800);
    CZQGUIToolBar* bar = frame->GetTopBar();
    ASSERT_NE(bar, nullptr);
    frame->GetCommands().SetMainScreenMode(2, 0);
    frame->OnBeforeHide(0, false);
    EXPECT_EQ(bar->GetDialog()->GetSkinFile(), "TopToolbarImport.ini") << "the windows stay: so does the layout";
    frame->OnBeforeHide(LAYOUT_APPLY_WINDOWS_CHANGED, false);
    EXPECT_EQ(bar->GetDialog()->GetSkinFile(), "TopToolbarBurn.ini");
}

TEST_F(MainFrameLayoutWndTest, AWindowLeftOffEveryMonitorComesBackCentred)
{
    Load(1280, 800);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(3000, 2000, 400, 300);
    ::SendMessage(frame->m_hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, (1280 - 400) / 2);
    EXPECT_EQ(rect.top, (800 - 300) / 2);
    EXPECT_EQ(rect.right - rect.left, 400);
}

} // namespace

// The screen resized (the program's desktop window made larger or smaller):
// a frame that filled it fills it again, one that no longer fits is fitted
// in, and one that still fits stays where it was.
TEST_F(MainFrameLayoutWndTest, AResizedScreenIsFilledAgainOrTheFrameIsFittedIntoIt)
{
    struct Case {
        const char* what;
        RECT before;
        SIZE screen;
        RECT expected;
    };
    for (const Case& c : {
             Case{"it filled the screen, which shrinks", {0, 0, 1280, 800}, {1000, 650}, {0, 0, 1000, 650}},
             Case{"it filled the screen, which grows", {0, 0, 1280, 800}, {1600, 900}, {0, 0, 1600, 900}},
             Case{"too large now", {100, 50, 1200, 750}, {1000, 650}, {0, 0, 1000, 650}},
             Case{"sticks out now", {500, 300, 1100, 700}, {1000, 650}, {400, 250, 1000, 650}},
             Case{"still fits", {100, 100, 700, 500}, {1000, 650}, {100, 100, 700, 500}},
         }) {
        SCOPED_TRACE(c.what);
        Load(1280, 800);
        frame->ShowWindow(SW_SHOW);
        frame->MoveWindow(&c.before);
        const RECT screen{0, 0, c.screen.cx, c.screen.cy};
        SetDisplayMonitors({DisplayMonitor{screen, screen}});
        const RECT rect = WindowRect();
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
        frame->DestroyWindow();
    }
}

// Put back at a size its screen cannot hold (a restore to the size of a
// larger screen), the frame is fitted in; a smaller one goes where it is put.
TEST_F(MainFrameLayoutWndTest, AFrameIsNeverSizedPastItsWorkArea)
{
    Load(1000, 650);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(200, 100, 1280, 800);
    RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1000);
    EXPECT_EQ(rect.bottom, 650);
    frame->MoveWindow(0, 100, 1100, 600);
    rect = WindowRect();
    EXPECT_EQ(rect.top, 650 - 600) << "moved up as far as it must";
    EXPECT_EQ(rect.right, 1000);
    frame->MoveWindow(600, 400, 500, 300);
    rect = WindowRect();
    EXPECT_EQ(rect.left, 600) << "partly outside, as the user put it";
    EXPECT_EQ(rect.bottom, 700);
    frame->MoveWindow(100, 40, 900, 650);
    EXPECT_EQ(WindowRect().top, 40) << "as tall as the screen, it fits";
}

// The screen resized twice: the frame that filled it follows each time.
TEST_F(MainFrameLayoutWndTest, AFrameThatFillsTheScreenFollowsItThroughEveryChange)
{
    Load(1280, 800);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(0, 0, 1280, 800);
    for (const SIZE size : {SIZE{1000, 650}, SIZE{1600, 900}}) {
        const RECT screen{0, 0, size.cx, size.cy};
        SetDisplayMonitors({DisplayMonitor{screen, screen}});
        const RECT rect = WindowRect();
        EXPECT_EQ(rect.right, size.cx);
        EXPECT_EQ(rect.bottom, size.cy);
    }
}
