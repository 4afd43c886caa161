/*
 * Connects the program to its restart coordinator and runs the online update through it. The
 * coordinator is made on first use and shared by RestartProgram and StartUpdaterProgram; both
 * start a companion program and then wait for its answer, in that order. RunSoftupdate gets its
 * outside actions as function pointers and passes what the update module downloaded on to the
 * restart.
 */
#include "mainframe/ProgramRestart.h"

#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "mainframe/UsageArchive.h"
#include "shell/AutoUpdateConfiguration.h"
#include "shell/ButtonTexts.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineCommands.h"
#include "shell/RequesterQuestions.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRestartProgram = "OrvexRestart";
constexpr const char* kDownloadFolder = "Updates";
constexpr const char* kUpdaterProgram = "ZqUpdater";
// Go on and install once the program has closed, or cancel the installation.
constexpr UINT kInstallAtCloseQuestion = 3417;
constexpr UINT kCancelInstallButton = 1506;
constexpr int kServicesBridgeMode = 2;

std::string ProgramFile()
{
    // The link names the running program file; if it cannot be read, the error is swallowed and
    // the path is empty.
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

bool RunProgramUpdateModule(std::vector<std::string>* downloaded)
{
    CPakoAutoUpdate update;
    if (!update.RunAutoUpdate())
        return false;
    *downloaded = update.GetResults();
    return true;
}

} // namespace

std::string UpdateDownloadFolder() { return GetUserConfigFilePath(kDownloadFolder, 0); }

CRestartCoordinator& GetRestartCoordinator()
{
    // Initialised once, on the first call. Callers have to share the one object, since its state
    // tells whether a restart is already under way.
    static const std::unique_ptr<CRestartCoordinator> coordinator = [] {
        const std::string program = ProgramFile();
        auto made = std::make_unique<CRestartCoordinator>((fs::path(program).parent_path() / kRestartProgram).string(),
                                                          program, UpdateDownloadFolder());
        made->SetGoOnWithoutFrameQuestion(
            [] { return AskFlexTwoButtonsId(kInstallAtCloseQuestion, IDS_OK, kCancelInstallButton) == 1; });
        return made;
    }();
    return *coordinator;
}

bool RestartProgram(const std::vector<std::string>& files, int fileFlags)
{
    CRestartCoordinator& coordinator = GetRestartCoordinator();
    // The restart program answers as soon as it runs.
    return coordinator.RestartWithFiles(files, fileFlags) && coordinator.OnRestartProgramReady();
}

bool StartUpdaterProgram()
{
    const fs::path updater = fs::path(ProgramFile()).parent_path() / kUpdaterProgram;
    std::error_code error;
    // Checked before the coordinator is touched: a failed start would leave it in START_FAILED,
    // from which it accepts no further restart.
    if (!fs::is_regular_file(updater, error)) {
        TracePrintf("There is no updater program %s\n", updater.c_str());
        return false;
    }
    CRestartCoordinator& coordinator = GetRestartCoordinator();
    return coordinator.StartInstead(updater.string()) && coordinator.OnRestartProgramReady();
}

SoftupdateSteps ProgramSoftupdateSteps() { return {RunProgramUpdateModule, RestartProgram, CreateAlbumBridge}; }

void RunSoftupdate(const std::string& configFolder, const SoftupdateSteps& steps)
{
    // The album component renews its services first; its bridge stays open
    // while the update runs.
    const std::unique_ptr<IAlbumBridge> album = steps.openAlbumBridge(kServicesBridgeMode);
    if (album)
        album->UpdateComponentNow();
    GetUsageCounterServices().CountUse("RunSoftupdate", "MODULES", 0, 1, 1);
    const fs::path archive = fs::path(configFolder) / "crm.dat";
    std::error_code error;
    // True only if this call unpacked the archive, so a crm.ini found without one is left alone at
    // the end.
    const bool unpacked = fs::exists(archive, error) && UnpackUsageArchive(archive.string(), configFolder);
    std::vector<std::string> downloaded;
    // The restart only hands the files over; they are installed after this process has ended, so
    // the clean-up below still runs.
    if (steps.runUpdateModule(&downloaded))
        steps.restart(downloaded, RESTART_INSTALL_AND_DELETE);
    if (unpacked)
        fs::remove(fs::path(configFolder) / "crm.ini", error);
}

void RunSoftupdate() { RunSoftupdate(GetUserConfigFilePath("", 0), ProgramSoftupdateSteps()); }
