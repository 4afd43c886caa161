// The online update around the update module: counted, the usage archive
// unpacked for the module and its counters file taken away afterwards, and
// what the module downloaded handed to a restart that installs and deletes
// each file; the program's own coordinator without its restart program.
#include "mainframe/ProgramRestart.h"

#include "tests/support/TestSupport.h"

#include "core/UsageCounterServices.h"
#include "shell/ExternalProgramLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct UpdateRun {
    bool moduleSucceeds = true;
    bool counterFileWhileRunning = false;
    std::vector<std::string> album; // what the album bridge was asked, in order
    fs::path config;
    std::vector<std::string> counted;
    std::vector<std::pair<std::vector<std::string>, int>> restarts;
};
UpdateRun g_run;

class RecordingAlbum final : public IAlbumBridge {
public:
    ~RecordingAlbum() override { g_run.album.push_back("closed"); }
    bool IsComponentLoaded() override { return true; }
    bool IsAcceptedMediaFile(const char*, int*) override { return false; }
    void ShowUnsupportedMediaMessage() override {}
    void AddFile(const char*, int, int) override {}
    void Run(uint32_t) override {}
    void UpdateComponentNow() override { g_run.album.push_back("updated"); }
};

SoftupdateSteps StandInSteps()
{
    return {[](std::vector<std::string>* downloaded) {
                g_run.counterFileWhileRunning = fs::exists(g_run.config / "crm.ini");
                g_run.album.push_back("module");
                *downloaded = {"/dl/a", "/dl/b"};
                return g_run.moduleSucceeds;
            },
            [](const std::vector<std::string>& files, int flags) {
                g_run.restarts.emplace_back(files, flags);
                return true;
            },
            [](int mode) -> std::unique_ptr<IAlbumBridge> {
                g_run.album.push_back("mode " + std::to_string(mode));
                return std::make_unique<RecordingAlbum>();
            }};
}

class ProgramRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_run = {};
        g_run.config = dir.Path() / "user";
        fs::create_directories(g_run.config);
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            g_run.counted.push_back(std::string(group) + "/" + name);
        };
    }
    void TearDown() override { GetUsageCounterServices().CountUse = nullptr; }
    void WriteArchive()
    {
        const auto made = tev::test::RunCommand({"python3", "-c",
                                                 "import sys, zipfile\n"
                                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                 "    z.writestr('crm.ini', '[CRM]')\n"
                                                 "    z.writestr('../x', 'outside')\n",
                                                 (g_run.config / "crm.dat").string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    tev::test::TempDir dir;
};

} // namespace

TEST_F(ProgramRestart, TheUpdateUnpacksTheCountersForTheModuleAndRestartsWithWhatItDownloaded)
{
    WriteArchive();
    RunSoftupdate(g_run.config.string(), StandInSteps());
    EXPECT_EQ(g_run.counted, std::vector<std::string>{"MODULES/RunSoftupdate"});
    EXPECT_TRUE(g_run.counterFileWhileRunning) << "the module finds the unpacked counters";
    EXPECT_FALSE(fs::exists(g_run.config / "crm.ini")) << "and they go afterwards";
    EXPECT_FALSE(fs::exists(dir.Path() / "x"));
    const std::vector<std::pair<std::vector<std::string>, int>> restarted{
        {{"/dl/a", "/dl/b"}, RESTART_INSTALL_AND_DELETE}};
    EXPECT_EQ(g_run.restarts, restarted);
    // The album component is renewed first, its bridge held until the end.
    EXPECT_EQ(g_run.album, (std::vector<std::string>{"mode 2", "updated", "module", "closed"}));

    // A module that fails restarts nothing; without an archive a counters
    // file of the folder is not the update's to take.
    g_run.restarts.clear();
    g_run.moduleSucceeds = false;
    fs::remove(g_run.config / "crm.dat");
    tev::test::WriteFileText(g_run.config / "crm.ini", "[CRM]");
    RunSoftupdate(g_run.config.string(), StandInSteps());
    EXPECT_TRUE(g_run.restarts.empty());
    EXPECT_TRUE(fs::exists(g_run.config / "crm.ini"));
}

TEST_F(ProgramRestart, WithoutTheRestartProgramBesideItTheProgramKeepsRunning)
{
    // The test program's folder holds no restart program.
    EXPECT_FALSE(RestartProgram({}, 0));
    EXPECT_EQ(GetRestartCoordinator().GetState(), CRestartCoordinator::START_FAILED);
    EXPECT_FALSE(RestartProgram({}, 0)) << "a failed start ends the coordinator's use";
}
