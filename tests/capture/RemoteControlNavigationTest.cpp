// Moving the focus of a dialog with the remote control: the neighbours of
// controls laid out in rows, and moves in a real dialog through buttons,
// hidden controls, list boxes and an open menu.
#include "capture/RemoteControlDialog.h"

#include "tests/support/OpenPopupMenu.h"
#include "tests/support/TestSupport.h"

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

NavEntry Entry(int id, int left, int top, int right, int bottom)
{
    NavEntry e;
    e.id = id;
    e.rect = {left, top, right, bottom};
    return e;
}

// A row of three buttons 1 2 3 and button 4 below and a little right of 2.
std::vector<NavEntry> RowOfThreeWithButtonBelow()
{
    return {Entry(1, 0, 0, 20, 10), Entry(2, 30, 0, 50, 10), Entry(3, 60, 0, 80, 10), Entry(4, 35, 20, 55, 30)};
}

TEST(RemoteNavigationNeighbours, NearestControlPerDirectionByBandThenAxisThenCentre)
{
    std::vector<NavEntry> entries = RowOfThreeWithButtonBelow();
    ComputeAllNeighbours(entries);
    struct Case {
        int id;
        NavDirection direction;
        int expected;
    };
    // The centres are 1 (10,5), 2 (40,5), 3 (70,5) and 4 (45,25). Button 4 is nearer to 2 than 3
    // is, yet right of 2 comes 3, because sharing the row's band outranks distance. From 4, button
    // 1 lies 35 left and 20 up, so it counts as left, while 2 lies 5 left and 20 up and does not.
    const Case cases[] = {
        {1, NavDirection::Right, 2}, // the overlapping band: the next in the row
        {2, NavDirection::Right, 3}, // not 4, which lies lower and nearer
        {2, NavDirection::Down, 4},
        {4, NavDirection::Up, 2},
        {1, NavDirection::Left, -1},
        {3, NavDirection::Right, -1},
        {4, NavDirection::Left, 1}, // no band overlap: the control lying more to the left
                                    // than up
        {1, NavDirection::Down, 4}, // no column overlaps and no dominant axis: the nearest centre
        {3, NavDirection::Down, 4},
        {4, NavDirection::Down, -1},
    };
    // The pointers lead into the vector, so it must not grow while the map is in use.
    std::map<int, const NavEntry*> byId;
    for (const NavEntry& e : entries)
        byId[e.id] = &e;
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.id) + " direction " + std::to_string(int(c.direction)));
        EXPECT_EQ(byId[c.id]->Neighbour(c.direction).id, c.expected);
    }
}

TEST(RemoteNavigationNeighbours, ModesTwoAndThreeFillOnlyWhatIsUnsetAndTiesKeepTheEarlierEntry)
{
    // 2 and 3 lie equally far right of 1, one above and one below its band.
    std::vector<NavEntry> entries = {Entry(1, 0, 20, 10, 30), Entry(2, 40, 0, 50, 10), Entry(3, 40, 40, 50, 50)};
    // The arguments are the entry's index and the mode: 1 wants an overlapping band, 2 a dominant
    // axis, 3 only the nearest centre on that side.
    FindNeighbourControls(entries, 0, 1);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, -1) << "no band overlap";
    entries[0].Neighbour(NavDirection::Up).id = 77; // set already: modes 2 and 3 leave it
    // From centre (5,25) both candidates lie 40 to the right and 20 up or down, so both count as
    // right and tie; the later one does not replace the earlier.
    FindNeighbourControls(entries, 0, 2);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, 2) << "equal distances: the earlier entry";
    FindNeighbourControls(entries, 0, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Up).id, 77);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, 3);
    // Mode 1 has to come first in a search: run later, it wipes what the other modes found, here
    // the 77.
    FindNeighbourControls(entries, 0, 1);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Up).id, -1) << "mode 1 sets all four";
}

TEST(RemoteNavigationNeighbours, ModeTwoPassesOverAControlOnTheDiagonal)
{
    // 2 lies exactly on the diagonal and nearer; 3 farther but more to the right than down.
    std::vector<NavEntry> entries = {Entry(1, -1, -1, 1, 1), Entry(2, 9, 9, 11, 11), Entry(3, 29, 4, 31, 6)};
    // The centres are (0,0), (10,10) and (30,5). No band overlaps, so mode 1 finds nothing. Mode 2
    // takes 3 for the right, 30 across against 5 down, and turns down 2 with 10 against 10. Mode 3
    // asks for no dominant axis, so the nearer 2 becomes the one below.
    FindNeighbourControls(entries, 0, 1);
    FindNeighbourControls(entries, 0, 2);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, -1) << "2 is as far right as down";
    FindNeighbourControls(entries, 0, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, 2);
}

// A real dialog window driven by direct calls to its command handler. It is created from a bare
// template, and the tests add the controls they need with positions of their own, so the expected
// neighbours follow from the numbers in each test.
class CNavigatedDialog : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    bool Open(bool withButtons = true)
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 200;
        t.cy = 120;
        if (!CreateIndirect(t))
            return false;
        // OK and Cancel lie low and to the right, away from the tests' own controls, but they
        // still take part in the search for neighbours. A test that must count the entries or
        // leave them out passes false.
        if (withButtons) {
            Add("BUTTON", IDOK, 200, 200, 60, 20);
            Add("BUTTON", IDCANCEL, 270, 200, 60, 20);
        }
        return true;
    }
    HWND Add(const char* kind, int id, int x, int y, int w, int h, DWORD style = 0)
    {
        // For a child window the menu argument carries the control's id, which GetDlgItem and
        // FocusId read back.
        return CreateWindowEx(0, kind, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, m_hWnd,
                              HMENU(UINT_PTR(id)), nullptr, nullptr);
    }
    void Press(int command)
    {
        // One key arrives as two calls, with 0 and then with -1. The tests expect a single step
        // from the pair.
        OnRemoteControlCommand(command, 0);
        OnRemoteControlCommand(command, -1);
    }
    int FocusId() const { return ::GetDlgCtrlID(::GetFocus()); }
    // Does not call the base class, so the dialog stays open and the test can count the
    // cancellations.
    void OnCancel() override { ++cancelled; }

    int cancelled = 0;
};

class RemoteNavigationDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector is static and shared by the tests of this fixture, so what an earlier one
        // recorded has to go first.
        Registered().clear();
        GetMaintenanceServices().AddRemoteControlConsumer = [](CWnd* consumer) { Registered().push_back(consumer); };
        ASSERT_TRUE(dialog.Open());
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        // The hook lives outside the fixture; left in place, it would go on recording in later
        // tests.
        GetMaintenanceServices().AddRemoteControlConsumer = nullptr;
    }

    static std::vector<CWnd*>& Registered()
    {
        static std::vector<CWnd*> registered;
        return registered;
    }
    CNavigatedDialog dialog;
};

TEST_F(RemoteNavigationDialog, ActivationFocusesOkThenCancelThenTheLeftmostControl)
{
    // The dialog was registered before SetUp installed the recorder; a second one shows it.
    {
        CNavigatedDialog other;
        // The constructor alone registers the dialog: Open has not been called on this one.
        ASSERT_EQ(Registered().size(), 1u);
        EXPECT_EQ(Registered()[0], static_cast<CWnd*>(&other));
    }
    dialog.Add("BUTTON", 10, 20, 40, 60, 20);
    dialog.Add("BUTTON", 11, 5, 90, 60, 20);
    struct Case {
        bool okEnabled, cancelEnabled;
        int focused;
    };
    // OK is preferred, then Cancel. With both disabled the focus goes to 11 at x = 5, although 10
    // at x = 20 was added earlier and lies higher.
    for (const Case c : {Case{true, true, IDOK}, Case{false, true, IDCANCEL}, Case{false, false, 11}}) {
        SCOPED_TRACE(c.focused);
        dialog.GetDlgItem(IDOK)->EnableWindow(c.okEnabled);
        dialog.GetDlgItem(IDCANCEL)->EnableWindow(c.cancelEnabled);
        // Clears the focus left by the previous case, so that it cannot pass for the result of
        // this activation.
        SetFocus(nullptr);
        dialog.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(dialog.FocusId(), c.focused);
    }
}

TEST_F(RemoteNavigationDialog, RightMovesAlongTheRowAndSkipsAControlHiddenSinceTheEntriesWereMade)
{
    // The buttons start at x = 10, 80 and 150 in one row, each 60 wide.
    for (int i = 0; i < 3; ++i)
        dialog.Add("BUTTON", 10 + i, 10 + 70 * i, 20, 60, 20);
    SetFocus(dialog.GetDlgItem(10)->GetSafeHwnd());
    dialog.Press(REMOTE_RIGHT);
    EXPECT_EQ(dialog.FocusId(), 11);
    dialog.Press(REMOTE_LEFT);
    EXPECT_EQ(dialog.FocusId(), 10);
    // The entries were made when 11 was visible, so the move has to check the control as it is now
    // and go on to the next in the row.
    ShowWindow(dialog.GetDlgItem(11)->GetSafeHwnd(), SW_HIDE);
    dialog.Press(REMOTE_RIGHT);
    EXPECT_EQ(dialog.FocusId(), 12);
    dialog.Press(REMOTE_RIGHT);
    // Nothing shares the row's band to the right of 12, whose centre is (180,30). OK at (230,210)
    // is nearer than Cancel at (300,210).
    EXPECT_EQ(dialog.FocusId(), IDOK) << "no button further right in the row: the nearest one to the right";
    MSG posted{};
    bool moved = false;
    // Earlier moves have posted messages too, so the queue is read until it is empty. The message
    // number is checked again because PeekMessage hands out WM_QUIT whatever range is asked for.
    while (PeekMessage(&posted, dialog.GetSafeHwnd(), WM_REMOTE_FOCUS_MOVED, WM_REMOTE_FOCUS_MOVED, PM_REMOVE))
        moved = moved || (posted.message == WM_REMOTE_FOCUS_MOVED && posted.wParam == 12);
    EXPECT_TRUE(moved) << "the dialog hears where the focus went";
}

TEST_F(RemoteNavigationDialog, DownStepsThroughTheListBoxToItsLastItemBeforeLeavingIt)
{
    // The list stands above the button in the same columns, so Up from the button leads to it.
    const HWND list = dialog.Add("LISTBOX", 20, 200, 20, 130, 60, LBS_NOTIFY);
    for (const char* item : {"uno", "due", "tre"})
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
    dialog.Add("BUTTON", 10, 200, 150, 130, 20);
    SetFocus(dialog.GetDlgItem(10)->GetSafeHwnd());
    dialog.Press(REMOTE_UP);
    ASSERT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2) << "entered from below at its last item";
    // From item 2 the two presses go to 1 and 0 without leaving the list.
    dialog.Press(REMOTE_UP);
    dialog.Press(REMOTE_UP);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    for (int expected : {1, 2}) {
        dialog.Press(REMOTE_DOWN);
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), expected);
    }
    // The last item, 2, is already selected, so this press moves the focus to the button below.
    dialog.Press(REMOTE_DOWN);
    EXPECT_EQ(dialog.FocusId(), 10);
}

TEST_F(RemoteNavigationDialog, BackWithAnOpenMenuClosesOnlyTheMenu)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 500, "Voce");
    tev::test::OpenPopupMenu popup;
    bool menuWasOpen = false;
    // TrackPopupMenu does not return while the menu is open, so the key has to be pressed from
    // this callback.
    popup.whileOpen = [&] {
        menuWasOpen = GetTrackedPopupMenu() != nullptr;
        // The test sets the flag itself; Back has to clear it again along with closing the menu.
        dialog.menuOpen = true;
        dialog.Press(REMOTE_BACK);
    };
    popup.Open([&] { TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dialog.GetSafeHwnd(), nullptr); });
    DestroyMenu(menu);
    EXPECT_TRUE(menuWasOpen);
    EXPECT_FALSE(dialog.menuOpen);
    EXPECT_EQ(dialog.cancelled, 0);
    // The flag is down now, so the same key reaches OnCancel.
    dialog.Press(REMOTE_BACK);
    EXPECT_EQ(dialog.cancelled, 1) << "without a menu Back cancels the dialog";
}

TEST_F(RemoteNavigationDialog, AnEditMovesItsCaretBeforeTheFocusLeaves)
{
    // Button 31 stands to the right in the same row and button 32 above in the same columns, so
    // the field can be entered and left in known directions.
    const HWND edit = dialog.Add("EDIT", 30, 10, 20, 120, 20);
    SetWindowText(edit, "abc");
    dialog.Add("BUTTON", 31, 150, 20, 40, 20);
    dialog.Add("BUTTON", 32, 10, 0, 120, 15);
    SetFocus(dialog.GetDlgItem(31)->GetSafeHwnd());
    dialog.Press(REMOTE_LEFT);
    ASSERT_EQ(GetFocus(), edit);
    DWORD start = 0, end = 0;
    // Without a selection both ends are equal, so the start alone gives the caret's place.
    SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 3u) << "entered from the right at the end of its line";
    // Each press moves one character, from 3 down to 0, and the focus stays in the field.
    for (DWORD expected : {2u, 1u, 0u}) {
        dialog.Press(REMOTE_LEFT);
        SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, expected);
    }
    dialog.Press(REMOTE_RIGHT);
    SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(GetFocus(), edit);
    // Two presses take the caret from 1 to 3; the third must not carry it beyond the text.
    for (int i = 0; i < 3; ++i)
        dialog.Press(REMOTE_RIGHT);
    SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 3u);
    dialog.Press(REMOTE_UP);
    EXPECT_EQ(dialog.FocusId(), 32) << "a one-line field has no line above: the focus goes up";
}

TEST_F(RemoteNavigationDialog, UpAndDownMoveByALineInsideAFieldOfSeveralLines)
{
    dialog.Add("BUTTON", 40, 10, 0, 120, 15);
    const HWND edit = dialog.Add("EDIT", 41, 10, 20, 120, 40, ES_MULTILINE);
    SetWindowText(edit, "abc\r\ndef");
    const HWND single = dialog.Add("EDIT", 42, 10, 70, 120, 20);
    SetWindowText(single, "xyz");
    dialog.Add("BUTTON", 43, 10, 100, 120, 15);
    // Gives the start of the selection, which is the caret's place while nothing is selected.
    auto caret = [](HWND field) {
        DWORD start = 0, end = 0;
        SendMessage(field, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return start;
    };
    SetFocus(dialog.GetDlgItem(40)->GetSafeHwnd());
    dialog.Press(REMOTE_DOWN);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(caret(edit), 0u) << "entered from above at its start";
    // A step is the length of the first line, 3 for "abc", and line breaks are not counted. The
    // caret thus goes 0, 3, 6, and 6 is the end of the walk: two lines times three.
    dialog.Press(REMOTE_DOWN);
    EXPECT_EQ(caret(edit), 3u) << "one line (the first line's length) further";
    dialog.Press(REMOTE_DOWN);
    EXPECT_EQ(caret(edit), 6u);
    dialog.Press(REMOTE_DOWN);
    ASSERT_EQ(GetFocus(), single) << "past the last line the focus goes on";
    EXPECT_EQ(caret(single), 0u);
    dialog.Press(REMOTE_DOWN);
    EXPECT_EQ(dialog.FocusId(), 43) << "a one-line field has no line below";
    // The first press goes from button 43 to the one-line field, the second straight through it to
    // the field of two lines.
    dialog.Press(REMOTE_UP);
    dialog.Press(REMOTE_UP);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(caret(edit), 6u) << "entered from below at lines x line length";
    dialog.Press(REMOTE_UP);
    EXPECT_EQ(caret(edit), 3u);
}

TEST_F(RemoteNavigationDialog, CommandsReachOnlyTheActiveDialog)
{
    dialog.Add("BUTTON", 10, 10, 20, 60, 20);
    dialog.Add("BUTTON", 11, 80, 20, 60, 20);
    CNavigatedDialog other;
    ASSERT_TRUE(other.Open());
    // Setting the focus to a child also activates its dialog, so the other dialog has to be
    // activated after this.
    SetFocus(dialog.GetDlgItem(10)->GetSafeHwnd());
    SetActiveWindow(other.GetSafeHwnd());
    ASSERT_EQ(GetActiveWindow(), other.GetSafeHwnd());
    dialog.Press(REMOTE_RIGHT);
    dialog.Press(REMOTE_BACK);
    // Only button 11 is ruled out, because activating the other dialog may itself have moved the
    // focus away from 10.
    EXPECT_NE(GetFocus(), dialog.GetDlgItem(11)->GetSafeHwnd());
    EXPECT_EQ(dialog.cancelled, 0);
    other.DestroyWindow();
}

// A dialog with a list it steps itself and a custom entry of its own.
class CListDialog : public CNavigatedDialog {
public:
    bool BuildNavigationEntries() override
    {
        // The standard entries are made first and the own one is added behind them; if the base
        // fails, nothing is added.
        if (!CRemoteControlNavigator::BuildNavigationEntries())
            return false;
        // This entry has no control behind it, only a rectangle and the dialog's own window, so
        // entering it goes to EnterCustomEntry. It lies far down and to the right, where a move
        // arrives only after the list has let go.
        AddEntry(kCustom, RECT{500, 400, 520, 420}, GetSafeHwnd(), NAV_CUSTOM);
        return true;
    }
    bool CanEnterList(CWnd*) override { return true; }
    bool ListEnterFromTop(CWnd* list) override
    {
        // The hook sets the focus itself, and its true tells the navigator that the list was
        // entered.
        calls.push_back("enter from top");
        ::SetFocus(list->GetSafeHwnd());
        return true;
    }
    bool ListDown(CWnd*) override
    {
        calls.push_back("down");
        // True means that the list used the move, false that it is at its end and the focus should
        // go on. The first call gives true, the second false.
        return ++steps < 2;
    }
    void OnListOk(CWnd*) override { calls.push_back("ok"); }
    bool CanEnterCustomEntry(HWND) override { return true; }
    void EnterCustomEntry(const NavEntry& entry) override { calls.push_back("custom " + std::to_string(entry.id)); }

    static constexpr int kCustom = 900;
    std::vector<std::string> calls;
    int steps = 0;
};

TEST_F(RemoteNavigationDialog, AListOfTheDialogIsEnteredAndSteppedThroughItsOwnHooks)
{
    CListDialog lists;
    // Opened without OK and Cancel, which would otherwise join the entries counted below and
    // compete for the move down.
    ASSERT_TRUE(lists.Open(false));
    // The walk of the tab order starts after the first child and takes its
    // first control whatever it is: the list comes first so the walk starts
    // at the button.
    CWnd list;
    list.Attach(lists.Add("LISTBOX", 20, 20, 80, 120, 60));
    lists.Add("BUTTON", 10, 20, 20, 120, 20);
    SendMessage(list.GetSafeHwnd(), LB_ADDSTRING, 0, LPARAM("uno"));
    // The dialog keeps a pointer to this local wrapper, so the wrapper must live as long as keys
    // are pressed.
    lists.specialLists.push_back(&list);
    lists.entriesReady = false; // the controls came after the dialog was shown
    SetActiveWindow(lists.GetSafeHwnd());
    // The button shares the list's columns and lies above it, so the first Down goes to the list.
    SetFocus(lists.GetDlgItem(10)->GetSafeHwnd());
    ASSERT_EQ(GetActiveWindow(), lists.GetSafeHwnd());
    lists.Press(REMOTE_DOWN);
    // The first key found the entries marked as not ready and had them built again.
    ASSERT_FALSE(lists.Entries().empty());
    EXPECT_EQ(GetFocus(), list.GetSafeHwnd());
    lists.Press(REMOTE_OK);
    lists.Press(REMOTE_DOWN); // the list steps once, then lets go
    // ListDown answers false here, and the same press goes on to the custom entry.
    lists.Press(REMOTE_DOWN);
    const std::vector<std::string> expected = {"enter from top", "ok", "down", "down", "custom 900"};
    EXPECT_EQ(lists.calls, expected) << "the custom entry below takes the move and keeps it";
    EXPECT_EQ(lists.Entries().size(), 3u) << "made again from the controls now shown: button, list, own entry";
    // The hook of the custom entry only records the call, so the focus stays on the list.
    EXPECT_EQ(GetFocus(), list.GetSafeHwnd());
    // The wrapper lets go of the window before the dialog destroys it with its other children.
    list.Detach();
    lists.DestroyWindow();
}

} // namespace
