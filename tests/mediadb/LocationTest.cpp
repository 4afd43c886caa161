#include "TestSupport.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

using tev::test::TempDir;
using zqdba::CDBAccessMap;

// Runs the body as the unprivileged user nobody in a child; its answer.
int AsNobody(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(MediaDbLocation, RootsAreNeverMadeAndFoldersAreMadeParentFirst)
{
    TempDir folder;
    SetDriveRoot('T', folder.Path().c_str(), DRIVE_FIXED);
    SetDriveRoot('R', folder.Path().c_str(), DRIVE_REMOVABLE);
    struct Case {
        std::string path;
        int32_t result;
    };
    for (const Case& c : {Case{"/", 0}, Case{"T:", 0}, Case{"T:\\", 0}, Case{"R:", zqdba::kResultFailed},
                          Case{"Q:", zqdba::kResultFailed}, Case{folder / "a/b/c/", 0}, Case{folder / "a/b  ", 0},
                          Case{folder / "d/e///", 0}})
        EXPECT_EQ(CDBAccessMap::CheckDirectory(c.path), c.result) << c.path;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    EXPECT_FALSE(std::filesystem::exists(folder / "a/b  "));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "d/e"));
    // A file in the way cannot become a folder.
    tev::test::WriteFileText(folder / "file", "x");
    EXPECT_EQ(CDBAccessMap::CheckDirectory(folder / "file/sub"), zqdba::kResultFailed);
    SetDriveRoot('T', nullptr);
    SetDriveRoot('R', nullptr);
}

TEST(MediaDbLocation, AFolderTheUserMayNotMakeIsRefusedAsAccessDenied)
{
    TempDir folder;
    std::filesystem::create_directories(folder / "closed");
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((folder / "closed").c_str(), 0555), 0);
    const std::string wanted = folder / "closed/db/";
    EXPECT_EQ(AsNobody([&] { return CDBAccessMap::CheckDirectory(wanted) == zqdba::kResultAccessDenied ? 0 : 1; }),
              0);
    EXPECT_FALSE(std::filesystem::exists(wanted));
}

} // namespace
