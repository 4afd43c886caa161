/*
 * Asks for a name in a modal dialog: AskNewName passes a starting name in, OnInitDialog puts it
 * into the field, and OnOK copies the field back to m_name before the dialog ends.
 */
#include "shell/RenameDlg.h"

#include "ResourceIds.h"
#include "core/StringTable.h"

CRenameDlg::CRenameDlg(CWnd* parent, UINT titleId, const std::string& name)
    : CZQPako_BeautyDialog(IDD_RENAME, parent), m_name(name), m_titleId(titleId)
{
}

BOOL CRenameDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    LoadDialogLayout("CCursorName.ini", false);
    if (const char* title = m_titleId ? FindStringTableText(m_titleId) : nullptr)
        SetWindowText(title);
    SetDlgItemText(IDC_RENAME_EDIT, m_name.c_str());
    if (CWnd* edit = GetDlgItem(IDC_RENAME_EDIT))
        GotoDlgCtrl(edit);
    // FALSE keeps the focus that GotoDlgCtrl set; TRUE would let the dialog manager choose it.
    return FALSE;
}

void CRenameDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_RENAME_EDIT, text);
    m_name = text.GetString();
    EndDialog(IDOK);
}

std::string AskNewName(CWnd* parent, UINT titleId, const char* initialName)
{
    const std::string initial = initialName ? initialName : "";
    CRenameDlg dialog(parent, titleId, initial);
    return dialog.DoModal() == IDOK ? dialog.GetName() : initial;
}
