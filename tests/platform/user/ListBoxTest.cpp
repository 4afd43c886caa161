// The "ListBox" and "ComboBox" controls: their messages as tables of cases,
// selection by mouse and keys, owner drawing, and the notifications to the
// parent in order.
#include "ControlFixture.h"

#include "platform/user/ComboBox.h"
#include "platform/user/ListBox.h"

using namespace tev::test;

namespace {

// Fills list boxes and combo boxes on the fixture's dialog, drives them with sent messages and
// injected input, and checks their state along with the notification codes the parent logged. A
// sent message has acted by the time it returns, while the mouse and key events a test injects
// itself take effect when the queue is pumped. The log is shared state, so a test clears it just
// before the steps whose codes it compares. Codes are looked up by control id: 9 for the list
// boxes, 12 and 13 for the combo boxes. The owner drawing tests fill m_handler before they make
// the control, because adding an item can already ask the parent something.
class ListBoxTest : public ControlFixture {
protected:
    HWND List(DWORD style, std::initializer_list<const char*> items, int h = 100)
    {
        HWND l = Control("ListBox", "", style | WS_VSCROLL, 10, 10, 150, h, 9);
        for (const char* item : items)
            SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Whatever creation and filling set off is worked through and dropped here, so a test
        // starts with a log of its own actions.
        PumpPendingMessages();
        Log().Clear();
        return l;
    }
    static std::string ItemText(HWND l, int i, UINT msg = LB_GETTEXT)
    {
        char buffer[64] = {};
        SendMessage(l, msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    // The middle of the item's row in client coordinates. It depends on the scroll position, so it
    // has to be asked again after the list has scrolled.
    static int ItemY(HWND l, int i)
    {
        RECT r{};
        SendMessage(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return (r.top + r.bottom) / 2;
    }
    // Reads at most 16 indices, the size of the array. A list without multiple selection answers
    // LB_ERR, which is -1; the maximum with 0 turns that into an empty vector instead of a range
    // that ends before it begins.
    static std::vector<int> Selected(HWND l)
    {
        int items[16];
        LRESULT n = SendMessage(l, LB_GETSELITEMS, 16, reinterpret_cast<LPARAM>(items));
        return std::vector<int>(items, items + std::max<LRESULT>(n, 0));
    }
};

TEST_F(ListBoxTest, ItemMessagesAsATableOfCases)
{
    // The sort ignores case: "Alpha" comes before "charlie" and "delta", although a comparison by
    // character code would give the same order here. The searches below with "CH" and "BRAVO" are
    // the rows that depend on case being ignored.
    HWND sorted = List(LBS_SORT | LBS_HASSTRINGS, {"delta", "Alpha", "charlie"});
    HWND plain = List(0, {"delta", "Alpha", "charlie"});
    EXPECT_EQ(ItemText(sorted, 0), "Alpha");
    EXPECT_EQ(ItemText(sorted, 2), "delta");
    EXPECT_EQ(ItemText(plain, 0), "delta");
    // The rows run in order on the same two lists, so each result builds on the rows before it.
    // After "bravo" is added and "zulu" inserted at 0, the sorted list is zulu, Alpha, bravo,
    // charlie, delta. A search starts after the index in w, and -1 starts it at the top: from 3,
    // "d" is found at 4. Clearing the selection with LB_SETCURSEL and -1 returns LB_ERR even
    // though it worked.
    struct Case {
        HWND list;
        UINT msg;
        WPARAM w;
        const char* text;
        LRESULT result;
    } cases[] = {
        {sorted, LB_ADDSTRING, 0, "bravo", 1},
        {sorted, LB_INSERTSTRING, 0, "zulu", 0}, // inserting never sorts
        {sorted, LB_GETCOUNT, 0, nullptr, 5},
        {sorted, LB_FINDSTRING, static_cast<WPARAM>(-1), "CH", 3},
        {sorted, LB_FINDSTRING, 3, "d", 4},
        {sorted, LB_FINDSTRING, 4, "z", 0}, // goes round
        {sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BRAVO", 2},
        {sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "brav", LB_ERR},
        {sorted, LB_DELETESTRING, 0, nullptr, 4},
        {sorted, LB_DELETESTRING, 9, nullptr, LB_ERR},
        {sorted, LB_GETTEXTLEN, 2, nullptr, 7},
        {plain, LB_INSERTSTRING, static_cast<WPARAM>(-1), "end", 3},
        {plain, LB_SETCURSEL, 2, nullptr, 2},
        {plain, LB_GETCURSEL, 0, nullptr, 2},
        {plain, LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, LB_ERR},
        {plain, LB_GETCURSEL, 0, nullptr, LB_ERR},
        {plain, LB_SELECTSTRING, static_cast<WPARAM>(-1), "en", 3},
        {plain, LB_GETCURSEL, 0, nullptr, 3},
        {plain, LB_DELETESTRING, 0, nullptr, 3},
        {plain, LB_GETCURSEL, 0, nullptr, 2},        // the selection moves with its item
        {plain, LB_GETSELCOUNT, 0, nullptr, LB_ERR}, // single selection
    };
    // Counts along with the loop, so a failure names the row of the table by its index from 0.
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(c.list, c.msg, c.w, reinterpret_cast<LPARAM>(c.text)), c.result) << "row " << row++;
    EXPECT_EQ(SendMessage(plain, LB_SETITEMDATA, 1, 77), LB_OKAY);
    EXPECT_EQ(SendMessage(plain, LB_GETITEMDATA, 1, 0), 77);
    SendMessage(plain, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(plain, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Commands().empty()); // messages never notify
}

TEST_F(ListBoxTest, SingleSelectionFollowsClicksAndKeysAndNotifies)
{
    // Ten items in a height of 60 do not fit, so that End and the wheel have something to scroll.
    HWND l = List(LBS_NOTIFY, {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}, 60);
    SetFocus(l);
    PumpPendingMessages();
    // Taking the focus may notify the parent too; clearing here keeps that out of the codes
    // compared below.
    Log().Clear();
    ClickAt(l, 20, ItemY(l, 1));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    ClickAt(l, 20, ItemY(l, 1)); // the same item again: no change
    Press(VK_DOWN);
    // From item 2, where Down had moved it, to the last item, 9.
    Press(VK_END);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 9);
    EXPECT_GT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0); // scrolled to show it
    Type("t");                                          // the next item starting with "t", going round
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // One code each for the first click, Down, End and the typed letter. The second click on item
    // 1 adds none.
    EXPECT_EQ(CommandCodes(9), (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    // A double click, and the wheel.
    Log().Clear();
    // The position is taken now, after the typed letter has scrolled item 1 back into view.
    POINT p{20, ItemY(l, 1)};
    ClientToScreen(l, &p);
    // Both clicks are queued at the same point before anything is pumped, so they count as one
    // double click. Item 1 is selected already, which is why no LBN_SELCHANGE comes with it.
    for (int i = 0; i < 2; ++i) {
        InjectMouseButton(MouseButton::Left, true, p.x, p.y);
        InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    }
    PumpPendingMessages();
    EXPECT_EQ(CommandCodes(9), std::vector<WORD>{LBN_DBLCLK});
    SendMessage(l, LB_SETTOPINDEX, 0, 0);
    // One notch towards the user scrolls three items, from top index 0 to 3.
    InjectMouseWheel(-WHEEL_DELTA, false, p.x, p.y);
    PumpPendingMessages();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 3);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(l, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 3);
    // The scroll range is counted in items and includes its end: ten items give 0 to 9.
    EXPECT_EQ(si.nMax, 9);
}

TEST_F(ListBoxTest, ExtendedAndMultipleSelection)
{
    HWND ext = List(LBS_EXTENDEDSEL | LBS_NOTIFY, {"a", "b", "c", "d", "e"});
    // A plain click selects item 1 and makes it the anchor; the next click, with the third
    // argument set, extends the selection from there to 3.
    ClickAt(ext, 20, ItemY(ext, 1));
    ClickAt(ext, 20, ItemY(ext, 3), true);
    EXPECT_EQ(Selected(ext), (std::vector<int>{1, 2, 3}));
    POINT p{20, ItemY(ext, 2)};
    ClientToScreen(ext, &p);
    // The key goes down before the button and up after it, so that the click is taken with Ctrl
    // held. It toggles item 2 off and leaves 1 and 3 alone, but still moves the anchor to 2.
    InjectKey(VK_CONTROL, true);
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    InjectKey(VK_CONTROL, false);
    AdvanceUserClock(1000);
    PumpPendingMessages();
    EXPECT_EQ(Selected(ext), (std::vector<int>{1, 3}));
    EXPECT_EQ(SendMessage(ext, LB_GETSELCOUNT, 0, 0), 2);
    Press(VK_DOWN, true); // extends from the anchor (2) to 3
    EXPECT_EQ(Selected(ext), (std::vector<int>{2, 3}));
    // An index of -1 stands for every item.
    SendMessage(ext, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(Selected(ext), (std::vector<int>{0, 1, 2, 3, 4}));
    // The low word is the first item and the high word the last, both included: 1 to 3 are cleared
    // and 0 and 4 remain.
    SendMessage(ext, LB_SELITEMRANGE, FALSE, MAKELPARAM(1, 3));
    EXPECT_EQ(Selected(ext), (std::vector<int>{0, 4}));

    DestroyWindow(ext);
    HWND multi = List(LBS_MULTIPLESEL, {"a", "b", "c"});
    // Each plain click toggles its own item: {0}, then {0, 2}, then {2}. The last click leaves the
    // focus on item 0, from where Down below goes to 1.
    ClickAt(multi, 20, ItemY(multi, 0));
    ClickAt(multi, 20, ItemY(multi, 2));
    ClickAt(multi, 20, ItemY(multi, 0));
    EXPECT_EQ(Selected(multi), std::vector<int>{2});
    SetFocus(multi);
    Press(VK_DOWN); // moves the focus only
    Press(VK_SPACE);
    EXPECT_EQ(Selected(multi), (std::vector<int>{1, 2}));
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredDrawnAndDeletedByTheParent)
{
    std::vector<UINT> measured, drawn, deleted;
    // Set before the list is made, since the parent is asked for a height as each item is added.
    // The handler refers to the three vectors above, and the list is destroyed before they go.
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            measured.push_back(mis->itemID);
            // Items 0, 1 and 2 become 10, 15 and 20 high, so their tops are at 0, 10 and 25 and
            // they end at 45, inside the list's height of 80.
            mis->itemHeight = 10 + mis->itemID * 5;
            return TRUE;
        }
        if (m == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            EXPECT_EQ(dis->CtlType, ODT_LISTBOX);
            drawn.push_back(static_cast<UINT>(dis->itemData));
            return TRUE;
        }
        if (m == WM_DELETEITEM) {
            deleted.push_back(static_cast<UINT>(reinterpret_cast<DELETEITEMSTRUCT*>(lp)->itemData));
            return TRUE;
        }
        return std::nullopt;
    };
    HWND l = Control("ListBox", "", LBS_OWNERDRAWVARIABLE, 10, 10, 100, 80, 9);
    // Without LBS_HASSTRINGS the lParam is no text but the item's data, which comes back in
    // itemData and through LB_GETITEMDATA.
    for (LPARAM data : {100, 200, 300})
        SendMessage(l, LB_ADDSTRING, 0, data);
    EXPECT_EQ(measured, (std::vector<UINT>{0, 1, 2}));
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 2, 0), 20);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 200);
    PumpPendingMessages();
    EXPECT_EQ(drawn, (std::vector<UINT>{100, 200, 300}));
    RECT r{};
    SendMessage(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 25);
    // The point at y 26 is just inside item 2, which starts at 25. The high word of the answer is
    // 0 for a point inside the client area.
    EXPECT_EQ(SendMessage(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 26)), MAKELRESULT(2, 0));
    SendMessage(l, LB_DELETESTRING, 1, 0);
    DestroyWindow(l);
    EXPECT_EQ(deleted, (std::vector<UINT>{200}));
}

TEST_F(ListBoxTest, DropDownListPicksWithTheMouseAndKeys)
{
    // The height of 150 includes the dropped list, not just the field.
    HWND c = Control("ComboBox", "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 12);
    for (const char* item : {"red", "green", "blue"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    RECT face;
    GetWindowRect(c, &face);
    EXPECT_LT(face.bottom - face.top, 40); // the window is the field; the list drops below
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 0, 0), 0);
    char text[32];
    GetWindowText(c, text, sizeof text);
    EXPECT_STREQ(text, "red");
    Log().Clear();
    ClickAt(c, 20, 5);
    ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    // The dropped list is a window of its own, found by its class. It answers list box messages,
    // so ItemY works on it.
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_TRUE(IsWindowVisible(list));
    ClickAt(list, 20, ItemY(list, 2));
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CommandCodes(12),
              (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // Keys: arrows move the selection; F4 drops; Escape puts the old one back.
    Log().Clear();
    Press(VK_UP);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    Press(VK_F4);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    Press(VK_DOWN);
    Press(VK_ESCAPE);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    Press(VK_F4);
    Press(VK_UP);
    Press(VK_RETURN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    GetWindowText(c, text, sizeof text);
    EXPECT_STREQ(text, "red");
    // The move that Escape took back leaves no CBN_SELCHANGE: the first drop gives just dropdown,
    // cancel and close. The second, accepted with Return, reports the change before CBN_SELENDOK.
    EXPECT_EQ(CommandCodes(12), (std::vector<WORD>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP,
                                                   CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    // A click outside the dropped list closes it.
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    ClickAt(m_dialog, 250, 150);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
}

// A combo box's scroll bar style is its list's: the field keeps its whole
// width and the dropped list scrolls.
TEST_F(ListBoxTest, AComboBoxsScrollBarIsItsLists)
{
    HWND plain = Control("ComboBox", "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 12);
    HWND scrolled = Control("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 40, 120, 150, 13);
    // Forty items are more than a height of 150 can show, which makes the range larger than a
    // page.
    for (int i = 0; i < 40; ++i)
        SendMessage(scrolled, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    RECT a{}, b{};
    GetClientRect(plain, &a);
    GetClientRect(scrolled, &b);
    EXPECT_EQ(b.right, a.right);
    EXPECT_FALSE(GetWindowLong(scrolled, GWL_STYLE) & WS_VSCROLL);
    SendMessage(scrolled, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_TRUE(list && IsWindowVisible(list));
    SCROLLINFO si{sizeof si, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    EXPECT_GT(si.nMax, int(si.nPage));
    SendMessage(scrolled, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ListBoxTest, DropDownWithAnEditField)
{
    HWND c = Control("ComboBox", "", CBS_DROPDOWN | CBS_SORT, 10, 10, 120, 150, 12);
    for (const char* item : {"pear", "apple"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    HWND edit = GetDlgItem(c, kComboEditId);
    ASSERT_TRUE(edit);
    // Sorted, the list is apple, pear, so index 1 is "pear" although it was added first.
    SendMessage(c, CB_SETCURSEL, 1, 0);
    char text[32];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "pear");
    EXPECT_TRUE(Commands().empty()); // CB_SETCURSEL notifies nothing
    ClickAt(c, 20, 5);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)); // only the button drops an edit combo
    Log().Clear();
    // From 0 to -1 selects the whole text, so that typing replaces "pear" instead of adding to it.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, static_cast<WORD>(-1)));
    Type("plum");
    GetWindowText(c, text, sizeof text);
    EXPECT_STREQ(text, "plum");
    auto codes = CommandCodes(12);
    // One per typed letter. They are counted, not compared as a list, so other codes between them
    // do not matter.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
    Press(VK_UP); // arrows in the edit field walk the list
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "apple");
    EXPECT_EQ(CommandCodes(12).back(), CBN_SELCHANGE);
}

TEST_F(ListBoxTest, OwnerDrawnComboDrawsItsFieldThroughTheParent)
{
    std::vector<UINT> states;
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_DRAWITEM)
            return std::nullopt;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
        EXPECT_EQ(dis->CtlID, 12u);
        // Rows of the list and the field are drawn through the same message; this flag marks the
        // field. The last drawing counts, as the field may be painted more than once.
        if (dis->itemState & ODS_COMBOBOXEDIT)
            states.push_back(static_cast<UINT>(dis->itemData));
        return TRUE;
    };
    HWND c = Control("ComboBox", "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 120, 150, 12);
    SendMessage(c, CB_ADDSTRING, 0, 41);
    SendMessage(c, CB_ADDSTRING, 0, 42);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    PumpPendingMessages();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 42u);
}

} // namespace
