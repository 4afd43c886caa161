// The automatic update's configuration: the module found only beside the
// program file, what it is told, its log by level and its error messages.
#include "TestSupport.h"
#include "tests/support/ConfigTestFixture.h"
#include "core/HeadlessUiSink.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "shell/AutoUpdateConfiguration.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

struct AutoUpdateTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        program = Root("prog/tev4");
    }
    void LogLevel(int level)
    {
        fs::create_directories(fs::path(ConfigFile("x")).parent_path());
        const std::string ini = ConfigFile("ZqAutoUpdate.ini");
        fs::create_directories(fs::path(ini).parent_path());
        WriteFileText(ini, "[Log]\nLogLevel=" + std::to_string(level) + "\n");
    }
    static std::string ConfigFile(const char* name) { return GetUserConfigFilePath(name, 0); }
    void InstallModule()
    {
        fs::copy_file(tev::test::BinaryDir() + "/tests/shell/update_module/ZqAutoUpdate.so",
                      Root("prog/ZqAutoUpdate.so"));
    }

    std::string program;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

} // namespace

TEST_F(AutoUpdateTest, MissingModuleIsReportedAndTheRunFails)
{
    CAUConfigurationBase configuration(program);
    EXPECT_FALSE(configuration.RunAutoUpdate());
    EXPECT_EQ(configuration.IsStarted(), 0);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not locate ZqAutoUpdate.dll");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_FALSE(fs::exists(ConfigFile("ZqAutoUpdate.log"))) << "no log at level 0";
}

TEST_F(AutoUpdateTest, ModuleBesideTheProgramRunsWithTheConfiguration)
{
    InstallModule();
    LogLevel(2);
    std::strcpy(SaveSampleBase.ProgName, "Cinavo 4");
    {
        CPakoAutoUpdate configuration(program);
        EXPECT_TRUE(configuration.RunAutoUpdate());
        EXPECT_EQ(configuration.IsStarted(), 1);
        EXPECT_EQ(configuration.GetResults(),
                  (std::vector<std::string>{"application Cinavo 4", kVersionCheckUrl, ConfigFile("crm.dat")}));
        EXPECT_EQ(configuration.GetInstallCfgPath(), Root("prog/Install.cfg"));
    }
    SaveSampleBase.ProgName[0] = 0;
    const std::string log = ReadFileText(ConfigFile("ZqAutoUpdate.log"));
    EXPECT_NE(log.find("\tLog 2 \n\t[module]\n\tlevel 2 line\n\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("level 3 line"), std::string::npos) << log;
}

TEST_F(AutoUpdateTest, ErrorsAreLoggedWhateverTheLevelAndShownWithTheirIcon)
{
    LogLevel(1);
    WriteFileText(ConfigFile("ZqAutoUpdate.log"), "old run\n");
    {
        CAUConfigurationBase configuration(program);
        configuration.Error("download", "100% done, no %s here", -1);
        configuration.Error("install", "failed", 5);
        configuration.Log("detail", "too fine", 2);
    }
    const std::string log = ReadFileText(ConfigFile("ZqAutoUpdate.log"));
    EXPECT_EQ(log.find("old run"), std::string::npos) << "each configuration starts a new log";
    EXPECT_NE(log.find("Error [download]\n\t100% done, no %s here\n\t{-1}\n\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error [install]\n\tfailed\n\t{5}\n\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("too fine"), std::string::npos);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "100% done, no %s here");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, UINT(MB_ICONERROR));
}
