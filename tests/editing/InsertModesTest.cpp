/*
 * Places a short file into an arrangement of two longer objects through each insert mode and
 * compares the resulting objects row by row. A class identifier selects the adder, which works
 * through a temporary clip project; the tests check that this project is gone afterwards. The
 * current insert mode, the service tables and the project count are shared by the whole program,
 * so tests give back or clear what they set. Further tests cover ranges of a file, the clip on its
 * own, the explorer's insert command, appending with undo, and input that must change nothing.
 */
#include "EditingFixture.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/InsertModes.h"
#include "model/Undo.h"
#include "editing/VirtClip.h"
#include "editing/WaveProjektObjects.h"

#include "editing/SystemHelpers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"
#include "editing/ExplorerLibraryServices.h"
#include "editing/MaintenanceServices.h"

#include <algorithm>
#include <memory>

namespace editing {
namespace {

class InsertModesTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        a = Tone("a.wav", 44100, 2, 0.5);  // 22050 frames
        b = Tone("b.wav", 44100, 2, 0.25); // 11025 frames
    }
    // Two objects of a.wav one after the other on track 0 of three.
    std::unique_ptr<ArrangementBuilder> Arrangement()
    {
        auto built = std::make_unique<ArrangementBuilder>(3);
        // Set to the rate of the tones, so a position in the arrangement and a frame in the file
        // count alike and the rows need no conversion.
        built->vip->pi_Periods = 44100;
        // The second start equals the length of a, so the objects touch without gap or overlap: 0
        // to 22050 and 22050 to 44100. An insert at 22050 therefore splits nothing.
        for (int32_t at : {0, 22050})
            AddFileToArrangement(a.c_str(), a.c_str(), 0, at, built->vip, INSERT_OPTION_UPDATE_END, 1, 0,
                                 ADD_KEEP_TRACK | ADD_NO_CURSOR, -1);
        return built;
    }
    // Adds b on track 0 through the adder of the given class. A start and end of -1 mean the whole
    // file. The adder is reference-counted, so the reference handed out at creation is released
    // once Add has returned.
    HRESULT AddInMode(const GUID& clsid, ProjektInfo* vip, int32_t position, uint32_t flags = 0, int32_t start = -1,
                      int32_t end = -1)
    {
        IAddFileToArrangement* adder = nullptr;
        EXPECT_EQ(CreateAddFileToArrangement(clsid, &adder), S_OK);
        // The expectation above does not stop the function, and the asserting form cannot be used
        // where a value is returned, so a null adder has to be caught here.
        if (!adder)
            return E_FAIL;
        const HRESULT r = adder->Add(AddFileInfo{b, start, end}, vip, position, 0, flags);
        adder->Release();
        return r;
    }
    std::string a, b;
};

TEST_F(InsertModesTest, EachModePlacesTheFileAsItsTableSays)
{
    struct Case {
        const GUID* clsid;
        int32_t position;
        // A row holds the track, the start and end in the arrangement, and the start and end
        // within the source file. The last two show which part of a file a split piece plays.
        std::vector<ObjectRow> rows;
    };
    // Inserting at 11025 cuts the first object in half. Its second half, source 11025 to 22050,
    // moves by the 11025 frames of b to 22050, and the next object moves from 22050 to 33075.
    // Overwriting puts b on that second half and leaves the next object at 22050. Replacing at
    // 5000 hits the first object: b takes its start at 0, and the next object moves up to 11025,
    // where b ends.
    const Case cases[] = {
        // Behind the material of the track, not before the play cursor.
        {&CLSID_AppendFileToArrangement,
         ENDLESS,
         {{0, 0, 22050, 0, 22050}, {0, 22050, 44100, 0, 22050}, {0, 44100, 55125, 0, 11025}}},
        // The object at the position is split, everything from it moves.
        {&CLSID_AddFileInsertTrack,
         11025,
         {{0, 0, 11025, 0, 11025},
          {0, 11025, 22050, 0, 11025},
          {0, 22050, 33075, 11025, 22050},
          {0, 33075, 55125, 0, 22050}}},
        {&CLSID_AddFileInsert,
         11025,
         {{0, 0, 11025, 0, 11025},
          {0, 11025, 22050, 0, 11025},
          {0, 22050, 33075, 11025, 22050},
          {0, 33075, 55125, 0, 22050}}},
        {&CLSID_AddFileInsertRange,
         11025,
         {{0, 0, 11025, 0, 11025},
          {0, 11025, 22050, 0, 11025},
          {0, 22050, 33075, 11025, 22050},
          {0, 33075, 55125, 0, 22050}}},
        // Written over: nothing moves.
        {&CLSID_AddFileOverwrite,
         11025,
         {{0, 0, 11025, 0, 11025}, {0, 11025, 22050, 0, 11025}, {0, 22050, 44100, 0, 22050}}},
        // The object overlapping most is replaced; what follows closes up.
        {&CLSID_AddFileReplace, 5000, {{0, 0, 11025, 0, 11025}, {0, 11025, 33075, 0, 22050}}},
    };
    for (const Case& c : cases) {
        // Built anew for each mode, since every Add changes it. The project count of 1 checked
        // below holds only if the arrangement of the previous pass has gone together with its
        // builder.
        auto built = Arrangement();
        ASSERT_EQ(Rows(built->vip).size(), 2u);
        EXPECT_EQ(AddInMode(*c.clsid, built->vip, c.position), S_OK) << FormatGuid(*c.clsid);
        EXPECT_EQ(Rows(built->vip), c.rows) << FormatGuid(*c.clsid);
        // The clip project is gone again.
        EXPECT_EQ(SampleBase->sb_PLProjektCount, 1) << FormatGuid(*c.clsid);
    }
}

// A range of a file makes room for the range, not for the whole file.
TEST_F(InsertModesTest, AnInsertedRangeMovesWhatFollowsByItsOwnLength)
{
    for (const GUID* clsid : {&CLSID_AddFileInsert, &CLSID_AddFileInsertTrack, &CLSID_AddFileInsertRange}) {
        auto built = Arrangement();
        // The range of 1000 to 5000 is 4000 frames long, so the second object moves from 22050 to
        // 26050. Making room for all of b would put it at 33075.
        EXPECT_EQ(AddInMode(*clsid, built->vip, 22050, 0, 1000, 5000), S_OK) << FormatGuid(*clsid);
        const std::vector<ObjectRow> rows{
            {0, 0, 22050, 0, 22050}, {0, 22050, 26050, 1000, 5000}, {0, 26050, 48100, 0, 22050}};
        EXPECT_EQ(Rows(built->vip), rows) << FormatGuid(*clsid);
    }
}

// A clip of a file's head is as long as the head: an insert makes room for
// that much, not for the whole file.
TEST_F(InsertModesTest, AClipOfAFilesHeadIsAsLongAsTheHead)
{
    // A start of -1 or 0 means the head of the file, giving a length of 5000; from 1000 the length
    // is 4000. The -1 must not enter the subtraction, or the clip would come out one frame too
    // long.
    for (const int32_t start : {-1, 0, 1000}) {
        CVirtClip clip;
        ASSERT_EQ(clip.AddFile(AddFileInfo{b, start, 5000}, 0, 0, 0), S_OK);
        EXPECT_EQ(clip.Length(), 5000 - std::max(start, 0)) << "from " << start;
        clip.Close();
    }
}

TEST_F(InsertModesTest, DirectInsertSplitsAtThePositionAndPlacesThere)
{
    auto built = Arrangement();
    // b lands on 11025 to 22050, exactly where the split-off second half of the first object still
    // lies, so the two overlap and share their start and end. Only the source ranges in the last
    // two columns tell them apart.
    EXPECT_EQ(AddInMode(CLSID_InsertFileIntoArrangement, built->vip, 11025), S_OK);
    // The split pieces stay where they were; the storyboard placement of the
    // views is what moves later material aside.
    EXPECT_EQ(Rows(built->vip), (std::vector<ObjectRow>{{0, 0, 11025, 0, 11025},
                                                        {0, 11025, 22050, 11025, 22050},
                                                        {0, 11025, 22050, 0, 11025},
                                                        {0, 22050, 44100, 0, 22050}}));
}

TEST_F(InsertModesTest, ModesAndClassIdentifiers)
{
    // Each mode is taken to its class and back, and then to an adder that must report the same
    // number. A mode added to only one of the two mappings, or to the creation function, would
    // fail here.
    for (int mode = 1; mode <= 7; ++mode) {
        GUID clsid{};
        ASSERT_EQ(CAddFileToArrangement::ModeToClassID(&clsid, mode), S_OK);
        int back = 0;
        EXPECT_EQ(CAddFileToArrangement::ClassIDtoMode(&back, clsid), S_OK);
        EXPECT_EQ(back, mode);
        IAddFileToArrangement* adder = nullptr;
        ASSERT_EQ(CreateAddFileToArrangement(clsid, &adder), S_OK);
        EXPECT_EQ(adder->GetMode(), mode);
        adder->Release();
    }
    int mode = 0;
    // This class can be created like the others but stands for no mode number, so code going from
    // a class to a mode has to handle the failure.
    EXPECT_EQ(CAddFileToArrangement::ClassIDtoMode(&mode, CLSID_InsertFileIntoArrangement), E_FAIL);
    // 8 lies just past the last mode. The call reports failure even though it was given no place
    // for a result.
    EXPECT_EQ(CAddFileToArrangement::ModeToClassID(nullptr, 8), E_FAIL);
    EXPECT_EQ(GetArrangerInsertMode(), INSERT_MODE_APPEND); // no stored mode
    // Append is already in force without anything stored, and asking for it here is answered with
    // E_FAIL. Callers cannot take that code to mean that another mode is active.
    EXPECT_EQ(SetArrangerInsertMode(INSERT_MODE_APPEND), E_FAIL);
    EXPECT_EQ(SetArrangerInsertMode(INSERT_MODE_OVERWRITE), S_OK);
    EXPECT_EQ(GetArrangerInsertMode(), INSERT_MODE_OVERWRITE);
    // The stored mode outlives the test. Left in place, it would break the expectation above that
    // append holds when nothing is stored.
    ReleaseArrangerInsertMode();
    EXPECT_EQ(GetInsertModeFromCommand(34563), INSERT_MODE_REPLACE);
    // A command that belongs to no insert mode gives 0, which lies outside the valid modes 1 to 7.
    EXPECT_EQ(GetInsertModeFromCommand(34566), 0);
    // The comparison is a strict less-than: true for the smaller identifier first, false for two
    // equal ones. Sorted containers need this, as they take two keys for equal when neither is
    // less than the other.
    EXPECT_TRUE(CompareGuid(CLSID_AddFileOverwrite, CLSID_AddFileTemplate)); // 0x17 < 0xA3
    EXPECT_FALSE(CompareGuid(CLSID_AddFileInsert, CLSID_AddFileInsert));
}

TEST_F(InsertModesTest, ReplacingTheSelectionReplacesEverySelectedObject)
{
    auto built = Arrangement();
    for (PlayListEntry* o : ObjectsOf(built->Track(0)))
        o->ple_Flags |= PLE_SELECTED;
    // The lambda below captures nothing and so reads the project from static storage. The value is
    // assigned on its own line, since the initialiser runs only the first time.
    static ProjektInfo* current = nullptr;
    current = built->vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    IAddFileToArrangement* adder = nullptr;
    ASSERT_EQ(CreateAddFileToArrangement(CLSID_AddFileReplace, &adder), S_OK);
    // This form of Add is given no project or position: it works on the selection in the current
    // project, which the service table supplies. With ADDF_SHIFT the second object stays at 22050
    // although its predecessor now ends at 11025, which leaves a gap; the plain replace in the
    // table above closes it.
    EXPECT_EQ(adder->Add(AddFileInfo{b, -1, -1}, ADDF_SHIFT), S_OK); // keep the places
    adder->Release();
    // Cleared while the arrangement still exists, so the table never hands out a project that has
    // gone.
    GetMainFrameServices().GetCurrentProject = nullptr;
    EXPECT_EQ(Rows(built->vip), (std::vector<ObjectRow>{{0, 0, 11025, 0, 11025}, {0, 22050, 33075, 0, 11025}}));
    EXPECT_EQ(SampleBase->sb_PLProjektCount, 1);
}

TEST_F(InsertModesTest, ArrangerActionInsertsTheExplorersFilesInItsModeAndGoesBackToAppend)
{
    auto built = Arrangement();
    static ProjektInfo* current = nullptr;
    static std::vector<std::string> selected;
    static std::vector<std::string> counted;
    current = built->vip;
    // Static lists keep their content between runs, so both are set afresh here. The selection
    // holds two files, yet the rows and counts below show that only b is placed; movie.mvm leaves
    // no object and no count.
    selected = {b, work + "/movie.mvm"};
    counted.clear();
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    GetMainFrameServices().GetLayoutKindOfWindow = [](void*) { return int32_t(4); }; // the media explorer
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = selected; };
    // The key and section arrive as plain character pointers, so their text is copied into a
    // string of its own for the comparison after the action.
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        counted.push_back(std::string(section) + "/" + key);
    };
    SetArrangerActionSource(nullptr);
    EXPECT_TRUE(IsArrangerActionEnabled());
    // The command carries no position of its own. At 11025 the result must equal the overwrite row
    // of the table test: b replaces the second half of the first object and nothing moves.
    built->vip->RangeInfo.ri_Left = 11025;  // the play cursor
    EXPECT_EQ(RunArrangerAction(34564), 1); // overwrite at the play cursor
    EXPECT_EQ(
        Rows(built->vip),
        (std::vector<ObjectRow>{{0, 0, 11025, 0, 11025}, {0, 11025, 22050, 0, 11025}, {0, 22050, 44100, 0, 22050}}));
    // The insert mode is counted, and the loader counts the file's type.
    EXPECT_EQ(counted, (std::vector<std::string>{"ARRANGER_ACTIONS/OVERWRITE", "IMPORT_TYPES/.wav"}));
    // The command ran in overwrite mode, but that holds for this one action only. Without the
    // return to append, the next insert would overwrite as well.
    EXPECT_EQ(GetArrangerInsertMode(), INSERT_MODE_APPEND);
    ReleaseArrangerInsertMode();
    // The service tables live as long as the program, so everything from here to the end is set to
    // null for the tests that follow. Four members were set above: GetCurrentProject,
    // GetLayoutKindOfWindow, GetExplorerSelectedFiles and CountUse.
    GetSettingsServices().GetProgramFlagWord = nullptr;
    GetViewServices().SnapPositionForTrack = nullptr;
    GetShellServices().GetCommonSkinColor = nullptr;
    GetMusicServices().IsSoundPoolLoop = nullptr;
    GetSettingsServices().GetDefaultFades = nullptr;
    GetViewServices().ResetAndRefreshViews = nullptr;
    GetViewServices().ZoomViewToRange = nullptr;
    GetViewServices().SamplesPerPixel = nullptr;
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    GetTitleServices().OpenTitleEditor = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().GetKeyState = nullptr;
    GetShellServices().GetFreeDiskBytes = nullptr;
    GetSettingsServices().GetSlideFolder = nullptr;
    GetVideoServices().HasAnyVfxPluginsFolder = nullptr;
    GetViewServices().ScrollStoryboardToObject = nullptr;
    GetViewServices().OpenProjectFromFile = nullptr;
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetViewServices().StoryboardDeleteSelection = nullptr;
    GetTvRecorderServices().MayAdaptMovieFormat = nullptr;
    GetVideoServices().GetSourceFrameRate = nullptr;
    GetMonitorServices().ApplyProjectVideoFormat = nullptr;
    GetMonitorServices().FitVideoMonitor = nullptr;
    GetEditingServices().LoadEffectFileIntoObject = nullptr;
    GetVideoServices().ApplyTransitionFile = nullptr;
    GetEffectPageServices().SelectObjectEffects = nullptr;
    GetPictureServices().RewriteVideoFromReader = nullptr;
    GetImportServices().ExtractVideoAudio = nullptr;
    GetMainFrameServices().GetLayoutKindOfWindow = nullptr;
    GetMonitorServices().IsVideoMonitorWindow = nullptr;
    GetMonitorServices().GetMonitorProject = nullptr;
    GetExplorerServices().GetExplorerSelectedFiles = nullptr;
    GetMusicServices().GetSmartPreviewProject = nullptr;
    GetTransportServices().GetPreviewSourceFile = nullptr;
    GetTransportServices().InsertPreviewIntoTemplate = nullptr;
    GetTransportServices().EndPreviewInsert = nullptr;
    GetMixerServices().GetFloatingWindows = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    GetViewServices().FollowDrawMode = nullptr;
    GetDocumentServices().TileDocumentWindows = nullptr;
    GetMainFrameServices().ReapplyWindowLayout = nullptr;
    GetDiscServices().DiscMakerAddMovie = nullptr;
    GetMixerServices().SyncMixSwitch = nullptr;
    GetViewServices().UpdateTempoDisplay = nullptr;
    GetMusicServices().ClaimLoopCollectionFile = nullptr;
    GetMusicServices().PickLoopVariant = nullptr;
    GetMusicServices().IsSmartPreviewOn = nullptr;
    GetMusicServices().PreviewFileAsObject = nullptr;
    GetMusicServices().IsSoundPoolFolder = nullptr;
    GetMusicServices().IsExcludedSoundPoolFolder = nullptr;
    GetSettingsServices().GetHardDiskFolder = nullptr;
    GetExplorerLibraryServices().GetExplorerFolderFiles = nullptr;
    GetMusicServices().RecordLoopSeriesObject = nullptr;
    GetMaintenanceServices().GetSiblingEditorExtension = nullptr;
    GetViewServices().IsWindowOfView = nullptr;
    GetDocumentServices().CreateMovieDocument = nullptr;
    GetDiscServices().EstimateMovieSizeOnDisc = nullptr;
    GetDiscServices().ShowDiscMaker = nullptr;
    GetDiscServices().HideDiscMakerEditTab = nullptr;
    GetDiscServices().SetDiscMakerEditMode = nullptr;
    GetDiscServices().CreateDiscProject = nullptr;
    GetDiscServices().QueryCloseDocuments = nullptr;
    GetDiscServices().CallDiscMakerFunction = nullptr;
    GetRequesterServices().ShowHideableNotice = nullptr;
    GetRequesterServices().AskFileNameWithSubject = nullptr;
    GetTitleServices().HasUserTitleText = nullptr;
    GetTitleServices().SetUserTitleTextFlag = nullptr;
    GetTitleServices().ReadTitleFileText = nullptr;
    GetTitleServices().ApplyTitleText = nullptr;
    GetTitleServices().MakeRoomForTitleFile = nullptr;
    GetTitleServices().InsertTitleFromFile = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// Files appended to an arrangement go to the ends of their tracks with an
// undo step; no files, or a project that is no arrangement, place nothing.
TEST_F(InsertModesTest, AppendedFilesGoToTheEndsOfTheirTracks)
{
    auto built = Arrangement();
    // The wave project behind the first object serves as a valid project that is no arrangement,
    // for the refused call below.
    ProjektInfo* wave = FirstEntry<PlayListEntry>(&GetProjektTrackAt(built->vip, 0)->si_PlayListEntryList)->ple_PI;
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(AppendFilesToArrangement(built->vip, {}, 1), 0);
    EXPECT_EQ(AppendFilesToArrangement(wave, {b}, 1), 0);
    EXPECT_EQ(Rows(built->vip).size(), 2u);
    // Neither building the arrangement nor the two refused calls may leave an undo step. This also
    // gives the last check its meaning: the step found there comes from the successful append.
    EXPECT_EQ(GetCurrentUndoProjekt(built->vip), nullptr);
    // The result tells success and not the number of files: two files still give 1. Passing b
    // twice shows that the second copy is placed after the first and not on top of it.
    EXPECT_EQ(AppendFilesToArrangement(built->vip, {b, b}, 1), 1);
    const std::vector<ObjectRow> rows = Rows(built->vip);
    ASSERT_EQ(rows.size(), 4u);
    // The track is read from the result because the append chooses it. The test requires only that
    // both files share it and that the second starts where the first ends.
    const int32_t track = std::get<0>(rows[2]);
    EXPECT_EQ(std::get<0>(rows[3]), track) << "both on the track the file belongs on";
    EXPECT_EQ(std::get<1>(rows[3]), std::get<2>(rows[2])) << "the second after the first";
    EXPECT_NE(GetCurrentUndoProjekt(built->vip), nullptr);
}

TEST_F(InsertModesTest, EmptyListsAndBadRangesChangeNothing)
{
    auto built = Arrangement();
    IAddFileToArrangement* adder = nullptr;
    ASSERT_EQ(CreateAddFileToArrangement(CLSID_AddFileReplace, &adder), S_OK);
    // An empty list is answered with S_FALSE, which the SUCCEEDED macro counts as success. A
    // caller that needs to know whether anything was placed has to compare with S_OK.
    EXPECT_EQ(adder->Add(std::vector<std::string>{}, built->vip, 0, 0, 0), S_FALSE);
    adder->Release();
    CVirtClip clip;
    // The start lies behind the end, so the range is refused before anything enters the clip. The
    // InsertTracks call that follows therefore finds it empty and leaves the arrangement with its
    // two objects.
    EXPECT_EQ(clip.AddFile(AddFileInfo{b, 1000, 500}, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(clip.InsertTracks(built->vip, 0, 0, true), S_FALSE); // nothing in the clip
    EXPECT_EQ(Rows(built->vip).size(), 2u);
    ASSERT_EQ(clip.AddFile(AddFileInfo{b, -1, 4000}, 0, 0, 0), S_OK);
    // The fifth column is the end within the source file: 4000 shows that the clip stops at the
    // given end and not at the 11025 frames of b.
    EXPECT_EQ(std::get<4>(Rows(clip.GetProjekt()).front()), 4000);
    // Release gives up the clip's project but leaves the clip object usable: the next GetProjekt
    // makes a new one. That project has to be given back too, which is why Close follows.
    clip.Release();
    EXPECT_EQ(clip.GetProjekt() != nullptr, true); // made again on use
    clip.Close();
}

} // namespace
} // namespace editing
