/*
 * Shows the intro text in an edit field and takes it back into `text` on OK.
 */
#include "stylewizard/IntroEditDialog.h"

#include "ResourceIds.h"

BEGIN_MESSAGE_MAP(CIntroEditDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_VSW_INTRO_CLEAR, OnClearText)
END_MESSAGE_MAP()

CIntroEditDlg::CIntroEditDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_INTRO_EDIT, parent) {}

BOOL CIntroEditDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_VSW_INTRO_TEXT_EDIT", IDC_VSW_INTRO_TEXT, GetDlgItem(IDC_VSW_INTRO_TEXT), this);
    // The caption is not tried when the layout fails. Either failure leaves the field empty and
    // m_skinned false, which makes OnOK keep the old text.
    m_skinned = LoadDialogLayout("CIntroEditDlg.ini", false) &&
                SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    if (m_skinned)
        SetDlgItemText(IDC_VSW_INTRO_TEXT, text);
    return TRUE;
}

void CIntroEditDlg::OnOK()
{
    (void)UpdateData(TRUE);
    // An edit that never showed the text would only give back an empty one.
    if (CWnd* edit = m_skinned ? GetDlgItem(IDC_VSW_INTRO_TEXT) : nullptr)
        edit->GetWindowText(text);
    CZQPako_BeautyDialog::OnOK();
}

// Empties the field alone; `text` keeps its value until OnOK reads the field.
void CIntroEditDlg::OnClearText() { SetDlgItemText(IDC_VSW_INTRO_TEXT, ""); }
