/*
 * Runs the modal settings dialog of the media-centre screens on top of the recorder window.
 * Opening it copies the settings from SaveSampleBase into the controls and three folder strings;
 * browsing and resetting change just those strings and their labels. OK checks the folders and
 * writes the strings back, while leaving by Cancel keeps the stored folders as they were. The
 * labels show compacted paths, so the strings, not the control texts, hold the real folders.
 */
#include "tvrecorder/VideoRecorderSettingsMediaCenterDlg.h"

#include "ResourceIds.h"
#include "audio/Playback.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "shell/CompactPath.h"
#include "shell/FileRequesters.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/Recorder.h"

#include <climits>
#include <cstdio>
#include <filesystem>

namespace {

constexpr UINT IDS_MCSET_CANNOT_USE_FOLDER = 1625, IDS_MCSET_CHOOSE_FOLDER = 7225, IDS_MCSET_OK = 2719;

// The error_code overload reports a failed lookup instead of throwing, so an unreachable path
// simply counts as no folder. A path to a plain file gives false as well.
bool IsExistingFolder(const std::string& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

// The setting needs room for 260 bytes, 259 characters and the terminator snprintf writes. Longer
// text would be cut here, which is why OnBrowseFolder and DefaultMediaCenterFolder apply the same
// limit beforehand.
void StoreFolder(char* setting, const std::string& folder)
{
    std::snprintf(setting, kMediaCenterFolderLength + 1, "%s", folder.c_str());
}

} // namespace

// The value is built in 64 bits and held at INT32_MAX after each digit, so a long number cannot
// overflow: "3000000000" passes 300000000, would become 3000000000 and ends as 2147483647. Null,
// an empty text or a leading sign gives 0.
int32_t ParsePhotoLength(const char* text)
{
    int64_t value = 0;
    for (const char* c = text; c && *c >= '0' && *c <= '9'; ++c)
        value = std::min<int64_t>(value * 10 + (*c - '0'), INT32_MAX);
    return int32_t(value);
}

std::string DefaultMediaCenterFolder(int kind)
{
    char folder[MAX_PATH] = {};
    GetSpecialWindowsFolder(folder, kind | FOLDER_CREATE);
    std::string path = folder;
    // A trailing slash goes unless it is the whole path: "D:/Music/" becomes "D:/Music", "/"
    // stays.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path.size() <= kMediaCenterFolderLength ? path : std::string();
}

CVideoRecorderSettingsMediaCenterDlg::CVideoRecorderSettingsMediaCenterDlg(CWnd* owner)
    : CRemoteControlDialog(IDD_MEDIACENTER_SETTINGS, owner), m_pRecorder(GetRecorderWindow())
{
}

BOOL CVideoRecorderSettingsMediaCenterDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    static_cast<void>(LoadDialogLayout("vcr\\CVideoRecorderSettingsDlgMC.ini", false));
    static_cast<void>(SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true));
    // Without a recorder window the dialog still opens, but its fields stay unfilled and OnOK and
    // OnResetFolders return at once.
    if (!m_pRecorder)
        return TRUE;
    char length[16];
    std::snprintf(length, sizeof length, "%d", SaveSampleBase.VidRecDefaultFotoLen);
    SetDlgItemText(IDC_MCSET_PHOTO_LENGTH, length);
    CheckDlgButton(IDC_MCSET_MUSIC_SHUFFLE, SaveSampleBase.VidRecMusicSuffle ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MCSET_SMART_PREVIEW, SaveSampleBase.VidRecVideosUseSmartPreview ? BST_CHECKED : BST_UNCHECKED);
    m_strPhotoFolder = SaveSampleBase.VidRecMC_DefaultFotosPath;
    m_strMusicFolder = SaveSampleBase.VidRecMC_DefaultMusicPath;
    m_strVideoFolder = SaveSampleBase.VidRecMC_DefaultVideoPath;
    ShowFolder(IDC_MCSET_PHOTO_FOLDER, m_strPhotoFolder);
    ShowFolder(IDC_MCSET_MUSIC_FOLDER, m_strMusicFolder);
    ShowFolder(IDC_MCSET_VIDEO_FOLDER, m_strVideoFolder);
    return TRUE;
}

void CVideoRecorderSettingsMediaCenterDlg::ShowFolder(UINT controlId, const std::string& folder)
{
    CWnd* control = GetDlgItem(int(controlId));
    if (!control)
        return;
    // Compacting works on a copy, so the shortened text stays out of the folder string that OK
    // later stores.
    std::string shown = folder;
    CompactPathToWindow(control->GetSafeHwnd(), shown, 0);
    control->SetWindowText(shown.c_str());
}

// Null for other ids matters because WindowProc tests a range of ids: one lying between the browse
// buttons without being one of them ends in OnBrowseFolder without effect.
std::string* CVideoRecorderSettingsMediaCenterDlg::FolderOfCommand(UINT commandId)
{
    switch (commandId) {
    case IDC_MCSET_BROWSE_PHOTOS: return &m_strPhotoFolder;
    case IDC_MCSET_BROWSE_MUSIC: return &m_strMusicFolder;
    case IDC_MCSET_BROWSE_VIDEOS: return &m_strVideoFolder;
    default: return nullptr;
    }
}

void CVideoRecorderSettingsMediaCenterDlg::ShowCannotUseFolder(const std::string& folder)
{
    char text[1024];
    // The table text is the format string, so each translation has to keep a single %s for the
    // folder. Messages over 1023 characters are cut.
    std::snprintf(text, sizeof text, StringTableText(IDS_MCSET_CANNOT_USE_FOLDER).c_str(), folder.c_str());
    ShowFlexMessageKeyed(text, IDS_MCSET_OK, false, "VideoRecorderSettingsMediaCenterDlg", IDS_MCSET_CANNOT_USE_FOLDER,
                         this, MB_ICONEXCLAMATION);
}

void CVideoRecorderSettingsMediaCenterDlg::OnBrowseFolder(UINT commandId)
{
    std::string* row = FolderOfCommand(commandId);
    if (!row)
        return;
    // The requester starts from the row's present folder and edits a copy; a cancelled or refused
    // choice leaves the row untouched.
    std::string chosen = *row;
    if (!AskDirectory(IDS_MCSET_CHOOSE_FOLDER, &chosen, this))
        return;
    // A folder the setting cannot hold whole is refused: a shortened one would name another folder.
    if (!IsExistingFolder(chosen) || chosen.size() > kMediaCenterFolderLength) {
        ShowCannotUseFolder(chosen);
        return;
    }
    *row = chosen;
    // The label's id is taken to lie 105 below that of its browse button. Renumbering one of them
    // in ResourceIds.h without the other would send the path to a wrong control.
    ShowFolder(commandId - 105, chosen);
}

// Replaces the strings and labels but not the stored settings, which wait for OK. FOLDER_CREATE in
// the helper takes effect at once, so a folder made here remains after Cancel.
void CVideoRecorderSettingsMediaCenterDlg::OnResetFolders()
{
    if (!m_pRecorder)
        return;
    m_strPhotoFolder = DefaultMediaCenterFolder(FOLDER_MY_PICTURES);
    m_strVideoFolder = DefaultMediaCenterFolder(FOLDER_MY_VIDEOS);
    m_strMusicFolder = DefaultMediaCenterFolder(FOLDER_MY_MUSIC);
    ShowFolder(IDC_MCSET_PHOTO_FOLDER, m_strPhotoFolder);
    ShowFolder(IDC_MCSET_MUSIC_FOLDER, m_strMusicFolder);
    ShowFolder(IDC_MCSET_VIDEO_FOLDER, m_strVideoFolder);
}

void CVideoRecorderSettingsMediaCenterDlg::OnOK()
{
    if (!m_pRecorder)
        return;
    CString length;
    GetDlgItemText(IDC_MCSET_PHOTO_LENGTH, length);
    SaveSampleBase.VidRecDefaultFotoLen = ParsePhotoLength(length.GetString());
    SaveSampleBase.VidRecMusicSuffle = IsDlgButtonChecked(IDC_MCSET_MUSIC_SHUFFLE) == BST_CHECKED ? 1 : 0;
    SaveSampleBase.VidRecVideosUseSmartPreview = IsDlgButtonChecked(IDC_MCSET_SMART_PREVIEW) == BST_CHECKED ? 1 : 0;
    // The last folder of the order music, video, photos that is no existing folder blocks OK.
    std::string missing;
    for (const std::string* folder : {&m_strMusicFolder, &m_strVideoFolder, &m_strPhotoFolder})
        if (!IsExistingFolder(*folder))
            missing = *folder;
    if (!missing.empty()) {
        ShowCannotUseFolder(missing);
        return;
    }
    // The folders are written together after the test, so a refused OK leaves the three stored
    // paths unchanged and the dialog open for a correction.
    StoreFolder(SaveSampleBase.VidRecMC_DefaultFotosPath, m_strPhotoFolder);
    StoreFolder(SaveSampleBase.VidRecMC_DefaultMusicPath, m_strMusicFolder);
    StoreFolder(SaveSampleBase.VidRecMC_DefaultVideoPath, m_strVideoFolder);
    EndDialog(IDOK);
}

LRESULT CVideoRecorderSettingsMediaCenterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled clicks return 0 here and do not reach the base class; other messages go on to it.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (id == IDC_MCSET_OK) {
            OnOK();
            return 0;
        }
        if (id == IDC_MCSET_RESET_FOLDERS) {
            OnResetFolders();
            return 0;
        }
        if (id >= IDC_MCSET_BROWSE_PHOTOS && id <= IDC_MCSET_BROWSE_VIDEOS) {
            OnBrowseFolder(id);
            return 0;
        }
    }
    return CRemoteControlDialog::WindowProc(message, wParam, lParam);
}

// Gives IDCANCEL without opening when there is no recorder or no media browser. Playback is
// stopped before DoModal, which returns after the dialog closes; the project is tested on its own
// because the playing state alone does not supply a pointer.
INT_PTR RunMediaCenterSettings(CRecorder* recorder)
{
    if (!recorder || !recorder->MediaBrowser())
        return IDCANCEL;
    if (IsPlaying(nullptr, 0))
        if (ProjektInfo* playing = GetPlayingProject())
            StopPlayingProject(playing);
    CVideoRecorderSettingsMediaCenterDlg settings(recorder);
    return settings.DoModal();
}
