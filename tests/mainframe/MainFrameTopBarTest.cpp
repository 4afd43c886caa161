// The main window's top bar from the shipped skin: the menu buttons and the
// screen-mode tabs above the client, the tab of the active screen pressed,
// a tab switching the screen, a tab's tip, and each screen's own layout.
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "WindowScreenshot.h"

#include "mainframe/DiscMakerEditWindow.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ToolDialogs.h"

#include "gui/composite/ToolTip.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButton.h"
#include "platform/user/Compositor.h"
#include "platform/user/Mdi.h"
#include "platform/user/ToolTips.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTopBar = 5818;
constexpr int kBarHeight = 32;
constexpr UINT kMenuButtons[] = {5819, 5820, 5821, 5822, 5826, 5825, 5823};
constexpr UINT kTabs[] = {1074, 1075, 1076};
// The light design's bar and its pressed tab.
constexpr COLORREF kPanel = RGB(228, 232, 238);
constexpr COLORREF kAccent = RGB(38, 99, 204);

struct MainFrameTopBar : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        GetMainFrameServices().GetMainFrameHwnd = [] { return GetMainFrameHwnd(); };
        RegisterSkinnedControlClasses();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        frame->MoveWindow(0, 0, 800, 600);
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (GetMainFrame())
            frame->DestroyWindow();
        ModelFixture::TearDown();
    }
    CZQ_UniButton* Button(UINT id) const
    {
        return dynamic_cast<CZQ_UniButton*>(GetMainFrameDescendantWindow(static_cast<int>(id)));
    }
    // The tabs shown pressed after the idle update.
    std::vector<UINT> PressedTabs() const
    {
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        std::vector<UINT> pressed;
        for (UINT tab : kTabs)
            if (Button(tab) && Button(tab)->GetCheck())
                pressed.push_back(tab);
        return pressed;
    }

    KeptServiceTables kept;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(MainFrameTopBar, TheBarHoldsTheMenuButtonsAndTabsAboveTheClientAndFollowsItsWidth)
{
    CZQGUIToolBar* bar = frame->GetTopBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetDlgCtrlID(), kTopBar);
    RECT barRect{}, client{};
    bar->GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    frame->GetClientRect(&client);
    EXPECT_EQ(barRect.top, 0);
    EXPECT_EQ(barRect.bottom, kBarHeight);
    EXPECT_EQ(barRect.right, client.right);
    frame->ClientToScreen(&barRect);
    int lastRight = barRect.left;
    for (UINT id : kMenuButtons) {
        ASSERT_NE(Button(id), nullptr) << id;
        RECT r{};
        Button(id)->GetWindowRect(&r);
        EXPECT_GE(r.left, lastRight) << id << " in the bar's order";
        EXPECT_TRUE(r.top >= barRect.top && r.bottom <= barRect.bottom) << id;
        lastRight = r.right;
    }
    // The tabs stand at the right end, and stay there when the frame grows.
    RECT tab{};
    ASSERT_NE(Button(1076), nullptr);
    Button(1076)->GetWindowRect(&tab);
    EXPECT_EQ(barRect.right - tab.right, 8);
    EXPECT_GT(tab.left, lastRight);
    frame->MoveWindow(0, 0, 1200, 600);
    bar->GetWindowRect(&barRect);
    Button(1076)->GetWindowRect(&tab);
    EXPECT_EQ(barRect.right - tab.right, 8) << "moved with the frame's right edge";

    // Without a layout the project windows' client lies between the bars.
    frame->RecalcLayout();
    RECT mdi{};
    ::GetWindowRect(frame->m_hWndMDIClient, &mdi);
    frame->ScreenToClient(&mdi);
    EXPECT_EQ(mdi.top, kBarHeight);

    // A project window's menu stays off the frame: the bar opens the menus.
    HMENU menu = ::CreateMenu();
    ::AppendMenu(menu, MF_STRING, 100, "x");
    ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    ::DestroyMenu(menu);

    // The frame's title reaches the bar.
    frame->SetWindowText("ORVEX tev4 - Viaggio");
    char text[64] = "";
    bar->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "ORVEX tev4 - Viaggio");
}

TEST_F(MainFrameTopBar, TheActiveScreensTabIsPressedAndATabSwitchesTheScreen)
{
    EXPECT_EQ(PressedTabs(), std::vector<UINT>{}) << "no screen before the first switch";
    frame->GetCommands().SetMainScreenMode(0, 0);
    EXPECT_EQ(PressedTabs(), std::vector<UINT>{1074});

    // A click on the edit tab: the dialog hands the command to the frame.
    CWnd* dialog = frame->GetTopBar()->GetDialog();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1075, BN_CLICKED), reinterpret_cast<LPARAM>(Button(1075)->m_hWnd));
    EXPECT_EQ(frame->GetMainScreenMode(), 1);
    EXPECT_EQ(PressedTabs(), std::vector<UINT>{1075});

    // Drawn: the bar in its colour, the pressed tab in the accent.
    frame->UpdateWindow();
    PumpWindowMessages();
    SaveWindowScreenshot(frame->GetTopBar()->m_hWnd, "frame_top_bar");
    const ScreenImage& screen = ComposeScreen();
    RECT bar{}, pressed{}, other{};
    frame->GetTopBar()->GetWindowRect(&bar);
    Button(1075)->GetWindowRect(&pressed);
    Button(1074)->GetWindowRect(&other);
    EXPECT_EQ(screen.ColorAt(bar.left + 2, bar.top + 2), kPanel);
    EXPECT_EQ(screen.ColorAt(pressed.left + 6, pressed.top + 4), kAccent);
    EXPECT_NE(screen.ColorAt(other.left + 6, other.top + 4), kAccent);
}

// The tabs' tips are the frame's: the bar's dialog hands the question for
// a tab's text, and the end of its tip, to the frame.
TEST_F(MainFrameTopBar, ATabsTipIsTheFramesUntilTheMouseLeavesTheTab)
{
    // The program's tips are on.
    const int32_t flags = SaveSampleBase.Flags2;
    SaveSampleBase.Flags2 |= kTooltipsOnFlag;
    struct FlagsAfter {
        int32_t flags;
        ~FlagsAfter() { SaveSampleBase.Flags2 = flags; }
    } flagsAfter{flags};
    CWnd* dialog = frame->GetTopBar()->GetDialog();
    const HWND tab = Button(1075)->m_hWnd;
    NMTTDISPINFO info{};
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(tab);
    info.hdr.code = TTN_NEEDTEXT;
    info.uFlags = TTF_IDISHWND;
    dialog->SendMessage(WM_NOTIFY, 1075, reinterpret_cast<LPARAM>(&info));
    EXPECT_STRNE(frame->GetStatusText(), "");
    ASSERT_NE(frame->GetToolTip(), nullptr);
    ASSERT_TRUE(frame->GetToolTip()->GetState() & TTF_VISIBLE);
    NMHDR pop{nullptr, reinterpret_cast<UINT_PTR>(tab), TTN_POP};
    dialog->SendMessage(WM_NOTIFY, 1075, reinterpret_cast<LPARAM>(&pop));
    EXPECT_FALSE(frame->GetToolTip()->GetState() & TTF_VISIBLE);
}

TEST_F(MainFrameTopBar, EachScreenHasItsOwnLayout)
{
    CToolDialogBase* dialog = frame->GetTopBar()->GetDialog();
    for (const auto& [mode, file] :
         {std::pair{2, "TopToolbarBurn.ini"}, std::pair{0, "TopToolbarImport.ini"}, std::pair{1, "TopToolbar.ini"}}) {
        frame->ShowTopBarOfMode(mode);
        EXPECT_EQ(dialog->GetSkinFile(), file);
        EXPECT_NE(Button(5819), nullptr) << file;
        EXPECT_TRUE(dialog->GetStyle() & WS_VISIBLE) << file;
    }
}

// Between the menus and the tabs: the frame's title without the maker's
// name, and the bar's work display just before the tabs, where a text
// written to the bar is drawn on the bar's face.
TEST_F(MainFrameTopBar, TheTitleAndTheWorkDisplayStandBetweenTheMenusAndTheTabs)
{
    frame->MoveWindow(0, 0, 1280, 600);
    CZQGUIToolBar* bar = frame->GetTopBar();
    ASSERT_NE(bar, nullptr);
    frame->SetWindowText("ORVEX tev4 - Viaggio");
    CWnd* caption = GetMainFrameDescendantWindow(8158);
    ASSERT_NE(caption, nullptr);
    char text[64] = "";
    caption->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "tev4 - Viaggio");

    RECT menu{}, title{}, tab{};
    Button(5823)->GetWindowRect(&menu);
    caption->GetWindowRect(&title);
    Button(1074)->GetWindowRect(&tab);
    bar->ScreenToClient(&menu);
    bar->ScreenToClient(&title);
    bar->ScreenToClient(&tab);
    const RECT display = bar->GetProgressRect();
    ASSERT_NE(GetMainFrameDescendantWindow(5830), nullptr);
    EXPECT_EQ(display.right - display.left, 180);
    EXPECT_TRUE(menu.right < title.left && title.right < display.left && display.right < tab.left)
        << menu.right << " " << title.left << "-" << title.right << " " << display.left << "-" << display.right << " "
        << tab.left;
    EXPECT_GT(title.right - title.left, 200);

    const auto inkIn = [&](const RECT& r) {
        RECT screen = r;
        bar->ClientToScreen(&screen);
        const ScreenImage& image = ComposeScreen();
        int ink = 0;
        for (int y = screen.top; y < screen.bottom; ++y)
            for (int x = screen.left; x < screen.right; ++x)
                ink += image.ColorAt(x, y) != kPanel;
        return ink;
    };
    PumpPendingMessages();
    EXPECT_EQ(inkIn(display), 0) << "an empty display shows the bar";
    bar->ShowStatusText("Rendering", true);
    EXPECT_GT(inkIn(display), 40);
    EXPECT_EQ(bar->GetWorkText(), "Rendering");
    bar->ShowStatusText("", false);
    EXPECT_EQ(inkIn(display), 0);
}

TEST_F(MainFrameTopBar, ALoneAltInTheDiscEditorHighlightsTheFirstMenuButton)
{
    CDiscMakerEditLayoutWnd editor;
    ASSERT_TRUE(editor.CreateLayoutWindow(frame->m_hWnd, LAYOUT_WINDOW_VISIBLE_BURN, nullptr));
    CMainMenuBar& bar = frame->GetMenuBar();
    ASSERT_EQ(bar.GetHighlighted(), -1);
    for (int round : {0, 1}) {
        MSG down{editor.m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {0, 0}};
        MSG up{editor.m_hWnd, WM_SYSKEYUP, VK_MENU, 0, 0, {0, 0}};
        editor.PreTranslateMessage(&down);
        EXPECT_TRUE(editor.PreTranslateMessage(&up)) << "the release is the bar's";
        EXPECT_EQ(bar.GetHighlighted(), round == 0 ? 0 : -1) << round;
    }
    editor.DestroyWindow();
}
