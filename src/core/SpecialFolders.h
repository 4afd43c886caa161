// Where the program finds its folders and files: shell special folders by
// a small type code, files below the configuration manager's roots, folders
// named relative to the program folder, and the work-folder settings read
// from the program ini at start-up.
#pragma once

#include "platform/win32/Types.h"

#include <string>

class CConfigurationManager;

// What the folder helpers need of the application object: its program ini.
// The application installs itself with SetProgramIniAccess at start-up.
class CProgramIniAccess {
public:
    virtual ~CProgramIniAccess() = default;
    // Empty until the application knows its program ini.
    virtual std::string GetProgramIniPath() = 0;
    virtual void ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size) = 0;
    virtual bool WriteIniText(const char* section, const char* key, const char* value) = 0;
};

void SetProgramIniAccess(CProgramIniAccess* access);
CProgramIniAccess* GetProgramIniAccess();
// A number of the program ini; the fallback without one.
int ReadProgramIniInt(const char* section, const char* key, int fallback);

// A program ini read and written with the profile functions.
class CProfileProgramIni : public CProgramIniAccess {
public:
    explicit CProfileProgramIni(std::string path) : m_path(std::move(path)) {}
    std::string GetProgramIniPath() override { return m_path; }
    void ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size) override;
    bool WriteIniText(const char* section, const char* key, const char* value) override;

private:
    std::string m_path;
};

// Folder types of GetSpecialWindowsFolder; FOLDER_CREATE creates the folder.
constexpr int FOLDER_MY_DOCUMENTS = 1;
constexpr int FOLDER_MY_PICTURES = 2;
constexpr int FOLDER_MY_MUSIC = 3;
constexpr int FOLDER_MY_VIDEOS = 4;
constexpr int FOLDER_SEND_TO = 5;
constexpr int FOLDER_BROWSER_DOWNLOADS = 6;
constexpr int FOLDER_COMMON_PROGRAMS = 7;
constexpr int FOLDER_COMMON_FILES = 8;
constexpr int FOLDER_COMMON_APPDATA = 9;
constexpr int FOLDER_USER_PROFILE = 16;
constexpr int FOLDER_MY_COMPUTER = 32;
constexpr int FOLDER_CREATE = 0x8000;

// 1; the buffer (260) holds the folder, or is left as it was when the shell
// has none and the type has no fallback name.
int GetSpecialWindowsFolder(char* buffer, int type);
int GetFolderTypeCsidl(int type, UINT* fallbackStringId);
// With a trailing separator; empty without a file-system folder, "/" for
// My Computer.
std::string GetSpecialFolderPath(int csidl);
// 0 for a null buffer, else 1 (the buffer empty when none is set).
int GetBrowserDownloadFolder(char* buffer);

// Files below the roots. Modes: 0 path only, 1 create the folder, 2 make
// sure the file exists (default copied from the program folder, else
// created empty), 3 copy the default and create it empty only when there
// is none. Empty while the program ini is not known.
std::string GetContentFilePath(const char* name, int mode);
std::string GetUserDataFilePath(const char* name, int mode);
std::string GetUserConfigFilePath(const char* name, int mode);
std::string GetSharedConfigFilePath(const char* name, int mode);
void GetUserConfigFilePathBuf(char* buffer, int size, const char* name, int mode);
void GetSharedConfigFilePathBuf(char* buffer, int size, const char* name, int mode);

// The program folder, or a folder of it (some names live below the content
// or per-user configuration folder), plus a file. Returns the creation
// result with the create flag, else 0.
int GetProgramFolderPath(char* out, const char* folderName, const char* fileName, bool create);
// Program folder plus a relative path: length with terminator when it fits
// the buffer, else the size given (nothing copied).
int GetProgramFilePath(char* out, const char* relativePath, int size);
// Program folder plus a relative path (found without case), whole.
std::string ProgramFilePath(const std::string& relativePath);
void GetStandardVideoEffectsFolder(char* buffer, int size);
const char* GetSongTemplatesFolder();

// The work-folder settings: program-wide buffers of 260 characters.
struct SystemPathSettings {
    char ssb_MyVideoDirectory[MAX_PATH];
    char ssb_MyAudioDirectory[MAX_PATH];
    char ssb_MyPictureDirectory[MAX_PATH];
    char ssb_ImageFXDirectory[MAX_PATH];
    char ssb_TitleDirectory[MAX_PATH];
    char ssb_SlideDirectory[MAX_PATH];
    char ssb_BorderDirectory[MAX_PATH];
    char ssb_VisualsDirectory[MAX_PATH];
    char ssb_AlternateImportDirectory[MAX_PATH];
    char ssb_AlternateHDDirectory[MAX_PATH];
    char ssb_DownloadDiretory[MAX_PATH];
    char ssb_ZiwLastDownloadDirectory[MAX_PATH];
    char VintageFXDirectory[MAX_PATH];
    char EpisodesDirectory[MAX_PATH];
    char ImageProcessingPluginsDirectory[MAX_PATH];
    char ExportFolder[MAX_PATH];
    char VipDirectory[MAX_PATH];
    char HDDirectory[MAX_PATH];
};

void SetImageFXDirectory(const char* path);
const char* GetSlideDirectory();
const char* GetAlternateImportDirectory();
void SetAlternateImportDirectory(const char* path);
const char* GetAlternateHDDirectory();
const char* GetLastDownloadDirectory();
void SetLastDownloadDirectory(const char* path); // adds a trailing separator
const char* GetExportFolder();
void SetExportFolder(const char* path); // cut to 259 characters
const char* GetVipDirectory();
const char* GetHDDirectory();
// The settings loader hands over each folder it read from the program ini:
// the setting of that section and key takes it, through its setter's rules.
// False for a key that has no setting here.
bool SetPathSettingOfKey(const char* section, const char* key, const char* value);

// A setting read from the program ini with a default below a root; with
// create the folder is made (shared below the content root).
void InitContentPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                            const char* defaultName, const char* section, const char* key, bool create);
void InitUserDataPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                             const char* defaultName, const char* section, const char* key, bool create);
void InitUserConfigPathSetting(CConfigurationManager* manager, CProgramIniAccess* app, char* buffer,
                               const char* defaultName, const char* section, const char* key, bool create);
// [Paths] VipDirectory (the per-user data folder) and HDDirectory
// ("AudioTemp/" below it), both created. 0 without manager or application.
int InitWorkFolders(CConfigurationManager* manager, CProgramIniAccess* app);

// Called by the settings dialogs, the media browsers, the title editor and the
// downloads (not built yet).
const char* GetMyVideoDirectory();
void SetMyVideoDirectory(const char* path);
const char* GetMyAudioDirectory();
void SetMyAudioDirectory(const char* path);
const char* GetMyPictureDirectory();
void SetMyPictureDirectory(const char* path);
const char* GetImageFXDirectory();
const char* GetTitleDirectory();
void SetBorderDirectory(const char* path);
void SetVisualsDirectory(const char* path);
const char* GetDownloadDirectory();
void SetDownloadDirectory(const char* path);
const char* GetVintageFXDirectory();
const char* GetEpisodesDirectory();
const char* GetImageProcessingPluginsDirectory();
