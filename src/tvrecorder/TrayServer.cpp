/*
 * Prepares the ini that the tray server reads and launches that program with a command argument.
 * Every launch goes through one helper, which looks the program up again each time, so nothing is
 * cached between calls. Launching doesn't write the ini; a caller that needs current values there
 * must write it first.
 */
#include "tvrecorder/TrayServer.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/ProgramVersion.h"
#include "core/Security.h"
#include "core/SpecialFolders.h"
#include "platform/profile/Profile.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/ExtRecCtrl.h"

#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTrayServerIni = "TrayServer/TrayServer.ini";
constexpr const char* kTrayServerProgram = "TrayServer";
constexpr const char* kTraySection = "Common";

bool RunTrayServer(const char* argument)
{
    std::string program;
    if (!FindTrayServerExe(&program))
        return false;
    // The first element is the program itself. A null argument adds nothing, so a plain start
    // passes a list of one, while closing passes the program and "/close".
    std::vector<std::string> args{program};
    if (argument)
        args.emplace_back(argument);
    return SpawnProgram(args);
}

// The file made the user's alone before anything is written into it.
bool KeepPrivate(const std::string& path)
{
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link. Without
    // O_TRUNC, existing contents stay.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The mode given to open applies only to a newly created file; a file already there with 0644
    // is narrowed to 0600 here.
    const bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

} // namespace

std::string TrayServerIniPath()
{
    CConfigurationManager* manager = GetConfigurationManager();
    return manager ? manager->GetUserConfigFilePath(kTrayServerIni, CONFIG_PATH_ONLY) : std::string();
}

int WriteTrayServerIni()
{
    const std::string ini = TrayServerIniPath();
    if (ini.empty())
        return 0;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path(), error);
    // Also catches a folder that couldn't be created, since the error above isn't examined: the
    // open then fails.
    if (!KeepPrivate(ini))
        return 0;
    CExtRecCtrl* list = GetScheduledRecordings();
    const struct_ExtendedRecordList* first = list ? list->GetFirstEntry() : nullptr;
    std::string program, events, user;
    if (first) {
        program = GetProgramFilePath();
        events = list->RecEventFile();
        CConfigurationManager* manager = GetConfigurationManager();
        user = manager && manager->IsUserProfilesEnabled() ? GetCurrentUserSidString() : std::string("Shared");
    }
    // With no scheduled recording the strings are empty, not null, so the keys remain with empty
    // values instead of being removed.
    WritePrivateProfileString(kTraySection, "ProgramExe", program.c_str(), ini.c_str());
    WritePrivateProfileString(kTraySection, "EventLogPath", events.c_str(), ini.c_str());
    WritePrivateProfileString(kTraySection, "UserID", user.c_str(), ini.c_str());
    chmod(ini.c_str(), 0600);
    return 1;
}

bool FindTrayServerExe(std::string* path)
{
    const std::string program = ProgramFilePath(kTrayServerProgram);
    std::error_code error;
    // The error_code overload returns false for a missing file instead of throwing.
    if (program.empty() || program.front() != '/' || !std::filesystem::is_regular_file(program, error) ||
        access(program.c_str(), X_OK) != 0)
        return false;
    // A null pointer asks only whether the program exists; on failure the caller's string is left
    // untouched.
    if (path)
        *path = program;
    return true;
}

bool StartTrayServer() { return RunTrayServer(nullptr); }
bool CloseTrayServer() { return RunTrayServer("/close"); }
bool RegisterTrayServer() { return RunTrayServer("/register"); }
bool UnregisterTrayServer() { return RunTrayServer("/unregister"); }
