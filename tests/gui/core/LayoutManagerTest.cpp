// The layout manager's rules: validation, counterparts, editing, queries and
// the placement of real child windows when the parent is resized.
#include "gui/core/LayoutManager.h"
#include "gui/core/SafeWindow.h"
#include "tests/support/PlainWindowClass.h"
#include "WindowRects.h"

#include <gtest/gtest.h>

namespace {

using tev::test::InParent;
using tev::test::PlainWindowClass;

struct Parent {
    Parent() { top.CreateEx(0, PlainWindowClass(), "top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr); }
    ~Parent()
    {
        for (auto& c : children)
            c->DestroyWindow();
        top.DestroyWindow();
    }
    CWnd* Child(RECT r)
    {
        auto& c = children.emplace_back(std::make_unique<CWnd>());
        c->CreateEx(0, PlainWindowClass(), "c", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, top.m_hWnd, nullptr);
        return c.get();
    }
    CWnd top;
    std::vector<std::unique_ptr<CWnd>> children;
};

CWnd* const kA = reinterpret_cast<CWnd*>(0x10);
CWnd* const kB = reinterpret_cast<CWnd*>(0x20);

} // namespace

TEST(LayoutManager, AddingValidatesAnchorsAndStoresCounterparts)
{
    CZQLayoutManager m;
    // clang-format off
    struct Case { DWORD l, t, r, b; int set; bool ok; } cases[] = {
        {ZQGUI_RIGHT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_TOP, 0, true},
        {ZQGUI_TOP, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_TOP, 0, false},   // vertical anchor on the left edge
        {ZQGUI_LEFT, ZQGUI_LEFT, 0, 0, 0, false},                     // horizontal anchor on the top edge
        {0x100 | ZQGUI_LEFT, 0, 0, 0, 0, true},                      // only the low byte is examined
        {ZQGUI_LEFT, 0, 0, 0, 2, false},                              // two past the last set
        {ZQGUI_LEFT, 0, 0, 0, 1, true},                               // one past makes the set
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(m.AddAnchorRule(c.set, kB, kA, c.l, c.t, c.r, c.b, 0, 5, 6, 7, 8), c.ok) << c.l << " " << c.t;
    EXPECT_EQ(m.GetRuleSetCount(), 2);

    AnchorRule rule, counterpart;
    ASSERT_TRUE(m.GetRule(0, 0, &rule));
    ASSERT_TRUE(m.GetRule(0, 1, &counterpart));
    EXPECT_EQ(rule.window, kA);
    EXPECT_EQ(counterpart.window, kB);
    EXPECT_EQ(counterpart.reference, kA);
    // Edge by edge, a later line overwrites an earlier one on the same edge:
    // the right edge's RIGHT beats the left edge's RIGHT (which gave the right
    // edge LEFT), the bottom edge's TOP beats the top edge's TOP.
    EXPECT_EQ(counterpart.anchors, CZQLayoutManager::PackAnchors(0, ZQGUI_BOTTOM, ZQGUI_RIGHT, 0));
    EXPECT_EQ(counterpart.values[2], -7);
    EXPECT_EQ(counterpart.values[1], -8);

    // The same rule again adds nothing.
    int before = m.GetRuleCount();
    EXPECT_TRUE(m.AddAnchorRule(0, kB, kA, ZQGUI_RIGHT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_TOP, 0, 5, 6, 7, 8));
    EXPECT_EQ(m.GetRuleCount(), before);
    EXPECT_FALSE(m.GetRule(0, 99, &rule));
    EXPECT_FALSE(m.GetRule(5, 0, &rule));
}

TEST(LayoutManager, EditingKeepsCounterpartsInStep)
{
    CZQLayoutManager m;
    ASSERT_TRUE(m.AddAnchorRule(0, kB, kA, ZQGUI_LEFT, 0, 0, 0, 0, 3, 0, 0, 0));
    AnchorRule replacement;
    replacement.window = kA;
    replacement.reference = kB;
    replacement.anchors = CZQLayoutManager::PackAnchors(0, ZQGUI_TOP, 0, 0);
    replacement.values[1] = 9;
    EXPECT_TRUE(m.ReplaceRule(0, replacement));
    AnchorRule counterpart;
    m.GetRule(0, 1, &counterpart);
    EXPECT_EQ(counterpart.values[1], -9);
    EXPECT_FALSE(m.ReplaceRule(5, replacement));

    EXPECT_TRUE(m.SwapWindows(kA, kB));
    AnchorRule swapped;
    m.GetRule(0, 0, &swapped);
    EXPECT_EQ(swapped.window, kB);
    EXPECT_EQ(swapped.reference, kA);
    EXPECT_FALSE(m.SwapWindows(kA, reinterpret_cast<CWnd*>(0x30)));

    EXPECT_EQ(m.FindAttachedWindow(kA, ZQGUI_TOP), kB);
    EXPECT_EQ(m.FindAttachedWindow(kA, ZQGUI_LEFT), nullptr);
    EXPECT_EQ(m.FindAttachedWindow(kA, 0x77), nullptr);

    EXPECT_TRUE(m.RemoveRule(0)) << "its counterpart went too";
    EXPECT_EQ(m.GetRuleCount(), 0);
    EXPECT_FALSE(m.RemoveRule(0));

    m.SetCounterpartMode(false);
    m.AddAnchorRule(0, kB, kA, ZQGUI_LEFT, 0, 0, 0, 0, 3, 0, 0, 0);
    EXPECT_EQ(m.GetRuleCount(), 1);
    EXPECT_FALSE(m.RemoveRule(0)) << "no counterpart removed";
    EXPECT_TRUE(m.ModifyOptions(0x2, 0));
    EXPECT_FALSE(m.ModifyOptions(0x2, 0));
    EXPECT_EQ(m.GetOptions(), 0x3u);
    EXPECT_TRUE(m.ClearRules());
}

TEST(LayoutManager, RecalculateMovesChildrenByTheirAnchors)
{
    Parent p;
    CWnd* okButton = p.Child({220, 160, 290, 190});
    CWnd* list = p.Child({10, 10, 290, 150});
    CWnd* label = p.Child({10, 160, 60, 180});
    CZQLayoutManager m;
    ASSERT_TRUE(m.SetParentWindow(&p.top));
    EXPECT_FALSE(m.SetParentWindow(nullptr));
    // The button keeps 10 pixels to the right and bottom edges; the list grows.
    m.AddAnchorRule(0, nullptr, okButton, ZQGUI_NONE, ZQGUI_NONE, ZQGUI_RIGHT, ZQGUI_BOTTOM, 0, 0, 0, 10, 10);
    m.AddAnchorRule(0, nullptr, list, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, ZQGUI_SIZEX | ZQGUI_SIZEY, -10,
                    -10, 10, 50);
    // The label sits left of the button, at its top.
    m.AddAnchorRule(0, okButton, label, ZQGUI_NONE, ZQGUI_TOP, ZQGUI_LEFT, ZQGUI_NONE, 0, 0, 0, 5, 0);
    p.top.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(m.Recalculate(500, 400));
    EXPECT_EQ(InParent(okButton), CRect(420, 360, 490, 390));
    EXPECT_EQ(InParent(list), CRect(10, 10, 490, 350));
    EXPECT_EQ(InParent(label), CRect(365, 360, 415, 380));

    // The outermost window by its normal placement, and the text form.
    EXPECT_EQ(m.FindOutermostWindow(ZQGUI_RIGHT, false), okButton);
    EXPECT_EQ(m.FindOutermostWindow(ZQGUI_LEFT, false), list);
    EXPECT_EQ(m.FindOutermostWindow(0x99, false), nullptr);
    auto name = [&](CWnd* w) { return w == okButton ? "IDOK" : w == list ? "IDC_LIST" : ""; };
    EXPECT_EQ(m.RuleToText(2, name),
              "IDC_LIST,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,"
              "ZQGUI_SIZEX | ZQGUI_SIZEY,-10,-10,10,50");
    EXPECT_EQ(m.RuleToText(99, name), "");
}

TEST(LayoutManager, RuleTextLeavesCentringOutAndRefusesUnnamedAnchors)
{
    CZQLayoutManager m;
    m.SetCounterpartMode(false);
    m.AddAnchorRule(0, nullptr, kA, ZQGUI_LEFT, 0, 0, 0, ZQGUI_CENTERX, 1, 2, 3, 4);
    m.AddAnchorRule(0, nullptr, kA, ZQGUI_LEFT | ZQGUI_PERCENT_WIDTH, 0, 0, 0, 0, 0, 0, 0, 0);
    auto name = [](CWnd*) { return "A"; };
    EXPECT_EQ(m.RuleToText(0, name), "A,0,ZQGUI_LEFT,0,0,0,0,1,2,3,4");
    EXPECT_EQ(m.RuleToText(1, name), "");
}
