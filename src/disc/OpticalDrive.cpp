/*
 * Hands a finished disc image to xorriso for the drive the installation names and waits until that
 * program ends. The burn passes three gates in order: a drive is named, it is a block device open
 * to writing, and the child process exits with code 0. No named drive is a quiet result, while the
 * other two refusals are logged and shown to the user.
 */
#include "disc/OpticalDrive.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/ProgramLaunch.h"

#include <cstdio>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr DWORD kDriveSettings = 0xC0006; // the program ini as installation file
constexpr UINT kDriveUnusableText = 8483, kDriveFailedText = 8484;

void TellAboutDrive(UINT text, const std::string& device)
{
    char message[1024];
    std::snprintf(message, sizeof message, LoadResString(text), device.c_str());
    ShowMessage(message);
}

} // namespace

std::string ChosenBurnDrive() { return ReadInstallationString(kDriveSettings, "DiscMaker", "BurnDevice", ""); }

bool IsUsableBurnDrive(const std::string& device)
{
    struct stat about {};
    return !device.empty() && ::stat(device.c_str(), &about) == 0 && S_ISBLK(about.st_mode) &&
           ::access(device.c_str(), W_OK) == 0;
}

DriveBurn BurnImageToDrive(const std::string& image)
{
    const std::string device = ChosenBurnDrive();
    if (device.empty())
        return DriveBurn::NoDrive;
    if (!IsUsableBurnDrive(device)) {
        LogPrintfAlways("disc burn: %s is no drive to write", device.c_str());
        TellAboutDrive(kDriveUnusableText, device);
        return DriveBurn::Unusable;
    }
    // Written at once and whole, then the tray opens; every path is an
    // argument of its own.
    const pid_t pid = StartProgramProcess(
        {"xorriso", "-as", "cdrecord", "-v", "dev=" + device, "-dao", "-eject", image}, nullptr);
    int status = 0;
    // The order matters: waitpid runs only for a process that started, and the status is read only
    // once that process was reaped. A child ended by a signal counts as failed.
    const bool written = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!written) {
        LogPrintfAlways("disc burn: %s did not take %s", device.c_str(), image.c_str());
        TellAboutDrive(kDriveFailedText, device);
        return DriveBurn::Failed;
    }
    LogPrintfAlways("disc burnt in %s", device.c_str());
    return DriveBurn::Written;
}
