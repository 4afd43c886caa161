// The view's keys: the keyboard's repeat rate from the program settings,
// the arrows nudging the play cursor (whole frames on the grid, a frame
// unit with Shift, five times the step with Ctrl), and the held arrow
// stepping on each tick until it is released, faster with Shift.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"

#include "views/RangeCursor.h"
#include "views/Snapping.h"
#include "views/TemporaryPlayback.h"
#include "views/ViewKeys.h"

#include "audio/Playback.h"
#include "core/SpecialFolders.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/ProjectAccessors.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

namespace {

// The view's frame unit; the nudge on the grid: 100 ms of a 48 kHz movie
// rounded to whole frames of 25 a second, three of 1920 samples.
constexpr int32_t kFrameUnit = 100, kStep = 5760;
// The start of the tests' cursor: a whole number of steps.
constexpr int32_t kStart = 4 * kStep;

class ViewKeys : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetProgramIniAccess(&ini);
        GetViewServices().GetSamplesPerFrameUnit = [](ProjektInfo*) { return double(kFrameUnit); };
        movie = std::make_unique<ArrangementBuilder>(1);
        ProjektInfo* vip = movie->vip;
        vip->pi_Size = 1000000;
        vip->pi_Periods = 48000;
        vip->pi_FrameRate = 25.0;
        vip->pi_RasterOn = 1;
        SetStartEndMarkers(vip, 0, vip->pi_Size);
        SetPlayCursorPos(vip, kStart, 0, 0);
    }
    void TearDown() override
    {
        for (UINT vk : {VK_RIGHT, VK_LEFT, VK_SHIFT, VK_CONTROL})
            InjectKey(vk, false);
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
    static void Hold(UINT vk, bool down)
    {
        InjectKey(vk, down);
        PumpMessages();
    }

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

// The flags of an arrow's key message: the extended bit and the scan code.
constexpr UINT kRightFlags = KEY_FLAG_EXTENDED | 0x4D, kLeftFlags = KEY_FLAG_EXTENDED | 0x4B;

TEST_F(ViewKeys, ArrowsNudgeThePlayCursorByWholeFramesOnTheGrid)
{
    // The scan codes in the message's flags are no modifiers: a plain step.
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), kStart + kStep);
    // A press's repeat count moves it no further.
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 3, kLeftFlags, movie->vip));
    EXPECT_EQ(Cursor(), kStart);
    EXPECT_FALSE(HandleArrowKey(VK_UP, 1, 0, movie->vip));
    EXPECT_FALSE(IsResumeAfterArrowKey());
    // Off a step, a press lands on the next one.
    SetPlayCursorPos(movie->vip, kStart + 1000, 0, 0);
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), kStart + kStep);
    // Ctrl held: five steps (on whole ones of five).
    Hold(VK_CONTROL, true);
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), 10 * kStep);
    Hold(VK_CONTROL, false);
    // Shift held: the view's frame unit; Shift pressed while the left arrow
    // is down counts as that arrow.
    Hold(VK_LEFT, true);
    Hold(VK_SHIFT, true);
    EXPECT_TRUE(HandleArrowKey(VK_SHIFT, 1, 0, movie->vip));
    EXPECT_EQ(Cursor(), 10 * kStep - kFrameUnit);
    Hold(VK_SHIFT, false);
    Hold(VK_LEFT, false);
    // Not before the start.
    SetPlayCursorPos(movie->vip, 1000, 0, 0);
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 1, kLeftFlags, movie->vip));
    EXPECT_EQ(Cursor(), 0);
    // Without the grid a press moves one sample.
    movie->vip->pi_RasterOn = 0;
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), 1);
}

// Zoomed out so far that a step is shorter than the snapping distance, the
// cursor moves on: it is no snapping target for itself; an object's edge
// within that distance still takes it.
TEST_F(ViewKeys, AStepShorterThanTheSnappingDistanceMovesTheCursor)
{
    ProjektInfo* vip = movie->vip;
    vip->pi_TimeUnit = TIMEUNIT_SMPTE;
    SaveSampleBase.GridFlags = 0;
    SaveSampleBase.AlwaysSnapToFrames = 0;
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo* p, int32_t position, double mode, int exclusion) {
        return SnapPositionInCurrentView(p, position, mode, static_cast<uint32_t>(exclusion));
    };
    TrackViewRect* view = GetCurrentTrackViewData(vip);
    ASSERT_NE(view, nullptr);
    view->tv_X = 0;
    view->tv_Width = 1000;
    view->tv_Height = 40;
    view->tv_FirstPos = 0;
    view->tv_LastPos = vip->pi_Size; // 1,000 samples a pixel, a step under 6 pixels
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, vip));
    EXPECT_EQ(Cursor(), kStart + kStep);
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 1, kLeftFlags, vip));
    EXPECT_TRUE(HandleArrowKey(VK_LEFT, 1, kLeftFlags, vip));
    EXPECT_EQ(Cursor(), kStart - kStep);
    movie->Add(0, kStart + 3000, kStart + 50000);
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, kRightFlags, vip));
    EXPECT_EQ(Cursor(), kStart + 3000) << "the object's start, three pixels after the step";
}

TEST_F(ViewKeys, HeldRightStepsOnEachTickUntilReleased)
{
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "31"); // 33 ms
    std::vector<int32_t> margins;
    static std::vector<int32_t>* scrolls = nullptr;
    scrolls = &margins;
    GetViewServices().AutoScrollToMarker = [](ProjektInfo*, int32_t, int32_t, int32_t margin) {
        scrolls->push_back(margin);
        return false;
    };
    Hold(VK_RIGHT, true);
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, KEY_FLAG_REPEAT | kRightFlags, movie->vip));
    EXPECT_TRUE(IsArrowKeyRepeatRunning());
    EXPECT_EQ(Cursor(), kStart + kStep);
    ArrowKeyRepeatTimerProc(0, 5000); // the first tick: one step
    EXPECT_EQ(Cursor(), kStart + 2 * kStep);
    ArrowKeyRepeatTimerProc(0, 5000 + 3 * 33 + 10); // three intervals passed: still one step
    EXPECT_EQ(Cursor(), kStart + 3 * kStep);
    // A second auto-repeat message does not start another repeat.
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, KEY_FLAG_REPEAT | kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), kStart + 3 * kStep);
    // The first press never scrolls the view; the ticks keep a margin of 10 %.
    EXPECT_EQ(margins, (std::vector<int32_t>{10, 10}));
    Hold(VK_RIGHT, false);
    ArrowKeyRepeatTimerProc(0, 9000);
    EXPECT_FALSE(IsArrowKeyRepeatRunning());
    EXPECT_EQ(Cursor(), kStart + 3 * kStep);
    GetViewServices().AutoScrollToMarker = nullptr;
}

TEST_F(ViewKeys, HeldShiftAndArrowSpeedUpWithTheTimePassed)
{
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "31"); // 33 ms
    // The ruler's label step: a hundredth of it times the speed factor.
    GetViewServices().GetRulerStep = [](ProjektInfo*, int kind) { return kind == 4 ? 10000.0 : 48000.0; };
    SetPlayCursorPos(movie->vip, 0, 0, 0);
    Hold(VK_SHIFT, true);
    Hold(VK_RIGHT, true);
    EXPECT_TRUE(HandleArrowKey(VK_RIGHT, 1, KEY_FLAG_REPEAT | kRightFlags, movie->vip));
    EXPECT_EQ(Cursor(), kFrameUnit);
    ArrowKeyRepeatTimerProc(0, 5000); // repeats summed to 2: five hundredths
    EXPECT_EQ(Cursor(), 500);
    ArrowKeyRepeatTimerProc(0, 5000 + 3 * 33 + 10); // three intervals, 5: eight hundredths
    EXPECT_EQ(Cursor(), 1600);
    ArrowKeyRepeatTimerProc(0, 5109 + 50 * 33); // past 47: the label step
    EXPECT_EQ(Cursor(), 48000);
    Hold(VK_RIGHT, false);
    ArrowKeyRepeatTimerProc(0, 9000);
    EXPECT_FALSE(IsArrowKeyRepeatRunning());
    GetViewServices().GetRulerStep = nullptr;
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
    MSG right = KeyMessage(WM_KEYDOWN, VK_RIGHT, kRightFlags);
    EXPECT_TRUE(PreTranslateEditKeys(nullptr, &right, movie->vip, false));
    EXPECT_EQ(Cursor(), kStart + kStep);
    // Every release of the window keys stays with the window.
    MSG release = KeyMessage(WM_KEYUP, VK_RIGHT);
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &release, movie->vip, false));
    HWND edit = CreateWindowEx(0, "Edit", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    MSG typed = KeyMessage(WM_KEYDOWN, VK_LEFT, 0, edit);
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &typed, movie->vip, false));
    EXPECT_EQ(Cursor(), kStart + kStep);
    DestroyWindow(edit);
    // Other keys are left alone; without a project only the parents could take them.
    MSG other = KeyMessage(WM_KEYDOWN, 'A');
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &other, movie->vip, true));
    EXPECT_FALSE(PreTranslateEditKeys(nullptr, &right, nullptr, false));
}

std::vector<std::pair<unsigned, ProjektInfo*>> g_rangeKeysOffered;

bool TakeKeypadFour(unsigned key, ProjektInfo* project)
{
    g_rangeKeysOffered.emplace_back(key, project);
    return key == VK_NUMPAD0 + 4;
}

TEST_F(ViewKeys, AKeyTheTransportLeavesGoesToTheMusicToolsRangeKeys)
{
    KeptServiceTables kept;
    g_rangeKeysOffered.clear();
    GetMusicServices().HandleSmartPreviewRangeKey = &TakeKeypadFour;
    MSG bars = KeyMessage(WM_KEYDOWN, VK_NUMPAD0 + 4);
    EXPECT_TRUE(PreTranslateEditKeys(nullptr, &bars, movie->vip, false));
    MSG right = KeyMessage(WM_KEYDOWN, VK_RIGHT, kRightFlags);
    EXPECT_TRUE(PreTranslateEditKeys(nullptr, &right, movie->vip, false));
    const std::vector<std::pair<unsigned, ProjektInfo*>> onlyTheKeypad{{VK_NUMPAD0 + 4, movie->vip}};
    EXPECT_EQ(g_rangeKeysOffered, onlyTheKeypad) << "the arrow key is the transport's";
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
    SetStartEndMarkers(vip, kStart, kStart + 4000);
    EXPECT_EQ(OneFrameLength(vip), 1764);
    ASSERT_TRUE(HandleTransportKeyDown(VK_DOWN, 1, 0, vip));
    ASSERT_TRUE(IsTemporaryPlaybackActive());
    EXPECT_EQ(vip->RangeInfo.ri_Left, kStart);
    EXPECT_EQ(vip->RangeInfo.ri_Right, kStart + 1764);
    // The key's repeats keep the one frame.
    EXPECT_TRUE(HandleTransportKeyDown(VK_DOWN, 1, KEY_FLAG_REPEAT, vip));
    EXPECT_EQ(vip->RangeInfo.ri_Right, kStart + 1764);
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
    EXPECT_EQ(vip->RangeInfo.ri_Right, kStart + 4000) << "the user's range comes back";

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
