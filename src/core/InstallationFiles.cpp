#include "core/InstallationFiles.h"

#include "core/CompanyName.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "platform/profile/Profile.h"
#include "platform/shell/Shell.h"
#include "platform/win32/MachineRoot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD Files(DWORD kind) { return kind & 3; }
constexpr bool UsesProgramIni(DWORD kind) { return (kind & 0xC) == 4; }
constexpr DWORD Component(DWORD kind) { return (kind >> 16) & 0xFF; }

// A common shell folder; where the machine has not made it yet, the place
// where it belongs (so nothing ends up at the file-system root).
std::string CommonFolder(int type, int csidl)
{
    char buffer[MAX_PATH] = {};
    GetSpecialWindowsFolder(buffer, type);
    if (buffer[0])
        return buffer;
    return MachineRootFolder() + (csidl == CSIDL_COMMON_APPDATA ? "/shared" : "/common-files");
}

std::string ReadProfile(const std::string& file, const char* section, const char* key, const std::string& value)
{
    char buffer[4096] = {};
    GetPrivateProfileString(section, key, value.c_str(), buffer, sizeof buffer, file.c_str());
    return buffer;
}

std::string ReadInstallationFile(DWORD kind, const std::string& file, const char* section, const char* key,
                                 const std::string& value)
{
    if (UsesProgramIni(kind)) {
        CProgramIniAccess* app = GetProgramIniAccess();
        if (!app)
            return value;
        char buffer[4096] = {};
        app->ReadIniText(section, key, value.c_str(), buffer, sizeof buffer);
        return buffer;
    }
    return ReadProfile(file, section, key, value);
}

// The skin's device ini below the program folder, spelt as on disk. Every
// layout key read at start-up asks for it; a path found is kept while it
// is there.
std::string SurfaceIniPath()
{
    static std::mutex lock;
    static std::string keptFolder, keptPath;
    const std::string folder = CurrentProgramFolder();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (folder == keptFolder && PathExists(keptPath))
            return keptPath;
    }
    std::string path = FindPathIgnoringCase(folder, "bitmaps/default/surface.ini");
    if (PathExists(path)) {
        std::lock_guard<std::mutex> hold(lock);
        keptFolder = folder;
        keptPath = path;
    }
    return path;
}

} // namespace

std::string GetEpgDataFolder(DWORD kind)
{
    CConfigurationManager* manager = GetConfigurationManager();
    switch (Component(kind)) {
    case 0x0B:
        return WithTrailingSlash(CommonFolder(FOLDER_COMMON_APPDATA, CSIDL_COMMON_APPDATA)) + kCompanyFolder +
               "/Common/EPG/";
    case 0x0E:
    case 0x30: return manager ? manager->GetUserConfigFilePath("MediaCenter\\", CONFIG_CREATE_FOLDER) : std::string();
    case 0x0F: return WithTrailingSlash(FindPathIgnoringCase(CurrentProgramFolder(), "Bitmaps/Default/SatFiles"));
    case 0x10: {
        char folder[MAX_PATH] = {};
        GetProgramFolderPath(folder, "EPG", nullptr, false);
        return folder;
    }
    case 0x20:
        return WithTrailingSlash(CommonFolder(FOLDER_COMMON_FILES, CSIDL_PROGRAM_FILES_COMMON)) + kCompanyName +
               " Shared/EPG/";
    case 0x50:
        return WithTrailingSlash(CommonFolder(FOLDER_COMMON_FILES, CSIDL_PROGRAM_FILES_COMMON)) + kCompanyName +
               " Shared";
    default: return CurrentProgramFolder();
    }
}

std::string GetInstallationIniPath(DWORD kind)
{
    if (Files(kind) == 1)
        return {};
    if (UsesProgramIni(kind)) {
        CProgramIniAccess* app = GetProgramIniAccess();
        return app ? app->GetProgramIniPath() : std::string();
    }
    CConfigurationManager* manager = GetConfigurationManager();
    switch (Component(kind)) {
    case 0x0B: {
        std::string folder = GetEpgDataFolder(kind);
        std::string path = folder + "installation.ini";
        if (manager) {
            manager->CreateSharedFolder(folder.c_str());
            if (!PathExists(path))
                manager->CreateSharedFile(path.c_str());
        }
        return path;
    }
    case 0x0E: return GetEpgDataFolder(kind) + "devicemanager.dat";
    default: return GetSharedConfigFilePath("installation.ini", 3);
    }
}

std::string GetDeviceIniPath(DWORD kind)
{
    switch (Component(kind)) {
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 0x60: {
        CConfigurationManager* manager = GetConfigurationManager();
        return manager ? manager->GetInstallCfgPath() : std::string();
    }
    case 0x20: return GetEpgDataFolder(kind) + "channelidentify.ini";
    default: return SurfaceIniPath();
    }
}

InstallationSources InstallationSourcesOf(DWORD kind)
{
    return InstallationSources{kind, GetInstallationIniPath(kind), GetDeviceIniPath(kind)};
}

std::string ReadInstallationString(DWORD kind, const char* section, const char* key, const char* defaultText)
{
    return ReadInstallationString(InstallationSourcesOf(kind), section, key, defaultText);
}

std::string ReadInstallationString(const InstallationSources& from, const char* section, const char* key,
                                   const char* defaultText)
{
    const DWORD kind = from.kind;
    std::string value = defaultText ? defaultText : "";
    if (!from.setup.empty() && (Files(kind) == 1 || Files(kind) == 3))
        value = ReadProfile(from.setup, section, key, value);
    if (!from.installation.empty() && (Files(kind) & 2))
        value = ReadInstallationFile(kind, from.installation, section, key, value);
    if (value.size() > 4095)
        value.resize(4095);
    return value;
}

int ReadInstallationInt(DWORD kind, const char* section, const char* key, int defaultValue)
{
    std::string text = ReadInstallationString(kind, section, key, "default");
    if (text == "default")
        return defaultValue;
    return std::atoi(text.c_str());
}

int ReadInstallationStringBuf(char* buffer, int size, DWORD kind, const char* section, const char* key,
                              const char* defaultText)
{
    if (!buffer || size <= 0)
        return 0;
    std::string value = ReadInstallationString(kind, section, key, defaultText);
    size_t n = std::min(value.size(), size_t(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return int(n);
}

bool WriteInstallationString(DWORD kind, const char* section, const char* key, const char* value)
{
    if (Files(kind) != 2 && Files(kind) != 3)
        return false;
    std::string installation = GetInstallationIniPath(kind);
    if (installation.empty())
        return false;
    if (UsesProgramIni(kind)) {
        CProgramIniAccess* app = GetProgramIniAccess();
        return app && app->WriteIniText(section, key, value);
    }
    return WritePrivateProfileString(section, key, value, installation.c_str()) != 0;
}

bool ReadInstallationBinary(DWORD kind, const char* section, const char* key, void* buffer, DWORD* size)
{
    if (!size || (Files(kind) & 2) == 0)
        return false;
    std::string installation = GetInstallationIniPath(kind);
    if (installation.empty())
        return false;
    std::string text = ReadInstallationFile(kind, installation, section, key, "");
    if (text.empty() || text.size() % 2)
        return false;
    DWORD count = DWORD(text.size() / 2);
    if (buffer) {
        BYTE* out = static_cast<BYTE*>(buffer);
        for (DWORD i = 0; i < count && i < *size; ++i) {
            char pair[3] = {text[i * 2], text[i * 2 + 1], 0};
            out[i] = BYTE(std::strtoul(pair, nullptr, 16));
        }
    } else {
        *size = count;
    }
    return true;
}

bool WriteInstallationBinary(DWORD kind, const char* section, const char* key, const void* data, DWORD length)
{
    if (!data && length)
        return false;
    std::string text;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    for (DWORD i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return WriteInstallationString(kind, section, key, text.c_str());
}

bool IsTrustedSettingsFile(const std::string& path)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_uid != 0 && st.st_uid != getuid())
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ReadInstallationProgramPath(DWORD kind, const char* section, const char* key, const char* defaultPath)
{
    std::string value = defaultPath ? defaultPath : "";
    std::string setup = GetDeviceIniPath(kind);
    std::string installation = GetInstallationIniPath(kind);
    auto takeFrom = [&](const std::string& file) {
        if (!IsTrustedSettingsFile(file))
            return;
        std::string read = ReadProfile(file, section, key, "");
        struct stat st {};
        if (!read.empty() && read[0] == '/' && stat(read.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(read.c_str(), X_OK) == 0)
            value = read;
    };
    if (!setup.empty() && (Files(kind) == 1 || Files(kind) == 3))
        takeFrom(setup);
    if (!installation.empty() && (Files(kind) & 2))
        takeFrom(installation);
    return value;
}

bool StartInstalledProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty() || program[0] != '/')
        return false;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return SpawnProgram(argv);
}
