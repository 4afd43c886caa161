#include "EditingFixture.h"

#include "editing/ExplorerFiles.h"

#include "editing/EditingServices.h"
#include "model/ModelServices.h"

#include <filesystem>
#include <fstream>

namespace editing {
namespace {

using ExplorerFilesTest = EditingTest;

TEST_F(ExplorerFilesTest, DroppedListsLeaveProjectsAndDiscProjectsToMediaFiles)
{
    using Types = std::vector<int32_t>;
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
        Types types = c.before;
        std::vector<std::string> paths;
        for (size_t i = 0; i < types.size(); ++i)
            paths.push_back("f" + std::to_string(i));
        DropCounters counters;
        ASSERT_EQ(CountFilesByType(&counters, paths, types), S_OK) << c.what;
        EXPECT_EQ(ReduceDroppedFileList(counters, paths, types), c.result) << c.what;
        EXPECT_EQ(types, c.after) << c.what;
        EXPECT_EQ(paths.size(), types.size()) << c.what;
    }
    DropCounters counters;
    std::vector<std::string> paths{"a"};
    Types types;
    EXPECT_EQ(CountFilesByType(&counters, paths, types), E_FAIL);
    paths.clear();
    EXPECT_EQ(CountFilesByType(&counters, paths, types), E_DROP_EMPTY_LIST);
    EXPECT_EQ(CountFilesByType(nullptr, paths, types), E_POINTER);
}

TEST_F(ExplorerFilesTest, AFolderExpandsToItsPicturesInNameOrder)
{
    const std::filesystem::path folder = work + "/drop";
    std::filesystem::create_directories(folder / "sub");
    const std::string png = (folder / "b.png").string();
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=16x16", "-frames:v", "1", png});
    for (const char* name : {"a.png", "sub/d.png"})
        std::filesystem::copy_file(png, folder / name);
    std::ofstream(folder / "notes.txt") << "x";
    std::ofstream(folder / "empty.png").flush();
    std::vector<std::string> paths;
    std::vector<int32_t> types;
    DropCounters counters;
    EXPECT_EQ(ExpandDroppedFiles(paths, types, &counters, {folder.string()}), S_OK);
    EXPECT_EQ(paths, (std::vector<std::string>{(folder / "a.png").string(), (folder / "b.png").string()}));
    EXPECT_EQ(types, (std::vector<int32_t>{DROP_DEFAULT_KIND, DROP_DEFAULT_KIND}));
    EXPECT_EQ(counters.defaultKind, 2);
    EXPECT_EQ(counters.deepestLevel, 1);
    EXPECT_EQ(ExpandDroppedFiles(paths, types, nullptr, {}), E_DROP_NOTHING_USABLE);
}

TEST_F(ExplorerFilesTest, AChosenFileIsAppendedAndKeepsOnlyTheTextsItsTagsGive)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    static ProjektInfo* current = nullptr;
    current = b.vip;
    GetDocumentServices().GetCurrentProjekt = [] { return current; };
    const std::string wav = Tone("plain.wav", 44100, 2, 0.2);
    HandleExplorerFileAction(wav.c_str(), 0, 1);
    HandleExplorerFileAction(wav.c_str(), 0, 1);
    GetDocumentServices().GetCurrentProjekt = nullptr;
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{1, 0, 8820, 0, 8820}, {1, 8820, 17640, 0, 8820}}));
    PlayListEntry* o = FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList);
    EXPECT_EQ(GetObjectMediaTexts(o), nullptr); // untagged: only the defaults, dropped
    const std::string tagged = dir / "media/tagged.mp3";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-id3v2_version", "3", "-metadata",
                 "album=Lagune", "-metadata", "artist=Ensemble", "-metadata", "title=Alba", tagged});
    SetObjectMediaTexts(o, tagged.c_str(), "sconosciuto", "sconosciuto");
    const char* const* texts = GetObjectMediaTexts(o);
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts[0], "Lagune");
    EXPECT_STREQ(texts[1], "Ensemble");
    EXPECT_STREQ(texts[2], "Alba");
}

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
    variant = Tone("loop-variant.wav", 44100, 2, 0.3);
    GetDocumentServices().GetCurrentProjekt = [] { return current; };
    EditingServices& s = GetEditingServices();
    s.ClaimLoopCollectionFile = [](const char* path, int32_t* position) {
        *position = -1;
        return std::string(path).ends_with("loop.wav");
    };
    s.PickLoopVariant = [](const char*, int32_t position, std::string* out) {
        pickedAt = position;
        *out = variant;
        return true;
    };
    s.CountUse = [](const char* section, const char* key) { counted.push_back(std::string(section) + "/" + key); };
    s.GetSiblingEditorExtension = [] { return ".ZSE"; };
    std::ofstream(PathWithoutExtension(variant) + ".ZSE") << "x";

    // The loop becomes the variant picked for the append position, and a
    // sibling editor's project beside it is counted, not refused.
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(pickedAt, 13230);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 13230, 0, 13230}, {0, 13230, 26460, 0, 13230}}));
    EXPECT_EQ(counted, (std::vector<std::string>{"MODULES/TevFileImport", "MODULES/TevFileImport"}));

    // With the smart preview on, its object stands for a sound-pool file.
    previewObject = FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList);
    s.IsSmartPreviewOn = [] { return true; };
    s.PreviewFileAsObject = [](const char*) { return previewObject; };
    HandleExplorerFileAction(loop.c_str(), 0, 0);
    EXPECT_EQ(Rows(b.vip).size(), 2u);
    s = EditingServices{};
    InstallEditingServices();
    GetDocumentServices().GetCurrentProjekt = nullptr;
}

TEST_F(ExplorerFilesTest, NumberedLoopSeriesAreMarked)
{
    static std::vector<std::string> folderFiles;
    static int recorded = 0;
    EditingServices& s = GetEditingServices();
    s.IsSoundPoolFolder = [](const char* folder) { return std::string(folder) == "/pool"; };
    s.IsExcludedSoundPoolFolder = [](const char* folder) { return std::string(folder) == "/pool/old"; };
    s.GetHardDiskFolder = [](std::string* folder) { *folder = "/hd/"; };
    s.GetExplorerFolderFiles = [](std::vector<std::string>* files) { *files = folderFiles; };
    s.RecordLoopSeriesObject = [](PlayListEntry*) { ++recorded; };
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
        PlayListEntry object{};
        MarkInsertedObject(&object, c.path);
        EXPECT_EQ((object.ple_Flags2 & 0x800) != 0, c.series) << c.path << " " << c.files.back();
        EXPECT_EQ(recorded, c.series ? 1 : 0) << c.path;
    }
    s = EditingServices{};
    InstallEditingServices();
}

TEST_F(ExplorerFilesTest, TheArrangementOfAWindow)
{
    ArrangementBuilder first(1), second(1);
    int frame = 0, child = 0, stranger = 0;
    second.vip->pi_FrameWindow = &frame;
    static void* childWindow = nullptr;
    static void* childOf = nullptr;
    childWindow = &child;
    childOf = second.vip->pi_View;
    GetEditingServices().IsWindowOfView = [](void* view, void* window) {
        return view == childOf && window == childWindow;
    };
    EXPECT_EQ(FindVIPOfWindow(first.vip->pi_View), first.vip);
    EXPECT_EQ(FindVIPOfWindow(&frame), second.vip);
    EXPECT_EQ(FindVIPOfWindow(&child), second.vip);
    EXPECT_EQ(FindVIPOfWindow(&stranger), nullptr);
    EXPECT_EQ(FindVIPOfWindow(nullptr), nullptr);
    GetEditingServices().IsWindowOfView = nullptr;
    second.vip->pi_FrameWindow = nullptr;
}

} // namespace
} // namespace editing
