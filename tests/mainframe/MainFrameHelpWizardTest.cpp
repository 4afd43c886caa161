// The frame's help wizard panel: made with the window from the shipped
// description, shown below the wizard button, hidden by a click on the
// frame; a chosen topic runs its link and releases the button.
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "WindowScreenshot.h"

#include "mainframe/HelpWizardCtrl.h"
#include "mainframe/LinkActions.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameMenus.h"

#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/user/Compositor.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kWizardButton = 5825;
constexpr int32_t kTooltipsOnBit = 0x8; // [Factors] Flags2

std::vector<std::string> g_postedTexts;

struct MainFrameHelpWizard : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_postedTexts.clear();
        InstallProgramLinkActions();
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t) {
            g_postedTexts.push_back(std::to_string(m) + " " + std::to_string(w));
        };
        GetUsageCounterServices().CountUse = [](const char*, const char*, uint32_t, int32_t, int32_t) {};
        GetMainFrameServices().GetMainFrameHwnd = [] { return GetMainFrameHwnd(); };
        SaveSampleBase.Flags2 |= kTooltipsOnBit;
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        frame->MoveWindow(0, 0, 800, 600);
        frame->ShowWindow(SW_SHOW);
        // The top bar's wizard button.
        button = GetMainFrameDescendantWindow(int(kWizardButton));
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override
    {
        if (GetMainFrame())
            frame->DestroyWindow();
        RemoveProgramLinkActions();
        SaveSampleBase.Flags2 = savedFlags2;
        ModelFixture::TearDown();
    }
    size_t EntryWithId(int id) const
    {
        const auto& entries = frame->GetHelpWizard()->Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id == id)
                return i;
        return entries.size();
    }

    KeptServiceTables kept;
    int32_t savedFlags2 = SaveSampleBase.Flags2;
    CMainFrame* frame = nullptr;
    CWnd* button = nullptr;
};

} // namespace

TEST_F(MainFrameHelpWizard, TheShippedTopicsShowBelowTheWizardButtonUntilTheFrameIsClicked)
{
    CHelpWizardCtrl* panel = frame->GetHelpWizard();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->Entries().empty());
    EXPECT_EQ(panel->Entries()[0].title, "Registrare e importare");
    EXPECT_EQ(panel->Look().category.height, 30) << "the shipped look";
    EXPECT_FALSE(panel->IsWindowVisible());

    frame->SendMessage(WM_COMMAND, kWizardButton);
    PumpWindowMessages();
    ASSERT_TRUE(panel->IsWindowVisible());
    RECT at{}, shown{};
    button->GetWindowRect(&at);
    panel->GetWindowRect(&shown);
    EXPECT_EQ(shown.left, at.left);
    EXPECT_EQ(shown.top, at.bottom);
    const HelpWizardLook& look = panel->Look();
    EXPECT_EQ(shown.bottom - shown.top,
              HelpWizardContentHeight(panel->Entries()) + look.margins.top + look.margins.bottom);

    // Its rows in the look's background with the categories' text on them.
    panel->UpdateWindow();
    PumpWindowMessages();
    SaveWindowScreenshot(panel->m_hWnd, "frame_help_wizard");
    const ScreenImage& screen = ComposeScreen();
    int background = 0, text = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
        for (int x = shown.left; x < shown.right; ++x) {
            const COLORREF c = screen.ColorAt(x, y);
            background += c == look.background;
            text += GetBValue(c) > GetRValue(c) + 60;
        }
    const int area = (shown.right - shown.left) * (shown.bottom - shown.top);
    EXPECT_GT(background, area / 2);
    EXPECT_GT(text, 20);

    frame->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 200));
    EXPECT_FALSE(panel->IsWindowVisible());
    // The command shows it again; another menu button (one without a menu
    // here) hides it, and so do the frame's floating tips going.
    frame->SendMessage(WM_COMMAND, ID_SHOW_HELP_WIZARD);
    EXPECT_TRUE(panel->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 5827);
    EXPECT_FALSE(panel->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, ID_SHOW_HELP_WIZARD);
    frame->HideFloatingTips();
    EXPECT_FALSE(panel->IsWindowVisible());
}

TEST_F(MainFrameHelpWizard, AChosenTopicRunsItsLinkAndACategoryOnlyOpens)
{
    CHelpWizardCtrl* panel = frame->GetHelpWizard();
    ASSERT_NE(panel, nullptr);
    frame->SendMessage(WM_COMMAND, kWizardButton);
    ASSERT_TRUE(panel->IsWindowVisible());

    panel->ChooseEntry(0); // a category of id 0
    PumpWindowMessages();
    EXPECT_TRUE(g_postedTexts.empty());
    EXPECT_TRUE(panel->IsWindowVisible());
    // Link 0 runs nothing and leaves the panel where it is.
    frame->SendMessage(WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&panel->Entries()[0]));
    PumpWindowMessages();
    EXPECT_TRUE(g_postedTexts.empty());
    EXPECT_TRUE(panel->IsWindowVisible());

    // Without its own section the link runs its fixed command: audio recording.
    const size_t recording = EntryWithId(105);
    ASSERT_LT(recording, panel->Entries().size());
    panel->ChooseEntry(recording);
    PumpWindowMessages();
    EXPECT_EQ(g_postedTexts, (std::vector<std::string>{"273 33192"}));
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(frame->GetMenuBar().GetCurrent(), -1) << "no menu button stays open";
}

TEST_F(MainFrameHelpWizard, TheTopicUnderThePointerShowsItsTextAboveThePoint)
{
    CHelpWizardCtrl* panel = frame->GetHelpWizard();
    CZQPako_ToolTip* tip = frame->GetToolTip();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(tip, nullptr);
    const HelpWizardEntry& topic = panel->Entries()[EntryWithId(105)];
    const auto over = [&](WPARAM entry, int x, int y) {
        frame->SendMessage(WM_HELPWIZARD_SHOW_TEXT, entry, MAKELPARAM(x, y));
    };
    over(reinterpret_cast<WPARAM>(&topic), 400, 300);
    ASSERT_TRUE(tip->IsWindowVisible());
    RECT first{};
    tip->GetWindowRect(&first);
    // The same topic again changes nothing; the hide values hide it.
    over(reinterpret_cast<WPARAM>(&topic), 100, 100);
    RECT again{};
    tip->GetWindowRect(&again);
    EXPECT_TRUE(EqualRect(&first, &again));
    for (WPARAM none : {WPARAM(0), WPARAM(10)}) {
        over(reinterpret_cast<WPARAM>(&topic), 400, 300);
        EXPECT_TRUE(tip->IsWindowVisible());
        over(none, 0, 0);
        EXPECT_FALSE(tip->IsWindowVisible()) << none;
    }
    // Where the tooltip itself shows the text for the point 30 above; both
    // words are signed.
    const auto shownFor = [&](int x, int y) {
        tip->Hide();
        const POINT at{x, y};
        tip->ShowText(topic.text.c_str(), &at, 0);
        RECT r{};
        tip->GetWindowRect(&r);
        return r;
    };
    const RECT expected = shownFor(400, 270);
    EXPECT_TRUE(EqualRect(&first, &expected));
    over(0, 0, 0);
    over(reinterpret_cast<WPARAM>(&topic), -5, 300);
    RECT left{};
    tip->GetWindowRect(&left);
    const RECT expectedLeft = shownFor(-5, 270);
    EXPECT_TRUE(EqualRect(&left, &expectedLeft));
}

TEST_F(MainFrameHelpWizard, APanelClosedByTheUserLeavesNoMenuButtonOpen)
{
    frame->SendMessage(WM_COMMAND, kWizardButton);
    CMainMenuBar& bar = frame->GetMenuBar();
    ASSERT_GE(bar.GetCurrent(), 0);
    EXPECT_EQ(bar.GetButton(bar.GetCurrent()).controlId, int32_t(kWizardButton));
    frame->SendMessage(WM_HELPWIZARD_HIDDEN, 0);
    EXPECT_GE(bar.GetCurrent(), 0) << "closed by the system";
    frame->SendMessage(WM_HELPWIZARD_HIDDEN, 1);
    EXPECT_EQ(bar.GetCurrent(), -1);
}

TEST_F(MainFrameHelpWizard, HelpAskedWhileThePanelIsActiveIsLeftToIt)
{
    static int topics = 0;
    topics = 0;
    GetShellServices().ShowHelpTopic = [](uint32_t) { ++topics; };
    frame->SendMessage(WM_COMMAND, ID_SHOW_HELP_WIZARD);
    ASSERT_EQ(::GetActiveWindow(), frame->GetHelpWizard()->m_hWnd);
    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(topics, 0);
    frame->HideFloatingTips();
    frame->SetActiveWindow();
    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(topics, 1);
}
