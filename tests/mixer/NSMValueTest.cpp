// Control values: link groups and selections moving together relative to
// their reference values, inversion, clamping, Alt, buttons and scroll bars.
#include "MixerSkinFixture.h"

#include "mixer/NSMValue.h"

#include "platform/user/Input.h"

#include <vector>

namespace {

// Shared by the tests of this file through RecordValue, and emptied in SetUp so that counts start
// at zero.
std::vector<float> g_values;

int RecordValue(NSMControl*, void*, int32_t, int32_t, float value)
{
    g_values.push_back(value);
    return 1;
}

class ControlValues : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        g_values.clear();
        NSMInitControl(&window, kControlWindow, 0, 0, 400, 300);
    }
    void TearDown() override
    {
        // Injected keys are not part of the fixture object, so Alt and Shift are let go here even
        // when a test ends while holding one.
        InjectKey(VK_MENU, false);
        InjectKey(VK_SHIFT, false);
        NSMFreeControl(&window);
        MixerSkinFixture::TearDown();
    }
    // The start value is stored directly, before the callback is attached, so making a fader adds
    // nothing to g_values. Group 0 leaves it unlinked.
    NSMControl* Fader(double value, int32_t group = 0, uint32_t linkFlags = 0)
    {
        NSMControl* fader = NSMCreateControl(&window, kControlFader, 0, 0, 20, 139);
        fader->fader.values.value = value;
        fader->onValue = RecordValue;
        NSMSetLinkGroup(fader, group, linkFlags);
        return fader;
    }
    // A drag of the control to the value, as the mouse reports it.
    static void Drag(NSMControl* fader, double value)
    {
        // The new value is in place before the notification, so the members' movement has to come
        // from a remembered reference value and not from the control's current one.
        fader->fader.values.value = value;
        NSMNotifyChange(fader, kNotifyValue | kNotifyPropagate);
    }
    NSMControl window{};
};

double ValueOf(const NSMControl* fader) { return fader->fader.values.value; }

TEST_F(ControlValues, ALinkGroupMovesByTheSameDeltaAndAnInvertedMemberTheOtherWay)
{
    NSMControl* first = Fader(0.3, 5);
    NSMControl* second = Fader(0.6, 5);
    NSMControl* inverted = Fader(0.6, 5, kLinkInverted);
    NSMControl* outside = Fader(0.6, 6);
    Drag(first, 0.5);
    // The source went from 0.3 to 0.5, a delta of 0.2: the plain member goes 0.6 to 0.8, the
    // inverted one 0.6 to 0.4.
    EXPECT_DOUBLE_EQ(ValueOf(second), 0.8);
    EXPECT_DOUBLE_EQ(ValueOf(inverted), 0.4);
    EXPECT_DOUBLE_EQ(ValueOf(outside), 0.6);
    // The source's callback and one per member.
    EXPECT_EQ(g_values.size(), 3u);
}

TEST_F(ControlValues, AMemberClampsAtOneAndFollowsAgainOnTheWayBack)
{
    NSMControl* first = Fader(0.3, 7);
    NSMControl* second = Fader(0.9, 7);
    Drag(first, 0.5);
    // 0.9 plus 0.2 would be 1.1, so the member stops at the top.
    EXPECT_DOUBLE_EQ(ValueOf(second), 1.0);
    Drag(first, 0.35);
    // The delta is taken from the reference values, 0.9 + (0.35 - 0.3) = 0.95. Counting back from
    // the clamped 1.0 would give 0.85 and lose the offset between the two.
    EXPECT_DOUBLE_EQ(ValueOf(second), 0.95);
}

TEST_F(ControlValues, SelectedControlsMoveTogetherWithoutALinkGroup)
{
    NSMControl* faders[3] = {Fader(0.1), Fader(0.2), Fader(0.4)};
    NSMControl* unselected = Fader(0.5);
    for (NSMControl* fader : faders)
        NSMSetSelected(fader, true);
    EXPECT_EQ(window.root.selectedCount, 3);
    Drag(faders[0], 0.3);
    // All three are in group 0, so the selection alone carries the delta of 0.2 over to them.
    EXPECT_DOUBLE_EQ(ValueOf(faders[1]), 0.4);
    EXPECT_DOUBLE_EQ(ValueOf(faders[2]), 0.6);
    EXPECT_DOUBLE_EQ(ValueOf(unselected), 0.5);
    NSMSetSelected(faders[1], false);
    EXPECT_EQ(window.root.selectedCount, 2);
    EXPECT_FALSE(faders[1]->style & kStyleSelected);
}

TEST_F(ControlValues, AltMovesALinkedFaderAloneAndTheGroupKeepsTheNewOffset)
{
    NSMControl* first = Fader(0.3, 5);
    NSMControl* second = Fader(0.6, 5);
    InjectKey(VK_MENU, true);
    Drag(first, 0.5);
    EXPECT_DOUBLE_EQ(ValueOf(second), 0.6);
    InjectKey(VK_MENU, false);
    Drag(first, 0.6);
    // The step from 0.5 to 0.6 adds 0.1 to the second fader's 0.6. With the offset from before the
    // Alt drag it would have landed on 0.9.
    EXPECT_DOUBLE_EQ(ValueOf(second), 0.7);
}

TEST_F(ControlValues, FaderValuesAreClampedAndANegativeOneKeepsTheOldValue)
{
    NSMControl* fader = Fader(0.4);
    NSMSetValue(fader, 1.7, kNotifyValue);
    EXPECT_EQ(ValueOf(fader), 1.0);
    NSMSetValue(fader, -0.2, kNotifyValue);
    EXPECT_EQ(ValueOf(fader), 1.0);
    // For a step the value argument is ignored: 0.0 is passed, yet the fader stays at its upper
    // limit.
    NSMSetValue(fader, 0.0, kNotifyStepUp | kNotifyFine);
    EXPECT_DOUBLE_EQ(ValueOf(fader), 1.0);
    NSMSetValue(fader, 0.0, kNotifyStepDown);
    EXPECT_DOUBLE_EQ(ValueOf(fader), 0.99);
    NSMSetValue(fader, 0.0, kNotifyStepDown | kNotifyFine | kNotifyValueText);
    // A plain step is 0.01 and a fine one 0.001, so 0.99 goes to 0.989, which the two-decimal text
    // still shows as 0.99.
    EXPECT_DOUBLE_EQ(ValueOf(fader), 0.989);
    EXPECT_STREQ(fader->fader.values.valueText, "0.99");
    // Two of the five calls carry kNotifyValue, so the refused -0.2 is reported too, while the
    // steps are silent.
    EXPECT_EQ(g_values.size(), 2u);
}

struct ButtonCase {
    int32_t state;
    double value;
    uint32_t flags;
    int32_t expected;
};

TEST_F(ControlValues, ButtonValuesSetStatesAndAValueBelowMinusHalfToggles)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 10, 10);
    // A value of -1.0 flips the state unless one of the flags tried here holds it back. Other
    // values become a state, with an exact half going down: 0.6 gives 1, 0.5 gives 0 and 1.5 gives
    // 1.
    const ButtonCase cases[] = {
        {0, -1.0, 0, 1},    {1, -1.0, 0, 0}, {0, -1.0, kNotifyRelease, 0},
        {0, -1.0, 0x20, 0}, {0, 0.6, 0, 1},  {1, 0.5, 0, 0},
        {0, 3.0, 0, 3},     {0, 1.5, 0, 1},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.value << " " << c.flags);
        button->stateValue = c.state;
        NSMSetValue(button, c.value, c.flags);
        EXPECT_EQ(button->stateValue, c.expected);
    }
    button->button.behaviour |= kButtonMomentary;
    button->stateValue = 0;
    NSMSetValue(button, -1.0, 0);
    // A momentary button does not latch, so the value that flipped the ordinary button leaves it
    // at 0.
    EXPECT_EQ(button->stateValue, 0);
}

TEST_F(ControlValues, ALinkedButtonPassesItsStateAndAnInvertedMemberTakesTheOpposite)
{
    NSMControl* buttons[3];
    for (NSMControl*& button : buttons)
        button = NSMCreateControl(&window, kControlButton, 0, 0, 10, 10);
    NSMSetLinkGroup(buttons[0], 9, 0);
    NSMSetLinkGroup(buttons[1], 9, 0);
    NSMSetLinkGroup(buttons[2], 9, kLinkInverted);
    NSMSetValue(buttons[0], 1.0, kNotifyPropagate);
    EXPECT_EQ(buttons[1]->stateValue, 1);
    EXPECT_EQ(buttons[2]->stateValue, 0);
    InjectKey(VK_SHIFT, true);
    NSMSetValue(buttons[0], 0.0, kNotifyPropagate);
    // With Shift held the source changes alone; without it this member would have followed to 0.
    EXPECT_EQ(buttons[1]->stateValue, 1);
}

TEST_F(ControlValues, AScrollbarSteppedReportsItsPageOrLineCode)
{
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 0, 111, 12);
    scrollbar->onValue = RecordValue;
    NSMSetValue(scrollbar, 0, 0x213);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollPageBack);
    NSMSetValue(scrollbar, 0, 0x613);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollLineBack);
    NSMSetValue(scrollbar, 0, 0x113);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollPageForward);
    NSMSetValue(scrollbar, 0, 0x513);
    EXPECT_EQ(scrollbar->scrollbar.code, kScrollLineForward);
    // The codes arrive in the order of the calls: page back, line back, page forward, line
    // forward.
    EXPECT_EQ(g_values, (std::vector<float>{16, 18, 17, 19}));
}

// A linear scale with 0 at -90 dB and 1 at 10 dB, so 1 dB is 0.01 of the fader's range.
// FromDecibels is its exact inverse.
double ToDecibels(NSMControl*, float value, int) { return value * 100.0 - 90.0; }
double FromDecibels(NSMControl*, float decibels, int) { return (decibels + 90.0) / 100.0; }

TEST_F(ControlValues, DisplayStepsAreTakenInDisplayUnits)
{
    NSMControl* fader = Fader(0.5);
    fader->fader.values.toDisplay = ToDecibels;
    fader->fader.values.fromDisplay = FromDecibels;
    // 0.5 is -40 dB; a step of 0.1 dB gives -39.9, which is 0.501. The coarse step below takes a
    // whole dB, to -41 and 0.49.
    EXPECT_NEAR(NSMStepValue(fader, kNotifyDisplayStep | kNotifyStepUp), 0.501, 1e-6);
    EXPECT_NEAR(NSMStepValue(fader, kNotifyDisplayStep | kNotifyStepDown | kNotifyCoarse), 0.49, 1e-6);
    fader->fader.values.boxStep = 2.0;
    fader->fader.values.displayValue = -30.0;
    // Here the step starts from the stored display value and uses the box step: -30 plus 2 is -28
    // dB, which is 0.62. The fader's own 0.5 plays no part.
    EXPECT_NEAR(NSMStepValue(fader, kNotifyDisplayStep | kNotifyStepUp | kNotifyDisplayValue), 0.62, 1e-6);
    EXPECT_EQ(fader->fader.values.displayValue, -28.0);
    // NSMStepValue returns the result without storing it, so the fader is still at 0.5 and a plain
    // step gives 0.51.
    EXPECT_DOUBLE_EQ(NSMStepValue(fader, kNotifyStepUp), 0.51);
}

// The project sets its controls by id: the value as it stands, not relative
// to a link group, and no member follows.
TEST_F(ControlValues, TheProjectSetsAControlByIdAloneAndAsGiven)
{
    NSMControl* first = Fader(0.3, 5);
    NSMControl* second = Fader(0.6, 5);
    NSMSetControlId(first, 200, 0, 0);
    NSMSetControlId(second, 200, 1, 0);
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 10, 10);
    NSMSetControlId(button, 310, kNoTrack, 0);
    // Set by hand so that the call below can be seen to clear it.
    button->state |= kStateJustReleased;
    EXPECT_EQ(NSMSetWindowValueById(&window, 200, 1, -1, 0.2, 0), 1);
    EXPECT_DOUBLE_EQ(ValueOf(second), 0.2);
    EXPECT_DOUBLE_EQ(ValueOf(first), 0.3);
    EXPECT_EQ(NSMSetWindowValueById(&window, 200, 2, -1, 0.2, 0), 0); // no such track
    EXPECT_EQ(NSMSetWindowValueById(&window, 310, -1, -1, 1.0, 0), 1);
    EXPECT_EQ(button->stateValue, 1);
    EXPECT_FALSE(button->state & kStateJustReleased);
    EXPECT_TRUE(g_values.empty()) << "no callback without the value flag";
}

TEST_F(ControlValues, ARangeIsSelectedByIdTrackAndSubIndex)
{
    NSMControl* faders[4];
    for (int track = 0; track < 4; ++track) {
        faders[track] = Fader(0.5);
        // Gives the pairs of track and sub-index (0,0), (1,1), (2,0) and (3,1).
        NSMSetControlId(faders[track], 200, track, track % 2);
    }
    // Tracks from 1 with no upper end, sub-index 0 alone: tracks 1 and 3 drop out by their
    // sub-index, track 0 by the range.
    NSMSelectByGroup(&window, 200, kSelectIdRange, 1, -1, 0, 0);
    EXPECT_EQ(window.root.selectedCount, 1); // track 2, sub-index 0
    EXPECT_TRUE(faders[2]->style & kStyleSelected);
    NSMSelectByGroup(&window, 200, kSelectIdRange, 0, 1, 0, -1);
    // Tracks 0 and 1 with any sub-index join track 2, as a range adds to what is already selected.
    EXPECT_EQ(window.root.selectedCount, 3);
    NSMSelectByGroup(&window, 0, kDeselectGroup, 0, 0, 0, 0);
    EXPECT_EQ(window.root.selectedCount, 0);
}

} // namespace
