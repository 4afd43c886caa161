// The program's work folders by kind (projects, captures, TV recordings,
// takes, temporary files, hard-disk copies, exports, pictures), the project
// folder remembered while the program runs, and names built on them. A
// folder is kept whole, however long: a path is never cut to fit a slot.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <optional>
#include <string>

struct ProjektInfo;

// Kinds of work folder.
constexpr int kWorkFolderProjects = 1;  // [Paths] VipDirectory
constexpr int kWorkFolderCapture = 2;   // [VideoCapture] CaptureDirectory
constexpr int kWorkFolderTvRecords = 3; // [VideoCapture] MyTVPath
constexpr int kWorkFolderTakes = 4;     // [Paths] TakeDirectory
constexpr int kWorkFolderTemp = 5;      // [Paths] TempDirectory
constexpr int kWorkFolderHardDisk = 6;  // [Paths] HDDirectory
constexpr int kWorkFolderExport = 7;    // [Paths] ExportDirectory
constexpr int kWorkFolderPictures = 9;  // [ContentPath] PicturePath

// Flags of the work-folder calls.
constexpr DWORD kPathKeepBuffer = 0x2;       // the buffer is not cleared first
constexpr DWORD kPathRememberProject = 0x10; // kind 1: also the remembered project folder

// The folder into the buffer, which must hold it and its zero. E_INVALIDARG
// for a null buffer, a negative size, an unknown kind or a short buffer
// (left cleared unless kPathKeepBuffer). The project is not used.
HRESULT GetPathSetting(int kind, ProjektInfo* project, char* buffer, int size, DWORD flags);
HRESULT GetPathSettingStr(int kind, ProjektInfo* project, std::string* out, DWORD flags);
// Sets the folder (also into the program ini, which is written at exit).
// E_INVALIDARG for a null text or an unknown kind. With kind 1 and
// kPathRememberProject the remembered project folder is emptied.
HRESULT SetPathSetting(int kind, ProjektInfo* project, const char* text, DWORD flags);
HRESULT StorePathSetting(int kind, ProjektInfo* project, const char* text, DWORD flags);
// The project folder remembered while the program runs.
const std::string& GetRememberedProjectFolder();
// Forgets the folders set and the project folder remembered while the
// program ran: the settings record's copies are in force again (a test
// puts the program back as it found it).
void ForgetWorkFolders();

// "<hard-disk folder>/TempReplay<suffix>".
std::string GetTempReplayPath(const char* suffix);

// The last export file; when none is stored, "export.wav" in the export
// folder.
std::string GetLastExportFile();
void SetLastExportFile(const char* path);

// A work folder setting as it stands, to be put back exactly: a folder set
// while the program runs comes back as set; without one, none is set again,
// the settings record gets its copy back and the program ini its key, or
// loses the key when it had none.
struct PathSettingSnapshot {
    int kind = 0;
    std::optional<std::string> set;
    std::string record;
    std::optional<std::string> stored;
};
PathSettingSnapshot TakePathSetting(int kind);
void RestorePathSetting(const PathSettingSnapshot& snapshot);

// A work folder set to a folder while it lives; the setting before comes
// back however the scope ends.
class WorkFolderScope {
public:
    WorkFolderScope(int kind, const char* folder) : m_before(TakePathSetting(kind))
    {
        SetPathSetting(kind, nullptr, folder, 0);
    }
    ~WorkFolderScope() { RestorePathSetting(m_before); }
    WorkFolderScope(const WorkFolderScope&) = delete;
    WorkFolderScope& operator=(const WorkFolderScope&) = delete;

private:
    PathSettingSnapshot m_before;
};

// The project folder set for a load that finds relative names there.
class ProjectFolderScope : public WorkFolderScope {
public:
    explicit ProjectFolderScope(const char* folder) : WorkFolderScope(kWorkFolderProjects, folder) {}
};
