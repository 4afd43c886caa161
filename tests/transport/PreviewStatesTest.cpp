// The preview state machine as a table: each state, asked for a class or
// given a command, ends in the expected state, with its trace lines and
// the posted state-change message. The engine, the smart preview and the
// monitor are scripted, so each row sets up exactly what the state is
// computed from.
#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"
#include "transport/TransportCommands.h"

#include "audio/CaptureServices.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/SettingsServices.h"
#include "import/CdAudioTracks.h"
#include "import/ImportController.h"
#include "listeners/MonitorServices.h"
#include "model/ExplorerServices.h"
#include "audio/SampleBase.h"
#include "shell/SaveSampleBase.h"
#include "tests/support/MemoryWaveProject.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/ModelFixture.h"
#include "audio/ShellServices.h"
#include "model/TitleServices.h"
#include "core/MainFrameServices.h"
#include "listeners/VideoServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What the scripted program does while a row runs.
struct Script {
    // Together with unshownProject this tells two states apart: a playing engine alone is the
    // arranger's playback, a playing engine on an unshown project is the plain audio preview.
    bool enginePlaying = false;
    bool unshownProject = false;
    int smart = 0; // 0 none, 1 paused, 2 running
    bool monitorActive = false;
    // When false, runSmartPreview still logs the attempt but reports failure and leaves the smart
    // state as it was.
    bool smartPreviewWorks = true;
    // State-change messages are counted apart from the calls, so a row can expect messages without
    // any engine call.
    int posted = 0;
    // The hooks log here in the order they run. Tests compare the whole list, so a missing,
    // additional or reordered call fails.
    std::vector<std::string> calls;
    // The monitor's picture preview.
    bool picturePreview = false;
    MonitorPicturePreview picture{};
    bool pictureShows = true;
    std::vector<int32_t> shownPictures;
    bool escape = false;
    uint32_t now = 0;
};
// The hooks capture nothing and reach the running test's script through this pointer. It must be
// set before a hook can run.
Script* script = nullptr;

// Replaces the preview's view of the engine, the smart preview and the monitor by the script. The
// hooks that start or stop something also change the script, because the state machine computes
// its state from these answers: a hook that merely logged would leave the old state standing.
void Install()
{
    PreviewEnvironment& e = GetPreviewEnvironment();
    e.enginePlaying = [] { return script->enginePlaying; };
    e.playingProject = []() -> ProjektInfo* { return nullptr; };
    e.playingProjectIsUnshown = [] { return script->unshownProject; };
    // Ends the engine's playback alone; a smart preview or monitor preview would stay, unlike with
    // stopPlaybackNow. The log text records whether the cursor is to be kept.
    e.stopPlaybackAndLocate = [](ProjektInfo*, bool keep) {
        script->calls.push_back(keep ? "stop keeping cursor" : "stop");
        script->enginePlaying = false;
    };
    e.stopPlaybackNow = [] {
        script->calls.push_back("stop now");
        // unshownProject may stay set, since it means something only while the engine plays.
        script->enginePlaying = script->monitorActive = false;
        script->smart = 0;
    };
    e.smartPreviewState = [] { return script->smart; };
    e.runSmartPreview = [](const char* path, bool play) {
        // Logged before the failure check, so a refused attempt is seen too; the fallback test
        // relies on that.
        script->calls.push_back(std::string(play ? "smart play " : "smart load ") + path);
        if (!script->smartPreviewWorks)
            return false;
        // Playing leads to 2, running, while loading without playing leads straight to 1, paused.
        script->smart = play ? 2 : 1;
        return true;
    };
    e.pauseSmartPreview = [] {
        script->calls.push_back("pause");
        script->smart = 1;
    };
    e.resumeSmartPreview = [] {
        script->calls.push_back("resume");
        script->smart = 2;
    };
    e.monitorPreviewActive = [] { return script->monitorActive; };
    e.resetVideoMonitor = [] {};
    e.playWave = [](const char* path) {
        script->calls.push_back(std::string("play wave ") + path);
        // The scripted plain preview counts as one on the monitor, so a file played this way ends
        // in the video preview state.
        script->monitorActive = true;
        return true;
    };
    e.postStateChanged = [] { ++script->posted; };
    e.monitorPicturePreview = [](MonitorPicturePreview* preview) {
        *preview = script->picture;
        return script->picturePreview;
    };
    e.showPreviewPicture = [](ProjektInfo*, int32_t position) {
        // The position is logged even when the picture then fails, so the rows can tell a failed
        // picture from one never asked for.
        script->shownPictures.push_back(position);
        return script->pictureShows;
    };
    e.escapeHeld = [] { return script->escape; };
    // Logs without changing the script, so a preview still counts as running after its output is
    // stopped.
    e.stopFilePreviewOutput = [] { script->calls.push_back("stop output"); };
    e.now = [] { return script->now; };
}

// Binds a fresh script to the preview environment for each test. The order matters at both ends:
// the script is set before the hooks are installed, and its pointer is cleared last, after the
// environment and the context have let go of them.
struct PreviewStates : ::testing::Test {
    void SetUp() override
    {
        script = &s;
        Install();
        ResetPreviewContext();
        SaveSampleBase.BasicsettingFlags = 0;
    }
    void TearDown() override
    {
        ResetPreviewEnvironment();
        ResetPreviewContext();
        script = nullptr;
    }
    Script s;
};

// The states a row starts from, each set up as the program would hold it.
enum class Start { None, Arranger, VideoPreview, AudioPreview, SmartRunning, SmartPaused, Pending };

// Sets the one condition that puts the program into the given state, with clip.mov as the current
// file. It adds to what is there and clears nothing, so a loop over rows must first assign a new
// Script and reset the preview context.
void Arrange(Script& s, Start start)
{
    SetCurrentPreviewFile("clip.mov");
    switch (start) {
    case Start::None: break;
    case Start::Arranger: s.enginePlaying = true; break;
    case Start::VideoPreview: s.monitorActive = true; break;
    // Both flags are needed: the engine alone would be the arranger's playback.
    case Start::AudioPreview: s.enginePlaying = s.unshownProject = true; break;
    case Start::SmartRunning: s.smart = 2; break;
    case Start::SmartPaused: s.smart = 1; break;
    // The armed file is kept in the preview context and not in the script, which is why resetting
    // the script alone would not end this state.
    case Start::Pending: SetPendingPreviewFile("clip.mov"); break;
    }
}

TEST_F(PreviewStates, RequestsForAClassEndInIt)
{
    struct Row {
        Start start;
        // Either a class of states or one particular state. A request for what already holds does
        // nothing, as with a running smart preview asked to run.
        uint32_t target;
        // The end need not lie in the requested class: a plain video preview asked to pause is
        // stopped and ends in none.
        uint32_t end;
        // Counts the steps, not the request: pausing from nothing plays the file and then pauses
        // it, two messages, while showing loads it already paused, one message.
        int posted;
        std::vector<std::string> calls;
    } rows[] = {
        {Start::None,
         PREVIEW_STATECLASS_PAUSED,
         PREVIEW_STATE_SMARTPREVIEW_PAUSED,
         2,
         {"smart play clip.mov", "pause"}},
        {Start::None, PREVIEW_STATECLASS_RUN, PREVIEW_STATE_SMARTPREVIEW_RUNNING, 1, {"smart play clip.mov"}},
        {Start::None, PREVIEW_STATECLASS_SHOW, PREVIEW_STATE_SMARTPREVIEW_PAUSED, 1, {"smart load clip.mov"}},
        {Start::None, PREVIEW_STATECLASS_PENDING, PREVIEW_STATE_PREVIEW_PENDING, 2, {}},
        {Start::None, PREVIEW_STATE_NONE, PREVIEW_STATE_NONE, 0, {}}, // same class: nothing
        {Start::Arranger, PREVIEW_STATECLASS_NONE, PREVIEW_STATE_NONE, 2, {"stop keeping cursor"}},
        {Start::Arranger,
         PREVIEW_STATECLASS_RUN,
         PREVIEW_STATE_SMARTPREVIEW_RUNNING,
         1,
         {"stop keeping cursor", "smart play clip.mov"}},
        {Start::SmartRunning, PREVIEW_STATECLASS_PAUSED, PREVIEW_STATE_SMARTPREVIEW_PAUSED, 1, {"pause"}},
        {Start::SmartRunning, PREVIEW_STATE_SMARTPREVIEW_RUNNING, PREVIEW_STATE_SMARTPREVIEW_RUNNING, 0, {}},
        {Start::SmartPaused, PREVIEW_STATECLASS_RUN, PREVIEW_STATE_SMARTPREVIEW_RUNNING, 1, {"resume"}},
        {Start::SmartPaused, PREVIEW_STATECLASS_NONE, PREVIEW_STATE_NONE, 2, {"stop output", "stop now"}},
        {Start::VideoPreview, PREVIEW_STATECLASS_PAUSED, PREVIEW_STATE_NONE, 2, {"stop output", "stop now"}},
        {Start::Pending, PREVIEW_STATECLASS_RUN, PREVIEW_STATE_SMARTPREVIEW_RUNNING, 1, {"smart play clip.mov"}},
        {Start::Pending,
         PREVIEW_STATECLASS_PAUSED,
         PREVIEW_STATE_SMARTPREVIEW_PAUSED,
         2,
         {"smart play clip.mov", "pause"}},
        {Start::Pending, PREVIEW_STATECLASS_NONE, PREVIEW_STATE_NONE, 2, {"stop output", "stop now"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Assigning keeps the address of s, so the script pointer and the hooks stay valid from
        // row to row.
        s = Script{};
        ResetPreviewContext();
        Arrange(s, row.start);
        RequestPreviewStateChange(GetPreviewState(), row.target, false);
        EXPECT_EQ(GetPreviewState(), row.end) << "row " << n << ": " << PreviewStateName(GetPreviewState());
        EXPECT_EQ(s.posted, row.posted) << "row " << n;
        EXPECT_EQ(s.calls, row.calls) << "row " << n;
        ++n;
    }
}

// A smart preview started from no preview first closes the sound projects
// nothing uses any more; resuming a paused one leaves them.
struct PreviewStatesOverAModel : ModelFixture {
    // The model comes up first and the script on top of it; TearDown goes the other way, so the
    // model is still there while the preview context is reset.
    void SetUp() override
    {
        ModelFixture::SetUp();
        script = &s;
        Install();
        ResetPreviewContext();
    }
    void TearDown() override
    {
        ResetPreviewEnvironment();
        ResetPreviewContext();
        script = nullptr;
        ModelFixture::TearDown();
    }
    Script s;
};

TEST_F(PreviewStatesOverAModel, AStartedSmartPreviewClosesTheSoundsNothingUses)
{
    // Each pass makes its own unused sound. Resuming the paused preview must leave it in the list,
    // starting from none must remove it.
    for (const Start start : {Start::SmartPaused, Start::None}) {
        ProjektInfo* unused = CreateMemoryWaveProject("unused", 1000);
        ASSERT_NE(unused, nullptr);
        s = Script{};
        ResetPreviewContext();
        Arrange(s, start);
        RequestPreviewStateChange(GetPreviewState(), PREVIEW_STATECLASS_RUN, false);
        ASSERT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING);
        // After the second pass the pointer names a closed project, so the test asks the list
        // about it and does not read through it.
        EXPECT_EQ(IsWaveProjektInList(unused), start == Start::SmartPaused);
    }
}

TEST_F(PreviewStates, PlayOnARunningVideoPreviewArmsItAgain)
{
    // A stream address takes the preview parameter of media files.
    SaveSampleBase.PreviewParameters[0] = 3;
    const std::string path = "http://127.0.0.1/clip.mov";
    SetCurrentPreviewFile(path.c_str());
    s.monitorActive = true; // the plain file preview shows it
    ASSERT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING);
    // Action 2 plays a file, and a null path means the current one. Since that video is already
    // running, the press stops it and arms it again instead of ending in none.
    EXPECT_TRUE(DoPreviewAction(2, nullptr));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PREVIEW_PENDING);
    // An audio file stops instead.
    s = Script{};
    ResetPreviewContext();
    // With 1 in place of 3 the same path is taken as audio, so the difference in the result comes
    // from this setting and not from the file name.
    SaveSampleBase.PreviewParameters[0] = 1;
    SetCurrentPreviewFile(path.c_str());
    s.enginePlaying = s.unshownProject = true;
    ASSERT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING);
    EXPECT_TRUE(DoPreviewAction(2, nullptr));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE);
}

// Playing a file keeps the in and out points remembered for it while the
// same file is pressed again; another file forgets them, and a refused
// press changes nothing.
TEST_F(PreviewStates, PlayingAnotherFileForgetsTheRememberedPoints)
{
    struct Row {
        Start start;
        const char* path;
        // acted is what the command returns; kept tells whether the remembered points are still
        // there afterwards.
        bool acted, kept;
    } rows[] = {
        {Start::VideoPreview, "CLIP.MOV", true, true}, // the same file ignoring case
        {Start::VideoPreview, nullptr, true, true},    // no path: the current file
        {Start::VideoPreview, "other.mov", true, false},
        {Start::None, "other.mov", true, false},
        {Start::SmartPaused, "clip.mov", true, true},
        {Start::Arranger, "other.mov", false, true}, // refused while the arrangement plays
    };
    const int32_t in = 100, out = 900;
    for (const Row& row : rows) {
        s = Script{};
        ResetPreviewContext();
        // The point cache is separate from the preview context, so resetting the context does not
        // empty it; without this a row would start with the entry of the row before.
        ClearInOutPointCache();
        Arrange(s, row.start);
        // The points are remembered under the name Arrange makes current, so a row with clip.mov
        // in any case, or with no path, names their file.
        StoreInOutPointCacheEntry("clip.mov", &in, &out, nullptr);
        EXPECT_EQ(DoPreviewAction(2, row.path), row.acted) << (row.path ? row.path : "(current)");
        EXPECT_EQ(GetInOutPointCacheSize(), row.kept ? 1u : 0u) << (row.path ? row.path : "(current)");
    }
    ClearInOutPointCache();
}

// Ending every preview forgets the file the plain preview played last, so
// that playing it again starts it instead of ending it.
TEST_F(PreviewStates, StoppingEveryPreviewForgetsThePlainPreviewsFile)
{
    KeptServiceTables kept;
    GetMainFrameServices().ForgetPlayWaveFile = [] { script->calls.push_back("forget"); };
    Arrange(s, Start::AudioPreview);
    RequestFromPreviewState(PREVIEW_STATECLASS_NONE, false);
    // The file is forgotten after the output has stopped and the playback has ended.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"stop output", "stop now", "forget"}));
}

// Starting a file's preview first runs the commands waiting in the queue
// and ends a title's preview; resuming a paused one does neither.
TEST_F(PreviewStates, StartingAPreviewRunsTheWaitingCommandsAndEndsATitlesPreview)
{
    KeptServiceTables kept;
    GetShellServices().DispatchPendingCommands = [] { script->calls.push_back("commands"); };
    GetTitleServices().StopTitlePreview = [] { script->calls.push_back("title stops"); };
    Arrange(s, Start::None);
    // Takes just the target; unlike RequestPreviewStateChange it is not handed the state to leave.
    RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"commands", "title stops", "smart play clip.mov"}));
    s.calls.clear();
    // Turns the preview started above into a paused one without a new script, so the second
    // request resumes it and the log holds nothing but that.
    s.smart = 1;
    RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
    EXPECT_EQ(s.calls, std::vector<std::string>{"resume"});
}

TEST_F(PreviewStates, CommandsOfTheTransportButtons)
{
    struct Row {
        Start start;
        // As the rows show, 1 pauses a running preview but ends an armed one, 3 pauses and leaves
        // an armed file armed, and 5 ends a preview but not the arranger's playback. 7 is no known
        // command and is refused.
        int action;
        // True does not promise a change: 1 on a paused preview, 3 on an armed file and 5 during
        // the arranger's playback return true and leave the state as it was.
        bool acted;
        uint32_t end;
    } rows[] = {
        {Start::None, 1, false, PREVIEW_STATE_NONE},
        {Start::Arranger, 1, false, PREVIEW_STATE_ARRANGER_PLAYBACK},
        {Start::SmartRunning, 1, true, PREVIEW_STATE_SMARTPREVIEW_PAUSED},
        {Start::Pending, 1, true, PREVIEW_STATE_NONE},
        {Start::SmartPaused, 1, true, PREVIEW_STATE_SMARTPREVIEW_PAUSED},
        {Start::SmartRunning, 3, true, PREVIEW_STATE_SMARTPREVIEW_PAUSED},
        {Start::Pending, 3, true, PREVIEW_STATE_PREVIEW_PENDING},
        {Start::SmartRunning, 5, true, PREVIEW_STATE_NONE},
        {Start::Arranger, 5, true, PREVIEW_STATE_ARRANGER_PLAYBACK},
        {Start::Arranger, 2, false, PREVIEW_STATE_ARRANGER_PLAYBACK},
        {Start::None, 7, false, PREVIEW_STATE_NONE},
    };
    int n = 0;
    for (const Row& row : rows) {
        s = Script{};
        ResetPreviewContext();
        Arrange(s, row.start);
        EXPECT_EQ(DoPreviewAction(row.action, nullptr), row.acted) << "row " << n;
        EXPECT_EQ(GetPreviewState(), row.end) << "row " << n << ": " << PreviewStateName(GetPreviewState());
        ++n;
    }
}

TEST_F(PreviewStates, ShowingAFileLoadsItPausedAfterStoppingWhatPlays)
{
    tev::test::TempDir dir;
    const std::string clip = dir / "take.mov", empty = dir / "empty.mov", missing = dir / "missing.mov";
    std::ofstream(clip) << "not empty";
    // The braces create a temporary stream, which makes an empty file. With parentheses the line
    // would declare a new variable named empty.
    std::ofstream{empty};
    for (const char* refused : {empty.c_str(), missing.c_str(), ""})
        EXPECT_FALSE(DoPreviewAction(4, refused)) << refused;
    // The refusals come before anything is stopped or loaded, so a bad path does not disturb
    // playback.
    EXPECT_TRUE(s.calls.empty());

    Arrange(s, Start::SmartRunning);
    EXPECT_TRUE(DoPreviewAction(4, clip.c_str()));
    // The running preview is stopped before the new file is touched. The file is then played and
    // paused at once, which leaves it shown and standing still.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"stop output", "stop now", "smart play " + clip, "pause"}));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_PAUSED);
    EXPECT_STREQ(GetCurrentPreviewFile(), clip.c_str());

    s = Script{};
    ResetPreviewContext();
    Arrange(s, Start::Arranger);
    EXPECT_FALSE(DoPreviewAction(4, clip.c_str())) << "the arranger keeps playing";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_ARRANGER_PLAYBACK);
}

TEST_F(PreviewStates, ASmartPreviewThatCannotLoadFallsBackToThePlainPreview)
{
    s.smartPreviewWorks = false;
    SetCurrentPreviewFile("clip.mov");
    RequestPreviewStateChange(GetPreviewState(), PREVIEW_STATECLASS_RUN, false);
    // The refused smart attempt comes first, then the plain preview gets the same file; its hook
    // marks the monitor active, which gives the state below.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"smart play clip.mov", "play wave clip.mov"}));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING);
}

TEST_F(PreviewStates, TransportButtonsOnAFilePreview)
{
    Arrange(s, Start::SmartRunning);
    TransportRewind(nullptr);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"pause", "resume"})) << "paused for the jump, then playing on";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING);

    s = Script{};
    ResetPreviewContext();
    Arrange(s, Start::Pending);
    TransportRewind(nullptr);
    EXPECT_TRUE(s.calls.empty()) << "an armed file does not move";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PREVIEW_PENDING);
    // Three presses walk through the cycle: armed to running, running to paused, paused to
    // running. The state left by each press is the start of the next.
    TransportPlay(nullptr);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING) << "play runs the armed file";
    TransportPlay(nullptr);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_PAUSED) << "and pauses it";
    TransportPlay(nullptr);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING) << "and resumes it";

    s = Script{};
    ResetPreviewContext();
    // The setting that makes a stream address count as video, needed because stopping arms the
    // file again for a video.
    SaveSampleBase.PreviewParameters[0] = 3;
    SetCurrentPreviewFile("http://127.0.0.1/clip.mov");
    s.smart = 2;
    TransportStop(nullptr);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PREVIEW_PENDING) << "a stopped video is armed again";
}

// The class comes from the type number first, then from the path: 0 is a media file, 1 a photo, 2
// a plug-in, and -1 a type with no preview. For type 103 the extension decides, so .TAK gives 0
// and .mvm gives 2.
TEST(PreviewFileClasses, TypesPathsAndNames)
{
    EXPECT_EQ(GetPreviewFileClass(103, "/media/take1.TAK"), 0) << "a take of type 103 is a media file";
    EXPECT_EQ(GetPreviewFileClass(103, "/media/song.mvm"), 2);
    EXPECT_EQ(GetPreviewFileClass(51, "/media/photo.jpg"), 1);
    EXPECT_EQ(GetPreviewFileClass(5, "/media/clip.mov"), 0);
    EXPECT_EQ(GetPreviewFileClass(2, "/media/a"), -1);
    EXPECT_EQ(GetPreviewFileClass(999, "/media/a"), -1);
    // A media file in the video plug-in folder is a plug-in, however long its path.
    char plugins[MAX_PATH] = {};
    // File names are joined straight onto this path below, so it has to end with a separator.
    GetProgramFolderPath(plugins, "VideoPlugins", nullptr, false);
    // 304 characters, longer than MAX_PATH by itself, so a comparison through a fixed path buffer
    // would not hold the whole path.
    const std::string longName = std::string(300, 'x') + ".mov";
    EXPECT_EQ(GetPreviewFileClass(5, (std::string(plugins) + "clip.mov").c_str()), 2);
    EXPECT_EQ(GetPreviewFileClass(5, (std::string(plugins) + longName).c_str()), 2);
    EXPECT_EQ(GetPreviewFileClass(5, ("/media/" + longName).c_str()), 0);
    EXPECT_EQ(GetPreviewFileClass(51, (std::string(plugins) + "photo.jpg").c_str()), 1) << "only media files";
    // Elsewhere a plug-ins folder counts when the video plug-ins know it, for paths of up to 259 characters.
    KeptServiceTables kept;
    // Says yes to any folder it is asked about, so the differences below come from the path's
    // length and from its folder name: "Plugin" without the s is not taken for a plug-ins folder.
    GetVideoServices().HasVfxPluginsFolder = [](const char*) { return true; };
    const std::string folder = "/media/Plugins/";
    for (size_t length : {size_t{259}, size_t{260}}) {
        // The folder has 15 characters and the extension 4, so 240 letters make a path of 259 and
        // 241 make one of 260. With its terminator the first just fills MAX_PATH.
        const std::string path = folder + std::string(length - folder.size() - 4, 'p') + ".mov";
        ASSERT_EQ(path.size(), length);
        EXPECT_EQ(GetPreviewFileClass(5, path.c_str()), length <= 259 ? 2 : 0) << length;
    }
    EXPECT_EQ(GetPreviewFileClass(5, "/media/Plugin/clip.mov"), 0);
    EXPECT_STREQ(PreviewStateName(PREVIEW_STATE_SMARTPREVIEW_PAUSED), "PREVIEW_STATE_SMARTPREVIEW_PAUSED");
    // A value that names no state gives a printable text, so it can go straight into a trace line.
    EXPECT_STREQ(PreviewStateName(0x00150000), "unknown");
}

TEST_F(PreviewStates, PlayingMeansAnythingButNone)
{
    EXPECT_FALSE(IsPreviewPlaying());
    // These are the start states apart from None, so a paused preview and a merely armed file
    // count as playing too.
    for (Start start : {Start::Arranger, Start::VideoPreview, Start::AudioPreview, Start::SmartRunning,
                        Start::SmartPaused, Start::Pending}) {
        s = Script{};
        ResetPreviewContext();
        Arrange(s, start);
        EXPECT_TRUE(IsPreviewPlaying()) << PreviewStateName(GetPreviewState());
    }
}

// The monitor's picture preview moves on with the clock (milliseconds as
// positions at 44100 Hz) until the range end, a failed picture or its
// deadline stops the video preview, which arms the file again.
TEST_F(PreviewStates, ThePreviewTimerStepsThePicturePreview)
{
    SampleBaseInfo base{};
    // The list heads have to be initialised before a node can be added; zeroed memory is not yet
    // an empty list here.
    NewList(&base.sb_ProjektList, &base.sb_ProjektCount);
    NewList(&base.sb_PLProjektList, &base.sb_PLProjektCount);
    ProjektInfo picture{};
    // One second at 44100 Hz, so the range ends 1000 milliseconds after the start.
    picture.RangeInfo.ri_Right = 44100;
    AddTailNode(&base.sb_ProjektList, &picture, &base.sb_ProjektCount, 0);
    SampleBaseInfo* saved = SampleBase;
    // The timer looks the picture's project up in the global sample base, so a local one takes its
    // place. The old one is put back at the end, after the local node has left the list.
    SampleBase = &base;
    SaveSampleBase.PreviewParameters[0] = 3;
    struct Row {
        // The position is the elapsed time times 44.1: 1100 - 1000 = 100 gives 4410, and 999 gives
        // 44055.9, cut to 44055. At 1000 the position is 44100, the range end, and no picture is
        // asked for.
        uint32_t start, now;
        // A passed deadline still shows its picture before the preview stops, as a failed picture
        // is still asked for. An unlisted project is neither shown nor stopped.
        bool shows, deadline, listed;
        std::vector<int32_t> shown;
        uint32_t after;
    } rows[] = {
        {1000, 1100, true, false, true, {4410}, PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING},
        {1000, 1999, true, false, true, {44055}, PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING},
        {1000, 2000, true, false, true, {}, PREVIEW_STATE_PREVIEW_PENDING}, // at the range end
        {0, 5000, true, false, true, {}, PREVIEW_STATE_PREVIEW_PENDING},    // not started: past the end
        {1000, 1100, false, false, true, {4410}, PREVIEW_STATE_PREVIEW_PENDING},
        {1000, 1100, true, true, true, {4410}, PREVIEW_STATE_PREVIEW_PENDING},
        {1000, 1100, true, false, false, {}, PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING}, // project gone
    };
    for (const Row& row : rows) {
        s = Script{};
        ResetPreviewContext();
        // The position is remembered with the project and would carry over from the row before;
        // rows that show nothing expect 0.
        ForgetPreviewPoints(&picture);
        Arrange(s, Start::VideoPreview);
        // Must follow Arrange, which makes clip.mov the current file.
        SetCurrentPreviewFile("http://127.0.0.1/clip.mov"); // a video, armed again when it stops
        s.picturePreview = true;
        s.picture = {&picture, row.start, row.deadline};
        s.pictureShows = row.shows;
        s.now = row.now;
        // The script still hands out the pointer, so the tick has to notice by the list that the
        // project is gone. It is put back after the checks, because later rows and the final
        // removal expect it there.
        if (!row.listed)
            RemoveNode(&picture, &base.sb_ProjektCount, 0);
        PreviewTimerTick();
        EXPECT_EQ(s.shownPictures, row.shown) << "now " << row.now;
        // Where the preview stands is kept with the project, shown or not.
        EXPECT_EQ(GetProjektPreviewPosition(&picture), row.shown.empty() ? 0 : row.shown.front()) << "now " << row.now;
        EXPECT_EQ(GetPreviewState(), row.after) << "now " << row.now;
        if (!row.listed)
            AddTailNode(&base.sb_ProjektList, &picture, &base.sb_ProjektCount, 0);
    }
    RemoveNode(&picture, &base.sb_ProjektCount, 0);
    // The project is a local variable, so the points remembered for it are dropped before it goes
    // out of scope.
    ForgetPreviewPoints(&picture);
    SampleBase = saved;
}

TEST_F(PreviewStates, EscapeEndsTheOutputOfARunningPreview)
{
    // Escape alone does nothing: the first tick finds no preview and must not touch the output.
    s.escape = true;
    PreviewTimerTick();
    EXPECT_TRUE(s.calls.empty()) << "nothing plays";
    Arrange(s, Start::SmartRunning);
    PreviewTimerTick();
    EXPECT_EQ(s.calls, std::vector<std::string>{"stop output"});
    // The scripted stop leaves the preview running, so the unchanged count after the third tick is
    // due to the released key.
    s.escape = false;
    PreviewTimerTick();
    EXPECT_EQ(s.calls.size(), 1u);
}

TEST_F(PreviewStates, PlayTakesTheExplorersFile)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tev4_preview_explorer";
    std::filesystem::create_directories(folder);
    const std::string clip = (folder / "clip.wav").string(), empty = (folder / "empty.wav").string();
    std::ofstream(clip) << "RIFF";
    // Braces again make a temporary stream and so an empty file, which the command must refuse
    // just as it refuses the folder.
    std::ofstream{empty};
    SaveSampleBase.PreviewParameters[0] = 1; // played, not shown first
    // Static, so that the hook can read it without a capture while the test changes the selection
    // between calls.
    static std::vector<std::string> selected;
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = selected; };
    for (const std::string& file : {empty, folder.string()}) {
        selected = {file};
        EXPECT_FALSE(DoPreviewAction(0, nullptr)) << file;
        EXPECT_TRUE(s.calls.empty()) << file;
    }
    selected = {clip};
    // Action 0 takes the file from the explorer's selection, makes it the current preview file and
    // plays it.
    EXPECT_TRUE(DoPreviewAction(0, nullptr));
    EXPECT_STREQ(GetCurrentPreviewFile(), clip.c_str());
    EXPECT_EQ(s.calls, std::vector<std::string>{"smart play " + clip});
    // This test keeps no copy of the service tables, and the fixture resets just the preview
    // environment, so the hook is removed by hand.
    GetExplorerServices().GetExplorerSelectedFiles = nullptr;
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// A track of an audio CD that the smart preview cannot take is played by the
// CD player: read into the program's playback, or by the drive itself when
// the options ask for that; stopping the preview stops the drive too.
TEST_F(PreviewStates, ACdTrackTheSmartPreviewCannotTakePlaysOnTheCdPlayer)
{
    const tev::test::TempDir temp;
    CreateImportController();
    CdaRecord record;
    record.track = 2;
    record.serial = 0x1234;
    const std::string track = (temp.Path() / "Track02.cda").string();
    // Written in binary mode so that no byte of the record is changed as a line ending.
    std::ofstream(track, std::ios::binary) << MakeCdaFileBytes(record);
    CaptureServices& capture = GetCaptureServices();
    capture.PlayAudioCDTrackDigital = [](const char* path) {
        // Logs the name without its folder, so the expected text does not depend on the temporary
        // path.
        script->calls.push_back(std::string("cd read ") + GetFileNameString(path));
        return true;
    };
    capture.PlayAudioCDTrackMCI = [](const char* path) {
        script->calls.push_back(std::string("cd drive ") + GetFileNameString(path));
        return true;
    };
    capture.StopAudioCd = [] { script->calls.push_back("cd stop"); };
    static uint32_t options = 0;
    GetSettingsServices().GetProgramOptionFlags = [] { return options; };
    // The smart preview refuses the track, which is what sends it on to the CD player.
    s.smartPreviewWorks = false;
    // Flag 0x10 chooses the drive; with no flag set the track is read into the program's playback.
    for (const auto& [flags, played] : {std::pair{0u, "cd read Track02.cda"}, {0x10u, "cd drive Track02.cda"}}) {
        options = flags;
        s.calls.clear();
        StartSmartPreview(track.c_str(), false, true);
        // The full path goes to the smart preview first, then one CD hook runs. The plain file
        // preview is not tried, or a "play wave" line would follow.
        EXPECT_EQ(s.calls, (std::vector<std::string>{"smart play " + track, played})) << flags;
    }
    s.calls.clear();
    // The CD hooks leave the script's state alone, so no preview counts as playing here, yet the
    // stop must still reach the CD player.
    StopAllPlayback(false);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"cd stop"}));
    // These tables are not kept by the fixture either, so each entry is cleared before the next
    // test can call into this one's hooks.
    GetSettingsServices().GetProgramOptionFlags = nullptr;
    capture.PlayAudioCDTrackDigital = nullptr;
    capture.PlayAudioCDTrackMCI = nullptr;
    capture.StopAudioCd = nullptr;
    DestroyImportController();
}

} // namespace
