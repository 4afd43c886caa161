/*
 * Runs the dialog that restores a backed-up project from an optical disc. The choices live in the
 * shared GetDiscBackupPaths record: drive, target folder and the pictures-only flag are stored
 * there before the restore begins. OnInitDialog looks for drives with a disc and calls
 * OnDriveChanged, which fills the movie list. OnStart checks the choices and passes the ticks on
 * by row position, so the list has to stay in the order ListRestorableMovies returned.
 */
#include "editing/RestoreBackupDialog.h"

#include "editing/DiscBackup.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "platform/mmio/FileSystem.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"

namespace {

constexpr UINT IDS_NO_DISC_INSIDE = 3528;
constexpr UINT IDS_NO_DISC_DRIVE = 3529;
constexpr UINT IDS_NO_BACKUP_ON_DISC = 3952;
constexpr UINT IDS_CHOOSE_RESTORE_FOLDER = 3527;
constexpr UINT IDS_INVALID_PATH = 1778;
constexpr UINT IDS_FOLDER_READ_ONLY = 3326;
constexpr UINT IDS_CHOOSE_MOVIE = 3580;
// Limits the shown text alone; the stored restore folder keeps its full path.
constexpr int kShownFolderLength = 32;

// OnStart makes the same tests one at a time, so that it can show a different message for a bad
// path and for a read-only folder.
bool IsWritableFolder(const std::string& folder)
{
    return !folder.empty() && IsDirectory(folder.c_str()) && !IsFileReadOnly(folder.c_str());
}

} // namespace

BEGIN_MESSAGE_MAP(RestoreProjectBackupDlg, CZQPako_BeautyDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_RESTORE_DRIVE, OnDriveSelection)
    ON_BN_CLICKED(IDC_RESTORE_CHOOSE_FOLDER, OnChooseFolder)
    ON_BN_CLICKED(IDC_RESTORE_PICTURES_ONLY, OnPicturesOnly)
    ON_BN_CLICKED(IDC_RESTORE_START, OnStart)
END_MESSAGE_MAP()

RestoreProjectBackupDlg::RestoreProjectBackupDlg(CWnd* parent)
    : CZQPako_BeautyDialog(IDD_RESTORE_PROJECT_BACKUP, parent)
{
}

// The flag separates two kinds of empty result. With an empty drive D: and a disc in E: the answer
// is "E:\" and true; with D: alone it is an empty list and still true. The pointer is written
// unconditionally and must not be null.
std::vector<std::string> RestoreProjectBackupDlg::ReadyDiscDrives(bool* anyDrive)
{
    std::vector<std::string> drives;
    *anyDrive = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (GetDriveType(root.c_str()) != DRIVE_CDROM)
            continue;
        *anyDrive = true;
        // Ready: a disc is inside, so its root can be read.
        if (IsDirectory(ToNativePath(root.c_str()).c_str()))
            drives.push_back(root);
    }
    return drives;
}

BOOL RestoreProjectBackupDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_START_RESTORE", IDC_RESTORE_START, GetDlgItem(IDC_RESTORE_START), this);
    RegisterControlName("IDC_CHOOSE_CDROM_DRIVE", IDC_RESTORE_DRIVE, GetDlgItem(IDC_RESTORE_DRIVE), this);
    (void)LoadDialogLayout("CRestoreProjectBackupDlg.ini", false);
    (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    tagsZQCBDescription combo;
    combo.options = ZQCB_OPT_SUBCLASS;
    m_Drives.Setup(this, IDC_RESTORE_DRIVE, &combo);
    m_List.SubclassDlgItem(IDC_RESTORE_MOVIES, this);
    // SetCheck and GetCheck depend on the checkbox style, so it is set before the first row is
    // added.
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    CRect client;
    m_List.GetClientRect(&client);
    m_List.InsertColumn(0, "", LVCFMT_LEFT, client.Width());

    // A folder kept from earlier stays as long as it can be written to; otherwise the playlist
    // directory takes its place.
    DiscBackupPaths& paths = GetDiscBackupPaths();
    if (!IsWritableFolder(paths.restoreFolder) && SampleBase)
        paths.restoreFolder = SampleBase->ssb_PlayListDirectory;
    ShowRestoreFolder();
    CheckDlgButton(IDC_RESTORE_PICTURES_ONLY, m_PicturesOnly ? BST_CHECKED : BST_UNCHECKED);

    bool anyDrive = false;
    const std::vector<std::string> drives = ReadyDiscDrives(&anyDrive);
    if (drives.empty()) {
        ShowMessageId(anyDrive ? IDS_NO_DISC_INSIDE : IDS_NO_DISC_DRIVE, MB_OK | MB_ICONEXCLAMATION);
        // Ending the dialog during its initialisation closes it before it is shown.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    for (const std::string& drive : drives)
        m_Drives.AddString(drive.c_str());
    // SetCurSel sends no CBN_SELCHANGE, so the list has to be filled by a direct call.
    m_Drives.SetCurSel(0);
    OnDriveChanged();
    m_List.EnableWindow(!m_PicturesOnly);
    return TRUE;
}

void RestoreProjectBackupDlg::ShowRestoreFolder()
{
    SetDlgItemText(
        IDC_RESTORE_FOLDER,
        ShortenPathForDisplay(GetDiscBackupPaths().restoreFolder.c_str(), kShownFolderLength, false).c_str());
}

void RestoreProjectBackupDlg::OnDriveSelection() { OnDriveChanged(); }

void RestoreProjectBackupDlg::OnDriveChanged()
{
    const int chosen = m_Drives.GetCurSel();
    CString drive;
    // Without a selection GetCurSel gives a negative index, and the drive is then stored as an
    // empty string.
    if (chosen >= 0)
        m_Drives.GetLBText(chosen, drive);
    GetDiscBackupPaths().discDrive = drive.GetString();
    m_List.DeleteAllItems();
    int row = 0;
    for (const std::string& movie : ListRestorableMovies(GetDiscBackupPaths().discDrive)) {
        // Rows are added in the order of the movies, so row 2 is the third movie. Sorting the list
        // would tie the ticks to the wrong movies.
        m_List.InsertItem(row, movie.c_str());
        m_List.SetCheck(row++, TRUE);
    }
    CWnd* start = GetDlgItem(IDC_RESTORE_START);
    if (row == 0)
        ShowMessageId(IDS_NO_BACKUP_ON_DISC, MB_OK | MB_ICONINFORMATION);
    // A disc without movies keeps the start button disabled, even when only pictures are wanted.
    if (start)
        start->EnableWindow(row > 0);
}

void RestoreProjectBackupDlg::OnChooseFolder()
{
    char folder[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(IDS_CHOOSE_RESTORE_FOLDER, 0u, GetDiscBackupPaths().restoreFolder.c_str(),
                                             folder, MAX_PATH))
        return;
    // The folder is taken as chosen; whether it can be used is tested in OnStart.
    GetDiscBackupPaths().restoreFolder = folder;
    ShowRestoreFolder();
}

void RestoreProjectBackupDlg::OnPicturesOnly()
{
    m_PicturesOnly = IsDlgButtonChecked(IDC_RESTORE_PICTURES_ONLY) == BST_CHECKED ? 1 : 0;
    m_List.EnableWindow(!m_PicturesOnly);
}

void RestoreProjectBackupDlg::OnStart()
{
    const std::string& folder = GetDiscBackupPaths().restoreFolder;
    if (folder.empty() || !IsDirectory(folder.c_str())) {
        ShowMessageId(IDS_INVALID_PATH, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsFileReadOnly(folder.c_str())) {
        ShowMessageId(IDS_FOLDER_READ_ONLY, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_PicturesOnly = IsDlgButtonChecked(IDC_RESTORE_PICTURES_ONLY) == BST_CHECKED ? 1 : 0;
    bool anyTicked = false;
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        anyTicked = anyTicked || m_List.GetCheck(i);
    // With pictures only, the movie ticks do not matter, so an empty choice passes.
    if (!anyTicked && !m_PicturesOnly) {
        ShowMessageId(IDS_CHOOSE_MOVIE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    GetDiscBackupPaths().picturesOnly = m_PicturesOnly != 0;
    CWnd* start = GetDlgItem(IDC_RESTORE_START);
    // Disabled during the restore so that a second click cannot start another one on top; the
    // dialog stays open and the button comes back afterwards.
    if (start)
        start->EnableWindow(FALSE);
    RestoreCheckedMovies();
    if (start)
        start->EnableWindow(TRUE);
}

void RestoreProjectBackupDlg::RestoreCheckedMovies()
{
    // Holds one entry for each row, unticked ones included, because the position names the movie:
    // ticks on rows 0 and 2 of three give true, false, true.
    std::vector<bool> checked;
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        checked.push_back(m_List.GetCheck(i) != FALSE);
    // The leading colons reach the free function; without them the name would mean this method.
    ShowRestoreResult(::RestoreCheckedMovies(checked), false);
}

void RunRestoreProjectBackupDlg()
{
    // The result of the dialog is dropped, as OnStart has already done the work by the time it
    // closes.
    RestoreProjectBackupDlg dialog;
    (void)dialog.DoModal();
}
