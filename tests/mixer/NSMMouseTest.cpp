// Mouse scripts on a control tree: fader drags coarse and fine, knob double
// clicks and step corners, buttons released inside and outside, selection
// mode, link-group assignment, repeats and the scroll bar.
#include "MixerSkinFixture.h"

#include "mixer/MixerWorkArea.h"
#include "mixer/NSMMouse.h"
#include "mixer/NSMValue.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <vector>

namespace {

std::vector<float> g_released;

int RecordRelease(NSMControl*, void*, int32_t, int32_t, float value)
{
    g_released.push_back(value);
    return 1;
}

class MouseScripts : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        g_released.clear();
        NSMRepeatRequest() = 0;
        NSMLibraryFlags() = 0;
        NSMInitControl(&window, kControlWindow, 0, 0, 600, 400);
    }
    void TearDown() override
    {
        NSMFreeControl(&window);
        MixerSkinFixture::TearDown();
    }
    int Send(int x, int y, UINT message, UINT keys = 0) { return NSMMouseMessage(&window, x, y, message, keys); }
    NSMControl window{};
};

TEST_F(MouseScripts, AFaderDraggedFiftyUnitsFromPointTwoGivesPointSevenAndFinerFarAway)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    fader->fader.values.value = 0.2;
    fader->onRelease = RecordRelease;
    // The thumb spans 130..169 at 0.2.
    ASSERT_EQ(Send(110, 150, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(window.root.captured, fader);
    Send(110, 100, WM_MOUSEMOVE);
    EXPECT_NEAR(fader->fader.values.value, 0.7, 1e-9);
    Send(180, 100, WM_MOUSEMOVE); // 60 units beside the fader
    EXPECT_NEAR(fader->fader.values.value, 0.7, 1e-9);
    Send(180, 90, WM_MOUSEMOVE);
    EXPECT_NEAR(fader->fader.values.value, 0.75, 1e-9);
    Send(180, 90, WM_LBUTTONUP);
    EXPECT_EQ(window.root.captured, nullptr);
    EXPECT_FALSE(fader->state & kStateCaptured);
    EXPECT_TRUE(fader->state & kStateJustReleased);
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_NEAR(g_released[0], 0.75, 1e-6);
}

TEST_F(MouseScripts, AFaderDraggedPastItsTopTurnsBackAtOnce)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    fader->fader.values.value = 0.5;
    Send(110, 110, WM_LBUTTONDOWN); // thumb 100..139
    Send(110, 20, WM_MOUSEMOVE);
    EXPECT_EQ(fader->fader.values.value, 1.0);
    // Re-anchored at the top: 10 units down from its middle (69) is 0.9.
    Send(110, 79, WM_MOUSEMOVE);
    EXPECT_NEAR(fader->fader.values.value, 0.9, 1e-9);
}

TEST_F(MouseScripts, PressingBesideTheThumbStepsAndAsksForRepeats)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    fader->fader.values.value = 0.5; // thumb 100..139
    Send(110, 160, WM_LBUTTONDOWN);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.49);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatStepDown);
    EXPECT_EQ(window.root.captured, nullptr);
    Send(110, 60, WM_LBUTTONDOWN, kKeyShift);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.491);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatStepUp);
    NSMMouseMessage(fader, 110, 60, kRepeatStepUp, 0);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.501);
    EXPECT_TRUE(fader->state & kStateChangedInPress);
}

TEST_F(MouseScripts, AKnobDoubleClickTogglesBetweenDefaultAndSavedValue)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 200, 100, 32, 32);
    knob->fader.values.savedValue = 0.3;
    Send(215, 116, WM_LBUTTONDBLCLK);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.3);
    Send(215, 116, WM_LBUTTONDBLCLK);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.0);
    EXPECT_DOUBLE_EQ(knob->fader.values.savedValue, 0.3);
}

// A double click beside a fader's thumb, like a click there, steps it; on
// the thumb it toggles to the default.
TEST_F(MouseScripts, AFaderDoubleClickedBesideItsThumbStepsAndOnItTogglesToTheDefault)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    fader->fader.values.value = 0.5; // the thumb from 100 to 139
    EXPECT_EQ(Send(110, 180, WM_LBUTTONDBLCLK), 1);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.49);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatStepDown);
    EXPECT_EQ(window.root.current, fader);
    Send(110, 120, WM_LBUTTONDBLCLK);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 1.0);
    EXPECT_DOUBLE_EQ(fader->fader.values.savedValue, 0.49);
}

TEST_F(MouseScripts, AKnobCornerStepsAndItsCentreStartsAnAngleDrag)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 200, 100, 32, 32);
    knob->fader.values.value = 0.5;
    Send(205, 100, WM_LBUTTONDOWN); // 5 units from the top-left corner
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.49);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatStepDown);
    Send(231, 131, WM_LBUTTONDOWN);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.5);
    // From the centre: the first move is the placed cursor's and is ignored.
    Send(215, 116, WM_LBUTTONDOWN);
    EXPECT_EQ(window.root.captured, knob);
    Send(230, 116, WM_MOUSEMOVE);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.5);
    Send(230, 116, WM_MOUSEMOVE); // straight right: 90 degrees
    EXPECT_NEAR(knob->fader.values.value, 0.8, 1e-9);
    Send(200, 131, WM_MOUSEMOVE); // lower left lies beyond the gap: ignored
    EXPECT_NEAR(knob->fader.values.value, 0.8, 1e-9);
}

// A knob turned by relative motion also gets the pointer put on its tip at
// the press; its first move counts from there, not from the press.
TEST_F(MouseScripts, ARelativeKnobCountsItsFirstMoveFromThePointerTip)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 200, 100, 32, 32);
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    knob->fader.values.boxBits &= ~kBoxKnobFollowsAngle;
    // Without a window on screen the pointer stays: the drag counts from the press.
    knob->fader.values.value = 0.5;
    Send(215, 116, WM_LBUTTONDOWN);
    Send(225, 116, WM_MOUSEMOVE);
    EXPECT_NEAR(knob->fader.values.value, 0.55, 1e-9);
    Send(225, 116, WM_LBUTTONUP);

    HWND shown = CreateWindowEx(0, "Static", "mixer", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(shown, nullptr);
    window.root.window = shown;
    // A fader's press leaves the pointer where it is.
    SetCursorPos(300, 300);
    fader->fader.values.value = 0.5;
    Send(110, 100, WM_LBUTTONDOWN);
    Send(110, 100, WM_LBUTTONUP);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 300);
    EXPECT_EQ(cursor.y, 300);

    knob->fader.values.value = 0.5; // the pointer straight up: its tip at (215, 109)
    Send(215, 116, WM_LBUTTONDOWN);
    POINT tip{215, 109};
    ClientToScreen(shown, &tip);
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, tip.x);
    EXPECT_EQ(cursor.y, tip.y);
    Send(225, 109, WM_MOUSEMOVE);
    EXPECT_NEAR(knob->fader.values.value, 0.55, 1e-9);
    Send(225, 99, WM_MOUSEMOVE); // up by 10
    EXPECT_NEAR(knob->fader.values.value, 0.60, 1e-9);
    Send(225, 99, WM_LBUTTONUP);
    window.root.window = nullptr;
    DestroyWindow(shown);
}

struct AngleCase {
    int dx, dy;
    bool fullTurn;
    double value;
};

TEST(KnobAngles, PositionsMapOntoThreeHundredDegreesOrAFullTurn)
{
    const AngleCase cases[] = {
        {0, 0, false, 0.5}, {0, -5, false, 0.5}, {5, 0, false, 0.8}, {-5, 0, false, 0.2},
        {0, 5, false, 1.1}, {5, 0, true, 0.75},  {0, 5, true, 1.0},  {-5, -5, false, 0.35},
    };
    for (const AngleCase& c : cases)
        EXPECT_NEAR(NSMKnobAngleToValue(c.dx, c.dy, c.fullTurn), c.value, 1e-9) << c.dx << "," << c.dy;
}

TEST_F(MouseScripts, AButtonReleasedOutsideKeepsItsStateAndInsideToggles)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 10, 10, 30, 20);
    button->onRelease = RecordRelease;
    Send(20, 20, WM_LBUTTONDOWN);
    EXPECT_EQ(button->stateValue, 1); // the pressed look
    Send(100, 100, WM_MOUSEMOVE);
    Send(100, 100, WM_LBUTTONUP);
    EXPECT_EQ(button->stateValue, 0);
    EXPECT_EQ(window.root.captured, nullptr);
    Send(20, 20, WM_LBUTTONDOWN);
    Send(20, 20, WM_LBUTTONUP);
    EXPECT_EQ(button->stateValue, 1);
    Send(20, 20, WM_LBUTTONDOWN);
    Send(21, 21, WM_LBUTTONUP);
    EXPECT_EQ(button->stateValue, 0);
    EXPECT_EQ(g_released, (std::vector<float>{0, 1, 0}));
}

TEST_F(MouseScripts, AButtonSwitchingOnPressHonoursItsRefusalsAndMomentaryReturns)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 10, 10, 30, 20);
    button->button.behaviour = kButtonRepeat;
    Send(20, 20, WM_LBUTTONDOWN);
    EXPECT_EQ(button->stateValue, 1);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatButton);
    Send(20, 20, WM_LBUTTONUP);
    button->button.behaviour = kButtonCannotSwitchOff;
    Send(20, 20, WM_LBUTTONDOWN);
    EXPECT_EQ(button->stateValue, 1);
    Send(20, 20, WM_LBUTTONUP);
    button->button.behaviour = kButtonMomentary;
    button->stateValue = 0;
    Send(20, 20, WM_LBUTTONDOWN);
    EXPECT_EQ(button->stateValue, 1);
    Send(20, 20, WM_LBUTTONUP);
    EXPECT_EQ(button->stateValue, 0);
}

TEST_F(MouseScripts, APressSlidesFromButtonToButtonOfTheSameKind)
{
    NSMControl* first = NSMCreateControl(&window, kControlButton, 10, 10, 20, 20);
    NSMControl* second = NSMCreateControl(&window, kControlButton, 30, 10, 20, 20);
    NSMControl* other = NSMCreateControl(&window, kControlButton, 50, 10, 20, 20);
    NSMSetControlId(first, 301, 0, 0);
    NSMSetControlId(second, 301, 1, 0);
    NSMSetControlId(other, 302, 2, 0);
    window.root.viewBits |= kViewSlideButtons;
    Send(15, 15, WM_LBUTTONDOWN);
    Send(35, 15, WM_MOUSEMOVE);
    EXPECT_EQ(first->stateValue, 1); // released on itself: switched
    EXPECT_EQ(window.root.captured, second);
    Send(55, 15, WM_MOUSEMOVE); // a button of another kind takes no press
    EXPECT_EQ(window.root.captured, second);
    Send(35, 15, WM_LBUTTONUP);
    EXPECT_EQ(second->stateValue, 1);
    EXPECT_EQ(other->stateValue, 0);
    // Without the slide bit a move while a button is held goes nowhere.
    window.root.viewBits &= ~kViewSlideButtons;
    Send(15, 15, WM_LBUTTONDOWN);
    NSMControl* hovered = window.root.hover;
    Send(35, 15, WM_MOUSEMOVE);
    EXPECT_EQ(window.root.captured, first);
    EXPECT_EQ(window.root.hover, hovered);
}

TEST_F(MouseScripts, AValueBoxDragsInBoxStepsAndAClickStepsDown)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 200, 100, 32, 32);
    NSMSetValueBox(knob, 0, 40, 30, 0xFFFFFF); // the box at 200..230, 140..154
    knob->fader.values.value = 0.5;
    Send(210, 145, WM_LBUTTONDOWN);
    EXPECT_TRUE(window.root.viewBits & kViewBoxDrag);
    EXPECT_EQ(window.root.captured, knob);
    EXPECT_EQ(NSMRepeatRequest(), kRepeatStepDown);
    Send(210, 125, WM_MOUSEMOVE); // 20 units up: two steps of 0.1
    EXPECT_NEAR(knob->fader.values.value, 0.7, 1e-9);
    EXPECT_TRUE(knob->state & kStateChangedInPress);
    Send(210, 125, WM_LBUTTONUP);
    EXPECT_EQ(window.root.captured, nullptr);
    EXPECT_NEAR(knob->fader.values.value, 0.7, 1e-9);
    // A click without a drag steps down by the control's step.
    Send(210, 145, WM_LBUTTONDOWN);
    Send(210, 145, WM_LBUTTONUP);
    EXPECT_NEAR(knob->fader.values.value, 0.69, 1e-9);
}

TEST_F(MouseScripts, InSelectionModeAClickSelectsAFaderWithoutChangingIt)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    fader->fader.values.value = 0.5;
    window.root.viewBits |= kViewSelectionMode;
    Send(110, 160, WM_LBUTTONDOWN);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.5);
    EXPECT_TRUE(fader->style & kStyleSelected);
    EXPECT_EQ(window.root.current, fader);
    // A click on empty space clears the selection.
    Send(500, 300, WM_LBUTTONDOWN);
    EXPECT_FALSE(fader->style & kStyleSelected);
    EXPECT_EQ(window.root.current, nullptr);
}

// The drag bar carries the window with the pointer as long as ten units of
// it stay inside the work area less its 15-unit margin; one unit further
// and the window stays where it was.
TEST_F(MouseScripts, TheDragBarMovesTheWindowWhileTenUnitsStayInside)
{
    HWND shown = CreateWindowEx(0, "Static", "mixer", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(shown, nullptr);
    window.root.window = shown;
    NSMCreateControl(&window, kControlDragBar, 0, 0, 300, 20);
    auto leftEdge = [&] {
        RECT rect{};
        GetWindowRect(shown, &rect);
        return rect.left;
    };
    RECT area{};
    GetMixerWorkArea(&area);
    SetCursorPos(110, 105);
    Send(10, 5, WM_LBUTTONDOWN);
    // The pointer keeps its offset of 10 from the window's left edge.
    SetCursorPos(area.right - 25 + 10, 105);
    Send(10, 5, WM_MOUSEMOVE);
    EXPECT_EQ(leftEdge(), area.right - 25);
    SetCursorPos(area.right - 24 + 10, 105);
    Send(10, 5, WM_MOUSEMOVE);
    EXPECT_EQ(leftEdge(), area.right - 25);
    Send(10, 5, WM_LBUTTONUP);
    EXPECT_EQ(window.root.captured, nullptr);
    window.root.window = nullptr;
    DestroyWindow(shown);
}

// A scaled window hands a click to a control lying beyond its own
// rectangle; an unscaled one keeps to its rectangle.
TEST_F(MouseScripts, AScaledWindowTakesPointsBeyondItsRectangle)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 620, 50, 20, 139);
    fader->fader.values.value = 0.5;
    window.root.viewBits |= kViewSelectionMode;
    window.root.zoomMode = 0;
    EXPECT_EQ(Send(630, 100, WM_LBUTTONDOWN), 0);
    EXPECT_FALSE(fader->style & kStyleSelected);
    window.root.zoomMode = 3;
    EXPECT_EQ(Send(630, 100, WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(fader->style & kStyleSelected);
}

// In selection mode the pointer passing over the drag bar leaves the
// selection alone; a click on the bar selects it.
TEST_F(MouseScripts, InSelectionModeOnlyAClickSelectsTheDragBar)
{
    NSMControl* bar = NSMCreateControl(&window, kControlDragBar, 0, 0, 600, 20);
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    window.root.viewBits |= kViewSelectionMode;
    Send(110, 160, WM_LBUTTONDOWN);
    ASSERT_TRUE(fader->style & kStyleSelected);
    Send(300, 10, WM_MOUSEMOVE);
    EXPECT_TRUE(fader->style & kStyleSelected);
    EXPECT_EQ(window.root.current, fader);
    Send(300, 10, WM_LBUTTONDOWN);
    EXPECT_TRUE(bar->style & kStyleSelected);
    EXPECT_FALSE(fader->style & kStyleSelected);
    EXPECT_EQ(window.root.current, bar);
}

TEST_F(MouseScripts, AssigningALinkGroupTogglesMembershipAndShiftJoinsInverted)
{
    NSMControl* first = NSMCreateControl(&window, kControlFader, 100, 50, 20, 139);
    NSMControl* second = NSMCreateControl(&window, kControlFader, 130, 50, 20, 139);
    window.root.assigningLinkGroup = 12;
    Send(110, 100, WM_LBUTTONDOWN);
    Send(140, 100, WM_LBUTTONDOWN, kKeyShift);
    EXPECT_EQ(first->linkGroup, 12);
    EXPECT_EQ(first->linkFlags, 0u);
    EXPECT_EQ(second->linkFlags, kLinkInverted);
    Send(110, 100, WM_LBUTTONDOWN);
    EXPECT_EQ(first->linkGroup, 0);
    EXPECT_EQ(window.root.captured, nullptr);
}

TEST_F(MouseScripts, CtrlClicksGrowTheSelectionAndShiftSelectsARange)
{
    NSMControl* faders[4];
    for (int track = 0; track < 4; ++track) {
        faders[track] = NSMCreateControl(&window, kControlFader, 100 + 30 * track, 50, 20, 139);
        NSMSetControlId(faders[track], 200, track, 0);
        faders[track]->fader.values.value = 0.5; // thumb 100..139
    }
    Send(110, 110, WM_LBUTTONDOWN);
    Send(110, 110, WM_LBUTTONUP);
    Send(170, 110, WM_LBUTTONDOWN, kKeyControl);
    EXPECT_EQ(window.root.selectedCount, 2);
    Send(170, 110, WM_LBUTTONDOWN, kKeyControl); // the current one: deselected
    EXPECT_EQ(window.root.selectedCount, 1);
    EXPECT_EQ(window.root.current, nullptr);
    Send(110, 110, WM_LBUTTONDOWN);
    Send(110, 110, WM_LBUTTONUP);
    Send(200, 110, WM_LBUTTONDOWN, kKeyShift);
    EXPECT_EQ(window.root.selectedCount, 4);
    Send(200, 110, WM_LBUTTONUP);
    // Dragging one of the selection moves them all.
    Send(110, 110, WM_LBUTTONDOWN);
    Send(110, 100, WM_MOUSEMOVE);
    for (NSMControl* fader : faders)
        EXPECT_NEAR(fader->fader.values.value, 0.6, 1e-9);
}

TEST_F(MouseScripts, TheScrollbarPagesBesideItsThumbAndDragsOnIt)
{
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 380, 200, 12);
    scrollbar->scrollbar.thumbStart = 50;
    scrollbar->scrollbar.thumbEnd = 100;
    window.root.stripCount = 16;
    window.root.firstVisibleStrip = 4;
    Send(20, 385, WM_LBUTTONDOWN);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollPageBack);
    Send(150, 385, WM_LBUTTONDOWN);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollPageForward);
    Send(60, 385, WM_LBUTTONDOWN);
    EXPECT_EQ(window.root.captured, scrollbar);
    Send(110, 385, WM_MOUSEMOVE);
    EXPECT_EQ(scrollbar->scrollbar.code, 0);
    EXPECT_DOUBLE_EQ(scrollbar->scrollbar.position, 0.25 + 0.25);
    Send(110, 385, WM_LBUTTONUP);
    EXPECT_EQ(window.root.captured, nullptr);
}

} // namespace
