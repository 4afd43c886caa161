// The shuttle handler on the window layer's manual clock, with the engine,
// the views and the preview scripted: the speed laws, stopping at the ends,
// the hand-over to playback and the rendering modes.
#include "transport/PreviewStates.h"
#include "model/TitleServices.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/UserTypes.h"
#include "shell/SaveSampleBase.h"
#include "core/SpecialFolders.h"
#include "views/ViewKeys.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the scripted environment saw and answers.
struct ShuttleScript {
    // Decides which mode a shuttle starts in. PREVIEW_STATE_NONE gives the cursor mode, so a test
    // that wants a scrub sets another state before Start.
    uint32_t state = PREVIEW_STATE_NONE;
    ProjektInfo* project = nullptr;
    // Kept apart from the cursor, so a test can tell which of the two positions a shuttle started
    // from.
    int32_t engine = 0;
    int32_t cursor = 0;
    // Engine and preview calls in the order they were made, each with its argument as text, for
    // example "start 1000" or "stop".
    std::vector<std::string> calls;
    // Positions passed to drawVideo, including the -1 that takes the position line away.
    std::vector<int32_t> drawn;
};
// The environment's lambdas capture nothing, so they reach the running test's script through this
// pointer. It must be set before any shuttle runs and stay set until the last one has stopped.
ShuttleScript* g_script = nullptr;

struct ShuttleHandlerTest : ::testing::Test {
    void SetUp() override
    {
        // Time moves only through AdvanceUserClock. Tests that give a press time use this same
        // 100000, meaning the key went down as the test began.
        UseManualUserClock(100000);
        project = std::make_unique<ProjektInfo>();
        project->pi_Size = 480000; // ten seconds at 48 kHz
        project->pi_Periods = 48000;
        // At 48 kHz this makes a frame 48000 / 25 = 1920 samples, the number behind the frame
        // steps and the audio scrub range.
        project->pi_FrameRate = 25;
        script.project = project.get();
        g_script = &script;
        ShuttleEnvironment& env = GetShuttleEnvironment();
        env.previewState = [] { return g_script->state; };
        env.resolvePendingPreview = [] { return true; };
        env.requestPreviewState = [](uint32_t target) {
            g_script->calls.push_back("request " + std::to_string(target));
        };
        // The three project queries give the same project, so the tests on finding a project
        // depend on the preview state alone.
        env.playbackProject = [] { return g_script->project; };
        env.currentProject = [] { return g_script->project; };
        env.monitorProject = [] { return g_script->project; };
        env.enginePosition = [](ProjektInfo*) { return g_script->engine; };
        env.playCursor = [](const ProjektInfo*) { return g_script->cursor; };
        // Writes to the field playCursor reads, so successive timer ticks add up as they would on
        // a real cursor.
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { g_script->cursor = position; };
        // Only noted: the scripted engine does not move by itself, so any movement of the cursor
        // comes from the handler.
        env.startPlayback = [](ProjektInfo*, int32_t position) {
            g_script->calls.push_back("start " + std::to_string(position));
        };
        env.stopPlaying = [] { g_script->calls.push_back("stop"); };
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.drawVideo = [](ProjektInfo*, int32_t position, int32_t) { g_script->drawn.push_back(position); };
        env.idle = [] {};
        // A round figure for the arrow key tests, where the Shift factor depends on how many of
        // these intervals have passed.
        env.keyRepeatInterval = [] { return 35u; };
    }
    void TearDown() override
    {
        // Injected keys outlive the test object. They are released here as well, because a failed
        // ASSERT leaves a test before its own release.
        InjectKey(VK_SHIFT, false);
        InjectKey(VK_RIGHT, false);
        // Stopping can still draw -1 and restart playback through the scripted entries, so both
        // shuttles stop before the environment is reset and g_script is cleared.
        handler.Stop();
        // The keyboard and arrow key commands work on this program-wide handler. A run left on it
        // would carry over into the next test.
        CTransportShuttleButtons& shared = GetShuttleButtons();
        shared.SetButtonAction(SHUTTLE_ACTION_NONE);
        shared.Stop();
        ResetPreviewContext();
        ResetShuttleEnvironment();
        UseRealUserClock();
        g_script = nullptr;
    }

    ShuttleScript script;
    std::unique_ptr<ProjektInfo> project;
    // The test's own handler, separate from the one GetShuttleButtons returns. Tests of the
    // keyboard commands look at that one instead.
    CTransportShuttleButtons handler;
};

// A scrubbed frame's position reaches the style wizard's time code as the
// broadcast's does; a frame not drawn does not.
TEST(ShuttleEnvironment, AScrubbedFrameShowsInTheStyleWizardsTimeCode)
{
    // Static because the lambda below captures nothing; cleared since it keeps its contents if the
    // test is repeated in one process.
    static std::vector<int32_t> shown;
    shown.clear();
    // The program's own drawVideo is what is tested, so this test does without the fixture and its
    // scripted entry.
    ResetShuttleEnvironment();
    GetTitleServices().UpdateTitleEditorPosition = [](int32_t position) { shown.push_back(position); };
    GetShuttleEnvironment().drawVideo(nullptr, 250, -1);
    // Position -1 draws nothing. The 250 in the last argument must not be taken for the position,
    // or the list would hold a second entry.
    GetShuttleEnvironment().drawVideo(nullptr, -1, 250);
    GetTitleServices().UpdateTitleEditorPosition = nullptr;
    EXPECT_EQ(shown, std::vector<int32_t>{250});
}

TEST(QuantizeShuttleSpeed, RoundsToTheStepsOfEachBand)
{
    // The rows fit steps of 0.05 near zero, 0.25 around 0.6, 0.5 from 2 to 5 and whole numbers at
    // 7. Halves go away from zero on both sides: -0.625 is 2.5 steps of 0.25 and becomes -0.75,
    // and 4.75 is 9.5 steps of 0.5 and becomes 5.0.
    const struct {
        double in, out;
    } cases[] = {{0.123, 0.1}, {-3.3, -3.5}, {7.4, 7},   {0.045, 0.05}, {0.55, 0.5}, {1.9, 2.0},
                 {-0.3, -0.3}, {4.75, 5.0},  {-99, -99}, {0, 0},        {2.2, 2.0},  {-0.625, -0.75}};
    // Compared with a tolerance because steps such as 0.05 have no exact binary value.
    for (const auto& c : cases)
        EXPECT_NEAR(QuantizeShuttleSpeed(c.in), c.out, 1e-9) << c.in;
}

TEST_F(ShuttleHandlerTest, CursorShuttleMovesThePlayCursorAtTheSpeed)
{
    script.cursor = 48000;
    // A null mode leaves the choice to the handler, which takes the cursor mode when no preview
    // state is set.
    ASSERT_TRUE(handler.Start(nullptr, 0));
    EXPECT_EQ(handler.GetMode(), SHUTTLE_CURSOR);
    EXPECT_FALSE(handler.Start(nullptr, 0)) << "one shuttle at a time";
    handler.SetSpeed(2.0);
    // Half a second at speed 2 is 0.5 * 2 * 48000 = 48000 samples. The cursor moves at the tick
    // that follows, by the time elapsed.
    AdvanceUserClock(500);
    handler.OnTimer();
    EXPECT_EQ(script.cursor, 48000 + 48000);
    // The offset is in seconds and takes effect at once, without a tick: 0.5 * 48000 = 24000
    // samples.
    handler.SetOffset(0.5); // jog half a second on
    EXPECT_EQ(script.cursor, 96000 + 24000);
    handler.Stop();
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(handler.GetProject(), nullptr);
}

// The view's follow option (bit 1 of the option word) is off while a
// shuttled cursor moves, so the view does not scroll after it; the other
// bits and the option itself are left as they were.
TEST_F(ShuttleHandlerTest, TheCursorMovesWithTheFollowOptionOff)
{
    static std::vector<int32_t> seen;
    seen.clear();
    GetShuttleEnvironment().setPlayCursor = [](ProjektInfo*, int32_t position) {
        g_script->cursor = position;
        // The option word is read inside the call, the one moment at which the follow option has
        // to be off.
        seen.push_back(SaveSampleBase.Flags);
    };
    // The option word is global to the program, so its value is kept here and put back at the end.
    const int32_t before = SaveSampleBase.Flags;
    // The first value has the option on and must be seen as 0x100 during the move; the second has
    // it off already and must not gain it afterwards.
    for (const int32_t flags : {0x101, 0x100}) {
        SaveSampleBase.Flags = flags;
        seen.clear();
        ASSERT_TRUE(handler.Start(nullptr, 0));
        handler.SetSpeed(1.0);
        AdvanceUserClock(100);
        handler.OnTimer();
        // Without a recorded call the loop below would check nothing and pass.
        ASSERT_FALSE(seen.empty());
        for (const int32_t during : seen)
            EXPECT_EQ(during, 0x100) << flags;
        EXPECT_EQ(SaveSampleBase.Flags, flags);
        handler.Stop();
    }
    SaveSampleBase.Flags = before;
}

TEST_F(ShuttleHandlerTest, StopsByItselfAtEitherEnd)
{
    // 4800 samples are 100 ms at speed 1, so the 200 ms below overshoot the start and the cursor
    // is held at 0.
    script.cursor = 4800;
    ASSERT_TRUE(handler.Start(nullptr, SHUTTLE_STOP_AT_ENDS));
    handler.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
    handler.SetSpeed(-1.0);
    AdvanceUserClock(200); // reaches 0 here
    handler.OnTimer();
    EXPECT_TRUE(handler.IsActive());
    EXPECT_EQ(script.cursor, 0);
    // The tick that reaches the end only clamps the cursor. It takes one more tick at the end to
    // stop the shuttle and clear the button action.
    AdvanceUserClock(40);
    handler.OnTimer();
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_NONE);

    script.cursor = 480000 - 4800;
    ASSERT_TRUE(handler.Start(nullptr, SHUTTLE_STOP_AT_ENDS));
    handler.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
    handler.SetSpeed(1.0);
    // A full second would lead to 475200 + 48000 = 523200, beyond the project, so the cursor is
    // clamped to 479999, the last valid position.
    AdvanceUserClock(1000);
    handler.OnTimer();
    EXPECT_EQ(script.cursor, 480000 - 1) << "the last sample";
    AdvanceUserClock(40);
    handler.OnTimer();
    EXPECT_FALSE(handler.IsActive());
}

TEST_F(ShuttleHandlerTest, WithoutStopAtEndsTheShuttleWaitsAtTheEnd)
{
    ASSERT_TRUE(handler.Start(nullptr, 0));
    // The cursor is already at 0, so both ticks push against the start. With SHUTTLE_STOP_AT_ENDS
    // the second would end the shuttle; here it stays active for a change of direction.
    handler.SetSpeed(-4.0);
    AdvanceUserClock(1000);
    handler.OnTimer();
    AdvanceUserClock(1000);
    handler.OnTimer();
    EXPECT_TRUE(handler.IsActive());
    EXPECT_EQ(script.cursor, 0);
}

TEST_F(ShuttleHandlerTest, SpeedOneInPlaybackModeHandsOverToThePlayingEngine)
{
    script.cursor = 1000;
    // The mode is passed by address; a given mode replaces the handler's own choice.
    const int playback = SHUTTLE_PLAYBACK;
    ASSERT_TRUE(handler.Start(&playback, 0));
    handler.SetSpeed(0.5);
    EXPECT_TRUE(script.calls.empty());
    // Below speed 1 the handler moves the cursor itself. At exactly 1 it starts the engine at the
    // current cursor, still 1000 because the clock has not moved.
    handler.SetSpeed(1.0);
    ASSERT_EQ(script.calls, std::vector<std::string>({"start 1000"}));
    AdvanceUserClock(1000);
    handler.OnTimer();
    EXPECT_EQ(script.cursor, 1000) << "the engine moves the cursor while it plays";
    // Any speed other than 1 takes the cursor back from the engine, which therefore has to be
    // stopped first.
    handler.SetSpeed(2.0);
    EXPECT_EQ(script.calls.back(), "stop");
    AdvanceUserClock(500);
    handler.OnTimer();
    // A cursor that stood still would be at 1000 and one at speed 1 at 25000, so passing 49000
    // shows that the handler is moving it at the new speed.
    EXPECT_GT(script.cursor, 1000 + 48000);
}

TEST_F(ShuttleHandlerTest, ShiftHeldOnRewindAcceleratesUpToSixteenfoldAfter1500ms)
{
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_REWIND);
    // The requested speed is the base that the Shift factor multiplies. The factor never changes
    // it, which is why releasing Shift brings back -2.
    handler.SetRequestedSpeed(-2.0);
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -2.0);
    InjectKey(VK_SHIFT, true);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -4.0) << "twice at once";
    // After 1500 ms the factor is 16, and 16 * -2 = -32.
    AdvanceUserClock(1500);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -32.0);
    // 4500 ms after Shift went down the factor is at its limit: 30 * -2 = -60.
    AdvanceUserClock(3000);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -60.0) << "at most thirty times";
    InjectKey(VK_SHIFT, false);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -2.0);
}

TEST_F(ShuttleHandlerTest, HeldArrowKeyShuttlesAfter250msAndEndsOnRelease)
{
    // The key has to be down before the first tick, since a tick that finds it up ends the arrow
    // action.
    InjectKey(VK_RIGHT, true);
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_RIGHT_KEY);
    handler.SetPressTime(100000);
    // 200 ms since the press are under the 250 ms delay, so the shuttle is active but stands
    // still. The next 100 ms make 300 and start it.
    AdvanceUserClock(200);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 0);
    AdvanceUserClock(100);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 1.0);
    InjectKey(VK_SHIFT, true);
    // Ten repeat intervals pass before a tick sees Shift, and yet the factor is its first one. The
    // steps are counted from the tick that notices Shift.
    AdvanceUserClock(35 * 10);
    handler.OnTimer(); // Shift starts now: factor 5
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 5.0);
    // 24 intervals after Shift was noticed the factor is 35, and the base speed is 1.0.
    AdvanceUserClock(35 * 24);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 35.0);
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_RIGHT, false);
    handler.OnTimer();
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_NONE);
}

// With Shift on a held arrow key the factor takes the next entry of its
// table at each key-repeat interval (35 ms here): 5 up to 10 in steps of
// one, then 12, and 100 from the 46th interval on.
TEST_F(ShuttleHandlerTest, ShiftOnAHeldArrowKeyStepsThroughItsFactorsAtEachRepeatInterval)
{
    InjectKey(VK_RIGHT, true);
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_RIGHT_KEY);
    handler.SetPressTime(100000);
    AdvanceUserClock(300);
    handler.OnTimer();
    ASSERT_DOUBLE_EQ(handler.GetSpeed(), 1.0);
    InjectKey(VK_SHIFT, true);
    handler.OnTimer(); // Shift starts now
    // The interval number is the time divided by 35, rounded down: 34 gives 0 and factor 5, 35
    // gives 1 and factor 6, 174 gives 4 and factor 9, 1574 gives 44 and factor 95. From 1575,
    // interval 45, the last factor stays.
    struct Step {
        int32_t sinceShift; // ms
        double speed;
    } const steps[] = {{34, 5}, {35, 6}, {174, 9}, {175, 10}, {210, 12}, {1574, 95}, {1575, 100}, {5000, 100}};
    // The rows count from the Shift press while the clock moves by differences, so the rows must
    // be in rising order.
    int32_t now = 0;
    for (const Step& s : steps) {
        AdvanceUserClock(s.sinceShift - now);
        now = s.sinceShift;
        handler.OnTimer();
        EXPECT_DOUBLE_EQ(handler.GetSpeed(), s.speed) << s.sinceShift << " ms";
    }
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_RIGHT, false);
    handler.OnTimer();
}

// The interval is the user's keyboard speed from the program settings:
// speed 0 repeats every 500 ms.
TEST_F(ShuttleHandlerTest, TheArrowKeysShiftFactorsStepAtTheUsersKeyboardRepeat)
{
    tev::test::TempDir dir;
    CProfileProgramIni ini{dir / "tev4.ini"};
    ini.WriteIniText("Keyboard", "KeyboardSpeed", "0");
    SetProgramIniAccess(&ini);
    // The interval is remembered once read, so it is dropped here to have the new setting read,
    // and again at the end so that later tests do not get 500 ms.
    ForgetKeyRepeatInterval();
    ShuttleEnvironment& env = GetShuttleEnvironment();
    // env refers to the live table, so resetting it puts in the program's own entries. The real
    // keyRepeatInterval is taken from there, then the scripted copy goes back with just that entry
    // replaced.
    const ShuttleEnvironment scripted = env;
    ResetShuttleEnvironment();
    const auto programs = env.keyRepeatInterval;
    env = scripted;
    env.keyRepeatInterval = programs;
    InjectKey(VK_RIGHT, true);
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_RIGHT_KEY);
    handler.SetPressTime(100000);
    AdvanceUserClock(300);
    handler.OnTimer();
    InjectKey(VK_SHIFT, true);
    handler.OnTimer(); // Shift starts now
    // 499 ms are still inside the first interval, factor 5; the one millisecond more makes 500 and
    // moves to 6.
    AdvanceUserClock(499);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 5);
    AdvanceUserClock(1);
    handler.OnTimer();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 6);
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_RIGHT, false);
    handler.OnTimer();
    // ini is a local, so the program must let go of it before the test returns.
    SetProgramIniAccess(nullptr);
    ForgetKeyRepeatInterval();
}

TEST_F(ShuttleHandlerTest, DuringPlaybackTheShuttleScrubsVideoAndResumesAfterwards)
{
    script.state = PREVIEW_STATE_ARRANGER_PLAYBACK;
    // The cursor is 0 here, so the first drawn position of 96000 shows that a scrub starts from
    // the engine's position.
    script.engine = 96000;
    ASSERT_TRUE(handler.Start(nullptr, 0));
    EXPECT_EQ(handler.GetMode(), SHUTTLE_VIDEO_SCRUB);
    EXPECT_EQ(script.calls, std::vector<std::string>({"stop"}));
    handler.SetSpeed(-1.0);
    // 100 ms backward at speed 1 are 4800 samples, to 91200, which is also where playback resumes
    // after Stop.
    AdvanceUserClock(100);
    handler.OnTimer();
    handler.OnTimer(); // the same frame is not drawn twice
    EXPECT_EQ(script.drawn, std::vector<int32_t>({96000, 96000 - 4800}));
    handler.Stop();
    EXPECT_EQ(script.drawn.back(), -1) << "the position line goes";
    EXPECT_EQ(script.calls.back(), "start 91200");
}

TEST_F(ShuttleHandlerTest, AudioScrubMarksOneFrameAroundThePosition)
{
    script.state = PREVIEW_STATE_ARRANGER_PLAYBACK;
    // 100 samples into a frame: the range is aligned down to the frame's start, 25 * 1920 = 48000,
    // and does not begin at the position itself.
    script.engine = 48000 + 100;
    // With the video scrub not allowed, the playback state leads to the audio scrub instead.
    handler.SetAllowedModes(SHUTTLE_CURSOR | SHUTTLE_AUDIO_SCRUB);
    ASSERT_TRUE(handler.Start(nullptr, 0));
    EXPECT_EQ(handler.GetMode(), SHUTTLE_AUDIO_SCRUB);
    handler.SetSpeed(0);
    EXPECT_EQ(project->RangeInfo.ri_Left, 48000);
    // The right edge is the frame's last sample, hence the 1 taken off.
    EXPECT_EQ(project->RangeInfo.ri_Right, 48000 + 1920 - 1);
    handler.Stop();
    handler.SetAllowedModes(SHUTTLE_CURSOR | SHUTTLE_VIDEO_SCRUB);
}

TEST_F(ShuttleHandlerTest, VarispeedPlaysAtTheMasterTempoWithinItsLimitsAndScrubsBeyond)
{
    static std::vector<double> tempi;
    tempi.clear();
    GetShuttleEnvironment().setMasterTempo = [](ProjektInfo*, double tempo) { tempi.push_back(tempo); };
    // The tempo found at the start is the one saved. It has to come back whenever varispeed is
    // left.
    GetShuttleEnvironment().masterTempo = [](ProjektInfo*) { return 1.0; };
    script.state = PREVIEW_STATE_ARRANGER_PLAYBACK;
    // All the playback modes are allowed, which shows the preference: varispeed within its limits,
    // then the audio scrub ahead of the video scrub.
    handler.SetAllowedModes(SHUTTLE_CURSOR | SHUTTLE_VIDEO_SCRUB | SHUTTLE_VARISPEED | SHUTTLE_AUDIO_SCRUB);
    ASSERT_TRUE(handler.Start(nullptr, 0));
    EXPECT_EQ(handler.GetMode(), SHUTTLE_VARISPEED);
    EXPECT_TRUE(script.calls.empty()) << "the engine keeps playing";
    handler.SetSpeed(2.0);
    EXPECT_EQ(tempi, std::vector<double>({2.0}));
    handler.SetSpeed(8.0); // beyond 4: scrubbed, the tempo back to the saved one
    EXPECT_EQ(handler.GetMode(), SHUTTLE_AUDIO_SCRUB);
    EXPECT_EQ(tempi.back(), 1.0);
    // Half speed is within the limits again, so the handler returns from scrubbing to varispeed by
    // itself.
    handler.SetSpeed(0.5);
    EXPECT_EQ(handler.GetMode(), SHUTTLE_VARISPEED);
    EXPECT_EQ(tempi.back(), 0.5);
    handler.Stop();
    EXPECT_EQ(tempi.back(), 1.0) << "stopping restores the tempo";
    handler.SetAllowedModes(SHUTTLE_CURSOR | SHUTTLE_VIDEO_SCRUB);
}

TEST_F(ShuttleHandlerTest, ShuttleProjectFollowsThePreviewState)
{
    // Starts as true so that the first row, which expects false, proves the flag is written.
    bool isPreview = true;
    // Whether a project is found and whether a preview is meant are separate answers: a running
    // wave preview has no project, while a paused smart preview has one.
    const struct {
        uint32_t state;
        bool found, preview;
    } cases[] = {
        {PREVIEW_STATE_NONE, true, false},
        {PREVIEW_STATE_PREVIEW_MONITOR_RUNNING, true, false},
        {PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING, false, true},
        {PREVIEW_STATE_PREVIEW_PENDING, false, true},
        {PREVIEW_STATE_SMARTPREVIEW_PAUSED, true, true},
    };
    for (const auto& c : cases) {
        script.state = c.state;
        EXPECT_EQ(handler.GetShuttleProject(&isPreview) != nullptr, c.found) << c.state;
        EXPECT_EQ(isPreview, c.preview) << c.state;
    }
    script.state = PREVIEW_STATE_PREVIEW_PENDING;
    // A pending preview yields no project above, and still a shuttle may be started.
    EXPECT_TRUE(handler.CanShuttle());
    EXPECT_EQ(handler.GetStartPosition(), 0);
}

TEST_F(ShuttleHandlerTest, JogAndSliderRestoreTheSavedSpeedWhenTheyEnd)
{
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetSavedSpeed(1.5);
    handler.SetButtonAction(SHUTTLE_ACTION_JOG);
    // The running action is the jog, so ending the slider has no effect. This keeps a late slider
    // event from stopping another control's shuttle.
    handler.EndAction(SHUTTLE_ACTION_SLIDER);
    EXPECT_TRUE(handler.IsActive()) << "another action is left alone";
    handler.EndCurrentAction();
    EXPECT_FALSE(handler.IsActive());
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 1.5);
}

TEST_F(ShuttleHandlerTest, TheKeyboardShuttleDoublesTheProgramsShuttleAndHaltsIt)
{
    CTransportShuttleButtons& shared = GetShuttleButtons();
    KeyboardShuttleForward(false, true);
    ASSERT_TRUE(IsKeyboardShuttleRunning());
    EXPECT_EQ(shared.GetMode(), SHUTTLE_CURSOR);
    EXPECT_DOUBLE_EQ(GetKeyboardShuttleSpeed(), 1.0);
    // A second press the same way doubles the speed; one the other way halves it first, 2 to 1,
    // and does not turn the direction yet.
    KeyboardShuttleForward(false, true);
    EXPECT_DOUBLE_EQ(shared.GetSpeed(), 2.0);
    KeyboardShuttleBackward(false, true);
    EXPECT_DOUBLE_EQ(shared.GetSpeed(), 1.0);
    KeyboardShuttleHalt();
    EXPECT_FALSE(shared.IsActive());
    EXPECT_FALSE(IsKeyboardShuttleRunning());
    // With these arguments the run begins at 0.125 instead of 1.0. It is still running when the
    // test ends, and TearDown stops it.
    KeyboardShuttleForward(true, false); // played at speed 1 in playback mode, stopping at the ends
    EXPECT_EQ(shared.GetMode(), SHUTTLE_PLAYBACK);
    EXPECT_DOUBLE_EQ(shared.GetSpeed(), 0.125);
}

TEST_F(ShuttleHandlerTest, AnArrowKeyOnAPreviewStepsAFrameAndShuttlesWhenHeld)
{
    SetPendingPreviewFile("clip.mov"); // a file preview is armed
    script.state = PREVIEW_STATE_SMARTPREVIEW_PAUSED;
    script.cursor = 48000;
    CTransportShuttleButtons& shared = GetShuttleButtons();
    // The injected state is what the timer polls for the release, and the message is what the
    // command handler receives. A key press needs both.
    InjectKey(VK_RIGHT, true);
    MSG right{};
    right.message = WM_KEYDOWN;
    right.wParam = VK_RIGHT;
    ASSERT_EQ(HandleTransportKeys(&right), 1);
    EXPECT_EQ(shared.GetButtonAction(), SHUTTLE_ACTION_RIGHT_KEY);
    EXPECT_EQ(script.cursor, 48000 + 1920) << "one frame on";
    EXPECT_EQ(HandleTransportKeys(&right), 1) << "the key's repeats are the shuttle's";
    // 300 ms after the press the 250 ms delay is over, so the step has turned into a shuttle at
    // speed 1.
    AdvanceUserClock(300);
    shared.OnTimer();
    EXPECT_DOUBLE_EQ(shared.GetSpeed(), 1.0);
    InjectKey(VK_RIGHT, false);
    shared.OnTimer();
    EXPECT_FALSE(shared.IsActive());
}

// While the shuttle runs on a preview an arrow key is not the transport's:
// the shuttle goes on at its speed.
TEST_F(ShuttleHandlerTest, AnArrowKeyDuringAShuttleIsLeftToTheViews)
{
    script.state = PREVIEW_STATE_SMARTPREVIEW_PAUSED;
    CTransportShuttleButtons& shared = GetShuttleButtons();
    KeyboardShuttleForward(false, true);
    // Two presses give speed 2, which differs from the arrow key's 1.0, so an arrow that took over
    // the shuttle would show in the speed.
    KeyboardShuttleForward(false, true);
    ASSERT_EQ(shared.GetButtonAction(), SHUTTLE_ACTION_SHUTTLE);
    for (WPARAM key : {VK_LEFT, VK_RIGHT}) {
        MSG press{};
        press.message = WM_KEYDOWN;
        press.wParam = key;
        EXPECT_EQ(HandleTransportKeys(&press), 0);
        EXPECT_EQ(shared.GetButtonAction(), SHUTTLE_ACTION_SHUTTLE);
        EXPECT_DOUBLE_EQ(shared.GetSpeed(), 2.0);
    }
    EXPECT_TRUE(script.calls.empty()) << "no pause was asked for";
    KeyboardShuttleHalt();
}

// An arrow key let go before it shuttles leaves no repeat behind: the
// keyboard shuttle started later runs at the speed it was given, not at the
// arrow's standing speed.
TEST_F(ShuttleHandlerTest, AnArrowKeyTappedOnAPreviewLeavesTheNextShuttleItsSpeed)
{
    SetPendingPreviewFile("clip.mov");
    script.state = PREVIEW_STATE_SMARTPREVIEW_PAUSED;
    CTransportShuttleButtons& shared = GetShuttleButtons();
    InjectKey(VK_RIGHT, true);
    MSG right{};
    right.message = WM_KEYDOWN;
    right.wParam = VK_RIGHT;
    ASSERT_EQ(HandleTransportKeys(&right), 1);
    // 100 ms is short of the 250 ms delay, so the tap only steps a frame and the tick after the
    // release ends the action.
    AdvanceUserClock(100);
    InjectKey(VK_RIGHT, false);
    shared.OnTimer();
    ASSERT_FALSE(shared.IsActive()) << "released before the repeat";
    script.state = PREVIEW_STATE_NONE;
    // Far past the delay, so a press time left over from the tap would count as a held key at the
    // next tick.
    AdvanceUserClock(1000);
    KeyboardShuttleForward(false, true);
    EXPECT_DOUBLE_EQ(GetKeyboardShuttleSpeed(), 1.0);
    KeyboardShuttleForward(false, true);
    EXPECT_DOUBLE_EQ(GetKeyboardShuttleSpeed(), 2.0);
    // The tap has moved the cursor already, so the distance is taken from here. At the arrow's
    // speed it would be 24000 samples, at the right one 48000.
    const int32_t from = script.cursor;
    AdvanceUserClock(500);
    shared.OnTimer();
    EXPECT_EQ(script.cursor, from + 48000) << "half a second at twice the speed";
    KeyboardShuttleHalt();
}

} // namespace
