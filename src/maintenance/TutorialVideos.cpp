#include "maintenance/TutorialVideos.h"

#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/ProgramLaunch.h"
#include "core/RegistryText.h"
#include "core/SpecialFolders.h"
#include "mainframe/MediaPreview.h"
#include "platform/mmio/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kVideoSettings = 0x8000b;
constexpr DWORD kLinkSettings = 0x3000b;

std::string ProgramFolder()
{
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, nullptr, nullptr, false);
    return folder;
}

// A drive letter, or an absolute path of this system.
bool HasDrive(const std::string& name) { return (name.size() >= 2 && name[1] == ':') || name[0] == '/'; }

bool IsRunnableProgram(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

bool GetTutorialVideoName(int number, std::string* name)
{
    char key[32];
    std::snprintf(key, sizeof key, "TutorialVideo_%d", number);
    char value[MAX_PATH] = {};
    ReadInstallationStringBuf(value, sizeof value, kVideoSettings, "WEB", key, "");
    if (name)
        *name = value;
    return value[0] != '\0';
}

bool FindOnCdromDrive(std::string& path)
{
    if (path.empty())
        return false;
    for (int drive = 2; drive <= 25; ++drive) {
        if (!IsCdromDriveIndex(drive))
            continue;
        std::string candidate = path;
        candidate[0] = static_cast<char>('A' + drive);
        if (FileExists(ToNativePath(candidate.c_str()).c_str())) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool FindTutorialVideo(std::string* path, int number)
{
    std::string name;
    if (!GetTutorialVideoName(number, &name))
        return false;
    const std::string beside = HasDrive(name) ? name : ProgramFolder() + name;
    if (FileExists(ToNativePath(beside.c_str()).c_str())) {
        if (path)
            *path = ToNativePath(beside.c_str());
        return true;
    }
    std::string onDisc = "C:\\" + name; // a doubled separator names the same file here
    if (!FindOnCdromDrive(onDisc))
        return false;
    if (path)
        *path = ToNativePath(onDisc.c_str());
    return true;
}

bool GetCommercialVideoPath(std::string* path, int number)
{
    char key[32];
    std::snprintf(key, sizeof key, "Commercial_%d", number);
    const std::string value = ReadInstallationString(kVideoSettings, "WEB", key, "");
    if (value.empty())
        return false;
    const std::string file = ToNativePath((ProgramFolder() + value).c_str());
    const bool found = FileExists(file.c_str());
    if (path)
        *path = found ? file : std::string();
    return found;
}

bool HasCreationLogo() { return !ReadInstallationString(kLinkSettings, "Web", "CreationLogo", "").empty(); }

std::vector<std::string> SplitPlayCommand(const std::string& command, const std::string& path)
{
    std::string text = Trimmed(command);
    if (const size_t close = text.find("/close"); close != std::string::npos)
        text.erase(close, 7); // the option and the blank after it; erase stops at the end
    const size_t option = text.find(" /");
    if (option == std::string::npos)
        return {};
    // The text is trimmed: both parts hold something.
    const std::string program = Trimmed(text.substr(0, option));
    const std::string parameters = Trimmed(text.substr(option));
    std::vector<std::string> arguments{program};
    std::istringstream words(parameters);
    for (std::string word; words >> word;)
        arguments.push_back(word == "%L" || word == "\"%L\"" ? path : word);
    return arguments;
}

bool PlayVideoFile(std::string path, bool searchCdrom)
{
    if (searchCdrom && !FindOnCdromDrive(path))
        return false;
    const std::string file = ToNativePath(path.c_str());
    std::string command;
    if (ReadRegistryText(HKEY_CLASSES_ROOT, "avifile\\Shell\\Play\\Command", nullptr, 511, command) != ERROR_SUCCESS ||
        command.empty()) {
        // No registered player: the program's own monitor plays it.
        LogPrintfAlways("PlayVideoFile: INFO %s plays in the video monitor", file.c_str());
        PlayWave(file.c_str());
        return true;
    }
    const std::vector<std::string> arguments = SplitPlayCommand(command, file);
    if (!arguments.empty() && IsRunnableProgram(arguments.front()))
        (void)SpawnProgram(arguments);
    return true;
}
