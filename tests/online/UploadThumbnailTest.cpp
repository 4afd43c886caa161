// A video item's thumbnail for the online album: the first second of the
// movie whose frame is not dark all over.
#include "IndexClipMovie.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "online/OrvexKeb.h"
#include "export/ExportUtilities.h"
#include "online/UploadPictures.h"
#include "shell/WorkFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using UploadThumbnailTest = IndexClipFixture;

// The bar code of the index clip as PIL reads it from the thumbnail.
int IndexSeenByPil(const std::string& path)
{
    const tev::test::CommandResult read = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import sys\nfrom PIL import Image\ni = Image.open(sys.argv[1]).convert('L')\nw, h = i.size\n"
         "print(w, h, sum((i.getpixel((int((b + 0.5) * w / 10), h // 2)) > 60) << (9 - b) for b in range(10)))\n",
         path});
    int width = 0, height = 0, index = -1;
    std::sscanf(read.output.c_str(), "%d %d %d", &width, &height, &index);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    return index;
}

} // namespace

TEST_F(UploadThumbnailTest, TheFirstSecondThatIsNotDarkGivesTheThumbnail)
{
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(temp.Path().string(), 75, 25, 44100));
    ProjektInfo* project = movie.Project();
    // The ends the views keep while the movie is shown.
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "%s", (temp.Path() / "Gita.MVM").c_str());
    const WorkFolderScope exportFolder(kWorkFolderExport, (temp.Path() / "export").c_str());
    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    request.kind = 1;
    std::string thumbnail;
    ASSERT_TRUE(CreateThumbnail(project, &movie.clip.object, true, &thumbnail, request));
    EXPECT_EQ(std::filesystem::path(thumbnail).filename(), "Gita.jpg");
    // Frame 0 is black; the search goes on a second, to frame 25.
    EXPECT_EQ(IndexSeenByPil(thumbnail), 25);
    std::filesystem::remove(thumbnail);
    // The search renders as an export does and leaves no export running.
    EXPECT_EQ(project->pi_Flags & 0x38000u, 0x8000u);
    EXPECT_FALSE(IsExportRunning());

    // The album asks the bridge for the movie item's thumbnail.
    COrvexKeb bridge(0);
    COrvexKeb::_TExtPicInfo item;
    item.project = project;
    item.sourceName = project->pi_FileName;
    bridge.AddItem(item, true, 0, 0);
    ASSERT_EQ(bridge.GroupCount(), 1u);
    request.maxWidth = 160;
    request.maxHeight = 120;
    zqkeb::KebItemData data{};
    ASSERT_EQ(bridge.GetItemData(0, 0, &request, &data), S_OK);
    EXPECT_EQ(std::make_pair(data.width, data.height), std::make_pair(160, 120));
    const std::string handed = (temp.Path() / "handed.jpg").string();
    tev::test::WriteFileText(handed, std::string(static_cast<const char*>(data.data), data.bytes));
    EXPECT_EQ(IndexSeenByPil(handed), 25);
    bridge.FreeData(data.data);
    EXPECT_FALSE(std::filesystem::exists(thumbnail)) << "the bridge's still is gone once read";

    RemoveNode(&movie.clip.object, &movie.videoTrack.si_PlayListEntryCount, 0);
    EXPECT_FALSE(CreateThumbnail(project, nullptr, true, &thumbnail, request)) << "a movie dark all through";
    AddTailNode(&movie.videoTrack.si_PlayListEntryList, &movie.clip.object, &movie.videoTrack.si_PlayListEntryCount, 0);
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
}
