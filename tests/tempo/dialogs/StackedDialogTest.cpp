// The stacked wizard base run as a modal dialog: pages created at the
// frame control's corner, shown one at a time with their hooks in order,
// stepping at both ends, and the pages torn down with the dialog.
#include "tempo/dialogs/TStackedDialogBeauty.h"

#include "tests/support/DialogScripts.h"

#include "platform/mfc/StandardControls.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The log names a page by its id minus kWizard, so 7101 appears as "1". kUnknown has neither a
// registered template nor a page from CreatePage.
constexpr UINT kWizard = 7100, kPageA = 7101, kPageB = 7102, kPageC = 7103, kUnknown = 7199;
constexpr int kFrame = 1000;

// Outlives each dialog, so a test can still read the hooks that ran during teardown once Run has
// returned.
std::vector<std::string> g_log;

class LoggingPage : public TStackedPageBeauty {
public:
    LoggingPage(UINT id, CWnd* parent) : TStackedPageBeauty(id, parent), m_name(std::to_string(id - kWizard)) {}
    void OnPageActivated() override { g_log.push_back("activated " + m_name); }
    void OnPageDeactivated() override { g_log.push_back("deactivated " + m_name); }
    void OnPageCreated() override { g_log.push_back("created " + m_name); }
    void OnPageDestroy() override { g_log.push_back("destroy " + m_name); }
    void RefreshPage(int value) override { g_log.push_back("refresh " + m_name + " " + std::to_string(value)); }

private:
    std::string m_name;
};

class Wizard : public TStackedDialogBeauty {
public:
    Wizard() : TStackedDialogBeauty(kFrame, kWizard, nullptr) {}
    // The page is made with new and passed to the base, and nothing in this test deletes it. A
    // null return stands for a page the derived dialog can't make.
    TStackedPageBeauty* CreatePage(int id) override
    {
        return id == static_cast<int>(kUnknown) ? nullptr : new LoggingPage(static_cast<UINT>(id), this);
    }
    void OnPageShown(int id, int shown) override
    {
        g_log.push_back("shown " + std::to_string(id - static_cast<int>(kWizard)) + " " + std::to_string(shown));
    }
};
using ScriptedWizard = Scripted<Wizard>;

// The style has no WS_VISIBLE, so a created page stays hidden until the wizard shows it. At 140 by
// 60 units the page is wider than the 100-unit frame control, which the size check in the first
// test relies on.
DialogTemplate PageTemplate()
{
    DialogTemplate t;
    t.style = WS_CHILD | DS_SETFONT;
    t.cx = 140;
    t.cy = 60;
    t.items = {{"BUTTON", "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 40, 14, 1}};
    return t;
}

class StackedDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTemplate wizard;
        wizard.cx = 200;
        wizard.cy = 120;
        wizard.title = "Wizard";
        // The frame control itself is hidden; it serves only as the place where the pages go.
        wizard.items = {{"STATIC", "", WS_CHILD, 0, 20, 15, 100, 60, kFrame},
                        {"BUTTON", "OK", WS_CHILD | WS_VISIBLE, 0, 140, 100, 50, 14, IDOK}};
        RegisterDialogTemplate(kWizard, wizard);
        for (UINT id : {kPageA, kPageB, kPageC})
            RegisterDialogTemplate(id, PageTemplate());
        g_log.clear();
    }
    void TearDown() override
    {
        for (UINT id : {kWizard, kPageA, kPageB, kPageC})
            UnregisterDialogTemplate(id);
    }
    static bool Shown(StackedPageEntry* entry) { return entry->page->IsWindowVisible(); }
    // Runs body inside the modal loop, after three pages have been added with the user values 1, 2
    // and 3. A failed ASSERT in body returns from body alone, so EndDialog is still reached and
    // DoModal can't hang.
    void Run(const std::function<void(ScriptedWizard&)>& body)
    {
        ScriptedWizard wizard;
        wizard.script = [&](ScriptedWizard& w) {
            for (UINT id : {kPageA, kPageB, kPageC})
                w.AddPage(static_cast<int>(id), 1, 2, 3);
            body(w);
            w.EndDialog(IDOK);
        };
        EXPECT_EQ(wizard.DoModal(), IDOK);
    }
};

TEST_F(StackedDialog, AddsHiddenPagesAtTheFrameCorner)
{
    Run([&](ScriptedWizard& w) {
        EXPECT_NE(w.GetExStyle() & WS_EX_CONTROLPARENT, 0u);
        EXPECT_EQ(w.GetPageCount(), 3);
        EXPECT_EQ(w.GetVisiblePageIndex(), 0);
        EXPECT_EQ(w.FindVisiblePage(), nullptr);
        RECT frame, page;
        w.GetDlgItem(kFrame)->GetWindowRect(&frame);
        StackedPageEntry* b = w.FindPage(static_cast<int>(kPageB));
        ASSERT_NE(b, nullptr);
        b->page->GetWindowRect(&page);
        EXPECT_EQ(page.left, frame.left);
        EXPECT_EQ(page.top, frame.top);
        EXPECT_GT(page.right - page.left, frame.right - frame.left); // its own size
        EXPECT_EQ(b->created, 1);
        EXPECT_EQ(b->visible, 0);
        EXPECT_FALSE(Shown(b));
        // Each user value lands in its own decimal digit, 1 + 20 + 300 = 321, so swapped arguments
        // would show.
        EXPECT_EQ(b->user1 + b->user2 * 10 + b->user3 * 100, 321);
        EXPECT_EQ(w.GetFirstPage()->templateId, static_cast<int>(kPageA));
        EXPECT_EQ(w.GetLastPage()->templateId, static_cast<int>(kPageC));
    });
    // Read after the dialog has closed, when the teardown hooks are in the log too; the first
    // entry is still the creation of page A.
    EXPECT_EQ(g_log.front(), "created 1");
}

TEST_F(StackedDialog, StepsThroughThePagesAndStopsAtBothEnds)
{
    Run([&](ScriptedWizard& w) {
        w.ShowNextPage(); // none visible: the last page
        EXPECT_EQ(w.GetVisiblePageIndex(), 3);
        w.ShowFirstPage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 1);
        w.ShowPreviousPage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 1);
        w.ShowNextPage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 2);
        EXPECT_TRUE(Shown(w.FindPage(static_cast<int>(kPageB))));
        EXPECT_FALSE(Shown(w.FindPage(static_cast<int>(kPageA))));
        w.ShowNextPage();
        // The step before reached page 3, so this one has nowhere to go and must leave it visible.
        w.ShowNextPage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 3);
        w.ShowPreviousPage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 2);
        w.HideVisiblePage();
        EXPECT_EQ(w.GetVisiblePageIndex(), 0);
        w.ShowPreviousPage(); // none visible: the first page
        EXPECT_EQ(w.GetVisiblePageIndex(), 1);
    });
}

TEST_F(StackedDialog, HooksRunInOrderAndUnknownIdsShowNothing)
{
    Run([&](ScriptedWizard& w) {
        w.ShowFirstPage();
        // Drops the creation entries and the showing of page A, so that the expected log starts
        // with page A being left.
        g_log.clear();
        w.ShowPage(static_cast<int>(kPageB));
        w.ShowPage(static_cast<int>(kPageB)); // the visible page is shown anew
        w.FindPage(static_cast<int>(kPageB))->RefreshEntry(7);
        // No entry was added under this id. The visible page is hidden before the lookup comes to
        // nothing, so the wizard ends with no page at all instead of staying on page B.
        w.ShowPage(static_cast<int>(kUnknown));
        EXPECT_EQ(w.GetVisiblePageIndex(), 0);
        // Leaving a page logs its deactivation before the "shown ... 0" report, and entering one
        // logs its activation before "shown ... 1". Showing B twice therefore gives a full leave
        // and enter pair, and the unknown id gives only the leave half.
        EXPECT_EQ(g_log, (std::vector<std::string>{"deactivated 1", "shown 1 0", "activated 2", "shown 2 1",
                                                   "deactivated 2", "shown 2 0", "activated 2", "shown 2 1",
                                                   "refresh 2 7", "deactivated 2", "shown 2 0"}));
    });
}

TEST_F(StackedDialog, RemovingAndDestroyingTearPagesDown)
{
    HWND pageWindow = nullptr;
    Run([&](ScriptedWizard& w) {
        StackedPageEntry* a = w.FindPage(static_cast<int>(kPageA));
        // The handle is copied now because the entry can't be used after RemovePage.
        pageWindow = a->page->GetSafeHwnd();
        g_log.clear();
        w.RemovePage(a);
        // Page A was never shown, yet its deactivation hook still runs ahead of the destroy hook,
        // so a page must cope with being deactivated without a matching activation.
        EXPECT_EQ(g_log, (std::vector<std::string>{"deactivated 1", "destroy 1"}));
        EXPECT_FALSE(IsWindow(pageWindow));
        EXPECT_EQ(w.GetPageCount(), 2);
        EXPECT_EQ(w.FindPage(static_cast<int>(kPageA)), nullptr);
        // A page the derived dialog could not make is freed without hooks.
        StackedPageEntry* unknown = w.AddPage(static_cast<int>(kUnknown), 0, 0, 0);
        // The entry stays in the list and is counted even though it has no page, so code that
        // walks the entries must look at created before it uses page.
        EXPECT_EQ(unknown->created, 0);
        EXPECT_EQ(w.GetPageCount(), 3);
        g_log.clear();
        w.RemovePage(unknown);
        EXPECT_TRUE(g_log.empty());
        EXPECT_EQ(w.GetPageCount(), 2);
        // From here on only the closing of the dialog can write to the log.
        g_log.clear();
    });
    // The two remaining pages go in list order, and the pages removed by hand leave no second set
    // of hooks.
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivated 2", "destroy 2", "deactivated 3", "destroy 3"}));
}

} // namespace
