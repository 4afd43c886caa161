/*
 * Shows text lines in a modal list dialog and can press OK by itself after a count-down. Lines and
 * time-out have to be set before DoModal, because OnInitDialog fills the list and starts the timer
 * from them. OnTimer then counts the seconds on the OK button until it closes the dialog.
 */
#include "export/ListRequesterDialog.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT_PTR kCountDownTimer = 1;

} // namespace

BEGIN_MESSAGE_MAP(CListRequesterWithTimeoutDlg, CZQPako_BeautyDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CListRequesterWithTimeoutDlg::CListRequesterWithTimeoutDlg(CWnd* parent)
    : CZQPako_BeautyDialog(IDD_LIST_REQUESTER, parent)
{
}

// A null text becomes an empty line, since a std::string must not be built from null.
void CListRequesterWithTimeoutDlg::AddLine(const char* text) { m_lines.emplace_back(text ? text : ""); }

int32_t CListRequesterWithTimeoutDlg::SetTimeout(int32_t seconds)
{
    const int32_t previous = m_timeout;
    m_timeout = seconds;
    return previous;
}

BOOL CListRequesterWithTimeoutDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    if (!LoadDialogLayout("CListRequesterWithTimeoutDlg.ini", false))
        return FALSE;
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST_REQUESTER_LINES));
    if (list) {
        CClientDC dc(list);
        int widest = 0;
        for (const std::string& line : m_lines) {
            list->AddString(line.c_str());
            // The widest line in pixels sets the scroll range; a list box does not work that out
            // from its strings.
            widest = std::max(widest,
                              static_cast<int>(dc.GetTextExtent(line.c_str(), static_cast<int>(line.size())).cx));
        }
        // Long lines scroll sideways.
        if (widest > 0 && widest > static_cast<int>(list->SendMessage(LB_GETHORIZONTALEXTENT)))
            list->SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest));
    }
    if (m_timeout != 0)
        SetTimer(kCountDownTimer, 1000, nullptr);
    return TRUE;
}

void CListRequesterWithTimeoutDlg::OnOK() { CDialog::OnOK(); }

// Shows the remaining seconds, then counts. With a time-out of 3 the ticks show 3, 2, 1 and 0, and
// the fourth tick, about four seconds after opening, closes the dialog.
void CListRequesterWithTimeoutDlg::OnTimer(UINT_PTR id)
{
    if (id != kCountDownTimer) {
        CZQPako_BeautyDialog::OnTimer(id);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_timeout - m_elapsed);
    SetDlgItemText(IDOK, text);
    if (m_elapsed == m_timeout) {
        // The timer is stopped before closing, so no further tick is asked for while the dialog
        // ends.
        KillTimer(kCountDownTimer);
        OnOK();
    }
    ++m_elapsed;
}

void ShowListRequesterWithTimeout(const std::vector<std::string>& lines, int32_t timeoutSeconds)
{
    CListRequesterWithTimeoutDlg dialog(AfxGetMainWnd());
    for (const std::string& line : lines)
        dialog.AddLine(line.c_str());
    dialog.SetTimeout(timeoutSeconds);
    dialog.DoModal();
}
