// The view's keys: the keyboard's repeat rate from the program settings,
// the arrows moving the play cursor one frame per step, and the held arrow
// stepping by the time passed on each tick until it is released.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/RangeCursor.h"
#include "views/TemporaryPlayback.h"
#include "views/ViewKeys.h"

#include "audio/Playback.h"
#include "core/SpecialFolders.h"
#include "listeners/ViewServices.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFrame = 100;

class ViewKeys : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetProgramIniAccess(&ini);
        GetViewServices().GetSamplesPerFrameUnit = [](ProjektInfo*) { return double(kFrame); };
        movie = std::make_unique<ArrangementBuilder>(1);
        movie->vip->pi_Size = 100000;
        SetPlayCursorPos(movie->vip, 1000, 0, 0);
    }
    void TearDown() override
    {
        InjectKey(VK_RIGHT, false);
        InjectKey(VK_LEFT, false);
        ArrowKeyRepeatTimerProc(0, 0);
        PumpMessages();
        movie.reset();
        SetProgramIniAccess(nullptr);
        ForgetKeyRepeatInterval();
        ModelFixture::TearDown();
    }
    static void PumpMessages()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    int32_t Cursor() const { return GetPlayCursorPos(movie->vip); }

    tev::test::TempDir dir;
    CProfileProgramIni ini{dir / "tev4.ini"};
    std::unique_ptr<ArrangementBuilder> movie;
};

TEST_F(ViewKeys, KeyboardSpeedGivesTheRepeatInterval)
{
    EXPECT_EQ(ReadKeyboardRepeatInterval(), 35u);
    struct Case {
        const char* speed;
        DWORD ms;
    };
    for (const Case& c :
         {Case{"31", 33}, Case{"0", 500}, Case{"15", 64}, Case{"32", 35}, Case{"-1", 35}, Case{"fast", 35}}) {
        ini.WriteIniText("Keyboard", "KeyboardSpeed", c.speed);
        EXPECT_EQ(ReadKeyboardRepeatInterval(), c.ms) << c.speed;
    }
    // Read once: a later change counts from the next start.
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "31");
    EXPECT_EQ(GetKeyRepeatInterval(), 33u);
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "0");
    EXPECT_EQ(GetKeyRepeatInterval(), 33u);
    ForgetKeyRepeatInterval();
    EXPECT_EQ(GetKeyRepeatInterval(), 500u);
}

TEST_F(ViewKeys, ArrowsMoveThePlayCursorByFrames)
{
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, 0, movie->vip));
    EXPECT_EQ(Cursor(), 1000 + kFrame);
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 3, 0, movie->vip));
    EXPECT_EQ(Cursor(), 1000 - 2 * kFrame);
    EXPECT_FALSE(HandleArrowKey(VK_UP, 1, 0, movie->vip));
    EXPECT_FALSE(IsResumeAfterArrowKey());
    // Shift counts as the arrow that is held.
    InjectKey(VK_LEFT, true);
    PumpMessages();
    EXPECT_TRUE(HandleArrowKey(VK_SHIFT, 1, 0, movie->vip));
    EXPECT_EQ(Cursor(), 1000 - 3 * kFrame);
    // Not before the start.
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 100, 0, movie->vip));
    EXPECT_EQ(Cursor(), 0);
}

TEST_F(ViewKeys, HeldRightStepsByTheTimePassedUntilReleased)
{
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "31"); // 33 ms
    InjectKey(VK_RIGHT, true);
    PumpMessages();
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, KEY_FLAG_REPEAT, movie->vip));
    EXPECT_TRUE(IsArrowKeyRepeatRunning());
    EXPECT_EQ(Cursor(), 1000 + kFrame);
    ArrowKeyRepeatTimerProc(0, 5000); // the first tick: one step
    EXPECT_EQ(Cursor(), 1000 + 2 * kFrame);
    ArrowKeyRepeatTimerProc(0, 5000 + 3 * 33 + 10); // three intervals passed
    EXPECT_EQ(Cursor(), 1000 + 5 * kFrame);
    ArrowKeyRepeatTimerProc(0, 5109 + 10); // less than one: still a step
    EXPECT_EQ(Cursor(), 1000 + 6 * kFrame);
    ArrowKeyRepeatTimerProc(0, 5119 + 40 * 33); // at most ten frames a step
    EXPECT_EQ(Cursor(), 1000 + 16 * kFrame);
    // A second auto-repeat message does not start another repeat.
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, KEY_FLAG_REPEAT, movie->vip));
    EXPECT_EQ(Cursor(), 1000 + 16 * kFrame);
    InjectKey(VK_RIGHT, false);
    PumpMessages();
    ArrowKeyRepeatTimerProc(0, 9000);
    EXPECT_FALSE(IsArrowKeyRepeatRunning());
    EXPECT_EQ(Cursor(), 1000 + 16 * kFrame);
}

} // namespace

namespace {

MSG KeyMessage(UINT message, UINT vk, UINT keyFlags = 0, HWND window = nullptr)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = static_cast<LPARAM>(1 | (static_cast<uint32_t>(keyFlags) << 16));
    return msg;
}

TEST_F(ViewKeys, EditKeysReachTheProjectUnlessTypedIntoAnEdit)
{
    MSG right = KeyMessage(WM_KEYDOWN, VK_RIGHT);
    EXPECT_TRUE(PreTranslateEditKeys(nullptr, &right, movie->vip, false));
    EXPECT_EQ(Cursor(), 1000 + kFrame);
    // Every release of the window keys stays with the window.
    MSG release = KeyMessage(WM_KEYUP, VK_RIGHT);
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &release, movie->vip, false));
    HWND edit = CreateWindowEx(0, "Edit", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    MSG typed = KeyMessage(WM_KEYDOWN, VK_LEFT, 0, edit);
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &typed, movie->vip, false));
    EXPECT_EQ(Cursor(), 1000 + kFrame);
    DestroyWindow(edit);
    // Other keys are left alone; without a project only the parents could take them.
    MSG other = KeyMessage(WM_KEYDOWN, 'A');
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &other, movie->vip, true));
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &right, nullptr, false));
}

TEST_F(ViewKeys, PlayAndArrowKeysInterruptSlowDrawing)
{
    struct Case {
        UINT vk;
        UINT flags;
        bool interrupts;
    };
    for (const Case& c :
         {Case{VK_SPACE, 0, true}, Case{VK_NUMPAD0, 0, true}, Case{VK_UP, 0, true}, Case{VK_DOWN, 0, false},
          Case{VK_INSERT, 0, true}, Case{VK_INSERT, KEY_FLAG_EXTENDED, false}, Case{'A', 0, false}}) {
        MSG msg = KeyMessage(WM_KEYDOWN, c.vk, c.flags);
        EXPECT_EQ(IsInterruptingInput(movie->vip, &msg), c.interrupts) << c.vk;
    }
    InjectKey(VK_SHIFT, true);
    PumpMessages();
    MSG down = KeyMessage(WM_KEYDOWN, VK_DOWN);
    EXPECT_TRUE(IsInterruptingInput(movie->vip, &down)) << "Down with Shift";
    InjectKey(VK_SHIFT, false);
    PumpMessages();
    MSG move{};
    move.message = WM_MOUSEMOVE;
    EXPECT_FALSE(IsInterruptingInput(movie->vip, &move));
    EXPECT_FALSE(IsInterruptingInput(nullptr, &down));
}

} // namespace

namespace {

TEST_F(ViewKeys, DownPlaysOneFrameAtTheCursorUntilItsRelease)
{
    ProjektInfo* vip = movie->vip;
    vip->pi_Periods = 44100;
    vip->pi_FrameRate = 25.0;
    vip->RangeInfo.ri_Right = 5000;
    EXPECT_EQ(OneFrameLength(vip), 1764);
    ASSERT_TRUE(HandleTransportKeyDown(VK_DOWN, 1, 0, vip));
    ASSERT_TRUE(IsTemporaryPlaybackActive());
    EXPECT_EQ(vip->RangeInfo.ri_Left, 1000);
    EXPECT_EQ(vip->RangeInfo.ri_Right, 1000 + 1764);
    // The key's repeats keep the one frame.
    EXPECT_TRUE(HandleTransportKeyDown(VK_DOWN, 1, KEY_FLAG_REPEAT, vip));
    EXPECT_EQ(vip->RangeInfo.ri_Right, 1000 + 1764);
    // Pressed again while its frame plays, Down keeps it playing.
    SetPlayingProject(vip);
    SetPlayingFlag(true);
    EXPECT_TRUE(HandleTransportKeyDown(VK_DOWN, 1, 0, vip));
    EXPECT_TRUE(IsPlaying(vip, PLAYING_OR_PRELOADING));
    EXPECT_TRUE(IsTemporaryPlaybackActive());
    SetPlayingFlag(false);
    SetPlayingProject(nullptr);
    HandleTransportKeyUp(VK_DOWN, 1, 0, vip);
    EXPECT_FALSE(IsTemporaryPlaybackActive());
    EXPECT_EQ(vip->RangeInfo.ri_Right, 5000) << "the user's range comes back";

    // The extended Insert is the editing key, not a play key.
    EXPECT_FALSE(HandleTransportKeyDown(VK_INSERT, 1, KEY_FLAG_EXTENDED, vip));
    EXPECT_FALSE(IsTemporaryPlaybackActive());
    // Numpad 0 during playback stops it instead.
    SetPlayingProject(vip);
    SetPlayingFlag(true);
    EXPECT_TRUE(HandleTransportKeyDown(VK_NUMPAD0, 1, 0, vip));
    EXPECT_FALSE(IsTemporaryPlaybackActive());
    EXPECT_FALSE(IsPlaying(vip, PLAYING_OR_PRELOADING));
    SetPlayingFlag(false);
    SetPlayingProject(nullptr);
    EndTemporaryPlayback(vip);
}

TEST_F(ViewKeys, ThePlaybackOptionsComeFromTheSettings)
{
    EXPECT_EQ(ReadPlaybackOptions(), 0u);
    ini.WriteIniText("Special", "PlaybackOptions", "2");
    EXPECT_EQ(ReadPlaybackOptions() & PLAYBACK_SPACE_STOPS, PLAYBACK_SPACE_STOPS);
}

} // namespace
