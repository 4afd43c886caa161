// The skinned combo box: selection that skips separators, text items that
// can be disabled, bitmap items, the menu style's composed button, its
// drop-down menu, keys and caption, and the custom combo's arrow button.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ComboBox.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Drives the combo box in its plain, owner-drawn, bitmap, menu and custom styles, mostly through
// Make, which replaces the fixture's combo with a fresh one. In the menu style the system combo
// stays hidden and keeps the items and the selection, while a button shows the caption and opens a
// popup menu. Tests therefore read the raw position through CComboBox::GetCurSel and the visible
// side through the button. Menus run their own message loop, so the keys that end one are queued
// before it is opened; the parent notes the entries, which are gone once it closes.
constexpr UINT kComboId = 300;
// An item with this text counts as a separator once ZQCB_INTERPRET_SEPARATOR is set.
constexpr const char* kSep = "$----------$";

// A parent that also notes the entries of each popup menu as it opens.
class MenuWatchingParent : public RecordingParent {
public:
    using RecordingParent::RecordingParent;
    struct Entry {
        UINT id;
        UINT state;
    };
    std::vector<Entry> entries;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The list is cleared for each popup, so it describes the last one opened. The state is
        // asked for by position, which also works for entries without a useful id, such as
        // separators.
        if (message == WM_INITMENUPOPUP) {
            auto menu = reinterpret_cast<HMENU>(wParam);
            entries.clear();
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
                entries.push_back(
                    {::GetMenuItemID(menu, i), ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)});
        }
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

struct Listener : CZQ_ComboBoxListener {
    int changes = 0;
    std::vector<UINT> commands;
    void OnSelectionChanged(const CZQ_Sender&) override { ++changes; }
    void OnMenuCommand(const CZQ_Sender&, UINT command) override { commands.push_back(command); }
};

struct ComboFixture : ::testing::Test {
    void SetUp() override
    {
        // Time stands under the test's control from here on; TearDown has to switch back so that
        // later tests do not inherit this clock.
        UseManualUserClock(600000);
        parent.logged = {WM_COMMAND, ZQCB_MSG_ITEMCONFIRMED};
        // A skin picture whose columns all differ: column x has red x.
        std::vector<COLORREF> columns;
        for (int x = 0; x < 58; ++x)
            columns.push_back(RGB(x, 100, 200));
        // The strip has 58 cells, each 1 pixel wide and 22 high, so the red value of a painted
        // pixel gives the skin column it was copied from.
        skin = MakeStrip(1, 22, columns);
    }
    void TearDown() override
    {
        // The combo must go first: `listener` is declared after it and would otherwise be
        // destroyed while the combo still has it registered.
        combo.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // Items are added before the listener is, so filling the list does not count as a change. A
    // second call deletes the previous combo before the new one is set up under the same id;
    // pointers to the old button or its picture are then invalid.
    CZQ_ComboBox* Make(unsigned flags, std::initializer_list<const char*> items, int width = 120)
    {
        tagsZQCBDescription d;
        d.options = ZQCB_OPT_CREATE | ZQCB_OPT_INIT | ZQCB_OPT_LEFTPIXELS;
        d.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
        d.windowRect = {10, 10, 10 + width, 150};
        d.flags = flags;
        d.standardDib = d.pressedDib = skin.get();
        // The two placements share one picture: columns 0 to 39 are the face and 40 to 57 the 18
        // pixel wide arrow. With leftPixels at 6 below, columns 0 to 5 form the left cap.
        d.comboPlacement = {0, 0, 40, 22};
        d.buttonPlacement = {40, 0, 58, 22};
        d.initValue = 301;
        d.buttonFlags = ZQCB_DEFAULT_BUTTONFLAGS;
        d.leftPixels = 6;
        combo = std::make_unique<CZQ_ComboBox>();
        EXPECT_TRUE(combo->Setup(&parent, kComboId, &d));
        for (const char* item : items)
            combo->AddString(item);
        combo->CZQ_ComboBoxListenerAccu::AddListener(&listener, 0);
        // The owner hears of the menu, so the test sees its entries.
        combo->ModifyMenuPopupFlags(0, TPM_NONOTIFY);
        PumpMessages();
        return combo.get();
    }
    // Hands over what the parent has logged and leaves its log empty, so a call whose result is
    // dropped serves to forget the messages of the setup.
    std::vector<ParentMessage> Messages()
    {
        PumpMessages();
        return std::exchange(parent.messages, {});
    }
    // Gives the key straight to the button's PreTranslateMessage, past the message queue. True
    // means the button used the key up; false leaves it to normal handling.
    bool Key(UINT vk, bool alt = false)
    {
        MSG msg{combo->GetButton()->GetSafeHwnd(), static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), vk, 0, 0, {}};
        return combo->GetButton()->PreTranslateMessage(&msg) != FALSE;
    }
    CString Caption()
    {
        CString text;
        combo->GetButton()->GetWindowText(text);
        return text;
    }
    // Builds the notification a combo sends its parent: the control id in the low word, the code
    // in the high word and the combo's window in lParam.
    ParentMessage Command(WORD code)
    {
        return {WM_COMMAND, MAKEWPARAM(kComboId, code), reinterpret_cast<LPARAM>(combo->GetSafeHwnd())};
    }

    MenuWatchingParent parent{300, 200, 300, 200};
    std::unique_ptr<CZQ_DIB> skin;
    std::unique_ptr<CZQ_ComboBox> combo;
    Listener listener;
};

TEST_F(ComboFixture, SelectionCountsOnlyNonSeparatorItemsWhenBothFlagsAreSet)
{
    struct Case {
        unsigned flags;
        int index, position, readBack;
    };
    // The list is separator, A, separator, B at positions 0 to 3. With both flags, index 1 is the
    // second real item, B at position 3, and index 0 is A at 1. With one flag alone the index is
    // the plain position.
    const unsigned both = ZQCB_INTERPRET_SEPARATOR | ZQCB_IGNORE_SEPARATORS_ON_SEL;
    for (const Case& c : {Case{both, 1, 3, 1}, Case{both, 0, 1, 0}, Case{both, -1, -1, -1},
                          Case{ZQCB_INTERPRET_SEPARATOR, 1, 1, 1}, Case{ZQCB_IGNORE_SEPARATORS_ON_SEL, 2, 2, 2}}) {
        Make(c.flags, {kSep, "A", kSep, "B"});
        combo->SetCurSel(c.index);
        // The qualified call goes round the override and gives the position in the system list.
        EXPECT_EQ(combo->CComboBox::GetCurSel(), c.position) << c.flags << " index " << c.index;
        EXPECT_EQ(combo->GetCurSel(), c.readBack) << c.flags << " index " << c.index;
    }
}

TEST_F(ComboFixture, SubclassedComboDrawsDisabledItemsGreyAndTypingSkipsThem)
{
    // A combo made without the skinned class and without owner-draw or string styles, as a dialog
    // template might supply it. The description below names no window, so Setup has to find this
    // one by parent and id.
    HWND item = ::CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 100,
                                 parent.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboId)),
                                 nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    tagsZQCBDescription d;
    d.options = ZQCB_OPT_SUBCLASS;
    combo = std::make_unique<CZQ_ComboBox>();
    ASSERT_TRUE(combo->Setup(&parent, kComboId, &d));
    EXPECT_EQ(combo->GetComboFlags(), ZQCB_STYLE_ENABLE_DISABLE);
    EXPECT_EQ(combo->GetStyle() & (CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS), CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    combo->AddString("Good");
    combo->AddString("Bad");
    // Enabling is opt-in: "Bad" has no such item data yet and so counts as disabled.
    combo->SetItemData(0, ZQCB_DATA_ENABLE);
    EXPECT_TRUE(combo->IsItemEnabled(0));
    EXPECT_FALSE(combo->IsItemEnabled(1));
    EXPECT_TRUE(combo->IsItemEnabled(static_cast<UINT>(-1))) << "indexes beyond the list count as enabled";

    // Screen coordinates: the parent's client area starts at (300, 200) and the combo at (10, 10)
    // in it. The right edge stops 10 pixels short of the combo's own, at 430.
    const RECT field{310, 210, 420, 226};
    const COLORREF grey = RGB(128, 128, 128);
    // Set through the base class, a disabled item can be selected, which is needed here to see how
    // it is drawn.
    combo->CComboBox::SetCurSel(1);
    EXPECT_GT(CountColor(field, grey), 0) << "a disabled item is drawn grey";
    combo->CComboBox::SetCurSel(0);
    EXPECT_EQ(CountColor(field, grey), 0);
    EXPECT_GT(CountColor(field, GetSysColor(COLOR_WINDOWTEXT)), 0);

    // "Bad" is the only item that starts with B. The same character selects it a few lines below,
    // once its data enables it, so the data alone makes the difference.
    combo->SendMessage(WM_CHAR, 'B');
    EXPECT_EQ(combo->CComboBox::GetCurSel(), 0) << "typing does not choose a disabled item";
    combo->SetItemData(1, ZQCB_DATA_ENABLE);
    combo->SendMessage(WM_CHAR, 'B');
    EXPECT_EQ(combo->CComboBox::GetCurSel(), 1);
}

TEST_F(ComboFixture, BitmapItemsSetEveryItemHeightFromTheHighestBitmap)
{
    Make(ZQCB_STYLE_BITMAP, {});
    CBitmap small, wide;
    small.CreateBitmap(16, 20, 1, 32, nullptr);
    wide.CreateBitmap(32, 10, 1, 32, nullptr);
    EXPECT_EQ(combo->AddBitmapItem(&small, "small"), 0);
    EXPECT_EQ(combo->AddBitmapItem(&wide, nullptr), 1);
    // Index -1 is the selection field. All heights are 26, the highest bitmap's 20 plus 6; the
    // later bitmap, only 10 high, does not lower them.
    for (int i = -1; i < 2; ++i)
        EXPECT_EQ(combo->GetItemHeight(i), 26) << i;
    EXPECT_EQ(combo->GetItemData(1), reinterpret_cast<DWORD_PTR>(&wide));
    // The zeroed record asks about item 0, the 16 by 20 bitmap, yet gets the width of the widest
    // one, 32 + 2 = 34, and the height of the highest, 20 + 2 = 22.
    MEASUREITEMSTRUCT mis{};
    combo->MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 34u);
    EXPECT_EQ(mis.itemHeight, 22u);
}

TEST_F(ComboFixture, ColoursFontAndTextOfAPlainCombo)
{
    Make(0, {"A"});
    combo->SetBackgroundColors(RGB(1, 2, 3), RGB(4, 5, 6));
    // The arguments are the normal, the selected and the disabled colour. The -1 picks up the
    // first background colour, set one line earlier.
    combo->SetTextColors(RGB(7, 8, 9), RGB(10, 11, 12), static_cast<COLORREF>(-1));
    EXPECT_EQ(combo->GetDisabledTextColor(), RGB(1, 2, 3)) << "-1 stores the background colour";
    EXPECT_EQ(combo->GetTextColor(true), RGB(10, 11, 12));
    // Nothing in the description names a font, so this is the control's own default.
    LOGFONT font{};
    combo->GetLogFont(&font);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    combo->CComboBox::SetCurSel(0);
    EXPECT_EQ(combo->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("other")), 0);
    CString text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, "A") << "the text never reaches the system combo";
    // The first argument adds flags and the second removes them. TPM_NONOTIFY is absent from the
    // result because Make has already taken it out.
    combo->ModifyMenuPopupFlags(TPM_BOTTOMALIGN, TPM_RIGHTALIGN);
    EXPECT_EQ(combo->GetMenuPopupFlags(), TPM_RETURNCMD | TPM_BOTTOMALIGN);
}

TEST_F(ComboFixture, MenuStyleComposesTheButtonFromCapMiddleAndArrow)
{
    Make(ZQCB_STYLE_OTHER, {"One", "Two"});
    EXPECT_FALSE(combo->IsWindowVisible()) << "the combo hides behind its button";
    ASSERT_NE(combo->GetButton(), nullptr);
    ASSERT_TRUE(combo->GetButton()->GetSafeHwnd());
    const CZQ_DIB* picture = combo->GetButton()->GetStatePicture(0);
    ASSERT_NE(picture, nullptr);
    // The window was asked for with a height of 140 to leave room for a list; the picture has the
    // 22 rows of the skin instead.
    EXPECT_EQ(picture->GetWidth(), 120);
    EXPECT_EQ(picture->GetHeight(), 22);
    // Maps a button column to its skin column: 0 to 5 are the cap, 6 to 101 repeat column 6, and
    // the arrow starts at 120 - 18 = 102. Column 119 thus comes from 119 - 102 + 40 = 57, the last
    // of the skin.
    auto sourceColumn = [](int x) {
        if (x < 6)
            return x;
        return x < 102 ? 6 : x - 102 + 40;
    };
    for (int x : {0, 5, 6, 50, 101, 102, 119})
        EXPECT_EQ(picture->GetPixelColorAt(x, 10), RGB(sourceColumn(x), 100, 200)) << x;

    Make(ZQCB_STYLE_OTHER, {}, 10);
    // Fetched again because Make has replaced the button. A width of 10 is less than the arrow's
    // 18, so the arrow is put at 0 rather than at a negative column.
    picture = combo->GetButton()->GetStatePicture(0);
    EXPECT_EQ(picture->GetPixelColorAt(0, 10), RGB(40, 100, 200)) << "a narrow window has its arrow at 0";
}

TEST_F(ComboFixture, MenuPointFollowsTheAlignment)
{
    Make(ZQCB_STYLE_OTHER, {});
    const RECT button{100, 200, 220, 222};
    struct Case {
        int align;
        POINT point;
    };
    // Alignment 0 puts the menu at the button's top, at 202, which equals the right edge 220 less
    // the arrow's 18 pixels. 1 is the bottom right corner and 2 the bottom left.
    for (const Case& c : {Case{0, {202, 200}}, Case{1, {220, 222}}, Case{2, {100, 222}}}) {
        combo->SetMenuAlign(c.align);
        const POINT p = combo->MenuPoint(button);
        EXPECT_EQ(p.x, c.point.x) << c.align;
        EXPECT_EQ(p.y, c.point.y) << c.align;
    }
}

TEST_F(ComboFixture, DropDownMenuHasSeparatorsBreaksAndSelectsThePickedItem)
{
    Make(ZQCB_STYLE_OTHER | ZQCB_INTERPRET_MENUBREAK, {"Red", "", "Green|", "A|B|"});
    // Entry ids are the base plus the position plus one, so with base 0 "Red" is 1 and "Green|" is
    // 3; the empty item takes up a number too.
    combo->SetMenuIdBase(0);
    tagsZQCBDescription breakRecord;
    breakRecord.options = ZQCB_OPT_MENUBREAK;
    breakRecord.menuBreakString = "|";
    // A second Setup without the create option changes the existing combo, here only its break
    // string.
    ASSERT_TRUE(combo->Setup(&parent, kComboId, &breakRecord));
    Messages();

    // The menu's loop takes these when it opens: the first Down reaches "Red", the second passes
    // the empty item to "Green|", and Return picks it.
    InjectKey(VK_DOWN, true);
    InjectKey(VK_DOWN, true);
    InjectKey(VK_RETURN, true);
    combo->ShowDropDownMenu();
    ASSERT_EQ(parent.entries.size(), 4u);
    EXPECT_EQ(parent.entries[0].id, 1u);
    EXPECT_TRUE(parent.entries[1].state & MF_SEPARATOR);
    EXPECT_EQ(parent.entries[2].id, 3u);
    EXPECT_TRUE(parent.entries[2].state & MF_MENUBREAK) << "a break string at the end starts a column";
    EXPECT_FALSE(parent.entries[3].state & MF_MENUBREAK) << "the first break string is not at the end";
    EXPECT_EQ(combo->CComboBox::GetCurSel(), 2) << "Down, Down skips the separator";
    // The break string only shapes the menu; it stays part of the item's text.
    EXPECT_EQ(Caption(), "Green|");
    // The order counts: the parent hears that the choice was confirmed before it hears of the
    // change.
    EXPECT_EQ(Messages(), (std::vector<ParentMessage>{Command(CBN_SELENDOK), Command(CBN_SELCHANGE)}));
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(::GetMenuItemCount(*combo->GetMenu()), 0) << "the entries live only while the menu is open";
}

TEST_F(ComboFixture, ExtraMenuCommandsGoToTheListenersAndLeaveTheSelection)
{
    Make(ZQCB_STYLE_OTHER | ZQCB_INTERPRET_SEPARATOR | ZQCB_IGNORE_SEPARATORS_ON_SEL | ZQCB_LEAVE_SELECTION,
         {kSep, "A", "B"});
    CMenu extra;
    extra.CreatePopupMenu();
    extra.AppendMenu(MF_STRING, 7, "Seven");
    combo->SetExtraMenu(&extra, false);
    // Moves the base up to the extra menu's id 7, so the combo's own entries start at 8 and cannot
    // be taken for the extra command; B, at position 2, becomes 10.
    combo->UpdateMenuIdBase();
    EXPECT_EQ(combo->GetMenuIdBase(), 7);
    combo->SetCurSel(1);
    EXPECT_EQ(combo->CComboBox::GetCurSel(), 2);
    Messages();

    // The menu holds the separator, A, B and then "Seven". Although B is highlighted, Up in the
    // newly opened menu goes to the last entry, so Return sends command 7.
    InjectKey(VK_UP, true);
    InjectKey(VK_RETURN, true);
    combo->ShowDropDownMenu();
    ASSERT_EQ(parent.entries.size(), 4u);
    EXPECT_TRUE(parent.entries[0].state & MF_SEPARATOR);
    EXPECT_EQ(parent.entries[2].id, 10u);
    EXPECT_TRUE(parent.entries[2].state & MF_HILITE) << "the selected item is highlighted";
    EXPECT_EQ(listener.commands, (std::vector<UINT>{7}));
    EXPECT_EQ(combo->CComboBox::GetCurSel(), 2);
    // An extra command reaches the listeners only; the parent gets no selection message.
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(::IsMenu(extra.GetSafeHmenu()));
    EXPECT_EQ(extra.GetMenuItemCount(), 1u) << "the extra menu keeps its entries";
}

TEST_F(ComboFixture, KeysOnTheButtonStepThroughItemsWithText)
{
    struct Case {
        std::vector<const char*> items;
        int from;
        UINT key;
        int to;
        int notified;
    };
    // Down from A passes the empty item to B. With nothing but an empty item ahead the selection
    // stays at 1 but is still reported, whereas Up at the first item is not. From no selection,
    // Down chooses item 0 without a report. Page Down reaches the last of five items in one step.
    const std::vector<Case> cases = {
        {{"A", "", "B"}, 0, VK_DOWN, 2, 1},
        {{"A", "B", ""}, 1, VK_DOWN, 1, 1},
        {{"1", "2", "3", "4", "5"}, 0, VK_NEXT, 4, 1},
        {{"A", "B"}, -1, VK_DOWN, 0, 0},
        {{"A", "", "B"}, 2, VK_UP, 0, 1},
        {{"A", "B"}, 0, VK_UP, 0, 0},
    };
    for (const Case& c : cases) {
        Make(ZQCB_STYLE_OTHER, {});
        for (const char* item : c.items)
            combo->AddString(item);
        combo->CComboBox::SetCurSel(c.from);
        // The listener outlives the combos of earlier rounds, so its count has to start again just
        // before the key.
        listener.changes = 0;
        EXPECT_TRUE(Key(c.key));
        EXPECT_EQ(combo->CComboBox::GetCurSel(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(listener.changes, c.notified) << c.from << " key " << c.key;
    }
    Make(ZQCB_STYLE_OTHER | ZQCB_NO_UNIBUTTON_KEYNAVI, {"A", "B"});
    EXPECT_FALSE(Key(VK_DOWN));
    // The flag turns off Alt+Down as well, so here the key does not open a menu.
    EXPECT_FALSE(Key(VK_DOWN, true));
}

TEST_F(ComboFixture, AltDownOpensTheMenu)
{
    Make(ZQCB_STYLE_OTHER, {"A", "B"});
    // Queued first so that the menu closes again; without it the call below would wait for input
    // in the menu's loop.
    InjectKey(VK_ESCAPE, true);
    EXPECT_TRUE(Key(VK_DOWN, true));
    EXPECT_EQ(parent.entries.size(), 2u);
}

TEST_F(ComboFixture, CaptionFollowsTheSelectionUnlessFixed)
{
    Make(ZQCB_STYLE_OTHER, {"One", "Two"});
    // The caption follows even this base class call, because it works by a message to the combo's
    // window and not through the override.
    combo->CComboBox::SetCurSel(1);
    EXPECT_EQ(Caption(), "Two");
    combo->SetWindowText("Own");
    EXPECT_EQ(Caption(), "Own");
    // Emptying the list also clears a caption that was set by hand.
    combo->ResetContent();
    EXPECT_EQ(Caption(), "");

    Make(ZQCB_STYLE_OTHER | ZQCB_FIXED_TEXT, {"One", "Two"});
    combo->SetWindowText("Fixed");
    combo->CComboBox::SetCurSel(1);
    EXPECT_EQ(Caption(), "Fixed");
}

TEST_F(ComboFixture, MenuStyleButtonFollowsMovesSizesAndEnabling)
{
    Make(ZQCB_STYLE_OTHER, {"One"});
    combo->MoveWindow(40, 50, 150, 22);
    // Only the hidden combo is moved; the button, a window of its own, has to be carried along.
    PumpMessages();
    RECT r;
    combo->GetButton()->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 150);
    combo->EnableWindow(FALSE);
    EXPECT_FALSE(combo->GetButton()->IsWindowEnabled());
}

TEST_F(ComboFixture, CustomComboPassesArrowPressesToTheSystemList)
{
    tagsZQBDescription arrow;
    arrow.options = ZQB_OPT_INIT;
    // The arrow button has its own description and cuts its picture, columns 40 to 57, out of the
    // shared skin; ZQCB_OPT_CUSTOMCOMBO makes the combo read it through customTemplate.
    arrow.standardDib = arrow.pressedDib = skin.get();
    arrow.placement = {40, 0, 58, 22};
    tagsZQCBDescription d;
    d.options = ZQCB_OPT_CREATE | ZQCB_OPT_MOVEWINDOW | ZQCB_OPT_CUSTOMCOMBO;
    d.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
    d.windowRect = {10, 10, 130, 32};
    d.flags = ZQCB_CUSTOMCOMBO;
    d.customTemplate = &arrow;
    combo = std::make_unique<CZQ_ComboBox>();
    ASSERT_TRUE(combo->Setup(&parent, kComboId, &d));
    combo->AddString("A");
    PumpMessages();
    EXPECT_TRUE(combo->GetComboFlags() & ZQCB_CUSTOMCOMBO);
    CZQ_UniButton* button = combo->GetCustomDropButton();
    ASSERT_TRUE(button && button->GetSafeHwnd());
    RECT drop, placed;
    // This rectangle is in the combo's client coordinates while GetWindowRect gives screen ones,
    // hence the conversion before the two are compared.
    combo->GetDropButtonRect(&drop);
    button->GetWindowRect(&placed);
    combo->ScreenToClient(&placed);
    EXPECT_EQ(placed.left, drop.left);
    EXPECT_EQ(placed.right, drop.right);

    // Read anew, since `placed` has been converted and the injected mouse input needs screen
    // coordinates.
    RECT screen;
    button->GetWindowRect(&screen);
    const int x = (screen.left + screen.right) / 2, y = (screen.top + screen.bottom) / 2;
    InjectMouseMove(x, y);
    InjectMouseButton(MouseButton::Left, true, x, y);
    InjectMouseButton(MouseButton::Left, false, x, y);
    PumpMessages();
    // Checked after the release too, so the list must stay open once the button is let go.
    EXPECT_TRUE(combo->GetDroppedState()) << "the arrow press drops the system list";
}

TEST_F(ComboFixture, SafeShowWindowShowsOnlyTheMenuStyleButton)
{
    Make(ZQCB_STYLE_OTHER, {"One"});
    // The function gets a plain CWnd pointer, so it has to find out for itself that the window is
    // a combo with a button.
    CWnd* asWindow = combo.get();
    const bool comboVisible = combo->IsWindowVisible();
    SafeShowWindow(asWindow, SW_HIDE);
    EXPECT_FALSE(combo->GetButton()->IsWindowVisible());
    EXPECT_EQ(combo->IsWindowVisible() != FALSE, comboVisible); // the hidden combo itself is left alone
    SafeShowWindow(asWindow, SW_SHOW);
    EXPECT_TRUE(combo->GetButton()->IsWindowVisible());
    EXPECT_EQ(combo->IsWindowVisible() != FALSE, comboVisible);
}

} // namespace
