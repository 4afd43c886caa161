// The remote-control navigation of a window, run over every base the
// program puts it on: each suite instantiates RemoteNavigation with its
// bases (INSTANTIATE_TYPED_TEST_SUITE_P). The cases open a real dialog,
// add controls and press commands through the manager's entry.
#pragma once

#include "shell/RemoteControlDialog.h"

#include "tests/support/KeptServiceTables.h"
#include "tests/support/OpenPopupMenu.h"
#include "tests/support/TestSupport.h"

#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListView.h"
#include "gui/composite/TreeListViewItem.h"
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

#include <string>
#include <vector>

namespace tev::test {

// Runs one set of navigation cases against a real dialog built on each base a suite names. The
// window class opens the dialog, adds child controls and sends each command as a press and a
// release; its overrides only note cancels and activated tree lists, so a case can read them
// afterwards. The fixture opens a fresh dialog before each case and destroys it after. A case adds
// its controls, calls Relayout so that the navigation table knows them, sets a starting focus, and
// then checks focus, caret or selection after each press.
template <class Base>
class CNavigatedWindow : public CRemoteControlDialog<Base> {
public:
    bool Open(bool withButtons = true)
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 200;
        t.cy = 120;
        if (!this->CreateIndirect(t))
            return false;
        // OK and Cancel lie at y 200, below all controls the cases add (the lowest ends at y 170),
        // so they don't come between those.
        if (withButtons) {
            Add("BUTTON", IDOK, 200, 200, 60, 20);
            Add("BUTTON", IDCANCEL, 270, 200, 60, 20);
        }
        return true;
    }
    // Only the skinned dialog's own opening: the bases' own set-up (the
    // monitor's picture, the list's entries) is not what is tested here.
    BOOL OnInitDialog() override { return CZQPako_BeautyDialog::OnInitDialog(); }
    // Positions are in client pixels and decide which control is whose neighbour. A control added
    // after Open needs a Relayout before commands can be expected to reach it.
    HWND Add(const char* kind, int id, int x, int y, int w, int h, DWORD style = 0)
    {
        // For a child window the menu argument of CreateWindowEx carries the control id, which
        // GetDlgItem and GetDlgCtrlID use later.
        return CreateWindowEx(0, kind, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, this->m_hWnd,
                              HMENU(UINT_PTR(id)), nullptr, nullptr);
    }
    // Controls added after the window was shown: the table is made anew.
    void Relayout()
    {
        this->FreeNavItems();
        this->m_bNavBuilt = false;
    }
    void Press(int command)
    {
        this->OnRemoteControlCommand(command, REMOTE_NAV_PRESS);
        this->OnRemoteControlCommand(command, REMOTE_NAV_RELEASE);
    }
    // Sets the focus directly, without a remote command, to give a case its starting point.
    void Focus(int id) { ::SetFocus(::GetDlgItem(this->m_hWnd, id)); }
    int FocusId() const { return ::GetDlgCtrlID(::GetFocus()); }
    // Counts without calling the base, so the dialog stays open after Exit and the case can go on
    // using it.
    void OnCancel() override { ++cancelled; }
    void ActivateTreeList(CWnd* list) override { activated.push_back(list); }

    int cancelled = 0;
    std::vector<CWnd*> activated;
};

template <class Base>
class RemoteNavigation : public ::testing::Test {
protected:
    // When the dialog cannot be opened, the fatal assertion makes googletest skip the case body;
    // TearDown still runs.
    void SetUp() override { ASSERT_TRUE(dialog.Open()); }
    void TearDown() override { dialog.DestroyWindow(); }

    // Whether a WM_REMOTE_FOCUS_MOVED for the id was posted to the window.
    bool FocusMovedTo(int id)
    {
        MSG posted{};
        bool moved = false;
        // Takes out every waiting notice, also those for other ids, so a later call sees only
        // moves made since this one.
        while (PeekMessage(&posted, dialog.GetSafeHwnd(), WM_REMOTE_FOCUS_MOVED, WM_REMOTE_FOCUS_MOVED, PM_REMOVE))
            moved = moved || posted.wParam == WPARAM(id);
        return moved;
    }
    DWORD Caret(int id)
    {
        DWORD start = 0, end = 0;
        SendMessage(::GetDlgItem(dialog.m_hWnd, id), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        // With nothing selected, start and end are equal and both are the caret position.
        return start;
    }

    CNavigatedWindow<Base> dialog;
};

// The cases are templates over Base: they are defined below, registered by name at the end, and
// run only for the types a suite instantiates.
TYPED_TEST_SUITE_P(RemoteNavigation);

TYPED_TEST_P(RemoteNavigation, OpeningFocusesOkThenCancelThenTheLeftmostControl)
{
    auto& dialog = this->dialog;
    dialog.Add("BUTTON", 10, 20, 40, 60, 20); // above and left of OK
    dialog.Add("BUTTON", 11, 5, 90, 60, 20);
    dialog.Relayout();
    struct Case {
        bool okEnabled, cancelEnabled;
        int focused;
    };
    // With both buttons disabled the choice falls to 11, since its x of 5 is less than the 20 of
    // control 10, although 10 is higher up.
    for (const Case c : {Case{true, true, IDOK}, Case{false, true, IDCANCEL}, Case{false, false, 11}}) {
        SCOPED_TRACE(c.focused);
        dialog.GetDlgItem(IDOK)->EnableWindow(c.okEnabled);
        dialog.GetDlgItem(IDCANCEL)->EnableWindow(c.cancelEnabled);
        // Clears the focus the previous round left, so that the result comes from this activation
        // alone.
        SetFocus(nullptr);
        dialog.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(dialog.FocusId(), c.focused);
    }
}

TYPED_TEST_P(RemoteNavigation, FourInARowWithDisabledHiddenAndAlternateControlsAndNoWrap)
{
    auto& dialog = this->dialog;
    // Gives ids 10 to 13 at x 10, 80, 150 and 220, all at y 20, with gaps of 10 between them.
    for (int i = 0; i < 4; ++i)
        dialog.Add("BUTTON", 10 + i, 10 + 70 * i, 20, 60, 20);
    // Its offset from 10 is 10 to the right and 30 down, so the larger, vertical part has to
    // decide the direction.
    dialog.Add("BUTTON", 20, 20, 50, 60, 20); // below and a little right of 10
    dialog.Relayout();
    dialog.Focus(10);
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(dialog.FocusId(), 11);
    EXPECT_TRUE(this->FocusMovedTo(11)) << "the owner hears where the focus went";
    dialog.Press(REMOTE_NAV_LEFT);
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(dialog.FocusId(), 20) << "below-right is Down, not Right";
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(dialog.FocusId(), 10);

    dialog.GetDlgItem(11)->EnableWindow(FALSE);
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(dialog.FocusId(), 12) << "a disabled control is jumped over";
    // There is deliberately no Relayout here: 13 stays in the table, and its stored right
    // neighbour is what leads on to Cancel.
    ShowWindow(dialog.GetDlgItem(13)->GetSafeHwnd(), SW_HIDE);
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(dialog.FocusId(), IDCANCEL) << "hidden since the table was made: on to 13's own right neighbour";
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(dialog.FocusId(), IDCANCEL) << "no wrap-around at the right end";

    // 11 stands in for 12 when 12 cannot be reached.
    for (RemoteNavItem& item : const_cast<std::vector<RemoteNavItem>&>(dialog.NavItems()))
        if (item.id == 12)
            item.alternate.id = 11;
    // Control 11 was disabled above and must be reachable again to serve as the alternate. A
    // Relayout now would discard the alternate just written into the table.
    dialog.GetDlgItem(11)->EnableWindow(TRUE);
    dialog.GetDlgItem(12)->EnableWindow(FALSE);
    dialog.Focus(10);
    dialog.Press(REMOTE_NAV_RIGHT);
    // The first Right reaches 11. This one aims at the disabled 12, whose alternate is 11, so the
    // focus ends on 11 and does not jump on to Cancel.
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(dialog.FocusId(), 11) << "12's alternate takes the focus";
}

TYPED_TEST_P(RemoteNavigation, ListBoxesAreEnteredAtTheirEndsAndAnEmptyOneIsPassedOver)
{
    auto& dialog = this->dialog;
    // All controls of this case share x 200 and follow each other downwards as 9, list 20, empty
    // list 21 and 10, so Up and Down alone walk through them.
    dialog.Add("BUTTON", 9, 200, 0, 130, 15);
    const HWND list = dialog.Add("LISTBOX", 20, 200, 20, 130, 60, LBS_NOTIFY);
    for (const char* item : {"uno", "due", "tre"})
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
    dialog.Add("LISTBOX", 21, 200, 90, 130, 40, LBS_NOTIFY); // empty
    dialog.Add("BUTTON", 10, 200, 150, 130, 20);
    dialog.Relayout();
    dialog.Focus(10);
    dialog.Press(REMOTE_NAV_UP);
    ASSERT_EQ(GetFocus(), list) << "the empty list box is passed over";
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2) << "entered from below at its last item";
    // Two presses move the selection from 2 over 1 to 0; the focus is still in the list.
    dialog.Press(REMOTE_NAV_UP);
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(dialog.FocusId(), 9) << "at the first item Up leaves the list box";
    dialog.Press(REMOTE_NAV_DOWN);
    ASSERT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0) << "entered from above at its first item";
    for (int expected : {1, 2}) {
        dialog.Press(REMOTE_NAV_DOWN);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), expected);
    }
    // From the last item, index 2, Down leaves the list and passes over the empty 21 once more.
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(dialog.FocusId(), 10);
}

TYPED_TEST_P(RemoteNavigation, ExitClosesAnOpenMenuFirstThenTheWindow)
{
    auto& dialog = this->dialog;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 500, "Voce");
    OpenPopupMenu popup;
    bool menuWasOpen = false;
    popup.whileOpen = [&] {
        // This has to be read while the menu is up, because TrackPopupMenu returns only after it
        // has closed.
        menuWasOpen = GetTrackedPopupMenu() != nullptr;
        dialog.SendMessage(WM_REMOTE_MENU_OPENED, 0, 0);
        dialog.Press(REMOTE_NAV_EXIT);
    };
    // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND to the
    // dialog.
    popup.Open([&] { TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dialog.GetSafeHwnd(), nullptr); });
    DestroyMenu(menu);
    EXPECT_TRUE(menuWasOpen);
    EXPECT_FALSE(dialog.m_bMenuOpen);
    EXPECT_EQ(dialog.cancelled, 0) << "only the menu closed";
    // With no menu open, the same command now reaches OnCancel.
    dialog.Press(REMOTE_NAV_EXIT);
    EXPECT_EQ(dialog.cancelled, 1);
}

TYPED_TEST_P(RemoteNavigation, EditsMoveTheirCaretBeforeTheFocusLeaves)
{
    auto& dialog = this->dialog;
    dialog.Add("BUTTON", 40, 10, 0, 120, 15);
    const HWND lines = dialog.Add("EDIT", 41, 10, 20, 120, 40, ES_MULTILINE);
    // The first line is 3 characters wide, and that width is the caret's step: 0, 3, 6. Position 6
    // is not the start of the second line, which is 5, as the line break takes 3 and 4.
    SetWindowText(lines, "abc\r\ndef");
    const HWND single = dialog.Add("EDIT", 42, 10, 70, 120, 20);
    SetWindowText(single, "xyz");
    dialog.Add("BUTTON", 43, 10, 100, 120, 15);
    dialog.Add("BUTTON", 44, 150, 70, 40, 20);
    dialog.Relayout();
    dialog.Focus(40);
    dialog.Press(REMOTE_NAV_DOWN);
    ASSERT_EQ(GetFocus(), lines);
    EXPECT_EQ(this->Caret(41), 0u) << "entered from above at its start";
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(this->Caret(41), 3u) << "one first-line width further";
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(this->Caret(41), 6u);
    dialog.Press(REMOTE_NAV_DOWN);
    ASSERT_EQ(GetFocus(), single) << "past the last line the focus goes on";
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(dialog.FocusId(), 43) << "a one-line field has no line below";
    dialog.Press(REMOTE_NAV_UP);
    dialog.Press(REMOTE_NAV_UP);
    ASSERT_EQ(GetFocus(), lines);
    EXPECT_EQ(this->Caret(41), 6u) << "entered from below at lines x first-line width";
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(this->Caret(41), 3u);
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(this->Caret(41), 0u);
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(dialog.FocusId(), 40) << "at the first line the focus leaves upwards";

    // Button 44 stands to the right of 42 at the same height, so Left enters the field from its
    // end, position 3 of "xyz".
    dialog.Focus(44);
    dialog.Press(REMOTE_NAV_LEFT);
    ASSERT_EQ(GetFocus(), single);
    EXPECT_EQ(this->Caret(42), 3u) << "entered from the right at the end of its line";
    for (DWORD expected : {2u, 1u, 0u}) {
        dialog.Press(REMOTE_NAV_LEFT);
        EXPECT_EQ(this->Caret(42), expected);
    }
    // The caret is at 0 with text to its right, so Right moves it to 1 and does not leave the
    // field.
    dialog.Press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(this->Caret(42), 1u);
    EXPECT_EQ(GetFocus(), single);
}

TYPED_TEST_P(RemoteNavigation, ATreeListIsSteppedByItsRowsAndEnterActivatesIt)
{
    auto& dialog = this->dialog;
    dialog.Add("BUTTON", 10, 20, 5, 120, 15);
    CZQ_ZQTLCBaseListbox list;
    ASSERT_EQ(list.Create(&dialog, 30, RECT{20, 30, 180, 110}), 0);
    for (const char* text : {"uno", "due", "tre"})
        ASSERT_TRUE(list.AddItem(new CZQ_ZQTLCViewItem(text))); // the view owns its rows
    dialog.Add("BUTTON", 11, 20, 150, 120, 15);
    // Done before Relayout, so the dialog already knows the list when the table is made again.
    dialog.m_RemoteTreeLists.push_back(&list);
    dialog.Relayout();
    // The focus checks use the window this function returns, not the list's own handle.
    const HWND listFocus = TreeListFocusWindow(&list);
    dialog.Focus(10);
    dialog.Press(REMOTE_NAV_DOWN);
    ASSERT_EQ(GetFocus(), listFocus);
    EXPECT_EQ(TreeListSelectedIndex(&list), 0) << "entered from above at its first row";
    dialog.Press(REMOTE_NAV_ENTER);
    ASSERT_EQ(dialog.activated.size(), 1u);
    EXPECT_EQ(dialog.activated[0], &list);
    MSG posted{};
    // Enter was answered through ActivateTreeList; a posted key press as well would make the list
    // act twice.
    EXPECT_FALSE(PeekMessage(&posted, listFocus, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "no Return for a tree list";
    for (int expected : {1, 2}) {
        dialog.Press(REMOTE_NAV_DOWN);
        EXPECT_EQ(TreeListSelectedIndex(&list), expected);
        EXPECT_EQ(GetFocus(), listFocus);
    }
    dialog.Press(REMOTE_NAV_DOWN);
    EXPECT_EQ(dialog.FocusId(), 11) << "below the last row the focus leaves the list";
    dialog.Press(REMOTE_NAV_UP);
    EXPECT_EQ(TreeListSelectedIndex(&list), 2) << "entered from below at its last row";
    dialog.Press(REMOTE_NAV_ENTER);
    EXPECT_EQ(dialog.activated.size(), 2u);
    // The list is a local object while the dialog lives until TearDown, so its pointer must leave
    // the dialog before the list goes out of scope.
    std::erase(dialog.m_RemoteTreeLists, static_cast<CWnd*>(&list));
    list.DestroyWindow();
}

TYPED_TEST_P(RemoteNavigation, CommandsReachOnlyTheWindowInFrontAndDigitsOnlyWhenAccepted)
{
    auto& dialog = this->dialog;
    dialog.Add("BUTTON", 10, 10, 20, 60, 20);
    dialog.Add("BUTTON", 11, 80, 20, 60, 20);
    dialog.Relayout();
    // This second window always has the plain skinned dialog as its base, whatever Base the case
    // runs with.
    CNavigatedWindow<CZQPako_BeautyDialog> other;
    ASSERT_TRUE(other.Open());
    dialog.Focus(10);
    SetActiveWindow(other.GetSafeHwnd());
    ASSERT_EQ(GetActiveWindow(), other.GetSafeHwnd());
    // Had the dialog behind taken these, Right would have moved the focus from 10 to 11 and Exit
    // would have counted a cancel.
    dialog.Press(REMOTE_NAV_RIGHT);
    dialog.Press(REMOTE_NAV_EXIT);
    EXPECT_NE(GetFocus(), dialog.GetDlgItem(11)->GetSafeHwnd()) << "another popup window is in front";
    EXPECT_EQ(dialog.cancelled, 0);
    other.DestroyWindow();

    // Keys go to the manager with the window's digit switch.
    static std::vector<bool> digits;
    // The vector is static because the lambda below captures nothing; it therefore keeps its
    // contents when the case is repeated in one process.
    digits.clear();
    KeptServiceTables kept;
    GetMaintenanceServices().DispatchRemoteControlInput = [](int code, LPARAM key, bool accept) {
        if (code == int(WM_KEYDOWN) && key == '5')
            digits.push_back(accept);
        // Returning false reports the key as not handled; only the accept flag passed along
        // matters here.
        return false;
    };
    for (bool accept : {false, true}) {
        dialog.m_bAcceptDigits = accept;
        MSG key{dialog.GetDlgItem(10)->GetSafeHwnd(), WM_KEYDOWN, WPARAM('5'), 0, 0, {}};
        // The message is handed over directly, without the queue. The key reaches the service both
        // times, first with the switch off, then on, which gives {false, true}.
        dialog.PreTranslateMessage(&key);
    }
    EXPECT_EQ(digits, (std::vector<bool>{false, true}));
}

// A new case must be defined above this point and named in this list, otherwise googletest reports
// an error.
REGISTER_TYPED_TEST_SUITE_P(RemoteNavigation, OpeningFocusesOkThenCancelThenTheLeftmostControl,
                            FourInARowWithDisabledHiddenAndAlternateControlsAndNoWrap,
                            ListBoxesAreEnteredAtTheirEndsAndAnEmptyOneIsPassedOver,
                            ExitClosesAnOpenMenuFirstThenTheWindow, EditsMoveTheirCaretBeforeTheFocusLeaves,
                            ATreeListIsSteppedByItsRowsAndEnterActivatesIt,
                            CommandsReachOnlyTheWindowInFrontAndDigitsOnlyWhenAccepted);

} // namespace tev::test
