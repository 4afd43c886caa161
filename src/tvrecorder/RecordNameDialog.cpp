#include "tvrecorder/RecordNameDialog.h"

#include "ResourceIds.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/VideoDescription.h"
#include "shell/NewProjectDocument.h"
#include "shell/RequesterQuestions.h"
#include "shell/UsageCounters.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/Recorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

constexpr UINT IDS_NAME_ENTER_FILE_NAME = 4233, IDS_NAME_FILE_EXISTS = 1642, IDS_NAME_DELETE_RECORDING = 4942,
               IDS_NAME_OK = 2719, IDS_NAME_CANCEL = 1583, IDS_NAME_YES = 1638, IDS_NAME_NO = 1940;
constexpr uint32_t kNamedRecorderProjectFlag = 0x1000;
constexpr int kMaxRecordNameLength = 255;

bool HasUpperExtension(const std::string& path, const char* extension)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return ext == extension;
}

} // namespace

std::vector<std::string> CollectRecordingFiles(const std::string& projectFile)
{
    std::vector<std::string> referenced;
    if (HMMIO file = mmioOpen(projectFile.c_str(), nullptr, MMIO_READ)) {
        static_cast<void>(ListMediaFilesOfProjectFile(projectFile.c_str(), file, &referenced));
        mmioClose(file, 0);
    }
    referenced.push_back(projectFile);
    const std::filesystem::path folder = std::filesystem::weakly_canonical(
        std::filesystem::path(projectFile).parent_path());
    std::set<std::string> files;
    for (const std::string& path : referenced) {
        // A project may name files anywhere: only the recording's own folder is cleared.
        if (std::filesystem::weakly_canonical(std::filesystem::path(path).parent_path()) != folder) {
            LogPrintf(1, "record name: %s lies outside the recording's folder and stays\n", path.c_str());
            continue;
        }
        files.insert(path);
        std::vector<std::string> partners;
        CollectMediaFileVariants(path.c_str(), &partners);
        if (path != projectFile)
            partners.push_back(MakeH0FileName(path.c_str(), 1));
        if (HasUpperExtension(path, ".HDP")) {
            partners.push_back(std::filesystem::path(path).replace_extension(".avd").string());
            partners.push_back(std::filesystem::path(path).replace_extension(".h0").string());
        }
        files.insert(partners.begin(), partners.end());
    }
    return std::vector<std::string>(files.begin(), files.end());
}

CVideoRecorderRecordName::CVideoRecorderRecordName(CWnd* owner) : CRemoteControlDialog(IDD_RECORD_NAME, owner) {}

std::string CVideoRecorderRecordName::RecordFolder() const
{
    return m_pRecorder ? std::filesystem::path(m_pRecorder->CurrentRecordFile()).parent_path().string() : std::string();
}

BOOL CVideoRecorderRecordName::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("vcr\\CVideoRecorderRecordName.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    if (!m_pRecorder || !GetScheduledRecordings())
        return FALSE;
    m_strProposedName = "_" + std::filesystem::path(m_pRecorder->CurrentRecordFile()).stem().string();
    SetDlgItemText(IDC_VIDREC_RECORD_NAME, m_strProposedName.c_str());
    if (const struct_ExtendedRecordList* next = GetScheduledRecordings()->GetFirstEntry(); next && next->pStartTime) {
        const int64_t remaining = std::max<int64_t>(0, next->pStartTime->GetTime() - GetWallClockSeconds());
        if (remaining < 7)
            OnOK();
        else
            SetTimer(ID_RECORD_NAME_TIMER, UINT(remaining * 1000 - 5000));
    }
    return TRUE;
}

LRESULT CVideoRecorderRecordName::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == ID_RECORD_NAME_TIMER) {
        KillTimer(ID_RECORD_NAME_TIMER);
        OnOK();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_RECORD_NAME_DELETE && HIWORD(wParam) == BN_CLICKED) {
        OnDeleteRecording();
        return 0;
    }
    if (message == WM_DESTROY && m_pRecorder && m_pRecorder->GetSafeHwnd())
        ::InvalidateRect(m_pRecorder->GetSafeHwnd(), nullptr, TRUE);
    return CRemoteControlDialog::WindowProc(message, wParam, lParam);
}

void CVideoRecorderRecordName::OnOK()
{
    if (!m_pRecorder)
        return;
    CString typed;
    GetDlgItemText(IDC_VIDREC_RECORD_NAME, typed);
    std::string name(typed.GetString());
    name.resize(std::min<size_t>(name.size(), kMaxRecordNameLength));
    if (name.empty()) {
        ShowFlexMessage(StringTableText(IDS_NAME_ENTER_FILE_NAME).c_str(), IDS_NAME_OK, false, nullptr, this,
                        MB_ICONEXCLAMATION);
        return;
    }
    std::vector<char> clean(name.begin(), name.end());
    clean.push_back('\0');
    RemoveInvalidFileNameChars(clean.data());
    const std::string fileName = std::string(clean.data()) + GetMovieFileExtension();
    const std::string folder = RecordFolder();
    const std::string path = (std::filesystem::path(folder) / fileName).string();
    if (std::filesystem::exists(path)) {
        char question[1024];
        std::snprintf(question, sizeof question, StringTableText(IDS_NAME_FILE_EXISTS).c_str(), path.c_str());
        if (AskFlexTwoButtons(question, IDS_NAME_OK, IDS_NAME_CANCEL, nullptr, this, MB_ICONQUESTION) != 1)
            return;
    }
    ProjektInfo* project = m_pRecorder->RecordProject();
    if (!project)
        return;
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s", folder.c_str());
    RenameProjekt(project, fileName.c_str());
    if (!IsProjectNamed(project) && (project->pi_Flags2 & kNamedRecorderProjectFlag))
        CCRMSession::CountUse("ProjektOrdnerVCR", "MODULES", 0, 1, 1);
    SetProjectNamed(project, 1);
    EndDialog(IDOK);
}

void CVideoRecorderRecordName::OnCancel()
{
    if (m_pRecorder)
        m_pRecorder->SaveRecordVIP(m_strProposedName.c_str());
    EndDialog(IDCANCEL);
}

void CVideoRecorderRecordName::OnDeleteRecording()
{
    if (!m_pRecorder || AskFlexTwoButtons(StringTableText(IDS_NAME_DELETE_RECORDING).c_str(), IDS_NAME_YES, IDS_NAME_NO,
                                          nullptr, this, MB_ICONQUESTION) != 1)
        return;
    if (ProjektInfo* project = m_pRecorder->RecordProject()) {
        m_pRecorder->SaveRecordVIP(nullptr);
        const std::string projectFile = (std::filesystem::path(project->pi_DirName) / project->pi_FileName).string();
        const std::vector<std::string> files = CollectRecordingFiles(projectFile);
        m_pRecorder->CloseRecordVIP();
        for (const std::string& file : files) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
        EndDialog(RECORD_NAME_DELETED);
    }
    if (SampleBase && SampleBase->sb_PLProjektCount == 0)
        CreateNewProjektDocument(nullptr, 4, nullptr);
}
