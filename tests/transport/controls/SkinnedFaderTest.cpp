// The skinned fader driven through the window layer: the pixel law of
// dragging, the scroll and private messages in order, page steps, the
// double-click jump, the wheel, and the faces sampled on the composed screen.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/transport/controls/SkinPictures.h"

#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/WindowData.h"
#include "transport/controls/SkinnedFader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tev::test;

namespace {

// Creates a real fader window inside a recording parent, drives it by injected mouse input or by
// messages sent straight to it, and checks three results: the value, the messages the parent
// logged, and pixels on the composed screen. The fixture owns the parent, the fader and its
// pictures. Make builds the usual horizontal fader, Mouse turns client points into screen input,
// and Take pumps and empties the log. Tests that compare exact lists call Take after their setup
// press to drop the messages it caused. Tests with another shape or look create the window
// themselves and use only the fixture's parent, pictures and helpers.
constexpr COLORREF kGroove = RGB(60, 60, 60), kThumb = RGB(220, 40, 40), kDefaultThumb = RGB(40, 220, 40),
                   kFlashThumb = RGB(40, 40, 220), kFill = RGB(240, 200, 0);
// The parent's place is in screen pixels and the fader's is relative to the parent, so fader
// client point (0, 0) is screen point (110, 110).
constexpr int kFaderParentX = 100, kFaderParentY = 100, kFaderX = 10, kFaderY = 10;
constexpr UINT kFaderId = 7;

struct FaderFixture : ::testing::Test {
    void SetUp() override
    {
        // A manual clock keeps timers and click timing under the test's control. TearDown puts the
        // real one back for the tests that follow.
        UseManualUserClock(1000000);
        // Exact list comparisons below depend on this set: WM_LBUTTONUP, for instance, shows up at
        // the end of a drag because it is listed here.
        parent.logged = {WM_HSCROLL,         WM_VSCROLL,       ZJF_MSG_HORIZONTAL_VALUE, ZJF_MSG_VERTICAL_VALUE,
                         ZJF_MSG_DRAG_START, ZJF_MSG_DRAG_END, ZJF_MSG_STEPS_START,      ZJF_MSG_STEPS_END,
                         WM_LBUTTONUP,       WM_LBUTTONDBLCLK};
        background = MakeSkinPicture(200, 20, {kGroove});
        // The order of the faces matters: normal, at the default value, then flashing.
        thumbs = MakeSkinPicture(10, 20, {kThumb, kDefaultThumb, kFlashThumb});
    }
    void TearDown() override
    {
        // A test may stop before it creates the window, so the handle is checked first. Destroying
        // it here happens while the fixture's pictures still exist.
        if (fader.GetSafeHwnd())
            fader.DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    // A horizontal fader of 200 x 20 over 0..100, default 50, at 20: the
    // thumb centre runs from pixel 5 to 195, 1.9 pixels a unit.
    void Make(DWORD flags = ZJF_HORIZONTAL, int initial = 20)
    {
        // A fatal assertion needs a function returning void. It ends Make, not the test that
        // called it.
        ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                 CRect(kFaderX, kFaderY, kFaderX + 200, kFaderY + 20), &parent, kFaderId));
        // After the flags come the origin and size of the background (0, 0, 200, 20), then the
        // size of one thumb face (10, 20).
        fader.SetBitmaps(kFaderId, 100, 50, initial, &parent, background.get(), thumbs.get(), flags, 0, 0, 200, 20, 10,
                         20);
        // The log is not cleared here, so a test that compares the full list also proves that
        // setup sends none of the logged messages.
        PumpMessages();
    }
    // Screen point of a fader client point.
    static POINT Screen(int x, int y) { return {kFaderParentX + kFaderX + x, kFaderParentY + kFaderY + y}; }
    // Takes fader client coordinates, which may lie outside the window to test a captured drag.
    // Button 1 presses, 0 moves and -1 releases.
    void Mouse(int x, int y, int button)
    {
        const POINT p = Screen(x, y);
        LeftMouse(p.x, p.y, button);
    }
    std::vector<ParentMessage> Take()
    {
        // Pumping first lets messages still in the queue reach the parent before the log is copied
        // and cleared.
        PumpMessages();
        auto taken = parent.messages;
        parent.messages.clear();
        return taken;
    }
    // Packs the value in the high word and the scroll code in the low word: value 30 with
    // SB_THUMBPOSITION, which is 4, gives 30 * 65536 + 4 = 1966084.
    static WPARAM Scroll(int value, int code) { return (static_cast<WPARAM>(value) << 16) | static_cast<WORD>(code); }
    LPARAM Self() const { return reinterpret_cast<LPARAM>(fader.GetSafeHwnd()); }

    RecordingParent parent{kFaderParentX, kFaderParentY, 300, 100};
    ZJ_Fader fader;
    // The fader is given raw pointers to these pictures, so the fixture keeps them for the length
    // of the test.
    std::unique_ptr<CDIB> background, thumbs;
};

TEST_F(FaderFixture, DraggingFollowsThePixelLawAndReportsEachMove)
{
    Make();
    // 5 + 20 * 1.9 = 43, so the press below lands on the centre of the thumb and the drag starts
    // without an offset.
    EXPECT_EQ(fader.GetThumbPixel(), 43);
    Mouse(43, 10, 1);
    EXPECT_TRUE(fader.IsDragging());
    Mouse(62, 10, 0); // 19 pixels: ten units
    EXPECT_EQ(fader.GetValue(), 30);
    Mouse(62, 10, -1);
    EXPECT_FALSE(fader.IsDragging());
    // The move reports 30 with code 0 and the private message. The release reports 30 again as
    // SB_THUMBPOSITION, closes the drag, and last passes the button message on with the fader's
    // own client coordinates, not the parent's.
    const std::vector<ParentMessage> expected = {
        {ZJF_MSG_DRAG_START, kFaderId, 0},        {WM_HSCROLL, Scroll(30, 0), Self()},
        {ZJF_MSG_HORIZONTAL_VALUE, kFaderId, 30}, {WM_HSCROLL, Scroll(30, SB_THUMBPOSITION), Self()},
        {ZJF_MSG_DRAG_END, kFaderId, 30},         {WM_LBUTTONUP, 0, MAKELPARAM(62, 10)},
    };
    EXPECT_EQ(Take(), expected);
}

TEST_F(FaderFixture, DraggingPastEitherEndPinsTheThumb)
{
    Make();
    Mouse(43, 10, 1);
    Take();
    // This is 80 pixels beyond the fader's right edge. The drag goes on there, but the thumb
    // centre stops at 195, half a thumb from the edge.
    Mouse(280, 10, 0);
    EXPECT_EQ(fader.GetValue(), 100);
    EXPECT_EQ(fader.GetThumbPixel(), 195);
    auto messages = Take();
    ASSERT_FALSE(messages.empty());
    // Reaching an end replaces the plain code 0 with its own: SB_TOP goes with the maximum and
    // SB_BOTTOM with zero, although this fader is horizontal.
    EXPECT_EQ(messages[0].wParam, Scroll(100, SB_TOP));
    Mouse(-90, 10, 0);
    EXPECT_EQ(fader.GetValue(), 0);
    messages = Take();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].wParam, Scroll(0, SB_BOTTOM));
    // Ends the drag and leaves the injected button up for the next test.
    Mouse(-90, 10, -1);
}

TEST_F(FaderFixture, StepNotificationsSendOneMessagePerUnit)
{
    Make(ZJF_HORIZONTAL | ZJF_STEP_NOTIFY);
    Mouse(43, 10, 1);
    Take();
    // (53 - 5) / 1.9 is about 25.3, which gives 25.
    Mouse(53, 10, 0); // 10 pixels: five units, to 25
    const auto messages = Take();
    // Five messages in all means that no WM_HSCROLL comes with them. They all carry the final
    // value 25 rather than counting 21, 22 and so on.
    ASSERT_EQ(messages.size(), 5u);
    for (const auto& m : messages)
        EXPECT_EQ(m, (ParentMessage{ZJF_MSG_HORIZONTAL_VALUE, kFaderId, 25}));
    Mouse(53, 10, -1);
}

TEST_F(FaderFixture, AVerticalReportingFaderFramesItsSteps)
{
    // The fader still moves horizontally. ZJF_REPORT_VERTICAL changes what it sends: WM_VSCROLL
    // and the vertical value message, with the run of steps enclosed by a start that carries the
    // count and an end that carries 0.
    Make(ZJF_HORIZONTAL | ZJF_STEP_NOTIFY | ZJF_REPORT_VERTICAL);
    Mouse(43, 10, 1);
    Take();
    Mouse(47, 10, 0); // two units, to 22
    const std::vector<ParentMessage> expected = {
        {ZJF_MSG_STEPS_START, kFaderId, 2},     {WM_VSCROLL, Scroll(22, 0), Self()},
        {ZJF_MSG_VERTICAL_VALUE, kFaderId, 22}, {WM_VSCROLL, Scroll(22, 0), Self()},
        {ZJF_MSG_VERTICAL_VALUE, kFaderId, 22}, {ZJF_MSG_STEPS_END, kFaderId, 0},
    };
    EXPECT_EQ(Take(), expected);
    Mouse(47, 10, -1);
}

TEST_F(FaderFixture, ClicksBesideTheThumbStepByAPageUnlessThatPassesAnEnd)
{
    // At 85 the thumb centre is near pixel 166 and the thumb reaches about 5 pixels to either
    // side, so a press at 190 is beside it.
    Make(ZJF_HORIZONTAL, 85);
    Mouse(190, 10, 1);
    Mouse(190, 10, -1);
    EXPECT_EQ(fader.GetValue(), 95);
    // A page step opens no drag, so there are no start and end messages, and the button release is
    // not passed to the parent either.
    const std::vector<ParentMessage> expected = {{WM_HSCROLL, Scroll(95, 0), Self()},
                                                 {ZJF_MSG_HORIZONTAL_VALUE, kFaderId, 95}};
    EXPECT_EQ(Take(), expected);
    // The step is dropped whole, not shortened to reach 100. StepBy behaves differently and
    // clamps.
    Mouse(197, 10, 1); // 105 would pass the end
    Mouse(197, 10, -1);
    EXPECT_EQ(fader.GetValue(), 95);
    // The thumb is now near pixel 185, so this press lies to its left and steps one page down.
    Mouse(20, 10, 1);
    Mouse(20, 10, -1);
    EXPECT_EQ(fader.GetValue(), 85);
    EXPECT_FALSE(fader.IsDragging());
}

TEST_F(FaderFixture, DoubleClickJumpsToTheDefaultAndBack)
{
    Make();
    const POINT thumb{43, 10};
    // Sending the message directly avoids any dependence on click timing. The point must lie on
    // the thumb, which is why later calls ask GetThumbPixel where it has moved to.
    fader.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(thumb.x, thumb.y));
    EXPECT_EQ(fader.GetValue(), 50);
    fader.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(fader.GetThumbPixel(), 10));
    EXPECT_EQ(fader.GetValue(), 20);
    const auto messages = Take();
    // The parent gets both double clicks in addition to the value changes.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const ParentMessage& m) { return m.message == WM_LBUTTONDBLCLK; }),
              2);
    fader.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 10)); // beside the thumb
    EXPECT_EQ(fader.GetValue(), 20);
    // Jumping to the default remembers the value held at that moment, so after this change the way
    // back leads to 70 and no longer to 20.
    fader.SetThumbPos(70, FALSE, FALSE);
    fader.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(fader.GetThumbPixel(), 10));
    EXPECT_EQ(fader.GetValue(), 50);
    fader.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(fader.GetThumbPixel(), 10));
    EXPECT_EQ(fader.GetValue(), 70) << "back to the value set since, not the first one";
}

TEST_F(FaderFixture, ValueSettersIgnoreWhatChangesNothing)
{
    Make();
    // Values outside 0..100 are refused, not clamped, so the fader stays at 20.
    fader.SetValue(101);
    fader.SetValue(-1);
    EXPECT_EQ(fader.GetValue(), 20);
    // Notification is asked for here, yet nothing is sent because the value is already 20.
    fader.SetThumbPos(20, TRUE, FALSE);
    EXPECT_TRUE(Take().empty());
    fader.SetThumbPos(70, TRUE, FALSE);
    EXPECT_EQ(Take().size(), 2u);
    // 70 + 50 = 120, which is held at 100.
    fader.StepBy(50); // clamped to the maximum
    EXPECT_EQ(fader.GetValue(), 100);
}

TEST_F(FaderFixture, TheWheelStepsByTenOrByOneWithShift)
{
    Make();
    // The wheel delta travels as a signed 16-bit number in the low word of wParam; the return
    // value 1 marks the message as handled.
    EXPECT_EQ(fader.SendMessage(WM_FORWARDED_WHEEL, static_cast<WORD>(120), 0), 1);
    EXPECT_EQ(fader.GetValue(), 30);
    // Going through int16_t and WORD keeps the sign inside the low word: -120 becomes 0xFF88 with
    // nothing set above it.
    fader.SendMessage(WM_FORWARDED_WHEEL, static_cast<WORD>(static_cast<int16_t>(-120)), 0);
    EXPECT_EQ(fader.GetValue(), 20);
    InjectKey(VK_SHIFT, true);
    // The key event has to be processed before the wheel message is sent, otherwise the fader
    // could still see Shift as up. The release below is pumped for the same reason.
    PumpMessages();
    fader.SendMessage(WM_FORWARDED_WHEEL, static_cast<WORD>(120), 0);
    InjectKey(VK_SHIFT, false);
    PumpMessages();
    EXPECT_EQ(fader.GetValue(), 21);
}

TEST_F(FaderFixture, DisablingEndsADragWithoutMessages)
{
    Make();
    Mouse(43, 10, 1);
    Take();
    // Disabling in mid-drag drops the drag silently: no ZJF_MSG_DRAG_END and no final position are
    // sent.
    fader.EnableWindow(FALSE);
    EXPECT_FALSE(fader.IsDragging());
    EXPECT_TRUE(Take().empty());
    // The release now reaches the parent itself, and the fader says nothing.
    Mouse(43, 10, -1);
    const auto messages = Take();
    EXPECT_TRUE(std::all_of(messages.begin(), messages.end(),
                            [](const ParentMessage& m) { return m.message == WM_LBUTTONUP && m.wParam == 0; }));
}

TEST_F(FaderFixture, AVerticalFaderShowsItsMaximumAtTheTop)
{
    // Without ZJF_HORIZONTAL the fader is vertical. A thumb 10 high in a height of 80 has its
    // centre run from pixel 5 at value 100 down to pixel 75 at value 0.
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(kFaderX, kFaderY, kFaderX + 20, kFaderY + 80),
                             &parent, kFaderId));
    auto column = MakeSkinPicture(20, 80, {kGroove});
    // The strip has a single face, so the thumb shows it even at 0, which is the default value
    // here.
    auto vertical = MakeSkinPicture(20, 10, {kThumb});
    fader.SetBitmaps(kFaderId, 100, 0, 100, &parent, column.get(), vertical.get(), 0, 0, 0, 20, 80, 20, 10);
    PumpMessages();
    EXPECT_EQ(PixelAt(Screen(10, 5).x, Screen(10, 5).y), kThumb);
    EXPECT_EQ(PixelAt(Screen(10, 75).x, Screen(10, 75).y), kGroove);
    fader.SetThumbPos(0, FALSE, FALSE);
    EXPECT_EQ(PixelAt(Screen(10, 75).x, Screen(10, 75).y), kThumb);
    EXPECT_EQ(PixelAt(Screen(10, 5).x, Screen(10, 5).y), kGroove);
}

TEST_F(FaderFixture, TheThumbShowsItsDefaultAndFlashFacesOverTheFill)
{
    Make();
    // The fill is cut where the fader sits in its parent's skin picture.
    auto fill = MakeSkinPicture(300, 100, {kFill});
    fader.SetFillBitmap(fill.get(), nullptr);
    // 5 + 80 * 1.9 = 157, so the thumb covers about 152 to 162 and the sample at 120 is clear of
    // it.
    fader.SetThumbPos(80, FALSE, FALSE);
    PumpMessages();
    const int thumb = fader.GetThumbPixel();
    const POINT centre = Screen(thumb, 10);
    EXPECT_EQ(PixelAt(centre.x, centre.y), kThumb);
    // The fill runs from the default value (pixel 100) to the thumb.
    EXPECT_EQ(PixelAt(Screen(120, 10).x, Screen(120, 10).y), kFill);
    EXPECT_EQ(PixelAt(Screen(60, 10).x, Screen(60, 10).y), kGroove);
    SaveWindowScreenshot(parent.GetSafeHwnd(), "skinned-fader");
    // At exactly the default value the thumb changes to its second face.
    fader.SetThumbPos(50, FALSE, FALSE);
    const POINT atDefault = Screen(fader.GetThumbPixel(), 10);
    EXPECT_EQ(PixelAt(atDefault.x, atDefault.y), kDefaultThumb);
    // Timer 1 switches to the flash face. Sending its message by hand avoids waiting for the
    // clock.
    fader.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(PixelAt(atDefault.x, atDefault.y), kFlashThumb);
}

TEST_F(FaderFixture, TheBorderedBackgroundCoversItsBitmapAndOnePixelMore)
{
    background = MakeSkinPicture(100, 10, {kGroove});
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                             CRect(kFaderX, kFaderY, kFaderX + 200, kFaderY + 20), &parent, kFaderId));
    fader.SetBackgroundBitmap(kFaderId, 100, 50, 20, &parent, background.get(), ZJF_HORIZONTAL | ZJF_BORDER, 0, 0, 100,
                              10);
    // Setting the member does not repaint by itself, so the Invalidate below is needed.
    fader.m_hideThumb = TRUE;
    fader.Invalidate();
    PumpMessages();
    // For a bitmap of 100 x 10, column 100 and row 10 are still covered while column 101 and row
    // 11 are not. Outside, the test just requires a colour other than the groove's.
    const struct {
        int x, y;
        bool background;
    } cases[] = {{100, 5, true}, {101, 5, false}, {150, 5, false}, {50, 10, true}, {50, 11, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelAt(Screen(c.x, c.y).x, Screen(c.x, c.y).y) == kGroove, c.background) << c.x << "," << c.y;
}

TEST_F(FaderFixture, OnlyAStretchedThumbIsDrawnInThreeParts)
{
    // A thumb of its own size keeps its default face at the default value.
    Make(ZJF_HORIZONTAL | ZJF_THREE_PART, 50);
    // Forces one more paint, so the sampled face is the one a repaint at rest produces.
    fader.Invalidate();
    PumpMessages();
    const POINT centre = Screen(fader.GetThumbPixel(), 10);
    EXPECT_EQ(PixelAt(centre.x, centre.y), kDefaultThumb);
}

TEST_F(FaderFixture, TheMarkedAreaIsDrawnBetweenItsValues)
{
    Make();
    auto area = MakeSkinPicture(200, 20, {kFill});
    fader.SetAreaBackgroundBitmap(area.get(), 0, 0, 200, 20);
    // At value 20 the thumb covers about pixels 38 to 48 and would hide the groove sampled at 40.
    fader.m_hideThumb = TRUE;
    fader.SetArea(25, 75, TRUE); // from pixel 53 to 148
    // The limits are 5 + 25 * 1.9 = 52.5 and 5 + 75 * 1.9 = 147.5. The samples stay a pixel or
    // more inside or outside them, so rounding does not decide the result.
    const struct {
        int x;
        COLORREF colour;
    } cases[] = {{40, kGroove}, {52, kGroove}, {54, kFill}, {100, kFill}, {146, kFill}, {150, kGroove}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelAt(Screen(c.x, 10).x, Screen(c.x, 10).y), c.colour) << c.x;
}

TEST_F(FaderFixture, TheClassicLookDrawsAGrooveAndTheDefaultMarker)
{
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                             CRect(kFaderX, kFaderY, kFaderX + 200, kFaderY + 20), &parent, kFaderId));
    fader.SetBitmaps(kFaderId, 100, 50, 10, &parent, background.get(), thumbs.get(),
                     ZJF_HORIZONTAL | ZJF_CLASSIC | ZJF_DEFAULT_MARKER, 0, 0, 200, 20, 10, 20);
    fader.m_hideThumb = TRUE;
    fader.Invalidate();
    PumpMessages();
    // The groove is two rows at the middle of the 20-pixel height, shadow above highlight, in
    // system colours even though skin pictures were passed in. Pixel 150 is clear of the marker at
    // 100.
    EXPECT_EQ(PixelAt(Screen(150, 9).x, Screen(150, 9).y), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(Screen(150, 10).x, Screen(150, 10).y), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The marker at the default value: a shadow frame around button face.
    EXPECT_EQ(PixelAt(Screen(100, 2).x, Screen(100, 2).y), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(Screen(100, 0).x, Screen(100, 0).y), GetSysColor(COLOR_BTNSHADOW));
}

} // namespace
