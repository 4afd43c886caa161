// The program path and its fallback to the temporary folder.
#include "explorer/library/AvchdThumbnail.h"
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

// A library is loaded from the program's own folder, however long its path,
// and never from the temporary folder the path lookup falls back to.
TEST(ExplorerProgramPath, TheThumbnailModuleLiesBesideTheProgramAndNowhereElse)
{
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(ReadProgramPath(), program);
    EXPECT_EQ(DefaultAvchdModulePath(), (std::filesystem::path(program).parent_path() / "mdaavchd.so").string());
    const std::string deep = "/opt/" + std::string(300, 'd') + "/tev4";
    struct Case {
        std::string program;
        std::string module;
    };
    for (const Case& c : {Case{"/opt/tev4/tev4", "/opt/tev4/mdaavchd.so"},
                          Case{deep, "/opt/" + std::string(300, 'd') + "/mdaavchd.so"}, Case{"", ""}, Case{"tev4", ""}})
        EXPECT_EQ(AvchdModulePathBeside(c.program), c.module) << c.program.size();
    // No module path: the thumbnails do not load any library.
    auto* none = new CAVCHDThumbnail("/media/card", AvchdModulePathBeside(""));
    none->AddRef();
    int count = -1;
    EXPECT_EQ(none->GetThumbnailCount(&count), E_INVALIDARG);
    none->Release();
}

} // namespace
