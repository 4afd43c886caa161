/*
 * Runs the modal dialogs that ask for one file, several files or a folder, and supplies the words
 * those dialogs and the system message boxes show. Calls with string ids are resolved to texts
 * first and then passed along to a function that takes the texts, builds the dialog and runs it.
 * The caller's strings give the start values and receive the choice after OK. The number of the
 * chosen file type is the state kept between calls: it is read before a dialog opens and stored
 * only after OK, so a cancel leaves it alone.
 */
#include "shell/FileRequesters.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/ZqFileDialog.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/MessageBox.h"
#include "shell/ButtonTexts.h"
#include "shell/DirDialog.h"
#include "shell/FolderCreation.h"
#include "shell/TevFileDialog.h"
#include "shell/ProgramIni.h"
#include "shell/WorkFolders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace {

// Used twice: as the label over the folder requester's path field and as the path word of the file
// choosers.
constexpr UINT kPathLabel = 200;
// The system boxes' own words beside the shared button texts.
constexpr UINT kAbortLabel = 1631, kRetryLabel = 137, kIgnoreLabel = 1089;
// A title missing here gives the save form unless the caller sets ASKFILE_OPEN_FORM. Id 0 is
// listed, so a call with title id 0 opens.
constexpr UINT kOpenTitles[] = {0, 145, 277, 278, 325, 383, 1525, 1526, 1527, 1528, 1573, 2699, 2701, 2703, 2715, 3646};
// Kept apart from kOpenTitles: 277, 325, 2715 and 3646 are not in it, so with those titles the
// description requester takes the save form where AskFileName takes the open form.
constexpr UINT kDescribedOpenTitles[] = {0, 145, 278, 383, 1525, 1526, 1527, 1528, 1573, 2699, 2701, 2703};

// Counted from 1 like nFilterIndex, so the start value picks the first type. Being atomic, it can
// be read and set from different threads without a lock.
std::atomic<int> g_filterIndex{1};
// Only AskOpenFileNameOwnIndex reads and sets this one, so its choice never shifts the type the
// other requesters start with.
std::atomic<int> g_ownFilterIndex{1};

std::string IniText(const char* section, const char* key)
{
    // Without a program ini the result is the same empty string that a missing key gives.
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniText(section, key, "") : std::string();
}

// The places of every file requester: the project folder and the video folder.
void AddPlaces(CZqFileDialog& dialog)
{
    std::string projects;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &projects, 0);
    dialog.AddDirectory(projects.c_str(), ZQFDAP_DEFAULT);
    dialog.AddDirectory(IniText("ContentPath", "VideoPath").c_str(), ZQFDAP_DEFAULT);
}

// The chosen path into the caller's buffers: the name (when one was given)
// and the folder.
void WriteBack(const std::string& chosen, std::string* path, std::string* folder, std::string* fileName)
{
    // The name is replaced only when the caller came with one. A caller passing an empty string
    // finds it still empty and takes the choice from path and folder.
    if (fileName && !fileName->empty())
        *fileName = GetFileNameString(chosen.c_str());
    if (folder)
        *folder = GetDirectoryString(chosen.c_str());
    if (path)
        *path = chosen;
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
    // The open flag wins over everything; the save flag only overrules the title. Title 145 alone
    // opens, 145 with ASKFILE_SAVE_FORM saves, and with both flags it opens again.
    const bool open = (flags & ASKFILE_OPEN_FORM) || (IsOpenFileTitle(titleId) && !(flags & ASKFILE_SAVE_FORM));
    // The two form flags are this module's own and must be masked out, because the remaining bits
    // are merged into the dialog's Flags.
    return AskFileNameEx(path, titleId, folder, fileName, filter.c_str(), open,
                         flags & ~(ASKFILE_OPEN_FORM | ASKFILE_SAVE_FORM), nullptr);
}

int AskFileNameEx(std::string* path, UINT titleId, std::string* folder, std::string* fileName, const char* filter,
                  bool openForm, DWORD dialogFlags, CWnd* owner)
{
    // The 0 stands for no file type of its own, so the remembered one is used.
    return AskFileNameTitled(path, StringTableText(titleId), folder, fileName, filter, 0, openForm, dialogFlags, owner);
}

int AskFileNameTitled(std::string* path, const std::string& title, std::string* folder, std::string* fileName,
                      const char* filter, int filterIndex, bool openForm, DWORD dialogFlags, CWnd* owner)
{
    // This return comes before path is cleared, so path keeps its old content here, while a cancel
    // leaves it empty.
    if (!folder)
        return 0;
    if (path)
        path->clear();
    std::string start = *folder;
    std::string name = fileName ? *fileName : std::string();
    // A start value that is no folder is taken as a whole file path: "/films/trip.avi" with no
    // name given becomes the name "trip.avi" in "/films". A name from the caller prevents the
    // split.
    if (name.empty() && !start.empty() && !IsExistingDirectory(start)) {
        name = GetFileNameString(start.c_str());
        start = GetDirectoryString(start.c_str());
    }
    CZqFileDialog dialog(openForm, nullptr, name.c_str(), OFN_HIDEREADONLY, filter ? filter : "",
                         owner ? owner : CWnd::GetSafeOwner(nullptr));
    AddPlaces(dialog);
    // The settings below hold bare pointers, so this string and title must stay alive until
    // DoModal has returned; a temporary would leave them dangling.
    const std::string startFolder = WithoutTrailingSeparators(start);
    OPENFILENAME& settings = dialog.GetOpenFileNameA();
    settings.lpstrInitialDir = startFolder.c_str();
    settings.lpstrTitle = title.c_str();
    settings.nFilterIndex = DWORD(filterIndex > 0 ? filterIndex : GetRememberedFilterIndex());
    // Added to the flags already there, so OFN_HIDEREADONLY stays in force.
    settings.Flags |= dialogFlags;
    if (dialog.DoModal() != IDOK)
        return 0;
    SetRememberedFilterIndex(dialog.GetFileTypeIndex());
    WriteBack(dialog.GetPathName().GetString(), path, folder, fileName);
    return 1;
}

int AskFileNameWithDescription(std::string* path, UINT titleId, std::string* folder, std::string* fileName,
                               const char* filter, bool openForm, DWORD dialogFlags, std::string* description,
                               CWnd* owner)
{
    if (path)
        path->clear();
    // The open form shows the description row even when the caller passes no string for it; the
    // save form needs the string.
    if (openForm || description)
        dialogFlags |= CTevFileDialog::kShowDescription;
    CTevFileDialogEx dialog(openForm, StringTableText(titleId), folder ? *folder : std::string(),
                            fileName ? *fileName : std::string(), filter, GetRememberedFilterIndex(), dialogFlags,
                            owner ? owner : AfxGetMainWnd(), description ? *description : std::string());
    if (dialog.DoModal() != IDOK)
        return 0;
    SetRememberedFilterIndex(dialog.GetFilterIndex());
    const std::string chosen = dialog.GetPathName();
    // The name is set here even when the caller's was empty, unlike in WriteBack, which therefore
    // gets a null name below.
    if (fileName)
        *fileName = GetFileNameString(chosen.c_str());
    WriteBack(chosen, path, folder, nullptr);
    if (description)
        *description = dialog.GetDescription();
    return 1;
}

int AskFileNameWithDescriptionId(std::string* path, UINT titleId, std::string* folder, std::string* fileName,
                                 UINT filterId, DWORD dialogFlags, std::string* description, CWnd* owner)
{
    // Held in a local so that the pointer passed on stays valid while the dialog is up.
    const std::string filter = StringTableText(filterId);
    const bool open = std::find(std::begin(kDescribedOpenTitles), std::end(kDescribedOpenTitles), titleId) !=
                      std::end(kDescribedOpenTitles);
    return AskFileNameWithDescription(path, titleId, folder, fileName, filter.c_str(), open, dialogFlags, description,
                                      owner);
}

bool AskOpenFileNameOwnIndex(std::string* path, const char* title, std::string* folder, std::string* fileName,
                             const char* filter)
{
    if (path)
        path->clear();
    CTevFileDialogEx dialog(true, title ? title : "", folder ? *folder : std::string(),
                            fileName ? *fileName : std::string(), filter, g_ownFilterIndex, 0, nullptr, {});
    if (dialog.DoModal() != IDOK)
        return false;
    g_ownFilterIndex = dialog.GetFilterIndex();
    // Here the rule of WriteBack applies again: an empty fileName stays empty.
    WriteBack(dialog.GetPathName(), path, folder, fileName);
    return true;
}

bool CopyWholePath(const std::string& path, char* out, size_t size)
{
    // The ending zero needs room too: "/a/b" has 4 bytes and fits from size 5 on. A refusal leaves
    // out untouched.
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
    CZqFileDialog dialog(TRUE, nullptr, fileName, OFN_HIDEREADONLY, filter ? filter : "", nullptr);
    AddPlaces(dialog);
    const std::string startFolder = WithoutTrailingSeparators(folder ? folder : "");
    OPENFILENAME& settings = dialog.GetOpenFileNameA();
    settings.lpstrInitialDir = startFolder.c_str();
    settings.lpstrTitle = title;
    settings.nFilterIndex = DWORD(GetRememberedFilterIndex());
    // Multiple selection is forced on whatever the caller's flags say, since the result is read as
    // a list below.
    settings.Flags |= flags | OFN_ALLOWMULTISELECT;
    if (dialog.DoModal() != IDOK)
        return 0;
    SetRememberedFilterIndex(dialog.GetFileTypeIndex());
    // GetNextPathName moves the position on, and it becomes null after the last file. Entries
    // already in files stay in front; a cancel adds nothing.
    for (POSITION at = dialog.GetStartPosition(); at;)
        files->push_back(dialog.GetNextPathName(at).GetString());
    return 1;
}

int AskDirectory(UINT titleId, std::string* folder, CWnd* owner)
{
    if (!folder)
        return 0;
    // The folder string is only read here and is overwritten after OK, so a cancel keeps the
    // caller's start folder.
    CDirDialog dialog(folder->c_str(), nullptr, DirOption::PathEdit, owner ? owner : AfxGetMainWnd());
    dialog.title = StringTableText(titleId);
    dialog.pathLabel = StringTableText(kPathLabel);
    dialog.buttonText = StringTableText(IDS_OK);
    if (dialog.DoModal() != IDOK)
        return 0;
    *folder = dialog.GetSelectedPath();
    return 1;
}

void InstallSystemBoxTexts()
{
    // The choices answer to their first letter, OK and Cancel to Enter and Escape.
    const auto choice = [](UINT id) { return "&" + StringTableText(id); };
    // The texts are copied at the time of the call, so a change of language shows in the boxes
    // only after another call.
    MessageBoxTexts texts;
    texts.ok = StringTableText(IDS_OK);
    texts.cancel = StringTableText(IDS_CANCEL);
    texts.yes = choice(IDS_YES);
    texts.no = choice(IDS_NO);
    texts.abort = choice(kAbortLabel);
    texts.retry = choice(kRetryLabel);
    texts.ignore = choice(kIgnoreLabel);
    SetMessageBoxTexts(std::move(texts));
}

void InstallFileRequesterTexts()
{
    // Each of the choosers' words and the id of its text.
    const std::pair<std::string FileDialogTexts::*, UINT> ids[] = {
        {&FileDialogTexts::openTitle, 325},     {&FileDialogTexts::saveTitle, 62100},
        {&FileDialogTexts::folderTitle, 62101}, {&FileDialogTexts::lookIn, 62102},
        {&FileDialogTexts::folder, 62103},      {&FileDialogTexts::fileName, 62104},
        {&FileDialogTexts::fileType, 62105},    {&FileDialogTexts::path, kPathLabel},
        {&FileDialogTexts::open, 62106},        {&FileDialogTexts::save, 62107},
        {&FileDialogTexts::ok, IDS_OK},         {&FileDialogTexts::cancel, 1583},
        {&FileDialogTexts::fileNotFound, 327},  {&FileDialogTexts::pathNotFound, 62108},
        {&FileDialogTexts::replaceFile, 1642},  {&FileDialogTexts::yes, IDS_YES},
        {&FileDialogTexts::no, IDS_NO},
    };
    FileDialogTexts texts;
    // Each row pairs a member pointer with a string id, so a further word needs only a row in the
    // table above.
    for (const auto& [text, id] : ids)
        texts.*text = StringTableText(id);
    SetFileDialogTexts(std::move(texts));
}
