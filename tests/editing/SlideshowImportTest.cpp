// A folder of pictures becomes a new movie named after the folder; files
// that are no pictures are left out, and a folder without pictures leaves
// the new movie empty without an undo step.
#include "EditingFixture.h"

#include "editing/SlideshowImport.h"

#include "projectfiles/ProjectLoader.h"

#include "model/ModelServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "audio/RequesterServices.h"
#include "listeners/PictureServices.h"

#include <filesystem>
#include <memory>

namespace editing {
namespace {

namespace fs = std::filesystem;

// The answer to the folder question; an empty string counts as cancelling. It is a global so that
// the callback can read it without a capture.
std::string g_folder;
// Null until the import sends the command for a new movie. It outlives the test body, so TearDown
// has to release it.
std::unique_ptr<ArrangementBuilder> g_movie;

class SlideshowImportTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        GetRequesterServices().AskDirectory = [](UINT, UINT, const char*, char* folder, int size) {
            std::snprintf(folder, size_t(size), "%s", g_folder.c_str());
            return !g_folder.empty();
        };
        GetDocumentServices().SendMainWindowCommand = [](UINT command) {
            // Other commands are ignored, so a movie in g_movie shows that the import sent this
            // one.
            if (command == 33114)
                g_movie = std::make_unique<ArrangementBuilder>(4);
        };
        // Gives null until the new movie exists, so there is no earlier project the pictures could
        // land in.
        GetMainFrameServices().GetCurrentProject = [] { return g_movie ? g_movie->vip : nullptr; };
        // The video engine's picture loader is stood in for by a project of
        // one picture sample.
        GetPictureServices().LoadPictureProjekt = [](const char* path, ProjektInfo* parent, double, DWORD) {
            return MediaStandInProjekt(path, MF_PICTURE, 1, parent);
        };
    }
    void TearDown() override
    {
        // The movie goes before the base class takes down what SetUp of the fixture built.
        g_movie.reset();
        GetRequesterServices().AskDirectory = nullptr;
        GetDocumentServices().SendMainWindowCommand = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetPictureServices().LoadPictureProjekt = nullptr;
        EditingTest::TearDown();
    }
    // The ASSERT inside leaves just this helper; a failure is recorded, but the calling test runs
    // on.
    void Picture(const fs::path& path)
    {
        ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v",
                                 "1", path.string()}));
    }
};

TEST_F(SlideshowImportTest, ThePicturesOfAFolderFollowOneAnotherInANewMovie)
{
    const fs::path folder = dir / "media/Holiday";
    fs::create_directories(folder);
    Picture(folder / "a.png");
    Picture(folder / "b.png");
    // The third file in the folder is sound, so a result of 2 shows that it was not counted.
    Tone("Holiday/song.wav", 44100, 2, 0.5);
    g_folder = folder.string();
    EXPECT_EQ(ImportFolderAsSlideshow(), 2);
    ASSERT_NE(g_movie, nullptr);
    EXPECT_STREQ(g_movie->vip->pi_FileName, "Holiday");
    int pictures = 0;
    // Starts at 0, so the first picture must begin at the movie's start and the second exactly
    // where the first ends.
    int32_t end = 0;
    for (const ObjectRow& row : Rows(g_movie->vip))
        if (std::get<0>(row) == 2) {
            EXPECT_EQ(std::get<1>(row), end) << "each picture follows the one before";
            end = std::get<2>(row);
            ++pictures;
        }
    EXPECT_EQ(pictures, 2);
    EXPECT_GT(g_movie->vip->pi_UndoPICount, 0);

    // With g_folder empty the directory callback returns false, and the import reports 0 pictures.
    g_folder.clear();
    EXPECT_EQ(ImportFolderAsSlideshow(), 0); // cancelled
}

TEST_F(SlideshowImportTest, AFolderWithoutPicturesLeavesTheNewMovieEmpty)
{
    const fs::path folder = dir / "media/Sounds";
    fs::create_directories(folder);
    Tone("Sounds/song.wav", 44100, 2, 0.5);
    g_folder = folder.string();
    EXPECT_EQ(ImportFolderAsSlideshow(), 0);
    // Both outcomes pass: no movie at all, or a movie without objects and undo steps.
    if (g_movie) {
        EXPECT_TRUE(Rows(g_movie->vip).empty());
        EXPECT_EQ(g_movie->vip->pi_UndoPICount, 0);
    }
}

} // namespace
} // namespace editing
