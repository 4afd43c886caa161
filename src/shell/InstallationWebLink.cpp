#include "shell/InstallationWebLink.h"

#include "core/InstallationFiles.h"
#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramSettings.h"

#include <filesystem>
#include <string>

namespace {

constexpr const char* kNotFound = "notfound";

// A page file of the program's own configuration folders: it is opened as
// the file it is, never handed over as a command.
bool OpenPageFile(const std::string& path)
{
    std::error_code error;
    if (path.empty() || path[0] != '/' || !std::filesystem::is_regular_file(path, error))
        return false;
    return SpawnProgram({"xdg-open", path});
}

// The user's copy of the page when there is one, else the shared one.
std::string ConfigPageFile(const std::string& page)
{
    std::error_code error;
    const std::string own = GetUserConfigFilePath(page.c_str(), 0);
    return std::filesystem::exists(own, error) ? own : GetSharedConfigFilePath(page.c_str(), 0);
}

} // namespace

int OpenInstallationWebLink(const char* key, UINT messageId)
{
    if (!key)
        return 0;
    char value[2048] = {};
    ReadInstallationStringBuf(value, sizeof value, SETTINGS_INSTALLATION_KIND, "Web", key, kNotFound);
    const std::string page = value;
    if (page.empty() || page == kNotFound)
        return 0;
    bool opened = false;
    if (AfxGetMainWnd())
        opened = IsWebAddress(page.c_str()) ? OpenWebAddress(page.c_str()) : OpenPageFile(ConfigPageFile(page));
    if (opened)
        return kPageOpened;
    if (messageId == 0)
        return 0;
    ShowMessageId(messageId, MB_OK);
    return IDOK;
}
