// Placement: groups moving their children, strip scrolling with its clamp,
// rows collapsing and expanding, and the sections growing with them.
#include "MixerSkinFixture.h"

#include "mixer/MixerLayout.h"
#include "mixer/NSMPlacement.h"
#include "tests/support/PlainWindowClass.h"

#include "platform/user/Styles.h"
#include "platform/user/Window.h"

namespace {

// Moves, scrolls and collapses controls in a tree without painting it, then checks the
// coordinates, the visible and moved bits and the root's sizes. The placement functions work on
// the window's tree and find their targets by control id or row id, so tests assign those before
// calling them. They also read the shared mixer layout for row order, row heights and the single
// or pair mode, which is why it is reset around each test.
class Placement : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        ResetMixerLayout(GetMixerLayout(), 4);
        NSMInitControl(&window, kControlWindow, 0, 0, 635, 435);
    }
    void TearDown() override
    {
        NSMFreeControl(&window);
        ResetMixerLayout(GetMixerLayout(), 4);
        MixerSkinFixture::TearDown();
    }
    // Adds a knob that belongs to a layout row. Its row is stored as a negative visual group, so
    // row 7 becomes -7. The top is relative to the parent, and the tree owns the control.
    NSMControl* Row(NSMControl* parent, int rowId, int top)
    {
        NSMControl* control = NSMCreateControl(parent, kControlKnob, 0, top, 32, 32);
        NSMSetVisualGroup(control, -rowId);
        return control;
    }
    NSMControl window{};
};

TEST_F(Placement, AMovedGroupCarriesItsChildrenAndMarksThemMoved)
{
    NSMControl* group = NSMCreateControl(&window, kControlGroup, 10, 10, 100, 100);
    NSMControl* inner = NSMCreateControl(group, kControlGroup, 0, 0, 50, 50);
    NSMControl* knob = NSMCreateControl(inner, kControlKnob, 5, 5, 32, 32);
    // The last two arguments are visibility and row: -1 leaves visibility as it is, 0 hides and 1
    // shows, while row 0 moves the whole subtree. The knob began at 10 + 0 + 5 = 15, so it ends at
    // 20, with its right edge at 20 + 32 = 52.
    NSMMoveControl(group, 5, 0, -1, 0);
    EXPECT_EQ(group->left, 15);
    EXPECT_EQ(knob->left, 20);
    EXPECT_EQ(knob->right, 52);
    EXPECT_TRUE(knob->state & kStateMoved);
    EXPECT_TRUE(knob->state & kStateVisible);
    NSMMoveControl(group, 0, 3, 0, 0);
    EXPECT_EQ(knob->top, 18);
    EXPECT_FALSE(knob->state & kStateVisible);
    // A row id moves only the controls of that row.
    NSMControl* aux = Row(group, 1, 50);
    // Called on the window, so the row is searched through all levels. The group is at 13 by now,
    // which gives the row's control 13 + 50 + 7; the knob has no row and stays at 18.
    NSMMoveControl(&window, 0, 7, -1, 1);
    EXPECT_EQ(aux->top, 13 + 50 + 7);
    EXPECT_EQ(knob->top, 18);
}

TEST_F(Placement, AChildDialogMovesItsWindowAndStaysHiddenWhileTheControlIsHidden)
{
    HWND dialog = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 10, 20, 50, 40, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    NSMControl* host = NSMCreateControl(&window, kControlChildDialog, 10, 20, 50, 40);
    // The control gets a window that already exists and is visible, so the checks below show what
    // the move itself does to it.
    host->childDialog.dialog = dialog;
    NSMMoveControl(host, 5, 0, 0, 0);
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's length filled in before the call.
    placement.length = sizeof placement;
    GetWindowPlacement(dialog, &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, 15);
    EXPECT_FALSE(IsWindowVisible(dialog));
    // With -1 the window follows to 20 but must not be shown by the move, because its control was
    // hidden by the call before.
    NSMMoveControl(host, 5, 0, -1, 0);
    GetWindowPlacement(dialog, &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, 20);
    EXPECT_FALSE(IsWindowVisible(dialog));
    NSMMoveControl(host, 0, 0, 1, 0);
    EXPECT_TRUE(IsWindowVisible(dialog));
    DestroyWindow(dialog);
}

TEST_F(Placement, ScrollingClampsTheFirstStripAndShowsOnlyTheVisibleOnes)
{
    NSMControl* area = NSMCreateControl(&window, kControlStripArea, 0, 0, 400, 400);
    NSMSetControlId(area, kStripAreaId, kNoTrack, 0);
    // The strips live on the stack and the area merely refers to them. It must be freed before
    // this array ends, since TearDown would otherwise walk the tree into dead strips.
    NSMControl strips[10]{};
    for (int n = 0; n < 10; ++n) {
        NSMInitControl(&strips[n], kControlTrackStrip, 66 * n, 0, 66, 400);
        strips[n].track = n;
        NSMAddTrackStrip(area, &strips[n]);
    }
    window.root.stripCount = 10;
    window.root.visibleStrips = 4;
    // Too far on purpose: with 10 strips and 4 visible the last possible first strip is 10 - 4 =
    // 6, so strips 6 to 9 are shown.
    window.root.firstVisibleStrip = 9;
    NSMLayoutStrips(&window, 0, 0);
    EXPECT_EQ(window.root.firstVisibleStrip, 6);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ((strips[n].state & kStateVisible) != 0, n >= 6) << n;
    window.root.firstVisibleStrip = 3; // pairs start even
    NSMLayoutStrips(&window, 0, 0);
    EXPECT_EQ(window.root.firstVisibleStrip, 2);
    // Single tracks need no even start, so 3 is kept and strips 3 to 6 are visible.
    GetMixerLayout().optionsB |= kLayoutTracksSingle;
    window.root.firstVisibleStrip = 3;
    NSMLayoutStrips(&window, 0, 0);
    EXPECT_EQ(window.root.firstVisibleStrip, 3);
    EXPECT_TRUE(strips[6].state & kStateVisible);
    EXPECT_FALSE(strips[7].state & kStateVisible);
    NSMFreeControl(area); // while the strips it holds are alive
}

// The rows stand at 0, 20 and 60. Hiding the middle one returns the height change, -40, and moves
// the row below from 60 to 20. The hidden control keeps its own top, which is what lets it
// reappear in the right place.
TEST_F(Placement, HidingARowMovesTheRowsBelowUpAndShowingItBringsThemBack)
{
    MixerLayout& layout = GetMixerLayout();
    layout.rowOrderCount = 3;
    layout.rowOrder[0] = 7; // input
    layout.rowOrder[1] = 1; // aux
    layout.rowOrder[2] = 3; // main
    layout.rowHeights[7] = 20;
    layout.rowHeights[1] = 40;
    layout.rowHeights[3] = 200;
    NSMControl* input = Row(&window, 7, 0);
    NSMControl* aux = Row(&window, 1, 20);
    NSMControl* main = Row(&window, 3, 60);
    EXPECT_EQ(NSMShowRow(&window, 1, kRowHide | kRowSetHideBit), -40);
    EXPECT_EQ(main->top, 20);
    EXPECT_EQ(aux->top, 20);
    EXPECT_FALSE(aux->state & kStateVisible);
    EXPECT_EQ(input->top, 0);
    EXPECT_TRUE(window.root.viewBits & 0x2);
    // Without kRowHide the same call shows the row. The other flag makes it update the hide bit in
    // viewBits too, here clearing 0x2, the bit of row 1.
    EXPECT_EQ(NSMShowRow(&window, 1, kRowSetHideBit), 40);
    EXPECT_EQ(main->top, 60);
    EXPECT_TRUE(aux->state & kStateVisible);
    EXPECT_FALSE(window.root.viewBits & 0x2);
}

// Rows 6 and 9 have no height of their own, so the controls of row 6 share the space of row 2 and
// have to vanish with it. Both remaining rows still move up by the 100 that row 2 gave.
TEST_F(Placement, AnFxRowWithoutEqAndFx2HeightsCarriesItsVisibilityToTheEqRow)
{
    MixerLayout& layout = GetMixerLayout();
    layout.rowOrderCount = 3;
    layout.rowOrder[0] = 2;
    layout.rowOrder[1] = 6;
    layout.rowOrder[2] = 3;
    layout.rowHeights[2] = 100;
    layout.rowHeights[6] = 0;
    layout.rowHeights[9] = 0;
    NSMControl* eq = Row(&window, 6, 100);
    NSMControl* main = Row(&window, 3, 100);
    EXPECT_EQ(NSMShowRow(&window, 2, kRowHide), -100);
    EXPECT_FALSE(eq->state & kStateVisible);
    EXPECT_EQ(eq->top, 0);
    EXPECT_EQ(main->top, 0);
}

TEST_F(Placement, CollapsedRowsHideTheirControlsAndThePseudoRowsFollow)
{
    NSMControl* aux = Row(&window, 1, 0);
    NSMControl* fx = Row(&window, 2, 0);
    NSMControl* pseudo13 = Row(&window, 13, 0);
    NSMControl* pseudo10 = Row(&window, 10, 0);
    // The bits are written directly, so this tests applying stored bits to the controls, with no
    // row being moved. Row 13 is hidden as soon as row 1 is, while row 10 stays until row 2 is
    // hidden as well.
    window.root.viewBits = 0x2; // aux collapsed
    NSMApplyRowVisibility(&window, -1);
    EXPECT_FALSE(aux->state & kStateVisible);
    EXPECT_TRUE(fx->state & kStateVisible);
    EXPECT_FALSE(pseudo13->state & kStateVisible);
    EXPECT_TRUE(pseudo10->state & kStateVisible);
    window.root.viewBits = 0x2 | 0x4;
    NSMApplyRowVisibility(&window, -1);
    EXPECT_FALSE(fx->state & kStateVisible);
    EXPECT_FALSE(pseudo10->state & kStateVisible);
}

TEST_F(Placement, GrowingTheStripsMovesTheScrollbarAndHeightensTheSections)
{
    NSMControl* area = NSMCreateControl(&window, kControlStripArea, 0, 0, 400, 400);
    NSMSetControlId(area, kStripAreaId, kNoTrack, 0);
    // On the stack like the strips above, so the area that holds it is freed at the end of the
    // test.
    NSMControl strip{};
    NSMInitControl(&strip, kControlTrackStrip, 0, 0, 66, 400);
    NSMAddTrackStrip(area, &strip);
    NSMControl* master = NSMCreateControl(&window, kControlSectionGroup, 400, 0, 107, 435);
    NSMSetControlId(master, kMasterSection, kNoTrack, 0);
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 410, 111, 12);
    NSMSetControlId(scrollbar, kStripScrollbar, kNoTrack, 0);
    NSMControl* right = NSMCreateControl(&window, kControlButton, 111, 410, 12, 12);
    NSMSetControlId(right, kScrollRightButton, kNoTrack, 0);
    // Given a starting value because the call below adds its change to it: 435 - 40 = 395.
    window.root.layoutHeight = 435;
    // A negative amount shrinks. The strip area, its strip and the master section lose 40 in
    // height, while the scroll bar keeps its size and moves up from 410 to 370.
    NSMGrowStripHeight(&window, -40);
    EXPECT_EQ(area->height, 360);
    EXPECT_EQ(strip.bottom, 360);
    EXPECT_EQ(scrollbar->top, 370);
    EXPECT_EQ(master->height, 395);
    EXPECT_EQ(window.root.layoutHeight, 395);
    // The bar grows by 66 to 177, and the right button moves by the same amount so that it still
    // touches the bar's end. The 0 after the width hides both.
    NSMResizeScrollbar(&window, 66, 0, 0);
    EXPECT_EQ(scrollbar->width, 177);
    EXPECT_FALSE(scrollbar->state & kStateVisible);
    EXPECT_EQ(right->left, 177);
    EXPECT_FALSE(right->state & kStateVisible);
    window.root.layoutWidth = 635;
    // Moves the section to the right of the strips and widens the layout by the same 66, so that
    // 635 becomes 701.
    NSMShiftTailSections(&window, 66);
    EXPECT_EQ(master->left, 466);
    EXPECT_EQ(window.root.layoutWidth, 701);
    NSMFreeControl(area); // while the strip it holds is alive
}

} // namespace
