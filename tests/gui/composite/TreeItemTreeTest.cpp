// The tree-list item tree: insertion places, moving and deleting subtrees,
// expansion with its events and the selection moving up, display-order
// walks, state rules, ranges, sorting by text and by column, and the error
// history of bad handles.
#include "gui/composite/TreeItemTree.h"

#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RecordingHost : TreeItemTreeHost {
    std::vector<std::pair<int, std::string>> events;
    int contentChanged = 0;
    int layoutInvalid = 0;
    void ItemEvent(int event, HTLITEM item) override { events.emplace_back(event, item->text); }
    void ContentChanged() override { ++contentChanged; }
    void InvalidateLayout() override { ++layoutInvalid; }
};

// "a(b c(d)) e": children in brackets.
std::string Shape(CZQTreeItemTree& tree, HTLITEM parent = TLI_ROOT)
{
    std::string out;
    for (HTLITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        if (!out.empty())
            out += ' ';
        out += item->text;
        if (tree.ItemHasChildren(item))
            out += "(" + Shape(tree, item) + ")";
    }
    return out;
}

std::string VisibleOrder(CZQTreeItemTree& tree)
{
    std::string out;
    for (HTLITEM item = tree.GetNextVisibleItem(TLI_ROOT); item; item = tree.GetNextVisibleItem(item))
        out += item->text;
    return out;
}

class ItemTree : public ::testing::Test {
protected:
    RecordingHost host;
    CZQTreeItemTree tree{&host};
    // a(b c(d)) e, all collapsed.
    HTLITEM a = tree.InsertTextItem("a", nullptr, nullptr);
    HTLITEM b = tree.InsertTextItem("b", a, nullptr);
    HTLITEM c = tree.InsertTextItem("c", a, TLI_LAST);
    HTLITEM d = tree.InsertTextItem("d", c, nullptr);
    HTLITEM e = tree.InsertTextItem("e", TLI_ROOT, nullptr);
};

TEST_F(ItemTree, InsertsFirstLastAndAfterASibling)
{
    EXPECT_EQ(Shape(tree), "a(b c(d)) e");
    tree.InsertTextItem("first", nullptr, TLI_FIRST);
    tree.InsertTextItem("after-b", a, b);
    tree.InsertTextItem("last", a, nullptr);
    EXPECT_EQ(Shape(tree), "first a(b after-b c(d) last) e");
    EXPECT_EQ(tree.GetCount(), 8);
    EXPECT_EQ(tree.GetParentItem(b), a);
    EXPECT_EQ(tree.GetParentItem(a), nullptr) << "top-level items have no parent";
    EXPECT_EQ(tree.GetRootItem()->text, std::string("first"));

    const std::string longText(80, 'x');
    HTLITEM item = tree.InsertItem(longText.c_str(), 7, nullptr, nullptr);
    EXPECT_EQ(tree.GetItemText(item), std::string(67, 'x'));
    EXPECT_EQ(tree.GetItemData(item), 7u);
    tree.SetItemText(item, longText.c_str());
    EXPECT_EQ(std::strlen(item->text), 67u);
}

TEST_F(ItemTree, DetachedSubtreeMovesAndDeleteFreesEveryLevel)
{
    ASSERT_EQ(tree.GetCount(), 5);
    EXPECT_EQ(tree.DetachItem(c), 1);
    EXPECT_EQ(host.contentChanged, 1);
    EXPECT_EQ(tree.GetCount(), 4);
    EXPECT_EQ(tree.DetachItem(c), 0) << "already detached";
    EXPECT_EQ(tree.InsertElement(c, e, nullptr), c);
    EXPECT_EQ(tree.GetCount(), 5) << "back to the count before the detach";
    EXPECT_EQ(tree.GetChildItem(c), d);
    EXPECT_EQ(Shape(tree), "a(b) e(c(d))");
    EXPECT_EQ(tree.DetachItemQuiet(b), 1);
    EXPECT_EQ(host.contentChanged, 1) << "quietly";
    tree.InsertElement(b, nullptr, TLI_FIRST);

    EXPECT_EQ(tree.DeleteItem(e), 1);
    EXPECT_EQ(tree.GetCount(), 2) << "e, c and d are gone";
    EXPECT_EQ(Shape(tree), "b a");
    EXPECT_EQ(tree.DeleteAllItems(), 1);
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_EQ(GetElementPoolBlockCount(), 0) << "the pool is empty again";
}

TEST_F(ItemTree, DeletingADetachedItemCountsOnlyWhatWasStillLinked)
{
    // The detach counted c out; deleting it later takes d, still linked
    // below c, and not c a second time.
    ASSERT_EQ(tree.DetachItem(c), 1);
    ASSERT_EQ(tree.GetCount(), 4);
    EXPECT_EQ(tree.DeleteItem(c), 1);
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(Shape(tree), "a(b) e");
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST_F(ItemTree, ExpansionReportsAndCollapseMovesTheSelectionUp)
{
    EXPECT_EQ(VisibleOrder(tree), "ae");
    tree.Expand(a, TLE_EXPAND);
    EXPECT_EQ(VisibleOrder(tree), "abce");
    tree.Expand(b, TLE_EXPAND);
    EXPECT_FALSE(b->state & TLIS_EXPANDED) << "nothing to expand";
    tree.SetStyle(TLS_CHILDREN_ON_DEMAND);
    tree.Expand(b, TLE_EXPAND);
    EXPECT_TRUE(b->state & TLIS_EXPANDED) << "children on demand";
    EXPECT_EQ(host.events, (std::vector<std::pair<int, std::string>>{{TLN_EXPANDED, "a"}, {TLN_EXPANDED, "b"}}));

    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        tree.Expand(a, TLE_EXPAND);
        tree.Expand(c, TLE_EXPAND);
        tree.SetItemState(d, TLIS_SELECTED);
        tree.ExpandEx(a, TLE_COLLAPSE, recursive);
        EXPECT_FALSE(d->state & TLIS_SELECTED);
        EXPECT_TRUE(a->state & TLIS_SELECTED);
        EXPECT_EQ(tree.GetSelectedCount(), 1);
        EXPECT_EQ(tree.GetSelectedItem(), a);
        EXPECT_EQ((c->state & TLIS_EXPANDED) != 0, !recursive) << "children keep their state without recursion";
        tree.SetItemState(a, 0);
    }

    host.events.clear();
    tree.ExpandEx(a, TLE_TOGGLE, true);
    EXPECT_EQ(host.events, (std::vector<std::pair<int, std::string>>{{TLN_EXPANDED, "a"}, {TLN_EXPANDED, "c"}}))
        << "reported after the whole operation";
    EXPECT_EQ(VisibleOrder(tree), "abcde");

    host.events.clear();
    EXPECT_EQ(tree.Expand(c, TLE_COLLAPSERESET), 1);
    EXPECT_EQ(tree.GetChildItem(c), nullptr);
    EXPECT_EQ(host.events, (std::vector<std::pair<int, std::string>>{{TLN_COLLAPSED, "c"}}));
    EXPECT_EQ(tree.Expand(nullptr, TLE_EXPAND), 0);
    EXPECT_EQ(tree.GetLastError(0), E_POINTER);
}

TEST_F(ItemTree, VisibleWalksSkipHiddenItemsAndCollapsedBranches)
{
    tree.Expand(a, TLE_EXPAND);
    tree.SetItemState(b, TLIS_CHANGE_SHOWN); // hides b
    EXPECT_EQ(VisibleOrder(tree), "ace");
    EXPECT_EQ(tree.GetPrevVisibleItem(e), c) << "c is collapsed";
    EXPECT_EQ(tree.GetPrevVisibleItem(c), a) << "b is hidden";
    EXPECT_EQ(tree.GetPrevVisibleItem(a), nullptr);
    tree.Expand(c, TLE_EXPAND);
    EXPECT_EQ(tree.GetPrevVisibleItem(e), d);

    struct Case {
        HTLITEM item;
        int index;
    };
    for (const Case& k : {Case{a, 0}, Case{b, 1}, Case{c, 2}, Case{d, 3}, Case{e, 4}}) {
        EXPECT_EQ(tree.DisplayIndex(TLI_ROOT, k.item), k.index) << k.item->text;
        EXPECT_EQ(tree.ItemAtIndex(nullptr, k.index), k.item) << k.index;
    }
    EXPECT_EQ(tree.ItemAtIndex(nullptr, 5), nullptr);
    EXPECT_EQ(tree.ItemAtIndex(nullptr, -1), nullptr);
    EXPECT_EQ(tree.GetLastError(0), E_INVALIDARG);
    EXPECT_TRUE(tree.IsBelow(d, a));
    EXPECT_FALSE(tree.IsBelow(e, a));
}

TEST_F(ItemTree, StateKeepsShownAndExpandedUnlessAskedAndRangesRunEitherWay)
{
    struct Case {
        DWORD requested;
        DWORD expected;
    } cases[] = {
        {0, TLIS_SHOWN},                          // stays shown
        {TLIS_CHANGE_SHOWN, 0},                   // hides
        {TLIS_EXPANDED | TLIS_SHOWN, TLIS_SHOWN}, // never expands
        {TLIS_SELECTED | TLIS_CHECKED, TLIS_SHOWN | TLIS_SELECTED | TLIS_CHECKED},
        {0x800 | TLIS_CUSTOM_TEXT, TLIS_SHOWN | TLIS_CUSTOM_TEXT}, // bits above 0x400 are not stored
    };
    for (const Case& k : cases) {
        b->state = TLIS_SHOWN;
        tree.SetItemState(b, k.requested);
        EXPECT_EQ(b->state, k.expected) << std::hex << k.requested;
    }
    b->state = TLIS_SHOWN;
    EXPECT_EQ(tree.ModifyItemState(b, TLIS_SELECTED, TLIS_SHOWN), TLIS_SHOWN);
    EXPECT_EQ(b->state, TLIS_SHOWN | TLIS_SELECTED) << "removing shown needs the change bit";

    tree.Expand(a, TLE_EXPAND);
    tree.SetRangeBits(TLI_ROOT, TLIS_SELECTED, true, e, b);
    EXPECT_EQ(tree.GetSelectedCount(), 3) << "b, c and e; d lies in a collapsed branch";
    tree.SetRangeBits(TLI_ROOT, TLIS_SELECTED, false, c, nullptr);
    EXPECT_EQ(tree.GetNextSelectedItem(b), e);
    tree.SetSubtreeBits(a, TLIS_CHECKED, true);
    EXPECT_TRUE(d->state & TLIS_CHECKED) << "collapsed branches too";
    EXPECT_FALSE(a->state & TLIS_CHECKED);
    EXPECT_EQ(tree.GetNextItem(nullptr, TLGN_FIRSTSELECTED), b);
    d->state |= TLIS_SELECTED;
    tree.Expand(a, TLE_COLLAPSE);
    EXPECT_EQ(tree.GetNextItem(nullptr, TLGN_FIRSTSELECTED), a) << "the selection moved up to a";
}

TEST_F(ItemTree, SortsByTextWithoutCaseAndByColumnBelowTheTopLevel)
{
    CZQTreeItemTree t;
    for (const char* text : {"b", "A", "c"})
        t.InsertTextItem(text, nullptr, nullptr);
    t.SortChildren(nullptr, true, false);
    EXPECT_EQ(Shape(t), "A b c");
    t.SortChildren(nullptr, false, false);
    EXPECT_EQ(Shape(t), "c b A");

    // Column sort: the top level stays, the children are ordered by the
    // column text the callback gives for their data.
    HTLITEM group = t.InsertTextItem("group", nullptr, TLI_FIRST);
    for (DWORD_PTR value : {30, 10, 20})
        t.InsertItem(std::to_string(value).c_str(), value, group, nullptr);
    EXPECT_EQ(t.SortChildrenByColumn(nullptr, 1, true, false), 0) << "no text callback";
    EXPECT_EQ(Shape(t), "group(30 10 20) c b A");
    t.SetTextCallback([](DWORD_PTR data, char* buffer, int size, const char* column, UINT* format) {
        EXPECT_STREQ(column, "1");
        EXPECT_EQ(*format, 0x800u);
        std::snprintf(buffer, static_cast<size_t>(size), "%c", static_cast<char>('z' - data / 10));
    });
    EXPECT_EQ(t.SortChildrenByColumn(nullptr, 1, true, false), 1);
    EXPECT_EQ(Shape(t), "group(30 20 10) c b A") << "by the column texts w, x, y";
    t.SortChildrenByColumnEx(nullptr, 1, true, false,
                             [](DWORD_PTR x, DWORD_PTR y, int) { return static_cast<int>(x) - static_cast<int>(y); });
    EXPECT_EQ(Shape(t), "group(10 20 30) c b A");
}

TEST_F(ItemTree, ColumnSortIgnoresCaseKeepsEqualKeysInOrderAndLeavesItemsWithoutDataInPlace)
{
    CZQTreeItemTree t;
    HTLITEM group = t.InsertTextItem("group", nullptr, nullptr);
    // Data 1..6 give the column texts below; "gap" has no data.
    for (DWORD_PTR value : {1, 2, 3, 0, 4, 5, 6})
        t.InsertItem(value ? std::to_string(value).c_str() : "gap", value, group, nullptr);
    t.SetTextCallback([](DWORD_PTR data, char* buffer, int size, const char*, UINT*) {
        static const char* const texts[] = {"", "clip B", "clip a", "clip b", "clip A", "clip", "clip ab"};
        std::snprintf(buffer, static_cast<size_t>(size), "%s", texts[data]);
    });
    EXPECT_EQ(t.SortChildrenByColumn(nullptr, 1, true, false), 1);
    EXPECT_EQ(Shape(t), "group(5 2 4 gap 6 1 3)");
    EXPECT_EQ(t.SortChildrenByColumn(nullptr, 1, false, false), 1);
    EXPECT_EQ(Shape(t), "group(1 3 6 gap 2 4 5)") << "equal keys keep the order they had";
}

TEST_F(ItemTree, ALongColumnSortMatchesAStableSortOfTheFoldedTexts)
{
    // Many equal keys, and keys alike in their first ten bytes.
    const auto text = [](DWORD_PTR v) {
        return v % 2 ? std::string("Y") : "x-AAAAAAAAAA-" + std::string(1, static_cast<char>('0' + v % 3));
    };
    CZQTreeItemTree t;
    HTLITEM group = t.InsertTextItem("group", nullptr, nullptr);
    std::vector<DWORD_PTR> expected;
    for (DWORD_PTR v = 1; v <= 60; ++v) {
        t.InsertItem(std::to_string(v).c_str(), v, group, nullptr);
        expected.push_back(v);
    }
    t.SetTextCallback([](DWORD_PTR data, char* buffer, int size, const char*, UINT*) {
        const std::string s = data % 2 ? "Y" : "x-AAAAAAAAAA-" + std::string(1, static_cast<char>('0' + data % 3));
        std::snprintf(buffer, static_cast<size_t>(size), "%s", s.c_str());
    });
    std::stable_sort(expected.begin(), expected.end(),
                     [&](DWORD_PTR a, DWORD_PTR b) { return strcasecmp(text(a).c_str(), text(b).c_str()) < 0; });
    std::string wanted;
    for (DWORD_PTR v : expected)
        wanted += (wanted.empty() ? "" : " ") + std::to_string(v);
    EXPECT_EQ(t.SortChildrenByColumn(nullptr, 1, true, false), 1);
    EXPECT_EQ(Shape(t), "group(" + wanted + ")");
}

TEST_F(ItemTree, ASortAfterTheListChangedSortsTheItemsItHoldsNow)
{
    CZQTreeItemTree t;
    HTLITEM g = t.InsertTextItem("g", nullptr, nullptr);
    HTLITEM h = t.InsertTextItem("h", nullptr, nullptr);
    for (const char* text : {"d", "B", "a", "b", "c"})
        t.InsertTextItem(text, g, nullptr);
    HTLITEM x = t.InsertTextItem("x", h, nullptr);
    const auto find = [&](const char* text) {
        for (HTLITEM item = t.GetChildItem(g); item; item = t.GetNextSiblingItem(item))
            if (std::strcmp(item->text, text) == 0)
                return item;
        return HTLITEM{};
    };
    t.SortChildren(g, true, false);
    EXPECT_EQ(Shape(t), "g(a B b c d) h(x)");

    // Each change keeps the count of g and its first item.
    t.DetachItem(find("b"));
    t.InsertTextItem("b", g, TLI_FIRST);
    t.SortChildren(g, true, false);
    EXPECT_EQ(Shape(t), "g(a b B c d) h(x)") << "equal keys keep the order the list has now";

    HTLITEM c = find("c");
    t.DetachItem(c);
    t.DetachItem(x);
    t.InsertElement(x, g, find("d"));
    t.InsertElement(c, h, nullptr);
    t.SortChildren(g, true, false);
    EXPECT_EQ(Shape(t), "g(a b B d x) h(c)") << "an item moved between lists";

    t.DeleteItem(find("d"));
    t.InsertTextItem("e", g, TLI_LAST);
    t.SortChildren(g, false, false);
    EXPECT_EQ(Shape(t), "g(x e b B a) h(c)") << "an item deleted and one inserted";
}

TEST(ItemTreeErrors, BadHandlesRecordTheirCodesNewestFirst)
{
    CZQTreeItemTree tree;
    EXPECT_EQ(tree.GetItemData(nullptr), static_cast<DWORD_PTR>(-1));
    EXPECT_EQ(tree.GetLastError(0), E_POINTER);
    EXPECT_EQ(tree.InsertItem(nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.GetItemState(TLI_FIRST), 0u);
    EXPECT_EQ(tree.GetChildItem(nullptr), nullptr);
    EXPECT_EQ(tree.GetNextItem(nullptr, TLGN_ROOT), nullptr) << "code 0 hands no item on";
    EXPECT_EQ(tree.DeleteItem(TLI_ROOT), 0);
    EXPECT_EQ(tree.DisplayIndex(nullptr, nullptr), 0);
    tree.ItemAtIndex(nullptr, -3);
    EXPECT_EQ(tree.GetLastError(0), E_INVALIDARG);
    EXPECT_EQ(tree.GetLastError(1), E_POINTER);
    for (int i = 0; i < 11; ++i)
        tree.ItemAtIndex(nullptr, -1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tree.GetLastError(i), E_INVALIDARG) << "only the ten newest are kept";
    EXPECT_EQ(tree.GetLastError(10), E_FAIL);
}

} // namespace
