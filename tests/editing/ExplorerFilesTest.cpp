/*
 * Checks what becomes of files that arrive from the explorer or by a drop: mixed lists are counted
 * and cut down, a folder is expanded to its pictures, a chosen file turns into an object of the
 * current arrangement, numbered loops are marked, and a window is traced back to its arrangement.
 * Most tests steer the code through global service hooks, using lambdas without captures that
 * reach the test through function statics. The hooks outlive a test, so each test that sets some
 * puts them back to null before it ends. Two of them clear a long list of hooks and then call
 * InstallEditingServices.
 */
#include "EditingFixture.h"

#include "editing/ExplorerFiles.h"

#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "core/SettingsServices.h"
#include "core/UsageCounterServices.h"
#include "editing/ExplorerLibraryServices.h"
#include "editing/MaintenanceServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"

#include <filesystem>
#include <fstream>

namespace editing {
namespace {

using ExplorerFilesTest = EditingTest;

// Paths and type codes are parallel lists: entry i of one describes entry i of the other, and the
// reduction has to shorten both together. CountFilesByType fills the counters first, and
// ReduceDroppedFileList decides with their help.
TEST_F(ExplorerFilesTest, DroppedListsLeaveProjectsAndDiscProjectsToMediaFiles)
{
    using Types = std::vector<int32_t>;
    // A medium displaces movie and disc projects, and a project displaces the old disc project.
    // Without such company the two kinds differ: {208, 208} is cut to its first entry, while {100,
    // 100} keeps both.
    const struct {
        const char* what;
        Types before;
        HRESULT result;
        Types after;
    } cases[] = {
        {"two movie projects and a video: the video", {100, 100, 51}, S_OK, {51}},
        {"two disc projects alone: the first", {208, 208}, S_OK, {208}},
        {"disc projects beside a medium: the medium", {208, 208, 40}, S_OK, {40}},
        {"an old disc project beside a project: the project", {127, 100}, S_OK, {100}},
        {"unknown files go when there are others", {0, 40, 0}, S_OK, {40}},
        {"projects alone stay", {100, 100}, S_OK, {100, 100}},
    };
    for (const auto& c : cases) {
        // A copy, because the reduction edits the list in place and the table is const.
        Types types = c.before;
        std::vector<std::string> paths;
        // The names are made up and have no extension, so the outcome rests on the type codes.
        for (size_t i = 0; i < types.size(); ++i)
            paths.push_back("f" + std::to_string(i));
        // New counters for each case keep the numbers of one list out of the next.
        DropCounters counters;
        // An assertion rather than an expectation, because the reduction below depends on filled
        // counters.
        ASSERT_EQ(CountFilesByType(&counters, paths, types), S_OK) << c.what;
        EXPECT_EQ(ReduceDroppedFileList(counters, paths, types), c.result) << c.what;
        EXPECT_EQ(types, c.after) << c.what;
        EXPECT_EQ(paths.size(), types.size()) << c.what;
    }
    DropCounters counters;
    std::vector<std::string> paths{"a"};
    Types types;
    // One path but no type: lists of different length are refused with E_FAIL before anything can
    // be reduced.
    EXPECT_EQ(CountFilesByType(&counters, paths, types), E_FAIL);
    paths.clear();
    EXPECT_EQ(CountFilesByType(&counters, paths, types), E_DROP_EMPTY_LIST);
    // The lists are still empty here, yet the result is E_POINTER, so a null counter pointer takes
    // precedence over the empty list.
    EXPECT_EQ(CountFilesByType(nullptr, paths, types), E_POINTER);
}

// The folder holds two usable pictures, one picture in a subfolder, a text file and an empty
// picture file. Just the first two may come out, sorted by name.
TEST_F(ExplorerFilesTest, AFolderExpandsToItsPicturesInNameOrder)
{
    const std::filesystem::path folder = work + "/drop";
    std::filesystem::create_directories(folder / "sub");
    const std::string png = (folder / "b.png").string();
    // Renders a single 16x16 frame as b.png. It exists before a.png is copied from it, so a
    // listing in order of creation would give b first and fail the comparison below.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=16x16", "-frames:v", "1", png});
    for (const char* name : {"a.png", "sub/d.png"})
        std::filesystem::copy_file(png, folder / name);
    std::ofstream(folder / "notes.txt") << "x";
    // Has a picture's extension but no content, so the extension alone is not enough to be taken.
    std::ofstream(folder / "empty.png").flush();
    std::vector<std::string> paths;
    std::vector<int32_t> types;
    DropCounters counters;
    EXPECT_EQ(ExpandDroppedFiles(paths, types, &counters, {folder.string()}), S_OK);
    // The picture in sub is not in the result: the expansion takes the files that lie directly in
    // the dropped folder.
    EXPECT_EQ(paths, (std::vector<std::string>{(folder / "a.png").string(), (folder / "b.png").string()}));
    EXPECT_EQ(types, (std::vector<int32_t>{DROP_DEFAULT_KIND, DROP_DEFAULT_KIND}));
    // The counters agree with the lists: two files of the default kind, found one level below what
    // was dropped.
    EXPECT_EQ(counters.defaultKind, 2);
    EXPECT_EQ(counters.deepestLevel, 1);
    // With no sources the call reports E_DROP_NOTHING_USABLE, although the counters are null and
    // both lists come in with the entries of the first call.
    EXPECT_EQ(ExpandDroppedFiles(paths, types, nullptr, {}), E_DROP_NOTHING_USABLE);
}

// Two things are checked on one object: where repeated insertions of the same file land, and which
// texts are stored for it, first without tags in the file and then with them.
TEST_F(ExplorerFilesTest, AChosenFileIsAppendedAndKeepsOnlyTheTextsItsTagsGive)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    // The hook's lambda captures nothing, so it needs a static. The assignment stands apart from
    // the declaration because a static is initialised once, and a repeated run would otherwise
    // keep the pointer to a destroyed arrangement.
    static ProjektInfo* current = nullptr;
    current = b.vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    // 0.2 s at 44100 samples per second are 8820 samples, the length seen in the rows below.
    const std::string wav = Tone("plain.wav", 44100, 2, 0.2);
    HandleExplorerFileAction(wav.c_str(), 0, 1);
    HandleExplorerFileAction(wav.c_str(), 0, 1);
    // Cleared before the checks, because the ASSERT further down can leave the test early and
    // would skip a cleanup at the end.
    GetMainFrameServices().GetCurrentProject = nullptr;
    // Both objects are on track 1, the last argument of the action. The second starts at 8820,
    // where the first ends, and plays the same range of the file again.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{1, 0, 8820, 0, 8820}, {1, 8820, 17640, 0, 8820}}));
    PlayListEntry* o = FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList);
    EXPECT_EQ(GetObjectMediaTexts(o), nullptr); // untagged: only the defaults, dropped
    const std::string tagged = dir / "media/tagged.mp3";
    // Encodes the same tone as an MP3 with album, artist and title in its ID3 tags, which gives
    // the object a file with texts to find.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-id3v2_version", "3", "-metadata",
                 "album=Lagune", "-metadata", "artist=Ensemble", "-metadata", "title=Alba", tagged});
    // Neither of the two words passed here appears in the result: the tags supply the album at
    // index 0, the artist at 1 and the title at 2.
    SetObjectMediaTexts(o, tagged.c_str(), "sconosciuto", "sconosciuto");
    const char* const* texts = GetObjectMediaTexts(o);
    // Stops the test here if there are no texts, since the next lines index the array.
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts[0], "Lagune");
    EXPECT_STREQ(texts[1], "Ensemble");
    EXPECT_STREQ(texts[2], "Alba");
}

// An explorer that places its loops itself gives the claimed loop its
// position and track; otherwise its place is never taken.
TEST_F(ExplorerFilesTest, ALoopGoesWhereTheExplorerPlacesItOnlyWhileItDoes)
{
    // Three tracks, so the valid indexes are 0 to 2. The test later names track 2 as the last one
    // that exists and track 3 as the first that does not.
    ArrangementBuilder b(3);
    b.vip->pi_Periods = 44100;
    static ProjektInfo* current = nullptr;
    // Starts at -2, which is neither the -1 of the claim hook nor a position expected below, so a
    // variant pick that never happens shows up as a failure.
    static int32_t pickedAt = -2;
    // Switches the explorer's own placing on and off without exchanging the hook.
    static bool placing = false;
    current = b.vip;
    // 0.1 s at 44100 samples per second gives objects of 4410 samples.
    const std::string loop = Tone("loop.wav", 44100, 2, 0.1);
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    // Claims whatever file it is given and sets the position to -1. The picks below get 0, 22050
    // and 100 instead, so the import works out the real position between the two hooks.
    GetMusicServices().ClaimLoopCollectionFile = [](const char*, int32_t* position) {
        *position = -1;
        return true;
    };
    // Hands the path back unchanged, so the inserted object keeps the length of the loop and the
    // position is the thing under test.
    GetMusicServices().PickLoopVariant = [](const char* path, int32_t position, std::string* out) {
        pickedAt = position;
        *out = path;
        return true;
    };
    GetExplorerServices().IsExplorerTarniskMode = [] { return placing; };
    // In place from the start, so the first action proves that this answer is ignored while
    // placing is false: the pick gets 0 and not 22050.
    GetExplorerServices().GetExplorerDropInsertInfo = [](int* position, int* track) {
        *position = 22050;
        *track = 2;
    };

    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(pickedAt, 0); // the append position of the empty track 0
    placing = true;
    // The action names track 0, but the explorer's track 2 wins.
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(pickedAt, 22050);
    // The position 22050 goes to the variant pick. The object itself starts at 0, as track 2 was
    // empty until now.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 4410, 0, 4410}, {2, 0, 4410, 0, 4410}}));
    // A track the arrangement lacks leaves the loop on the action's track.
    GetExplorerServices().GetExplorerDropInsertInfo = [](int* position, int* track) {
        *position = 100;
        *track = 3;
    };
    // The position 100 still reaches the pick. The track does not count, so the object follows the
    // first one on track 0, from 4410 to 8820.
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(pickedAt, 100);
    EXPECT_EQ(Rows(b.vip),
              (std::vector<ObjectRow>{{0, 0, 4410, 0, 4410}, {0, 4410, 8820, 0, 4410}, {2, 0, 4410, 0, 4410}}));
    // The first track is a place like any other.
    GetExplorerServices().GetExplorerDropInsertInfo = [](int* position, int* track) {
        *position = 0;
        *track = 0;
    };
    // The action asks for track 1 and the explorer for track 0, so a check that took index 0 for
    // "no track given" would be noticed.
    HandleExplorerFileAction(loop.c_str(), 0, 1);
    EXPECT_EQ(pickedAt, 0);
    EXPECT_EQ(Rows(b.vip).size(), 4u);
    // The rows are sorted by track. On track 0 the new object makes the tracks 0, 0, 0, 2; on
    // track 1 they would be 0, 0, 1, 2, and the third row would tell them apart.
    EXPECT_EQ(std::get<0>(Rows(b.vip)[2]), 0) << "on the first track, not the action's";

    // The statics outlive the test with placing still true and current pointing to an arrangement
    // about to be destroyed, so hooks left in place would misdirect later insertions.
    GetExplorerServices().IsExplorerTarniskMode = nullptr;
    GetExplorerServices().GetExplorerDropInsertInfo = nullptr;
    GetMusicServices().ClaimLoopCollectionFile = nullptr;
    GetMusicServices().PickLoopVariant = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// Follows a claimed loop through the insert: another file takes its place, uses are counted, and
// at last the preview's object is used instead of the file. The steps build on each other, since
// the preview object is one that the earlier inserts created.
TEST_F(ExplorerFilesTest, LoopCollectionsSmartPreviewAndSiblingProjectsTakePartInTheInsert)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    static ProjektInfo* current = nullptr;
    static std::string variant;
    static int32_t pickedAt = -2;
    static PlayListEntry* previewObject = nullptr;
    static std::vector<std::string> counted;
    current = b.vip;
    const std::string loop = Tone("loop.wav", 44100, 2, 0.1);
    // At 0.3 s the variant has 13230 samples against 4410 for the loop, so the rows show which of
    // the two files was inserted.
    variant = Tone("loop-variant.wav", 44100, 2, 0.3);
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    GetMusicServices().ClaimLoopCollectionFile = [](const char* path, int32_t* position) {
        *position = -1;
        // Matches loop.wav but not loop-variant.wav, so the variant would not be claimed as a loop
        // in its turn.
        return std::string(path).ends_with("loop.wav");
    };
    // Replaces the path by the variant and notes the position it was asked for; a later call
    // overwrites the value of an earlier one.
    GetMusicServices().PickLoopVariant = [](const char*, int32_t position, std::string* out) {
        pickedAt = position;
        *out = variant;
        return true;
    };
    // Keeps section and key in the order of the calls and ignores the numbers, so the list below
    // also checks the sequence.
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        counted.push_back(std::string(section) + "/" + key);
    };
    GetMaintenanceServices().GetSiblingEditorExtension = [] { return ".ZSE"; };
    // Puts a file with the sibling extension beside the variant, not beside the loop, because the
    // variant is the file that gets inserted.
    std::ofstream(PathWithoutExtension(variant) + ".ZSE") << "x";

    // The loop becomes the variant picked for the append position, and a
    // sibling editor's project beside it is counted, not refused.
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    // This is the position of the second pick: the append position after the first variant, which
    // ends at 13230.
    EXPECT_EQ(pickedAt, 13230);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 13230, 0, 13230}, {0, 13230, 26460, 0, 13230}}));
    // Each insert counts the module, and the loader counts the file's type.
    EXPECT_EQ(counted,
              (std::vector<std::string>{"MODULES/TevFileImport", "IMPORT_TYPES/.wav", "MODULES/TevFileImport"}));

    // With the smart preview on, its object stands for a sound-pool file.
    previewObject = FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList);
    GetMusicServices().IsSmartPreviewOn = [] { return true; };
    // Returns an object that is already in the arrangement, so the count staying at two shows that
    // no further object was made from the file.
    GetMusicServices().PreviewFileAsObject = [](const char*) { return previewObject; };
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(Rows(b.vip).size(), 2u);
    // The block down to the install call sets hooks to null, including many this test never
    // touched, so the state left behind does not depend on which of them were in use.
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
    // These four hooks carry the loop and preview behaviour of this test. PreviewFileAsObject
    // would otherwise go on returning an object of an arrangement that no longer exists.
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
    // Comes after the clearing, because in the other order the null assignments would wipe out
    // hooks it may set.
    InstallEditingServices();
    // Cleared as well, since current still points to this test's arrangement.
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// An object is marked when its file belongs to a numbered series in a folder that qualifies. The
// hooks supply the folders and the file list, so none of the paths has to exist on disk.
TEST_F(ExplorerFilesTest, NumberedLoopSeriesAreMarked)
{
    // The lambdas read and count through these statics, which is why the loop sets both again for
    // each case.
    static std::vector<std::string> folderFiles;
    static int recorded = 0;
    // Compares with "/pool" without a slash at the end, so the folder has to arrive here in that
    // form for the first case to match.
    GetMusicServices().IsSoundPoolFolder = [](const char* folder) { return std::string(folder) == "/pool"; };
    GetMusicServices().IsExcludedSoundPoolFolder = [](const char* folder) {
        return std::string(folder) == "/pool/old";
    };
    // This folder does end in a slash, unlike the one above, so the case under /hd/ also covers
    // that spelling.
    GetSettingsServices().GetHardDiskFolder = [](std::string* folder) { *folder = "/hd/"; };
    GetExplorerLibraryServices().GetExplorerFolderFiles = [](std::vector<std::string>* files) { *files = folderFiles; };
    GetMusicServices().RecordLoopSeriesObject = [](PlayListEntry*) { ++recorded; };
    // Bass1 to Bass3 make a series, two files do not. Drum9 has another stem and does no harm,
    // whereas Bass8 or BassX beside the three in /pool prevents the mark; Bass7 under /hd/ does
    // not. The last two cases have a proper series but fail on the folder: one is excluded, the
    // other is neither pool nor hard disk folder.
    const struct {
        const char* path;
        std::vector<std::string> files;
        bool series;
    } cases[] = {
        {"/pool/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav", "Drum9.wav"}, true},
        {"/hd/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav", "Bass7.wav"}, true},
        {"/pool/Bass2.wav", {"Bass1.wav", "Bass2.wav"}, false},
        {"/pool/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav", "Bass8.wav"}, false},
        {"/pool/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav", "BassX.wav"}, false},
        {"/pool/old/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav"}, false},
        {"/else/Bass2.wav", {"Bass1.wav", "Bass2.wav", "Bass3.wav"}, false},
    };
    ArrangementBuilder b(1);
    for (const auto& c : cases) {
        folderFiles = c.files;
        recorded = 0;
        // Zero-initialised, so bit 0x800 is clear beforehand and can be set by the call alone. The
        // object is in no track; the marking works from the path and the hooks.
        PlayListEntry object{};
        MarkInsertedObject(&object, c.path);
        EXPECT_EQ((object.ple_Flags2 & 0x800) != 0, c.series) << c.path << " " << c.files.back();
        // The mark and the record go together: one call of the hook for a marked object and none
        // for the others, so a series is not recorded twice.
        EXPECT_EQ(recorded, c.series ? 1 : 0) << c.path;
    }
    // As in the loop collection test, hooks are set to null whether or not this test used them,
    // and the install call follows at the end.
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
    // The next five are the hooks set above. Left in place they would go on answering with the
    // invented folders and the last case's file list.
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
    // Has to follow the null assignments, so that nothing it sets is cleared again.
    InstallEditingServices();
}

// A window can be recognised in three ways: as the view of an arrangement, as its frame window, or
// as a window inside the view, which the hook decides.
TEST_F(ExplorerFilesTest, TheArrangementOfAWindow)
{
    ArrangementBuilder first(1), second(1);
    // Just the addresses matter: each variable yields a distinct pointer to use as a window.
    int frame = 0, child = 0, stranger = 0;
    second.vip->pi_FrameWindow = &frame;
    static void* childWindow = nullptr;
    static void* childOf = nullptr;
    childWindow = &child;
    childOf = second.vip->pi_View;
    // Says yes for one pair, the view of the second arrangement and the child window, so asking
    // with the view of the first arrangement cannot give a false match.
    GetViewServices().IsWindowOfView = [](void* view, void* window) {
        return view == childOf && window == childWindow;
    };
    EXPECT_EQ(FindVIPOfWindow(first.vip->pi_View), first.vip);
    EXPECT_EQ(FindVIPOfWindow(&frame), second.vip);
    EXPECT_EQ(FindVIPOfWindow(&child), second.vip);
    // Matches no view and no frame, and the hook denies it too, so the search has to end without a
    // result instead of falling back to some arrangement.
    EXPECT_EQ(FindVIPOfWindow(&stranger), nullptr);
    EXPECT_EQ(FindVIPOfWindow(nullptr), nullptr);
    GetViewServices().IsWindowOfView = nullptr;
    // The arrangement was declared before frame and so outlives it; the pointer is removed before
    // the arrangement is taken down.
    second.vip->pi_FrameWindow = nullptr;
}

} // namespace
} // namespace editing
