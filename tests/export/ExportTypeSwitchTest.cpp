// The export type switch: its table over every type number, the runs of
// commands that fail, and end-to-end exports of a few types.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/ExportConfigEasy.h"
#include "export/ExportTypeSwitch.h"
#include "export/ModuleHost.h"
#include "export/PlayoutEngine.h"
#include "model/Markers.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <map>
#include "TestSupport.h"

namespace {

// Every request for a picture gets a frame of one fixed colour in the wanted format, whatever the
// position or object. The exports therefore need no real video files.
IZQVideoFrame* BlueFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                         IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, 0xC04020);
}

// The fixture redirects the program's hooks for modules, pictures and the export folder, so that
// whole exports can run inside the temporary folder. Those hooks are global, so each one set in
// SetUp has to be cleared in TearDown, or later tests would still use it.
class ExportTypeSwitchTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Export modules are loaded from the RegModule folder beside the test program, so the
        // tests do not depend on installed ones.
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &BlueFrame;
        g_exportFolder = temp / "exports";
        std::filesystem::create_directories(g_exportFolder);
        GetSettingsServices().GetPathSetting = &ExportFolderSetting;
    }
    void TearDown() override
    {
        // The hooks go before the base class cleans up, the reverse of the order in SetUp.
        GetSettingsServices().GetPathSetting = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }
    // The output holds the container name and the codec of each stream, without labels. Callers
    // therefore search it for a codec name instead of comparing the whole text. A failed run is
    // reported here, but the output is still returned.
    std::string Probe(const std::string& path)
    {
        const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                              "format=format_name:stream=codec_name", "-of", "csv=p=0", path});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
};

TEST_F(ExportTypeSwitchTest, EveryTypeHasItsModuleExtensionAndFilter)
{
    // One expected table row. The extension is written without its dot, and an empty one also
    // covers rows that have no extension at all.
    struct Row {
        uint32_t kind; // of the module the factory makes, 0: no factory
        const char* extension;
        uint32_t filter;
    };
    // clang-format off
    const std::map<int32_t, Row> expected = {
        {2, {0x800000, "WAV", 1518}}, {3, {0x800000, "WAV", 1518}}, {6, {0x20, "", 265}},
        {9, {0, "OGG", 2777}}, {35, {0x4000000, "BMP", 266}}, {36, {0x20000, "BMP", 266}},
        {37, {0x4000000, "JPG", 267}}, {38, {0x1, "AVI", 259}}, {39, {0x8, "AVI", 259}}, {40, {0x40000, "AVI", 259}},
        {41, {0x2, "", 1784}}, {42, {0x20, "", 265}}, {43, {0x100, "", 260}}, {44, {0x400, "", 1785}},
        {45, {0, "ZQV", 1785}}, {46, {0x2000000, "", 1635}}, {47, {0x2000000, "", 1635}}, {48, {0x2000000, "", 1635}},
        {49, {0x2000000, "", 1635}}, {50, {0x2000000, "", 1635}}, {51, {0, "3GP", 263}}, {52, {0, "3G2", 268}},
        {53, {0, "MP4", 6104}}, {58, {0x7000000, "", 6104}}, {59, {0, "GIF", 7335}}, {60, {0, "AVI", 259}},
        {61, {0, "", 8097}}, {62, {0, "", 8418}},
        {1, {0, "", 0}}, {4, {0, "", 0}}, {5, {0, "", 0}}, {10, {0, "", 0}}, {11, {0, "", 0}}, {12, {0, "", 0}},
        {33, {0, "", 0}}, {34, {0, "", 0}}, {54, {0, "", 0}}, {55, {0, "", 0}}, {56, {0, "", 0}}, {57, {0, "", 0}},
    };
    // clang-format on
    for (int32_t type = 1; type <= 77; ++type) {
        SCOPED_TRACE(type);
        const ExportTypeRow* row = FindExportTypeRow(type);
        const auto it = expected.find(type);
        // Types that are in neither the table nor the MP3 pair must have no row. That differs from
        // a type such as 1, which has a row but neither a factory nor a filter.
        if (it == expected.end() && type != 7 && type != 8) {
            EXPECT_EQ(row, nullptr) << "no row for 13 to 32 and 63 on";
            continue;
        }
        ASSERT_NE(row, nullptr);
        if (type == 7 || type == 8) { // MP3: present where the encoder is installed
            // Only the extension is checked for MP3, because the other entries depend on whether
            // the encoder is there.
            EXPECT_STREQ(row->extension, ".MP3");
            continue;
        }
        EXPECT_EQ(row->filterTextId, it->second.filter);
        // Adding 1 skips the dot, so ".WAV" is compared as "WAV". A row with a null extension must
        // not be moved on, so it is compared as an empty text.
        EXPECT_STREQ(row->extension ? row->extension + 1 : "", it->second.extension);
        CreateExporterFn factory = GetExportTypeFactory(type);
        // Kind 0 in the table means that no factory may exist. The loop must go on here, as there
        // is no module to ask.
        if (!it->second.kind) {
            EXPECT_EQ(factory, nullptr);
            continue;
        }
        ASSERT_NE(factory, nullptr);
        IZQVideoExport* module = factory();
        ASSERT_NE(module, nullptr);
        // The module itself is asked for its kind, so the test also notices a factory that makes
        // the wrong module for a type.
        FormatInfo info = MakeFormatInfo(VSI_KIND);
        EXPECT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
        EXPECT_EQ(info.vsi_ExportKind, it->second.kind);
        // The factory hands over a reference, which has to be given back in each round.
        module->Release();
    }
}

TEST_F(ExportTypeSwitchTest, CommandsWithoutAnExportFail)
{
    // The project is valid and holds a video object, so the failures below come from the command
    // numbers and not from an empty movie.
    ArrangementBuilder b(1);
    b.Add(0, 0, 4800, MF_VIDEO);
    for (uint32_t command : {34901u, 34727u, 34902u, 34850u})
        EXPECT_EQ(OnExportCommand(b.vip, command, 0), E_FAIL) << command;
    ProjektInfo stranger{};
    // Type 2 has both a row and a factory, so it is not the type number that is refused here.
    EXPECT_EQ(ExportByType(&stranger, 2, nullptr), E_POINTER);
}

// What the merge of a movie's sound asked the program for.
struct MergeRecord {
    std::vector<std::string> questions;
    std::vector<bool> mixes; // the whole-movie choice of each mixdown
    // What the requester returns: in the cases below 1 stands for the marked range, 2 for the
    // whole movie and 3 for a cancel.
    int answer = 0;
    bool preset = false;
};
// The record is global because the hooks are lambdas without captures and have no other way to
// reach it.
MergeRecord g_merge;

// Type 55 mixes the sound of a movie into one file: the whole movie, or
// only the marked range when the markers hold less and the user (or a
// preset mixdown name) says so; a movie without sound is refused.
TEST_F(ExportTypeSwitchTest, MergingTheSoundAsksOnlyWhenTheMarkersHoldLessThanTheMovie)
{
    // Key and style are joined into one text, so a single comparison checks both.
    GetRequesterServices().ShowFlexRequester = [](FlexRequest* request) {
        g_merge.questions.push_back(std::string(request->key) + " " + std::to_string(request->style));
        return g_merge.answer;
    };
    // The mixdown is only recorded and reported as successful. A failing result in the cases below
    // therefore comes from the decision before it.
    GetShellServices().MixdownProject = [](ProjektInfo*, bool whole) {
        g_merge.mixes.push_back(whole);
        return true;
    };
    GetShellServices().HasMixdownPresetName = [] { return g_merge.preset; };
    struct Case {
        const char* name;
        uint32_t media;
        int32_t start, end; // the markers; -1: none
        bool preset;
        int answer;
        HRESULT result;
        std::vector<bool> mixes;
        size_t questions;
    };
    // The movie is 48000 long. Markers from 0 to 48000 cover it all, so nothing is asked, while
    // 4800 to 24000 hold less and lead to the question. With a preset name the range is taken
    // without asking, and the recorded choice is false.
    const Case cases[] = {
        {"no sound", MF_VIDEO, -1, -1, false, 0, E_FAIL, {}, 0},
        {"no markers", 0x1, -1, -1, false, 0, S_OK, {true}, 0},
        {"markers around the movie", 0x1, 0, 48000, false, 0, S_OK, {true}, 0},
        {"the range", 0x1, 4800, 24000, false, 1, S_OK, {false}, 1},
        {"all of it", 0x1, 4800, 24000, false, 2, S_OK, {true}, 1},
        {"cancelled", 0x1, 4800, 24000, false, 3, E_FAIL, {}, 1},
        {"preset name", 0x1, 4800, 24000, true, 0, S_OK, {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is emptied for each case, otherwise the questions and mixes of earlier cases
        // would be counted again.
        g_merge = {};
        g_merge.answer = c.answer;
        g_merge.preset = c.preset;
        ArrangementBuilder b(1);
        b.Add(0, 0, 48000, c.media);
        b.vip->pi_Size = 48000;
        // A start of -1 leaves the project without markers, which is a case of its own and not the
        // same as markers around everything.
        if (c.start >= 0)
            SetStartEndMarkers(b.vip, c.start, c.end);
        ExportParams p;
        p.Clear();
        EXPECT_EQ(ExportByType(b.vip, 55, &p), c.result);
        EXPECT_EQ(g_merge.mixes, c.mixes);
        // The count has to be right before the first question is read, because the list is empty
        // in the cases that ask nothing.
        ASSERT_EQ(g_merge.questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(g_merge.questions[0], "MERGE_AUDIO_TO_ONE_TRACK 2048");
        }
    }
    // This clears the whole set of service hooks, including some that this test did not set, so no
    // callback is left for the tests that follow.
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetViewServices().IsVideoModeActive = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
    GetExplorerServices().ShowFileInExplorer = nullptr;
}

TEST_F(ExportTypeSwitchTest, ConfiguredJobsExportTheirTypesIntoTheExportFolder)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 9600, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 9600;
    b.vip->pi_FrameRate = 25.0;
    // The exported files take their name from the project's path: Holiday.MVM gives Holiday.WAV,
    // Holiday.AVI and so on.
    ASSERT_TRUE(SetCurrentProjectPath((temp / "Holiday.MVM").c_str()));
    struct Case {
        int32_t type;
        const char* file;
        const char* probe;
    };
    // The order matters. Type 39 runs twice, and the second run finds Holiday.AVI in place, so it
    // has to move on to Holiday_001.AVI. Type 46 has no extension in its table row, yet its file
    // must end in .mpg.
    for (const Case& c : {Case{2, "Holiday.WAV", "pcm_s16le"}, Case{39, "Holiday.AVI", "dvvideo"},
                          Case{46, "Holiday.mpg", "mpeg2video"}, Case{39, "Holiday_001.AVI", "dvvideo"}}) {
        SCOPED_TRACE(c.file);
        // Each round starts with fresh parameters, because the export writes the chosen file name
        // back into them.
        ExportParams p;
        p.Clear();
        // The job counts as configured and silent, so it runs through without any answers being
        // queued.
        p.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT;
        ASSERT_EQ(ExportByType(b.vip, c.type, &p), S_OK);
        const std::string written = std::string(g_exportFolder) + "/" + c.file;
        EXPECT_EQ(p.ep_szFileName, written);
        ASSERT_TRUE(std::filesystem::exists(written));
        EXPECT_NE(Probe(written).find(c.probe), std::string::npos) << Probe(written);
    }
}

// An export command the user stops leaves no half-written file under its
// target's name; the earlier export beside it stays.
TEST_F(ExportTypeSwitchTest, AStoppedExportCommandLeavesNoHalfWrittenFile)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 96000;
    b.vip->pi_FrameRate = 25.0;
    ASSERT_TRUE(SetCurrentProjectPath((temp / "Holiday.MVM").c_str()));
    // The earlier export already holds the name Holiday.AVI, so the new one goes to
    // Holiday_001.AVI. Its content is plain text, which makes any overwriting easy to see.
    const std::string earlier = std::string(g_exportFolder) + "/Holiday.AVI";
    tev::test::WriteFileText(earlier, "an earlier export");
    ExportParams p;
    p.Clear();
    // The silent flag is left out here, as the stopped export has to ask its question about
    // cancelling.
    p.ep_ullFlags = JOB_CONFIGURED;
    // The sink asks for the cancel once the export is under way, and the queued answer 1 confirms
    // it. Both must be set before the export starts, since the call returns only when it is over.
    sink.CancelProgressAfter(10);
    sink.QueueAnswer(1); // "really cancel?" yes
    EXPECT_EQ(ExportByType(b.vip, 39, &p), VID_E_EXP_USER_CANCEL);
    std::vector<std::string> left;
    // The whole folder is listed, so a leftover under any other name would be noticed as well.
    for (const auto& file : std::filesystem::directory_iterator(std::string(g_exportFolder)))
        left.push_back(file.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Holiday.AVI"}) << "Holiday_001.AVI is gone";
    EXPECT_EQ(tev::test::ReadFileText(earlier), "an earlier export");
}

TEST_F(ExportTypeSwitchTest, TheCurrentProjectPathKeepsItsLimit)
{
    ASSERT_TRUE(SetCurrentProjectPathFromParts("/videos", "a.MVM"));
    EXPECT_STREQ(GetCurrentProjectPath(), "/videos/a.MVM");
    // The joined path would have 200 + 1 + 60 = 261 characters. It is refused as a whole, not cut
    // off, and the previous path stays valid.
    EXPECT_FALSE(SetCurrentProjectPathFromParts(std::string(200, 'f').c_str(), std::string(60, 'n').c_str()));
    EXPECT_STREQ(GetCurrentProjectPath(), "/videos/a.MVM");
}

// What the batch counters received.
std::vector<std::string> g_sectionCounts;
// Section, key and amount are joined into one line for each count, which lets a test compare the
// calls and their order at once.
void RecordSectionUse(const char* key, const char* section, uint32_t, int32_t amount, int32_t)
{
    g_sectionCounts.push_back(std::string(section) + " " + key + " " + std::to_string(amount));
}

TEST_F(ExportTypeSwitchTest, BatchRunsAreCountedByTheTargetsExtension)
{
    GetUsageCounterServices().CountUse = &RecordSectionUse;
    // A run with a single file is not counted as a batch, so no counter is touched.
    CountBatchExportUse("/x/clip.mpg", 1, 1);
    EXPECT_TRUE(g_sectionCounts.empty());
    // Three files give three counts: one run, three files processed and one for the mode. Each key
    // starts with the target's extension, so the runs are kept apart by file type.
    CountBatchExportUse("/x/clip.mpg", 3, 1);
    EXPECT_EQ(g_sectionCounts, (std::vector<std::string>{"EXPORT_TYPES_BATCH .mpg@NofBatchRuns 1",
                                                         "EXPORT_TYPES_BATCH .mpg@NofFilesProcessed 3",
                                                         "EXPORT_TYPES_BATCH .mpg@NofBatchRunsModeObjectsOfVIP 1"}));
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetViewServices().IsVideoModeActive = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
    GetExplorerServices().ShowFileInExplorer = nullptr;
}

// What the user's markers and range setting were when the shutdown came.
struct ShutdownView {
    // The start values of -1 differ from everything the test expects, so a value that was never
    // recorded cannot pass for a right one. This matters for the range setting, whose expected
    // value is 0.
    int32_t start = -1, end = -1, range = -1;
    int calls = 0;
};
ShutdownView g_atShutdown;
ProjektInfo* g_batchMovie = nullptr;
// The test sets the mode before each batch, and the quick configuration copies it into the job.
int32_t g_shutdownMode = 0;

TEST_F(ExportTypeSwitchTest, AShutdownAfterABatchOfObjectsFindsTheUsersMarkersAndRangeBack)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 4800, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    // The second object begins at 9600, so there is a gap after the first one, which ends at 4800.
    // The batch should make one file for each of the two.
    b.Add(0, 9600, 14400, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 14400;
    b.vip->pi_FrameRate = 25.0;
    // The markers at 1000 and 2000 match the borders of neither object. If the batch left an
    // object's range behind, the comparison would fail.
    SetStartEndMarkers(b.vip, 1000, 2000);
    WriteExportRangeSetting(0);
    g_batchMovie = b.vip;
    GetRequesterServices().ShowFlexRequester = [](FlexRequest*) { return 2; }; // the objects of the movie
    // This takes the place of the dialog: it names the target file and sets the shutdown mode,
    // then returns S_OK so that the batch goes on.
    GetExportServices().RunQuickConfiguration = [](QuickConfigRequest* request) {
        request->job->SetFileName((std::string(g_exportFolder) + "/part.zqv").c_str());
        request->job->ep_lShutdownMode = g_shutdownMode;
        return S_OK;
    };
    // The markers and the setting are read at the moment of the shutdown and not after the command
    // returns. Restoring them later would be too late, as the program may end here.
    GetShellServices().RunAutoShutdown = [] {
        g_atShutdown.start = FindCursorEntry(g_batchMovie, 1, nullptr)->mle_StartSample;
        g_atShutdown.end = FindCursorEntry(g_batchMovie, 2, nullptr)->mle_StartSample;
        g_atShutdown.range = ReadExportRangeSetting();
        ++g_atShutdown.calls;
    };
    // The batch succeeds: mode 1 (after success) and 3 (always) shut down, 2 (after a failure) does not.
    for (const auto& [mode, shutdowns] : {std::pair{1, 1}, {2, 0}, {3, 1}}) {
        SCOPED_TRACE(mode);
        g_shutdownMode = mode;
        g_atShutdown = {};
        // The folder is emptied first, so that the files counted below come from this round alone.
        for (const auto& entry : std::filesystem::directory_iterator(g_exportFolder.c_str()))
            std::filesystem::remove(entry.path());
        OnBatchExportCommand(b.vip, BATCH_EXPORT_COMMAND_FIRST + 43); // ZQV

        EXPECT_EQ(g_atShutdown.calls, shutdowns);
        // Without a shutdown nothing was recorded, so there is nothing to compare for mode 2.
        if (shutdowns) {
            EXPECT_EQ(g_atShutdown.start, 1000);
            EXPECT_EQ(g_atShutdown.end, 2000);
            EXPECT_EQ(g_atShutdown.range, 0);
        }
        // Files are counted in all three modes, which shows that the missing shutdown in mode 2 is
        // not due to a failed batch.
        int exported = 0;
        for (const auto& entry : std::filesystem::directory_iterator(g_exportFolder.c_str()))
            exported += entry.path().extension() == ".zqv";
        EXPECT_EQ(exported, 2) << "one file an object";
    }
    // The hooks are shared by the whole program. They read globals of this test, such as the
    // pointer to its movie, so they must not outlast it.
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetExportServices().RunQuickConfiguration = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
}

} // namespace
