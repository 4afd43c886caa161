// The batch conversion: items from open movies and files, their copies,
// removal and lines, forced input properties, runs with their results and
// statistics, and batch configuration files written, read back by python's
// configparser and read from hand-written fixtures.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/BatchExporter.h"
#include "export/ExportTypeSwitch.h"
#include "export/ModuleHost.h"
#include "import/ImportController.h"
#include "core/PathNames.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/ExportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include "TestSupport.h"

namespace {

// Serves every frame request with a single-colour picture in the wanted format, taken from the
// caller's allocator. Project, time and object are ignored, so the runs need no real video behind
// their objects.
IZQVideoFrame* GreenFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                          IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, 0x20A040);
}

// Every counter hit in call order, as "key amount", so one comparison checks names, amounts and
// order together.
std::vector<std::string> g_counted;
void RecordUse(const char* key, const char*, uint32_t, int32_t amount, int32_t)
{
    g_counted.push_back(std::string(key) + " " + std::to_string(amount));
}

// The import of a media file: one video object on the placeholder's first
// track, from the builder's sample.
ArrangementBuilder* g_media = nullptr;
// Replaces the import into a batch-owned project. It needs g_media set beforehand, and returning
// false is how a test gets an item whose import fails.
bool ImportOneObject(const char* path, ProjektInfo* project)
{
    // The whole path is searched, so a folder with this word in its name would fail the import as
    // well.
    if (std::strstr(path, "broken"))
        return false;
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    o->ple_SI = g_media->SampleOf(MF_VIDEO);
    // The sample also belongs to the builder behind g_media, so it is locked for this further
    // user.
    LockSample(o->ple_SI);
    o->ple_StartZeit = 0;
    // All end fields get the same value, giving an untrimmed object from 0 to 4800. The times are
    // set before the sorted insertion, and the project size below matches the object's end.
    o->ple_EndZeit = o->ple_TempEndZeit = o->ple_EndSample = o->ple_OrigEndSample = 4800;
    InsertObjectSorted(o, GetProjektTrackAt(project, 0), true);
    project->pi_Size = 4800;
    project->pi_FrameRate = 25.0;
    return true;
}

// Prepares real export modules with artificial input: frames come from GreenFrame, targets land in
// a folder below temp, and usage counts are recorded in g_counted. Tests that run an import or
// read the explorer's selection install that hook themselves.
class BatchExporterTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        CreateImportController();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreenFrame;
        // Set and created before any input is added, because AddInput derives an item's default
        // target from this folder.
        g_exportFolder = temp / "exports";
        std::filesystem::create_directories(g_exportFolder);
        GetSettingsServices().GetPathSetting = &ExportFolderSetting;
        GetUsageCounterServices().CountUse = &RecordUse;
        g_counted.clear();
    }
    // Clears the hooks of the single tests along with those of SetUp, since the service tables
    // outlive the fixture. The modules and the import controller go before the base class tears
    // down.
    void TearDown() override
    {
        GetEditingServices().ImportFileIntoProject = nullptr;
        GetExplorerServices().GetExplorerSelectedFilesForConversion = nullptr;
        GetExportServices().ShowConfigDialog = nullptr;
        GetExportServices().ShowResultsList = nullptr;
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
        GetSettingsServices().GetPathSetting = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        SetModuleLibraryFolder(nullptr);
        DestroyImportController();
        ExportFixture::TearDown();
    }
    // Creates missing folders too, as some names carry one, such as "clips/a.avi". One byte of
    // content is enough where the file is not really decoded.
    std::string Touch(const std::string& name)
    {
        const std::string path = temp / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    std::string Exported(const std::string& name) const { return g_exportFolder + "/" + name; }
};

TEST_F(BatchExporterTest, InputsBecomeItemsThatAreCopiedRemovedAndRenumbered)
{
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 4800);
    movie.Add(0, 4800, 9600);
    ArrangementBuilder empty(1);
    const std::string clip = Touch("clip.avi"), lowerMovie = Touch("old.mvm");
    CBatchExporter batch;
    // A value no item can have: it must still be there after the three refused inputs, which shows
    // that a refusal leaves the caller's id alone.
    int32_t id = -7;

    EXPECT_EQ(batch.AddInput(BATCH_FILE, Touch("notes.txt").c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, &id),
              E_FAIL);
    EXPECT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 999, nullptr, -1, &id), E_FAIL)
        << "an export type missing from the encoder list";
    EXPECT_EQ(batch.AddInput(BATCH_OPEN_MOVIE, "empty.mvm", nullptr, nullptr, nullptr, 35, empty.vip, -1, &id), 1)
        << "a movie without objects is not taken";
    EXPECT_EQ(id, -7);

    // Object positions count from 1, so 2 is the second object of the movie. The id is 0 because
    // refused inputs use up no id.
    ASSERT_EQ(batch.AddInput(BATCH_OBJECT_OF_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 35, movie.vip, 2, &id),
              S_OK);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(batch.AddInput(BATCH_OPEN_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 44, movie.vip, -1, &id), S_OK);
    // Type -1 asks for the default export type, which is checked below.
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, -1, nullptr, -1, &id), S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_FILE, lowerMovie.c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, &id), S_OK);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(batch.m_nConfigs, 4);
    // The batch holds three kinds of input by now; the mode reported is that of its first item.
    EXPECT_EQ(batch.GetMode(), BATCH_OBJECT_OF_MOVIE);

    // These pointers are used again after DuplicateConfig has added items, so the items must keep
    // their addresses while the batch grows.
    SBatchConfig* object = batch.FindConfig(0);
    SBatchConfig* file = batch.FindConfig(2);
    SBatchConfig* lower = batch.FindConfig(3);
    // One object is exported by way of the movie's markers, a file over its whole length.
    EXPECT_EQ(object->bc_Job.ep_lRangeMode, EXPORT_RANGE_MARKERS);
    EXPECT_EQ(file->bc_Job.ep_lRangeMode, EXPORT_RANGE_WHOLE);
    EXPECT_EQ(file->bc_Encoder.enc_lExportType, BATCH_DEFAULT_EXPORT_TYPE);
    EXPECT_EQ(lower->bc_bIsProject, 0) << "only \".MVM\" in capitals is a movie project";
    // A file gets a project of its own as soon as it is added. The project stays empty until the
    // run imports into it, and its flag marks it as belonging to the batch.
    ASSERT_NE(lower->bc_Job.ep_pProject, nullptr);
    EXPECT_TRUE(lower->bc_Job.ep_pProject->pi_Flags & PI_FLAG_BATCH_OWNED);
    EXPECT_EQ(CountObjects(lower->bc_Job.ep_pProject), 0);
    EXPECT_EQ(std::string(object->bc_Job.ep_szFileName), Exported("built.") + object->bc_szTargetExtension);
    EXPECT_NE(object->bc_szEncoderInfo[0], 0);

    // The number in front is the id plus one: item 0 is shown as 1, item 2 as 3. With both flags
    // off the line has bare names, with both on it has full paths and the result.
    EXPECT_EQ(batch.FormatConfigLine(object, false, false),
              "1. Objekt 2 von built.mvm (aperto) -> built." + std::string(object->bc_szTargetExtension));
    EXPECT_EQ(batch.FormatConfigLine(file, true, true),
              "3. " + clip + " -> " + file->bc_Job.ep_szFileName + " - non esportato");
    object->bc_lObjectIndex = 0;
    EXPECT_EQ(batch.FormatConfigLine(object, false, false), "") << "an object position of 0 has no line";

    // A copy takes the next free id: 4 after the four items 0 to 3, then 5 for the second copy.
    int32_t copyId = -1;
    ASSERT_EQ(batch.DuplicateConfig(2, &copyId), S_OK);
    EXPECT_EQ(copyId, 4);
    SBatchConfig* copy = batch.FindConfig(4);
    EXPECT_NE(copy->bc_Job.ep_pProject, file->bc_Job.ep_pProject) << "a batch-owned project is not shared";
    ASSERT_EQ(batch.DuplicateConfig(1, &copyId), S_OK);
    EXPECT_EQ(batch.FindConfig(5)->bc_Job.ep_pProject, movie.vip) << "an open movie is shared";
    EXPECT_EQ(batch.DuplicateConfig(42, &copyId), E_FAIL);

    // Removing an id leaves a gap and shifts nothing, which is why removing 1 again fails. Six
    // items become five.
    EXPECT_EQ(batch.RemoveConfig(1), S_OK);
    EXPECT_EQ(batch.RemoveConfig(1), E_FAIL);
    EXPECT_EQ(batch.m_nConfigs, 5);
    // Closes the gap and returns the highest id, 4 for five items, not their number.
    EXPECT_EQ(batch.RenumberConfigs(), 4);
    std::vector<int32_t> ids;
    for (const SBatchConfig& item : batch.Configs())
        ids.push_back(item.bc_lId);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // An item naming this movie has been removed by now, and others still name it.
    EXPECT_TRUE(IsVIPInList(movie.vip)) << "the batch never frees an open movie";
}

TEST_F(BatchExporterTest, ForcedPropertiesChangeTheProjectOnlyWhenComplete)
{
    ArrangementBuilder movie(1);
    PlayListEntry* video = movie.Add(0, 0, 4800);
    // The high byte 3 is there to show that forcing the interlace mode changes nothing but the low
    // byte.
    video->ple_Words[0] = 0x301;
    movie.vip->pi_Res[0] = 320;
    movie.vip->pi_Res[1] = 240;
    movie.vip->pi_AspectRatio = 4.0 / 3.0;
    movie.vip->pi_FrameRate = 25.0;

    SBatchConfig item;
    // Half a size, 720 x 0, and half a ratio, 0:9, are both dropped whole.
    CBatchExporter::SetForcedProperties(&item, 720, 0, 0, 9, 0, 0);
    EXPECT_EQ(item.bc_lForceWidth, 0) << "a size needs both values";
    EXPECT_EQ(item.bc_lForceAspectX, 0);
    // The low byte goes from 01 to 02 while the size waits for an aspect ratio, so the picture
    // stays 320 x 240.
    CBatchExporter::SetForcedProperties(&item, 720, 576, 0, 0, BATCH_INTERLACE_BOTTOM_FIRST, 0);
    ASSERT_EQ(CBatchExporter::ApplyForcedProperties(&item, movie.vip), S_OK);
    EXPECT_EQ(movie.vip->pi_Res[0], 320) << "a size without an aspect ratio changes nothing";
    EXPECT_EQ(video->ple_Words[0], 0x302) << "only the low byte of the interlace word";

    // Zeros leave earlier values in place: the 720 x 576 of the previous call is still stored and
    // takes effect now that 16:9 completes it. The frame rate is given in hundredths, 2997 for
    // 29.97. The split flag joins the earlier field order, so 0x302 becomes 0x342.
    CBatchExporter::SetForcedProperties(&item, 0, 0, 16, 9, BATCH_INTERLACE_SPLIT, 2997);
    ASSERT_EQ(CBatchExporter::ApplyForcedProperties(&item, movie.vip), S_OK);
    EXPECT_EQ(movie.vip->pi_Res[0], 720);
    EXPECT_EQ(movie.vip->pi_Res[1], 576);
    EXPECT_DOUBLE_EQ(movie.vip->pi_AspectRatio, 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(movie.vip->pi_FrameRate, 29.97);
    EXPECT_EQ(video->ple_Words[0], 0x342);

    // The properties need a video object to act on: a movie with nothing but sound gives E_FAIL, a
    // null project E_POINTER.
    ArrangementBuilder audioOnly(1);
    audioOnly.Add(0, 0, 4800, MF_WAVEFILE | MF_STEREO);
    EXPECT_EQ(CBatchExporter::ApplyForcedProperties(&item, audioOnly.vip), E_FAIL);
    EXPECT_EQ(CBatchExporter::ApplyForcedProperties(&item, nullptr), E_POINTER);
}

TEST_F(BatchExporterTest, ARunExportsEveryItemAndKeepsItsResult)
{
    ArrangementBuilder media(1);
    // ImportOneObject reads its sample through this pointer, so the builder has to live until the
    // run is over.
    g_media = &media;
    GetEditingServices().ImportFileIntoProject = &ImportOneObject;
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 4800);
    movie.Add(0, 4800, 9600);
    movie.vip->pi_Size = 9600;
    movie.vip->pi_FrameRate = 25.0;
    // The markers first span both objects, 0 to 9600. Finding marker 1 at 4800 afterwards
    // therefore proves that the run moved it to the second object.
    SetCursorEntry(movie.vip, nullptr, 1, 0, 0);
    SetCursorEntry(movie.vip, nullptr, 2, 9600, 0);
    const std::string clip = Touch("clip.avi"), broken = Touch("broken.avi");

    CBatchExporter batch;
    // The item bound to fail stands first, so the run has to go on after a failure to reach the
    // other three.
    ASSERT_EQ(batch.AddInput(BATCH_FILE, broken.c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, nullptr), S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_OBJECT_OF_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 35, movie.vip, 2, nullptr),
              S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 44, nullptr, -1, nullptr), S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_OPEN_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 39, movie.vip, -1, nullptr),
              S_OK);
    EXPECT_EQ(batch.RunAll(), S_OK);
    // The first item failed, yet the batch reports S_OK because its last item succeeded.
    EXPECT_EQ(batch.m_hrResult, S_OK) << "the last item decides the batch result";

    std::vector<std::string> results;
    for (const SBatchConfig& item : batch.Configs())
        results.push_back(CBatchExporter::GetBatchResultText(&item));
    EXPECT_EQ(results,
              (std::vector<std::string>{"Importazione fallita", "Esportazione avvenuta con successo",
                                        "Esportazione avvenuta con successo", "Esportazione avvenuta con successo"}));
    // Items that failed are passed over, as they have no target file to measure.
    for (const SBatchConfig& item : batch.Configs()) {
        if (item.bc_hrResult == S_OK) {
            EXPECT_GT(std::filesystem::file_size(item.bc_Job.ep_szFileName), 0u) << item.bc_Job.ep_szFileName;
        }
    }
    const SBatchConfig& object = *std::next(batch.Configs().begin());
    ASSERT_NE(FindCursorEntry(movie.vip, 1, nullptr), nullptr);
    EXPECT_EQ(FindCursorEntry(movie.vip, 1, nullptr)->mle_StartSample, 4800) << "the markers frame the object";
    EXPECT_EQ(FindCursorEntry(movie.vip, 2, nullptr)->mle_StartSample, 9600);
    EXPECT_EQ(object.bc_Job.ep_pProject, movie.vip);
    // The movie item above keeps its project because the movie is open; this one's project was
    // made by the batch, so its pointer is cleared along with it.
    const SBatchConfig& fileItem = *std::next(batch.Configs().begin(), 2);
    EXPECT_EQ(fileItem.bc_Job.ep_pProject, nullptr) << "the imported project is freed after its run";

    // Two inputs named ".mvm" in small letters, two media files. (Each run
    // counted its export type already.)
    g_counted.clear();
    batch.CountStatistics();
    // The order counts as well. Movies and media files are mixed and the types 35, 44 and 39
    // differ, so both sides are "Different". Three of four items succeeded, and the run counts as
    // successful because m_hrResult is S_OK.
    EXPECT_EQ(g_counted,
              (std::vector<std::string>{"NofBatchRunsInputDifferentOutputDifferent 1", "NofBatchRunsInputMVP 1",
                                        "NofBatchRunsInputMultimedia 1", "NofBatchRunsInputMVPMVDOuttputDifferent 1",
                                        "NofItemsSuccessfulExported 3", "NofBatchRunsModeMultifile 1",
                                        "NofBatchRunsSuccessful 1"}));
}

TEST_F(BatchExporterTest, StatisticsFollowTheBatchResult)
{
    struct Case {
        HRESULT result;
        int items;
        std::vector<std::string> counted;
    };
    // The last two rows share a result and differ in size: a failed batch of three is counted as
    // an export error, a failed batch of one is not counted at all.
    const Case cases[] = {
        {BATCH_NOT_RUN, 2, {"NofBatchRunsErrorNotStarted 1"}},
        {BATCH_USER_CANCEL, 2, {"NofBatchRunsFailUsercancel 1"}},
        {E_FAIL, 3, {"NofBatchRunsFailExporterror 1"}},
        {E_FAIL, 1, {}},
    };
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 4800);
    for (const Case& c : cases) {
        g_counted.clear();
        CBatchExporter batch;
        for (int i = 0; i < c.items; ++i)
            batch.AddInput(BATCH_OPEN_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 35, movie.vip, -1, nullptr);
        // The result is set by hand, so no export has to run; the items are there for their
        // number.
        batch.m_hrResult = c.result;
        batch.CountStatistics();
        EXPECT_EQ(g_counted, c.counted) << c.items;
    }
}

TEST_F(BatchExporterTest, ConfigurationFilesRoundTripAndReadBackWithConfigparser)
{
    const std::string clip = Touch("in/clip.avi");
    // The movie outlives the batches that name it.
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 4800);
    CBatchExporter batch;
    // Two outputs of the same input: the file has to list the input once and number its outputs 1
    // and 2 in one section.
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, nullptr), S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 44, nullptr, -1, nullptr), S_OK);
    SBatchConfig* second = batch.FindConfig(1);
    // The target holds the input's stem "clip", so it is written as the pattern *_dvd.zqv and must
    // come back as the full name on loading.
    const std::string dvdTarget = Exported("clip_dvd.zqv");
    second->bc_Job.SetFileName(dvdTarget.c_str());
    // Five arbitrary bytes, which show up as presetlength2=5. The last is above 127, outside plain
    // ASCII.
    const uint8_t blob[5] = {1, 2, 3, 4, 250};
    second->bc_Encoder.SetSettings(blob, sizeof blob);

    ASSERT_EQ(batch.AddInput(BATCH_OBJECT_OF_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 35, movie.vip, 1, nullptr),
              S_OK);
    const std::string file = temp / "batch.bcf";
    EXPECT_EQ(batch.ExportBatchFile(file.c_str()), BATCH_FILE_PARTIAL) << "objects of a movie are left out";

    // An independent reader checks the syntax. Only ";" starts a comment, optionxform=str keeps
    // the case of the keys, and strict=False accepts repeated ones.
    const auto r = tev::test::RunCommand(
        {"python3", "-c",
         "import configparser,sys\n"
         "c=configparser.RawConfigParser(comment_prefixes=(';',),strict=False)\nc.optionxform=str\n"
         "c.read(sys.argv[1])\n"
         "for s in c.sections():\n"
         "  for k,v in c.items(s): print(s+'.'+k+'='+v)\n",
         file});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string expected = "input.count=1\ninput.filename1=" + clip +
                                 "\nfilename1.count=2\nfilename1.format1=35\nfilename1.filenameout1=" +
                                 batch.FindConfig(0)->bc_Job.ep_szFileName +
                                 "\nfilename1.format2=44\nfilename1.filenameout2=" + g_exportFolder +
                                 "/*_dvd.zqv\nfilename1.presetlength2=5\n";
    // Compares the beginning alone, since further keys may follow the preset's length.
    EXPECT_EQ(r.output.substr(0, expected.size()), expected) << r.output;
    std::ifstream text(file);
    const std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    // configparser drops commented lines, so the force keys written as comments are looked for in
    // the raw text.
    EXPECT_NE(all.find(";force_inputinterlacemode1=progressive"), std::string::npos) << all;
    EXPECT_NE(all.find(";force_inputinterlacemethod2=auto"), std::string::npos) << all;

    CBatchExporter loaded;
    // Two items return out of three, as the object of the movie was not written.
    EXPECT_EQ(loaded.ImportBatchFile(file.c_str()), 2);
    ASSERT_EQ(loaded.m_nConfigs, 2);
    EXPECT_EQ(loaded.FindConfig(0)->bc_Encoder.enc_lExportType, 35);
    const SBatchConfig* back = loaded.FindConfig(1);
    EXPECT_EQ(back->bc_Encoder.enc_lExportType, 44);
    EXPECT_EQ(std::string(back->bc_Job.ep_szFileName), dvdTarget);

    CBatchExporter objectsOnly;
    objectsOnly.AddInput(BATCH_OBJECT_OF_MOVIE, "built.mvm", nullptr, nullptr, nullptr, 35, movie.vip, 1, nullptr);
    // A batch with nothing but objects still ends as partial, while a batch without items is an
    // error.
    EXPECT_EQ(objectsOnly.ExportBatchFile((temp / "objects.bcf").c_str()), BATCH_FILE_PARTIAL);
    EXPECT_EQ(CBatchExporter().ExportBatchFile((temp / "none.bcf").c_str()), E_FAIL);
}

TEST_F(BatchExporterTest, HandWrittenFilesExpandWildcardsAndForceOnlyWhatIsValid)
{
    // The pattern *.avi has to match without regard to case, taking b.AVI, and has to pass over
    // both the text file and the folder that is called folder.avi.
    Touch("clips/a.avi");
    Touch("clips/b.AVI");
    Touch("clips/c.txt");
    std::filesystem::create_directories(temp / "clips/folder.avi");
    const std::string folder = temp / "clips";
    const std::string file = temp / "hand.bcf";
    // Four inputs, of which one yields items: the first is a wildcard with a part after a comma
    // that is dropped, the second is empty, the third matches nothing, and the fourth names an
    // existing file but its section gives no format.
    std::ofstream(file) << "[input]\ncount=4\n"
                        << "filename1=" << folder << "/*.avi,ignored\n"
                        << "filename2=\n"
                        << "filename3=" << folder << "/missing*.avi\n"
                        << "filename4=" << folder << "/a.avi\n"
                        << "[filename1]\ncount=2\nformat1=35\nfilenameout1=*_small.bmp\n"
                        << "force_inputinterlacemode1=TFF\n;force_inputinterlacemethod1=split\n"
                        << "force_inputinterlacemethod2=deinterlace\nforce_inputinterlacemode2=bff\n"
                        << "force_inputresolution2=720x576\nforce_inputar2=16:9\nforce_framerate2=2500\nformat2=44\n"
                        << "[filename4]\ncount=1\n";
    CBatchExporter batch;
    EXPECT_EQ(batch.ImportBatchFile(file.c_str()), 4) << "two outputs for each of two matching files";
    ASSERT_EQ(batch.m_nConfigs, 4);
    std::vector<std::string> inputs;
    for (const SBatchConfig& item : batch.Configs())
        inputs.push_back(GetFileNameString(item.bc_szInput));
    // Both outputs of one file come before the next file.
    EXPECT_EQ(inputs, (std::vector<std::string>{"a.avi", "a.avi", "b.AVI", "b.AVI"}));

    const SBatchConfig* first = batch.FindConfig(0);
    // The pattern has no folder, so the result lands in the export folder, with "a" in place of
    // the star.
    EXPECT_EQ(std::string(first->bc_Job.ep_szFileName), Exported("a_small.bmp"));
    EXPECT_EQ(first->bc_ulForceInterlace, 0u) << "upper-case and commented keys are ignored";
    // The method stands before the mode in the file, and format2 after both, so the order of the
    // keys does not matter; the two flags are combined.
    const SBatchConfig* second = batch.FindConfig(1);
    EXPECT_EQ(second->bc_ulForceInterlace, BATCH_INTERLACE_BOTTOM_FIRST | BATCH_INTERLACE_DEINTERLACE);
    EXPECT_EQ(second->bc_lForceWidth, 720);
    EXPECT_EQ(second->bc_lForceHeight, 576);
    EXPECT_EQ(second->bc_lForceAspectX, 16);
    EXPECT_EQ(second->bc_lForceAspectY, 9);
    EXPECT_EQ(second->bc_lForceFrameRate, 2500);

    EXPECT_TRUE(ShowedBoxContaining("filename2")) << "an empty input names its key";
    EXPECT_TRUE(ShowedBoxContaining("missing*.avi"));
}

// Counts and lengths a batch file states are held to what the file holds:
// a hundred million inputs once meant a hundred million reads and boxes, a
// 2 GB preset length an allocation before its text was looked at.
TEST_F(BatchExporterTest, WhatABatchFileClaimsIsHeldToWhatItHolds)
{
    CBatchExporter batch;
    // Nothing is taken, and at most one box may appear instead of one for each claimed input.
    EXPECT_EQ(batch.ImportBatchFile(
                  tev::test::FuzzRegressionInput("batchconfig/counts-a-hundred-million-inputs.bcf").c_str()),
              0);
    EXPECT_LE(BoxTexts().size(), 1u);

    // "$S" is the folder of the inputs, as the fuzz target reads it.
    Touch("a.avi");
    std::string text = tev::test::ReadFileText(
        tev::test::FuzzRegressionInput("batchconfig/claims-a-two-gigabyte-preset.bcf"));
    // The stored input has to contain "$S": without it find returns npos and replace throws.
    text.replace(text.find("$S"), 2, temp.Path().string());
    const std::string file = temp / "preset.bcf";
    tev::test::WriteFileText(file, text);
    // Boxes add up over the test, so the second import is measured against the number so far.
    const size_t boxes = BoxTexts().size();
    // Linux reports ru_maxrss in KiB. It is a peak that does not fall again, so the difference of
    // two readings shows how far the import raised it.
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    // The item is still taken in spite of its preset claim. The limit of 64 * 1024 KiB is 64 MiB,
    // far below the claimed 2 GB.
    EXPECT_EQ(batch.ImportBatchFile(file.c_str()), 1);
    EXPECT_LT(peakKiB() - before, 64 * 1024) << "no memory is taken for the claimed preset";
    EXPECT_EQ(BoxTexts().size(), boxes);
    ASSERT_EQ(batch.m_nConfigs, 1);
}

TEST_F(BatchExporterTest, TargetNamePatterns)
{
    struct Case {
        const char* input;
        const char* target;
        const char* pattern;
    };
    // The input's stem becomes a star wherever it stands in the target's name, at the front or at
    // the end. A name equal to the stem is kept as it is, and so is one that does not contain it.
    const Case cases[] = {
        {"/v/clip.avi", "/e/clip_dvd.mpg", "/e/*_dvd.mpg"},
        {"/v/clip.avi", "/e/my clip.mpg", "/e/my *.mpg"},
        {"/v/clip.avi", "/e/clip.mpg", "/e/clip.mpg"},
        {"/v/clip.avi", "/e/other.mpg", "/e/other.mpg"},
    };
    for (const Case& c : cases) {
        char pattern[260] = {};
        ASSERT_TRUE(DeriveOutputNamePattern(c.input, c.target, pattern, 260)) << c.target;
        EXPECT_STREQ(pattern, c.pattern);
    }
    char pattern[260] = {};
    const std::string longFolder = "/" + std::string(250, 'f');
    EXPECT_FALSE(DeriveOutputNamePattern("/v/clip.avi", (longFolder + "/clip_dvd.mpg").c_str(), pattern, 260));

    char out[260] = {};
    // The star takes the stem of the first path, "movie", and the extension comes from the
    // pattern, so .wmv becomes .mpg.
    ASSERT_TRUE(ApplyOutputNamePattern("/e/movie.wmv", "*_dvd.mpg", out, 260));
    EXPECT_STREQ(out, "/e/movie_dvd.mpg") << "a pattern without a folder takes the target's";
    // A pattern without a star is a fixed name and replaces the target entirely.
    ASSERT_TRUE(ApplyOutputNamePattern("/e/movie.wmv", "/x/fixed.mpg", out, 260));
    EXPECT_STREQ(out, "/x/fixed.mpg");
    // The pattern itself fits with 257 characters, but "movie" for the star makes it 261, so the
    // length has to be judged after the replacement.
    EXPECT_FALSE(ApplyOutputNamePattern("/e/movie.wmv", (longFolder + "/*.mpg").c_str(), out, 260));

    // ComposeInputName is told no size, so the caller has to bring a buffer large enough for both
    // parts and the "::" between them. An empty first part leaves the second alone, without the
    // separator.
    char input[300] = {};
    ComposeInputName("/d/disc.MFI", "Holiday.MVM", input);
    EXPECT_STREQ(input, "/d/disc.MFI::Holiday.MVM");
    ComposeInputName("", "/v/clip.avi", input);
    EXPECT_STREQ(input, "/v/clip.avi");
}

} // namespace

namespace {

// The media explorer's batch command is offered while the selection the
// explorer hands the conversion holds a movie or project.
TEST_F(BatchExporterTest, TheExplorersBatchCommandLooksAtTheSelectionForTheConversion)
{
    // Static so that the lambda can reach it without a capture; a lambda that captures would not
    // convert to the function pointer in the service slot.
    static std::vector<std::string> selection;
    GetExplorerServices().GetExplorerSelectedFilesForConversion = [](std::vector<std::string>* files) {
        *files = selection;
    };
    // One suitable file is enough, even beside an unsuitable one; an unsuitable file alone and an
    // empty selection both turn the command off.
    for (const auto& [files, available] :
         {std::pair(std::vector<std::string>{"/v/notes.txt", "/v/clip.avi"}, true),
          std::pair(std::vector<std::string>{"/v/notes.txt"}, false), std::pair(std::vector<std::string>{}, false)}) {
        // The hook stays the same and reads this list at each call, so changing the list is all a
        // case needs.
        selection = files;
        EXPECT_EQ(IsBatchConversionAvailable(), available) << files.size();
    }
}

} // namespace
