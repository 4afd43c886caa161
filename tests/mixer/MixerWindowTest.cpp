// The mixer window with a test host: painted through its procedure, its own
// double clicks, auto-repeat on the steppable clock, the wheel, keys, and
// staying on the screen.
#include "MixerSkinFixture.h"
#include "RecordingToolTip.h"
#include "ToneArrangement.h"

#include "mixer/MixerInfoText.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerState.h"
#include "mixer/MixerWindow.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/MixerWorkArea.h"
#include "mixer/NSMMouse.h"
#include "tests/support/WindowScreenshot.h"

#include "core/ResourceString.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

namespace {

// These tests send messages to a real mixer window and check the values, the colours on the screen
// and the tooltip calls that follow. The fixture builds a root with a fader and a knob and
// registers an entry for it. A test then changes what it needs and calls Open, which makes and
// paints the window. Time comes from a clock set by hand, so repeats and double clicks happen at
// exact milliseconds. The two globals take what the plain callback functions saw, since those have
// no access to the fixture.
int g_keys = 0;
int g_infoKey = 0;
// The returned 1 is what ShowMixerInfoText hands back, so the test can tell this call from the 0
// it gets while no callback is set.
int RecordInfo(HWND, int32_t key, int)
{
    g_infoKey = key;
    return 1;
}
// Counts every key but reports just 'A' as taken. The window procedure turns this round: a taken
// key makes SendMessage return 0, an untaken one 1.
int CountKey(MixerWindowEntry*, UINT, WPARAM key)
{
    ++g_keys;
    return key == 'A';
}

// The root and its entry are members, not allocations. They have to outlive the window, which is
// made from the root, so TearDown takes things down from the window inwards.
class MixerWindowHost : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        // From here on time stands still between messages. Without a call to Advance, two presses
        // carry the same time and no repeat falls due.
        UseManualUserClock(50000);
        ResetMixerLayout(GetMixerLayout(), 4);
        RegisterMixerWindowClass(false);
        RegisterMixerWindowClass(true);
        NSMInitControl(&root, kControlWindow, 0, 0, 300, 200);
        NSMInitBitmapList(&root.root.bitmaps, Folder().c_str());
        root.root.backgroundMode = 0;
        // The same 7 is given to InitMixerWindowEntry below. The key ties the root to its
        // registered entry, so the two numbers must change together.
        root.root.windowKey = 7;
        root.root.position = POINT{40, 30};
        fader = NSMCreateControl(&root, kControlFader, 20, 20, 24, 139);
        NSMSetControlBitmap(fader, 1, "Fader_Thumb.bmp");
        knob = NSMCreateControl(&root, kControlKnob, 100, 40, 32, 32);
        // The saved value differs from the knob's starting 0.0, so a double click that brings it
        // back can be seen.
        knob->fader.values.savedValue = 0.3;
        InitMixerWindowEntry(&entry, 7);
        entry.root = &root;
        entry.keyDown = CountKey;
        RegisterMixerWindowEntry(&entry);
        g_keys = 0;
    }
    void TearDown() override
    {
        // Tests that never call Open leave the window null. When there is one, it goes first,
        // while the root, the controls and the entry it works with still exist; the bitmap list
        // goes after the controls that use its bitmaps.
        if (window)
            DestroyWindow(window);
        PumpWindowMessages();
        UnregisterMixerWindowEntry(&entry);
        NSMFreeControl(&root);
        NSMFreeBitmapList(&root.root.bitmaps);
        UseRealUserClock();
        MixerSkinFixture::TearDown();
    }
    // Opening is left to each test so that zoom, extra controls or a value box can be set on the
    // root first. The closing pump works off the first paint, which would otherwise mix with what
    // the test looks at.
    void Open(bool zoom = false)
    {
        window = CreateMixerWindow(&root, zoom, false, "Mixer", nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        PumpWindowMessages();
    }
    // Reads the composed screen rather than the window's own surface, so the client point is
    // converted first. The mask drops the top byte and leaves three colour bytes to compare.
    COLORREF ScreenAt(int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(window, &point);
        return ComposeScreen().ColorAt(point.x, point.y) & 0xFFFFFF;
    }
    // SendMessage runs the window procedure before it returns, so a value can be checked on the
    // next line. Coordinates are client pixels, which in a zoomed window are not layout units.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMessage(window, message, keys, MAKELPARAM(x, y)); }
    // Moving the clock alone runs nothing: timers that have come due are delivered by the pump.
    void Advance(DWORD ms)
    {
        AdvanceUserClock(ms);
        PumpWindowMessages();
    }

    NSMControl root{};
    NSMControl* fader = nullptr;
    NSMControl* knob = nullptr;
    MixerWindowEntry entry{};
    HWND window = nullptr;
};

TEST_F(MixerWindowHost, TheWindowTakesTheRootsSizeAndPaintsItsControls)
{
    root.root.zoomMode = 0;
    Open();
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & WS_POPUP, static_cast<LONG>(WS_POPUP));
    // The thumb at 1.0 stands at the top: its white row 19 below.
    EXPECT_EQ(ScreenAt(20 + 3, 20 + 19), 0xFFFFFFu);
    SaveWindowScreenshot(window, "mixer-window");
}

TEST_F(MixerWindowHost, AZoomedWindowPaintsScaledAndGreysWhatTheTreeLeavesUncovered)
{
    // At 1.3 the 300 x 200 tree covers 390 x 260 pixels, so the 500 x 300 window below leaves a
    // strip on the right. The fader's 20 becomes 26.
    root.root.zoomX = root.root.zoomY = 1.3;
    Open(true);
    SetWindowPos(window, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(window);
    PumpWindowMessages();
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(ScreenAt(client.right - 2, 5), 0x969696u); // beyond 300 x 1.3
    // Inside the scaled thumb, away from its white row and key columns.
    EXPECT_EQ(ScreenAt(26 + 8, 26 + 10), RGB(30, 200, 30));
}

TEST_F(MixerWindowHost, ALostCaptureLetsAButtonHeldDownOnlyWhilePressedComeUp)
{
    NSMControl* held = NSMCreateControl(&root, kControlButton, 200, 20, 40, 20);
    held->button.behaviour |= kButtonMomentary;
    NSMControl* toggle = NSMCreateControl(&root, kControlButton, 200, 60, 40, 20);
    Open();
    Mouse(WM_LBUTTONDOWN, 210, 30);
    // Paints the pressed button and so empties the update region. The rectangle found after the
    // lost capture can then come from the release alone.
    PumpWindowMessages();
    ASSERT_EQ(held->stateValue, 1);
    SendMessage(window, WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(held->stateValue, 0);
    EXPECT_FALSE(held->state & kStateCaptured);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE)) << "the button is drawn up again";
    // The dirty area may be larger than the button, but it has to cover all of 200..240 by 20..40.
    EXPECT_TRUE(dirty.left <= 200 && dirty.top <= 20 && dirty.right >= 240 && dirty.bottom >= 40);
    PumpWindowMessages();
    // A switching button keeps the state its press gave it.
    Advance(1000);
    Mouse(WM_LBUTTONDOWN, 210, 70);
    ASSERT_EQ(toggle->stateValue, 1);
    SendMessage(window, WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(toggle->stateValue, 1);
}

TEST_F(MixerWindowHost, TwoClicksTenMillisecondsApartAreADoubleClickAndAThirdIsAPress)
{
    Open();
    // Close to the middle of the knob, which spans 100..132 by 40..72. A plain click here leaves
    // the value alone, so a change shows the double click.
    const int x = 115, y = 56;
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    EXPECT_EQ(knob->fader.values.value, 0.0);
    Advance(10);
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.3); // the double click's toggle
    Advance(10);
    // This press comes 10 ms after the second one, yet does not pair with it. If it did, the
    // toggle would run once more.
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.3);
    Advance(1000);
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.3);
}

TEST_F(MixerWindowHost, AHeldStepRepeatsAfter400AndThenEvery100Milliseconds)
{
    Open();
    fader->fader.values.value = 0.5; // thumb 70..109 of the fader at 20
    Mouse(WM_MOUSEMOVE, 30, 150);
    // The thumb ends at 109 and the fader at 159, so 150 is on the track below the thumb. The
    // press steps the value by 0.01 at once and starts the repeat.
    Mouse(WM_LBUTTONDOWN, 30, 150);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.49);
    // One millisecond short of the first repeat; the next call completes the 400.
    Advance(399);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.49);
    Advance(1);
    EXPECT_DOUBLE_EQ(fader->fader.values.value, 0.48);
    Advance(100);
    // Compared with a tolerance, because repeated steps of 0.01 gather rounding errors.
    EXPECT_NEAR(fader->fader.values.value, 0.47, 1e-12);
    Advance(100);
    EXPECT_NEAR(fader->fader.values.value, 0.46, 1e-12);
    Mouse(WM_LBUTTONUP, 30, 150);
    // Three repeat periods pass after the release without a step, so the button coming up has
    // ended the repeat.
    Advance(300);
    EXPECT_NEAR(fader->fader.values.value, 0.46, 1e-12);
}

// A click held in a value box steps down after 800 ms and once more, then
// stops; a right press held there steps up after 400 ms and goes on.
TEST_F(MixerWindowHost, AValueBoxHeldStepsDownTwiceLateAndUpOnAndOn)
{
    NSMSetValueBox(knob, 0, 40, 32, 0); // the box at (100, 80)
    knob->fader.values.value = 0.5;
    Open();
    double last = 0.5;
    // Each call compares with the value seen by the call before and then remembers the new one. A
    // change is therefore reported once, and calling it twice in a row gives false the second
    // time.
    auto changed = [&] {
        const double now = knob->fader.values.value;
        const bool moved = now != last;
        last = now;
        return moved;
    };
    Mouse(WM_MOUSEMOVE, 110, 85);
    Mouse(WM_LBUTTONDOWN, 110, 85);
    Advance(799);
    // Covers the press as well as the 799 ms: a left press in the box does not step at once.
    EXPECT_FALSE(changed());
    Advance(1);
    EXPECT_TRUE(changed());
    EXPECT_LT(last, 0.5);
    Advance(100);
    EXPECT_TRUE(changed());
    Advance(300);
    EXPECT_FALSE(changed());
    Mouse(WM_LBUTTONUP, 110, 85);
    // Called for its side effect: whatever the release did is taken in, so the right press is
    // measured from there.
    changed();

    Mouse(WM_RBUTTONDOWN, 110, 85);
    // Unlike the left button, the right one steps on the press itself, before any time passes.
    EXPECT_TRUE(changed());
    const double pressed = last;
    Advance(399);
    EXPECT_FALSE(changed());
    // The waits of 1, 100 and 100 ms land on 400, 500 and 600 ms after the press.
    for (int tick = 0; tick < 3; ++tick) {
        Advance(tick == 0 ? 1 : 100);
        EXPECT_TRUE(changed()) << tick;
    }
    EXPECT_GT(last, pressed);
    Mouse(WM_RBUTTONUP, 110, 85);
}

TEST_F(MixerWindowHost, TheWheelStepsTheCurrentControl)
{
    Open();
    knob->fader.values.value = 0.5;
    // The wheel goes to the current control, not to the one at the message's position, so a click
    // has to make the knob current first.
    Mouse(WM_LBUTTONDOWN, 115, 56);
    Mouse(WM_LBUTTONUP, 115, 56);
    ASSERT_EQ(root.root.current, knob);
    SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.51);
    // One notch is 120 in the high word. As a 16-bit word -120 is 0xFF88, which is read back as
    // signed; two such notches take 0.51 to 0.49.
    SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.49);
}

TEST_F(MixerWindowHost, KeysGoToTheCallbackAndCommandsFromTheEditFieldAreIgnored)
{
    Open();
    EXPECT_EQ(SendMessage(window, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(SendMessage(window, WM_KEYDOWN, 'B', 0), 1);
    EXPECT_EQ(g_keys, 2);
    EXPECT_EQ(MixerKeyDown(&entry, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(MixerKeyDown(&entry, WM_KEYUP, VK_SPACE), 0);
    EXPECT_EQ(MixerKeyDown(&entry, WM_KEYDOWN, 'X'), 0);
}

TEST_F(MixerWindowHost, TheInfoTextAndTheTooltipOfTheHoveredControlComeFromItsEntry)
{
    EXPECT_EQ(ShowMixerInfoText(nullptr, &root, 0), 0);
    entry.infoText = RecordInfo;
    EXPECT_EQ(ShowMixerInfoText(nullptr, &root, 0), 1);
    EXPECT_EQ(g_infoKey, 7);
    NSMSetControlId(knob, 212, kNoTrack, 1); // MASTER_EQ_KNOB, tooltip string 704
    // No window is open here, so the hover is set by hand where a mouse move would do it.
    root.root.hover = knob;
    RECT rect{};
    int stringId = 0;
    ASSERT_TRUE(GetHoveredControlTip(&entry, &rect, &stringId));
    EXPECT_EQ(stringId, 704);
    EXPECT_EQ(rect.left, 100);
    NSMSetControlId(knob, 201, 0, 0); // a track control: no tooltip of the master table
    EXPECT_FALSE(GetHoveredControlTip(&entry, &rect, &stringId));
    root.root.hover = nullptr;
}

TEST_F(MixerWindowHost, TheTooltipShowsAMasterControlsTipAndADraggedValueAndGoesOnAPress)
{
    ToneArrangement tones{1, 48000, 48000};
    RecordingToolTip tip;
    tones.project.pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    // The mixer state is shared by the whole program and the project is a local of this test, so
    // the old pointer is kept and put back at the end.
    ProjektInfo* shown = GetMixerState().shownProject;
    GetMixerState().shownProject = &tones.project;
    NSMSetControlId(knob, 212, kNoTrack, 1); // MASTER_EQ_KNOB, tooltip string 704
    knob->fader.values.value = 0.5;
    root.root.zoomX = root.root.zoomY = 1.3;
    Open(true);
    Mouse(WM_MOUSEMOVE, 150, 72); // (115, 55) in the layout
    ASSERT_EQ(tip.texts.size(), 1u);
    EXPECT_EQ(tip.texts.back(), LoadStringChecked(704));
    EXPECT_EQ(tip.activated, 1);
    EXPECT_EQ(tip.tracked, 1);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The tip's rectangle is in screen coordinates, hence the origin. 132 x 1.3 is 171.6 and is
    // cut to 171; 40 x 1.3 is 52.
    EXPECT_EQ(tip.shownAt.left - origin.x, 130); // the knob at 100..132 x 1.3
    EXPECT_EQ(tip.shownAt.right - origin.x, 171);
    EXPECT_EQ(tip.shownAt.top - origin.y, 52);

    Mouse(WM_LBUTTONDOWN, 150, 72);
    EXPECT_EQ(tip.hidden, 1);
    Mouse(WM_MOUSEMOVE, 169, 72, MK_LBUTTON); // the first move after a knob press is not taken
    Mouse(WM_MOUSEMOVE, 169, 72, MK_LBUTTON); // about right of the centre: near 0.8
    EXPECT_NEAR(knob->fader.values.value, 0.8, 0.02);
    EXPECT_EQ(tip.texts.back(), DescribeMixerControl(knob, &tones.project));
    EXPECT_NE(tip.texts.back().find(": 0."), std::string::npos);
    Mouse(WM_LBUTTONUP, 169, 72);
    EXPECT_EQ(tip.hidden, 2);
    // A track control and empty space have no tip.
    Mouse(WM_MOUSEMOVE, 45, 100); // the fader
    EXPECT_EQ(tip.deactivated, 1);
    // About (231, 154) in the layout, clear of both controls.
    Mouse(WM_MOUSEMOVE, 300, 200);
    EXPECT_EQ(tip.deactivated, 2);
    EXPECT_EQ(tip.activated, 1);
    // The wheel tells the current control's new value.
    SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(tip.texts.back(), DescribeMixerControl(knob, &tones.project));
    GetMixerState().shownProject = shown;
}

TEST_F(MixerWindowHost, TheRootsOwnCursorIsShownOverTheWindow)
{
    Open();
    // Starts from the arrow, so the cross found afterwards must have been set by the window.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // A window's root comes with the cross.
    EXPECT_EQ(SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
    root.root.crosshair = nullptr;
    SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(MixerWindowHost, AWindowDraggedBelowTheScreenComesBackToTheTop)
{
    RECT area;
    GetMixerWorkArea(&area);
    // 200 high and wholly below the work area. Only the top is out of range, so the left edge
    // stays at 120 and the size is kept, which gives 0..200.
    const RECT below{120, area.bottom + 50, 420, area.bottom + 250};
    const RECT moved = KeepMixerRectOnScreen(below);
    EXPECT_EQ(moved.left, 120);
    EXPECT_EQ(moved.top, 0);
    EXPECT_EQ(moved.bottom, 200);
    EXPECT_FALSE(IsMixerRectVisible(below));
    const RECT inside{10, 10, 310, 210};
    EXPECT_TRUE(IsMixerRectVisible(inside));
    const RECT farRight{area.right + 100, 10, area.right + 400, 210};
    EXPECT_EQ(KeepMixerRectOnScreen(farRight).left, 0);
    Open();
    // The same place with a real window. SWP_NOSIZE makes the two zeros for the size count for
    // nothing.
    SetWindowPos(window, nullptr, 120, area.bottom + 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpWindowMessages();
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 120);
}

} // namespace
