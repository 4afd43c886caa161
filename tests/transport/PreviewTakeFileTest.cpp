// A take saved while a clip made by ffmpeg is previewed: the file is walked
// by the independent RIFF reader and holds the clip's path, in and out
// points; the preview is armed again with the cursor where it was. The
// clip's video goes through a stand-in reader module of the test.
#include "tests/support/LoaderFixture.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ArrangementBuilder.h"

#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"
#include "transport/ShuttleHandler.h"

#include "core/PathNames.h"
#include "core/MainFrameServices.h"
#include "editing/EditingInstall.h"
#include "editing/InsertModes.h"
#include "model/Queries.h"
#include "import/ImportController.h"
#include "import/ImportInterfaces.h"
#include "listeners/PictureServices.h"
#include "platform/user/Timer.h"
#include "projectfiles/ProjectFilePeeks.h"

namespace {

namespace fs = std::filesystem;

// Stands for the preview that the transport code sees: the project in the monitor, its play cursor
// and the states asked for. The fixture's hooks read and write it through g_filePreview, so a test
// places the cursor, calls a command such as SetPreviewInPointHere or SaveTake, and then reads
// here where the cursor ended up and which states were requested.
struct FilePreview {
    ProjektInfo* project = nullptr;
    int32_t cursor = 0;
    std::vector<uint32_t> requested;
};
// The hooks are lambdas without captures, so they reach the running fixture's data through this
// pointer; SetUp aims it before installing them.
FilePreview* g_filePreview = nullptr;

// A wave project of the media file, as the video readers make it.
ProjektInfo* StandInProjekt(const char* path, int32_t length, ProjektInfo* parent)
{
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_VIDEO;
    params.nsp_Bits = 16;
    params.nsp_Length = length;
    params.npp_Name = name;
    params.npp_Folder = folder;
    // With a parent the new project takes the parent's rate, so sample positions count the same in
    // both. Without one the rate is 48000, at which 96000 samples last two seconds.
    params.npp_SampleRate = parent ? parent->pi_Periods : 48000;
    ProjektInfo* p = CreateProjekt(&params, 0);
    if (p)
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", path);
    return p;
}

class PreviewTakeFile : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        UseManualUserClock(5000);
        static constexpr GUID kTestVideo = {0x7E57F11E, 0x0019, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
        auto* module = new CImportModule({"Test Video Import", kTestVideo, IPI_CAP_HANDLED_LIST, nullptr, "MP4"},
                                         IFK_ACCEPTED);
        module->m_testName = [](const char* path) { return HasExtension(path, ".mp4"); };
        ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
        // Whatever file is asked for, the project is 96000 samples long; the position, the GUID
        // and the remaining arguments are ignored.
        GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double, const GUID&,
                                                           int, char*) { return StandInProjekt(path, 96000, parent); };
        g_filePreview = &preview;
        ShuttleEnvironment& env = GetShuttleEnvironment();
        // In the paused state the point commands take the play cursor's position, so setting
        // preview.cursor is enough to choose a point and no engine position is scripted.
        env.previewState = [] { return PREVIEW_STATE_SMARTPREVIEW_PAUSED; };
        env.resolvePendingPreview = [] { return true; };
        // Requests are noted but not carried out: previewState goes on answering paused whatever
        // is asked for.
        env.requestPreviewState = [](uint32_t target) { g_filePreview->requested.push_back(target); };
        env.monitorProject = [] { return g_filePreview->project; };
        env.playCursor = [](const ProjektInfo*) { return g_filePreview->cursor; };
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { g_filePreview->cursor = position; };
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.drawVideo = [](ProjektInfo*, int32_t, int32_t) {};
        env.idle = [] {};
    }
    // The point cache, the shuttle environment, the clock and the services are global and would
    // carry over into the next test. The base fixture, set up first, is taken down last.
    void TearDown() override
    {
        ForgetPreviewPoints(preview.project);
        ClearInOutPointCache();
        ResetShuttleEnvironment();
        UseRealUserClock();
        GetPictureServices().CreateWaveProjektForFile = nullptr;
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    FilePreview preview;
};

TEST_F(PreviewTakeFile, SavingATakeWritesTheRangeOfThePreviewedClip)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[1]); // H.264 in MP4
    ASSERT_FALSE(clip.empty());
    preview.project = StandInProjekt(clip.c_str(), 96000, nullptr);
    ASSERT_NE(preview.project, nullptr);
    SetCurrentPreviewFile(clip.c_str());
    // A frame is 1920 samples (48000 / 25), so 9600 is exactly the start of frame 5 and snapping
    // leaves it alone.
    preview.cursor = 9600;
    ASSERT_TRUE(SetPreviewInPointHere());
    // 71500 / 1920 is 37.24; the nearest frame start is 37 x 1920 = 71040, the end expected in the
    // file below.
    preview.cursor = 71500; // the point lies on frame 37
    ASSERT_TRUE(SetPreviewOutPointHere());
    // Away from both points and not on a frame start (30000 / 1920 = 15.625), so a cursor left at
    // a point or snapped to a frame would fail the last check.
    preview.cursor = 30000;

    const fs::path takes = dir / "takes";
    fs::create_directories(takes);
    ASSERT_TRUE(SaveTake(takes.c_str()));
    // The take is named after the clip: clip.mp4 gives clip.tak in the folder passed to SaveTake.
    const std::string take = (takes / "clip.tak").string();
    ASSERT_TRUE(fs::exists(take));

    ObjectFileFirstObject first;
    ASSERT_TRUE(ReadObjectFileFirstObject(take.c_str(), &first));
    const tev::test::CommandResult walked = tev::test::RunPythonScript("transport/check_take.py", {take, clip});
    ASSERT_EQ(walked.exitCode, 0) << walked.output;
    for (const char* line : {"form=QOWA", "name=1", "folder=1"})
        EXPECT_NE(walked.output.find(line), std::string::npos) << line << "\n" << walked.output;
    EXPECT_EQ(first.startSample, 9600);
    EXPECT_EQ(first.endSample, 71040);
    EXPECT_EQ(fs::path(first.mediaPath).filename(), "clip.mp4");

    // The first request has to be the pending state; requests after it are not checked.
    EXPECT_EQ(preview.requested.front(), PREVIEW_STATE_PREVIEW_PENDING) << "armed again";
    EXPECT_EQ(preview.cursor, 30000) << "the cursor is where it was";
}

TEST_F(PreviewTakeFile, InsertingATakeAppendsTheRangeToTheCurrentMovie)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[1]);
    ASSERT_FALSE(clip.empty());
    preview.project = StandInProjekt(clip.c_str(), 96000, nullptr);
    ASSERT_NE(preview.project, nullptr);
    SetCurrentPreviewFile(clip.c_str());
    // 3840 and 51840 are the starts of frames 2 and 27, so neither point moves and the range is 25
    // frames, 48000 samples.
    SetPreviewInPoint(preview.project, 3840);
    SetPreviewOutPoint(preview.project, 51840);
    ArrangementBuilder movie(2);
    // Static, so that the lambda below can use it without a capture; it is assigned separately
    // because a static's initialiser would run just once.
    static ProjektInfo* current;
    current = movie.vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    ASSERT_EQ(SetArrangerInsertMode(INSERT_MODE_APPEND), S_OK);

    ASSERT_TRUE(InsertTakeIntoArrangement());
    PlayListEntry* placed = FindFirstVideoObject(movie.vip);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ple_StartZeit, 0) << "appended to the empty movie";
    EXPECT_EQ(placed->ple_EndSample - placed->ple_StartSample, 48000) << "the range between in and out";
    // The object begins at 0 in the movie but at the in point within its source: the offset into
    // the clip is kept apart from the place on the timeline.
    EXPECT_EQ(placed->ple_StartSample, 3840);
    GetMainFrameServices().GetCurrentProject = nullptr;
    ReleaseArrangerInsertMode();
}

} // namespace
