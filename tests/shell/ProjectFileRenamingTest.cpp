// Renaming a project's files after a new project name: every paged sample
// file, its peak file and the header move; when one rename fails, every
// file stays (or goes back) where the project's header says it is.
#include "tests/support/LoaderFixture.h"

#include "shell/ProjectFileRenaming.h"

#include "model/Projekt.h"
#include "model/Sample.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class RenameTest : public loader::LoaderTest {
protected:
    // A wave project of paged sample files on disk, with its header saved.
    ProjektInfo* PagedWaveProject(const char* name, int32_t tracks)
    {
        folder = work + "/";
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_FILE;
        params.nsp_Length = 4096;
        params.npp_TrackCount = tracks;
        params.npp_Name = name;
        params.npp_Folder = folder.c_str();
        ProjektInfo* project = CreateProjekt(&params, 0);
        if (project && !SaveProjekt(project, 0))
            return nullptr;
        return project;
    }

    static std::vector<std::string> FilesOf(ProjektInfo* project)
    {
        std::vector<std::string> files;
        for (SampleInfo* track : TracksOf(project))
            for (SampleInfo* sample : {track, track->si_Overview})
                if (sample && (sample->si_MediaFlags & MF_FILE) && sample->si_Extension)
                    files.push_back(sample->si_Extension->fsi_Name);
        return files;
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string folder;
};

TEST_F(RenameTest, EveryFileAndTheHeaderTakeTheNewName)
{
    ProjektInfo* project = PagedWaveProject("take.HDP", 2);
    ASSERT_NE(project, nullptr);
    const std::vector<std::string> before = FilesOf(project);
    ASSERT_GE(before.size(), 2u);
    for (const std::string& file : before)
        ASSERT_TRUE(std::filesystem::exists(file)) << file;

    ASSERT_TRUE(RenameProjektFiles(project, (folder + "song.HDP").c_str()));
    for (const std::string& file : before)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const std::string& file : FilesOf(project)) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_NE(file.find("/song."), std::string::npos) << file;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "song.HDP"));
    EXPECT_FALSE(std::filesystem::exists(folder + "take.HDP"));
    DeleteProjekt(project);
}

// A target that exists already refuses the rename: of the second track's
// file, or of the header after all track files moved and the header was
// written with their new names.
TEST_F(RenameTest, FailedRenameLeavesEveryFileWhereTheHeaderSaysItIs)
{
    for (const bool blockHeader : {true, false}) {
        SCOPED_TRACE(blockHeader ? "header blocked" : "second track blocked");
        ProjektInfo* project = PagedWaveProject("take.HDP", 2);
        ASSERT_NE(project, nullptr);
        const std::vector<std::string> before = FilesOf(project);
        const std::string newPath = folder + "song.HDP";
        std::string blocker = newPath;
        if (!blockHeader) {
            char name[MODEL_NAME_LEN];
            SampleInfo* second = NextEntry(FirstEntry<SampleInfo>(&project->pi_SampleInfoList));
            BuildSampleFileName(newPath.c_str(), 1, name, second->si_MediaFlags, project->pi_SampleInfoCount);
            blocker = name;
        }
        std::ofstream(blocker) << "in the way";

        EXPECT_FALSE(RenameProjektFiles(project, newPath.c_str()));
        EXPECT_EQ(FilesOf(project), before);
        for (const std::string& file : before)
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(Contents(blocker), "in the way");
        const std::string header = Contents(folder + "take.HDP");
        EXPECT_EQ(header.find("song"), std::string::npos) << "the header names no moved file";
        std::filesystem::remove(blocker);
        DeleteProjekt(project);
    }
}

} // namespace
