#include "online/KnowledgeDialog.h"

#include "ResourceIds.h"
#include "platform/mfc/WinApp.h"
#include "core/Messages.h"

CZqKnowledgeDialog::CZqKnowledgeDialog(CWnd* parent) : CZQPako_BeautyDialog(IDD_KNOWLEDGE, parent) {}

BOOL CZqKnowledgeDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CZqKnowledgeDialog.ini", false))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    CenterWindow(AfxGetMainWnd());
    m_searchTerm = LoadResStringDefault(8163, "Inserisci quà l'oggetto della ricerca:");
    UpdateData(FALSE);
    // The prompt stays until the user goes into the edit.
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CZqKnowledgeDialog::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    if (!GetDlgItem(IDC_KNOWLEDGE_TERM))
        return;
    CString term(m_searchTerm.c_str());
    DDX_Text(dx, IDC_KNOWLEDGE_TERM, term);
    if (dx->m_bSaveAndValidate)
        m_searchTerm = term.GetString();
}

BOOL CZqKnowledgeDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The first visit to the edit clears the prompt.
    if (LOWORD(wParam) == IDC_KNOWLEDGE_TERM && HIWORD(wParam) == EN_SETFOCUS && !m_edited) {
        m_edited = true;
        m_searchTerm.clear();
        UpdateData(FALSE);
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

void CZqKnowledgeDialog::OnOK()
{
    UpdateData(TRUE);
    if (!m_edited)
        m_searchTerm.clear();
    EndDialog(IDOK);
}
