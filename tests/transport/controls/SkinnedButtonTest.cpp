// The skinned multi-state button driven through the window layer: the
// parent's messages in order for presses, releases, toggles, right and
// double clicks, auto-repeat on the manual clock, the hover sound, the
// shortened caption, and each face sampled on the composed screen.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/transport/controls/SkinPictures.h"

#include "platform/mfc/DC.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/SkinnedButton.h"
#include "core/MainFrameServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Drives one button with simulated mouse input or direct window messages, then compares what its
// parent received and which face is on the screen. Each face has a plain colour of its own, so a
// single pixel identifies the state. Make creates the button, gives it its pictures and throws
// away the messages of that setup; Take then hands out what arrived since the last call. Repeats
// run on the manual clock, and sounds go to a recorder in place of the player.
constexpr COLORREF kNormal = RGB(200, 30, 30), kPressed = RGB(30, 200, 30), kAlternate = RGB(30, 30, 200),
                   kDisabled = RGB(90, 90, 90);
constexpr int kButtonParentX = 100, kButtonParentY = 100, kButtonX = 10, kButtonY = 10, kButtonWidth = 60,
              kButtonHeight = 24;
constexpr UINT kButtonId = 31;

// Global because the PlayWave hook is a plain function pointer and cannot carry a fixture; SetUp
// clears it so that tests don't see each other's sounds.
std::vector<std::string> g_played;
BOOL RecordPlayWave(const char* path)
{
    g_played.emplace_back(path);
    return TRUE;
}

struct ButtonFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(1000000);
        // The expected lists in the tests are made up of these four messages, so adding one here
        // can change what they must contain.
        parent.logged = {WM_COMMAND, ZJB_MSG_HIDE_TIPS, ZJB_MSG_PRESSED, ZJB_MSG_RELEASED};
        normal = MakeSkinPicture(kButtonWidth, kButtonHeight, {kNormal});
        pressed = MakeSkinPicture(kButtonWidth, kButtonHeight, {kPressed});
        alternate = MakeSkinPicture(kButtonWidth, kButtonHeight, {kAlternate});
        disabled = MakeSkinPicture(kButtonWidth, kButtonHeight, {kDisabled});
        g_played.clear();
    }
    void TearDown() override
    {
        if (button.GetSafeHwnd())
            button.DestroyWindow();
        PumpMessages();
        // The hook is shared beyond this fixture, so the recorder is taken out again even if a
        // test stopped early.
        GetMainFrameServices().PlayWave = nullptr;
        UseRealUserClock();
    }
    void Make(DWORD flags, const char* caption = nullptr)
    {
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                  CRect(kButtonX, kButtonY, kButtonX + kButtonWidth, kButtonY + kButtonHeight), &parent,
                                  kButtonId));
        button.SetBitmaps(kButtonId, normal.get(), pressed.get(), caption, flags, nullptr, nullptr, disabled.get(), 0,
                          0, kButtonWidth, kButtonHeight, 0);
        button.SetAlternateBitmap(alternate.get(), 0, 0, kButtonWidth, kButtonHeight);
        PumpMessages();
        // Cleared only after the pump, so messages still queued from the creation do not reach the
        // test.
        parent.messages.clear();
    }
    static POINT Screen(int x, int y) { return {kButtonParentX + kButtonX + x, kButtonParentY + kButtonY + y}; }
    // In buttonState 1 presses, -1 releases and 0 only moves, with the button staying as it was.
    // The point is relative to the button: (20, 12) is (130, 122) on the screen.
    void Mouse(int x, int y, int buttonState)
    {
        const POINT p = Screen(x, y);
        LeftMouse(p.x, p.y, buttonState);
    }
    // Samples close to the corner, where the centred caption does not reach.
    COLORREF Face() { return PixelAt(Screen(3, 3).x, Screen(3, 3).y); }
    // Pumps first so that posted messages are included, then empties the log; a second call
    // returns only what is new.
    std::vector<ParentMessage> Take()
    {
        PumpMessages();
        auto taken = parent.messages;
        parent.messages.clear();
        return taken;
    }
    // WM_COMMAND carries the control id in the low word, the code in the high word and the window
    // handle in lParam. The handle is read on each call, so this needs a living button.
    ParentMessage Command(WORD code) const
    {
        return {WM_COMMAND, MAKEWPARAM(kButtonId, code), reinterpret_cast<LPARAM>(button.GetSafeHwnd())};
    }
    // A click is the command with code 0; press, release, right and double clicks have other codes
    // and are not counted.
    int Clicks(const std::vector<ParentMessage>& messages) const
    {
        return static_cast<int>(std::count(messages.begin(), messages.end(), Command(0)));
    }

    // Comes before the button so that it is destroyed after its child.
    RecordingParent parent{kButtonParentX, kButtonParentY, 200, 100};
    ZJ_UniButton button;
    std::unique_ptr<CDIB> normal, pressed, alternate, disabled;
};

TEST_F(ButtonFixture, APressAndReleaseReportInOrder)
{
    Make(ZJB_PRIVATE_MESSAGES);
    Mouse(20, 12, 1);
    EXPECT_EQ(Face(), kPressed);
    Mouse(20, 12, -1);
    EXPECT_EQ(Face(), kNormal);
    // The order is the contract: tips are hidden before the press is reported, each private
    // message precedes its command, and the click with code 0 comes last.
    const std::vector<ParentMessage> expected = {
        {ZJB_MSG_HIDE_TIPS, 0, 0},        {ZJB_MSG_PRESSED, kButtonId, 1}, Command(ZJB_CODE_PRESS),
        {ZJB_MSG_RELEASED, kButtonId, 0}, Command(ZJB_CODE_RELEASE),       Command(0),
    };
    EXPECT_EQ(Take(), expected);
}

TEST_F(ButtonFixture, TheClickCanComeOnThePress)
{
    Make(0);
    // Make has no parameter for the extended flags, so the bitmaps are set a second time on the
    // same window with the click moved to the press.
    button.SetBitmaps(kButtonId, normal.get(), pressed.get(), nullptr, 0, nullptr, nullptr, nullptr, 0, 0, kButtonWidth,
                      kButtonHeight, ZJB_EX_CLICK_ON_PRESS);
    Mouse(20, 12, 1);
    EXPECT_EQ(Clicks(Take()), 1);
    Mouse(20, 12, -1);
    EXPECT_EQ(Clicks(Take()), 0);
}

TEST_F(ButtonFixture, AReleaseOutsideSendsNothingAndAToggleKeepsItsState)
{
    Make(ZJB_TOGGLE);
    Mouse(20, 12, 1);
    // (150, 60) is outside the 60 x 24 button; the move with the button held comes before the
    // release, as in a real drag.
    Mouse(150, 60, 0);
    Mouse(150, 60, -1);
    const auto messages = Take();
    EXPECT_EQ(Clicks(messages), 0);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), Command(ZJB_CODE_RELEASE)), 0);
    EXPECT_FALSE(button.GetCheck());
    // A press elsewhere dragged over the button is no click either.
    Mouse(150, 60, 1);
    Mouse(20, 12, 0);
    Mouse(20, 12, -1);
    EXPECT_EQ(Clicks(Take()), 0);
}

TEST_F(ButtonFixture, ATogglePressFlipsItsCheckAndKeepsThePressedFace)
{
    Make(ZJB_TOGGLE);
    Mouse(20, 12, 1);
    Mouse(20, 12, -1);
    EXPECT_TRUE(button.GetCheck());
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    Mouse(50, 50, 0); // away, so the face is not a hover face
    EXPECT_EQ(Face(), kPressed);
    // Clearing the check through the message also repaints: the pressed face gives way to the
    // normal one.
    button.SendMessage(BM_SETCHECK, 0);
    EXPECT_EQ(Face(), kNormal);
    EXPECT_FALSE(button.GetCheck());
}

TEST_F(ButtonFixture, CheckingAPlainButtonChangesNothing)
{
    Make(0);
    // Only a toggle button takes a check; here the message must alter neither the state nor the
    // face.
    button.SendMessage(BM_SETCHECK, 1);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 0);
    EXPECT_EQ(Face(), kNormal);
}

TEST_F(ButtonFixture, IgnoredClicksStillHideTheTips)
{
    Make(ZJB_IGNORE_CLICKS | ZJB_PRIVATE_MESSAGES);
    Mouse(20, 12, 1);
    EXPECT_EQ(Face(), kNormal);
    Mouse(20, 12, -1);
    button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 12));
    // Press, release and double click together yield one message, the one that hides the tips; the
    // private press and release are suppressed despite their flag.
    const std::vector<ParentMessage> expected = {{ZJB_MSG_HIDE_TIPS, 0, 0}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(ButtonFixture, RightAndDoubleClicksHaveTheirOwnCodes)
{
    Make(0);
    // Sent straight to the button, so these coordinates are its own and not the screen's.
    button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 12));
    button.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 12));
    button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 12));
    // x = 120 is beyond the width of 60, so this second pair adds no right click to the expected
    // list.
    button.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(120, 12)); // released off the button
    button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 12));
    const std::vector<ParentMessage> expected = {Command(ZJB_CODE_RIGHT_CLICK), Command(ZJB_CODE_DOUBLE_CLICK)};
    EXPECT_EQ(Take(), expected);
    // Ends the press that the double click began, after the messages have been compared.
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 12));
}

TEST_F(ButtonFixture, AutoRepeatClicksWhileHeldAndStopsWhenTheCursorLeaves)
{
    Make(ZJB_AUTO_REPEAT);
    Mouse(20, 12, 1);
    // Drops the messages of the press itself, so the counts below are repeats alone.
    Take();
    AdvanceClock(170);
    EXPECT_EQ(Clicks(Take()), 1);
    // That makes three clicks within 490 ms of holding.
    AdvanceClock(320);
    EXPECT_EQ(Clicks(Take()), 2);
    // Leaving stops the repeat although the mouse button is still down: another 500 ms bring no
    // click.
    Mouse(150, 60, 0); // held, but outside the window
    AdvanceClock(500);
    EXPECT_EQ(Clicks(Take()), 0);
    Mouse(150, 60, -1);
}

TEST_F(ButtonFixture, TheHoverSoundStartsOnEntryAndEndsOnLeaving)
{
    GetMainFrameServices().PlayWave = RecordPlayWave;
    Make(0);
    button.m_hoverSound = TRUE;
    button.m_soundFile = "hover.wav";
    Mouse(20, 12, 0);
    // A move within the button is no new entry, so the count stays at one.
    Mouse(25, 12, 0);
    EXPECT_EQ(g_played.size(), 1u);
    Mouse(150, 60, 0);
    // Leaving plays the same file once more, which makes two entries.
    EXPECT_EQ(g_played, (std::vector<std::string>{"hover.wav", "hover.wav"}));
}

TEST_F(ButtonFixture, FacesFollowTheStates)
{
    Make(0, "Play");
    EXPECT_EQ(Face(), kNormal);
    Mouse(20, 12, 0);
    EXPECT_EQ(Face(), kAlternate); // hovering shows the alternate face
    Mouse(150, 60, 0);
    EXPECT_EQ(Face(), kNormal);
    // Shows the alternate face without any hovering; the cursor was moved away just before.
    button.ShowAlternate(TRUE);
    EXPECT_EQ(Face(), kAlternate);
    button.ShowAlternate(FALSE);
    button.Press();
    EXPECT_EQ(Face(), kPressed);
    button.Release();
    // The caption is drawn centred: text pixels in the middle, none at the edges.
    const RECT area{Screen(0, 0).x, Screen(0, 0).y, Screen(kButtonWidth, kButtonHeight).x,
                    Screen(kButtonWidth, kButtonHeight).y};
    // Counts what is not the face's colour: the area less its matching pixels. This works because
    // each face is one flat colour, so the caption is all that can differ.
    const auto textPixels = [&](const RECT& r, COLORREF face) {
        return (r.right - r.left) * (r.bottom - r.top) - CountColor(r, face);
    };
    EXPECT_GT(textPixels(area, kNormal), 20);
    EXPECT_GT(CountColor(area, RGB(0, 0, 0)), 0);
    // The first 15 columns hold no text at all, which a caption drawn from the left edge would
    // fail.
    EXPECT_EQ(textPixels(RECT{area.left, area.top, area.left + 15, area.bottom}, kNormal), 0);
    SaveWindowScreenshot(parent.GetSafeHwnd(), "skinned-button");
    // The disabled caption is still drawn, as more than 20 pixels differ from the face, but no
    // longer in black.
    button.EnableWindow(FALSE);
    EXPECT_EQ(Face(), kDisabled);
    EXPECT_GT(textPixels(area, kDisabled), 20);
    EXPECT_EQ(CountColor(area, RGB(0, 0, 0)), 0);
}

TEST_F(ButtonFixture, ADirectButtonLeavesItsMagentaUnpainted)
{
    // Two slices of 30 pixels: columns 0 to 29 are magenta, 30 to 59 the normal colour. The points
    // at x = 5 and x = 45 fall into one each.
    auto keyed = MakeSkinPicture(kButtonWidth / 2, kButtonHeight, {RGB(255, 0, 255), kNormal});
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                              CRect(kButtonX, kButtonY, kButtonX + kButtonWidth, kButtonY + kButtonHeight), &parent,
                              kButtonId));
    button.SetBitmaps(kButtonId, keyed.get(), pressed.get(), nullptr, ZJB_DIRECT, nullptr, nullptr, nullptr, 0, 0,
                      kButtonWidth, kButtonHeight, 0);
    button.Invalidate();
    EXPECT_NE(PixelAt(Screen(5, 12).x, Screen(5, 12).y), RGB(255, 0, 255));
    EXPECT_EQ(PixelAt(Screen(45, 12).x, Screen(45, 12).y), kNormal);
    // The pressed picture has no magenta, so the point that was left out before is now painted.
    button.Press();
    EXPECT_EQ(PixelAt(Screen(5, 12).x, Screen(5, 12).y), kPressed);
}

TEST_F(ButtonFixture, ALongCaptionEndsInDotsAndFits)
{
    Make(0);
    CClientDC dc(&button);
    const struct {
        const char* text;
        bool shortened;
    } cases[] = {{"Go", false}, {"Play the whole movie from here", true}, {"Schnitt ändern überall", true}};
    for (const auto& c : cases) {
        const std::string shown = button.ShortenCaption(dc, c.text, kButtonWidth);
        SIZE size{};
        GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        if (!c.shortened) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // The limit is checked on the finished text, dots included, measured in the same device
        // context that the shortening used.
        EXPECT_LE(size.cx, 57) << shown; // 95 percent of 60
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;
        // rfind with position 0 can only match at the start, so this demands that the part before
        // the dots is an unbroken beginning of the caption.
        EXPECT_EQ(std::string(c.text).rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
    }
}

TEST_F(ButtonFixture, ACloneHasTheSameIdAndFacesUnderItsNewParent)
{
    Make(0, "Rec");
    RecordingParent other(350, 100, 200, 100);
    // Clone returns a new control that the caller owns, here through the base class.
    std::unique_ptr<CZJ_Base> copy(button.Clone(&other));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetControlId(), static_cast<int>(kButtonId));
    EXPECT_EQ(copy->GetParent(), &other);
    EXPECT_EQ(static_cast<ZJ_UniButton*>(copy.get())->GetCaption(), std::string("Rec"));
    PumpMessages();
    // Three pixels in from the new parent's corner. A copy that kept the original's place at (10,
    // 10) would not cover this point.
    EXPECT_EQ(PixelAt(353, 103), kNormal);
    // The window is destroyed while both the copy and its parent still exist.
    copy->DestroyWindow();
}

} // namespace
