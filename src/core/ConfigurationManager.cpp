/*
 * Works out where the program keeps its content, configuration and data, makes those folders on
 * first use and caches their paths together with the shared and the user ini file. Install.cfg,
 * folders beside the program and the shell folders are the sources of the choice. The getters call
 * one another while holding the recursive Lock: user paths need the profile state, which is read
 * from the shared ini file, which needs the shared folder. Reset drops the cached values, so the
 * next getter computes them again. Folders listed in ini files are checked against known roots
 * before they are used, copied or deleted.
 */
#include "core/ConfigurationManager.h"

#include "core/CompanyName.h"
#include "core/File.h"
#include "core/FolderTree.h"
#include "core/IniFile.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/Security.h"
#include "core/SystemQueries.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/win32/MachineRoot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <shadow.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kCsidlCommonDocuments = 0x002E; // all users' documents
const char* const kPortableDataFolder = "Vu Dezor Eduzu/";

// Leading separators are dropped so that a name such as "\sub\a.ini" is appended below the root. A
// null name gives the root itself.
std::string PathBelow(const std::string& root, const char* name)
{
    std::string n = ForwardSlashes(name ? name : "");
    while (!n.empty() && n.front() == '/')
        n.erase(0, 1);
    return WithTrailingSlash(root) + n;
}

// A shell folder (no trailing separator), or empty when the shell has none.
std::string ShellFolder(int csidl, bool create = false)
{
    char buffer[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPath(nullptr, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT,
                                 buffer);
    // S_FALSE means that the shell knows the folder but it does not exist. That is good enough
    // when the caller did not ask for it to be created.
    if (hr != S_OK && !(hr == S_FALSE && !create && buffer[0]))
        return {};
    return buffer;
}

// The folder a shell folder number stands for, whether or not it exists yet.
std::string ShellFolderLocation(int csidl)
{
    char buffer[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    // An absent folder does not count here; the second attempt creates it.
    if (hr == S_OK)
        return buffer;
    return ShellFolder(csidl, true);
}

// "/a/b/../c/" -> components; false for relative paths and "." or "..".
bool Components(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    std::string p = ForwardSlashes(path);
    if (p.empty() || p.front() != '/')
        return false;
    // Repeated and trailing slashes give empty parts, which are dropped: "/a//b/" becomes a, b.
    // "/" alone succeeds with an empty list. Dot parts are refused rather than resolved, because
    // callers compare the parts one by one and "/a/b/../c" would otherwise count as lying below
    // "/a/b".
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string part = p.substr(i, j - i);
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            parts.push_back(part);
        i = j + 1;
    }
    return true;
}

void RootsSharedAccess(CSecurityAttributes& sa)
{
    // Local users, full access, inherited by files and sub-folders; the
    // security layer turns this into read access for other users and write
    // access only for the shared group.
    sa.AddAccess(SID_LOCAL, GENERIC_ALL, SET_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

// The factory is set from outside and never deleted here. The fallback manager is made on demand
// by GetConfigurationManager and belongs to this code.
std::atomic<CConfigManFactory*> g_factory{nullptr};
std::atomic<CConfigurationManager*> g_fallback{nullptr};

// The pointer is taken out before the delete, so no later reader finds the deleted manager in it.
void DeleteFallbackManager() { delete g_fallback.exchange(nullptr); }

} // namespace

// Common application data comes first and gets just the company folder; the common documents
// folder also gets "Configuration". LastResortRoot already holds both names, so nothing is added
// to it.
std::string CConfigurationManager::CompanyBase() const
{
    std::string base = ShellFolder(CSIDL_COMMON_APPDATA);
    if (!base.empty())
        return WithTrailingSlash(base) + kCompanyFolder + "/";
    base = ShellFolder(kCsidlCommonDocuments);
    return base.empty() ? LastResortRoot() : WithTrailingSlash(base) + kCompanyFolder + "/Configuration/";
}

// Roots shared by all users: created with the roots' shared access.
void CConfigurationManager::EnsureSharedRoot(const std::string& folder, bool quiet)
{
    CSecurityAttributes sa;
    RootsSharedAccess(sa);
    // The attributes reach just the folders made here: a root that exists keeps the access it has.
    EnsureFolder(folder.c_str(), quiet, sa.GetSecurityAttributes(), false);
}

CConfigurationManager::CConfigurationManager(const char* programFile)
{
    InitializeCriticalSection(&Lock);
    // A null or empty name stands for the running program.
    m_programFile = programFile && *programFile ? programFile : GetProgramFilePath();
    if (m_programFile.empty()) {
        // With no program path the temporary folder takes its place, so m_programFolder is never
        // empty. Other methods append names to it directly and rely on its trailing slash.
        m_programFolder = WithTrailingSlash(fs::temp_directory_path().string());
    } else {
        m_programFolder = WithTrailingSlash(fs::path(ForwardSlashes(m_programFile)).parent_path().string());
    }
}

CConfigurationManager::~CConfigurationManager()
{
    // Reset enters Lock, so the section may be deleted only after it.
    Reset();
    DeleteCriticalSection(&Lock);
}

std::string CConfigurationManager::GetProgramFolder() const { return m_programFolder; }

std::string CConfigurationManager::GetInstallCfgPath()
{
    EnterCriticalSection(&Lock);
    // The file name is matched without regard to case, and the path found is kept until Reset.
    if (InstallCfgPath.empty())
        InstallCfgPath = FindPathIgnoringCase(m_programFolder, "Install.cfg");
    std::string path = InstallCfgPath;
    LeaveCriticalSection(&Lock);
    return path;
}

std::string CConfigurationManager::ReadInstallCfg(const char* section, const char* key, const char* defaultText)
{
    char buffer[4096] = {};
    std::string path = GetInstallCfgPath();
    // Without an Install.cfg the default is the answer, and a null default becomes the empty text,
    // so callers can test for empty alone.
    if (!PathExists(path))
        return defaultText ? defaultText : "";
    GetPrivateProfileString(section, key, defaultText, buffer, sizeof buffer, path.c_str());
    return buffer;
}

std::string CConfigurationManager::GetDefaultDataDirName()
{
    // The root of the program's path with ':' dropped and separators as '_'
    // ("C:\" gives "C_", "/" gives "_"), then the folder holding the program.
    std::string folder = m_programFolder;
    std::string root;
    if (folder.size() >= 2 && folder[1] == ':')
        root = folder.substr(0, 3);
    else if (!folder.empty() && folder[0] == '/')
        root = "/";
    std::string name;
    for (char c : root) {
        if (c == ':')
            continue;
        name += (c == '\\' || c == '/') ? '_' : c;
    }
    std::string trimmed = folder;
    // filename() is empty for a path that ends in a slash, so the slashes go first. "/opt/vid/"
    // has the root "/" and gives "_vid".
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    return name + fs::path(trimmed).filename().string();
}

// Three sources in falling order: the last part of the ProgramPath that the registry holds under
// the RegKey of Install.cfg, the ProgName of its WEB section, and the name made from the program
// folder. An empty answer passes on to the next. The result names folders, so a change of source
// moves the program to other folders.
std::string CConfigurationManager::GetProgName()
{
    std::string regKey = ReadInstallCfg("install", "RegKey", "");
    if (!regKey.empty()) {
        char programPath[MAX_PATH] = {};
        std::string key = std::string("Software\\") + kCompanyName + "\\" + regKey;
        if (ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), "ProgramPath", programPath, sizeof programPath)) {
            std::string p = ForwardSlashes(programPath);
            while (!p.empty() && p.back() == '/')
                p.pop_back();
            // The part after the last slash, or the whole text when there is none: "D:/Apps/Vid"
            // gives "Vid".
            std::string name = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
            if (!name.empty())
                return name;
        }
    }
    std::string web = ReadInstallCfg("WEB", "ProgName", "");
    if (!web.empty())
        return web;
    return GetDefaultDataDirName();
}

std::string CConfigurationManager::LastResortRoot() const
{
    // Used where the shell names no folder. The path ends in a slash, and callers append to it
    // directly.
    return WithTrailingSlash(MachineRootFolder()) + kCompanyFolder + "/Configuration/";
}

// Makes a folder with its missing parents. quiet keeps failures from OnFolderError; checkOnly
// creates nothing and tells whether the path is there, which the getters use to look for optional
// folders such as "_Content" and "_User".
bool CConfigurationManager::EnsureFolder(const char* path, bool quiet, SECURITY_ATTRIBUTES* attributes, bool checkOnly)
{
    if (!path)
        return false;
    std::string p = ForwardSlashes(path);
    // Trailing slashes and spaces are cut, and what is left of a root ("/" gives nothing, "C:/"
    // gives "C:") counts as present.
    while (!p.empty() && (p.back() == '/' || p.back() == ' '))
        p.pop_back();
    if (p.empty() || (p.size() == 2 && p[1] == ':'))
        return true; // a root
    struct stat st {};
    if (stat(p.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) && !quiet)
            OnFolderError(p.c_str(), 80);
        return true;
    }
    // Without the right to look into a parent it is unknown whether the folder exists, so no
    // attempt is made to create it.
    if (errno == EACCES) {
        if (!quiet)
            OnFolderError(p.c_str(), 5);
        return false;
    }
    if (checkOnly)
        return false;
    // The direct attempt comes first. When it fails, the parent is made by recursion and the
    // attempt repeated: for "/a/b/c" with just "/a" present, the inner call makes "/a/b" and the
    // last attempt "c".
    if (CreateDirectoryWithSecurity(p.c_str(), attributes))
        return true;
    std::string parent = fs::path(p).parent_path().string();
    // The parent of "/" is "/" itself; the comparison ends the recursion there.
    if (!parent.empty() && parent != p)
        EnsureFolder(parent.c_str(), quiet, attributes, false);
    // EEXIST means that somebody else made the folder in the meantime, which serves as well.
    if (CreateDirectoryWithSecurity(p.c_str(), attributes) || errno == EEXIST)
        return true;
    if (!quiet)
        OnFolderError(p.c_str(), DWORD(errno));
    return false;
}

bool CConfigurationManager::CopyDefaultFile(const std::string& path, const char* relativeName,
                                            SECURITY_ATTRIBUTES* attributes)
{
    // An existing file is never overwritten. True is returned just for a copy made now, so callers
    // that need the file must also check whether it was there before.
    if (!relativeName || PathExists(path))
        return false;
    // The default lies at the same relative name below the program folder.
    std::string source = PathBelow(m_programFolder, relativeName);
    struct stat st {};
    if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The umask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0664 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    if (!CopyRegularFile(source, path, 0664 & ~mask))
        return false;
    if (attributes)
        ApplySecurityToPath(path.c_str(), attributes);
    return true;
}

// Brings the path into the state its mode asks for. shared opens what is made to everyone;
// otherwise no access entry is added. relativeName may be null, and then there is no default file
// to copy.
void CConfigurationManager::PrepareConfigPath(const std::string& fullPath, const char* relativeName, int mode,
                                              bool shared)
{
    CSecurityAttributes everyone;
    if (shared)
        everyone.AddAccess(SID_EVERYONE, GENERIC_ALL, SET_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    SECURITY_ATTRIBUTES* sa = everyone.GetSecurityAttributes();
    switch (mode) {
    case CONFIG_CREATE_FOLDER: EnsureFolder(fullPath.c_str(), false, sa, false); break;
    case CONFIG_CREATE_FILE: {
        // A shipped default is preferred. Just when none can be copied and no file is there does
        // an empty one follow.
        CopyDefaultFile(fullPath, relativeName, sa);
        if (PathExists(fullPath))
            break;
        mode_t mask = umask(0);
        umask(mask);
        // O_EXCL makes the call fail on an existing file, and O_NOFOLLOW keeps it from opening
        // through a link. EEXIST is not traced, since the file is then present.
        int fd = open(fullPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664 & ~mask);
        if (fd < 0) {
            if (errno != EEXIST)
                TracePrintf("Creating configuration file failed. Last Error %u\n", unsigned(errno));
            break;
        }
        close(fd);
        if (sa)
            ApplySecurityToPath(fullPath.c_str(), sa);
        break;
    }
    case CONFIG_COPY_DEFAULT_OR_HOOK:
        // A false copy can also mean that the file already existed, hence the second test before
        // the hook is called.
        if (!CopyDefaultFile(fullPath, relativeName, sa) && !PathExists(fullPath))
            OnDefaultFileMissing(relativeName);
        break;
    case CONFIG_COPY_DEFAULT: CopyDefaultFile(fullPath, relativeName, sa); break;
    // Other modes leave the disk alone, so a caller gets just the path.
    default: break;
    }
}

std::string CConfigurationManager::GetContentPath()
{
    if (!ContentFolder.empty())
        return ContentFolder;
    EnterCriticalSection(&Lock);
    // Checked again inside Lock, because another thread may have filled it while this one waited.
    if (ContentFolder.empty()) {
        // The group must be known before EnsureSharedRoot below, since the shared access is given
        // to it.
        SetSharedAccessGroup(ReadInstallCfg("install", "SharedGroup", "").c_str());
        std::string folder = ReadInstallCfg("install", "UserContentPath", "");
        // The first match wins: UserContentPath of Install.cfg, "_Content/" beside the program,
        // then the company folder with the program's name if it exists. If none is found, the
        // program folder itself takes the content.
        if (!folder.empty()) {
            folder = WithTrailingSlash(folder);
        } else if (EnsureFolder((m_programFolder + "_Content/").c_str(), true, nullptr, true)) {
            folder = m_programFolder + "_Content/";
        } else {
            folder = WithTrailingSlash(CompanyBase() + GetProgName());
            if (!EnsureFolder(folder.c_str(), true, nullptr, true)) {
                folder = m_programFolder;
                // Decided here alone. GetSharedConfigPath and GetUserDataPath read it to keep
                // their files beside the program too.
                PortableMode = true;
            }
        }
        EnsureSharedRoot(folder, false);
        ContentFolder = folder;
    }
    std::string result = ContentFolder;
    LeaveCriticalSection(&Lock);
    return result;
}

std::string CConfigurationManager::GetSharedConfigPath()
{
    if (!SharedConfigFolder.empty())
        return SharedConfigFolder;
    EnterCriticalSection(&Lock);
    std::string result = SharedConfigFolder;
    if (result.empty()) {
        std::string progName = GetProgName();
        std::string content = m_programFolder + "content/";
        std::string folder;
        // Both "content/" and the program's folder in it must exist already; neither is created by
        // the test.
        if (EnsureFolder(content.c_str(), true, nullptr, true) &&
            EnsureFolder((content + progName).c_str(), true, nullptr, true)) {
            folder = WithTrailingSlash(content + progName);
        } else if (PortableMode) {
            folder = m_programFolder;
        } else {
            folder = WithTrailingSlash(CompanyBase() + progName);
        }
        EnsureSharedRoot(folder, false);
        // Stored before the pending copy runs, because the copy asks for the user ini file and
        // comes back to this method. It must then find the folder set and return at once.
        SharedConfigFolder = folder;
        // The local copy is what gets returned: a pending copy calls Reset, which clears
        // SharedConfigFolder.
        result = folder;
        if (!ProfileCopyDone)
            RunPendingProfileCopy();
    }
    LeaveCriticalSection(&Lock);
    return result;
}

std::string CConfigurationManager::GetSharedIniPath()
{
    if (!SharedIniPath.empty())
        return SharedIniPath;
    EnterCriticalSection(&Lock);
    // Fetched before the test below, because this call can run the pending profile copy, which may
    // set or clear the ini path on its way.
    std::string folder = GetSharedConfigPath();
    if (SharedIniPath.empty())
        SharedIniPath = folder + fs::path(m_programFile).stem().string() + ".ini";
    std::string result = SharedIniPath;
    LeaveCriticalSection(&Lock);
    return result;
}

std::string CConfigurationManager::GetCommonDataPath()
{
    if (!CommonDataFolder.empty())
        return CommonDataFolder;
    EnterCriticalSection(&Lock);
    if (CommonDataFolder.empty()) {
        // The common documents folder is created if need be; below it comes the UserDataDir of
        // Install.cfg or, without one, the name made from the program folder.
        std::string base = ShellFolder(kCsidlCommonDocuments, true);
        base = base.empty() ? LastResortRoot() : WithTrailingSlash(base);
        std::string dataDir = ReadInstallCfg("install", "UserDataDir", "");
        if (dataDir.empty())
            dataDir = GetDefaultDataDirName();
        std::string folder = WithTrailingSlash(base + dataDir);
        EnsureSharedRoot(folder, true);
        CommonDataFolder = folder;
    }
    std::string result = CommonDataFolder;
    LeaveCriticalSection(&Lock);
    return result;
}

// The documents folder (first), else the application data folder's
// company configuration folder (second), else the last resort for the
// user; then the data folder name.
std::string CConfigurationManager::DataFolderBelow(int first, int second, bool create, const std::string& userName,
                                                   const std::string& dataDir) const
{
    // create applies to the shell folders alone. The user's name appears just in the last resort,
    // where different users would otherwise share one folder.
    std::string base = ShellFolder(first, create);
    if (base.empty()) {
        base = ShellFolder(second, create);
        base = base.empty() ? LastResortRoot() + userName + "/"
                            : WithTrailingSlash(base) + kCompanyFolder + "/Configuration/";
    }
    return WithTrailingSlash(WithTrailingSlash(base) + dataDir);
}

std::string CConfigurationManager::GetUserDataPath()
{
    if (!UserDataFolder.empty())
        return UserDataFolder;
    EnterCriticalSection(&Lock);
    if (UserDataFolder.empty()) {
        GetContentPath(); // decides PortableMode
        std::string dataDir = ReadInstallCfg("install", "UserDataDir", "");
        if (dataDir.empty())
            dataDir = GetDefaultDataDirName();
        std::string userName = GetCurrentUserName().substr(0, 256);
        std::string installPath = ReadInstallCfg("install", "UserDataPath", "");
        // "none" in whatever case counts like a missing entry.
        bool installPathUsable = !installPath.empty() && strcasecmp(installPath.c_str(), "none") != 0;
        std::string folder;
        if (IsUserProfilesEnabled()) {
            std::string installId = ReadInstallCfg("install", "UserInstallID", "");
            // With user profiles on, the UserDataPath of Install.cfg belongs to the one user whose
            // SID is in UserInstallID. Other users go on to "_User/", the portable folder or their
            // own documents.
            if (installPathUsable && !installId.empty() &&
                strcasecmp(installId.c_str(), GetCurrentUserSidString().c_str()) == 0) {
                folder = WithTrailingSlash(installPath);
            } else if (EnsureFolder((m_programFolder + "_User/").c_str(), true, nullptr, true)) {
                folder = m_programFolder + "_User/";
            } else if (PortableMode) {
                folder = m_programFolder + kPortableDataFolder;
            } else {
                folder = DataFolderBelow(CSIDL_PERSONAL, CSIDL_APPDATA, true, userName, dataDir);
            }
        } else {
            // With profiles off there is one data folder for everybody, so the path of Install.cfg
            // holds without a look at the user, and the fallback lies in the common documents
            // instead of the personal ones.
            if (installPathUsable) {
                folder = WithTrailingSlash(installPath);
            } else if (EnsureFolder((m_programFolder + "_User/").c_str(), true, nullptr, true)) {
                folder = m_programFolder + "_User/";
            } else if (PortableMode) {
                folder = m_programFolder + kPortableDataFolder;
            } else {
                folder = DataFolderBelow(kCsidlCommonDocuments, CSIDL_COMMON_APPDATA, false, userName, dataDir);
            }
        }
        // A failure is reported through OnFolderError, but the path is cached and returned all the
        // same.
        EnsureFolder(folder.c_str(), false, nullptr, false);
        UserDataFolder = folder;
    }
    std::string result = UserDataFolder;
    LeaveCriticalSection(&Lock);
    return result;
}

// The roots below which a folder listed for the current user is accepted. An empty one does no
// harm, as IsAcceptedFolder passes over it.
std::vector<std::string> CConfigurationManager::CurrentUserRoots()
{
    std::vector<std::string> roots;
    if (const char* home = getenv("HOME"))
        roots.push_back(home);
    roots.push_back(ShellFolderLocation(CSIDL_APPDATA));
    roots.push_back(ShellFolderLocation(CSIDL_PERSONAL));
    roots.push_back(SharedConfigFolder.empty() ? GetSharedConfigPath() : SharedConfigFolder);
    roots.push_back(LastResortRoot());
    return roots;
}

std::vector<std::string> CConfigurationManager::UserDirectoryRoots(const char* userName)
{
    std::vector<std::string> roots;
    roots.push_back(GetSharedConfigPath());
    roots.push_back(LastResortRoot());
    if (userName && *userName) {
        // getpwnam_r puts the strings of pw into this buffer, so pw_dir must be copied into the
        // roots while the buffer lives.
        std::vector<char> buffer(16384);
        passwd pw{};
        passwd* result = nullptr;
        // A home of "/" is left out, because each absolute path would lie below it.
        if (getpwnam_r(userName, &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
            std::strcmp(result->pw_dir, "/") != 0)
            roots.push_back(result->pw_dir);
        // The shell folders are those of the running user, so they are added just when the name
        // asked for is that user's.
        if (GetCurrentUserName() == userName) {
            roots.push_back(ShellFolderLocation(CSIDL_APPDATA));
            roots.push_back(ShellFolderLocation(CSIDL_PERSONAL));
        }
    }
    return roots;
}

// Tells whether the folder lies strictly below one of the roots, with no link between the root and
// the folder. Whole parts are compared: the root "/home/u1" accepts "/home/u1/cfg/vid" but neither
// "/home/u1" itself nor "/home/u10/cfg".
bool CConfigurationManager::IsAcceptedFolder(const std::string& folder, const std::vector<std::string>& roots) const
{
    std::vector<std::string> parts;
    if (!Components(folder, parts) || parts.empty())
        return false;
    for (const std::string& root : roots) {
        std::vector<std::string> rootParts;
        if (root.empty() || !Components(root, rootParts) || rootParts.size() >= parts.size())
            continue;
        if (!std::equal(rootParts.begin(), rootParts.end(), parts.begin()))
            continue;
        // No link below the root: a link could point the folder anywhere.
        std::string walk;
        for (const std::string& p : rootParts)
            walk += "/" + p;
        bool linkFree = true;
        // The check starts below the root, so links within the root's own path are allowed. lstat
        // looks at the link itself, not at its target.
        for (size_t i = rootParts.size(); i < parts.size(); ++i) {
            walk += "/" + parts[i];
            struct stat st {};
            if (lstat(walk.c_str(), &st) != 0)
                break; // not there yet: nothing below can be a link
            if (S_ISLNK(st.st_mode)) {
                linkFree = false;
                break;
            }
        }
        if (linkFree)
            return true;
    }
    return false;
}

// Computes the folder for the given profile setting without caching it, so that
// SetUserProfilesEnabled can ask for the folder of the setting not yet in force.
std::string CConfigurationManager::ComputeUserConfigPath(bool perUser)
{
    // With profiles off, all users share "UserData/" below the shared configuration.
    if (!perUser) {
        std::string folder = GetSharedConfigPath() + "UserData/";
        EnsureSharedRoot(folder, false);
        return folder;
    }
    std::string userName = GetCurrentUserName().substr(0, 256);
    std::string folder;
    CZQIniFile* shared = GetSharedIniFile();
    if (shared && !userName.empty()) {
        // A folder recorded earlier for this user wins, provided it passes the check. A refused
        // entry is treated as missing.
        std::string listed = shared->GetCString("UserDirectories", userName.c_str(), "", nullptr);
        if (!listed.empty()) {
            listed = WithTrailingSlash(listed);
            if (IsAcceptedFolder(listed, CurrentUserRoots()))
                folder = listed;
            else
                TracePrintf("[UserDirectories] entry of the current user ignored: not below its folders\n");
        }
    }
    // Application data first, then the documents folder, then the last resort with the user's
    // name; below it comes the program's name.
    if (folder.empty()) {
        std::string base = ShellFolder(CSIDL_APPDATA, true);
        if (!base.empty()) {
            base = WithTrailingSlash(base) + kCompanyFolder + "/";
        } else {
            base = ShellFolder(CSIDL_PERSONAL, true);
            base = base.empty() ? LastResortRoot() + userName + "/"
                                : WithTrailingSlash(base) + kCompanyFolder + "/Configuration/";
        }
        folder = WithTrailingSlash(base + GetProgName());
    }
    // The folder is recorded under the user's name so that it is found again next time and by the
    // methods that measure or remove user folders. This also replaces a refused entry.
    if (EnsureFolder(folder.c_str(), false, nullptr, false) && !userName.empty() && shared)
        shared->WriteString("UserDirectories", userName.c_str(), folder.c_str(), nullptr);
    return folder;
}

std::string CConfigurationManager::GetUserConfigPath()
{
    if (!UserConfigFolder.empty())
        return UserConfigFolder;
    EnterCriticalSection(&Lock);
    std::string result = UserConfigFolder;
    if (result.empty()) {
        result = ComputeUserConfigPath(IsUserProfilesEnabled());
        UserConfigFolder = result;
    }
    LeaveCriticalSection(&Lock);
    return result;
}

std::string CConfigurationManager::GetUserIniPath()
{
    if (!UserIniPath.empty())
        return UserIniPath;
    EnterCriticalSection(&Lock);
    // Called for its effect: it settles PortableMode, which GetSharedConfigPath reads when the
    // next line leads there.
    GetContentPath();
    std::string folder = GetUserConfigPath();
    if (UserIniPath.empty())
        UserIniPath = folder + fs::path(m_programFile).stem().string() + ".ini";
    std::string result = UserIniPath;
    LeaveCriticalSection(&Lock);
    return result;
}

std::string CConfigurationManager::GetContentFilePath(const char* name, int mode)
{
    std::string path = PathBelow(GetContentPath(), name);
    // The name serves twice: below the content folder for the file wanted, and below the program
    // folder for the default to copy.
    PrepareConfigPath(path, name, mode, true);
    return path;
}

std::string CConfigurationManager::GetSharedConfigFilePath(const char* name, int mode)
{
    std::string path = PathBelow(GetSharedConfigPath(), name);
    PrepareConfigPath(path, name, mode, true);
    return path;
}

std::string CConfigurationManager::GetCommonDataFilePath(const char* name, int mode)
{
    std::string path = PathBelow(GetCommonDataPath(), name);
    PrepareConfigPath(path, name, mode, true);
    return path;
}

std::string CConfigurationManager::GetUserDataFilePath(const char* name, int mode)
{
    std::string path = PathBelow(GetUserDataPath(), name);
    // When profiles are off, the users share the data folder, so what is made in it must be open
    // to all of them.
    PrepareConfigPath(path, name, mode, !IsUserProfilesEnabled());
    return path;
}

std::string CConfigurationManager::GetUserConfigFilePath(const char* name, int mode)
{
    std::string path = PathBelow(GetUserConfigPath(), name);
    PrepareConfigPath(path, name, mode, !IsUserProfilesEnabled());
    return path;
}

// Answers whether a folder lies in or below a folder the program works with. Unlike
// IsAcceptedFolder it accepts the root itself and resolves links and ".." instead of refusing
// them.
bool CConfigurationManager::MayCreateFolder(const std::string& path)
{
    std::vector<std::string> roots = CurrentUserRoots();
    for (std::string root : {GetContentPath(), GetUserDataPath(), GetUserConfigPath(), GetCommonDataPath()})
        roots.push_back(root);
    std::error_code ec;
    // weakly_canonical also takes a path whose last parts do not exist yet, which is the usual
    // case for a folder about to be made.
    const fs::path wanted = fs::weakly_canonical(fs::absolute(path, ec), ec);
    for (const std::string& root : roots) {
        if (root.empty())
            continue;
        const fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
        const auto [end, rest] = std::mismatch(base.begin(), base.end(), wanted.begin(), wanted.end());
        // A base with a trailing slash ends in an empty element that the wanted path need not
        // have: "/a/b/" still matches "/a/b". An empty base, left by an error, matches nothing.
        if (!base.empty() && (end == base.end() || (std::next(end) == base.end() && end->empty())))
            return true;
    }
    TracePrintf("CConfigurationManager: %s lies outside the user's and the program's folders and is not made\n",
                path.c_str());
    return false;
}

void CConfigurationManager::CreateSharedFolder(const char* path)
{
    if (path)
        PrepareConfigPath(ForwardSlashes(path), nullptr, CONFIG_CREATE_FOLDER, true);
}

void CConfigurationManager::CreateSharedFile(const char* path)
{
    if (path)
        PrepareConfigPath(ForwardSlashes(path), nullptr, CONFIG_CREATE_FILE, true);
}

void CConfigurationManager::CreateUserFolder(const char* path)
{
    if (path)
        PrepareConfigPath(ForwardSlashes(path), nullptr, CONFIG_CREATE_FOLDER, !IsUserProfilesEnabled());
}

CZQIniFile* CConfigurationManager::GetSharedIniFile()
{
    if (SharedIni)
        return SharedIni;
    EnterCriticalSection(&Lock);
    if (!SharedIni) {
        // This can lead back here: the first use of the shared folder looks for a pending profile
        // copy, which opens both ini files.
        std::string path = GetSharedIniPath();
        CSecurityAttributes sa;
        RootsSharedAccess(sa);
        // Made here with its access; the ini layer keeps a file's mode.
        if (!PathExists(path))
            PrepareConfigPath(path, nullptr, CONFIG_CREATE_FILE, true);
        CZQIniFile* file = OpenCachedIniFile(path.c_str(), sa.GetSecurityAttributes());
        // Tested again because the nested call may already have set SharedIni, and a second AddRef
        // would never be released.
        if (file && !SharedIni) {
            // The manager holds its own reference beside the cache's; Reset gives it back.
            file->AddRef();
            SharedIni = file;
        }
    }
    CZQIniFile* result = SharedIni;
    LeaveCriticalSection(&Lock);
    return result;
}

CZQIniFile* CConfigurationManager::GetUserIniFile()
{
    if (UserIni)
        return UserIni;
    EnterCriticalSection(&Lock);
    if (!UserIni) {
        std::string path = GetUserIniPath();
        CSecurityAttributes sa;
        const bool shared = !IsUserProfilesEnabled();
        // The shared access is added just when profiles are off. Otherwise the attributes carry no
        // entry and the file stays the user's own.
        if (shared)
            RootsSharedAccess(sa);
        if (!PathExists(path))
            PrepareConfigPath(path, nullptr, CONFIG_CREATE_FILE, shared);
        CZQIniFile* file = OpenCachedIniFile(path.c_str(), sa.GetSecurityAttributes());
        // As for the shared file, a nested call may have been first.
        if (file && !UserIni) {
            file->AddRef();
            UserIni = file;
        }
    }
    CZQIniFile* result = UserIni;
    LeaveCriticalSection(&Lock);
    return result;
}

CZQIniFile* CConfigurationManager::OpenSharedIniFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    CSecurityAttributes sa;
    RootsSharedAccess(sa);
    std::string path = PathBelow(GetSharedConfigPath(), fileName);
    if (!PathExists(path))
        PrepareConfigPath(path, nullptr, CONFIG_CREATE_FILE, true);
    // No reference is added and nothing is stored in the manager: the pointer comes straight from
    // the ini file cache, which Reset clears.
    return OpenCachedIniFile(path.c_str(), sa.GetSecurityAttributes());
}

CZQIniFile* CConfigurationManager::OpenUserIniFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    // Unlike OpenSharedIniFile, this neither makes the file first nor passes access attributes.
    return OpenCachedIniFile(PathBelow(GetUserConfigPath(), fileName).c_str(), nullptr);
}

DWORD CConfigurationManager::GetProfileState()
{
    // 0 means not read yet; the LOADED bit set below keeps a read state from being 0.
    if (ProfileState)
        return ProfileState;
    EnterCriticalSection(&Lock);
    if (!ProfileState) {
        // 1 stands both for a missing ini file and for a missing entry.
        DWORD word = 1;
        if (CZQIniFile* shared = GetSharedIniFile())
            word = shared->GetUInt("UserProfiles", "UseUserProfiles", 1, nullptr);
        // Opening the shared ini file can come back to this method through a pending profile copy,
        // so the state may be set by now.
        if (!ProfileState) {
            // Install.cfg has a say just while the stored word is not fixed. -1 means no entry; 1
            // turns user profiles on and other values turn them off, and either way the word
            // becomes fixed, so the installer's choice is taken once and then kept.
            if (!(word & PROFILE_STATE_FIXED)) {
                std::string cfg = GetInstallCfgPath();
                int value = PathExists(cfg)
                                ? int(GetPrivateProfileInt("install", "UserShareConfigAndData", -1, cfg.c_str()))
                                : -1;
                if (value != -1) {
                    word |= PROFILE_STATE_FIXED;
                    if (value == 1)
                        word |= PROFILE_STATE_PER_USER;
                    else
                        word &= ~PROFILE_STATE_PER_USER;
                }
            }
            ProfileState = word | PROFILE_STATE_LOADED;
            // The wish starts out equal to the setting in force; SetUserProfilesEnabled changes
            // just the wish.
            ProfilesWanted = (ProfileState & PROFILE_STATE_PER_USER) != 0;
        }
    }
    DWORD result = ProfileState;
    LeaveCriticalSection(&Lock);
    return result;
}

// Writes the state with the wanted profile bit, while ProfileState keeps the one in force. A
// change therefore takes effect when the state is read anew, after Reset or in the next run, and
// paths already handed out stay valid until then.
void CConfigurationManager::SaveProfileState(bool flush)
{
    EnterCriticalSection(&Lock);
    // Nothing was loaded, or there is no file to write to: there is nothing to save.
    if (ProfileState && SharedIni) {
        DWORD word = ProfileState;
        if (ProfilesWanted)
            word |= PROFILE_STATE_PER_USER;
        else
            word &= ~PROFILE_STATE_PER_USER;
        SharedIni->WriteUInt("UserProfiles", "UseUserProfiles", word, nullptr);
        if (flush)
            SharedIni->Save();
    }
    LeaveCriticalSection(&Lock);
}

bool CConfigurationManager::IsUserProfilesEnabled() { return (GetProfileState() & PROFILE_STATE_PER_USER) != 0; }

bool CConfigurationManager::IsUserProfilesSettingFixed() { return (GetProfileState() & PROFILE_STATE_FIXED) != 0; }

// Notes the wish and returns 1 when it differs from the setting in force, else 0. The folders in
// use do not change here.
int CConfigurationManager::SetUserProfilesEnabled(bool wanted)
{
    EnterCriticalSection(&Lock);
    // Both are loaded first, because SaveProfileState writes nothing without them.
    GetProfileState();
    GetSharedIniFile();
    ProfileState |= PROFILE_STATE_FIXED;
    int result = 0;
    if (IsUserProfilesEnabled() != wanted) {
        // The folders are not copied now. Source and target go into the current user's ini file,
        // and RunPendingProfileCopy picks them up on a later start.
        if (ShouldCopyProfiles(wanted)) {
            if (CZQIniFile* user = GetUserIniFile()) {
                std::string source = GetUserConfigPath();
                std::string target = ComputeUserConfigPath(wanted);
                user->WriteString("UserProfiles", "CopyProfilesSrc", source.c_str(), nullptr);
                user->WriteString("UserProfiles", "CopyProfilesDst", target.c_str(), nullptr);
            }
        }
        ProfilesWanted = wanted;
        SaveProfileState(true);
        result = 1;
    }
    LeaveCriticalSection(&Lock);
    return result;
}

// Carries out the copy noted by SetUserProfilesEnabled. It is called when the shared folder is
// first worked out, and at most once for each manager, as Reset leaves ProfileCopyDone set.
void CConfigurationManager::RunPendingProfileCopy()
{
    EnterCriticalSection(&Lock);
    if (ProfileCopyDone) {
        LeaveCriticalSection(&Lock);
        return;
    }
    // Set before the work starts, since opening the user ini file passes through
    // GetSharedConfigPath, which would otherwise call this again.
    ProfileCopyDone = true;
    CZQIniFile* user = GetUserIniFile();
    std::string source, target;
    if (user) {
        source = user->GetCString("UserProfiles", "CopyProfilesSrc", "", nullptr);
        target = user->GetCString("UserProfiles", "CopyProfilesDst", "", nullptr);
    }
    if (source.empty() || target.empty()) {
        LeaveCriticalSection(&Lock);
        return;
    }
    // The request is cleared and saved before the copy, so a copy that fails or breaks off is not
    // tried again at each start.
    user->WriteString("UserProfiles", "CopyProfilesSrc", "", nullptr);
    user->WriteString("UserProfiles", "CopyProfilesDst", "", nullptr);
    user->Save();
    // The folders come from a file: both must lie below this user's folders
    // or the shared configuration, without links, before anything is
    // removed or copied.
    std::vector<std::string> roots = CurrentUserRoots();
    bool accepted = IsAcceptedFolder(WithTrailingSlash(source), roots) &&
                    IsAcceptedFolder(WithTrailingSlash(target), roots);
    // The ini files are released and the caches emptied before files are moved under them. After
    // the copy the paths are computed anew with the new setting.
    Reset();
    if (!accepted) {
        TracePrintf("Pending profile copy refused: its folders are not below the configuration folders\n");
        LeaveCriticalSection(&Lock);
        return;
    }
    std::string from = ForwardSlashes(source), to = ForwardSlashes(target);
    // The slashes go for rmdir and the copy, but a lone "/" is kept.
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    while (to.size() > 1 && to.back() == '/')
        to.pop_back();
    // rmdir fails on a folder with content, so an existing target with files in it is not deleted.
    rmdir(to.c_str()); // only when empty
    if (!CopyFolderTree(from, to))
        TracePrintf("Profile copy incomplete\n");
    LeaveCriticalSection(&Lock);
}

void CConfigurationManager::Reset()
{
    EnterCriticalSection(&Lock);
    // Saved first, while SharedIni and ProfileState are still there; this is how an unsaved state
    // reaches the file.
    SaveProfileState(false);
    if (SharedIni) {
        SharedIni->Release();
        SharedIni = nullptr;
    }
    if (UserIni) {
        UserIni->Release();
        UserIni = nullptr;
    }
    ContentFolder.clear();
    SharedConfigFolder.clear();
    SharedIniPath.clear();
    CommonDataFolder.clear();
    UserDataFolder.clear();
    UserConfigFolder.clear();
    UserIniPath.clear();
    InstallCfgPath.clear();
    ProfileState = 0;
    PortableMode = false;
    // Comes after the manager has given back its own references and written the state.
    ClearIniFileCache();
    LeaveCriticalSection(&Lock);
}

// Counts the accounts that a logon screen would offer: user numbers in the login range, with a
// login shell, not disabled or expired and not hidden in the registry list.
int CConfigurationManager::CountLogonUsers()
{
    // The login range of this system (login.defs), as account tools use it.
    unsigned uidMin = 1000, uidMax = 60000;
    if (std::ifstream defs{"/etc/login.defs"}) {
        std::string key;
        // The file is read word by word. After an unknown word, comments included, the rest of the
        // line is skipped, so just the two keys at the start of a line are taken.
        while (defs >> key) {
            if (key == "UID_MIN")
                defs >> uidMin;
            else if (key == "UID_MAX")
                defs >> uidMax;
            else
                defs.ignore(4096, '\n');
        }
    }
    // Accounts hidden from the logon screen: value 0 in SpecialAccounts.
    std::map<std::string, DWORD> special;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\SpecialAccounts\\UserList", 0,
        KEY_READ, &key);
    if (status == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char name[513];
            // The lengths are set anew in each round, because RegEnumValue overwrites them with
            // the sizes it found.
            DWORD nameLen = sizeof name;
            DWORD type = 0, value = 0, size = sizeof value;
            if (RegEnumValue(key, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS)
                break;
            if (type == REG_DWORD)
                special[name] = value;
        }
        RegCloseKey(key);
    } else if (status != ERROR_FILE_NOT_FOUND) {
        TracePrintf("**********\r\nerror reading registry: %u\r\n**********\r\n", unsigned(status));
    }

    // Days since 1970, the unit in which the shadow file keeps sp_expire.
    const long today = long(time(nullptr) / 86400);
    int total = 0, visible = 0;
    setpwent();
    while (passwd* pw = getpwent()) {
        if (pw->pw_uid < uidMin || pw->pw_uid > uidMax)
            continue; // system accounts are not normal accounts
        // Counts the accounts in the range whether or not they turn out visible; it serves the
        // trace alone.
        ++total;
        std::string shell = pw->pw_shell ? pw->pw_shell : "";
        bool show = true;
        if (shell.empty() || shell.find("nologin") != std::string::npos || shell == "/bin/false" ||
            shell == "/usr/bin/false") {
            TracePrintf("\tAccount has no login shell\r\n");
            show = false;
        }
        std::vector<char> buffer(4096);
        spwd sp{};
        spwd* shadowEntry = nullptr;
        // The shadow file can usually be read only with special rights. When the entry cannot be
        // had, the account stays visible.
        if (show && getspnam_r(pw->pw_name, &sp, buffer.data(), buffer.size(), &shadowEntry) == 0 && shadowEntry) {
            if (shadowEntry->sp_pwdp && (shadowEntry->sp_pwdp[0] == '!' || shadowEntry->sp_pwdp[0] == '*') &&
                shadowEntry->sp_pwdp[1] == '\0') {
                TracePrintf("\tAccount is disabled\r\n");
                // A lone '!' or '*' in place of the password marks the account as disabled.
                show = false;
            } else if (shadowEntry->sp_expire > 0 && shadowEntry->sp_expire <= today) {
                // 0 or a negative value means no expiry date; an account that expires today is
                // already out.
                show = false;
            }
        }
        auto it = special.find(pw->pw_name);
        if (show && it != special.end() && it->second == 0) {
            TracePrintf("\tAccount was found excluded in the SpecialAccounts-list.\r\n");
            show = false;
        }
        // Only the verdict is traced: account names, full names and comments
        // stay out of the log.
        TracePrintf(show ? "Account is visible on Logon\r\n" : "Account is not visible on Logon\r\n");
        if (show)
            ++visible;
    }
    endpwent();
    TracePrintf("\nTotal of %d entries enumerated\r\n", total);
    TracePrintf("%d accounts visible on Logon\r\n", visible);
    return visible;
}

void CConfigurationManager::CheckLogonUsers()
{
    EnterCriticalSection(&Lock);
    GetProfileState();
    // The accounts are counted just while the bit is missing. Once set it is saved with the
    // profile state, so later runs skip the count; with fewer than two accounts each call counts
    // again.
    if (!(ProfileState & PROFILE_STATE_MULTI_USER) && CountLogonUsers() >= 2) {
        TracePrintf("There are more than one user on Logon\r\n");
        ProfileState |= PROFILE_STATE_MULTI_USER;
    }
    LeaveCriticalSection(&Lock);
}

bool CConfigurationManager::IsMultiUserSystem()
{
    CheckLogonUsers();
    return (GetProfileState() & PROFILE_STATE_MULTI_USER) != 0;
}

namespace {

// Copies the entries out first, so that a caller can change the section while it goes through the
// list. A null file gives an empty list.
std::vector<std::pair<std::string, std::string>> ListSection(CZQIniFile* ini, const char* section)
{
    std::vector<std::pair<std::string, std::string>> entries;
    if (!ini)
        return entries;
    char key[261] = {}, value[261] = {};
    if (ini->FindFirstKey(section, key, value, 261)) {
        do {
            entries.emplace_back(key, value);
        } while (ini->FindNextKey(section, key, value, 261));
    }
    return entries;
}

} // namespace

ULONGLONG CConfigurationManager::GetUserDirectoriesSize()
{
    // With profiles on, this method does not add up the users' folders and reports 0.
    if (IsUserProfilesEnabled())
        return 0;
    ULONGLONG total = 0;
    // Entries that RemoveUserDirectories would refuse to delete are not measured either.
    for (const auto& [user, folder] : ListSection(GetSharedIniFile(), "UserDirectories"))
        if (!folder.empty() && IsAcceptedFolder(WithTrailingSlash(folder), UserDirectoryRoots(user.c_str())))
            total += GetFolderSize(folder.c_str());
    return total;
}

// Clears the list of user folders and, when asked, deletes the folders first. An entry whose
// folder is refused or cannot be deleted stays in the list and makes the result false; the others
// are still worked through.
bool CConfigurationManager::RemoveUserDirectories(bool deleteFolders)
{
    CZQIniFile* shared = GetSharedIniFile();
    bool result = true;
    for (const auto& [user, folder] : ListSection(shared, "UserDirectories")) {
        if (deleteFolders && !folder.empty()) {
            // The list lives in a shared file: a folder outside the expected
            // roots, or reached through a link, is never deleted.
            if (!IsAcceptedFolder(WithTrailingSlash(folder), UserDirectoryRoots(user.c_str()))) {
                TracePrintf("[UserDirectories] entry not deleted: not below the user's folders\n");
                result = false;
                continue;
            }
            if (!DeleteFolderTree(folder.c_str())) {
                result = false;
                continue;
            }
        }
        // An empty value counts as no entry for the readers of this section. shared is not null
        // here, since a null file gives no entries to loop over.
        shared->WriteString("UserDirectories", user.c_str(), "", nullptr);
    }
    return result;
}

// The users' folders go first, because the list of them lies in the shared folder deleted
// afterwards.
bool CConfigurationManager::RemoveAllUserData()
{
    Reset();
    bool users = RemoveUserDirectories(true);
    // Fetched before the second Reset: asking for the path after the deletion would create the
    // folder again.
    std::string shared = GetSharedConfigPath();
    Reset();
    // Done even when a user folder was left over; the result tells whether both parts succeeded.
    bool folder = DeleteFolderTree(shared.c_str());
    return users && folder;
}

// Does nothing here. PrepareConfigPath calls it when a file is missing and no default could be
// copied.
void CConfigurationManager::OnDefaultFileMissing(const char*) {}

// Does nothing here. EnsureFolder calls it with the path and an error number unless it was told to
// be quiet.
void CConfigurationManager::OnFolderError(const char*, DWORD) {}

// Answers no here, so a change of the profile setting leaves the existing folders uncopied.
bool CConfigurationManager::ShouldCopyProfiles(bool) { return false; }

// Stores just the pointer, so the factory must live as long as managers are asked for. Null brings
// back the fallback.
void SetConfigManFactory(CConfigManFactory* factory) { g_factory.store(factory); }

// The factory's manager has precedence. Without a factory, or when it gives none, one fallback is
// made and shared by all callers until the program ends.
CConfigurationManager* GetConfigurationManager()
{
    if (CConfigManFactory* factory = g_factory.load())
        if (CConfigurationManager* manager = factory->GetConfigurationManager())
            return manager;
    CConfigurationManager* current = g_fallback.load();
    if (current)
        return current;
    auto* fresh = new CConfigurationManager();
    CConfigurationManager* expected = nullptr;
    // Threads may each build a manager, but the exchange lets one in. For the others it puts the
    // winner's pointer into expected, and they delete their own. The winner alone registers the
    // deletion at exit.
    if (g_fallback.compare_exchange_strong(expected, fresh)) {
        std::atexit(DeleteFallbackManager);
        return fresh;
    }
    delete fresh; // another thread won
    return expected;
}

std::string CurrentProgramFolder()
{
    CConfigurationManager* manager = GetConfigurationManager();
    return manager ? manager->GetProgramFolder() : std::string();
}
