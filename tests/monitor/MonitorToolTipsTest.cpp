// The video monitor's tips and its context menu: the skin controls' own
// strings, a command's text split into status text and tip, the tip cut
// to the notification's buffer, and the menu the right button opens.
#include "monitor/MonitorToolTips.h"

#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/ToolTips.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows a tip from its text to the window that shows it. The first tests call the plain
// functions that map a control to a string, split a command's text and fill the notification. The
// fixture then opens a real monitor in a popup window and sends it the notification a tooltip
// control would send, so the lookup runs through the monitor's own message handling. The context
// menu is checked from its resource alone, without a monitor.
TEST(MonitorToolTips, TheSkinControlsHaveStringsOfTheirOwn)
{
    // A zero means the control has no string of its own. 33400 is such a control, and a later test
    // gets its tip from the command text instead.
    const struct {
        UINT control, string;
    } rows[] = {{507, 1999},  {508, 2007},  {509, 2002},  {510, 1998},  {511, 2008}, {512, 2009},
                {1008, 2003}, {1009, 2004}, {1011, 2006}, {2906, 2005}, {1012, 0},   {33400, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(MonitorControlTipString(row.control), row.string) << row.control;
}

TEST(MonitorToolTips, ACommandTextGivesStatusTextBeforeItsLineFeedAndTheTipAfter)
{
    const MonitorTip both = SplitCommandTip("Salva la scena\nSalva scena");
    EXPECT_EQ(both.status, "Salva la scena");
    EXPECT_EQ(both.tip, "Salva scena");
    const MonitorTip statusOnly = SplitCommandTip("Film...");
    EXPECT_EQ(statusOnly.status, "Film...");
    EXPECT_TRUE(statusOnly.tip.empty());

    NMTTDISPINFO info{};
    AnswerToolTipText(&info, std::string(100, 'x'));
    // The text pointer leads into the struct itself, so the struct must stay where it is while the
    // tip is in use.
    EXPECT_EQ(info.lpszText, info.szText);
    EXPECT_EQ(std::string(info.szText), std::string(79, 'x')) << "79 characters and the terminator";
    // The same struct is filled again: a short text must end at its own terminator and show
    // nothing of the 79 characters before it.
    AnswerToolTipText(&info, "kurz");
    EXPECT_STREQ(info.szText, "kurz");
}

class MonitorWindowTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVirtualScreenSize(800, 600);
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, 0, 0, 700, 520,
                                nullptr, nullptr, nullptr, nullptr);
        monitor = new CTheNewTrakoGraphics;
        ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
        monitor->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpWindowMessages();
    }
    void TearDown() override
    {
        // The monitor goes before the window it lives in, and the pump then handles what both have
        // left in the queue.
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
    }
    // Asks the monitor for the tip of a child control with that id.
    LRESULT AskTip(UINT controlId, NMTTDISPINFO* info)
    {
        // The tip is looked up by control id, so a bare child window carrying that id is enough;
        // it need not be a real button.
        HWND control = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_CHILD, 0, 0, 10, 10,
                                      monitor->GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR(controlId)), nullptr,
                                      nullptr);
        *info = NMTTDISPINFO{};
        info->hdr.code = TTN_NEEDTEXT;
        info->hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
        // With this flag idFrom holds a window handle, not an id, so the monitor has to get the id
        // from the window. The child must therefore exist until the message returns.
        info->uFlags = TTF_IDISHWND;
        const LRESULT answer = monitor->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(info));
        DestroyWindow(control);
        return answer;
    }
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
};

TEST_F(MonitorWindowTips, AControlsTipIsTheSecondPartOfItsCommandText)
{
    NMTTDISPINFO info;
    // "Riproduci da InPoint a OutPoint\nRiproduci InPoint-OutPoint\n...".
    EXPECT_EQ(AskTip(33400, &info), TRUE);
    const std::string tip = info.lpszText;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the command's text is left open.
    EXPECT_EQ(tip.rfind("Riproduci InPoint-OutPoint", 0), 0u) << tip;
    // A text without a line feed is status text only: no tip.
    EXPECT_EQ(AskTip(33114, &info), FALSE);
}

TEST(MonitorContextMenu, TheRightButtonMenuOffersTheControlsAndTheFullScreen)
{
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_POPUP_VIDEODLG));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 0), 34267u);
    EXPECT_EQ(GetMenuItemID(popup, 1), 34263u);
    // Destroying the menu takes its submenus with it, so the popup needs no call of its own.
    DestroyMenu(menu);
}

} // namespace
