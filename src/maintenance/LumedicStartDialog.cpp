/*
 * Shows a modal dialog and returns the task picked in it as an offset from IDC_LUMEDIC_TASK_NONE,
 * or -1 on cancel.
 */
#include "maintenance/LumedicStartDialog.h"

#include "gui/core/SafeWindow.h"
#include "ResourceIds.h"

BEGIN_MESSAGE_MAP(CLumedicStartDlg, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LUMEDIC_TASK_NONE, IDC_LUMEDIC_TASK_REMOVE_OBJECT, OnTaskButton)
END_MESSAGE_MAP()

CLumedicStartDlg::CLumedicStartDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_LUMEDIC_START, parent) {}

BOOL CLumedicStartDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CLumedicStartDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    // Checks the first of these two buttons that exists, so m_task and the visible choice agree
    // from the start.
    for (int id : {IDC_LUMEDIC_TASK_NONE, IDC_LUMEDIC_TASK_DETAIL})
        if (GetDlgItem(id)) {
            SafeCheckDlgButton(this, id, BST_CHECKED);
            m_task = id - IDC_LUMEDIC_TASK_NONE;
            break;
        }
    return TRUE;
}

void CLumedicStartDlg::OnTaskButton(UINT id)
{
    UpdateData(TRUE);
    // A click that leaves the button unchecked keeps the previous task.
    if (SafeIsDlgButtonChecked(this, static_cast<int>(id)) == BST_CHECKED)
        m_task = static_cast<int>(id) - IDC_LUMEDIC_TASK_NONE;
}

int ShowLumedicStartDialog()
{
    CLumedicStartDlg dialog;
    const INT_PTR end = dialog.DoModal();
    // The window is gone by now, but the object still holds the task.
    return end == IDCANCEL ? -1 : dialog.Task();
}
