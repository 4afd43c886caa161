// The help wizard panel: its outline in the tree list, a chosen topic
// counted and posted to the owner, a category of id 0 opening and closing,
// and the height that follows the rows that show.
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include "mainframe/HelpWizardCtrl.h"

#include "core/UsageCounterServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kDescription =
    "[Layout]\nCHeight=30\nTHeight=18\nMargins=0 10 0 10\n\n"
    "ID=0\nTitle=Primi passi\n"
    "ID=101\nLevel=1\nTitle=Importare video\nText=Carica i tuoi video\n"
    "ID=102\nLevel=1\nTitle=Tagliare\n"
    "ID=7\nTitle=Effetti\n"
    "ID=103\nLevel=1\nTitle=Transizioni\n";

std::vector<std::pair<UINT, WPARAM>> g_posted;
std::vector<std::string> g_counted;
std::vector<LPARAM> g_textPoints;

LRESULT CALLBACK RecordPosts(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_HELPWIZARD_CHOOSE && message <= WM_HELPWIZARD_HIDDEN)
        g_posted.emplace_back(message, wParam);
    if (message == WM_HELPWIZARD_SHOW_TEXT && wParam)
        g_textPoints.push_back(lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

struct HelpWizardCtrl : ::testing::Test {
    void SetUp() override
    {
        g_posted.clear();
        g_counted.clear();
        g_textPoints.clear();
        tev::test::WriteFileText(dir.Path() / "helpwizard.ini", kDescription);
        WNDCLASS wc{};
        wc.lpfnWndProc = &RecordPosts;
        wc.lpszClassName = "HelpWizardOwner";
        RegisterClass(&wc);
        owner = CreateWindowEx(0, "HelpWizardOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                               nullptr, nullptr);
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            g_counted.push_back(std::string(group) + ":" + name);
        };
    }
    void TearDown() override { DestroyWindow(owner); }
    tev::test::TempDir dir;
    KeptServiceTables kept;
    HWND owner = nullptr;
};

} // namespace

TEST_F(HelpWizardCtrl, ChosenTopicsArePostedAndCategoriesOpenAndClose)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    ASSERT_NE(panel.GetList(), nullptr);
    EXPECT_EQ(panel.GetList()->GetCount(), 5);
    const auto& entries = panel.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].height, 30);
    EXPECT_EQ(entries[1].height, 18);
    EXPECT_EQ(HelpWizardCaption(entries[3], panel.Look().categoryIndexing), "2. Effetti");

    panel.ShowWindow(SW_SHOW);
    panel.FitHeightToContent(10, 20, false);
    RECT r{};
    panel.GetWindowRect(&r);
    EXPECT_EQ(r.bottom - r.top, 2 * 30 + 20) << "two closed categories and the margins";
    // The list's rows take the entries' heights.
    RECT second{};
    panel.GetList()->GetItemRect(panel.GetList()->HitTest(5, 10 + 30 + 1, 0), &second, 0);
    EXPECT_EQ(second.bottom - second.top, 30);

    panel.ChooseEntry(0); // id 0: opens
    EXPECT_TRUE(entries[0].open & HELP_ENTRY_OPEN);
    panel.GetWindowRect(&r);
    EXPECT_EQ(r.top, 20) << "the position is kept";
    EXPECT_EQ(r.bottom - r.top, 2 * 30 + 2 * 18 + 20);

    panel.ChooseEntry(2);
    panel.ChooseEntry(3); // a category with an id is a choice
    PumpWindowMessages();
    const std::vector<std::pair<UINT, WPARAM>> posted{{WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&entries[2])},
                                                      {WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&entries[3])}};
    EXPECT_EQ(g_posted, posted);
    EXPECT_EQ(g_counted, (std::vector<std::string>{"HELP_WIZARD:Tagliare", "HELP_WIZARD:Effetti"}));

    panel.ChooseEntry(0); // and closes again
    EXPECT_FALSE(entries[0].open & HELP_ENTRY_OPEN);
    panel.ChooseEntry(0);
    panel.UpdateWindow();
    PumpWindowMessages();
    SaveWindowScreenshot(panel.m_hWnd, "help_wizard");
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, AMissingDescriptionGivesAnEmptyOutlineWithTheDefaultLook)
{
    CHelpWizardCtrl panel((dir.Path() / "missing.ini").c_str(), 0);
    EXPECT_TRUE(panel.Entries().empty());
    EXPECT_EQ(panel.Look().categoryHeight, kDefaultCategoryHeight);
    EXPECT_EQ(panel.Look().background, RGB(228, 227, 232));
    EXPECT_EQ(panel.Look().margins.top, 10);
}

TEST_F(HelpWizardCtrl, AFloatingPanelGoesWithEscapeOrWhenAnotherWindowIsActivated)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    const auto hidden = [](WPARAM byUser) { return std::pair<UINT, WPARAM>{WM_HELPWIZARD_HIDDEN, byUser}; };
    const std::pair<UINT, WPARAM> noText{WM_HELPWIZARD_SHOW_TEXT, 0};

    panel.ShowWindow(SW_SHOW);
    panel.SetActiveWindow();
    PumpWindowMessages();
    g_posted.clear();
    ::SetActiveWindow(owner);
    PumpWindowMessages();
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(g_posted, (std::vector<std::pair<UINT, WPARAM>>{noText, hidden(1)}));

    // Already hidden: only the text goes.
    g_posted.clear();
    panel.SetActiveWindow();
    ::SetActiveWindow(owner);
    PumpWindowMessages();
    EXPECT_EQ(g_posted, (std::vector<std::pair<UINT, WPARAM>>{noText}));

    panel.ShowWindow(SW_SHOW);
    g_posted.clear();
    MSG escape{};
    escape.hwnd = panel.m_hWnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    panel.PreTranslateMessage(&escape);
    PumpWindowMessages();
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), hidden(1)), 1);
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, ADockedPanelStaysWhenAnotherWindowIsActivated)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), 0);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.SetActiveWindow();
    ::SetActiveWindow(owner);
    PumpWindowMessages();
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_TRUE(g_posted.empty());
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, ThePointerOverARowAsksForItsTextAtTheScreenPoint)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.FitHeightToContent(40, 60, false);
    PumpWindowMessages();
    g_posted.clear();
    // Sent at once: the pointer leaving the list (it is not really there)
    // would be a move of its own.
    const auto move = [&](int x, int y) { panel.GetList()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    move(20, 10 + 30 + 15); // the second category, below the top margin
    move(20, 10 + 30 + 15); // the same point again
    move(20, 4);            // the margin: no row
    PumpWindowMessages();
    const std::vector<std::pair<UINT, WPARAM>> posted{
        {WM_HELPWIZARD_SHOW_TEXT, reinterpret_cast<WPARAM>(&panel.Entries()[3])}};
    EXPECT_EQ(g_posted, posted);
    RECT window{};
    panel.GetWindowRect(&window);
    EXPECT_EQ(g_textPoints, (std::vector<LPARAM>{MAKELPARAM(window.right, 60 + 55)})) << "beside the panel";
    panel.DestroyWindow();
}
