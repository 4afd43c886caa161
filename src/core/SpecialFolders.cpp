/*
 * Answers where the program's folders and files lie. Paths come from the shell's known folders,
 * the configuration manager's content and user roots, and the program folder, which is searched
 * without regard to case. The changeable folders are kept as fixed-size texts in one shared
 * record, filled from the program ini or by setters and handed out as pointers into it. The ini
 * access has to be registered first, because the file-path helpers give an empty path while no ini
 * path is known.
 */
#include "core/SpecialFolders.h"

#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/SystemQueries.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

#include <atomic>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Registered from outside and not owned: nothing here deletes it. The atomic covers the pointer
// alone, so the object must stay alive while a caller may still use it.
std::atomic<CProgramIniAccess*> g_programIni{nullptr};
// Written by the setters and InitPathSetting, read through the getters' pointers, without a lock.
// Texts are copied in with a limit of MAX_PATH, so a field must have room for that many bytes.
SystemPathSettings g_pathSettings{};
char g_songTemplates[MAX_PATH];

// Cuts text to size - 1 bytes and closes it with a zero: "abcdef" with size 4 leaves "abc". With a
// null buffer or a size of 0 or less it does nothing.
void CopyBounded(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A null path clears the setting. The text passes through a std::string first, so path may point
// into the setting itself.
void CopySetting(char* setting, const char* path) { CopyBounded(setting, MAX_PATH, path ? path : ""); }

bool ProgramIniKnown()
{
    CProgramIniAccess* app = g_programIni.load();
    return app && !app->GetProgramIniPath().empty();
}

// The manager's mode for a file-path mode of these helpers.
std::string RootFile(std::string (CConfigurationManager::*op)(const char*, int), const char* name, int mode)
{
    // op selects the root, so the four public helpers share one mapping of modes. Without a known
    // program ini, a name or a manager the result is an empty path.
    CConfigurationManager* manager = GetConfigurationManager();
    if (!ProgramIniKnown() || !name || !manager)
        return {};
    switch (mode) {
    case 1: return (manager->*op)(name, CONFIG_CREATE_FOLDER);
    case 2: return (manager->*op)(name, CONFIG_CREATE_FILE);
    case 3: {
        // Mode 3 prefers a copy of the default file. When no file is at that path afterwards, it
        // asks for one to be created instead.
        std::string path = (manager->*op)(name, CONFIG_COPY_DEFAULT);
        if (!FileExists(path.c_str()))
            path = (manager->*op)(name, CONFIG_CREATE_FILE);
        return path;
    }
    default: return (manager->*op)(name, CONFIG_PATH_ONLY);
    }
}

} // namespace

void SetProgramIniAccess(CProgramIniAccess* access) { g_programIni.store(access); }

CProgramIniAccess* GetProgramIniAccess() { return g_programIni.load(); }

int ReadProgramIniInt(const char* section, const char* key, int fallback)
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    const std::string path = ini ? ini->GetProgramIniPath() : std::string();
    return path.empty() ? fallback : int(GetPrivateProfileIntA(section, key, fallback, path.c_str()));
}

void CProfileProgramIni::ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer,
                                     int size)
{
    if (buffer && size > 0)
        GetPrivateProfileString(section, key, defaultText, buffer, DWORD(size), m_path.c_str());
}

bool CProfileProgramIni::WriteIniText(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, m_path.c_str()) != 0;
}

// type must come without FOLDER_CREATE, as the match is exact. fallbackStringId is optional and
// receives the resource number of a folder name to use below the documents folder, or 0 for none;
// an unknown type gives the desktop and 0.
int GetFolderTypeCsidl(int type, UINT* fallbackStringId)
{
    struct Entry {
        int type, csidl;
        UINT fallback;
    };
    static const Entry table[] = {
        {FOLDER_MY_DOCUMENTS, CSIDL_PERSONAL, 0},
        {FOLDER_MY_PICTURES, CSIDL_MYPICTURES, 2608},
        {FOLDER_MY_MUSIC, CSIDL_MYMUSIC, 2609},
        {FOLDER_MY_VIDEOS, CSIDL_MYVIDEO, 2610},
        {FOLDER_SEND_TO, CSIDL_SENDTO, 5041},
        {FOLDER_COMMON_PROGRAMS, CSIDL_COMMON_PROGRAMS, 0},
        {FOLDER_COMMON_FILES, CSIDL_PROGRAM_FILES_COMMON, 0},
        {FOLDER_COMMON_APPDATA, CSIDL_COMMON_APPDATA, 0},
        {FOLDER_USER_PROFILE, CSIDL_PROFILE, 0},
        {FOLDER_MY_COMPUTER, CSIDL_DRIVES, 0},
    };
    for (const Entry& e : table) {
        if (e.type == type) {
            if (fallbackStringId)
                *fallbackStringId = e.fallback;
            return e.csidl;
        }
    }
    TracePrintf("unknown foldertype specified in call to GetSpecialWindowsFolder\n");
    if (fallbackStringId)
        *fallbackStringId = 0;
    return CSIDL_DESKTOP;
}

// buffer needs MAX_PATH bytes. It is emptied before the registry is read, so no earlier text
// remains when the value is missing, and 1 is returned either way.
int GetBrowserDownloadFolder(char* buffer)
{
    if (!buffer)
        return 0;
    buffer[0] = '\0';
    ReadRegistryString(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer", "Download Directory", buffer,
                       MAX_PATH);
    return 1;
}

// buffer needs MAX_PATH bytes. The result is 1 on every path and does not tell whether a folder
// was found; if the shell has none and the type has no fallback name, buffer stays untouched.
int GetSpecialWindowsFolder(char* buffer, int type)
{
    if (!buffer)
        return 1;
    if (type == FOLDER_BROWSER_DOWNLOADS)
        return GetBrowserDownloadFolder(buffer);
    UINT fallback = 0;
    int csidl = GetFolderTypeCsidl(type & ~FOLDER_CREATE, &fallback);
    const bool create = (type & FOLDER_CREATE) != 0;
    char path[MAX_PATH] = {};
    if (SHGetFolderPath(nullptr, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) == S_OK) {
        CopyBounded(buffer, MAX_PATH, path);
        return 1;
    }
    if (!fallback)
        return 1;
    std::string name = LoadResString(fallback); // copied: the loader's buffer is shared
    char documents[MAX_PATH] = {};
    SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
    // The replacement folder lies below the documents: documents "/d" and the text "Films" give
    // "/d/Films/". It ends with a slash, while a path from the shell is copied as it came.
    std::string folder = WithTrailingSlash(documents) + name + "/";
    CopyBounded(buffer, MAX_PATH, folder);
    if (create)
        CreateFileDirectory(buffer);
    return 1;
}

// An empty result means that the shell gave no such folder. The drives folder becomes "/", the one
// root of a Unix file system; other paths found get a closing slash.
std::string GetSpecialFolderPath(int csidl)
{
    if (csidl == CSIDL_DRIVES)
        return "/";
    char path[MAX_PATH] = {};
    if (SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || !path[0])
        return {};
    return WithTrailingSlash(path);
}

std::string GetContentFilePath(const char* name, int mode)
{
    return RootFile(&CConfigurationManager::GetContentFilePath, name, mode);
}

std::string GetUserDataFilePath(const char* name, int mode)
{
    return RootFile(&CConfigurationManager::GetUserDataFilePath, name, mode);
}

std::string GetUserConfigFilePath(const char* name, int mode)
{
    return RootFile(&CConfigurationManager::GetUserConfigFilePath, name, mode);
}

std::string GetSharedConfigFilePath(const char* name, int mode)
{
    return RootFile(&CConfigurationManager::GetSharedConfigFilePath, name, mode);
}

// A path that cannot be resolved empties the buffer, so the caller does not go on with an old one.
void GetUserConfigFilePathBuf(char* buffer, int size, const char* name, int mode)
{
    if (buffer)
        CopyBounded(buffer, size, GetUserConfigFilePath(name, mode));
}

void GetSharedConfigFilePathBuf(char* buffer, int size, const char* name, int mode)
{
    if (buffer)
        CopyBounded(buffer, size, GetSharedConfigFilePath(name, mode));
}

// out needs MAX_PATH bytes. A null folderName means the program folder itself; a few known names
// lead to content or user folders if there is a manager, and other names are looked up below the
// program folder. Without create the result is 0 even though out was filled.
int GetProgramFolderPath(char* out, const char* folderName, const char* fileName, bool create)
{
    if (!out)
        return 0;
    CConfigurationManager* manager = GetConfigurationManager();
    std::string folder;
    // A content or user folder; names below the program folder are found whatever their case.
    bool elsewhere = false;
    if (!folderName) {
        folder = CurrentProgramFolder();
    } else {
        std::string name = ForwardSlashes(folderName);
        static const char* const contentFolders[] = {"Default", "VideoPlugins", "Plugins",
                                                     "HistoricContent/MusicTitles", "HistoricContent/AudioComment"};
        static const char* const userFolders[] = {"EPG", "Mediacenter", "Crash"};
        for (const char* c : contentFolders) {
            if (manager && strcasecmp(name.c_str(), c) == 0) {
                folder = WithTrailingSlash(manager->GetContentPath() + c); // one folder whatever the caller's case
                if (create)
                    manager->CreateSharedFolder(folder.c_str());
                elsewhere = true;
                break;
            }
        }
        for (const char* u : userFolders) {
            if (!elsewhere && manager && strcasecmp(name.c_str(), u) == 0) {
                folder = WithTrailingSlash(manager->GetUserConfigPath() + u);
                if (create)
                    manager->CreateUserFolder(folder.c_str());
                elsewhere = true;
            }
        }
        if (!elsewhere)
            folder = WithTrailingSlash(FindPathIgnoringCase(CurrentProgramFolder(), name));
    }
    // In a content or user folder the file name is appended with its slashes turned; below the
    // program folder it is looked up whatever its case. "plugins" and "a\b.x" give the content
    // path followed by "Plugins/a/b.x".
    std::string result = !fileName   ? folder
                         : elsewhere ? folder + ForwardSlashes(fileName)
                                     : FindPathIgnoringCase(folder, fileName);
    CopyBounded(out, MAX_PATH, result);
    if (!create)
        return 0;
    char work[MAX_PATH] = {};
    return EnsureDirectoryExists(out, work);
}

std::string ProgramFilePath(const std::string& relativePath)
{
    return FindPathIgnoringCase(CurrentProgramFolder(), relativePath);
}

// Returns the copied length with its zero byte: a path of 9 characters and size 20 give 10. If the
// path does not fit or out is null, nothing is copied and size is returned.
int GetProgramFilePath(char* out, const char* relativePath, int size)
{
    const std::string path = ProgramFilePath(relativePath ? relativePath : "");
    if (!out || int(path.size()) + 1 > size)
        return size;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return int(path.size()) + 1;
}

void GetStandardVideoEffectsFolder(char* buffer, int size)
{
    std::string folder;
    if (CConfigurationManager* manager = GetConfigurationManager())
        folder = manager->GetContentPath() + "VideoEffects/standard/";
    // The content folder counts when it exists as a directory. Otherwise, and without a manager,
    // the image effects setting is used, which may be empty.
    struct stat st {};
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        folder = g_pathSettings.ssb_ImageFXDirectory;
    CopyBounded(buffer, size, folder);
}

// The text is rebuilt in one static buffer while there is a manager, so a caller copies it to keep
// it. Without a manager the buffer is returned as an earlier call left it, empty at first.
const char* GetSongTemplatesFolder()
{
    if (CConfigurationManager* manager = GetConfigurationManager())
        CopyBounded(g_songTemplates, MAX_PATH, manager->GetUserDataPath() + "KeRuN Song Templates");
    return g_songTemplates;
}

// The getters hand out the record's own buffers, so a text fetched earlier changes when the
// setting is written again.
const char* GetMyVideoDirectory() { return g_pathSettings.ssb_MyVideoDirectory; }
void SetMyVideoDirectory(const char* path) { CopySetting(g_pathSettings.ssb_MyVideoDirectory, path); }
const char* GetMyAudioDirectory() { return g_pathSettings.ssb_MyAudioDirectory; }
void SetMyAudioDirectory(const char* path) { CopySetting(g_pathSettings.ssb_MyAudioDirectory, path); }
const char* GetMyPictureDirectory() { return g_pathSettings.ssb_MyPictureDirectory; }
void SetMyPictureDirectory(const char* path) { CopySetting(g_pathSettings.ssb_MyPictureDirectory, path); }
const char* GetImageFXDirectory() { return g_pathSettings.ssb_ImageFXDirectory; }
void SetImageFXDirectory(const char* path) { CopySetting(g_pathSettings.ssb_ImageFXDirectory, path); }
const char* GetTitleDirectory() { return g_pathSettings.ssb_TitleDirectory; }
const char* GetSlideDirectory() { return g_pathSettings.ssb_SlideDirectory; }
void SetBorderDirectory(const char* path) { CopySetting(g_pathSettings.ssb_BorderDirectory, path); }
void SetVisualsDirectory(const char* path) { CopySetting(g_pathSettings.ssb_VisualsDirectory, path); }
const char* GetAlternateImportDirectory() { return g_pathSettings.ssb_AlternateImportDirectory; }
void SetAlternateImportDirectory(const char* path) { CopySetting(g_pathSettings.ssb_AlternateImportDirectory, path); }
const char* GetAlternateHDDirectory() { return g_pathSettings.ssb_AlternateHDDirectory; }
const char* GetDownloadDirectory() { return g_pathSettings.ssb_DownloadDiretory; }
void SetDownloadDirectory(const char* path) { CopySetting(g_pathSettings.ssb_DownloadDiretory, path); }
const char* GetLastDownloadDirectory() { return g_pathSettings.ssb_ZiwLastDownloadDirectory; }
const char* GetVintageFXDirectory() { return g_pathSettings.VintageFXDirectory; }
const char* GetEpisodesDirectory() { return g_pathSettings.EpisodesDirectory; }
const char* GetImageProcessingPluginsDirectory() { return g_pathSettings.ImageProcessingPluginsDirectory; }
const char* GetExportFolder() { return g_pathSettings.ExportFolder; }
void SetExportFolder(const char* path) { CopySetting(g_pathSettings.ExportFolder, path); }
const char* GetVipDirectory() { return g_pathSettings.VipDirectory; }
const char* GetHDDirectory() { return g_pathSettings.HDDirectory; }

void SetLastDownloadDirectory(const char* path)
{
    std::string p = path ? path : "";
    // Both kinds of slash count as an ending: "/d" becomes "/d/", while "d\" stays. An empty path
    // stays empty, since adding a slash would turn it into the root folder.
    if (!p.empty() && p.back() != '/' && p.back() != '\\')
        p += '/';
    CopySetting(g_pathSettings.ssb_ZiwLastDownloadDirectory, p.c_str());
}

// Updates the record in memory for an ini entry; it does not write the ini. Section and key are
// compared with case, a null value clears the setting, and false means that the pair has no row
// here.
bool SetPathSettingOfKey(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return false;
    static const struct {
        const char* section;
        const char* key;
        void (*set)(const char*);
    } settings[] = {
        {"ContentPath", "VideoPath", &SetMyVideoDirectory},
        {"ContentPath", "AudioPath", &SetMyAudioDirectory},
        {"ContentPath", "PicturePath", &SetMyPictureDirectory},
        {"Paths", "IFXDirectory", &SetImageFXDirectory},
        {"Paths", "TitleDirectory", [](const char* p) { CopySetting(g_pathSettings.ssb_TitleDirectory, p); }},
        {"Paths", "SlideDirectory", [](const char* p) { CopySetting(g_pathSettings.ssb_SlideDirectory, p); }},
        {"Paths", "BorderDirectory", &SetBorderDirectory},
        {"Paths", "AlternateImportDirectory", &SetAlternateImportDirectory},
        {"Paths", "AltHDDirectory", [](const char* p) { CopySetting(g_pathSettings.ssb_AlternateHDDirectory, p); }},
        {"Paths", "DownloadDirectory", &SetDownloadDirectory},
        {"ZIW", "LastDownloadDirectory", &SetLastDownloadDirectory},
        {"Paths", "VintageFXDirectory", [](const char* p) { CopySetting(g_pathSettings.VintageFXDirectory, p); }},
        {"Paths", "EpisodesDirectory", [](const char* p) { CopySetting(g_pathSettings.EpisodesDirectory, p); }},
        {"Paths", "ImageProcessingPluginsDirectory",
         [](const char* p) { CopySetting(g_pathSettings.ImageProcessingPluginsDirectory, p); }},
        {"Paths", "ExportDirectory", &SetExportFolder},
    };
    for (const auto& s : settings)
        if (std::strcmp(s.section, section) == 0 && std::strcmp(s.key, key) == 0) {
            s.set(value);
            return true;
        }
    return false;
}

namespace {

enum class SettingRoot { Content, UserData, UserConfig };

// buffer needs MAX_PATH bytes and receives the ini entry, or the default below the chosen root
// when the entry is missing. An empty section or key skips the ini and takes the default. With a
// null argument, buffer is left as it was.
void InitPathSetting(SettingRoot root, CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                     const char* defaultName, const char* section, const char* key, bool create)
{
    if (!manager || !app || !buffer || !defaultName || !section || !key)
        return;
    std::string base = root == SettingRoot::Content    ? manager->GetContentPath()
                       : root == SettingRoot::UserData ? manager->GetUserDataPath()
                                                       : manager->GetUserConfigPath();
    // Slashes are unified here: "AudioTemp\" below "/u/" gives "/u/AudioTemp/". An empty
    // defaultName gives the root itself.
    std::string defaultPath = WithTrailingSlash(WithTrailingSlash(base) + ForwardSlashes(defaultName));
    if (*section && *key)
        app->ReadIniText(section, key, defaultPath.c_str(), buffer, MAX_PATH);
    else
        CopyBounded(buffer, MAX_PATH, defaultPath);
    // This compares the texts, not the addresses. The default folder may be created without
    // asking, whereas a different folder from the ini needs the manager's consent through
    // MayCreateFolder.
    if (!create || (buffer != defaultPath && !manager->MayCreateFolder(buffer)))
        return;
    if (root == SettingRoot::Content)
        manager->CreateSharedFolder(buffer);
    else
        manager->CreateUserFolder(buffer);
}

} // namespace

void InitContentPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                            const char* defaultName, const char* section, const char* key, bool create)
{
    InitPathSetting(SettingRoot::Content, manager, app, buffer, defaultName, section, key, create);
}

void InitUserDataPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                             const char* defaultName, const char* section, const char* key, bool create)
{
    InitPathSetting(SettingRoot::UserData, manager, app, buffer, defaultName, section, key, create);
}

void InitUserConfigPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                               const char* defaultName, const char* section, const char* key, bool create)
{
    InitPathSetting(SettingRoot::UserConfig, manager, app, buffer, defaultName, section, key, create);
}

// Needs the manager and the ini access, and gives 0 without them. The 1 says that both settings
// were handled, not that the folders could be created.
int InitWorkFolders(CConfigurationManager* manager, CProgramIniAccess* app)
{
    if (!manager || !app)
        return 0;
    InitUserDataPathSetting(manager, app, g_pathSettings.VipDirectory, "", "Paths", "VipDirectory", true);
    InitUserDataPathSetting(manager, app, g_pathSettings.HDDirectory, "AudioTemp\\", "Paths", "HDDirectory", true);
    return 1;
}
