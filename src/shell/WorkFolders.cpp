/*
 * Looks up and changes the program's work folders, each of which can be held in three places: a
 * slot for a folder set during this run, a fixed-size text in the settings record, and a key of
 * the program ini. Reading takes the slot first and the record otherwise; setting writes the slot,
 * the ini and, if the text fits, the record. Snapshots save and restore the three together. The
 * last export file is kept apart from this, in the registry, with the export folder as fallback.
 */
#include "shell/WorkFolders.h"

#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "export/ExportConfigEasy.h"
#include "platform/registry/Registry.h"
#include "platform/win32/Errors.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"

#include <cstring>
#include <optional>

namespace {

struct WorkFolder {
    int kind;
    const char* section;
    const char* key;
    char* setting; // the settings record's copy, written at exit
};

const WorkFolder* FindWorkFolder(int kind)
{
    SaveSampleBaseInfo& r = SaveSampleBase;
    static const WorkFolder folders[] = {
        {kWorkFolderProjects, "Paths", "VipDirectory", r.VipDirectory},
        {kWorkFolderCapture, "VideoCapture", "CaptureDirectory", r.CaptureDirectory},
        {kWorkFolderTvRecords, "VideoCapture", "MyTVPath", r.MyTVPath},
        {kWorkFolderTakes, "Paths", "TakeDirectory", r.TakeDirectory},
        {kWorkFolderTemp, "Paths", "TempDirectory", r.TempDirectory},
        {kWorkFolderHardDisk, "Paths", "HDDirectory", r.HDDirectory},
        {kWorkFolderExport, "Paths", "ExportDirectory", r.ExportDirectory},
        {kWorkFolderPictures, "ContentPath", "PicturePath", r.PicturePath},
    };
    for (const WorkFolder& f : folders)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

// A folder set while the program runs, kept whole; until then the settings
// record's copy (filled from the program ini at start) holds it.
constexpr int kWorkFolderSlots = kWorkFolderPictures + 1;

// Indexes without a check: callers look the kind up with FindWorkFolder first, and
// ForgetWorkFolders stays below kWorkFolderSlots. An empty optional means not set in this run,
// which differs from a folder set to an empty text.
std::optional<std::string>& Slot(int kind)
{
    static std::optional<std::string> slots[kWorkFolderSlots];
    return slots[kind];
}

std::string& RememberedProjectFolder()
{
    static std::string folder;
    return folder;
}

std::string FolderText(const WorkFolder& folder)
{
    const std::optional<std::string>& slot = Slot(folder.kind);
    return slot ? *slot : std::string(folder.setting);
}

// Creates the key when it does not exist yet. The caller closes the handle, unless it is null.
HKEY OpenExportConfiguratorKey()
{
    std::string path;
    HKEY key = nullptr;
    if (!GetExportConfiguratorKey(&path) ||
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

HRESULT GetPathSetting(int kind, ProjektInfo*, char* buffer, int size, DWORD flags)
{
    if (!buffer || size < 0)
        return E_INVALIDARG;
    if (!(flags & kPathKeepBuffer) && size > 0)
        std::memset(buffer, 0, size_t(size));
    const WorkFolder* folder = FindWorkFolder(kind);
    if (!folder)
        return E_INVALIDARG;
    const std::string text = FolderText(*folder);
    // A folder of 9 characters needs a size of 10, and a size of 0 is always refused here.
    if (text.size() + 1 > size_t(size))
        return E_INVALIDARG;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    if (kind == kWorkFolderProjects && (flags & kPathRememberProject))
        RememberedProjectFolder() = text;
    return S_OK;
}

HRESULT GetPathSettingStr(int kind, ProjektInfo*, std::string* out, DWORD flags)
{
    const WorkFolder* folder = FindWorkFolder(kind);
    if (!out || !folder)
        return E_INVALIDARG;
    *out = FolderText(*folder);
    if (kind == kWorkFolderProjects && (flags & kPathRememberProject))
        RememberedProjectFolder() = *out;
    return S_OK;
}

HRESULT SetPathSetting(int kind, ProjektInfo*, const char* text, DWORD flags)
{
    const WorkFolder* folder = FindWorkFolder(kind);
    if (!text || !folder)
        return E_INVALIDARG;
    // The slot takes the whole text, so reading gives it back uncut even when the record below
    // cannot hold it.
    Slot(kind) = text;
    // The settings record keeps its own fixed-size copy: it takes the folder
    // only when the whole folder fits, never a cut one that names another.
    if (std::strlen(text) < sizeof(SettingPath))
        std::strcpy(folder->setting, text);
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText(folder->section, folder->key, text, nullptr);
    if (kind == kWorkFolderProjects && (flags & kPathRememberProject))
        RememberedProjectFolder().clear();
    return S_OK;
}

PathSettingSnapshot TakePathSetting(int kind)
{
    PathSettingSnapshot snapshot;
    snapshot.kind = kind;
    const WorkFolder* folder = FindWorkFolder(kind);
    if (!folder)
        return snapshot;
    snapshot.set = Slot(kind);
    snapshot.record = folder->setting;
    // A missing key leaves stored unset, while a key with an empty value stores an empty text; the
    // restore deletes the key in the first case and writes it again in the second.
    if (CProgramIni* ini = GetAppIni(); ini && ini->HasIniKey(folder->section, folder->key))
        snapshot.stored = ini->GetIniText(folder->section, folder->key, "");
    return snapshot;
}

void RestorePathSetting(const PathSettingSnapshot& snapshot)
{
    const WorkFolder* folder = FindWorkFolder(snapshot.kind);
    if (!folder)
        return;
    // A folder set earlier in the run goes back through SetPathSetting, so slot and ini are
    // rewritten together; flags 0 leave the remembered project folder alone.
    if (snapshot.set) {
        SetPathSetting(snapshot.kind, nullptr, snapshot.set->c_str(), 0);
        return;
    }
    // Once the slot is empty, reading falls back to the record, so the record has to get its old
    // text as well.
    Slot(snapshot.kind).reset();
    StrCopySafe(folder->setting, snapshot.record.c_str(), sizeof(SettingPath));
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText(folder->section, folder->key, snapshot.stored ? snapshot.stored->c_str() : nullptr, nullptr);
}

HRESULT StorePathSetting(int kind, ProjektInfo* project, const char* text, DWORD flags)
{
    return SetPathSetting(kind, project, text, flags);
}

const std::string& GetRememberedProjectFolder() { return RememberedProjectFolder(); }

void ForgetWorkFolders()
{
    for (int kind = 0; kind < kWorkFolderSlots; ++kind)
        Slot(kind).reset();
    RememberedProjectFolder().clear();
}

std::string GetTempReplayPath(const char* suffix)
{
    std::string folder;
    GetPathSettingStr(kWorkFolderHardDisk, nullptr, &folder, 0);
    // With folder "/data/hd/" and suffix "1" the result is "/data/hd/TempReplay1"; the trailing
    // slash is dropped first so that it is not doubled.
    return WithoutTrailingSeparators(ForwardSlashes(folder)) + "/TempReplay" + (suffix ? suffix : "");
}

std::string GetLastExportFile()
{
    std::string path;
    if (HKEY key = OpenExportConfiguratorKey()) {
        DWORD type = 0, size = 0;
        // The first query only asks for type and size. The size counts the closing zero, so an
        // empty text has size 1 and is treated as none stored.
        if (RegQueryValueEx(key, "LastFile", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
            size > 1) {
            path.resize(size);
            if (RegQueryValueEx(key, "LastFile", nullptr, &type, reinterpret_cast<BYTE*>(path.data()), &size) !=
                ERROR_SUCCESS)
                path.clear();
            // Drops the closing zero, and whatever follows it, from the string's length.
            path.resize(std::strlen(path.c_str()));
        }
        RegCloseKey(key);
    }
    if (path.empty()) {
        std::string folder;
        GetPathSettingStr(kWorkFolderExport, nullptr, &folder, 0);
        path = JoinPathString(folder.c_str(), "export.wav");
    }
    return path;
}

void SetLastExportFile(const char* path)
{
    if (!path)
        return;
    if (HKEY key = OpenExportConfiguratorKey()) {
        // The length includes the closing zero, which the size test in GetLastExportFile relies
        // on.
        RegSetValueEx(key, "LastFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD(std::strlen(path) + 1));
        RegCloseKey(key);
    }
}
