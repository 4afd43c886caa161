// The program path and its fallback to the temporary folder.
#include "explorer/library/ProgramPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(ExplorerProgramPath, TheRunningProgramIsFoundElseTheTemporaryFolder)
{
    EXPECT_EQ(GetProgramModulePath(), std::filesystem::canonical("/proc/self/exe").string());
    const char* saved = getenv("TMPDIR");
    const std::string kept = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    struct Case {
        std::string read;
        std::string answer;
    };
    const std::string longest(259, 'x');
    for (const Case& c : {Case{"/opt/tev4/tev4", "/opt/tev4/tev4"}, Case{"", "/var/tmp/"}, Case{longest, longest},
                          Case{longest + "y", "/var/tmp/"}})
        EXPECT_EQ(ProgramPathOrTemporaryFolder(c.read), c.answer) << c.read.size();
    setenv("TMPDIR", "relative", 1);
    EXPECT_EQ(ProgramPathOrTemporaryFolder(""), "/tmp/");
    if (saved)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
