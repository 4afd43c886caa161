// In and out points of a previewed file with the preview and the engine
// scripted: the per-file cache (whole paths, any case, newest last), the
// swap of an out point set before the in point, the commands refusing
// without a preview, and a take leaving the cursor where it was.
#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"
#include "transport/ShuttleHandler.h"

#include "tests/gui/fixture/ControlFixture.h"

#include "editing/RecordingTakes.h"
#include "editing/VirtClip.h"
#include "listeners/MixerServices.h"
#include "listeners/MonitorServices.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Scripts the preview and the engine for the point commands: the hooks in SetUp answer from this
// state and log what they are told to show. The cursor and the engine position are separate so
// that a test can tell which one a command used, and the two picture lists tell the monitor's
// route from the video output's. Points set through the commands also land in the global cache
// under the current preview file, which is why tests check both places.
struct Preview {
    uint32_t state = PREVIEW_STATE_SMARTPREVIEW_PAUSED;
    ProjektInfo project{};
    int32_t cursor = 0;
    int32_t engine = 0;
    std::vector<uint32_t> requested;
    std::vector<int32_t> pictures; // shown in the monitor
    std::vector<int32_t> frames;   // drawn by the video output
};
Preview* g_preview = nullptr;

struct PreviewTakesTest : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(1000);
        // Two seconds at 48000. The expected values below follow from points snapping to the
        // nearest multiple of 1920 samples, 25 frames a second, so the project is 50 frames long.
        preview.project.pi_Size = 96000;
        preview.project.pi_Periods = 48000;
        g_preview = &preview;
        ShuttleEnvironment& env = GetShuttleEnvironment();
        env.previewState = [] { return g_preview->state; };
        env.resolvePendingPreview = [] { return true; };
        env.requestPreviewState = [](uint32_t target) { g_preview->requested.push_back(target); };
        env.monitorProject = [] { return &g_preview->project; };
        env.playCursor = [](const ProjektInfo*) { return g_preview->cursor; };
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { g_preview->cursor = position; };
        env.enginePosition = [](ProjektInfo*) { return g_preview->engine; };
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.drawVideo = [](ProjektInfo*, int32_t position, int32_t) { g_preview->frames.push_back(position); };
        env.showPreviewPicture = [](ProjektInfo*, int32_t position) { g_preview->pictures.push_back(position); };
        env.idle = [] {};
        // The mixed case matters: the commands store points under this path, and a later lookup of
        // /media/clip.mov has to find them.
        SetCurrentPreviewFile("/media/Clip.MOV");
        // Tests compare the cache's size with exact numbers, so entries left by an earlier test
        // have to go.
        ClearInOutPointCache();
    }
    void TearDown() override
    {
        // The points belong to a project that is a member of the fixture, so they are dropped
        // before it goes.
        ForgetPreviewPoints(&preview.project);
        ClearInOutPointCache();
        ResetPreviewContext();
        ResetShuttleEnvironment();
        UseRealUserClock();
    }
    Preview preview;
};

TEST_F(PreviewTakesTest, LongPathsDifferingAfter259CharactersKeepTheirOwnPoints)
{
    // The stem alone has 7 + 270 = 277 characters, so the two paths are equal in their first 259.
    // A key cut there would merge them into one entry, and the second store would overwrite the
    // first.
    const std::string stem = "/media/" + std::string(270, 'a');
    const int32_t in1 = 100, out1 = 200, in2 = 300, out2 = 400;
    StoreInOutPointCacheEntry((stem + "/one.mov").c_str(), &in1, &out1, nullptr);
    StoreInOutPointCacheEntry((stem + "/two.mov").c_str(), &in2, &out2, nullptr);
    EXPECT_EQ(GetInOutPointCacheSize(), 2u);
    int32_t in = 0, out = 0;
    ASSERT_TRUE(FindInOutPointCacheEntry((stem + "/ONE.MOV").c_str(), &in, &out, nullptr));
    EXPECT_EQ(in, 100);
    EXPECT_EQ(out, 200);
    ASSERT_TRUE(FindInOutPointCacheEntry((stem + "/two.mov").c_str(), &in, &out, nullptr));
    EXPECT_EQ(in, 300);
    // A null path is answered with false, like a path that was not stored.
    EXPECT_FALSE(FindInOutPointCacheEntry(nullptr, &in, &out, nullptr));
    EXPECT_FALSE(FindInOutPointCacheEntry((stem + "/three.mov").c_str(), &in, &out, nullptr));
}

TEST_F(PreviewTakesTest, StoringAgainReplacesOnlyTheGivenValues)
{
    const int32_t in = 10, out = 20, third = 30, newOut = 25;
    StoreInOutPointCacheEntry("/a.mov", &in, &out, &third);
    // A null pointer means "leave this value": the out point goes from 20 to 25, while 10 and 30
    // stay. The path in capitals must reach the same entry, hence a size of 1.
    StoreInOutPointCacheEntry("/A.MOV", nullptr, &newOut, nullptr);
    EXPECT_EQ(GetInOutPointCacheSize(), 1u);
    int32_t got[3] = {0, 0, 0};
    ASSERT_TRUE(FindInOutPointCacheEntry("/a.mov", &got[0], &got[1], &got[2]));
    EXPECT_EQ(got[0], 10);
    EXPECT_EQ(got[1], 25);
    EXPECT_EQ(got[2], 30);
}

TEST_F(PreviewTakesTest, AnOutPointBeforeTheInPointSwapsThemAndTheCacheKeepsTheSwap)
{
    // The kind decides how going to a point shows: for an arrangement the play cursor moves, which
    // the end of this test relies on.
    preview.project.pi_Kind = PROJEKT_KIND_VIP;
    preview.cursor = 48000;
    ASSERT_TRUE(SetPreviewInPointHere());
    preview.cursor = 12000; // 6.25 frames of 1920 samples: the point lies on frame 6
    ASSERT_TRUE(SetPreviewOutPointHere());
    // The out point, 6 x 1920 = 11520, lies before the in point at 48000, so it becomes the in
    // point and the old in point becomes the out point.
    EXPECT_EQ(GetPreviewInPoint(&preview.project), 11520);
    EXPECT_EQ(GetPreviewOutPoint(&preview.project), 48000);
    int32_t in = 0, out = 0;
    ASSERT_TRUE(FindInOutPointCacheEntry("/media/clip.mov", &in, &out, nullptr));
    EXPECT_EQ(in, 11520);
    EXPECT_EQ(out, 48000);
    ASSERT_TRUE(GoToPreviewOutPoint());
    EXPECT_EQ(preview.cursor, 48000);
    ASSERT_TRUE(GoToPreviewInPoint());
    EXPECT_EQ(preview.cursor, 11520);
}

// Going to a point makes it the preview's position: an arrangement's play
// cursor goes there, any other preview shows its picture in the monitor.
TEST_F(PreviewTakesTest, GoingToAPointShowsItByThePreviewProjectsKind)
{
    // 23040 and 59520 are the starts of frames 12 and 31, so snapping leaves them and the rows can
    // expect them exactly.
    SetPreviewInPoint(&preview.project, 23040);
    SetPreviewOutPoint(&preview.project, 59520);
    struct Row {
        int32_t kind;
        bool toOut;
        // The play cursor expected afterwards; 5 is the value it had before, meaning it was not
        // moved.
        int32_t cursor;
        std::vector<int32_t> pictures;
    } rows[] = {
        {PROJEKT_KIND_VIP, false, 23040, {}},
        {PROJEKT_KIND_VIP, true, 59520, {}},
        {PROJEKT_KIND_WAVE, false, 5, {23040}},
        {PROJEKT_KIND_WAVE, true, 5, {59520}},
    };
    for (const Row& row : rows) {
        preview.project.pi_Kind = row.kind;
        preview.cursor = 5;
        preview.pictures.clear();
        preview.frames.clear();
        // Starts the position away from both points, so the check below passes only if the command
        // itself has set it.
        SetProjektPreviewPosition(&preview.project, 1);
        ASSERT_TRUE(row.toOut ? GoToPreviewOutPoint() : GoToPreviewInPoint());
        const int32_t point = row.toOut ? 59520 : 23040;
        EXPECT_EQ(GetProjektPreviewPosition(&preview.project), point) << row.kind;
        EXPECT_EQ(preview.cursor, row.cursor) << row.kind;
        EXPECT_EQ(preview.pictures, row.pictures) << row.kind;
        // An arrangement's frame at the point comes from the video output.
        EXPECT_EQ(preview.frames, row.pictures.empty() ? std::vector<int32_t>{point} : std::vector<int32_t>{})
            << row.kind;
    }
}

TEST_F(PreviewTakesTest, PointsAnswerTheOnesBeforeAndThePositionsAreKeptUnsnapped)
{
    ProjektInfo* project = &preview.project;
    EXPECT_EQ(SetPreviewInPoint(project, 12000), 0);
    // The setter answers the previous point as stored, not as given: 12000 / 1920 is 6.25, kept as
    // frame 6, 11520.
    EXPECT_EQ(SetPreviewInPoint(project, 30000), 11520) << "the frame the first point snapped to";
    EXPECT_EQ(SetPreviewOutPoint(project, 48000), 96000) << "the project's length until set";
    EXPECT_EQ(SetPreviewOutPoint(project, 60000), 48000);
    // One sample past a round value: unlike the in and out points, the preview position comes back
    // exactly as given.
    SetProjektPreviewPosition(project, 12001);
    SetPreviewAuxValue(project, 7);
    EXPECT_EQ(GetProjektPreviewPosition(project), 12001);
    EXPECT_EQ(GetPreviewAuxValue(project), 7);
    // Snapping goes to the nearest frame, not downwards: 30000 / 1920 is 15.625, which gives frame
    // 16, 30720.
    EXPECT_EQ(GetPreviewInPoint(project), 30720);
    ForgetPreviewPoints(project);
    EXPECT_EQ(GetProjektPreviewPosition(project), 0);
}

TEST_F(PreviewTakesTest, AFileArmedAgainGetsItsCachedPointsAndJumpsToItsInPoint)
{
    const int32_t in = 23040, out = 59520; // frames 12 and 31
    StoreInOutPointCacheEntry("/media/CLIP.mov", &in, &out, nullptr);
    preview.cursor = 90000;
    // A file without a cached entry answers false and moves nothing, even with the jump asked for.
    EXPECT_FALSE(ApplyCachedPreviewPoints("/media/other.mov", true));
    EXPECT_EQ(preview.cursor, 90000);
    // The second argument asks for the jump to the in point; with false the points are set and the
    // cursor stays at 90000.
    ASSERT_TRUE(ApplyCachedPreviewPoints("/media/clip.mov", false));
    EXPECT_EQ(GetPreviewInPoint(&preview.project), 23040);
    EXPECT_EQ(GetPreviewOutPoint(&preview.project), 59520);
    EXPECT_EQ(preview.cursor, 90000) << "starting the preview keeps the cursor";
    ASSERT_TRUE(ApplyCachedPreviewPoints("/media/clip.mov", true));
    EXPECT_EQ(preview.cursor, 23040);
}

TEST_F(PreviewTakesTest, WhilePlayingThePointIsTheEnginesPosition)
{
    preview.state = PREVIEW_STATE_SMARTPREVIEW_RUNNING;
    preview.engine = 32640; // frame 17
    // Snapped, a cursor of 1 would give an in point of 0, so taking the cursor instead of the
    // engine's position would show at once.
    preview.cursor = 1;
    ASSERT_TRUE(SetPreviewInPointHere());
    EXPECT_EQ(GetPreviewInPoint(&preview.project), 32640);
    EXPECT_EQ(GetPreviewOutPoint(&preview.project), 96000) << "the out point is the length until set";
}

TEST_F(PreviewTakesTest, WithoutAPreviewInTheMonitorNothingIsDone)
{
    preview.state = PREVIEW_STATE_NONE;
    EXPECT_FALSE(SetPreviewInPointHere());
    EXPECT_FALSE(GoToPreviewInPoint());
    // The refusal comes back as false even with a null folder.
    EXPECT_FALSE(SaveTake(nullptr));
    EXPECT_FALSE(CanTakePreviewRange());
    // A preview that is still pending already counts as one whose range can be taken.
    preview.state = PREVIEW_STATE_PREVIEW_PENDING;
    EXPECT_TRUE(CanTakePreviewRange());
    // The refused commands must not have left an entry for the current file either.
    EXPECT_EQ(GetInOutPointCacheSize(), 0u);
}

TEST_F(PreviewTakesTest, AnArrangementsTakeIsTheRangeOfItsFirstVideoObjectsSource)
{
    preview.project.pi_Kind = PROJEKT_KIND_VIP;
    TakeRecording record;
    EXPECT_FALSE(FillPreviewTakeRecord(&record, &preview.project)) << "no video object";
    // With a kind other than an arrangement the project itself is the take's source, and no video
    // object is looked for.
    preview.project.pi_Kind = 0;
    SetPreviewInPoint(&preview.project, 1920);
    ASSERT_TRUE(FillPreviewTakeRecord(&record, &preview.project));
    EXPECT_EQ(record.source, &preview.project);
    EXPECT_EQ(record.start, 1920);
    // No out point was set, so the range ends at the project's length.
    EXPECT_EQ(record.end, 96000);
    // A record used before starts afresh: the take's name, colour and the project's length.
    record.name = "old";
    record.colour = 0xFF;
    ASSERT_TRUE(FillPreviewTakeRecord(&record, &preview.project));
    EXPECT_EQ(record.name, "Take");
    EXPECT_EQ(record.colour, 0x323232u);
    EXPECT_EQ(record.length, 96000);
}

TEST_F(PreviewTakesTest, AnInsertRunOnlyFillsTheMixersProjectAndTellsTheMonitorWhenItEnds)
{
    // The hook's lambda has no capture, so it finds the test's window through this static pointer,
    // which is aimed anew in each run.
    static tev::test::RecordingParent* monitor;
    tev::test::RecordingParent window{0, 0, 50, 50};
    // Limits the window's log to commands, so that other window messages do not upset the exact
    // comparisons below.
    window.logged = {WM_COMMAND};
    monitor = &window;
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return monitor->GetSafeHwnd(); };
    static ProjektInfo mix{};
    mix.pi_Flags = 0; // not open for an insert run
    GetMixerServices().GetMixerProject = [] { return &mix; };
    AddFileInfo range;
    range.FileName = "/media/clip.mov";
    range.Start = 0;
    range.End = 4800;

    EXPECT_FALSE(InsertPreviewRangeIntoMix(range)) << "no run";
    // Messages waiting in the queue are delivered first; without this an empty log would prove
    // nothing.
    tev::test::PumpMessages();
    EXPECT_TRUE(window.messages.empty()) << "no run, nothing to tell";

    // Now a run exists and its target is the mixer's project, but that project's flags are 0, so
    // the insert is refused. The refusal still ends the run: the target is cleared and the monitor
    // gets exactly one command.
    GetPreviewInsertRun() = {&mix, 1000, 4800};
    EXPECT_FALSE(InsertPreviewRangeIntoMix(range));
    EXPECT_EQ(GetPreviewInsertRun().target, nullptr) << "the run ends";
    tev::test::PumpMessages();
    EXPECT_EQ(window.messages, std::vector<tev::test::ParentMessage>({{WM_COMMAND, ID_PREVIEW_INSERT_ENDED, 0}}));

    ProjektInfo other{};
    // This target has a flag set that mix lacks, yet it is refused because it is not the project
    // the mixer answers; again the run's target is cleared.
    other.pi_Flags = 0x200;
    GetPreviewInsertRun() = {&other, 1000, 4800};
    EXPECT_FALSE(InsertPreviewRangeIntoMix(range)) << "not the mixer's project";
    EXPECT_EQ(GetPreviewInsertRun().target, nullptr);
    // The hook reaches a window that lives on this test's stack, so it is taken out before the
    // window goes.
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetMixerServices().GetMixerProject = nullptr;
}

} // namespace
