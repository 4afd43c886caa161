// The rotary knob on the composed screen: the pointer's angle and colour,
// wrapping in full-turn mode, the wheel's steps and snapping, the drag that
// ignores a jump across the 300-degree gap, the double-click toggle, and a
// frame strip at its maximum showing its last frame.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/transport/controls/SkinPictures.h"

#include "core/SpecialFolders.h"
#include "pictures/PictureFiles.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/ZovKnob.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;

namespace {

constexpr COLORREF kFace = RGB(40, 40, 40);
constexpr int kKnobParentX = 260, kKnobParentY = 60, kKnobX = 10, kKnobY = 10, kKnobSize = 40;
constexpr int kKnobId = 12;

struct ZovKnobFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(5000000);
        parent.logged = {ZOVK_MSG_VALUE, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
        face = MakeSkinPicture(kKnobSize, kKnobSize, {kFace});
    }
    void TearDown() override
    {
        if (knob.GetSafeHwnd())
            knob.DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    void Make(DWORD flags, int maximum, int defaultValue, int value)
    {
        ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                CRect(kKnobX, kKnobY, kKnobX + kKnobSize, kKnobY + kKnobSize), &parent, kKnobId));
        ASSERT_TRUE(knob.SetBitmaps(kKnobId, maximum, defaultValue, face.get(), value, &parent, flags, 0, 0, 0, 0));
        PumpMessages();
        parent.messages.clear();
    }
    void Mouse(UINT message, int x, int y, UINT keys = MK_LBUTTON)
    {
        knob.SendMessage(message, keys, MAKELPARAM(x, y));
        PumpMessages();
    }
    void Wheel(int delta, bool shift = false)
    {
        if (shift) {
            InjectKey(VK_SHIFT, true);
            PumpMessages();
        }
        knob.SendMessage(ZOVK_FORWARDED_WHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)), 0);
        if (shift) {
            InjectKey(VK_SHIFT, false);
            PumpMessages();
        }
    }
    COLORREF Pixel(int x, int y) { return PixelAt(kKnobParentX + kKnobX + x, kKnobParentY + kKnobY + y); }
    // The real mouse at a client point of the knob: 1 press, -1 release, 0 a move.
    void Real(int x, int y, int button) { LeftMouse(kKnobParentX + kKnobX + x, kKnobParentY + kKnobY + y, button); }
    // Starts a turn: the press, and the first move that puts the cursor on the pointer.
    void Grab()
    {
        Real(20, 20, 1);
        Real(21, 20, 0);
    }

    RecordingParent parent{kKnobParentX, kKnobParentY, 120, 120};
    CZovKnob knob;
    std::unique_ptr<CDIB> face;
};

TEST_F(ZovKnobFixture, ThePointerSweepsThreeHundredDegreesFromTheLowerLeft)
{
    struct Case {
        int value;
        POINT end;
        COLORREF colour;
    } cases[] = {
        {0, {13, 31}, ZOVK_POINTER_COLOUR},     // 30 degrees clockwise from straight down
        {50, {20, 6}, ZOVK_POINTER_AT_DEFAULT}, // straight up, at the default
        {100, {27, 31}, ZOVK_POINTER_COLOUR},   // 330 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (knob.GetSafeHwnd())
            knob.DestroyWindow();
        Make(0, 100, 50, c.value);
        const POINT end = knob.PointerEnd();
        EXPECT_NEAR(end.x, c.end.x, 1);
        EXPECT_NEAR(end.y, c.end.y, 1);
        EXPECT_EQ(Pixel((20 + end.x) / 2, (20 + end.y) / 2), c.colour);
        EXPECT_EQ(Pixel(3, 3), kFace);
    }
    EXPECT_TRUE(knob.GetFlags() & ZOVK_ALWAYS);
}

TEST_F(ZovKnobFixture, AFullTurnWrapsPastEitherEnd)
{
    Make(ZOVK_FULL_TURN, 100, 0, 95);
    knob.StepBy(10);
    EXPECT_EQ(knob.GetValue(), 5);
    knob.StepBy(-10);
    EXPECT_EQ(knob.GetValue(), 95);
    knob.DestroyWindow();
    Make(0, 100, 0, 95);
    knob.StepBy(10);
    EXPECT_EQ(knob.GetValue(), 100) << "300 degrees: held at the end";
    const std::vector<ParentMessage> expected = {{ZOVK_MSG_VALUE, kKnobId, 100}};
    PumpMessages();
    EXPECT_EQ(parent.messages, expected);
}

TEST_F(ZovKnobFixture, TheWheelStepsTenOrOneWithShiftAndMaySnap)
{
    struct Case {
        DWORD flags;
        int start, delta;
        bool shift;
        int value;
    } cases[] = {
        {0, 23, 120, false, 33},
        {0, 23, -120, false, 13},
        {0, 23, 120, true, 24},
        {ZOVK_SNAP_WHEEL, 23, 120, false, 30},  // down to 20, then up a step
        {ZOVK_SNAP_WHEEL, 23, -120, false, 20}, // up to 30, then down a step
        {ZOVK_SNAP_WHEEL, 20, 120, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start * 1000 + c.delta);
        if (knob.GetSafeHwnd())
            knob.DestroyWindow();
        Make(c.flags, 100, 0, c.start);
        Wheel(c.delta, c.shift);
        EXPECT_EQ(knob.GetValue(), c.value);
    }
}

TEST_F(ZovKnobFixture, DraggingAcrossTheGapDoesNotFlipTheValue)
{
    Make(0, 100, 50, 1);
    Grab(); // the press steps to 0 (left of the middle)
    ASSERT_EQ(knob.GetValue(), 0);
    Real(30, 35, 0); // lower right: the other end of the scale
    EXPECT_EQ(knob.GetValue(), 0);
    Real(15, 5, 0); // a little left of the top
    EXPECT_EQ(knob.GetValue(), 43);
    Real(15, 5, -1);
    ASSERT_FALSE(parent.messages.empty());
    EXPECT_EQ(parent.messages.back(), (ParentMessage{WM_LBUTTONUP, 0, MAKELPARAM(15, 5)})) << "the parent hears it";
    // With a full turn the same move is taken.
    knob.DestroyWindow();
    Make(ZOVK_FULL_TURN, 100, 50, 1);
    Grab();
    Real(30, 35, 0);
    EXPECT_GT(knob.GetValue(), 85);
    Real(30, 35, -1);
}

TEST_F(ZovKnobFixture, ADoubleClickTogglesBetweenTheDefaultAndTheValueBeforeIt)
{
    Make(0, 100, 50, 70);
    Mouse(WM_LBUTTONDBLCLK, 20, 20);
    EXPECT_EQ(knob.GetValue(), 50);
    Mouse(WM_LBUTTONDBLCLK, 20, 20);
    EXPECT_EQ(knob.GetValue(), 70);
    // In the outer quarters a double click is a press.
    Mouse(WM_LBUTTONDBLCLK, 38, 20);
    EXPECT_EQ(knob.GetValue(), 71);
    Mouse(WM_LBUTTONUP, 38, 20, 0);
}

TEST_F(ZovKnobFixture, AFrameStripAtItsMaximumShowsTheLastFrame)
{
    // Six frames of 40 x 40 in three columns and two rows, each its own colour.
    const COLORREF colours[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0),
                                RGB(0, 40, 0), RGB(0, 50, 0), RGB(0, 0, 60)};
    CDIB strip;
    ASSERT_TRUE(strip.CreateFromRect(RECT{0, 0, 3 * kKnobSize, 2 * kKnobSize}, 24, 0));
    for (int y = 0; y < 2 * kKnobSize; ++y)
        for (int x = 0; x < 3 * kKnobSize; ++x) {
            const COLORREF c = colours[(y / kKnobSize) * 3 + x / kKnobSize];
            BYTE* p = DibRowAddress(strip.GetHeader(), strip.GetBits(), y) + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Bitmaps", "Default", true);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = std::filesystem::path(folder) / "ZovKnobTestFrames.bmp";
    ASSERT_TRUE(SaveDibAsBmp(file, strip.GetHeader(), strip.GetBits()));
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE, CRect(kKnobX, kKnobY, kKnobX + kKnobSize, kKnobY + kKnobSize),
                            &parent, kKnobId));
    const int loaded = knob.SetFrameStrip(kKnobId, 100, 0, "ZovKnobTestFrames", 100, &parent, 0, 3, 2);
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded);
    knob.Invalidate(TRUE);
    EXPECT_EQ(Pixel(20, 20), colours[5]);
    knob.StepBy(-50); // frame 3 of 0..5: second row, first column
    EXPECT_EQ(Pixel(20, 20), colours[3]);
    knob.StepBy(-50);
    EXPECT_EQ(Pixel(20, 20), colours[0]);
}

} // namespace
