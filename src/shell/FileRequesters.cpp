#include "shell/FileRequesters.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/ZqFileDialog.h"
#include "shell/DirDialog.h"
#include "shell/FolderCreation.h"
#include "shell/ProgramIni.h"

#include <atomic>
#include <cstring>

namespace {

constexpr UINT kPathLabel = 200;
constexpr UINT kOkButton = 2719;
constexpr DWORD kReadOnlyHidden = 0x4; // OFN_HIDEREADONLY
constexpr UINT kOpenTitles[] = {0, 145, 277, 278, 325, 383, 1525, 1526, 1527, 1528, 1573, 2699, 2701, 2703, 2715, 3646};

std::atomic<int> g_filterIndex{1};

std::string IniText(const char* section, const char* key)
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniText(section, key, "") : std::string();
}

// The places of every file requester: the project folder and the video folder.
void AddPlaces(CZqFileDialog& dialog)
{
    dialog.AddDirectory(IniText("Paths", "VipDirectory").c_str(), ZQFDAP_DEFAULT);
    dialog.AddDirectory(IniText("ContentPath", "VideoPath").c_str(), ZQFDAP_DEFAULT);
}

} // namespace

int GetRememberedFilterIndex() { return g_filterIndex; }

void SetRememberedFilterIndex(int index) { g_filterIndex = index; }

bool IsOpenFileTitle(UINT titleId)
{
    for (UINT id : kOpenTitles)
        if (id == titleId)
            return true;
    return false;
}

int AskFileName(std::string* path, UINT titleId, std::string* folder, std::string* fileName, UINT filterId, DWORD flags)
{
    const std::string filter = StringTableText(filterId);
    const bool open = (flags & ASKFILE_OPEN_FORM) || (IsOpenFileTitle(titleId) && !(flags & ASKFILE_SAVE_FORM));
    return AskFileNameEx(path, titleId, folder, fileName, filter.c_str(), open,
                         flags & ~(ASKFILE_OPEN_FORM | ASKFILE_SAVE_FORM), nullptr);
}

int AskFileNameEx(std::string* path, UINT titleId, std::string* folder, std::string* fileName, const char* filter,
                  bool openForm, DWORD dialogFlags, CWnd* owner)
{
    return AskFileNameTitled(path, StringTableText(titleId), folder, fileName, filter, 0, openForm, dialogFlags, owner);
}

int AskFileNameTitled(std::string* path, const std::string& title, std::string* folder, std::string* fileName,
                      const char* filter, int filterIndex, bool openForm, DWORD dialogFlags, CWnd* owner)
{
    if (!folder)
        return 0;
    if (path)
        path->clear();
    std::string start = *folder;
    std::string name = fileName ? *fileName : std::string();
    if (name.empty() && !start.empty() && !IsExistingDirectory(start)) {
        name = GetFileNameString(start.c_str());
        start = GetDirectoryString(start.c_str());
    }
    CZqFileDialog dialog(openForm, nullptr, name.c_str(), kReadOnlyHidden, filter ? filter : "",
                         owner ? owner : CWnd::GetSafeOwner(nullptr));
    AddPlaces(dialog);
    const std::string startFolder = WithoutTrailingSeparators(start);
    OPENFILENAME& settings = dialog.GetOpenFileNameA();
    settings.lpstrInitialDir = startFolder.c_str();
    settings.lpstrTitle = title.c_str();
    settings.nFilterIndex = DWORD(filterIndex > 0 ? filterIndex : GetRememberedFilterIndex());
    settings.Flags |= dialogFlags;
    if (dialog.DoModal() != IDOK)
        return 0;
    SetRememberedFilterIndex(dialog.GetFileTypeIndex());
    const std::string chosen = dialog.GetPathName().GetString();
    if (fileName && !fileName->empty())
        *fileName = GetFileNameString(chosen.c_str());
    *folder = GetDirectoryString(chosen.c_str());
    if (path)
        *path = chosen;
    return 1;
}

bool CopyWholePath(const std::string& path, char* out, size_t size)
{
    if (!out || path.size() + 1 > size)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

int AskOpenFileNames(std::vector<std::string>* files, const char* title, const char* folder, const char* fileName,
                     const char* filter, DWORD flags)
{
    if (!files)
        return 0;
    CZqFileDialog dialog(TRUE, nullptr, fileName, kReadOnlyHidden, filter ? filter : "", nullptr);
    AddPlaces(dialog);
    const std::string startFolder = WithoutTrailingSeparators(folder ? folder : "");
    OPENFILENAME& settings = dialog.GetOpenFileNameA();
    settings.lpstrInitialDir = startFolder.c_str();
    settings.lpstrTitle = title;
    settings.nFilterIndex = DWORD(GetRememberedFilterIndex());
    settings.Flags |= flags | OFN_ALLOWMULTISELECT;
    if (dialog.DoModal() != IDOK)
        return 0;
    SetRememberedFilterIndex(dialog.GetFileTypeIndex());
    for (POSITION at = dialog.GetStartPosition(); at;)
        files->push_back(dialog.GetNextPathName(at).GetString());
    return 1;
}

int AskDirectory(UINT titleId, std::string* folder, CWnd* owner)
{
    if (!folder)
        return 0;
    CDirDialog dialog(folder->c_str(), nullptr, DirOption::PathEdit, owner);
    dialog.title = StringTableText(titleId);
    dialog.pathLabel = StringTableText(kPathLabel);
    dialog.buttonText = StringTableText(kOkButton);
    if (dialog.DoModal() != IDOK)
        return 0;
    *folder = dialog.GetSelectedPath();
    return 1;
}
