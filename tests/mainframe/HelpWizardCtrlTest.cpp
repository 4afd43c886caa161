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
    EXPECT_EQ(HelpWizardCaption(entries[3], panel.Look().category.indexing), "2. Effetti");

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
    EXPECT_EQ(panel.Look().category.height, kDefaultCategoryHeight);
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

TEST(HelpWizardLook, KeysOfTheLayoutWithTheirSkinVariantsAndDefaults)
{
    tev::test::TempDir dir;
    const auto file = dir.Path() / "look.ini";
    tev::test::WriteFileText(file,
                             "[Layout]\nBackground=1 2 3\nBackground_Skin02=9 9 9\nTHFontstyle=12 700 1 0\n"
                             "CIndent=4\nTCutter=7\nTIcons=0\nCDefIcons=5 6\nTDefIcons=7 8\nLine=3\n"
                             "Iconbar=strip.bmp 4\nCHighlite=10 11 12\n");
    const HelpWizardLook plain = ReadHelpWizardLook(file.string(), 0);
    EXPECT_EQ(plain.background, RGB(1, 2, 3));
    EXPECT_EQ(ReadHelpWizardLook(file.string(), 2).background, RGB(9, 9, 9));
    EXPECT_EQ(ReadHelpWizardLook(file.string(), 3).background, RGB(1, 2, 3)) << "a skin without its own key";
    const HelpWizardRowStyle& hover = plain.topic.styles[HELP_ROW_HOVER];
    EXPECT_EQ(hover.size, 12.0f);
    EXPECT_EQ(hover.weight, 700);
    EXPECT_TRUE(hover.italic);
    EXPECT_FALSE(hover.underline);
    EXPECT_TRUE(plain.topic.styles[HELP_ROW_SELECTED].underline) << "topics underline hover and selected rows";
    EXPECT_FALSE(plain.category.styles[HELP_ROW_SELECTED].underline);
    EXPECT_EQ(plain.category.styles[HELP_ROW_DEFAULT].text, RGB(34, 45, 160));
    EXPECT_EQ(plain.topic.styles[HELP_ROW_DEFAULT].text, RGB(35, 51, 213));
    EXPECT_EQ(plain.category.styles[HELP_ROW_HOVER].background, RGB(10, 11, 12));
    EXPECT_EQ(plain.topic.styles[HELP_ROW_HOVER].background, RGB(228, 227, 232));
    EXPECT_EQ(plain.category.indent, 4);
    EXPECT_EQ(plain.topic.indent, 30);
    EXPECT_EQ(plain.topic.cutter, 7);
    EXPECT_FALSE(plain.topic.icons);
    EXPECT_TRUE(plain.category.icons);
    EXPECT_EQ(plain.openCategoryIcon, 6);
    EXPECT_EQ(plain.lastFallbackIcon, 7);
    EXPECT_EQ(plain.line, 3);
    EXPECT_EQ(plain.iconStrip, "strip.bmp");
    EXPECT_EQ(plain.iconCount, 4);
    EXPECT_EQ(plain.foreground, RGB(150, 148, 162));
}

TEST(HelpWizardLook, EachRowFallsBackToTheNextIconThatIsSet)
{
    HelpWizardLook look;
    look.openCategoryIcon = 20;
    look.lastFallbackIcon = 30;
    struct Case {
        std::vector<int> icons;
        bool category, open;
        HelpWizardRowState state;
        int expected;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, true, false, HELP_ROW_HOVER, 1},
        {{0, 1, 2, 3, 4, 5}, true, true, HELP_ROW_HOVER, 4},
        {{0, 1, 2, 3, -1, 5}, true, true, HELP_ROW_HOVER, 1},
        {{0, 1, 2, 3, 4, 5}, true, true, HELP_ROW_SELECTED, 5},
        {{0, 1, 2, 3, 4, 5}, true, true, HELP_ROW_DEFAULT, 3},
        {{0, 1, 2, 3, 4, 5}, false, true, HELP_ROW_HOVER, 1}, // a topic is never open
        {{0, -1, -1, 3, -1, -1}, true, true, HELP_ROW_SELECTED, 3},
        {{0, -1, -1, 3, -1, -1}, true, false, HELP_ROW_SELECTED, 0},
        {{-1, -1, -1, -1, -1, -1}, true, true, HELP_ROW_HOVER, 20},
        {{-1, -1, -1, -1, -1, -1}, true, false, HELP_ROW_HOVER, 30},
        {{-1, -1, -1, -1, -1, -1}, false, false, HELP_ROW_DEFAULT, 30},
    };
    for (const Case& c : cases) {
        HelpWizardEntry e;
        std::copy(c.icons.begin(), c.icons.end(), e.icons);
        e.childCount = c.category ? 1 : 0;
        e.open = c.open ? HELP_ENTRY_OPEN : 0;
        EXPECT_EQ(HelpWizardIconIndex(e, c.state, look), c.expected)
            << "category " << c.category << " open " << c.open << " state " << c.state;
    }
}

namespace {

// Categories red on their own rows, topics blue, the hot topic green; the
// strip's three icons are pure grey levels.
constexpr const char* kLookDescription =
    "[Layout]\nCHeight=30\nTHeight=20\nMargins=0 10 0 10\nCDefault=200 0 0\nTDefault=0 0 200\nTHighlite=0 200 0\n"
    "Foreground=10 20 30\nShades=40 50 60\nLine=2\nCIndent=4\nTIndent=4\n";
constexpr const char* kLookEntries =
    "ID=0\nIcon=1 1 1 2 2 2\nTitle=Primi passi\n"
    "ID=101\nLevel=1\nIcon=0 0 0 0 0 0\nTitle=Importare video\n"
    "ID=7\nIcon=1 1 1 2 2 2\nTitle=Effetti\n"
    "ID=103\nLevel=1\nTitle=Transizioni\n";

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return ComposeScreen().ColorAt(p.x, p.y);
}

} // namespace

TEST_F(HelpWizardCtrl, RowsDrawTheirStyleIconAndStrokes)
{
    const auto strip = dir.Path() / "strip.bmp";
    tev::test::WriteBmp(strip, 3 * 8, 8, [](int x, int) {
        const BYTE level = BYTE(60 * (x / 8 + 1));
        return RGB(level, level, level);
    });
    tev::test::WriteFileText(dir.Path() / "look.ini",
                             std::string(kLookDescription) + "Iconbar=" + strip.string() + " 3\n" + kLookEntries);
    CHelpWizardCtrl panel((dir.Path() / "look.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.ChooseEntry(0); // open the first category
    panel.FitHeightToContent(40, 60, false);
    panel.UpdateWindow();
    PumpWindowMessages();
    HWND list = panel.GetList()->GetSafeHwnd();
    // Rows: category 10-40, topic 40-60, category 60-90.
    EXPECT_EQ(ScreenPixel(list, 100, 25), RGB(200, 0, 0)) << "the category's background";
    EXPECT_EQ(ScreenPixel(list, 100, 50), RGB(0, 0, 200)) << "the topic's background";
    EXPECT_EQ(ScreenPixel(list, 6, 25), RGB(180, 180, 180)) << "an open category's open icon";
    EXPECT_EQ(ScreenPixel(list, 6, 50), RGB(60, 60, 60)) << "the topic's own icon";
    EXPECT_EQ(ScreenPixel(list, 6, 75), RGB(120, 120, 120)) << "a closed category's icon";
    EXPECT_EQ(ScreenPixel(list, 100, 61), RGB(10, 20, 30)) << "the separator above the second category";
    EXPECT_EQ(ScreenPixel(list, 100, 89), RGB(40, 50, 60)) << "the closing stroke of a closed category";
    EXPECT_EQ(ScreenPixel(list, 100, 11), RGB(200, 0, 0)) << "no separator above the first category";
    EXPECT_EQ(ScreenPixel(list, 100, 38), RGB(200, 0, 0)) << "no closing stroke under an open category";

    panel.GetList()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    panel.UpdateWindow();
    PumpWindowMessages();
    EXPECT_EQ(ScreenPixel(list, 100, 50), RGB(0, 200, 0)) << "the hot topic";
    panel.GetList()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 75));
    panel.UpdateWindow();
    PumpWindowMessages();
    EXPECT_EQ(ScreenPixel(list, 100, 50), RGB(0, 0, 200)) << "no longer hot";
    SaveWindowScreenshot(panel.m_hWnd, "help_wizard_look");
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, KeysChooseTheSelectedRowAltHidesAndSomeKeysNeverReachTheList)
{
    tev::test::WriteFileText(dir.Path() / "keys.ini", std::string(kLookDescription) + kLookEntries);
    CHelpWizardCtrl panel((dir.Path() / "keys.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.ChooseEntry(0);
    CZQTreeListBase* list = panel.GetList();
    const auto& entries = panel.Entries();
    const auto press = [&](size_t entry, UINT key) {
        list->SelectItem(list->HitTest(100, entry == 1 ? 50 : entry == 2 ? 75 : 25, 0));
        PumpWindowMessages();
        g_posted.clear();
        list->SendMessage(WM_KEYDOWN, key, 0);
        PumpWindowMessages();
        return g_posted;
    };
    const auto choose = [&](size_t entry) {
        return std::vector<std::pair<UINT, WPARAM>>{{WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&entries[entry])}};
    };
    EXPECT_EQ(press(1, VK_RETURN), choose(1)) << "Enter on a topic";
    EXPECT_EQ(press(1, VK_SPACE), choose(1)) << "the blank on a topic";
    EXPECT_EQ(press(2, VK_SPACE), choose(2)) << "the blank on a category with an id";
    EXPECT_TRUE(press(2, VK_RETURN).empty()) << "Enter on a category";
    EXPECT_TRUE(press(0, VK_SPACE).empty()) << "a category of id 0";

    for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN})
        for (UINT key : {VK_DELETE, VK_ADD, VK_SUBTRACT}) {
            MSG msg{list->GetSafeHwnd(), message, key, 0, 0, {}};
            EXPECT_TRUE(panel.PreTranslateMessage(&msg)) << message << " " << key;
        }
    MSG wheel{list->GetSafeHwnd(), WM_MOUSEWHEEL, 0, 0, 0, {}};
    EXPECT_TRUE(panel.PreTranslateMessage(&wheel)) << "a floating panel swallows the wheel";

    g_posted.clear();
    list->SendMessage(WM_SYSKEYDOWN, 18, 0); // Alt as a system key
    PumpWindowMessages();
    const auto hidden = [](WPARAM byUser) { return std::pair<UINT, WPARAM>{WM_HELPWIZARD_HIDDEN, byUser}; };
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), hidden(1)), 1);
    EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), hidden(0)), 0);
    g_posted.clear();
    list->SendMessage(WM_SYSKEYDOWN, 18, 0);
    PumpWindowMessages();
    EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), hidden(1)), 0) << "a hidden panel tells nothing";
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, TheSystemHidingAFloatingPanelTellsTheOwnerItWasNotTheUser)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    for (const auto& [message, wParam] :
         std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, FALSE}, {WM_SYSKEYUP, VK_MENU}}) {
        panel.ShowWindow(SW_SHOW);
        g_posted.clear();
        panel.SendMessage(message, wParam, 0);
        PumpWindowMessages();
        EXPECT_FALSE(panel.IsWindowVisible()) << message;
        EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), std::pair<UINT, WPARAM>{WM_HELPWIZARD_HIDDEN, 0}), 1)
            << message;
        EXPECT_EQ(std::count(g_posted.begin(), g_posted.end(), std::pair<UINT, WPARAM>{WM_HELPWIZARD_HIDDEN, 1}), 0)
            << message;
    }
    panel.ShowWindow(SW_SHOW);
    panel.SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(panel.IsWindowVisible()) << "the program coming back";
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, CategoriesTheListOpensItselfFollowInTheEntriesAndTheHeight)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.FitHeightToContent(10, 20, false);
    CZQTreeListBase* list = panel.GetList();
    const auto& entries = panel.Entries();
    const auto height = [&] {
        RECT r{};
        panel.GetWindowRect(&r);
        return r.bottom - r.top;
    };
    const HTLITEM first = list->HitTest(5, 10 + 1, 0), second = list->HitTest(5, 10 + 30 + 1, 0);
    list->Expand(first, TLE_EXPAND);
    EXPECT_TRUE(entries[0].open & HELP_ENTRY_OPEN);
    EXPECT_EQ(height(), 2 * 30 + 2 * 18 + 20);
    list->Expand(second, TLE_EXPAND);
    EXPECT_FALSE(entries[0].open & HELP_ENTRY_OPEN) << "a floating panel keeps one category open";
    EXPECT_TRUE(entries[3].open & HELP_ENTRY_OPEN);
    EXPECT_EQ(list->GetItemState(first) & TLIS_EXPANDED, 0u) << "and closes it in the list";
    EXPECT_EQ(height(), 2 * 30 + 18 + 20);
    list->Expand(second, TLE_COLLAPSE);
    EXPECT_FALSE(entries[3].open & HELP_ENTRY_OPEN);
    EXPECT_EQ(height(), 2 * 30 + 20);
    panel.DestroyWindow();
}

TEST_F(HelpWizardCtrl, ASelectedRowAsksForItsTextAboveItsRightEdge)
{
    CHelpWizardCtrl panel((dir.Path() / "helpwizard.ini").c_str(), HELPWIZARD_FLOATING);
    ASSERT_TRUE(panel.Create(3750, CWnd::FromHandle(owner)));
    panel.ShowWindow(SW_SHOW);
    panel.FitHeightToContent(40, 60, false);
    CZQTreeListBase* list = panel.GetList();
    g_posted.clear();
    const HTLITEM second = list->HitTest(5, 10 + 30 + 1, 0);
    list->SelectItem(second);
    PumpWindowMessages();
    RECT row{};
    list->GetItemRect(second, &row, 0);
    list->ClientToScreen(&row);
    const std::vector<std::pair<UINT, WPARAM>> posted{
        {WM_HELPWIZARD_SHOW_TEXT, reinterpret_cast<WPARAM>(&panel.Entries()[3])}};
    EXPECT_EQ(g_posted, posted);
    EXPECT_EQ(g_textPoints, (std::vector<LPARAM>{MAKELPARAM(row.right, row.top - 30)}));
    panel.DestroyWindow();
}
