// Moving the focus of a dialog with the remote control: the neighbours of
// controls laid out in rows, and the moves in a skinned dialog and in the
// program's requester.
#include "shell/RemoteControlDialog.h"

#include "tests/support/KeptServiceTables.h"
#include "tests/support/RemoteNavigationCases.h"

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

RemoteNavItem Entry(int id, int left, int top, int right, int bottom)
{
    RemoteNavItem e;
    e.id = id;
    e.rect = {left, top, right, bottom};
    return e;
}

// A row of three buttons 1 2 3 and button 4 below and a little right of 2.
std::vector<RemoteNavItem> RowOfThreeWithButtonBelow()
{
    return {Entry(1, 0, 0, 20, 10), Entry(2, 30, 0, 50, 10), Entry(3, 60, 0, 80, 10), Entry(4, 35, 20, 55, 30)};
}

TEST(RemoteNavigationNeighbours, NearestControlPerDirectionByBandThenAxisThenCentre)
{
    std::vector<RemoteNavItem> entries = RowOfThreeWithButtonBelow();
    LinkAllNeighbours(entries);
    struct Case {
        int id;
        NavDirection direction;
        int expected;
    };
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
    std::map<int, const RemoteNavItem*> byId;
    for (const RemoteNavItem& e : entries)
        byId[e.id] = &e;
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.id) + " direction " + std::to_string(int(c.direction)));
        EXPECT_EQ(byId[c.id]->Neighbour(c.direction).id, c.expected);
    }
}

TEST(RemoteNavigationNeighbours, ModesTwoAndThreeFillOnlyWhatIsUnsetAndTiesKeepTheEarlierEntry)
{
    // 2 and 3 lie equally far right of 1, one above and one below its band.
    std::vector<RemoteNavItem> entries = {Entry(1, 0, 20, 10, 30), Entry(2, 40, 0, 50, 10), Entry(3, 40, 40, 50, 50)};
    FindNeighbourControls(entries, 0, 1);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, -1) << "no band overlap";
    entries[0].Neighbour(NavDirection::Up).id = 77; // set already: modes 2 and 3 leave it
    FindNeighbourControls(entries, 0, 2);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, 2) << "equal distances: the earlier entry";
    FindNeighbourControls(entries, 0, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Up).id, 77);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, 3);
    FindNeighbourControls(entries, 0, 1);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Up).id, -1) << "mode 1 sets all four";
}

TEST(RemoteNavigationNeighbours, ModeTwoPassesOverAControlOnTheDiagonal)
{
    // 2 lies exactly on the diagonal and nearer; 3 farther but more to the right than down.
    std::vector<RemoteNavItem> entries = {Entry(1, -1, -1, 1, 1), Entry(2, 9, 9, 11, 11), Entry(3, 29, 4, 31, 6)};
    FindNeighbourControls(entries, 0, 1);
    FindNeighbourControls(entries, 0, 2);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Right).id, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, -1) << "2 is as far right as down";
    FindNeighbourControls(entries, 0, 3);
    EXPECT_EQ(entries[0].Neighbour(NavDirection::Down).id, 2);
}

using tev::test::CNavigatedWindow;

class CPanel : public CRemoteControlSubDialog<CZQPako_BeautyDialog> {
public:
    int GetDefaultRemoteFocusId() override { return 61; }
};

TEST(RemoteNavigationPanel, APanelsControlsJoinItsOwnerAndItsKeysGoThere)
{
    KeptServiceTables kept;
    GetMaintenanceServices().TranslateRemoteControlInput = [](int code, LPARAM key) {
        return code == int(WM_KEYDOWN) && key == VK_LEFT ? REMOTE_NAV_LEFT : 0;
    };
    CNavigatedWindow<CZQPako_BeautyDialog> owner;
    ASSERT_TRUE(owner.Open(false));
    owner.Add("BUTTON", 10, 10, 10, 60, 20);
    CPanel panel;
    DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE;
    t.x = 0;
    t.y = 60;
    t.cx = 190;
    t.cy = 40;
    ASSERT_TRUE(panel.CreateIndirect(t, &owner));
    panel.m_pRemoteOwner = &owner;
    ::CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 5, 60, 20, panel.GetSafeHwnd(),
                     HMENU(UINT_PTR(61)), nullptr, nullptr);
    owner.m_RemoteSubDialogs.push_back(&panel);
    owner.Relayout();
    ::SetActiveWindow(owner.GetSafeHwnd());
    owner.Focus(10);
    owner.Press(REMOTE_NAV_DOWN);
    const HWND inPanel = ::GetDlgItem(panel.GetSafeHwnd(), 61);
    EXPECT_EQ(::GetFocus(), inPanel) << "the panel's control is the owner's Down neighbour";
    MSG moved{};
    ASSERT_TRUE(PeekMessage(&moved, panel.GetSafeHwnd(), WM_REMOTE_FOCUS_MOVED, WM_REMOTE_FOCUS_MOVED, PM_REMOVE))
        << "posted to the panel that owns the control";
    panel.PreTranslateMessage(&moved);
    EXPECT_EQ(panel.m_nLastRemoteFocusId, 61);
    owner.Press(REMOTE_NAV_UP);
    EXPECT_EQ(owner.FocusId(), 10);

    MSG key{inPanel, WM_KEYDOWN, VK_LEFT, 0, 0, {}};
    EXPECT_TRUE(panel.PreTranslateMessage(&key)) << "a remote key is the owner's";
    MSG forwarded{};
    EXPECT_TRUE(PeekMessage(&forwarded, owner.GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(forwarded.wParam, WPARAM(VK_LEFT));
    panel.m_pRemoteOwner = nullptr;
    EXPECT_TRUE(panel.PreTranslateMessage(&key)) << "without owner the key is still taken";
    EXPECT_FALSE(PeekMessage(&forwarded, owner.GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    panel.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace

namespace tev::test {
INSTANTIATE_TYPED_TEST_SUITE_P(SkinnedDialog, RemoteNavigation, CZQPako_BeautyDialog);
} // namespace tev::test
