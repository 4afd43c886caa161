// Docking of free layout windows, driven through the window layer's input:
// drags that snap, sizing with followers, Shift and Ctrl, the main frame
// carrying its floats, and the MDI client rescaling them.
#include "LayoutFixture.h"

#include "mainframe/LayoutDock.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

namespace {

const char* const kDocking = R"([LAYOUT]
count=1
0=Free
[LAYOUT:FREE]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER|LAYOUT_WINDOW_VISIBLE_IMPORT|LAYOUT_WINDOW_VISIBLE_MDICLIENT
options=LAYOUT_OPT_FREE|LAYOUT_OPT_DOCKING
number=LAYOUT_NUM_EDIT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
minSize=160, 120
)";

class LayoutDockTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        SetDisplayMonitors({{{0, 0, 1600, 1200}, {0, 0, 1600, 1200}}});
        WriteDefaults(kDocking);
        Load(LAYOUT_NUM_EDIT);
        frame = Add("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, WS_POPUP | WS_VISIBLE, {0, 0, 1280, 1024});
        left = Add("Media Pool", LAYOUT_WINDOW_VISIBLE_EXPLORER, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
        right = Add("Graphics", LAYOUT_WINDOW_VISIBLE_VIDEO, WS_POPUP | WS_VISIBLE, {400, 100, 600, 300});
        dock = manager->GetActiveLayout()->GetDock();
        ASSERT_NE(dock, nullptr);
        dock->TakeSnapshot();
    }
    void TearDown() override
    {
        for (UINT vk : {VK_SHIFT, VK_CONTROL})
            InjectKey(vk, false);
        PumpPendingMessages();
        LayoutTest::TearDown();
    }
    // A press at `from`, one move by (dx, dy) and the release, as the size
    // and move loop of the window layer sees them.
    static void Drag(CWnd* w, WPARAM command, POINT from, int dx, int dy)
    {
        InjectMouseMove(from.x, from.y);
        PumpPendingMessages();
        InjectMouseMove(from.x + dx, from.y + dy);
        InjectMouseButton(MouseButton::Left, false, from.x + dx, from.y + dy);
        w->SendMessage(WM_SYSCOMMAND, command, MAKELPARAM(from.x, from.y));
        PumpPendingMessages();
    }
    static RECT RectOf(CWnd* w)
    {
        RECT r{};
        ::GetWindowRect(w->GetSafeHwnd(), &r);
        return r;
    }

    CTestLayoutWnd<>* frame = nullptr;
    CTestLayoutWnd<>* left = nullptr;
    CTestLayoutWnd<>* right = nullptr;
    CLayoutDock* dock = nullptr;
};

} // namespace

TEST_F(LayoutDockTest, ADraggedEdgeSnapsWithin19PixelsButNotAt20)
{
    struct Case {
        int gap;      // from the right window's left edge to the left window's right edge, unsnapped
        bool shift;   // Shift switches snapping off
        LONG leftEnd; // where the dragged window's left edge ends
    };
    for (const Case& c : {Case{19, false, 300}, Case{20, false, 320}, Case{-19, false, 300}, Case{-20, false, 280},
                          Case{5, true, 305}}) {
        SCOPED_TRACE(c.gap);
        MoveWindow(right->GetSafeHwnd(), 400, 100, 200, 200, TRUE);
        if (c.shift)
            InjectKey(VK_SHIFT, true);
        Drag(right, SC_MOVE | HTCAPTION, {450, 150}, 300 + c.gap - 400, 3);
        if (c.shift)
            InjectKey(VK_SHIFT, false);
        const RECT r = RectOf(right);
        EXPECT_EQ(r.left, c.leftEnd);
        EXPECT_EQ(r.right - r.left, 200);
        // The tops lie 3 pixels apart and snap too, unless Shift is held.
        EXPECT_EQ(r.top, c.shift ? 103 : 100);
    }
}

TEST_F(LayoutDockTest, SizingDragsTheDockedNeighbourDownToItsMinimumWidth)
{
    MoveWindow(right->GetSafeHwnd(), 300, 100, 200, 200, TRUE); // docked to the left window's right edge
    ASSERT_EQ(
        dock->Graph().FindDockedEdge(LAYOUT_WINDOW_VISIBLE_EXPLORER, DOCK_EDGE_RIGHT, LAYOUT_WINDOW_VISIBLE_VIDEO),
        DOCK_EDGE_LEFT);
    Drag(left, SC_SIZE | 2, {300, 200}, 30, 0);
    EXPECT_EQ(RectOf(left).right, 330);
    EXPECT_EQ(RectOf(right).left, 330);
    EXPECT_EQ(RectOf(right).right, 500);
    // Further than the neighbour's 160-pixel minimum allows: it stops there.
    Drag(left, SC_SIZE | 2, {330, 200}, 120, 0);
    EXPECT_EQ(RectOf(left).right, 450);
    EXPECT_EQ(RectOf(right).left, 340);
    // With Ctrl the sized window goes alone.
    MoveWindow(left->GetSafeHwnd(), 100, 100, 200, 200, TRUE);
    MoveWindow(right->GetSafeHwnd(), 300, 100, 200, 200, TRUE);
    InjectKey(VK_CONTROL, true);
    Drag(left, SC_SIZE | 2, {300, 200}, -40, 0);
    InjectKey(VK_CONTROL, false);
    EXPECT_EQ(RectOf(left).right, 260);
    EXPECT_EQ(RectOf(right).left, 300);
}

TEST_F(LayoutDockTest, WindowsThatTouchWithoutOverlappingAreNotDocked)
{
    MoveWindow(right->GetSafeHwnd(), 300, 300, 200, 200, TRUE); // corner to corner
    EXPECT_EQ(
        dock->Graph().FindDockedEdge(LAYOUT_WINDOW_VISIBLE_EXPLORER, DOCK_EDGE_RIGHT, LAYOUT_WINDOW_VISIBLE_VIDEO),
        DOCK_EDGE_NONE);
    MoveWindow(right->GetSafeHwnd(), 300, 299, 200, 200, TRUE); // one pixel of overlap
    EXPECT_EQ(
        dock->Graph().FindDockedEdge(LAYOUT_WINDOW_VISIBLE_EXPLORER, DOCK_EDGE_RIGHT, LAYOUT_WINDOW_VISIBLE_VIDEO),
        DOCK_EDGE_LEFT);
}

TEST_F(LayoutDockTest, MovingTheMainFrameCarriesTheFloatsLyingOnIt)
{
    auto* outside = Add("Import", LAYOUT_WINDOW_VISIBLE_IMPORT, WS_POPUP | WS_VISIBLE, {1200, 100, 1400, 300});
    dock->TakeSnapshot();
    MoveWindow(frame->GetSafeHwnd(), 30, 20, 1280, 1024, TRUE);
    EXPECT_TRUE(SameRect(RectOf(left), RECT{130, 120, 330, 320}));
    EXPECT_TRUE(SameRect(RectOf(right), RECT{430, 120, 630, 320}));
    EXPECT_TRUE(SameRect(RectOf(outside), RECT{1200, 100, 1400, 300})); // partly outside: stays
}

TEST_F(LayoutDockTest, TheMdiClientRescalesItsFloatsStablyOverRepeatedShrinkAndGrow)
{
    auto* client = Add("MDIClient", LAYOUT_WINDOW_VISIBLE_MDICLIENT, WS_CHILD | WS_VISIBLE, {0, 0, 1000, 800},
                       frame->GetSafeHwnd());
    MoveWindow(left->GetSafeHwnd(), 0, 100, 210, 230, TRUE); // docked to the client's left edge
    // A float with a frame: its client area and its window differ.
    HWND framed = right->GetSafeHwnd();
    ::SetWindowLongPtr(framed, GWL_STYLE, ::GetWindowLongPtr(framed, GWL_STYLE) | WS_CAPTION);
    ::SetWindowPos(framed, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    MoveWindow(framed, 333, 111, 210, 230, TRUE);
    dock->TakeSnapshot();
    const RECT leftStart = RectOf(left), rightStart = RectOf(right);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        MoveWindow(client->GetSafeHwnd(), 0, 0, 700, 560, TRUE);
        EXPECT_EQ(RectOf(left).left, 0); // keeps sticking to the client's left edge
        EXPECT_EQ(RectOf(right).left, 233);
        EXPECT_EQ(RectOf(right).right - RectOf(right).left, 147);
        MoveWindow(client->GetSafeHwnd(), 0, 0, 1000, 800, TRUE);
        EXPECT_TRUE(SameRect(RectOf(left), leftStart));
        EXPECT_TRUE(SameRect(RectOf(right), rightStart));
    }
}
