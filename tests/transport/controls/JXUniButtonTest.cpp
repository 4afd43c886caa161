// The picture button driven by mouse, timer and key messages: toggling,
// auto-repeat on the steppable clock, command on press, the help text with
// its arguments (and skin texts that look like formats), BM_SETCHECK, the
// info static, Space, and the pictures (or their absence) on the screen.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/transport/controls/SkinPictures.h"
#include "tests/support/TraceCapture.h"

#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "platform/mfc/DC.h"
#include "tests/support/TestSupport.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/JXUniButton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Drives a picture button as the child of a recording parent and checks its commands, check state,
// help text, sound and pixels. Make creates the window and then calls Init with the parameters;
// tests that need a caption, help arguments or a sound do both steps themselves. Mouse sends input
// straight to the button, Commands pumps the queue and returns the notification codes, and Pixel
// samples the screen. Pictures come from a loader callback that must be installed before Init. The
// clock and the service callbacks are process-wide, so they are put back after use.
constexpr COLORREF kJXNormal = RGB(200, 30, 30), kJXPressed = RGB(30, 30, 200), kJXHover = RGB(30, 200, 30);
constexpr int kJXButtonParentX = 150, kJXButtonParentY = 150, kJXButtonX = 10, kJXButtonY = 10, kJXButtonSize = 40;
// The control id is wider than 16 bits. WM_COMMAND has room for the low word only, so 0x10077
// reaches the parent as 0x0077, while traces print the full value, 65655.
constexpr UINT kJXButtonId = 0x10077, kCommand = 0x0077, kInfoId = 555;

// Pictures by path: "normal", "pressed" and "hover" in their colours, and
// "small": 20 x 20 in the normal colour with a magenta (transparent) left half.
CDIB* PictureOfPath(const char* path)
{
    // The width passed is that of one colour cell: two cells of 10 pixels side by side make the
    // 20-pixel picture.
    if (!std::strcmp(path, "small"))
        return MakeSkinPicture(10, 20, {RGB(255, 0, 255), kJXNormal}).release();
    // CLR_INVALID marks a path that is not known and becomes a null picture below; the
    // missing-picture test relies on this with the name "none".
    const COLORREF colour = !std::strcmp(path, "normal")    ? kJXNormal
                            : !std::strcmp(path, "pressed") ? kJXPressed
                            : !std::strcmp(path, "hover")   ? kJXHover
                                                            : CLR_INVALID;
    return colour == CLR_INVALID ? nullptr : MakeSkinPicture(kJXButtonSize, kJXButtonSize, {colour}).release();
}

struct JXUniButtonFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(3000000);
        GetMainFrameServices().LoadFrameBitmap = &PictureOfPath;
        parent.logged = {WM_COMMAND};
        // The static shows the button's help text. It is a second child of the same parent, placed
        // to the right of the button so that it does not cover the sampled pixels.
        ASSERT_TRUE(info.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 10, 200, 30), &parent, kInfoId));
    }
    void TearDown() override
    {
        // Both children are destroyed before the queue is pumped, and the callbacks are cleared
        // after that, so messages handled during the pump still find them in place.
        if (button.GetSafeHwnd())
            button.DestroyWindow();
        info.DestroyWindow();
        PumpMessages();
        GetMainFrameServices().LoadFrameBitmap = nullptr;
        GetAudioEngineServices().GetPlayingProject = nullptr;
        GetAudioEngineServices().TogglePlayback = nullptr;
        UseRealUserClock();
    }
    void Make(DWORD flags, const char* pressed = "pressed", const char* normal = "normal")
    {
        // The window gets the low word of the id, whereas Init below receives the full one.
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                  CRect(kJXButtonX, kJXButtonY, kJXButtonX + kJXButtonSize, kJXButtonY + kJXButtonSize),
                                  &parent, kJXButtonId & 0xFFFF));
        JXUniButtonParams params;
        params.controlId = kJXButtonId;
        params.normalPicture = normal;
        params.pressedPicture = pressed;
        params.hoverPicture = "hover";
        params.flags = flags;
        params.infoControlId = kInfoId;
        button.Init(params);
        // Drops what creation and Init put in the queue, so Commands reports only what the test
        // does afterwards.
        PumpMessages();
        parent.messages.clear();
    }
    // The handler runs before this returns. Points outside the 40-pixel button are delivered as
    // well, which is how the tests play a release or a move away from it.
    void Mouse(UINT message, int x, int y, UINT keys = MK_LBUTTON)
    {
        button.SendMessage(message, keys, MAKELPARAM(x, y));
    }
    // The commands posted to the parent, by their codes.
    std::vector<WORD> Commands()
    {
        // Commands are posted, so they have to be pumped before they can be seen. Every entry is
        // also checked for its id and the button's window handle; an empty log checks neither. The
        // log is cleared, so each call covers the time since the previous one.
        PumpMessages();
        std::vector<WORD> codes;
        for (const ParentMessage& m : parent.messages) {
            EXPECT_EQ(LOWORD(m.wParam), kCommand);
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
            codes.push_back(HIWORD(m.wParam));
        }
        parent.messages.clear();
        return codes;
    }
    COLORREF Pixel(int x, int y)
    {
        // Adds both window offsets: Pixel(20, 20), the middle of the button, reads screen point
        // 150 + 10 + 20 = 180 in both directions.
        return PixelAt(kJXButtonParentX + kJXButtonX + x, kJXButtonParentY + kJXButtonY + y);
    }
    CString InfoText()
    {
        CString text;
        info.GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order, so the parent outlives the static and the button.
    RecordingParent parent{kJXButtonParentX, kJXButtonParentY, 260, 120};
    CStatic info;
    JX_UniButton button;
};

TEST_F(JXUniButtonFixture, AToggleFlipsOnlyWhenReleasedOverIt)
{
    Make(JXB_TOGGLE);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    // Column 200 is far outside the 40-pixel button, so this release cancels the click: the state
    // stays 0 and no command is posted.
    Mouse(WM_LBUTTONUP, 200, 20, 0);
    EXPECT_EQ(button.GetCheckState(), 0);
    EXPECT_TRUE(Commands().empty());
    Mouse(WM_LBUTTONDOWN, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    EXPECT_EQ(button.GetCheckState(), 1);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(Commands(), std::vector<WORD>{JXB_CLICKED});
    EXPECT_EQ(Pixel(20, 20), kJXPressed) << "a checked toggle keeps its pressed look";
    // Only 0 and 1 are tested as valid states; the indeterminate value 2 is ignored instead of
    // being taken as checked.
    button.SendMessage(BM_SETCHECK, 2);
    EXPECT_EQ(button.GetCheckState(), 1) << "BM_SETCHECK 2 changes nothing";
    button.SendMessage(BM_SETCHECK, 0);
    EXPECT_EQ(button.GetCheckState(), 0);
    EXPECT_EQ(Pixel(20, 20), kJXNormal);
}

TEST_F(JXUniButtonFixture, APushButtonShowsItsPressedPictureWhileHeld)
{
    Make(0);
    // A button without the toggle flag has no check state and reports -1, so callers must not
    // treat the result as a plain true or false.
    EXPECT_EQ(button.GetCheckState(), -1);
    EXPECT_EQ(Pixel(20, 20), kJXNormal);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(Pixel(20, 20), kJXPressed);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    EXPECT_EQ(Pixel(20, 20), kJXNormal);
    EXPECT_EQ(Commands(), std::vector<WORD>{JXB_CLICKED});
    Mouse(WM_RBUTTONDOWN, 20, 20, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, 20, 20, 0);
    // The release that follows a double-click posts an ordinary click as well, so a parent that
    // handles both codes is notified twice.
    Mouse(WM_LBUTTONDBLCLK, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    const std::vector<WORD> expected = {JXB_RIGHT_CLICKED, JXB_DOUBLE_CLICKED, JXB_CLICKED};
    EXPECT_EQ(Commands(), expected);
}

TEST_F(JXUniButtonFixture, WithoutAPressedPictureThePressedLookIsTheNormalOneSunken)
{
    // A null pressed picture asks for the fallback look: the normal picture stays and a sunken
    // frame is drawn round it. The centre therefore keeps its colour while two opposite corners
    // change.
    Make(0, nullptr);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(Pixel(20, 20), kJXNormal);
    EXPECT_NE(Pixel(0, 0), kJXNormal) << "the sunken edge";
    EXPECT_NE(Pixel(kJXButtonSize - 1, kJXButtonSize - 1), kJXNormal);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    EXPECT_EQ(Pixel(0, 0), kJXNormal);
}

TEST_F(JXUniButtonFixture, AutoRepeatPostsFromTheFifthTickOnAndOnceMoreOnRelease)
{
    Make(JXB_AUTO_REPEAT);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    // The extra 90 places each check between two ticks instead of on one. This needs a repeat
    // delay longer than 90, or a fifth tick would already have come.
    AdvanceClock(4 * JXB_REPEAT_DELAY + 90, 10);
    EXPECT_TRUE(Commands().empty()) << "four ticks";
    AdvanceClock(JXB_REPEAT_DELAY, 10);
    EXPECT_EQ(Commands().size(), 1u) << "the fifth";
    AdvanceClock(2 * JXB_REPEAT_DELAY, 10);
    EXPECT_EQ(Commands().size(), 2u) << "one at every tick";
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    // Three more delays pass after the release, so a timer left running would add commands to the
    // single one expected.
    AdvanceClock(3 * JXB_REPEAT_DELAY, 10);
    EXPECT_EQ(Commands(), std::vector<WORD>{JXB_CLICKED}) << "the release, then no more";
}

TEST_F(JXUniButtonFixture, CommandOnPressPostsAtThePressOnly)
{
    Make(JXB_COMMAND_ON_PRESS);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(Commands().size(), 1u);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    // The press has already posted the command; a second one at the release would run it twice for
    // one click.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(JXUniButtonFixture, HelpArgumentsFillThePlaceholdersAndTooFewAreTraced)
{
    TraceCapture trace("jx_unibutton_trace.log");
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE,
                              CRect(kJXButtonX, kJXButtonY, kJXButtonX + kJXButtonSize, kJXButtonY + kJXButtonSize),
                              &parent, kCommand));
    // The null entry ends the argument list. The text has two %s and there is one argument, so the
    // second placeholder becomes empty and the shortage is traced.
    const char* const one[] = {"clip.avi", nullptr};
    JXUniButtonParams params;
    params.controlId = kJXButtonId;
    params.normalPicture = "normal";
    params.flags = JXB_HELP_ARGUMENTS;
    params.helpStringId = 3800; // "...album\n%s\nnella cartella\n%s"
    params.helpArguments = one;
    params.infoControlId = kInfoId;
    button.Init(params);
    EXPECT_EQ(button.GetHelpText(), "Impossibile trovare il file dell'album\nclip.avi\nnella cartella\n");
    EXPECT_TRUE(trace.Contains("* Zu wenige Strings uebergeben oder zuviele %s im Hilfestring! *"));
    // The trace carries the full control id from the parameters, not the 16-bit id the window was
    // created with.
    EXPECT_TRUE(trace.Contains("* (JX_UniButton, function init, object id: 65655)"));
    // The info static shows the text while the mouse is over the button.
    Mouse(WM_MOUSEMOVE, 20, 20, 0);
    EXPECT_EQ(InfoText(), button.GetHelpText());
    Mouse(WM_MOUSEMOVE, 300, 20, 0);
    EXPECT_EQ(InfoText(), "");
}

TEST_F(JXUniButtonFixture, ASkinTextThatLooksLikeAFormatStaysText)
{
    struct Case {
        const char* text;
        std::vector<const char*> arguments;
        const char* filled;
        bool missing;
    } cases[] = {
        {"%n%x %d %s!", {"a"}, "%n%x %d a!", false},
        {"%s and %s", {"one", "two"}, "one and two", false},
        {"%s, %s", {"one"}, "one, ", true},
        {"100% %s", {"%s"}, "100% %s", false}, // an argument is taken as it is
        {"end %", {}, "end %", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Adds the terminator the function stops at, so the case without arguments passes a list
        // holding just null. The loop variable is not const because of this change.
        c.arguments.push_back(nullptr);
        bool missing = false;
        EXPECT_EQ(FillHelpArguments(c.text, c.arguments.data(), &missing), c.filled);
        EXPECT_EQ(missing, c.missing);
    }
}

TEST_F(JXUniButtonFixture, TheHoverPictureShowsWhileTheMouseIsOver)
{
    Make(0);
    Mouse(WM_MOUSEMOVE, 20, 20, 0);
    EXPECT_TRUE(button.IsHoverLook());
    EXPECT_EQ(Pixel(20, 20), kJXHover);
    // The button learns that the mouse has left from a move with a point outside its area.
    Mouse(WM_MOUSEMOVE, 200, 20, 0);
    EXPECT_FALSE(button.IsHoverLook());
    EXPECT_EQ(Pixel(20, 20), kJXNormal);
}

TEST_F(JXUniButtonFixture, MissingPicturesAreNotDrawnAndTraced)
{
    TraceCapture trace("jx_unibutton_missing.log");
    // These names are not null, but the loader finds nothing for them. Unlike a null pressed
    // picture, that is traced, and no sunken fallback is expected.
    Make(0, "none", "none"); // names that load nothing
    EXPECT_EQ(Pixel(20, 20), RGB(192, 192, 192)) << "only the light-grey ground";
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(Pixel(20, 20), RGB(192, 192, 192));
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    EXPECT_EQ(Commands(), std::vector<WORD>{JXB_CLICKED}) << "the button still works";
    EXPECT_TRUE(trace.Contains("JX_UniButton 65655: no normal picture, not drawn"));
    EXPECT_TRUE(trace.Contains("JX_UniButton 65655: no pressed picture, not drawn"));
}

TEST_F(JXUniButtonFixture, DirectModeDrawsTheKeyedPictureAtItsCorner)
{
    {
        CClientDC dc(&parent);
        // Painted before the button is created, so the pixels that direct mode leaves alone show a
        // known green.
        dc.FillSolidRect(0, 0, 260, 120, RGB(0, 90, 0));
    }
    // The 20-pixel picture in the lower right corner of the 40-pixel button covers 20 to 39 both
    // ways. Its magenta half takes columns 20 to 29 and lets the parent show; its coloured half
    // takes 30 to 39.
    Make(JXB_DIRECT | JXB_DIRECT_RIGHT | JXB_DIRECT_BOTTOM, "pressed", "small");
    button.Invalidate(FALSE);
    EXPECT_EQ(Pixel(35, 35), kJXNormal) << "the right half of the picture at the lower right";
    EXPECT_EQ(Pixel(25, 35), RGB(0, 90, 0)) << "its magenta half left out";
    EXPECT_EQ(Pixel(5, 5), RGB(0, 90, 0)) << "nothing elsewhere";
}

TEST_F(JXUniButtonFixture, ADisabledButtonWithoutItsPictureShowsTheNormalOneGreyed)
{
    Make(0);
    button.EnableWindow(FALSE);
    button.Invalidate(TRUE);
    const COLORREF greyed = Pixel(20, 20);
    EXPECT_NE(greyed, kJXNormal);
    // Green starts at only 30 in the normal colour, so it has ample room to rise. The exact grey
    // is left open; the test asks just for a change and a lighter green.
    EXPECT_GT(GetGValue(greyed), GetGValue(kJXNormal)) << "lightened";
    Mouse(WM_MOUSEMOVE, 20, 20, 0);
    EXPECT_FALSE(button.IsHoverLook()) << "no hover while disabled";
}

TEST_F(JXUniButtonFixture, TheCaptionIsDrawnInTheColourOfTheLook)
{
    // Neither text colour occurs in the button pictures, so every matching pixel must come from
    // the caption.
    constexpr COLORREF kText = RGB(250, 250, 0), kPressedText = RGB(0, 250, 250);
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE,
                              CRect(kJXButtonX, kJXButtonY, kJXButtonX + kJXButtonSize, kJXButtonY + kJXButtonSize),
                              &parent, kCommand));
    JXUniButtonParams params;
    params.controlId = kJXButtonId;
    params.normalPicture = "normal";
    params.pressedPicture = "pressed";
    params.caption = "HH";
    params.textColor = kText;
    params.pressedTextColor = kPressedText;
    button.Init(params);
    // The button's rectangle in screen coordinates, 160 to 200 both ways, for counting on the
    // composed screen.
    const RECT area{kJXButtonParentX + kJXButtonX, kJXButtonParentY + kJXButtonY,
                    kJXButtonParentX + kJXButtonX + kJXButtonSize, kJXButtonParentY + kJXButtonY + kJXButtonSize};
    EXPECT_GT(CountColor(area, kText), 5);
    EXPECT_EQ(CountColor(area, kPressedText), 0);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(CountColor(area, kText), 0);
    EXPECT_GT(CountColor(area, kPressedText), 5);
    Mouse(WM_LBUTTONUP, 20, 20, 0);
    // Setting the window text replaces the caption that came from the parameters.
    button.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("W"));
    EXPECT_EQ(button.GetCaption(), "W");
}

TEST_F(JXUniButtonFixture, TheSoundPlaysWhenTheMouseEntersAndStopsWhenItLeaves)
{
    // Static so that the captureless callback can reach it, and cleared first because it survives
    // a repeated run.
    static std::vector<std::string> played;
    played.clear();
    GetMainFrameServices().PlayWave = [](const char* path) {
        played.push_back(path);
        return TRUE;
    };
    TempDir temp;
    const std::string sound = temp / "hover.wav";
    std::FILE* f = std::fopen(sound.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file stays empty: it only has to open for the sound to count as available, and the
    // recorder above takes the place of real playback.
    std::fclose(f);
    const CString soundFile = sound.c_str();
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE,
                              CRect(kJXButtonX, kJXButtonY, kJXButtonX + kJXButtonSize, kJXButtonY + kJXButtonSize),
                              &parent, kCommand));
    JXUniButtonParams params;
    params.controlId = kJXButtonId;
    params.normalPicture = "normal";
    // The parameters hold a pointer to the string, so the string must live at least until Init has
    // read it.
    params.soundFile = &soundFile;
    button.Init(params);
    ASSERT_TRUE(button.IsSoundAvailable());
    Mouse(WM_MOUSEMOVE, 20, 20, 0);
    // A second move inside the button must not start the sound again; only crossing its edge
    // counts.
    Mouse(WM_MOUSEMOVE, 22, 20, 0);
    EXPECT_EQ(played.size(), 1u) << "once on entering";
    Mouse(WM_MOUSEMOVE, 300, 20, 0);
    EXPECT_EQ(played.size(), 2u) << "again on leaving, which ends it";
    // TearDown does not reset this callback, so the test does it itself once the last mouse move
    // is done.
    GetMainFrameServices().PlayWave = nullptr;
    // A sound file that cannot be opened is not available.
    const CString missing = (temp / "none.wav").c_str();
    params.soundFile = &missing;
    JX_UniButton other;
    // Init is called here without a window; availability can be settled from the file alone.
    other.Init(params);
    EXPECT_FALSE(other.IsSoundAvailable());
}

TEST_F(JXUniButtonFixture, SpaceTogglesThePlayingProjectOnce)
{
    static int toggles;
    toggles = 0;
    // The pointer is just a non-null token; the callbacks never look behind it.
    GetAudioEngineServices().GetPlayingProject = [] { return reinterpret_cast<ProjektInfo*>(0x2000); };
    GetAudioEngineServices().TogglePlayback = [](ProjektInfo*, int) { ++toggles; };
    Make(0);
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    // Bit 30 is set, so this is a repeat of a held key and must not toggle playback back again.
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 1 | (0x4000 << 16));
    EXPECT_EQ(toggles, 1);
    // The answer may contain further dialog-code bits, so it is masked before the comparison.
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE) & DLGC_BUTTON, static_cast<LRESULT>(DLGC_BUTTON));
}

} // namespace
