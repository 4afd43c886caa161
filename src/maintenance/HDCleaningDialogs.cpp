/*
 * Runs two dialogs: one edits the file and folder lists of the cleaning wizard, the other shows a
 * text. Each list row displays a shortened path and carries the full one as a heap string in its
 * item data, so rows have to be added and removed through the helpers that allocate and free it.
 * The lists are filled from the caller's settings block when the dialog opens and copied back on
 * OK; until then, changing rows leaves the block's lists alone. The block is held by pointer and
 * must outlive the dialog.
 */
#include "maintenance/HDCleaningDialogs.h"

#include "ResourceIds.h"
#include "maintenance/CleanerTexts.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/ListBox.h"
#include "shell/CompactPath.h"
#include "shell/FileRequesters.h"

#include <algorithm>

namespace {

constexpr UINT IDS_HDC_FOLDERS_RELATED = 5356;
constexpr UINT IDS_HDC_FOLDERS_WASTE = 5357;
constexpr const char* kCaptionControl = "IDC_TITLE_CAPTION";
constexpr const char* kCaptionFont = "zqgui4_0_caption";

// Keeps the separator, so the file name starts at the length of the result: "/video/a.avi" gives
// "/video/". A path without a separator gives an empty string, and a folder that ends in one comes
// back whole.
std::string FolderPart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

BEGIN_MESSAGE_MAP(CHDCleaningExtendedSettingsDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_HDC_FILES_ADD, OnAddFiles)
    ON_BN_CLICKED(IDC_HDC_FOLDERS_ADD, OnAddFolder)
    ON_BN_CLICKED(IDC_HDC_FILES_REMOVE, OnRemoveFiles)
    ON_BN_CLICKED(IDC_HDC_FOLDERS_REMOVE, OnRemoveFolders)
    ON_BN_CLICKED(IDC_HDC_STANDARD, OnStandard)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHDCleaningExtendedSettingsDlg::CHDCleaningExtendedSettingsDlg(HDCleaningSettings* settings, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_HDC_SETTINGS, parent), m_settings(settings)
{
}

BOOL CHDCleaningExtendedSettingsDlg::OnInitDialog()
{
    if (!LoadDialogLayout("CHDCleaningExtendedSettingsDlg.ini", false))
        return TRUE;
    SetCaptionTexFont(kCaptionControl, kCaptionFont, false, true);
    CZQPako_BeautyDialog::OnInitDialog();
    ClearList(IDC_HDC_FILES);
    ClearList(IDC_HDC_FOLDERS);
    for (const std::string& file : m_settings->chosen)
        InsertPath(IDC_HDC_FILES, file, -1);
    for (const std::string& folder : m_settings->folders)
        InsertPath(IDC_HDC_FOLDERS, folder, -1);
    // In mode 0 the file list and its buttons can be used. In other modes they are greyed, yet the
    // list is still filled, so OK writes the chosen files back unchanged.
    const bool chosenFiles = m_settings->mode == 0;
    for (int id : {IDC_HDC_FILES_LABEL, IDC_HDC_FILES, IDC_HDC_FILES_ADD, IDC_HDC_FILES_REMOVE})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(chosenFiles);
    SetDlgItemText(IDC_HDC_FOLDERS_LABEL,
                   CleanerString(chosenFiles ? IDS_HDC_FOLDERS_RELATED : IDS_HDC_FOLDERS_WASTE).c_str());
    return TRUE;
}

void CHDCleaningExtendedSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    int subfolders = (m_settings->options & HDC_OPTION_SUBFOLDERS) ? 1 : 0;
    DDX_Check(dx, IDC_HDC_SUBFOLDERS, subfolders);
    // Replaces just the subfolder bit and keeps the others: options 0x3 with the box unticked
    // become 0x2. While the controls are being loaded, the settings are not written.
    if (dx->m_bSaveAndValidate)
        m_settings->options = (m_settings->options & ~HDC_OPTION_SUBFOLDERS) | (subfolders ? HDC_OPTION_SUBFOLDERS : 0);
}

void CHDCleaningExtendedSettingsDlg::InsertPath(int listId, const std::string& path, int index)
{
    HWND list = ::GetDlgItem(m_hWnd, listId);
    if (!list)
        return;
    // The shortening works on a copy, since the full path is still needed for the item data.
    std::string shown = path;
    CompactPathToWindow(list, shown, 3);
    const LRESULT at = ::SendMessage(list, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(shown.c_str()));
    // Uses the index the list reports, because the one passed in may be -1. A failed insert
    // reports a negative value, and then no string is allocated that no row would own.
    if (at >= 0)
        ::SendMessage(list, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(new std::string(path)));
}

// Reads the full paths from the item data, not the shortened text. A missing list gives an empty
// result.
std::vector<std::string> CHDCleaningExtendedSettingsDlg::ListPaths(int listId)
{
    std::vector<std::string> paths;
    HWND list = ::GetDlgItem(m_hWnd, listId);
    const int count = list ? int(::SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i)
        if (auto* path = reinterpret_cast<std::string*>(::SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)))
            paths.push_back(*path);
    return paths;
}

std::vector<int> CHDCleaningExtendedSettingsDlg::Selected(int listId)
{
    std::vector<int> selected;
    HWND list = ::GetDlgItem(m_hWnd, listId);
    const int count = list ? int(::SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
    // LB_GETSEL reports a negative value on error, so a row counts as selected just when the
    // answer is positive. The indices come out in ascending order, which RemoveSelected relies on.
    for (int i = 0; i < count; ++i)
        if (::SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0)
            selected.push_back(i);
    return selected;
}

void CHDCleaningExtendedSettingsDlg::ClearList(int listId)
{
    HWND list = ::GetDlgItem(m_hWnd, listId);
    const int count = list ? int(::SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
    // The strings go before the reset, because the list box drops the pointers without freeing
    // what they point to.
    for (int i = 0; i < count; ++i)
        delete reinterpret_cast<std::string*>(::SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0));
    if (list)
        ::SendMessage(list, LB_RESETCONTENT, 0, 0);
}

void CHDCleaningExtendedSettingsDlg::RemoveSelected(int listId)
{
    HWND list = ::GetDlgItem(m_hWnd, listId);
    std::vector<int> selected = Selected(listId);
    // Works from the bottom up, as deleting a row moves up those below it. With rows 1 and 3
    // selected, removing 1 first would turn 3 into 2.
    std::reverse(selected.begin(), selected.end());
    for (int i : selected) {
        delete reinterpret_cast<std::string*>(::SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0));
        ::SendMessage(list, LB_DELETESTRING, WPARAM(i), 0);
    }
}

// With exactly one row selected, the requester opens at that file and the files picked take its
// place; otherwise they go to the end.
void CHDCleaningExtendedSettingsDlg::OnAddFiles()
{
    const std::vector<int> selected = Selected(IDC_HDC_FILES);
    const std::vector<std::string> paths = ListPaths(IDC_HDC_FILES);
    std::string folder, name;
    if (selected.size() == 1) {
        const std::string& one = paths[size_t(selected[0])];
        folder = FolderPart(one);
        name = one.substr(folder.size());
    }
    std::vector<std::string> files;
    const std::string title = CleanerString(IDS_HDC_CHOOSE_FILES);
    const std::string filter = CleanerString(IDS_ALL_FILES_FILTER);
    if (AskOpenFileNames(&files, title.c_str(), folder.c_str(), name.c_str(), filter.c_str(), kOpenManyFlags) != 1)
        return;
    int at = -1;
    // The old row goes after the requester has been confirmed, so cancelling keeps it. It also
    // goes before the list is read for duplicates, so picking the same file again puts it back.
    if (selected.size() == 1) {
        at = selected[0];
        RemoveSelected(IDC_HDC_FILES);
    }
    // A file listed already is not listed twice, however short the list
    // shows its path.
    const std::vector<std::string> listed = ListPaths(IDC_HDC_FILES);
    for (const std::string& file : files)
        if (std::find(listed.begin(), listed.end(), file) == listed.end())
            InsertPath(IDC_HDC_FILES, file, at);
}

void CHDCleaningExtendedSettingsDlg::OnAddFolder()
{
    const std::vector<int> selected = Selected(IDC_HDC_FOLDERS);
    std::string folder;
    // Folder rows end in a separator, so the requester starts in the selected folder itself, not
    // in its parent.
    if (selected.size() == 1)
        folder = FolderPart(ListPaths(IDC_HDC_FOLDERS)[size_t(selected[0])]);
    if (AskDirectory(IDS_HDC_CHOOSE_FILES, &folder, this) != 1)
        return;
    int at = -1;
    if (selected.size() == 1) {
        at = selected[0];
        RemoveSelected(IDC_HDC_FOLDERS);
    }
    // The search takes folders with a trailing separator.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    InsertPath(IDC_HDC_FOLDERS, folder, at);
}

void CHDCleaningExtendedSettingsDlg::OnRemoveFiles() { RemoveSelected(IDC_HDC_FILES); }

void CHDCleaningExtendedSettingsDlg::OnRemoveFolders() { RemoveSelected(IDC_HDC_FOLDERS); }

// Swaps the folder rows for the defaults and leaves the file rows alone. The settings take this
// over on OK.
void CHDCleaningExtendedSettingsDlg::OnStandard()
{
    ClearList(IDC_HDC_FOLDERS);
    for (const std::string& folder : m_settings->defaults)
        InsertPath(IDC_HDC_FOLDERS, folder, -1);
}

void CHDCleaningExtendedSettingsDlg::OnOK()
{
    // Both lists are read before the base closes the dialog, since OnDestroy frees the strings the
    // rows point to.
    m_settings->chosen = ListPaths(IDC_HDC_FILES);
    m_settings->folders = ListPaths(IDC_HDC_FOLDERS);
    CZQPako_BeautyDialog::OnOK();
}

// WM_DESTROY reaches the dialog while its child windows still exist, so the row strings can be
// freed here whichever way the dialog was closed.
void CHDCleaningExtendedSettingsDlg::OnDestroy()
{
    ClearList(IDC_HDC_FILES);
    ClearList(IDC_HDC_FOLDERS);
    Default();
}

CHDCleaningDetailsDlg::CHDCleaningDetailsDlg(const std::string& text, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_HDC_NOTES, parent), m_text(text)
{
}

BOOL CHDCleaningDetailsDlg::OnInitDialog()
{
    if (!LoadDialogLayout("CHDCleaningDetailsDlg.ini", false))
        return TRUE;
    SetCaptionTexFont(kCaptionControl, kCaptionFont, false, true);
    CZQPako_BeautyDialog::OnInitDialog();
    SetDlgItemText(IDC_HDC_NOTES_TEXT, m_text.c_str());
    return TRUE;
}
