#include "EditingFixture.h"

#include "editing/ExplorerFiles.h"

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

} // namespace
} // namespace editing
