// The picture fader driven by mouse and key messages: the value-to-pixel
// law, drags past the ends, repeated notifications, the double-click
// toggle, page steps, the release report, Space, and the pictures (or their
// absence) sampled on the composed screen.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/transport/controls/SkinPictures.h"
#include "tests/support/TraceCapture.h"

#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "pictures/DibToolkit.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/JXFader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Drives a picture fader as the child of a parent window that records notifications, and checks
// its value, thumb position, messages and pixels. Most tests build the control with Make, send
// input with Mouse, collect notifications with Take and sample the screen with Pixel; the slicing
// and path-loading tests create it by hand because they need their own pictures. The clock, the
// audio callbacks and the picture loader are shared by the whole process, so TearDown restores the
// first two and the loading test clears the loader itself. Ground, thumb and default thumb have
// distinct colours, so one sampled pixel tells which picture is there.
constexpr COLORREF kGround = RGB(30, 60, 90), kJXThumb = RGB(230, 30, 30), kJXDefaultThumb = RGB(30, 230, 30);
constexpr int kJXFaderParentX = 120, kJXFaderParentY = 120, kJXFaderX = 10, kJXFaderY = 10;
constexpr UINT kJXFaderId = 9;

struct JXFaderFixture : ::testing::Test {
    void SetUp() override
    {
        // The clock is switched to manual before any control exists, and TearDown switches it back
        // last, after the window is gone and its messages are pumped.
        UseManualUserClock(2000000);
        // Lists the messages the recording parent keeps. The expected vectors compare whole
        // message lists, so adding an entry here can change what several tests see.
        parent.logged = {JXF_MSG_HORIZONTAL_VALUE, JXF_MSG_VERTICAL_VALUE, JXF_MSG_RELEASED};
    }
    void TearDown() override
    {
        // A test may fail before its window is created, so the handle is checked first. The fader
        // is destroyed while its parent still exists, and the pump then runs before the audio
        // callbacks are cleared.
        if (fader.GetSafeHwnd())
            fader.DestroyWindow();
        PumpMessages();
        GetAudioEngineServices().GetPlayingProject = nullptr;
        GetAudioEngineServices().TogglePlayback = nullptr;
        UseRealUserClock();
    }
    // A fader of width x height over 0..maximum with the given pictures.
    void Make(int width, int height, DWORD flags, int maximum, int defaultValue, int initial, bool withPictures = true,
              int thumbWidth = 20, int thumbHeight = 18)
    {
        // A failed assertion here leaves Make but not the calling test, which would go on with a
        // fader that has no window.
        ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                 CRect(kJXFaderX, kJXFaderY, kJXFaderX + width, kJXFaderY + height), &parent,
                                 kJXFaderId));
        // The pictures are released from their smart pointers and handed over raw; the fixture
        // never deletes them. Without pictures all three pointers are null, which is how the
        // missing-picture test sets up its case.
        CDIB* background = withPictures ? MakeSkinPicture(width, height, {kGround}).release() : nullptr;
        CDIB* thumb = withPictures ? MakeSkinPicture(thumbWidth, thumbHeight, {kJXThumb}).release() : nullptr;
        CDIB* defaultThumb = withPictures ? MakeSkinPicture(thumbWidth, thumbHeight, {kJXDefaultThumb}).release()
                                          : nullptr;
        fader.SetUp(kJXFaderId, maximum, defaultValue, 0, initial, &parent, thumb, defaultThumb, background, flags);
        // The thumb size sets the travel: a 20-pixel thumb on a 120-pixel fader moves its centre
        // from 10 to 110, so 100 units take 100 pixels. It is given explicitly, so the arithmetic
        // also holds when no picture is supplied.
        fader.SetThumbSize(thumbWidth, thumbHeight);
        // Whatever set-up or an earlier fader in the same test left in the queue is delivered and
        // dropped, so the next Take starts with the test's own actions.
        PumpMessages();
        parent.messages.clear();
    }
    // Sends the message directly to the fader, so the handler has finished when this returns, and
    // coordinates outside the window still reach it. The keys default to a held left button;
    // releases pass 0.
    void Mouse(UINT message, int x, int y, UINT keys = MK_LBUTTON)
    {
        fader.SendMessage(message, keys, MAKELPARAM(x, y));
    }
    // Takes coordinates relative to the fader and adds both window offsets: Pixel(75, 15) reads
    // screen point 120 + 10 + 75 = 205 across and 120 + 10 + 15 = 145 down.
    COLORREF Pixel(int x, int y) { return PixelAt(kJXFaderParentX + kJXFaderX + x, kJXFaderParentY + kJXFaderY + y); }
    // Pumps first, so notifications still in the queue are included, then returns a copy and
    // empties the log. Two calls in a row therefore never report the same message twice.
    std::vector<ParentMessage> Take()
    {
        PumpMessages();
        auto taken = parent.messages;
        parent.messages.clear();
        return taken;
    }

    // Declared before the fader, so it is constructed first and destroyed last; the child never
    // outlives its parent.
    RecordingParent parent{kJXFaderParentX, kJXFaderParentY, 300, 220};
    JX_Fader fader;
};

TEST_F(JXFaderFixture, TheThumbCentreRunsBetweenHalfAThumbFromEitherEnd)
{
    // The centre runs from 10 to 150 - 10 = 140, so the value 50 lies at 10 + 130 * 50 / 100 = 75
    // and the thumb covers columns 65 to 84.
    Make(150, 30, JXF_HORIZONTAL, 100, 0, 50);
    EXPECT_EQ(fader.GetLowestPosition(), 10);
    EXPECT_EQ(fader.GetHighestPosition(), 140);
    EXPECT_EQ(fader.GetThumbPosition(), 75);
    EXPECT_EQ(Pixel(75, 15), kJXThumb);
    EXPECT_EQ(Pixel(66, 15), kJXThumb);
    EXPECT_EQ(Pixel(64, 15), kGround) << "the thumb is 20 pixels wide around 75";
    EXPECT_EQ(Pixel(75, 2), kGround) << "and 18 high, centred";
    // FALSE suppresses the notification, which the empty Take at the end confirms. The value 0 is
    // also the default given to Make, so the other thumb picture must appear.
    fader.SetValue(0, FALSE);
    EXPECT_EQ(fader.GetThumbPosition(), 10);
    EXPECT_EQ(Pixel(10, 15), kJXDefaultThumb) << "the default-value thumb at the default";
    EXPECT_TRUE(Take().empty()) << "no notification asked";
}

TEST_F(JXFaderFixture, AVerticalFaderGrowsUpwards)
{
    // Without the horizontal flag the travel follows the height: a 20-pixel-high thumb gives
    // centres from 140 up to 10. The default of -1 lies outside 0..100, so the ordinary thumb
    // shows at both ends.
    Make(20, 150, 0, 100, -1, 0, true, 10, 20);
    EXPECT_EQ(fader.GetThumbPosition(), 140) << "zero at the bottom";
    fader.SetValue(100, TRUE);
    EXPECT_EQ(fader.GetThumbPosition(), 10);
    EXPECT_EQ(Pixel(10, 10), kJXThumb);
    EXPECT_EQ(Pixel(10, 140), kGround);
    const std::vector<ParentMessage> expected = {{JXF_MSG_VERTICAL_VALUE, kJXFaderId, 100}};
    EXPECT_EQ(Take(), expected);
    // The value is clamped to 100, which it already is, so no second notification is sent although
    // TRUE asks for one.
    fader.SetValue(150, TRUE);
    EXPECT_EQ(fader.GetValue(), 100) << "held at the maximum";
    EXPECT_TRUE(Take().empty());
}

TEST_F(JXFaderFixture, DraggingPastTheEndHoldsTheMaximumUntilTheMouseComesBack)
{
    Make(120, 30, JXF_HORIZONTAL, 100, -1, 90); // 1 pixel a unit, the thumb centre at 100
    Mouse(WM_LBUTTONDOWN, 100, 15);
    ASSERT_TRUE(fader.IsDragging());
    // The pointer is at 140 while the travel ends at 110. The surplus has to be remembered: if the
    // drag were measured afresh from the clamped thumb, the next move left would lower the value
    // at once.
    Mouse(WM_MOUSEMOVE, 140, 15);
    EXPECT_EQ(fader.GetValue(), 100);
    Mouse(WM_MOUSEMOVE, 115, 15); // 15 back: still 5 beyond the end
    EXPECT_EQ(fader.GetValue(), 100);
    // Back inside the travel, the value follows the pointer again: 105 - 10 = 95.
    Mouse(WM_MOUSEMOVE, 105, 15);
    EXPECT_EQ(fader.GetValue(), 95);
    Mouse(WM_LBUTTONUP, 105, 15, 0);
    EXPECT_FALSE(fader.IsDragging());
    const auto messages = Take();
    ASSERT_FALSE(messages.empty());
    // Only the last entry is compared, because the drag's own value messages come before the
    // release report.
    EXPECT_EQ(messages.back(), (ParentMessage{JXF_MSG_RELEASED, kJXFaderId, 95}));
}

TEST_F(JXFaderFixture, RepeatedNotificationsSendOneMessagePerUnit)
{
    Make(120, 30, JXF_HORIZONTAL | JXF_REPEAT_NOTIFY, 100, -1, 10);
    Mouse(WM_LBUTTONDOWN, 20, 15);
    Mouse(WM_MOUSEMOVE, 23, 15);
    // A jump from 10 to 13 yields three messages, and each carries the final value 13 rather than
    // 11, 12 and 13. The way back likewise repeats 10 three times.
    std::vector<ParentMessage> three(3, ParentMessage{JXF_MSG_HORIZONTAL_VALUE, kJXFaderId, 13});
    EXPECT_EQ(Take(), three);
    Mouse(WM_MOUSEMOVE, 20, 15);
    three.assign(3, ParentMessage{JXF_MSG_HORIZONTAL_VALUE, kJXFaderId, 10});
    EXPECT_EQ(Take(), three);
    Mouse(WM_LBUTTONUP, 20, 15, 0);
    // Without the flag one message carries the jump.
    fader.DestroyWindow();
    Make(120, 30, JXF_HORIZONTAL, 100, -1, 10);
    Mouse(WM_LBUTTONDOWN, 20, 15);
    Mouse(WM_MOUSEMOVE, 23, 15);
    const std::vector<ParentMessage> one = {{JXF_MSG_HORIZONTAL_VALUE, kJXFaderId, 13}};
    EXPECT_EQ(Take(), one);
    Mouse(WM_LBUTTONUP, 23, 15, 0);
}

TEST_F(JXFaderFixture, ADoubleClickOnTheThumbTogglesBetweenDefaultAndTheRememberedValue)
{
    Make(120, 30, JXF_HORIZONTAL, 100, 50, 70);
    // The value 70 puts the centre at 10 + 70 = 80, so this hits the thumb. The toggle moves it to
    // 60, which is why the second double-click is sent there.
    Mouse(WM_LBUTTONDBLCLK, 80, 15);
    EXPECT_EQ(fader.GetValue(), 50);
    EXPECT_EQ(fader.GetRememberedValue(), 70);
    Mouse(WM_LBUTTONDBLCLK, 60, 15);
    EXPECT_EQ(fader.GetValue(), 70);
    // No button release is sent in this test, so the list holds the two value changes and no
    // release report.
    const std::vector<ParentMessage> expected = {{JXF_MSG_HORIZONTAL_VALUE, kJXFaderId, 50},
                                                 {JXF_MSG_HORIZONTAL_VALUE, kJXFaderId, 70}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(JXFaderFixture, ClicksBesideTheThumbStepByAPageWithinTheRange)
{
    // A thumb of 4 x 6 over 0..10: the dead zone (half the thumb's height,
    // 3 pixels) reaches past the thumb's own 2 pixels either side.
    struct Case {
        // The centre starts at 2 + 116 * 5 / 10 = 60, since a 4-pixel thumb leaves 116 pixels of
        // travel. A click at 63 misses the thumb by its width but falls within the 3-pixel dead
        // zone. From 9 a page of 2 would give 11, and the step is dropped rather than shortened to
        // 10.
        int initial;
        int x;
        UINT keys;
        int value;
        // Counts value notifications without the release report that ends every case.
        size_t messages;
    } cases[] = {
        {5, 100, MK_LBUTTON, 7, 1},           // right of the thumb (at 60): up a page of 2
        {5, 20, MK_LBUTTON, 3, 1},            // left of it: down
        {5, 63, MK_LBUTTON, 5, 1},            // inside the dead zone: reported unchanged
        {5, 63, MK_LBUTTON | MK_SHIFT, 5, 0}, // with Shift an unchanged value is not
        {9, 115, MK_LBUTTON, 9, 0},           // the page would pass the maximum: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        if (fader.GetSafeHwnd())
            fader.DestroyWindow();
        Make(120, 30, JXF_HORIZONTAL, 10, -1, c.initial, true, 4, 6);
        Mouse(WM_LBUTTONDOWN, c.x, 15, c.keys);
        ASSERT_FALSE(fader.IsDragging());
        Mouse(WM_LBUTTONUP, c.x, 15, 0);
        EXPECT_EQ(fader.GetValue(), c.value);
        auto messages = Take();
        // Guards both the back() call and the subtraction below, which would wrap around on an
        // empty list.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), (ParentMessage{JXF_MSG_RELEASED, kJXFaderId, c.value})) << "every release reports";
        EXPECT_EQ(messages.size() - 1, c.messages);
    }
}

TEST_F(JXFaderFixture, SpaceTogglesThePlayingProjectOnceWhileHeld)
{
    // These are static because the callbacks are plain function pointers, so their lambdas cannot
    // capture locals. They keep their values between runs of the test and are therefore reset
    // first.
    static int toggles;
    static ProjektInfo* playing;
    toggles = 0;
    // A made-up address that serves as an identity; the callbacks compare it and never dereference
    // it.
    playing = reinterpret_cast<ProjektInfo*>(0x1000);
    GetAudioEngineServices().GetPlayingProject = [] { return playing; };
    GetAudioEngineServices().TogglePlayback = [](ProjektInfo* project, int) { toggles += project == playing; };
    Make(120, 30, JXF_HORIZONTAL, 100, -1, 10);
    fader.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    // Bit 30 of lParam says the key was already down, which marks an auto-repeat; 0x4000 << 16
    // sets exactly that bit.
    fader.SendMessage(WM_KEYDOWN, VK_SPACE, 1 | (0x4000 << 16)); // the repeat
    fader.SendMessage(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(toggles, 1);
    // With nothing playing, a call that passed null would compare equal and be counted too, so the
    // unchanged total proves that no call was made.
    playing = nullptr;
    fader.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(toggles, 1) << "nothing plays";
}

TEST_F(JXFaderFixture, ATransparentFaderShowsTheParentThroughItsMask)
{
    const COLORREF under = RGB(10, 120, 200);
    {
        // The parent is painted before the fader exists, so there is a known colour for it to show
        // through.
        CClientDC dc(&parent);
        dc.FillSolidRect(0, 0, 300, 220, under);
    }
    ASSERT_EQ(Pixel(30, 15), under);
    Make(120, 30, JXF_HORIZONTAL | JXF_TRANSPARENT | JXF_AREA_FROM_MASK, 100, -1, 100, true, 10, 18);
    // A mask of 80 x 30: white (kept) on the left half, black on the right.
    {
        CClientDC window(&fader);
        CBitmap& mask = fader.GetMaskBitmap();
        ASSERT_TRUE(mask.CreateCompatibleBitmap(&window, 80, 30));
        CDC dc;
        dc.CreateCompatibleDC(&window);
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(mask.GetSafeHandle()));
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
        dc.FillSolidRect(40, 0, 40, 30, RGB(0, 0, 0));
        // GDI lets a bitmap be selected into one device context at a time, so the mask must be
        // deselected here before the fader can use it for painting.
        dc.SelectObject(old);
    }
    // The mask was filled after set-up, so a repaint is needed for it to take effect. Column 30
    // falls in its white half and column 60 in its black half, while column 90 lies beyond its 80
    // pixels.
    fader.Invalidate(FALSE);
    EXPECT_EQ(Pixel(30, 15), under) << "the parent's background, kept by the white mask";
    EXPECT_EQ(Pixel(60, 15), RGB(0, 0, 0)) << "cleared by the black mask";
    EXPECT_EQ(Pixel(114, 15), kJXThumb) << "the thumb at the maximum";
    EXPECT_NE(Pixel(90, 15), kGround) << "no background picture in transparent mode";
}

TEST_F(JXFaderFixture, AThreeSliceThumbStretchesItsMiddle)
{
    // A vertical thumb of 10 x 20 drawn 40 high: 4 rows of each end kept.
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE, CRect(kJXFaderX, kJXFaderY, kJXFaderX + 10, kJXFaderY + 150),
                             &parent, kJXFaderId));
    auto thumb = std::make_unique<CDIB>();
    ASSERT_TRUE(thumb->CreateFromRect(RECT{0, 0, 10, 20}, 24, 0));
    for (int row = 0; row < 20; ++row) {
        const COLORREF c = row < 4 ? RGB(255, 0, 0) : row >= 16 ? RGB(0, 0, 255) : RGB(0, 255, 0);
        // The address is fetched anew for every row because DIB rows are padded to four bytes: ten
        // 24-bit pixels take 30 bytes, but a row occupies 32. Within a pixel the order is blue,
        // green, red.
        BYTE* p = DibRowAddress(thumb->GetHeader(), thumb->GetBits(), row);
        for (int x = 0; x < 10; ++x, p += 3) {
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    CDIB* same = MakeSkinPicture(10, 20, {kJXThumb}).release();
    fader.SetUp(kJXFaderId, 100, -1, 0, 100, &parent, thumb.release(), same,
                MakeSkinPicture(10, 150, {kGround}).release(), JXF_THREE_SLICE | JXF_STRETCHED);
    // Doubling 20 rows to 40 tells slicing from plain scaling: the red and blue ends stay 4 rows
    // high and the green middle grows from 12 rows to 32.
    fader.SetThumbSize(10, 40);
    fader.Invalidate(FALSE);
    // At the maximum the thumb spans rows 0..39.
    EXPECT_EQ(Pixel(5, 1), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(5, 20), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(5, 38), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(5, 60), kGround);
}

TEST_F(JXFaderFixture, CreateLoadsThePicturesByTheirPaths)
{
    // Stands in for the picture loader and answers two paths; any other path gets null, as for a
    // picture that cannot be loaded.
    GetMainFrameServices().LoadFrameBitmap = [](const char* path) -> CDIB* {
        const std::string name = path;
        if (name == "bitmaps\\fader-back.bmp")
            return MakeSkinPicture(150, 30, {kGround}).release();
        if (name == "bitmaps\\fader-thumb.bmp")
            return MakeSkinPicture(30, 18, {kJXThumb}).release();
        return nullptr;
    };
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE, CRect(kJXFaderX, kJXFaderY, kJXFaderX + 150, kJXFaderY + 30),
                             &parent, kJXFaderId));
    // This overload is called on the window that already exists and sets up the fader from picture
    // paths. SetThumbSize is not called, so the 30-pixel width comes from the loaded picture.
    fader.Create(kJXFaderId, 100, 0, 0, 50, &parent, "bitmaps\\fader-thumb.bmp", "bitmaps\\fader-thumb.bmp",
                 "bitmaps\\fader-back.bmp", JXF_HORIZONTAL);
    // Cleared as soon as the pictures are loaded, since TearDown does not reset this callback.
    GetMainFrameServices().LoadFrameBitmap = nullptr;
    fader.Invalidate(FALSE);
    EXPECT_EQ(Pixel(75, 15), kJXThumb);
    EXPECT_EQ(Pixel(20, 15), kGround);
    EXPECT_EQ(fader.GetThumbPosition(), 75) << "15 + 120 * 50 / 100 with the 30-pixel thumb of set-up";
}

TEST_F(JXFaderFixture, MissingPicturesAreNotDrawnAndTraced)
{
    TraceCapture trace("jx_fader_trace.log");
    Make(120, 30, JXF_HORIZONTAL | JXF_STRETCHED, 100, 50, 10, false);
    fader.Invalidate(FALSE);
    const COLORREF beforeDrag = Pixel(20, 15);
    Mouse(WM_LBUTTONDOWN, 20, 15);
    // The drag still works without pictures: 40 pixels right of the value 10 gives 50, the
    // default. Landing there is what makes the fader look for its default-value thumb and trace
    // that it is missing.
    Mouse(WM_MOUSEMOVE, 60, 15); // onto the default value
    Mouse(WM_LBUTTONUP, 60, 15, 0);
    EXPECT_EQ(fader.GetValue(), 50);
    EXPECT_EQ(Pixel(20, 15), beforeDrag) << "nothing drawn where the thumb was";
    EXPECT_TRUE(trace.Contains("JX_Fader 9: no background picture, not drawn"));
    EXPECT_TRUE(trace.Contains("JX_Fader 9: no default-value thumb picture, not drawn"));
}

} // namespace
