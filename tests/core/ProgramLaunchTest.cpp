// Programs started for the user: nothing of them is left behind.
#include "TestSupport.h"

#include "core/ProgramLaunch.h"

#include <gtest/gtest.h>

#include <cerrno>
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
