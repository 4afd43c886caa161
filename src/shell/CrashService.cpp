/*
 * At program start, looks for a crash log and a rescue file and offers to restore the project and
 * to send the log. CheckCrashAtStartup compares the files found with the time of the last check
 * kept in CrashService.ini, then hands the paths to CCrashServiceDialog or, without a main window,
 * asks through the sink. Both lead to RestoreRescuedProject, which opens the file, gives the
 * project its former name and a normal folder and deletes the rescue file. Sending goes through
 * CCrashServiceDialogSend, which packs the log and the user's notice and uploads the archive.
 */
#include "shell/CrashService.h"

#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "audio/SampleBase.h"
#include "import/InfoZip.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/mfc/WinApp.h"
#include "platform/net/HttpUpload.h"
#include "platform/profile/Profile.h"
#include "platform/shell/Shell.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/ButtonTexts.h"
#include "shell/CrashGuard.h"
#include "shell/OnlineServices.h"
#include "shell/RequesterMessages.h"
#include "shell/RequesterQuestions.h"
#include "shell/UsageCounters.h"
#include "ResourceIds.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kServiceSection = "System";
// The installation file that names the upload address.
constexpr DWORD kWebInstallationKind = 0x3000B;
// The number under which "do not show again" of the restore message is kept.
constexpr long kRestoredMessageKey = 1753;

std::string ServiceIniPath(const std::string& folder) { return folder + "CrashService.ini"; }

std::string ReadServiceValue(const std::string& folder, const char* key, const char* defaultText, DWORD size)
{
    // `size` counts the terminator, so 16 allows at most 15 characters; longer values are cut. The
    // buffer is then shortened to the text before its first zero byte.
    std::string buffer(size, '\0');
    GetPrivateProfileString(kServiceSection, key, defaultText, buffer.data(), size, ServiceIniPath(folder).c_str());
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file's creation time where the file system keeps one, else its last
// change; read with the file opened for reading and writing, like a file in
// use by another program counts as not there. -1 when it cannot be opened.
int64_t FileTime(const std::string& path, bool creation)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // An empty path with AT_EMPTY_PATH asks about the open descriptor itself. STATX_BTIME in the
    // returned mask tells whether the file system supplied a creation time; without it the last
    // change stands in. A failed statx also gives -1, which compares as older than a positive
    // check time.
    struct statx info {};
    int64_t time = -1;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info) == 0)
        time = creation && (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    close(fd);
    return time;
}

bool IsUsableRescueFile(const std::string& path)
{
    const int32_t code = CFileType(path.c_str()).m_TypeCode;
    return code != 0 && code != -2 && code != -3;
}

std::string DefaultProjectFolder()
{
    const SettingsServices& links = GetSettingsServices();
    if (links.GetProjectFolder)
        return links.GetProjectFolder();
    return GetSpecialFolderPath(CSIDL_MYVIDEO);
}

// The project's name before the crash: its file name without extension,
// cut before "_Crash_".
std::string NameBeforeCrash(const char* fileName)
{
    char title[256] = {};
    SplitPathComponents(fileName ? fileName : "", nullptr, nullptr, title, nullptr);
    std::string name = title;
    // Holiday_Crash_ with a date and time behind it gives Holiday. A name without the mark is kept
    // whole, and the first mark counts, so A_Crash_B_Crash_ gives A.
    const size_t cut = name.find("_Crash_");
    if (cut != std::string::npos)
        name.resize(cut);
    return name;
}

void MoveShownMoviesTo(const std::string& folder)
{
    if (!SampleBase)
        return;
    for (auto* movie = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); movie; movie = NextEntry(movie))
        if (HasProjektView(movie))
            std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s", folder.c_str());
}

bool OpensAsDiscProject(const CProjectFileName& name) { return name.HasExtension(".DIP") || name.IsDiscProjectFile(1); }

// A .DIP file also counts as a disc project, and RestoreRescuedProject asks OpensAsDiscProject
// first, so such a file takes the disc route there and not the loader.
bool OpensThroughLoader(const CProjectFileName& name)
{
    static const char* const extensions[] = {".DIP", ".LMS", ".CTF", ".ALB", ".ZAV"};
    if (name.IsMovieFile(0))
        return true;
    for (const char* extension : extensions)
        if (name.HasExtension(extension))
            return true;
    return false;
}

// The crash module counted once per new crash (the handler cannot count).
void CountCrashModule(const std::string& folder)
{
    const std::string module = ReadServiceValue(folder, "lastCrashModule", "", 256);
    if (!module.empty())
        CCRMSession::CountUse(module.c_str(), "CRASH_MODUL", CRM_FILE_NAME, 1, 1);
}

// Without a window the offer goes to the program's sink as one question.
uint32_t AskThroughSink(const std::string& rescue)
{
    // A log alone raises no question here; only a rescue file can be offered.
    if (rescue.empty())
        return 0;
    UiTwoButtonQuestion question;
    question.text = LoadStringChecked(4802);
    question.firstButton = "Ripristina progetto";
    question.secondButton = "Chiudi";
    if (GetUiSink().AskTwoButtons(question) != 1)
        return 0;
    RestoreRescuedProject(rescue);
    return CRASH_PROJECT_RESTORED;
}

} // namespace

// Looks only at the crash folder's own entries, so a copy still in the .autosave subfolder is not
// offered. Returns an empty string when the folder cannot be opened or holds no usable file.
std::string FindNewestRescueFile()
{
    const std::string folder = GetCrashFolder(false);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string newest;
    int64_t newestTime = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".MFI") != 0)
            continue;
        const std::string path = folder + name;
        if (!IsFile(path) || !IsUsableRescueFile(path))
            continue;
        const int64_t created = FileTime(path, true);
        // The first usable file is taken whatever its time, even -1; after that only a strictly
        // later one replaces it, so equal times keep the one found first. With times 100, 300, 200
        // the second file wins.
        if (newest.empty() || created > newestTime)
            newest = path, newestTime = created;
    }
    closedir(dir);
    return newest;
}

uint32_t CheckCrashAtStartup()
{
    const std::string folder = GetCrashFolder(false);
    std::string log = folder + "Crash.log";
    if (!IsFile(log))
        log.clear();
    const std::string rescue = FindNewestRescueFile();
    if (log.empty() && rescue.empty())
        return 0;
    const std::string checkText = ReadServiceValue(folder, "lastCrashDirectoryCheck", "0", 128);
    const int64_t lastCheck = std::atoll(checkText.c_str());
    // Without a stored time, whatever was found counts as new. Otherwise one of the files must be
    // strictly later: with a last check at 1000, a log changed at 1200 goes on and one changed at
    // 1000 does not. The log goes by its last change, the rescue file by its creation time where
    // there is one.
    if (!checkText.empty() && lastCheck != 0) {
        const bool logNewer = !log.empty() && FileTime(log, false) > lastCheck;
        const bool rescueNewer = !logNewer && !rescue.empty() && FileTime(rescue, true) > lastCheck;
        if (!logNewer && !rescueNewer)
            return 0;
    }
    // A missing or non-numeric version reads as 0 and ends the check; the stored time then stays
    // unchanged.
    if (std::atoi(ReadServiceValue(folder, "CrashServiceVersion", "0", 16).c_str()) < 1)
        return 0;
    CountCrashModule(folder);
    uint32_t result = 0;
    if (AfxGetMainWnd()) {
        CCrashServiceDialog dialog(log, rescue, nullptr);
        dialog.DoModal();
        result = dialog.m_Result;
    } else {
        result = AskThroughSink(rescue);
    }
    // Stored after the dialog or question, so that files left in place are not offered again at
    // the next start unless something newer appears. The earlier returns skip this write.
    const std::string now = std::to_string(static_cast<long long>(time(nullptr)));
    WritePrivateProfileString(kServiceSection, "lastCrashDirectoryCheck", now.c_str(), ServiceIniPath(folder).c_str());
    return result;
}

// A version such as 10, 0, 1, 5 is sent as 10.0.1.5. The module and address are those last
// recorded in CrashService.ini, with defaults standing in when nothing was recorded.
std::string BuildCrashUploadUrl()
{
    const std::string folder = GetCrashFolder(false);
    std::string version = GetProductVersion();
    std::erase(version, ' ');
    for (char& c : version)
        if (c == ',')
            c = '.';
    std::string address = ReadInstallationString(kWebInstallationKind, "WEB", "CrashLogDestination", "");
    AppendUrlParameter(address, "progname", GetProductName());
    AppendUrlParameter(address, "versioninfo", version);
    AppendUrlParameter(address, "language", GetVersionLanguageCode());
    AppendUrlParameter(address, "modulename", ReadServiceValue(folder, "lastCrashModule", "unknown", 256));
    AppendUrlParameter(address, "moduleaddress", ReadServiceValue(folder, "lastCrashAddress", "0xFFFFFFFF", 128));
    return address;
}

std::string FindTextViewer()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // find gives npos after the last colon, and min turns that into the text's length. For
    // /usr/bin:/bin the pieces end at 8 and 13; start then becomes 14, past the length of 13, and
    // the loop stops. Empty pieces are skipped.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/xdg-open";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// False when no opener is registered, the kind is not supported or the opening fails; the rescue
// file then stays for another attempt.
bool RestoreRescuedProject(const std::string& rescuePath, CWnd* owner)
{
    const CProjectFileName name(rescuePath.c_str());
    ProjektInfo* project = nullptr;
    const bool disc = OpensAsDiscProject(name);
    if (disc) {
        if (auto open = GetDiscServices().OpenDiscProject)
            project = open(rescuePath.c_str(), 0);
    } else if (OpensThroughLoader(name)) {
        if (auto open = GetViewServices().OpenProjectInteractive)
            project = open(rescuePath.c_str());
    }
    if (!project)
        return false;
    ShowFlexMessageKeyed(LoadStringChecked(9297).c_str(), IDS_OK, true, "CrashGuard", kRestoredMessageKey, owner,
                         MB_ICONINFORMATION);
    // Marks the project as not named by the user and as changed, because the file it was opened
    // from is deleted below.
    SetProjectNamed(project, 0);
    SetProjektChangeCount(project, 1);
    const std::string folder = DefaultProjectFolder();
    if (disc) {
        const std::string base = NameBeforeCrash(GetDiscProjectName(project));
        SetDiscProjectName(project, base.c_str());
        SetDiscProjectFolder(project, folder.c_str());
        // Its movies would otherwise be saved into the crash folder, where
        // old rescue files are deleted.
        MoveShownMoviesTo(folder);
    } else {
        char renamed[MODEL_NAME_LEN];
        std::snprintf(renamed, sizeof renamed, "%s", NameBeforeCrash(project->pi_FileName).c_str());
        SetExtensionMvm(renamed, true);
        RenameProjekt(project, renamed);
        std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s", folder.c_str());
    }
    std::remove(rescuePath.c_str());
    return true;
}

// ---- CCrashServiceDialog ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCrashServiceDialog, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_CRASHSVC_VIEW_LOG, OnViewLog)
    ON_BN_CLICKED(IDC_CRASHSVC_RESTORE, OnRestoreProject)
    ON_BN_CLICKED(IDC_CRASHSVC_SEND, OnSendLog)
END_MESSAGE_MAP()

CCrashServiceDialog::CCrashServiceDialog(std::string logPath, std::string rescuePath, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_CRASH_SERVICE, parent), m_LogPath(std::move(logPath)),
      m_RescuePath(std::move(rescuePath))
{
}

// The small layout serves whenever one of the two files is missing; OnInitDialog then also closes
// up the unused group.
const char* CCrashServiceDialog::LayoutFileName() const
{
    return !m_LogPath.empty() && !m_RescuePath.empty() ? "CCrashServiceDialog.ini" : "CCrashServiceDialogSmall.ini";
}

BOOL CCrashServiceDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout(LayoutFileName(), true))
        return TRUE;
    static const int logGroup[] = {IDC_CRASHSVC_SEND,      IDC_CRASHSVC_VIEW_LOG,  IDC_CRASHSVC_LOG_GROUP,
                                   IDC_CRASHSVC_LOG_TEXT1, IDC_CRASHSVC_LOG_TEXT2, IDC_CRASHSVC_LOG_TEXT3};
    static const int projectGroup[] = {IDC_CRASHSVC_RESTORE,       IDC_CRASHSVC_PROJECT_GROUP,
                                       IDC_CRASHSVC_PROJECT_TEXT1, IDC_CRASHSVC_PROJECT_TEXT2,
                                       IDC_CRASHSVC_PROJECT_TEXT3, IDC_CRASHSVC_PROJECT_TEXT4};
    // With no log, the project group moves up into the gap; with no rescue file only the close
    // button does, as no other group lies below.
    if (m_LogPath.empty())
        CloseUpGroup(logGroup, IDC_CRASHSVC_LOG_GROUP, projectGroup);
    else if (m_RescuePath.empty())
        CloseUpGroup(projectGroup, IDC_CRASHSVC_PROJECT_GROUP, {});
    return TRUE;
}

// Hides one group and moves what lies below it (the other group and the
// close button) up into its place; the dialog shrinks by the same height.
void CCrashServiceDialog::CloseUpGroup(std::span<const int> hidden, int frame, std::span<const int> below)
{
    CRect gone;
    if (CWnd* group = GetDlgItem(frame)) {
        group->GetWindowRect(&gone);
        ScreenToClient(&gone);
    }
    // A frame 100 high moves the rest by 106, so with the frame's top at 20 a control at 160 lands
    // at 54.
    const int height = gone.Height() + 6;
    for (int id : hidden)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    std::vector<int> moved(below.begin(), below.end());
    moved.push_back(IDOK);
    for (int id : moved)
        if (CWnd* control = GetDlgItem(id)) {
            CRect place;
            control->GetWindowRect(&place);
            ScreenToClient(&place);
            if (place.top > gone.top)
                control->MoveWindow(place.left, place.top - height, place.Width(), place.Height());
        }
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.Width(), window.Height() - height);
}

void CCrashServiceDialog::OnViewLog()
{
    const std::string viewer = FindTextViewer();
    if (!viewer.empty() && !m_LogPath.empty())
        SpawnProgram({viewer, m_LogPath});
}

void CCrashServiceDialog::OnSendLog()
{
    CCrashServiceDialogSend send(m_LogPath, this);
    if (send.DoModal() != IDOK || send.m_Sent != 1)
        return;
    for (int id : {IDC_CRASHSVC_SEND, IDC_CRASHSVC_VIEW_LOG})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    // The log is deleted only after a confirmed upload. Clearing m_LogPath as well makes OnViewLog
    // do nothing from then on.
    std::remove(m_LogPath.c_str());
    m_LogPath.clear();
    m_Result |= CRASH_LOG_SENT;
}

void CCrashServiceDialog::OnRestoreProject()
{
    m_Result |= CRASH_PROJECT_RESTORED;
    if (m_RescuePath.empty() || !RestoreRescuedProject(m_RescuePath, this))
        return;
    if (CWnd* restore = GetDlgItem(IDC_CRASHSVC_RESTORE))
        restore->EnableWindow(FALSE);
    m_RescuePath.clear();
}

// ---- CCrashServiceDialogSend ----------------------------------------------------------

CCrashServiceDialogSend::CCrashServiceDialogSend(std::string logPath, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_CRASH_SERVICE_SEND, parent), m_LogPath(std::move(logPath))
{
}

BOOL CCrashServiceDialogSend::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CCrashServiceDialogSend.ini", true))
        return TRUE;
    SetDlgItemText(IDC_CRASHSVC_NOTICE, "");
    return TRUE;
}

// Works with up to two temporary files in the crash folder, UserNotice.txt and CrashLog.zip, and
// removes both before returning; the log itself is left to the caller. True only when the upload
// was reported as sent.
bool CCrashServiceDialogSend::SendReport(const std::string& notice)
{
    const std::string folder = GetCrashFolder(false);
    const std::string noticePath = folder + "UserNotice.txt";
    const std::string archive = folder + "CrashLog.zip";
    std::vector<std::string> files{m_LogPath};
    if (!notice.empty()) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // notice is on disk before the archive is made.
        std::ofstream(noticePath, std::ios::binary | std::ios::trunc) << notice;
        files.push_back(noticePath);
    }
    bool sent = false;
    CInfoZip zip;
    if (zip.LoadZipDll()) {
        std::vector<const char*> names;
        for (const std::string& file : files)
            names.push_back(file.c_str());
        if (zip.Zip(archive.c_str(), names.data(), int(names.size())) == 1) {
            // The album component sends it when it is there; it tells the user.
            if (OnlineServices& online = GetOnlineServices(); online.SendFileThroughComponent) {
                sent = online.SendFileThroughComponent(archive.c_str(), BuildCrashUploadUrl().c_str(),
                                                       LoadResStringDefault(9296, ""), LoadResStringDefault(9300, ""));
            } else {
                // Without the component the program uploads by itself and shows the outcome, text
                // 9296 for success and 9300 for failure.
                sent = PostFileToAddress(BuildCrashUploadUrl(), archive).sent;
                ShowMessageId(sent ? 9296 : 9300, sent ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
            }
        }
        zip.UnloadZipDll();
        std::remove(archive.c_str());
    }
    std::remove(noticePath.c_str());
    return sent;
}

void CCrashServiceDialogSend::OnOK()
{
    CString notice;
    GetDlgItemText(IDC_CRASHSVC_NOTICE, notice);
    // The dialog closes only after a successful send; otherwise it stays open with the notice
    // still in the field, and OnSendLog keeps the log.
    m_Sent = SendReport(notice.GetString()) ? 1 : 0;
    if (m_Sent)
        EndDialog(IDOK);
}
