/*
 * Settles what happens to a file that cannot be opened, and keeps the list of folders that the
 * file requester starts from. DoModalResult picks the skinned dialog or the requester sink; both
 * take their text from FormatMessage and their file choice from OnChooseFile. The answer travels
 * in m_Result as an HRESULT, while a chosen path goes straight into the caller's buffer. The
 * dialog only reads the folder list; AddPath must be called separately for a folder to be
 * remembered.
 */
#include "projectfiles/LoadFileMissing.h"

#include "core/Messages.h"
#include "core/ResourceString.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::vector<CImportPathMemory::t_pathEntry>& Entries()
{
    // Built on first use and shared by the whole process, so every dialog sees the same folders.
    static std::vector<CImportPathMemory::t_pathEntry> entries;
    return entries;
}

} // namespace

// ---- CImportPathMemory ------------------------------------------------------------

int CImportPathMemory::AddPath(const char* folder, ProjektInfo* project)
{
    // Projects are told apart by pointer value alone; the pointer is stored and compared here,
    // never followed.
    t_pathEntry entry{};
    StrCopySafe(entry.path, folder, sizeof entry.path);
    entry.project = project;
    auto& entries = Entries();
    if (entries.capacity() == entries.size())
        entries.reserve(entries.size() + 10);
    // Inserting at the front keeps the list newest first, which both lookups rely on. A folder
    // added twice gets two entries.
    entries.insert(entries.begin(), entry);
    SetAlternateImportDirectory(entry.path);
    GetSettingsServices().SetProgramSettingString("Paths", "AlternateImportDirectory", entry.path);
    return 0;
}

// Call it repeatedly with the same index to walk one project's folders. With entries A (project
// 1), B (project 2), C (project 1) and index 0, project 1 gets A and index 1, then C and index 3,
// then E_FAIL and index -1.
HRESULT CImportPathMemory::GetNextPathOfProject(char* folder, int32_t* index, ProjektInfo* project)
{
    auto& entries = Entries();
    // An index of -1 left by an earlier end fails here again, so a finished walk does not restart
    // by itself. An empty list fails at index 0 too.
    if (!index || *index < 0 || *index >= int32_t(entries.size())) {
        if (index)
            *index = -1;
        return E_FAIL;
    }
    while (*index < int32_t(entries.size())) {
        const t_pathEntry& e = entries[size_t(*index)];
        // Advanced before the comparison, so a hit already leaves the index on the entry after it.
        ++*index;
        if (e.project == project) {
            if (folder)
                StrCopySafe(folder, e.path, 260);
            return S_OK;
        }
    }
    *index = -1;
    return E_FAIL;
}

// Returns the first entry with a different project pointer, which is the newest one. The folder is
// left untouched on E_FAIL.
HRESULT CImportPathMemory::GetPathOfOtherProject(char* folder, ProjektInfo* project)
{
    for (const t_pathEntry& e : Entries())
        if (e.project != project) {
            if (folder)
                StrCopySafe(folder, e.path, 260);
            return S_OK;
        }
    return E_FAIL;
}

int32_t CImportPathMemory::Count() { return int32_t(Entries().size()); }
void CImportPathMemory::Clear() { Entries().clear(); }

// ---- CLoadFileMissingDlg ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CLoadFileMissingDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_FILEMISSING_RETRY, OnRetry)
    ON_BN_CLICKED(IDC_FILEMISSING_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_FILEMISSING_SKIPALL, OnSkipAll)
    ON_BN_CLICKED(IDC_FILEMISSING_DIRECTORY, OnDirectory)
    ON_BN_CLICKED(IDC_FILEMISSING_CANCEL, OnCancelLoad)
END_MESSAGE_MAP()

CLoadFileMissingDlg::CLoadFileMissingDlg(char* pathBuffer, const char* missingName, int32_t index, int32_t total,
                                         ProjektInfo* project, DWORD flags)
    : CZQPako_BeautyDialog(IDD_LOAD_FILE_MISSING, nullptr), m_PathBuffer(pathBuffer), m_Index(index), m_Total(total),
      m_Project(project), m_Flags(flags)
{
    StrCopySafe(m_MissingName, missingName, sizeof m_MissingName);
}

const char* CLoadFileMissingDlg::LayoutFileName() const
{
    return (m_Flags & FILEMISSING_SMALL) ? "CLoadFileMissingDlgSmall.ini" : "CLoadFileMissingDlg.ini";
}

// The movie file flag wins over the unattended one when both are set. Whichever string is loaded
// must accept a name and two integers in that order, and snprintf cuts the result to size.
void CLoadFileMissingDlg::FormatMessage(char* out, int size) const
{
    UINT id = (m_Flags & FILEMISSING_MOVIE_FILE) ? 5153 : (m_Flags & FILEMISSING_UNATTENDED_TEXT) ? 8939 : 5448;
    std::string format = id == 8939 ? LoadStringChecked(id) : std::string(LoadResStringDefault(id, ""));
    // The string table's texts take the name, then two counts.
    std::snprintf(out, size_t(size), format.c_str(), m_MissingName, int(m_Index), int(m_Total));
}

// Fills the path buffer and m_Result but does not close anything; OnDirectory and AskThroughSink
// each finish in their own way.
bool CLoadFileMissingDlg::OnChooseFile()
{
    char folder[260] = {};
    // The start folder is the newest one of another project, else the newest of this project, else
    // the folder in the missing file's own path.
    if (FAILED(CImportPathMemory::GetPathOfOtherProject(folder, m_Project))) {
        int32_t index = 0;
        if (FAILED(CImportPathMemory::GetNextPathOfProject(folder, &index, m_Project)))
            GetDirectoryFromPath(m_MissingName, folder);
    }
    char name[260] = {};
    GetFileNameFromPath(m_MissingName, name);
    char proposal[520];
    JoinPath(proposal, folder, name);
    char chosen[1024] = {};
    bool changed = false;
    // On cancel neither the path buffer nor m_Result has changed, so the question can simply go
    // on.
    if (!GetRequesterServices().AskFileName(5154, 1540, proposal, chosen, sizeof chosen, &changed))
        return false;
    if (m_PathBuffer)
        StrCopySafe(m_PathBuffer, chosen, 260); // cut to 259 characters
    m_Result = E_FILEMISSING_NEWPATH;
    return true;
}

HRESULT CLoadFileMissingDlg::ClosedAnswer() const
{
    return (m_Flags & FILEMISSING_SMALL) ? E_FILEMISSING_SKIP : E_FILEMISSING_CANCEL;
}

BOOL CLoadFileMissingDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (m_Flags & FILEMISSING_SMALL)
        if (CWnd* cancel = GetDlgItem(IDC_FILEMISSING_CANCEL))
            cancel->ShowWindow(SW_HIDE);
    (void)LoadDialogLayout(LayoutFileName(), false);
    (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    char text[772];
    FormatMessage(text, sizeof text);
    if (CWnd* message = GetDlgItem(IDC_FILEMISSING_TEXT))
        message->SetWindowText(text);
    // After a retry that failed the same way, Salta is the default.
    const int preferred = m_RetryFailedAgain ? IDC_FILEMISSING_SKIP : IDC_FILEMISSING_RETRY;
    if (CWnd* button = GetDlgItem(preferred)) {
        // FALSE tells the dialog manager that the focus was set here; with TRUE it would move the
        // focus to its own first control.
        SetDefID(UINT(preferred));
        GotoDlgCtrl(button);
        return FALSE;
    }
    return TRUE;
}

// Every button ends the dialog with IDOK, so the EndDialog value says nothing about the choice;
// only m_Result does.
void CLoadFileMissingDlg::CloseWith(HRESULT code)
{
    m_Result = code;
    EndDialog(IDOK);
}

void CLoadFileMissingDlg::OnRetry() { CloseWith(E_FILEMISSING_RETRY); }
void CLoadFileMissingDlg::OnSkip() { CloseWith(E_FILEMISSING_SKIP); }
void CLoadFileMissingDlg::OnSkipAll() { CloseWith(E_FILEMISSING_SKIPALL); }
void CLoadFileMissingDlg::OnCancelLoad() { CloseWith(E_FILEMISSING_CANCEL); }

void CLoadFileMissingDlg::OnDirectory()
{
    // A cancelled requester leaves the question open.
    if (OnChooseFile())
        EndDialog(IDOK);
}

HRESULT CLoadFileMissingDlg::AskThroughSink()
{
    char text[772];
    FormatMessage(text, sizeof text);
    for (;;) {
        UiMessageBox box;
        box.text = text;
        box.caption = LoadResStringDefault(5146, "Impossibile trovare il file");
        // Button 3 of this box is Ignore, which means skip, and button 2 is Retry, matching the
        // default chosen in OnInitDialog.
        box.type = MB_ABORTRETRYIGNORE | (m_RetryFailedAgain ? MB_DEFBUTTON3 : MB_DEFBUTTON2) | MB_ICONEXCLAMATION;
        switch (GetUiSink().ShowBox(box)) {
        case IDC_FILEMISSING_RETRY:
        case IDRETRY: return E_FILEMISSING_RETRY;
        case IDC_FILEMISSING_SKIP:
        case IDIGNORE: return E_FILEMISSING_SKIP;
        case IDC_FILEMISSING_SKIPALL: return E_FILEMISSING_SKIPALL;
        case IDABORT: return (m_Flags & FILEMISSING_SMALL) ? E_FILEMISSING_SKIPALL : E_FILEMISSING_CANCEL;
        case IDC_FILEMISSING_DIRECTORY:
            if (OnChooseFile())
                return E_FILEMISSING_NEWPATH;
            break;                      // the requester was cancelled: ask again
        default: return ClosedAnswer(); // Annulla, or closed without a button
        }
    }
}

int CLoadFileMissingDlg::DoModalResult(HRESULT* code)
{
    if (AfxGetMainWnd()) {
        // S_OK serves as the mark for "no button chosen". It cannot be mistaken for an answer,
        // because all five answer codes have the failure bit set.
        m_Result = S_OK;
        DoModal();
        // Escape or the close box chose no button.
        if (m_Result == S_OK)
            m_Result = ClosedAnswer();
    } else
        m_Result = AskThroughSink();
    if (code)
        *code = m_Result;
    return 1;
}
