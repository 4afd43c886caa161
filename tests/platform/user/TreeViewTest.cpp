// The tree view: items below items, the rows of the expanded part, the
// selection with its notifications, clicks on buttons and labels, deletion.
#include "ControlFixture.h"

#include "platform/user/TreeView.h"

#include <algorithm>

using namespace tev::test;

namespace {

HTREEITEM Insert(HWND tree, const char* text, HTREEITEM parent, HTREEITEM after = TVI_LAST)
{
    TVINSERTSTRUCT insert{parent, after, TVITEM{TVIF_TEXT, nullptr, 0, 0, const_cast<LPSTR>(text), 0, 0, 0, 0, 0}};
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string Text(HWND tree, HTREEITEM item)
{
    char text[64] = {};
    TVITEM tv{TVIF_TEXT, item, 0, 0, text, int(sizeof text), 0, 0, 0, 0};
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// The texts of the rows, in order.
std::string Rows(HWND tree)
{
    std::string rows;
    for (HTREEITEM item = Next(tree, nullptr, TVGN_ROOT); item; item = Next(tree, item, TVGN_NEXTVISIBLE))
        rows += Text(tree, item) + " ";
    return rows;
}

class TreeView : public ControlFixture {};

TEST_F(TreeView, RowsFollowExpansionAndClicksSelectOrToggle)
{
    HWND tree = Control(WC_TREEVIEW, "", WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 10, 10, 200, 200,
                        7);
    HTREEITEM root = Insert(tree, "root", TVI_ROOT);
    HTREEITEM b = Insert(tree, "b", root);
    Insert(tree, "a", root, TVI_FIRST);
    Insert(tree, "b1", b);
    Insert(tree, "other", TVI_ROOT);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Rows(tree), "root other ") << "children of collapsed items are not rows";
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    EXPECT_EQ(Rows(tree), "root a b other ");
    EXPECT_EQ(Next(tree, b, TVGN_PARENT), root);
    EXPECT_EQ(Next(tree, b, TVGN_PREVIOUS), Next(tree, root, TVGN_CHILD));

    // Showing an item expands its ancestors and selecting it notifies.
    HTREEITEM b1 = Next(tree, b, TVGN_CHILD);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b1));
    EXPECT_EQ(Rows(tree), "root a b b1 other ");
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b1);
    const std::vector<UINT> codes = NotifyCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), TVN_SELCHANGED), codes.end());

    // A click on b's button collapses it (the selection moves up to b); a
    // click on a label selects.
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = b;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    ClickAt(tree, r.left - 10, (r.top + r.bottom) / 2);
    EXPECT_EQ(Rows(tree), "root a b other ");
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b);
    ClickAt(tree, r.left + 3, (r.top + r.bottom) / 2 + (r.bottom - r.top));
    EXPECT_EQ(Text(tree, Next(tree, nullptr, TVGN_CARET)), "other");
    Press(VK_UP);
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b);

    // Deleting an item takes its subtree; deleting the root empties the tree.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(tree, Next(tree, nullptr, TVGN_CARET)), "root") << "the selection goes to the parent";
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), nullptr);
}

} // namespace
