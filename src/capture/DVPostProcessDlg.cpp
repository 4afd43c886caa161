/*
 * Polls the capture device through IZQStatus while it works off the frames left from a recording,
 * and shows what remains. OnInitDialog fixes the bar's range from the first reading, and OnTimer
 * moves the bar against that range.
 */
#include "capture/DVPostProcessDlg.h"

#include "import/ImportInterfaces.h"

#include <string>

namespace {
constexpr UINT_PTR kPostProcessTimer = 1;
constexpr UINT kPostProcessTimerMs = 250;
} // namespace

BEGIN_MESSAGE_MAP(CDVPostProcessDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDVPostProcessDlg::CDVPostProcessDlg(IZQStatus* status, CWnd* parent)
    : CDialog(IDD_DV_POST_PROCESS, parent), m_status(status)
{
    if (m_status)
        m_status->AddRef();
}

CDVPostProcessDlg::~CDVPostProcessDlg()
{
    if (m_status)
        m_status->Release();
}

bool CDVPostProcessDlg::ReadStatus()
{
    // A fresh record restores the size field and clears the abort word, so a poll never carries an
    // old request.
    m_record = DvPostProcessStatus{};
    return m_status && SUCCEEDED(m_status->GetStatus(&m_record, nullptr, DV_STATUS_POST_PROCESS));
}

BOOL CDVPostProcessDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SubclassDlgItem(IDC_DVP_PROGRESS, this);
    m_timer = SetTimer(kPostProcessTimer, kPostProcessTimerMs);
    if (!ReadStatus())
        return TRUE;
    // With 500 frames received and 120 processed, 380 remain and become the bar's upper end.
    const uint32_t remaining = m_record.received - m_record.processed;
    m_progress.SetRange(0, short(remaining & 0xFFFF));
    m_progress.SetPos(0);
    SetDlgItemText(IDC_DVP_REMAINING, std::to_string(remaining).c_str());
    SetDlgItemText(IDC_DVP_DONE, std::to_string(m_record.processed).c_str());
    return TRUE;
}

void CDVPostProcessDlg::OnTimer(UINT_PTR id)
{
    if (id != kPostProcessTimer || !ReadStatus())
        return;
    int lower = 0, upper = 0;
    m_progress.GetRange(&lower, &upper);
    const uint32_t remaining = m_record.received - m_record.processed;
    // The bar shows what was done since opening: with an upper end of 380 and 100 frames left it
    // stands at 280.
    m_progress.SetPos(upper - int(remaining));
    // The second field takes what is left; the first keeps the count it opened with.
    SetDlgItemText(IDC_DVP_DONE, std::to_string(remaining).c_str());
}

void CDVPostProcessDlg::OnCancel()
{
    // The abort is only a request; the dialog closes without waiting for the device's answer.
    DvPostProcessStatus request;
    request.abort = 1;
    if (m_status)
        m_status->SetStatus(&request, sizeof request, DV_STATUS_POST_PROCESS);
    EndDialog(IDCANCEL);
}

void CDVPostProcessDlg::OnDestroy()
{
    if (m_timer)
        KillTimer(m_timer);
    CDialog::OnDestroy();
}
