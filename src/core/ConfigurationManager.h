// Where the program keeps its content, its shared configuration, common
// data and each user's data and configuration (the five root folders), the
// shared and per-user program ini files, and the per-user profile mode.
//
// On this system the shell folders are the XDG ones (platform/shell): the
// common application data folder lies below $TEV4_MACHINE_ROOT, the user's
// application data is $XDG_CONFIG_HOME and his documents the XDG documents
// folder. Shared folders and files are created 0755/0644, or group-writable
// for the group named by Install.cfg [install] SharedGroup; never
// world-writable.
#pragma once

#include "platform/win32/Sync.h"
#include "platform/win32/Types.h"

#include <string>
#include <vector>

class CZQIniFile;
struct SECURITY_ATTRIBUTES;

// Profile state word.
constexpr DWORD PROFILE_STATE_LOADED = 0x1;
constexpr DWORD PROFILE_STATE_MULTI_USER = 0x2;
constexpr DWORD PROFILE_STATE_FIXED = 0x4;
constexpr DWORD PROFILE_STATE_PER_USER = 0x8;

// Preparation modes of the file-path operations.
constexpr int CONFIG_PATH_ONLY = 0;
constexpr int CONFIG_CREATE_FOLDER = 1;
constexpr int CONFIG_CREATE_FILE = 2;          // copy the default, else create empty
constexpr int CONFIG_COPY_DEFAULT_OR_HOOK = 3; // copy the default, else call OnDefaultFileMissing
constexpr int CONFIG_COPY_DEFAULT = 4;         // copy the default only

class CConfigurationManager {
public:
    // The program file decides the program folder (Install.cfg, the
    // defaults); null: the running program.
    explicit CConfigurationManager(const char* programFile = nullptr);
    virtual ~CConfigurationManager();
    CConfigurationManager(const CConfigurationManager&) = delete;
    CConfigurationManager& operator=(const CConfigurationManager&) = delete;

    virtual void Reset();
    virtual bool IsUserProfilesEnabled();
    virtual int SetUserProfilesEnabled(bool wanted);
    virtual bool IsUserProfilesSettingFixed();
    virtual bool IsMultiUserSystem();
    virtual void CheckLogonUsers();
    virtual std::string GetContentPath();
    virtual std::string GetContentFilePath(const char* name, int mode);
    virtual std::string GetSharedConfigPath();
    virtual std::string GetSharedConfigFilePath(const char* name, int mode);
    virtual std::string GetSharedIniPath();
    virtual std::string GetCommonDataPath();
    virtual std::string GetCommonDataFilePath(const char* name, int mode);
    virtual CZQIniFile* GetSharedIniFile();
    virtual CZQIniFile* OpenSharedIniFile(const char* fileName);
    virtual void CreateSharedFolder(const char* path);
    virtual void CreateSharedFile(const char* path);
    virtual std::string GetUserDataPath();
    virtual std::string GetUserDataFilePath(const char* name, int mode);
    virtual std::string GetUserConfigPath();
    virtual std::string GetUserConfigFilePath(const char* name, int mode);
    virtual std::string GetUserIniPath();
    virtual CZQIniFile* GetUserIniFile();
    virtual CZQIniFile* OpenUserIniFile(const char* fileName);
    virtual void CreateUserFolder(const char* path);
    // Whether a folder a setting names may be made: only below the user's
    // home and the program's own folders, so that no ini makes them
    // anywhere else.
    bool MayCreateFolder(const std::string& path);
    virtual ULONGLONG GetUserDirectoriesSize();
    virtual bool RemoveUserDirectories(bool deleteFolders);
    virtual bool RemoveAllUserData();
    virtual void OnDefaultFileMissing(const char* fileName);
    virtual void OnFolderError(const char* path, DWORD error);
    virtual bool ShouldCopyProfiles(bool newMode);

    // Visible logon accounts: normal accounts (uid in the login range, a
    // login shell, not expired, not hidden by the SpecialAccounts list).
    // Only counts are traced, never names.
    int CountLogonUsers();
    bool IsPortableMode() const { return PortableMode; }
    std::string GetProgName();
    std::string GetDefaultDataDirName();
    std::string GetProgramFolder() const; // with a trailing '/'
    std::string GetInstallCfgPath();

protected:
    bool EnsureFolder(const char* path, bool quiet, SECURITY_ATTRIBUTES* attributes, bool checkOnly);
    void PrepareConfigPath(const std::string& fullPath, const char* relativeName, int mode, bool shared);
    bool CopyDefaultFile(const std::string& path, const char* relativeName, SECURITY_ATTRIBUTES* attributes);
    DWORD GetProfileState();
    void SaveProfileState(bool flush);
    void RunPendingProfileCopy();
    std::string ComputeUserConfigPath(bool perUser);
    std::string ReadInstallCfg(const char* section, const char* key, const char* defaultText);
    // A folder named by an ini entry is taken only when it is absolute, has
    // no "." or ".." parts, lies strictly below one of the roots and no part
    // of it below that root is a symbolic link.
    bool IsAcceptedFolder(const std::string& folder, const std::vector<std::string>& roots) const;
    std::vector<std::string> CurrentUserRoots();
    std::vector<std::string> UserDirectoryRoots(const char* userName);
    std::string LastResortRoot() const;
    std::string CompanyBase() const;
    void EnsureSharedRoot(const std::string& folder, bool quiet);
    std::string DataFolderBelow(int first, int second, bool create, const std::string& userName,
                                const std::string& dataDir) const;

    CRITICAL_SECTION Lock;
    bool PortableMode = false;
    DWORD ProfileState = 0;
    bool ProfilesWanted = false;
    bool ProfileCopyDone = false;
    std::string ContentFolder;
    std::string SharedConfigFolder;
    std::string SharedIniPath;
    std::string CommonDataFolder;
    std::string UserDataFolder;
    std::string UserConfigFolder;
    std::string UserIniPath;
    std::string InstallCfgPath;
    CZQIniFile* SharedIni = nullptr;
    CZQIniFile* UserIni = nullptr;

private:
    std::string m_programFile;
    std::string m_programFolder;
};

// Implemented by the application object, which owns the manager.
class CConfigManFactory {
public:
    virtual ~CConfigManFactory() = default;
    virtual CConfigurationManager* GetConfigurationManager() = 0;
};

// The application registers itself as the factory; without one a fallback
// manager is made on first use and deleted at exit.
void SetConfigManFactory(CConfigManFactory* factory);
CConfigurationManager* GetConfigurationManager();
// The folder of the program file of the manager in use, with a trailing '/';
// empty when there is none.
std::string CurrentProgramFolder();
