// The main frame darkens while a modal dialog disables it, and its darkening
// follows the window; its controls' tooltip texts go to the status line up
// to the line break and to the tip after it, which goes when the mouse
// leaves its control; the plug-ins' object messages mark the objects of one
// effect host record.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "WindowScreenshot.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "gui/composite/ToolTip.h"
#include "listeners/DiscServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"

#include "mainframe/ToolDialogBar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDarkeningOn = 0x800; // [Factors] Flags3
constexpr int32_t kTooltipsOn = 0x8;    // [Factors] Flags2

struct MainFrameOptions : ModelFixture {
    void TearDown() override
    {
        if (GetMainFrame())
            frame->DestroyWindow();
        SaveSampleBase.Flags2 = savedFlags2;
        SaveSampleBase.Flags3 = savedFlags3;
        ModelFixture::TearDown();
    }
    void Make(int32_t flags2, int32_t flags3)
    {
        SaveSampleBase.Flags2 = flags2;
        SaveSampleBase.Flags3 = flags3;
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    }
    // Asks the frame for the tip of a child window with the id.
    LRESULT AskTip(UINT id, NMTTDISPINFO* info, UINT flags = TTF_IDISHWND)
    {
        CWnd* child = new CWnd;
        EXPECT_TRUE(child->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 30}, frame, id));
        info->hdr.idFrom = reinterpret_cast<UINT_PTR>(child->m_hWnd);
        info->hdr.code = TTN_NEEDTEXT;
        info->uFlags = flags;
        const LRESULT answer = ::SendMessage(frame->m_hWnd, WM_NOTIFY, id, reinterpret_cast<LPARAM>(info));
        child->DestroyWindow();
        delete child;
        return answer;
    }

    int32_t savedFlags2 = SaveSampleBase.Flags2;
    int32_t savedFlags3 = SaveSampleBase.Flags3;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameOptions, DarkensWhileDisabledAndOnlyWhenTheProgramAsksForIt)
{
    Make(0, kDarkeningOn);
    ASSERT_TRUE(frame->HasDarkenWindow());
    frame->EnableWindow(FALSE);
    EXPECT_TRUE(frame->IsDarkened());
    EXPECT_TRUE(::IsWindowVisible(frame->GetDecorationWindow()->m_hWnd));
    frame->EnableWindow(TRUE);
    EXPECT_FALSE(frame->IsDarkened());
    // The darkening covers the frame wherever it goes.
    frame->MoveWindow(30, 40, 500, 300);
    EXPECT_EQ(frame->GetDecorationWindow()->Position.Get(), CZQPoint<int>(30, 40));
    EXPECT_EQ(frame->GetDecorationWindow()->Size.Get(), CZQSize<int>(500, 300));
    frame->DestroyWindow();

    Make(0, 0);
    EXPECT_FALSE(frame->HasDarkenWindow());
    frame->EnableWindow(FALSE);
    EXPECT_FALSE(frame->IsDarkened());
    frame->EnableWindow(TRUE);
}

TEST_F(MainFrameOptions, TipTextsSplitAtTheLineBreakBetweenStatusLineAndTip)
{
    Make(0, 0);
    // A prompt with a line break: status text before it, tip after it; the
    // program's tooltips are off, so the notification carries the tip.
    NMTTDISPINFO info{};
    EXPECT_EQ(AskTip(32980, &info), 1);
    EXPECT_STREQ(frame->GetStatusText(), "Imposta i percorsi e gli altri parametri del sistema");
    EXPECT_EQ(std::string(info.lpszText).rfind("Impostazioni programma", 0), 0u) << info.lpszText;
    // Without a line break all goes to the status line, and there is no tip.
    info = {};
    EXPECT_EQ(AskTip(52370, &info), 1);
    // (The prompt's shortcut in brackets is the keyboard map's to fill in.)
    EXPECT_STREQ(frame->GetStatusText(), "Marker Start all'inizio ");
    EXPECT_STREQ(info.lpszText, "");
    // Tools that are no windows, or windows without an id, are not answered.
    info = {};
    EXPECT_EQ(AskTip(32980, &info, 0), 0);
    EXPECT_EQ(AskTip(0, &info), 0);
    EXPECT_EQ(info.lpszText, nullptr);
}

// A lit menu command shows its prompt on the status line; sub-menus,
// separators and the menu's closing leave the line as it is.
TEST_F(MainFrameOptions, ALitMenuCommandShowsItsPromptOnTheStatusLine)
{
    Make(0, 0);
    const auto select = [&](UINT id, UINT flags, bool closing = false) {
        HMENU menu = closing ? nullptr : ::CreatePopupMenu();
        ::SendMessage(frame->m_hWnd, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
        if (menu)
            ::DestroyMenu(menu);
        return std::string(frame->GetStatusText());
    };
    const std::string chapters = "Imposta un marker capitolo all'inizio di ciascun oggetto";
    EXPECT_EQ(select(33513, MF_HILITE), chapters);
    EXPECT_EQ(select(5, MF_POPUP | MF_HILITE), chapters);
    EXPECT_EQ(select(0, MF_SEPARATOR), chapters);
    EXPECT_EQ(select(0, 0xFFFF, true), chapters);
    EXPECT_EQ(select(32980, MF_HILITE), "Imposta i percorsi e gli altri parametri del sistema");
}

TEST_F(MainFrameOptions, TheBottomBarsTipsFeedTheStatusLineUntilTheMouseMovesOn)
{
    Make(0, 0);
    CToolDialogBar* bar = frame->GetBottomBar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        UINT id;
        const char* status;
        const char* tip;
    };
    for (const Case& c : {Case{32980, "Imposta i percorsi e gli altri parametri del sistema", "Impostazioni programma"},
                          Case{52370, "Marker Start all'inizio ", ""}}) {
        CWnd child;
        ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 2, 40, 20}, bar, c.id));
        NMTTDISPINFO info{};
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(child.m_hWnd);
        info.hdr.code = TTN_NEEDTEXT;
        info.uFlags = TTF_IDISHWND;
        EXPECT_EQ(::SendMessage(bar->m_hWnd, WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&info)), 1);
        EXPECT_STREQ(frame->GetStatusText(), c.status);
        EXPECT_EQ(std::string(info.lpszText).rfind(c.tip, 0), 0u) << info.lpszText;
        EXPECT_LE(std::strlen(info.lpszText), 79u);
        ::SendMessage(bar->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_STREQ(frame->GetStatusText(), "") << "a tip's status text goes with the mouse";
        child.DestroyWindow();
    }
    frame->SetStatusText("Pronto");
    ::SendMessage(bar->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_STREQ(frame->GetStatusText(), "Pronto") << "other status texts stay";
}

TEST_F(MainFrameOptions, TheRichTooltipShowsATipInPlaceOfTheNotification)
{
    Make(kTooltipsOn, 0);
    ASSERT_NE(frame->GetToolTip(), nullptr);
    NMTTDISPINFO info{};
    EXPECT_EQ(AskTip(32980, &info), 1);
    EXPECT_TRUE(frame->GetToolTip()->GetState() & TTF_VISIBLE);
    EXPECT_STREQ(info.lpszText, "");
    // A click on the frame hides it and the tip of the project's view.
    KeptServiceTables kept;
    static int viewTipsHidden = 0;
    viewTipsHidden = 0;
    GetViewServices().HideViewToolTip = [](ProjektInfo*) { ++viewTipsHidden; };
    ::SendMessage(frame->m_hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(frame->GetToolTip()->GetState() & TTF_VISIBLE);
    EXPECT_EQ(viewTipsHidden, 1);
}

// Resting on a control of the frame shows its tip in the rich tooltip;
// leaving the control takes the tip away, also when the mouse stays on
// the frame.
TEST_F(MainFrameOptions, TheRichTooltipGoesWhenTheMouseLeavesItsControl)
{
    // The tips' timers run on a clock the test steps.
    UseManualUserClock(GetUserClockTime());
    struct RealClockAfter {
        ~RealClockAfter() { UseRealUserClock(); }
    } realClockAfter;
    Make(kTooltipsOn, 0);
    frame->MoveWindow(0, 0, 640, 480);
    frame->ShowWindow(SW_SHOW);
    CWnd control, other;
    ASSERT_TRUE(control.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{300, 200, 360, 230}, frame, 32980));
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{300, 300, 360, 330}, frame, 52370));
    // Above the frame's own children.
    for (CWnd* window : {&control, &other})
        ::SetWindowPos(window->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const auto restOn = [](CWnd& window) {
        RECT r{};
        window.GetWindowRect(&r);
        InjectMouseMove(r.left + 5, r.top + 5);
        for (int ms = 0; ms < 1500; ms += 50) {
            AdvanceUserClock(50);
            PumpWindowMessages();
        }
    };
    CZQPako_ToolTip* tip = frame->GetToolTip();
    ASSERT_NE(tip, nullptr);
    restOn(control);
    ASSERT_TRUE(tip->GetState() & TTF_VISIBLE);
    // The end of another tool's tip leaves it.
    NMHDR otherPop{nullptr, reinterpret_cast<UINT_PTR>(other.m_hWnd), TTN_POP};
    ::SendMessage(frame->m_hWnd, WM_NOTIFY, 52370, reinterpret_cast<LPARAM>(&otherPop));
    EXPECT_TRUE(tip->GetState() & TTF_VISIBLE);
    restOn(other);
    EXPECT_FALSE(tip->GetState() & TTF_VISIBLE);
    EXPECT_STREQ(frame->GetStatusText(), "Marker Start all'inizio ");
    control.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(MainFrameOptions, ObjectMessagesReachTheObjectsOfOneHostRecord)
{
    KeptServiceTables kept;
    static std::vector<PlayListEntry*> previewed, renamed;
    previewed.clear();
    renamed.clear();
    GetVideoServices().EnterTransitionPreviewMode = [](PlayListEntry* o, ProjektInfo*) { previewed.push_back(o); };
    GetVideoServices().Is3DTransitionObject = [](PlayListEntry* o) { return o->ple_StartZeit == 0; };
    GetVideoServices().TakeThreeDSettingsFileName = [](PlayListEntry* o) { renamed.push_back(o); };
    Make(0, 0);
    ArrangementBuilder movie(2);
    int record = 0, other = 0;
    PlayListEntry* threeD = movie.Add(0, 0, 1000, MF_EFFECT);
    PlayListEntry* video = movie.Add(1, 0 + 10, 1000, MF_VIDEO);
    PlayListEntry* elsewhere = movie.Add(0, 2000, 3000, MF_EFFECT);
    threeD->ple_FxHostRecord = video->ple_FxHostRecord = &record;
    elsewhere->ple_FxHostRecord = &other;
    for (PlayListEntry* o : {threeD, video, elsewhere})
        o->ple_Flags &= ~PLE_REDRAW;

    // A message without a record reaches no object.
    ::SendMessage(frame->m_hWnd, WM_USER + 4, 0, 0);
    ::SendMessage(frame->m_hWnd, WM_USER + 5, 0, 0);
    EXPECT_FALSE(threeD->ple_Flags & PLE_REDRAW);
    EXPECT_TRUE(previewed.empty());
    void* reference = &record;
    ::SendMessage(frame->m_hWnd, WM_USER + 4, 0, reinterpret_cast<LPARAM>(&reference));
    EXPECT_TRUE(threeD->ple_Flags & PLE_REDRAW);
    EXPECT_TRUE(video->ple_Flags & PLE_REDRAW);
    EXPECT_FALSE(elsewhere->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(renamed, std::vector<PlayListEntry*>{threeD});

    // Only generated media enter the transition preview.
    ::SendMessage(frame->m_hWnd, WM_USER + 5, 0, reinterpret_cast<LPARAM>(&reference));
    EXPECT_EQ(previewed, std::vector<PlayListEntry*>{threeD});
    for (PlayListEntry* o : {threeD, video, elsewhere})
        o->ple_FxHostRecord = nullptr;
}

TEST_F(MainFrameOptions, TheSystemClosingTheProgramSavesTheProjectsAndCloses)
{
    KeptServiceTables kept;
    static int saves = 0;
    saves = 0;
    GetDiscServices().SaveProjectsWithAutoName = [] {
        ++saves;
        return std::string("/tmp/Film.MVM");
    };
    Make(0, 0);
    // Only the closing of this program saves; another end of session asks as before.
    EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_QUERYENDSESSION, 0, 1), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_ENDSESSION, 1, 0), 0);
    EXPECT_NE(GetMainFrame(), nullptr);
    EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_ENDSESSION, 1, 1), 1);
    EXPECT_EQ(GetMainFrame(), nullptr);
}

} // namespace
