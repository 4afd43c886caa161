#include "mainframe/ProgramRestart.h"

#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "mainframe/UsageArchive.h"
#include "shell/AutoUpdateConfiguration.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRestartProgram = "OrvexRestart";
constexpr const char* kDownloadFolder = "Updates";

std::string ProgramFile()
{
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
    static const std::string program = ProgramFile();
    static CRestartCoordinator coordinator((fs::path(program).parent_path() / kRestartProgram).string(), program,
                                           UpdateDownloadFolder());
    return coordinator;
}

bool RestartProgram(const std::vector<std::string>& files, int fileFlags)
{
    CRestartCoordinator& coordinator = GetRestartCoordinator();
    // The restart program answers as soon as it runs.
    return coordinator.RestartWithFiles(files, fileFlags) && coordinator.OnRestartProgramReady();
}

SoftupdateSteps ProgramSoftupdateSteps() { return {RunProgramUpdateModule, RestartProgram}; }

void RunSoftupdate(const std::string& configFolder, const SoftupdateSteps& steps)
{
    GetUsageCounterServices().CountUse("RunSoftupdate", "MODULES", 0, 1, 1);
    const fs::path archive = fs::path(configFolder) / "crm.dat";
    std::error_code error;
    const bool unpacked = fs::exists(archive, error) && UnpackUsageArchive(archive.string(), configFolder);
    std::vector<std::string> downloaded;
    if (steps.runUpdateModule(&downloaded))
        steps.restart(downloaded, RESTART_INSTALL_AND_DELETE);
    if (unpacked)
        fs::remove(fs::path(configFolder) / "crm.ini", error);
}

void RunSoftupdate() { RunSoftupdate(GetUserConfigFilePath("", 0), ProgramSoftupdateSteps()); }
