// The program as a user starts it: it comes up, writes its start line to
// the log in the per-user configuration folder and exits cleanly.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace tev::test;

TEST(Program, StartsWritesItsStartLineAndExitsCleanly)
{
    TempDir dir;
    IsolateUserFolders(dir.Path());
    CommandResult run = RunCommand({std::string(TEV_BINARY_DIR) + "/app/tev4"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto log = dir.Path() / "home/.config/tev4/tev4.log";
    const std::string text = ReadFileText(log);
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d: tev4 \(V4\.0\.0\.1\) started\r\n)")))
        << log << ":\n"
        << text << "\noutput:\n"
        << run.output;
}
