// The list box on the tree-list view: its columns, item rectangles per view
// mode, selection by clicks with the parent notified (1 sent, 2 posted),
// ticks through a tree, sorting by header clicks with sort marks, the
// column menu, the item walks and a rendered picture of alternating rows.
#include "gui/composite/TreeListCtrl.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/composite/TreeListHeader.h"
#include "gui/composite/TreeListListBox.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The parent window goes to this screen position and the list box to 10, 10 inside it, so tests
// that read the screen look from kBoxX + 10, kBoxY + 10 onward. Moving the box in SetUp means
// moving those rectangles too.
constexpr int kBoxX = 60, kBoxY = 60;
constexpr UINT kId = 500;

// Answers with its size for column key 2 and with null for any other key, so a test has to set up
// a column with key 2, as "0,1,2" does, before the size can show. The row text itself is kept by
// the base class.
struct Clip : CZQ_ZQTLCViewItem {
    explicit Clip(const char* text, const char* size = "") : CZQ_ZQTLCViewItem(text), size(size) {}
    const char* GetColumnTextPtr(int key) override { return key == 2 ? size.c_str() : nullptr; }
    std::string size;
};

class ColumnMenuListbox : public CZQ_ZQTLCBaseListbox {
public:
    // A fresh menu each time: its ids are the column keys.
    CMenu* GetColumnMenu() override
    {
        // The one menu member is filled again on each call, so the old handle has to go before
        // CreatePopupMenu can attach a new one. The caller gets a pointer to this member, whose
        // entries last only until the next call.
        menu.DestroyMenu();
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 5, "Size");
        menu.AppendMenu(MF_STRING, 6, "Date");
        return &menu;
    }
    // The number is a cursor resource id. It stays 0 until a test sets it, and the drag test
    // compares the cursor loaded for it with the system one.
    UINT GetDropCursor(CZQ_ZQTLCDropContainer*) override { return dropCursor; }
    CMenu menu;
    UINT dropCursor = 0;
};

// The count starts at -1 so that a drop that was not reported differs from one reported with no
// items.
struct DropSeen : CZQ_ZQTLCBaseListboxListener {
    int count = -1;
    POINT at{};
    bool OnDropOutside(const CZQ_Sender&, CZQ_ZQTLCDropContainer* container) override
    {
        // Count and point are copied out during the call because the list box no longer has the
        // container once the drop is over; a kept pointer could not be read afterwards.
        count = container->GetCount();
        at = container->GetPoint();
        return false;
    }
};

class ListBox : public ::testing::Test {
protected:
    // The order matters: the list box needs a living parent, and its view and control can be asked
    // for only after Create. The pump at the end works off what creation left in the queue, so
    // each test starts with a settled window of 300 x 220.
    void SetUp() override
    {
        parent = std::make_unique<RecordingParent>(kBoxX, kBoxY, 340, 260);
        // Picks the messages a test wants to count. The key test puts WM_KEYDOWN and WM_KEYUP here
        // in place of this set.
        parent->logged = {WM_COMMAND};
        ASSERT_EQ(box.Create(parent.get(), kId, RECT{10, 10, 310, 230}), 0);
        view = box.GetView();
        ASSERT_NE(view, nullptr);
        control = view->GetControl();
        PumpMessages();
    }
    // The list box window is destroyed while its parent still exists. view and control come from
    // the box and are not used after this point.
    void TearDown() override
    {
        box.DestroyWindow();
        parent.reset();
    }
    // Appends one top-level item per text and returns them in the same order, so items[2] is the
    // third text given. The items are made with new and handed to the list box; the tests do not
    // delete them.
    std::vector<CZQ_ZQTLCViewItem*> Add(std::vector<const char*> texts)
    {
        std::vector<CZQ_ZQTLCViewItem*> items;
        for (const char* t : texts) {
            items.push_back(new Clip(t, "1 MB"));
            box.AddItem(items.back());
        }
        return items;
    }
    // GetItemRect answers relative to the item area, so the area's corner is added before the
    // conversion to the screen. Only the height is centred: a row from 17 to 34 gives area.top +
    // 25, while x is 60 pixels right of the row's left edge, where the row can be clicked even if
    // its text is short.
    POINT Centre(CZQ_ZQTLCViewItem* item)
    {
        RECT r{};
        control->GetItemRect(item->m_handle, &r, 0);
        const RECT area = view->GetItemAreaRect();
        POINT p{area.left + r.left + 60, area.top + (r.top + r.bottom) / 2};
        control->ClientToScreen(&p);
        return p;
    }
    // Presses and releases the left button on the item while vk, if given, is held down. The key
    // goes up only after the button, since the release also takes part in selecting. Tests that
    // use this switch to the manual clock first, because the pause at the end is made by moving
    // that clock.
    void Click(CZQ_ZQTLCViewItem* item, UINT vk = 0)
    {
        const POINT p = Centre(item);
        if (vk)
            InjectKey(vk, true);
        LeftMouse(p.x, p.y, 1);
        LeftMouse(p.x, p.y, -1);
        if (vk)
            InjectKey(vk, false);
        AdvanceClock(1000); // the next click is no double click
    }
    // Gives the first letter of each selected item in tree order, so "bd" checks both which items
    // are selected and that no others are. Items used with it need different first letters to be
    // told apart.
    std::string Selected()
    {
        std::string s;
        for (CZQ_ZQTLCViewItem* i = view->GetItemAt(0); i; i = view->GetNextItem(i))
            if (view->IsItemSelected(i))
                s += std::string(i->GetText()).substr(0, 1);
        return s;
    }
    // Walks the whole tree, children of collapsed groups included, and joins the first letters.
    // Items that share a letter look the same here and need a further check.
    std::string Order()
    {
        std::string s;
        for (CZQ_ZQTLCViewItem* i = view->GetItemAt(0); i; i = view->GetNextItem(i))
            s += std::string(i->GetText()).substr(0, 1);
        return s;
    }
    // Counts recorded messages whose wParam holds the control's id in the low word and the code in
    // the high word. The count runs from the last time the test emptied parent->messages.
    int Notifications(WORD code)
    {
        int n = 0;
        for (const auto& m : parent->messages)
            n += m.wParam == MAKEWPARAM(kId, code);
        return n;
    }

    // Held by pointer so that SetUp can create the window and TearDown can destroy it after the
    // list box.
    std::unique_ptr<RecordingParent> parent;
    ColumnMenuListbox box;
    // This pointer and the next are borrowed from box and valid only between its Create and
    // DestroyWindow.
    CZQ_ZQTLCView* view = nullptr;
    CZQTreeListBaseV1_16* control = nullptr;
};

TEST_F(ListBox, CreateMakesAnUntitledAndANameColumn)
{
    ASSERT_NE(view->GetHeader(), nullptr);
    EXPECT_EQ(view->GetViewMode(), 3);
    ASSERT_EQ(view->GetColumnCount(), 2);
    char text[32] = {};
    HDITEM item{};
    // The header fills only the fields named in the mask and writes the text into the caller's
    // buffer, so the mask, pszText and cchTextMax must be set before the call.
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_LPARAM;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    view->GetHeader()->GetItem(1, &item);
    EXPECT_STREQ(text, "Name");
    EXPECT_EQ(item.cxy, 280);
    // The header item's lParam carries the column key, which need not equal its position; here
    // both are 1.
    EXPECT_EQ(item.lParam, 1);
    view->GetHeader()->GetItem(0, &item);
    EXPECT_EQ(item.cxy, 1);
    EXPECT_EQ((view->GetColor(ZQTLCV_SELECTED_BKG) >> 24), 0xFFu); // opaque selection
}

TEST_F(ListBox, ColumnsSurviveAModeRoundTrip)
{
    // Three parallel lists describe the columns: keys, widths and quoted titles. The entries at
    // the same position belong together, so key 1 is 150 wide and titled Name.
    view->SetColumns("0,1,2", "1,150,80", "\"\",\"Name\",\"Size\"");
    // Mode 4 has no header at all, so the columns must be remembered elsewhere and put back when
    // mode 2 creates a header again. The three strings read afterwards would be empty or changed
    // if the header were their only home.
    view->SetViewMode(4);
    EXPECT_EQ(view->GetHeader(), nullptr);
    view->SetViewMode(2);
    EXPECT_STREQ(view->GetColumnOrder(), "0,1,2");
    EXPECT_STREQ(view->GetColumnWidths(), "1,150,80");
    EXPECT_STREQ(view->GetColumnTexts(), "\"\",\"Name\",\"Size\"");
    // A text list whose last entry lacks its closing quote loses its last
    // character; an order list longer than the widths stops with them.
    view->SetColumns("0,1,2", "1,150", "\"\",\"Name");
    EXPECT_EQ(view->GetColumnCount(), 2);
    char text[32] = {};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    view->GetHeader()->GetItem(1, &item);
    EXPECT_STREQ(text, "Nam");
    view->SetViewMode(9); // any other number is mode 0
    EXPECT_EQ(view->GetViewMode(), 0);
}

TEST_F(ListBox, ItemRectanglesPerViewMode)
{
    const auto items = Add({"a", "b", "c", "d"});
    // Mode 0 stacks rows 17 high, so index 3 starts at 3 * 17 = 51. Mode 4 lays out cells of 100 x
    // 134 with two to a line in this box: index 1 starts at 100, 0 and index 2 wraps to 0, 134.
    struct Case {
        int mode;
        int index;
        LONG left, top;
    } cases[] = {
        {0, 1, 0, 17},
        {0, 3, 0, 51},
        {4, 1, 100, 0},
        {4, 2, 0, 134},
    };
    for (const Case& c : cases) {
        view->SetViewMode(c.mode);
        RECT r{};
        control->GetItemBounds(items[static_cast<size_t>(c.index)]->m_handle, &r);
        EXPECT_EQ(r.left, c.left) << c.mode << " " << c.index;
        EXPECT_EQ(r.top, c.top) << c.mode << " " << c.index;
    }
    const RECT cell = view->GetCellRect();
    EXPECT_EQ(cell.right - cell.left, 100);
    EXPECT_EQ(cell.bottom - cell.top, 134);
}

TEST_F(ListBox, WalksInTreeOrder)
{
    // The tree built here is a with the children a0 and a1, a1x below a1, and then b. Nothing is
    // expanded, which shows that the walks do not depend on what is visible.
    const auto items = Add({"a", "b"});
    auto* child = new Clip("a1");
    auto* grandchild = new Clip("a1x");
    box.InsertItem(child, items[0], nullptr);
    box.InsertItem(grandchild, child, nullptr);
    auto* front = new Clip("a0");
    box.InsertItem(front, items[0], child); // before the first child
    // The four items that start with a look alike in this string, so it proves only their number
    // and that b comes last. The next three checks settle the order: a0 follows a directly, a1x is
    // the last before b, and its index is 3 after a, a0 and a1.
    EXPECT_EQ(Order(), "aaaab");
    EXPECT_EQ(view->GetPrevItem(front), items[0]);
    EXPECT_EQ(view->GetPrevItem(items[1]), grandchild);
    EXPECT_EQ(view->FindItemIndex(grandchild), 3);
    // This item is not in the tree. FindItemIndex reports that with -1, but GetItemIndex answers
    // 0, so a 0 from GetItemIndex does not prove that the item is there.
    Clip loose("x");
    EXPECT_EQ(view->GetItemIndex(&loose), 0);
    EXPECT_EQ(view->FindItemIndex(&loose), -1);
    EXPECT_EQ(view->GetItemAt(9), nullptr);
    box.InsertItemAt(new Clip("z"), nullptr, 1); // after the first item in tree order
    box.InsertItemAt(new Clip("y"), nullptr, 0); // before all
    // z was put in at index 1 on the top level, yet it lands behind the whole branch of a and not
    // between a and its children.
    EXPECT_EQ(Order(), "yaaaazb");
}

TEST_F(ListBox, ClicksSelectAndTheParentHearsOfIt)
{
    // Stops user time from running on its own, so whether two clicks make a double click depends
    // on Click alone. The real clock is restored at the end because the setting outlives this
    // test.
    UseManualUserClock(1000);
    const auto items = Add({"a", "b", "c", "d", "e"});
    Click(items[1]);
    EXPECT_EQ(Selected(), "b");
    // Only a lower bound is checked, since one click may be reported more than once.
    EXPECT_GE(Notifications(ZQTLCLB_SELCHANGE), 1);
    Click(items[3], VK_CONTROL);
    EXPECT_EQ(Selected(), "bd");
    Click(items[3], VK_CONTROL); // a Ctrl click on a selected item deselects it
    EXPECT_EQ(Selected(), "b");
    // The range starts at b although the last click was on d: the Ctrl click that took d out of
    // the selection did not leave the start of the range there. Starting from d would give only d
    // and e.
    Click(items[4], VK_SHIFT); // from the focus item to the clicked one
    EXPECT_EQ(Selected(), "bcde");
    // Pressing on one of the group keeps it; releasing keeps only that one.
    const POINT p = Centre(items[2]);
    // Press and release are sent apart here to look at the state between them. If the press alone
    // cut the selection down, a group could not be dragged by one of its items.
    LeftMouse(p.x, p.y, 1);
    EXPECT_EQ(Selected(), "bcde");
    LeftMouse(p.x, p.y, -1);
    EXPECT_EQ(Selected(), "c");
    UseRealUserClock();
}

TEST_F(ListBox, DoubleClickIsPostedToTheParent)
{
    const auto items = Add({"a"});
    // Drops what the insertion caused, so the counts below belong to the double click.
    parent->messages.clear();
    // The handler is called directly, without mouse input. That keeps the queue untouched until
    // PumpMessages, which is the moment a posted notification arrives and a sent one would already
    // have been counted.
    box.HandleDoubleClick(items[0], POINT{0, 0});
    EXPECT_EQ(Notifications(ZQTLCLB_DBLCLK), 0); // not sent
    PumpMessages();
    EXPECT_EQ(Notifications(ZQTLCLB_DBLCLK), 1);
}

// The parent's state is two flags. With one of two children ticked, both the tick and the third
// state are set; with both ticked, the third state goes; with none ticked, the tick goes as well.
TEST_F(ListBox, TreeTicksPropagateWithAThirdState)
{
    box.SetTreeCheck(true);
    const auto items = Add({"p"});
    auto* one = new Clip("one");
    auto* two = new Clip("two");
    box.InsertItem(one, items[0], nullptr);
    box.InsertItem(two, items[0], nullptr);
    box.SetCheck(one, true, true);
    EXPECT_TRUE(view->IsItemChecked(items[0]));
    EXPECT_TRUE(view->IsItemThirdState(items[0])); // only some children ticked
    box.SetCheck(two, true, true);
    EXPECT_FALSE(view->IsItemThirdState(items[0]));
    box.SetCheck(one, false, true);
    box.SetCheck(two, false, true);
    EXPECT_FALSE(view->IsItemChecked(items[0])); // the last ticked child went
    box.SetCheck(items[0], true, true);          // downward too
    EXPECT_TRUE(view->IsItemChecked(one));
    EXPECT_TRUE(view->IsItemChecked(two));
}

TEST_F(ListBox, HeaderClicksSortAndMoveTheMark)
{
    // The rows go in as d, A, c, B, so neither expected order can come about by leaving them as
    // they were.
    Add({"delta", "Alpha", "charlie", "Bravo"});
    view->SetColumns("0,1,2", "1,150,80", "\"\",\"Name\",\"Size\"");
    // Keys and header positions are the same numbers in this column set, so 1 serves both for the
    // click and for the state query. The first click on a column sorts upward and the next on the
    // same column turns the order round.
    box.OnHeaderItemClick(1);
    EXPECT_EQ(Order(), "ABcd");
    EXPECT_EQ(view->GetHeader()->GetColumnState(1), HCS_SORT_UP);
    box.OnHeaderItemClick(1);
    EXPECT_EQ(Order(), "dcBA");
    EXPECT_EQ(view->GetHeader()->GetColumnState(1), HCS_SORT_DOWN);
    box.OnHeaderItemClick(2); // another column: ascending, the mark moves
    EXPECT_EQ(view->GetHeader()->GetColumnState(2), HCS_SORT_UP);
    EXPECT_EQ(view->GetHeader()->GetColumnState(1), 0u);
    // A one-off order is shown once; the next sort restores the stored one.
    box.SortBy(1, false);
    // The second argument asks for descending order and the third keeps the request from replacing
    // the stored key. That is why the plain Sort afterwards returns to the ascending order set by
    // SortBy.
    box.SortByEx(1, true, true);
    EXPECT_EQ(Order(), "dcBA");
    box.Sort(nullptr);
    EXPECT_EQ(Order(), "ABcd");
}

TEST_F(ListBox, ColumnMenuShowsAndHidesColumns)
{
    CMenu* menu = box.PrepareColumnMenu();
    ASSERT_NE(menu, nullptr);
    // The state is read by position, so the check holds whatever command ids the entries carry by
    // then.
    EXPECT_FALSE(menu->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    // The command number is not the menu id 5 given in GetColumnMenu: 1026 reaches the first
    // entry. The new column still gets key 5, as its lParam shows.
    box.SendMessage(WM_COMMAND, 1026, 0); // "Size": appended with width 100
    ASSERT_EQ(view->GetColumnCount(), 3);
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_LPARAM;
    view->GetHeader()->GetItem(2, &item);
    EXPECT_EQ(item.lParam, 5);
    EXPECT_EQ(item.cxy, 100);
    // The menu is prepared again after the change, because the tick marks show the columns as they
    // are when it is prepared.
    menu = box.PrepareColumnMenu();
    EXPECT_TRUE(menu->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    box.SendMessage(WM_COMMAND, 1026, 0); // checked: removed again
    EXPECT_EQ(view->GetColumnCount(), 2);
    box.SendMessage(WM_COMMAND, 1030, 0); // outside the menu: nothing
    EXPECT_EQ(view->GetColumnCount(), 2);
}

// Follows one drag through its stages: refused while over the pressed item, started once the
// pointer is outside, continued when it returns, and ended by the drop, which tells the listener
// and frees the container.
TEST_F(ListBox, DraggingOutCarriesTheSelectionToTheDrop)
{
    UseManualUserClock(5000);
    const auto items = Add({"a", "b", "c"});
    Click(items[0]);
    Click(items[1], VK_CONTROL);
    DropSeen seen;
    // The listener is a local, so it has to be detached before the test returns; TearDown destroys
    // the box only after seen is gone. The qualified name picks the listener list of this one base
    // class.
    box.CZQ_ZQTLCBaseListboxListenerAccu::AddListener(&seen, 0);
    box.dropCursor = 32646; // the standard move cursor
    TLCDragInfo record;
    record.count = 2;
    // Sends one drag step and hands back the message result as a cursor. The same record is used
    // throughout and only its point changes, so the drop message later reports the point of the
    // last step.
    const auto drag = [&](POINT at) {
        record.point = at;
        return reinterpret_cast<HCURSOR>(box.SendMessage(WM_USER, TLN_DRAG_OUTSIDE, reinterpret_cast<LPARAM>(&record)));
    };
    // A result of -1 means the drag is not accepted here. It is not a cursor handle and must not
    // be used as one.
    const HCURSOR none = reinterpret_cast<HCURSOR>(INT_PTR(-1));
    EXPECT_EQ(drag(Centre(items[1])), none) << "still on the pressed item";
    EXPECT_EQ(box.GetDropContainer(), nullptr);
    // At x = kBoxX + 400 the pointer is outside the parent, which is only 340 wide. System cursors
    // are shared, so loading the same one twice gives equal handles and they can be compared
    // directly.
    EXPECT_EQ(drag(POINT{kBoxX + 400, kBoxY + 40}), ::LoadCursor(nullptr, IDC_SIZEALL));
    ASSERT_NE(box.GetDropContainer(), nullptr);
    EXPECT_EQ(box.GetDropContainer()->GetCount(), 2) << "the selected items";
    EXPECT_NE(drag(Centre(items[1])), none) << "once out, coming back goes on dragging";
    box.SendMessage(WM_USER, TLN_DROP_OUTSIDE, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(seen.count, 2);
    // The last step was over the second item, and the drop carries that point on unchanged.
    EXPECT_EQ(seen.at.x, Centre(items[1]).x);
    EXPECT_EQ(box.GetDropContainer(), nullptr) << "released after the drop";

    // A drag that began with a press on no item is refused.
    const POINT empty{Centre(items[2]).x, Centre(items[2]).y + 100};
    // The press is 100 pixels below the middle of the last row, still inside the control but on no
    // item.
    LeftMouse(empty.x, empty.y, 1);
    // The flag is asked for without an object, so it belongs to the class and not to this box. The
    // release further down must therefore happen before the test ends, or the refusal would reach
    // the next list box.
    EXPECT_TRUE(CZQ_ZQTLCBaseListbox::IsDragRefused());
    EXPECT_EQ(drag(POINT{kBoxX + 400, kBoxY + 40}), none);
    EXPECT_EQ(box.GetDropContainer(), nullptr);
    LeftMouse(empty.x, empty.y, -1);
    EXPECT_FALSE(CZQ_ZQTLCBaseListbox::IsDragRefused()) << "the release ends the refusal";
    box.CZQ_ZQTLCBaseListboxListenerAccu::DetachListener(&seen);
    UseRealUserClock();
}

TEST_F(ListBox, ADragRestingOnAGroupOpensItAndOneNearTheEdgeScrolls)
{
    UseManualUserClock(9000);
    // Thirty rows are more than a box 220 pixels high can show, which leaves something to scroll
    // in the second half.
    std::vector<const char*> names(30, "row");
    names[0] = "group";
    const auto items = Add(names);
    box.InsertItem(new Clip("inside"), items[0], nullptr);
    ASSERT_FALSE(view->IsExpanded(items[0]));
    TLCDragInfo record;
    record.point = Centre(items[0]);
    // The pointer is moved as well as the record filled in. After OnDragOver the test steers only
    // with the pointer and the clock, so the timer has to look up the pointer position for itself.
    InjectMouseMove(record.point.x, record.point.y);
    box.OnDragOver(&record);
    EXPECT_EQ(box.GetHoverItem(), items[0]);
    // The second number is the step, so 950 ms pass as 19 ticks of 50 ms. The group opens on the
    // 20th tick, after one full second of resting.
    AdvanceClock(50 * 19, 50);
    EXPECT_FALSE(view->IsExpanded(items[0])) << "19 ticks are not enough";
    AdvanceClock(50, 50);
    EXPECT_TRUE(view->IsExpanded(items[0]));

    HTLITEM top = control->GetFirstVisibleItem();
    RECT area = view->GetItemAreaRect();
    POINT below{area.left + 50, area.bottom + 20};
    control->ClientToScreen(&below);
    InjectMouseMove(below.x, below.y);
    // One tick is enough to scroll; unlike opening a group, scrolling does not wait for a count.
    AdvanceClock(50, 50);
    EXPECT_NE(control->GetFirstVisibleItem(), top) << "20 pixels below the items scrolls down";
    // Now the pointer is 120 pixels below the items, and a single tick there stops the timer.
    // Coming back to 20 pixels for four ticks moves nothing, so nearness alone does not start it
    // again.
    InjectMouseMove(below.x, below.y + 100);
    AdvanceClock(50, 50);
    top = control->GetFirstVisibleItem();
    InjectMouseMove(below.x, below.y);
    AdvanceClock(200, 50);
    EXPECT_EQ(control->GetFirstVisibleItem(), top) << "far away the timer stopped";
    // Ends the drag while the manual clock is still in use, so that no hover state is carried past
    // the switch to real time.
    box.OnDragLeave();
    UseRealUserClock();
}

TEST_F(ListBox, BackgroundBitmapsSkinTheListAndStayWhenACopyFails)
{
    constexpr COLORREF kSkin = RGB(70, 30, 110);
    Add({"a"});
    auto strip = MakeStrip(400, 300, {kSkin});
    const RECT whole{0, 0, 400, 300};
    // Bit 0x1 selects the standard bitmap and the rectangle names the part of the source to use,
    // here all of it.
    ASSERT_TRUE(view->SetBackgroundBitmaps(0x1, strip.get(), &whole, nullptr));
    control->Invalidate(TRUE);
    control->UpdateWindow();
    // This point is 200 pixels below the top of the box, far under the single row, so it shows the
    // background and no item.
    const POINT below{kBoxX + 10 + 150, kBoxY + 10 + 200};
    EXPECT_EQ(PixelAt(below.x, below.y), kSkin) << "the standard bitmap under the items";
    // A bitmap without contents cannot be copied, so the call has to return false and leave the
    // bitmap already in place.
    CZQ_DIB empty;
    EXPECT_FALSE(view->SetBackgroundBitmaps(0x2, &empty, &whole, nullptr));
    // The repaint is forced again on purpose. Without it the old pixels would still be on the
    // screen and the check would pass even if the bitmap had been lost.
    control->Invalidate(TRUE);
    control->UpdateWindow();
    EXPECT_EQ(PixelAt(below.x, below.y), kSkin) << "the standard bitmap stays";
}

TEST_F(ListBox, KeysMoveTheFocus)
{
    const auto items = Add({"a", "b", "c"});
    EXPECT_NE(view->MoveFocus(false, false, false), nullptr); // nothing selected: the second
    EXPECT_EQ(Selected(), "b");
    // Keys are passed straight to the handler, so the window needs no keyboard focus. Each move
    // leaves exactly the reached item selected.
    box.HandleKey(VK_DOWN, 0, 0, false);
    EXPECT_EQ(Selected(), "c");
    box.HandleKey(VK_HOME, 0, 0, false);
    EXPECT_EQ(Selected(), "a");
    box.HandleKey(VK_END, 0, 0, false);
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(view->GetFocusItem(), items[2]);
}

TEST_F(ListBox, PaintsAlternatingRowsSelectionAndColumns)
{
    const auto items = Add({"Alpha", "Bravo", "Charlie", "Delta", "Echo"});
    view->SetColumns("0,1,2", "1,170,90", "\"\",\"Name\",\"Size\"");
    // The high byte of a colour is its alpha. The plain background goes without it, while the
    // alternating and selection colours are given 0xFF to cover the row fully.
    view->SetColors(ZQTLCV_BACKGROUND, RGB(250, 250, 250));
    view->SetColors(ZQTLCV_ALTERNATIVE_BKG, RGB(220, 230, 240) | 0xFF000000);
    view->SetColors(ZQTLCV_ALTERNATIVE_TEXT, RGB(0, 0, 0));
    view->SetColors(ZQTLCV_SELECTED_BKG, RGB(30, 80, 200) | 0xFF000000);
    // Alternate rows are a style of the control; the colours above say only how they look once the
    // style is on.
    control->SetExStyle(control->GetExStyle() | kViewAlternateRows);
    box.SelectItem(items[2], true, false);
    control->UpdateWindow();
    const RECT screen{kBoxX + 10, kBoxY + 10, kBoxX + 310, kBoxY + 230};
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-listbox.png", screen));

    // Reads a pixel one below the row's top and 250 from the left. The columns end at 1, 171 and
    // 261, so this lies at the far end of the Size column, clear of the short text "1 MB".
    auto rowPixel = [&](CZQ_ZQTLCViewItem* item) {
        RECT r{};
        control->GetItemRect(item->m_handle, &r, 0);
        const RECT area = view->GetItemAreaRect();
        POINT p{area.left + 250, area.top + r.top + 1};
        control->ClientToScreen(&p);
        return PixelAt(p.x, p.y);
    };
    EXPECT_EQ(rowPixel(items[0]), RGB(250, 250, 250));
    EXPECT_EQ(rowPixel(items[1]), RGB(220, 230, 240)); // odd rows
    // Index 2 would otherwise have the plain background, so its colour can come only from the
    // selection. Rows 1 and 3 on either side keep the alternate colour.
    EXPECT_EQ(rowPixel(items[2]), RGB(30, 80, 200));   // the selection
    EXPECT_EQ(rowPixel(items[3]), RGB(220, 230, 240));
}

// An item that tells where its picture goes.
struct Pictured : Clip {
    using Clip::Clip;
    bool DrawIcon(CDC*, int left, int top, int right, int bottom, UINT, RECT*) override
    {
        // Keeps the place of the latest paint in the control's client coordinates. It changes with
        // the view mode, so it must be read after UpdateWindow in that mode.
        picture = RECT{left, top, right, bottom};
        return false;
    }
    RECT picture{};
};

// Icon cells show a drop after an item at its right edge, before one at
// its left edge, and a highlighted item with an arrow on its picture; tiles
// show the highlight alone.
TEST_F(ListBox, IconCellsAndTilesShowWhereADropGoes)
{
    // Three colours that cannot be confused, so one pixel tells what was drawn: drop marks use the
    // text colour, the arrow on a picture uses the selection colour, and the rest is background.
    constexpr COLORREF kText = RGB(200, 0, 0), kMark = RGB(0, 0, 200), kBack = RGB(250, 250, 250);
    auto* first = new Pictured("Alpha");
    auto* second = new Pictured("Bravo");
    box.AddItem(first);
    box.AddItem(second);
    view->SetColors(ZQTLCV_BACKGROUND, kBack);
    view->SetColors(ZQTLCV_TEXT, kText);
    view->SetColors(ZQTLCV_SELECTED_BKG, kMark | 0xFF000000);
    const auto screen = [&](int x, int y) {
        POINT p{x, y};
        control->ClientToScreen(&p);
        return PixelAt(p.x, p.y);
    };
    // Turns an item's rectangle from item-area coordinates into client coordinates, which is what
    // the screen lambda expects.
    const auto cell = [&](CZQ_ZQTLCViewItem* item) {
        RECT r{};
        control->GetItemRect(item->m_handle, &r, 0);
        const RECT area = view->GetItemAreaRect();
        OffsetRect(&r, area.left, area.top);
        return r;
    };
    // Looks 3 pixels right of and 3 above the picture's centre, a spot that the arrow covers when
    // it is drawn.
    const auto arrowAt = [&](const RECT& picture) {
        return screen((picture.left + picture.right) / 2 + 3, (picture.top + picture.bottom) / 2 - 3);
    };
    for (const int mode : {4, 5}) {
        SCOPED_TRACE(mode);
        view->SetViewMode(mode);
        view->SetDropMarkers(first, second);
        view->AddDropHighlight(second);
        control->UpdateWindow();
        const RECT a = cell(first), b = cell(second);
        const int ma = (a.top + a.bottom) / 2, mb = (b.top + b.bottom) / 2;
        // Both sides are truth values: in mode 4 the mark must be there, and in mode 5 the same
        // comparison demands that it is missing.
        EXPECT_EQ(screen(a.right - 10, ma) == kText, mode == 4) << "after the first";
        EXPECT_EQ(screen(b.left + 10, mb) == kText, mode == 4) << "before the second";
        EXPECT_EQ(screen(a.left + 10, ma), kBack);
        EXPECT_EQ(arrowAt(second->picture), kMark) << "the highlighted picture";
        EXPECT_NE(arrowAt(first->picture), kMark);
        // Markers and highlight are cleared in each round, so that mode 5 does not inherit what
        // was set for mode 4.
        view->SetDropMarkers(nullptr, nullptr);
        view->AddDropHighlight(nullptr);
    }
}

// A row text too wide for its row with the left-ellipsis bit starts with
// "..." and keeps its end; one that fits is drawn as it is.
TEST_F(ListBox, ALeftEllipsisKeepsTheEndOfALongText)
{
    struct Tail : Clip {
        using Clip::Clip;
        UINT GetTextFormat() override { return DT_SINGLELINE | TLV_LEFT_ELLIPSIS; }
    };
    auto* longer = new Tail("/a/very/long/folder/name/that/does/not/fit/in/the/row/at/all/clip.avi");
    auto* shorter = new Tail("clip.avi");
    box.AddItem(longer);
    box.AddItem(shorter);
    control->UpdateWindow();
    // The drawn text normally begins at m_textStartAfterIcon. A start more than 4 pixels further
    // right means that room was taken in front of it, which the short text below does not need.
    EXPECT_GT(longer->m_textRect.left, longer->m_textStartAfterIcon + 4) << "the dots come first";
    EXPECT_EQ(shorter->m_textRect.left, shorter->m_textStartAfterIcon);
}

TEST_F(ListBox, ASelectionColourWithAlphaIsLaidOverTheRow)
{
    const auto items = Add({"Alpha", "Bravo"});
    view->SetColors(ZQTLCV_BACKGROUND, RGB(250, 250, 250));
    // The constant is borrowed for its bit pattern and has nothing to do with text here: it puts
    // 128 in the high byte of the colour.
    view->SetColors(ZQTLCV_SELECTED_BKG, RGB(0, 0, 200) | TLV_LEFT_ELLIPSIS); // alpha 128
    box.SelectItem(items[1], true, false);
    control->UpdateWindow();
    RECT r{};
    control->GetItemRect(items[1]->m_handle, &r, 0);
    const RECT area = view->GetItemAreaRect();
    POINT p{area.left + 250, area.top + r.top + 1};
    control->ClientToScreen(&p);
    const COLORREF seen = PixelAt(p.x, p.y);
    // The expected blend weighs the selection colour with 128 and the row with 127 out of 255. Red
    // and green come to 250 * 127 / 255 = 124, blue to (200 * 128 + 250 * 127) / 255 = 224; the
    // tolerance of 2 allows for rounding.
    const auto mix = [](int over, int under) { return (over * 128 + under * 127) / 255; };
    EXPECT_NEAR(GetRValue(seen), mix(0, 250), 2);
    EXPECT_NEAR(GetGValue(seen), mix(0, 250), 2);
    EXPECT_NEAR(GetBValue(seen), mix(200, 250), 2);
}

TEST_F(ListBox, MovingIntoAnotherParentTakesTheControlAlong)
{
    // This parent is a local and is gone before TearDown runs, so the box has to move back to the
    // fixture's parent before the test ends.
    RecordingParent other(kBoxX + 400, kBoxY, 340, 260);
    box.SetParent(&other);
    EXPECT_EQ(::GetParent(box.GetSafeHwnd()), other.GetSafeHwnd());
    // The control is a sibling of the list box window and not its child, so Windows would not move
    // it along by itself; SetParent has to change both.
    EXPECT_EQ(::GetParent(control->GetSafeHwnd()), other.GetSafeHwnd()) << "the visible control goes too";
    box.SetParent(parent.get());
    EXPECT_EQ(::GetParent(control->GetSafeHwnd()), parent->GetSafeHwnd());
}

TEST_F(ListBox, TilesFitTheWidestLabelAndMarkOnlyTheSelectedLabel)
{
    const auto items = Add({"A", "A much longer label"});
    view->SetViewMode(5);
    // The labels are measured with the font the view draws with, since the default font of a fresh
    // device context would give other widths. The old font is selected back before the context is
    // released.
    CClientDC dc(control);
    CFont* old = dc.SelectObject(view->GetFont());
    const auto textSize = [&](const char* text) {
        SIZE size{};
        GetTextExtentPoint32(dc.GetSafeHdc(), text, static_cast<int>(std::strlen(text)), &size);
        return size;
    };
    const SIZE wide = textSize("A much longer label"), wider = textSize("An even much longer label here");
    dc.SelectObject(old);
    // The picture cell is 16 x 16 without an image list.
    EXPECT_EQ(control->GetItemSize().cx, wide.cx + 16 + 5);
    // The height is that of the taller of text and 16 pixel picture, plus 1. The width checked
    // just above adds the picture's 16 and a margin of 5 to the widest label.
    EXPECT_EQ(control->GetItemSize().cy, std::max<LONG>(wide.cy, 16) + 1);
    box.AddItem(new Clip("An even much longer label here"));
    EXPECT_EQ(control->GetItemSize().cx, wider.cx + 16 + 5) << "an insertion grows the tiles";

    view->SetColors(ZQTLCV_BACKGROUND, RGB(250, 250, 250));
    view->SetColors(ZQTLCV_SELECTED_BKG, RGB(30, 80, 200) | 0xFF000000);
    box.SelectItem(items[0], true, false);
    control->UpdateWindow();
    RECT r{};
    control->GetItemRect(items[0]->m_handle, &r, 0);
    const RECT area = view->GetItemAreaRect();
    OffsetRect(&r, area.left, area.top);
    control->ClientToScreen(&r);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-tiles.png",
                               RECT{kBoxX + 10, kBoxY + 10, kBoxX + 310, kBoxY + 230}));
    // Two pixels below the top of the tile. The left sample falls on the short label "A"; the
    // right one is far beyond it, because every tile is as wide as the longest label needs.
    const int y = r.top + 2;
    EXPECT_EQ(PixelAt(r.left + 1, y), RGB(30, 80, 200)) << "the selected label is marked";
    EXPECT_EQ(PixelAt(r.right - 3, y), RGB(250, 250, 250)) << "the rest of its tile is not";

    box.DeleteAllItems();
    // With no items neither a label nor a picture counts, and only the 5 pixels of margin remain.
    EXPECT_EQ(control->GetItemSize().cx, 5) << "an empty list starts again from the smallest tile";
}

// An image list of 16 x 16 images in plain colours.
void FillImageList(CImageList& list, const std::vector<COLORREF>& colours)
{
    // ASSERT_TRUE leaves only this function, which therefore has to return void; a test that calls
    // it carries on after a failure here.
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0));
    auto strip = MakeStrip(16, 16, colours);
    HBITMAP bitmap = nullptr;
    // One bitmap holds all the images side by side, so three colours make it 48 x 16, which the
    // image list cuts into three.
    ASSERT_TRUE(strip->ToBitmap(&bitmap, 16 * static_cast<int>(colours.size()), 16, 0));
    // Pixels of this mask colour become transparent, so it must not be among the colours passed
    // in. The list copies the bitmap, which is why it can be deleted right after.
    ImageList_AddMasked(list.GetSafeHandle(), bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
}

TEST_F(ListBox, CheckIconsComeFromAnImageListPerViewMode)
{
    constexpr COLORREF kTicked = RGB(20, 160, 40), kUnticked = RGB(200, 30, 30), kThird = RGB(30, 60, 210);
    CImageList checks;
    // The order is fixed: ticked first, then unticked, then the third state. The colours checked
    // per row below rely on it.
    FillImageList(checks, {kTicked, kUnticked, kThird});
    view->SetCheckIcons(1, &checks, 3, 0, 0, 1); // left edge, centred vertically
    EXPECT_EQ(view->GetCheckIconMode(), 1);
    const auto items = Add({"a", "b", "c"});
    view->SetItemChecked(items[1], true);
    view->SetItemThirdState(items[2], true);
    control->UpdateWindow();
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-check-icons.png",
                               RECT{kBoxX + 10, kBoxY + 10, kBoxX + 310, kBoxY + 230}));
    // Counts pixels of one colour in the first 60 columns of the item's row. A 16 x 16 icon has
    // 256, so asking for 100 proves the icon without depending on how much of it the row cuts off.
    const auto rowHas = [&](CZQ_ZQTLCViewItem* item, COLORREF colour) {
        RECT r{};
        control->GetItemRect(item->m_handle, &r, 0);
        const RECT area = view->GetItemAreaRect();
        POINT top{area.left, area.top + r.top};
        control->ClientToScreen(&top);
        return CountColor(RECT{top.x, top.y, top.x + 60, top.y + r.bottom - r.top}, colour);
    };
    EXPECT_GE(rowHas(items[0], kUnticked), 100);
    EXPECT_GE(rowHas(items[1], kTicked), 100);
    EXPECT_GE(rowHas(items[2], kThird), 100) << "the third state wins over the tick";

    // The icon is hit where it was drawn, and a click there ticks the item.
    RECT r{};
    control->GetItemRect(items[0]->m_handle, &r, 0);
    const RECT area = view->GetItemAreaRect();
    // Eight pixels in is the middle of a 16 pixel icon at the left edge, and 40 further right is
    // well past it.
    const POINT icon{area.left + r.left + 8, area.top + (r.top + r.bottom) / 2};
    EXPECT_TRUE(view->HitTestCheckIcon(items[0], icon.x, icon.y));
    EXPECT_FALSE(view->HitTestCheckIcon(items[0], icon.x + 40, icon.y));
    POINT screen = icon;
    control->ClientToScreen(&screen);
    LeftMouse(screen.x, screen.y, 1);
    LeftMouse(screen.x, screen.y, -1);
    EXPECT_TRUE(view->IsItemChecked(items[0]));
    EXPECT_EQ(Selected(), "") << "the tick leaves the selection";

    // While on, a new list changes only its view mode's placement.
    RECT before{}, after{};
    view->GetCheckIconRect(&before);
    CImageList large;
    FillImageList(large, {kTicked, kUnticked});
    // This call names view mode 4 while mode 3 is showing, so the rectangle must stay the same
    // until the mode is switched and the left edge becomes 10.
    view->SetCheckIcons(1, &large, 4, 10, 10, 0);
    view->GetCheckIconRect(&after);
    EXPECT_TRUE(EqualRect(&before, &after));
    view->SetViewMode(4);
    view->GetCheckIconRect(&after);
    EXPECT_EQ(after.left, 10);
    view->SetCheckIcons(0, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(view->GetCheckIconMode(), 0);
    view->GetCheckIconRect(&after);
    EXPECT_TRUE(IsRectEmpty(&after)) << "switched off, every entry is reset";
}

TEST_F(ListBox, ExpandIconsCutFromABitmapShowTheState)
{
    constexpr COLORREF kCollapsed = RGB(240, 140, 20), kExpanded = RGB(140, 40, 170);
    // The sheet is 24 x 12 with two squares side by side. The two rectangles in the next call cut
    // out the collapsed icon first and the expanded one second.
    auto sheet = MakeStrip(12, 12, {kCollapsed, kExpanded});
    view->SetExpandIconsFromBitmap(true, sheet.get(), RECT{0, 0, 12, 12}, RECT{12, 0, 24, 12});
    // Comparing with the whole mask requires all of its bits; a plain test for non-zero would
    // accept any one of them.
    EXPECT_EQ(view->GetStyle() & 0x838u, 0x838u) << "buttons and tree lines";
    EXPECT_GE(control->GetIndent(), 14);
    struct Leaf : Clip {
        // A child that cannot expand gets no icon of its own. Otherwise the opened group would
        // show a collapsed icon beside the child and the exact counts below would be off.
        Leaf() : Clip("child") {}
        bool CanExpand() override { return false; }
    };
    const auto items = Add({"p"});
    box.InsertItem(new Leaf, items[0], nullptr);
    control->UpdateWindow();
    const RECT screen{kBoxX + 10, kBoxY + 10, kBoxX + 310, kBoxY + 230};
    // 144 is 12 * 12, so exactly one complete icon is on the screen.
    EXPECT_EQ(CountColor(screen, kCollapsed), 144);
    EXPECT_EQ(CountColor(screen, kExpanded), 0);
    view->Expand(items[0], true, false);
    control->UpdateWindow();
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-expand-icons.png", screen));
    EXPECT_EQ(CountColor(screen, kExpanded), 144);
    EXPECT_EQ(CountColor(screen, kCollapsed), 0);
    view->SetExpandIcons(false, nullptr);
    EXPECT_EQ(view->GetStyle() & 0x838u, 0u);
    view->SetExpandIcons(true, nullptr);
    EXPECT_EQ(view->GetStyle() & 0x838u, 0x838u) << "back on with the icons kept";
}

TEST_F(ListBox, ViewTemplatesTakeOverWhatTheFileGives)
{
    EXPECT_FALSE(box.ApplyViewSettings(nullptr));
    TempDir dir;
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the template is loaded from it.
    std::ofstream(dir / "tree.ini") << "[View]\ncontrolClass=unknown\ntextColor=10,20,30\n"
                                       "backgroundColor=240,240,200\nitemHeight=24\nchildIndent=22\n"
                                       "placement=0,0,200,150\noffset=0,0\ntreelist=4,24,180,130\n"
                                       "headctrl=4,4,180,24\nvscroll=182,4,198,130\nminimumMainSize=100,80\n"
                                       "headerTextColor=200,0,0\nforegroundCorners=6,6\n";
    const std::string folder = dir.Path().string() + "/";
    CZQControlTemplateCacheEntry* file = GetControlTemplate(folder.c_str(), "tree.ini");
    ASSERT_NE(file, nullptr);
    tagsZQTLCViewTemplate settings;
    ASSERT_TRUE(LoadTreeListViewTemplate(file, "View", &settings));
    // Read before the settings are applied, so that the later check can show this colour was left
    // alone.
    const COLORREF comment = view->GetColor(ZQTLCV_COMMENT);
    ASSERT_TRUE(box.ApplyViewSettings(&settings));
    // The loaded template is given back only after its settings have been applied.
    RemoveControlTemplate(file);

    EXPECT_EQ(view->GetColor(ZQTLCV_TEXT), RGB(10, 20, 30));
    EXPECT_EQ(view->GetColor(ZQTLCV_BACKGROUND), RGB(240, 240, 200));
    EXPECT_EQ(view->GetColor(ZQTLCV_COMMENT), comment) << "a colour the file does not give stays";
    EXPECT_EQ(control->GetItemHeight(), 24);
    EXPECT_EQ(control->GetIndent(), 22);
    // Used to read the size back: asking for 0, 0 answers with the minimum that the template set.
    const SIZE minimum = view->SetMinimumSize(0, 0);
    EXPECT_EQ(minimum.cx, 100);
    EXPECT_EQ(minimum.cy, 80);
    EXPECT_EQ(view->GetHeaderLook().headerText, RGB(200, 0, 0));
    EXPECT_TRUE(view->GetHeaderLook().mask & TLLK_HEADER_TEXT);
    // The areas are the template's, at the control's origin (10, 10),
    // grown with the window, which is 100 x 70 larger than the template.
    const RECT tree = view->GetTreeArea(), bar = view->GetVScrollArea();
    // The template is 200 x 150 and the control 300 x 220 at 10, 10. The left edge 4 becomes 14
    // and the top 24 becomes 34, while the right edge 180 + 10 + 100 gives 290 and the bottom 130
    // + 10 + 70 gives 210. The scroll bar keeps its width and moves right, from 182 to 292.
    EXPECT_EQ(tree.left, 14);
    EXPECT_EQ(tree.top, 34);
    EXPECT_EQ(tree.right, 290);
    EXPECT_EQ(tree.bottom, 210);
    EXPECT_EQ(bar.left, 292);
    EXPECT_EQ(bar.bottom, 210);
    RECT window{};
    control->GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 300) << "the window keeps its size";
    EXPECT_FALSE(view->GetStyle() & TLS_STANDARD_SCROLLBARS) << "areas from a template mean skinned scrollers";
}

// A list box that writes down which of its hooks the control's events reach.
class HookedListbox : public CZQ_ZQTLCBaseListbox {
public:
    void HandleItemExpanded(CZQ_ZQTLCViewItem* item) override
    {
        Log("expanded", item);
        CZQ_ZQTLCBaseListbox::HandleItemExpanded(item);
    }
    // Only logs and does not call the base class, unlike the expanding hook.
    void HandleItemCollapsed(CZQ_ZQTLCViewItem* item) override { Log("collapsed", item); }
    void HandleRButtonDown(POINT client, CZQ_ZQTLCViewItem* item) override
    {
        Log("right", item);
        CZQ_ZQTLCBaseListbox::HandleRButtonDown(client, item);
    }
    bool HandleRButtonUp(POINT) override
    {
        // Returns true without calling the base class, so the right click ends with this entry in
        // the log.
        log += "up ";
        return true;
    }
    void HandleSelectionChanged(int cause) override
    {
        log += "selection" + std::to_string(cause) + " ";
        CZQ_ZQTLCBaseListbox::HandleSelectionChanged(cause);
    }
    void OnControlSize() override
    {
        log += "size ";
        CZQ_ZQTLCBaseListbox::OnControlSize();
    }
    // Kept out of the log because only the message route reports it; an entry there would make the
    // two logs differ.
    void HandlePaintBegin() override { painted = true; }
    void Log(const char* what, CZQ_ZQTLCViewItem* item)
    {
        log += std::string(what) + ":" + (item ? item->GetText() : "none") + " ";
    }
    std::string log;
    bool painted = false;
};

// Expands and collapses a group, right-clicks its child and resizes the
// list; answers what the hooks saw.
std::string DriveHooks(bool throughListeners)
{
    // Uses its own windows instead of the fixture's, so both runs start from the same state and
    // their logs can be compared.
    RecordingParent parent(kBoxX, kBoxY, 340, 260);
    HookedListbox box;
    EXPECT_EQ(box.Create(&parent, kId, RECT{10, 10, 310, 230}), 0);
    CZQ_ZQTLCView* view = box.GetView();
    CZQTreeListBaseV1_16* control = view->GetControl();
    auto* tree = dynamic_cast<CZQTreeListCtrl*>(control);
    if (throughListeners) {
        // Turns listener calls on and messages off together; with both routes active each event
        // would be logged twice. This happens before the first item is added, so no event is
        // missed.
        control->SetExStyle(control->GetExStyle() | TLXS_LISTENERS | TLXS_NO_MESSAGES);
        tree->AddListener(static_cast<CZQTreeListCtrlListener*>(&box), 0);
    }
    auto* group = new Clip("group");
    auto* child = new Clip("child");
    box.AddItem(group);
    box.InsertItem(child, group, nullptr);
    view->Expand(group, true, false);
    control->UpdateWindow();
    PumpMessages();
    EXPECT_EQ(box.painted, !throughListeners) << "a listener hears of no paint beginning";
    RECT r{};
    control->GetItemRect(child->m_handle, &r, 0);
    const RECT area = view->GetItemAreaRect();
    POINT p{area.left + r.left + 60, area.top + (r.top + r.bottom) / 2};
    control->ClientToScreen(&p);
    InjectMouseButton(MouseButton::Right, true, p.x, p.y);
    InjectMouseButton(MouseButton::Right, false, p.x, p.y);
    // The clicks have to be worked off before the group is collapsed, or the order of the log
    // entries would change and the child would be gone from under the pointer.
    PumpMessages();
    view->Expand(group, false, false);
    // The position is ignored because of SWP_NOMOVE; only the new size of 250 x 180 counts and
    // leads to the size entry.
    control->SetWindowPos(nullptr, 0, 0, 250, 180, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    if (throughListeners)
        tree->DetachListener(static_cast<CZQTreeListCtrlListener*>(&box));
    box.DestroyWindow();
    return box.log;
}

TEST(ListBoxHooks, TheControlsEventsReachTheSameHooksAsMessagesAndAsListenerCalls)
{
    const std::string messages = DriveHooks(false);
    // The right press changes the selection before it is reported.
    EXPECT_EQ(messages, "expanded:group selection4 right:child up collapsed:group size ");
    // The second run is held against the first log and not against another literal, so the two
    // routes cannot drift apart unnoticed.
    EXPECT_EQ(DriveHooks(true), messages);
}

TEST_F(ListBox, TicksFollowTheSelectionWhenAskedTo)
{
    UseManualUserClock(1000);
    const auto items = Add({"a", "b", "c"});
    box.SetCheckFollowsSelection(true);
    Click(items[1]);
    Click(items[2], VK_CONTROL);
    std::string ticked;
    for (CZQ_ZQTLCViewItem* i : items)
        ticked += view->IsItemChecked(i) ? "x" : ".";
    // The Ctrl click added c to the selection, so both b and c are ticked, and a, which was not
    // selected, stays unticked.
    EXPECT_EQ(ticked, ".xx");
    UseRealUserClock();
}

TEST_F(ListBox, ExpandingSortsTheChildrenUnlessAskedNotTo)
{
    for (const bool noSort : {false, true}) {
        SCOPED_TRACE(noSort);
        // Empties the list so that the second round does not see the first round's group.
        box.DeleteAllItems();
        box.SetNoSortOnExpand(noSort);
        const auto top = Add({"p"});
        // The key is stored while the group has no children, so the order seen later can come only
        // from expanding. They are inserted as b, c, a, which is neither ascending nor descending.
        box.SortBy(1, false);
        for (const char* name : {"b", "c", "a"})
            box.InsertItem(new Clip(name), top[0], nullptr);
        // Collapsing first makes sure that the next call really opens the group, as the sort hangs
        // on that change.
        view->Expand(top[0], false, false);
        view->Expand(top[0], true, false);
        std::string children;
        for (CZQ_ZQTLCViewItem* i = view->GetNextItem(top[0]); i; i = view->GetNextItem(i))
            children += i->GetText();
        EXPECT_EQ(children, noSort ? "bca" : "abc") << "by the stored sort key, or as inserted";
    }
}

TEST_F(ListBox, RightExpandsAnItemThatCanExpandEvenBeforeItHasChildren)
{
    const auto items = Add({"a", "b"});
    box.SetFocusItem(items[0]);
    box.SelectItem(items[0], true, false);
    // With this style an item counts as expandable before it has children, which is the case the
    // next key press tries.
    control->SetStyle(control->GetStyle() | TLS_CHILDREN_ON_DEMAND);
    EXPECT_TRUE(box.HandleKey(VK_RIGHT, 0, 0, false));
    EXPECT_TRUE(control->GetItemState(items[0]->m_handle) & TLIS_EXPANDED) << "children come on demand";
    EXPECT_EQ(Selected(), "a") << "the item stays, the focus does not move on";
    box.InsertItem(new Clip("child"), items[0], nullptr);
    EXPECT_TRUE(box.HandleKey(VK_RIGHT, 0, 0, false));
    // The letter comes from the new item's text "child". The second press finds the group open
    // already and so moves on into it.
    EXPECT_EQ(Selected(), "c") << "expanded: its first child";
}

TEST_F(ListBox, AReleaseBesideTheItemsClearsTheSelectionOnlyInsideTheControl)
{
    const auto items = Add({"a", "b"});
    box.SelectItem(items[1], true, false);
    // Without an item the point alone decides. This one is left of and above the control, while
    // 20, 200 is inside its 220 pixels of height but under the two rows.
    box.OnItemClick(POINT{-20, -20}, nullptr);
    EXPECT_EQ(Selected(), "b") << "outside the control window";
    box.OnItemClick(POINT{20, 200}, nullptr);
    EXPECT_EQ(Selected(), "") << "below the items";
}

TEST_F(ListBox, TheControlTakesTheListBoxWindowsPlaceAndSize)
{
    box.MoveWindow(20, 30, 250, 150);
    // The control is placed in the parent's client area and not inside the list box window, so its
    // screen rectangle is converted through the parent before comparing.
    RECT r{};
    control->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 150);
}

TEST_F(ListBox, AttachingWithoutAParentTakesTheMainWindow)
{
    CWinApp app("probe");
    // Stands in for a running application: with no parent passed to Attach, the list box has to
    // find one through this main window.
    app.m_pMainWnd = parent.get();
    CZQ_ZQTLCBaseListbox other;
    CZQ_ZQTLCView second;
    ASSERT_EQ(second.Create(parent.get(), 0, 0, 100, 100, nullptr, nullptr), 0);
    other.Attach(&second, 7, nullptr);
    EXPECT_EQ(::GetParent(other.GetSafeHwnd()), parent->GetSafeHwnd());
    // The box is closed while the view it is attached to still exists, since both are locals of
    // this test.
    other.DestroyWindow();
}

TEST_F(ListBox, KeysReachTheNotifyWindowAndDisablingDoesNotLast)
{
    parent->logged = {WM_KEYDOWN, WM_KEYUP};
    Add({"a"});
    // Key input goes to the window with the focus, so without this the keys would not pass through
    // the control.
    control->SetFocus();
    InjectKey('K', true);
    InjectKey('K', false);
    PumpMessages();
    std::vector<UINT> seen;
    // Only the messages for K are kept, in order of arrival, so any other recorded key cannot
    // upset the comparison.
    for (const auto& m : parent->messages)
        if (m.wParam == 'K')
            seen.push_back(m.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    // The call is accepted but has no lasting effect: the window counts as enabled right after it.
    box.EnableWindow(FALSE);
    EXPECT_TRUE(box.IsWindowEnabled());
}

TEST_F(ListBox, DeletingTheSelectionTakesBranchesAndSelectsWhatFollows)
{
    const auto items = Add({"a", "b", "c"});
    auto* child = new Clip("b1");
    box.InsertItem(child, items[1], nullptr);
    // Only b is selected. Its child goes with it because it belongs to the branch, so the next
    // selection must skip b1 and go to c.
    view->SelectItem(items[1]->m_handle, true, false);
    view->DeleteSelectedItems();
    EXPECT_EQ(Order(), "ac") << "the selected item went with its child";
    EXPECT_EQ(Selected(), "c") << "the item after the branch is selected";
    EXPECT_EQ(view->GetFocusItem(), items[2]);
    view->SelectItem(items[2]->m_handle, true, false);
    view->DeleteSelectedItems();
    EXPECT_EQ(Selected(), "a") << "nothing follows: the first item";

    // With nothing selected a move starts from the first visible item.
    box.DeleteAllItems();
    Add({"p", "q", "r"});
    // A null item clears the selection, so the move cannot start from a selected row. It then
    // counts from p, the first visible one, and reaches q.
    view->SelectItem(nullptr, false, false);
    CZQ_ZQTLCViewItem* reached = view->MoveFocus(false, false, false);
    ASSERT_NE(reached, nullptr);
    EXPECT_STREQ(reached->GetText(), "q");
    EXPECT_EQ(Selected(), "q");
}

TEST_F(ListBox, TheHeaderIsAHitAreaOnlyInTheReportModes)
{
    Add({"a"});
    RECT header{};
    view->GetHeaderWindowRect(&header);
    // Taken once while the header is showing and used again for every mode. In modes 0 and 4 the
    // same point must give some other area than 6.
    const POINT onHeader{(header.left + header.right) / 2, (header.top + header.bottom) / 2};
    for (const int mode : {2, 3, 0, 4}) {
        SCOPED_TRACE(mode);
        view->SetViewMode(mode);
        EXPECT_EQ(view->HitTestArea(onHeader) == 6, mode == 2 || mode == 3);
    }
}

TEST(ListBoxColours, IniColoursTakeTheirAlphaAndMissingPartsAreZero)
{
    TempDir dir;
    const std::string ini = (dir.Path() / "view.ini").string();
    // Each line tries another count of numbers: one fills red only, three leave alpha out, four
    // name it. Alpha matters only for some colours, as the background stays without a high byte
    // while the selection colour is given 0xFF.
    std::ofstream(ini) << "[View]\nTextCol=200\nBkgCol=1,2,3\nSelBkgCol=10,20,30\nSelPassiveBkgCol=5,6,7,0\n"
                          "LineCol=9,9,9,128\n";
    RecordingParent parent(60, 60, 300, 200);
    CZQ_ZQTLCView view;
    ASSERT_EQ(view.Create(&parent, 10, 10, 290, 190, "View", ini.c_str()), 0);
    EXPECT_EQ(view.GetColor(ZQTLCV_TEXT), RGB(200, 0, 0)) << "one number: red only";
    EXPECT_EQ(view.GetColor(ZQTLCV_BACKGROUND), RGB(1, 2, 3));
    EXPECT_EQ(view.GetColor(ZQTLCV_SELECTED_BKG), RGB(10, 20, 30) | 0xFF000000u) << "three numbers: opaque";
    EXPECT_EQ(view.GetColor(ZQTLCV_SELECTED_PASSIVE), RGB(5, 6, 7) | 0xFF000000u) << "alpha 0 counts as opaque";
    EXPECT_EQ(view.GetColor(ZQTLCV_SELECTED_TEXT), RGB(1, 2, 3)) << "no SelTxtCol: the background colour";
    // This view is not part of the fixture, so the test closes it while its parent still exists.
    view.Destroy();
}

TEST_F(ListBox, TheViewCountsTickedChildrenAndConvertsThroughItsControl)
{
    const auto top = Add({"p"});
    auto* one = new Clip("one");
    auto* two = new Clip("two");
    box.InsertItem(one, top[0], nullptr);
    box.InsertItem(two, top[0], nullptr);
    view->SetItemChecked(one, true);
    view->SetItemChecked(two, false);
    int children = 0;
    // Returns the number of ticked children and, if a pointer is given, stores how many children
    // there are: 1 of 2 here. The pointer may be null, and a null parent gives -1, which cannot be
    // mistaken for a count.
    EXPECT_EQ(view->CountCheckedChildren(top[0], true, &children), 1);
    EXPECT_EQ(children, 2);
    EXPECT_EQ(view->CountCheckedChildren(top[0], false, nullptr), 1);
    EXPECT_EQ(view->CountCheckedChildren(nullptr, true, nullptr), -1);

    RECT window{}, header{};
    ASSERT_TRUE(view->GetWindowRect(&window));
    ASSERT_TRUE(view->GetHeaderWindowRect(&header));
    EXPECT_TRUE(PtInRect(&window, POINT{header.left, header.top})) << "the header lies inside the control";
    POINT p{5, 7};
    ASSERT_TRUE(view->ClientToScreen(&p));
    // The client area starts at the window's left edge, so 5 converts to window.left + 5.
    // Converting back must restore the original point.
    EXPECT_EQ(p.x, window.left + 5);
    ASSERT_TRUE(view->ScreenToClient(&p));
    EXPECT_EQ(p.y, 7);
    RECT column{};
    EXPECT_EQ(view->GetColumnRect(1, &column), 1);
    EXPECT_EQ(column.right - column.left, 280);
    TLCViewFont font;
    ASSERT_EQ(view->GetFontEx(&font), 1);
    EXPECT_STREQ(font.font.lfFaceName, "Arial");
    // lfHeight is negative when it means the character height and positive for the cell height, so
    // only its size is compared.
    EXPECT_EQ(std::abs(font.font.lfHeight), 16);
}

} // namespace
