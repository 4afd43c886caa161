// Programs started for the user: nothing of them is left behind.
#include "TestSupport.h"

#include "core/ProgramLaunch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

TEST(ProgramLaunch, AStartedProgramIsReapedWhenItEnds)
{
    ASSERT_TRUE(SpawnProgram({"true"}));
    // Looked at without reaping: only the program's own wait may take it.
    EXPECT_TRUE(tev::test::WaitUntil([] {
        siginfo_t info{};
        return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
    })) << "a zombie is left behind";
}

// Only an absolute path to a regular file that may be run names a program.
TEST(ProgramLaunch, AProgramIsAnExecutableFileAtAnAbsolutePath)
{
    tev::test::TempDir dir;
    const std::filesystem::path runnable = dir / "runnable", plain = dir / "plain";
    for (const auto& file : {runnable, plain})
        std::ofstream(file) << "#!/bin/sh\n";
    std::filesystem::permissions(runnable, std::filesystem::perms::owner_all);
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(IsProgramAtAbsolutePath(runnable.string()));
    for (const std::string& refused :
         {plain.string(), std::string("runnable"), dir.Path().string(), dir / "missing", std::string()})
        EXPECT_FALSE(IsProgramAtAbsolutePath(refused)) << refused;
}
