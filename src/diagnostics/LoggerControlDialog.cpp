/*
 * Edits a private copy of the logging record in a modal dialog and hands it back when the user
 * confirms. Each channel line carries the index of its record entry, through which the level field
 * reads and writes the selected channel. Levels go into the copy as they are typed, while the
 * threshold and the path are read in OnOK.
 */
#include "diagnostics/LoggerControlDialog.h"

#include "core/TextFormat.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <string>

BEGIN_MESSAGE_MAP(CLoggerControlDialog, CZQPako_BeautyDialog)
    ON_CONTROL(LBN_SELCHANGE, IDC_LOG_CHANNELS, OnChannelSelected)
    ON_CONTROL(EN_CHANGE, IDC_LOG_CHANNEL_LEVEL, OnChannelLevelChanged)
END_MESSAGE_MAP()

CLoggerControlDialog::CLoggerControlDialog(CWnd* parent) : CZQPako_BeautyDialog(IDD_LOGGING_CONSOLE, parent) {}

bool CLoggerControlDialog::DoModalWithData(LoggerConsoleRecord& record)
{
    m_record = record;
    if (DoModal() != IDOK)
        return false;
    // Reached on OK alone, so a cancelled dialog leaves the caller's record as it was.
    record = m_record;
    return true;
}

BOOL CLoggerControlDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    (void)LoadDialogLayout("CLoggerControlDialog.ini", false, kDialogLayoutFolder, true);
    CenterWindow(AfxGetMainWnd());
    SetDlgItemText(IDC_LOG_FILE, m_record.logFile);
    SetDlgItemText(IDC_LOG_THRESHOLD, std::to_string(m_record.threshold).c_str());
    m_channels.SubclassDlgItem(IDC_LOG_CHANNELS, this);
    for (size_t i = 0; i < m_record.entries.size(); ++i) {
        // Unnamed entries get no line, so line numbers and entry indexes can differ; the item data
        // keeps the real index.
        if (!*m_record.entries[i].name)
            continue;
        const int item = m_channels.AddString(m_record.entries[i].name);
        if (item < 0 || m_channels.SetItemData(item, DWORD_PTR(i)) == LB_ERR) {
            m_channels.ResetContent();
            break;
        }
    }
    m_channels.SetCurSel(0);
    ShowSelectedLevel();
    return TRUE;
}

int CLoggerControlDialog::SelectedEntry() const
{
    const int item = m_channels.GetSafeHwnd() ? m_channels.GetCurSel() : LB_ERR;
    return item == LB_ERR ? -1 : int(m_channels.GetItemData(item));
}

void CLoggerControlDialog::ShowSelectedLevel()
{
    const int entry = SelectedEntry();
    // SetDlgItemText raises EN_CHANGE at once. The flag makes OnChannelLevelChanged ignore it, so
    // showing a level doesn't count as typing one.
    m_showing = true;
    SetDlgItemText(IDC_LOG_CHANNEL_LEVEL,
                   entry < 0 ? "" : std::to_string(m_record.entries[size_t(entry)].level).c_str());
    m_showing = false;
}

void CLoggerControlDialog::OnChannelSelected() { ShowSelectedLevel(); }

void CLoggerControlDialog::OnChannelLevelChanged()
{
    if (m_showing)
        return;
    CString text;
    GetDlgItemText(IDC_LOG_CHANNEL_LEVEL, text);
    bool reshow = false;
    if (SetTypedChannelLevel(m_record, SelectedEntry(), text.GetString(), &reshow) && reshow)
        ShowSelectedLevel();
}

void CLoggerControlDialog::OnOK()
{
    CString threshold, path;
    GetDlgItemText(IDC_LOG_THRESHOLD, threshold);
    GetDlgItemText(IDC_LOG_FILE, path);
    // The fields are read before the base class ends the dialog, while the controls still exist.
    m_record.threshold = ReadTypedLogLevel(threshold.GetString(), nullptr);
    StrCopySafe(m_record.logFile, path.GetString(), sizeof m_record.logFile);
    CZQPako_BeautyDialog::OnOK();
}

bool RunLoggingConsoleDialog(LoggerConsoleRecord& record)
{
    CLoggerControlDialog dialog(AfxGetMainWnd());
    return dialog.DoModalWithData(record);
}
