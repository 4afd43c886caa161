/*
 * Runs a dialog that counts down a number of seconds and closes itself with IDOK at the end.
 * OnInitDialog notes the start time and starts the timer, and each tick works out the remaining
 * time from the clock.
 */
#include "shell/CountDownTimerDlg.h"

#include "ResourceIds.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "gui/core/Timers.h"
#include "listeners/TvRecorderServices.h"
#include "editing/MaintenanceServices.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT_PTR kTickTimer = 2078;
constexpr UINT kTickPeriod = 500;
constexpr UINT kSwitchOffText = 7495;

} // namespace

BEGIN_MESSAGE_MAP(CCountDownTimerDlg, CZQPako_BeautyDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CCountDownTimerDlg::CCountDownTimerDlg(int seconds, CWnd* parent)
    : CRemoteControlDialog(IDD_COUNTDOWN_TIMER, parent), m_seconds(seconds)
{
    // The service is given this object's address, so the destructor has to take it back.
    GetMaintenanceServices().AddRemoteControlConsumer(this);
}

CCountDownTimerDlg::~CCountDownTimerDlg() { GetMaintenanceServices().RemoveRemoteControlConsumer(this); }

BOOL CCountDownTimerDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    const bool recorder = GetTvRecorderServices().IsRecorderMode();
    if (!LoadDialogLayout(recorder ? "vcr/CCountDownTimer.ini" : "CCountDownTimer.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    // The table's text is the format; the seconds fill its "%d".
    std::string text = StringTableText(kSwitchOffText);
    // The number is put in by text replacement, so the table text is never used as a printf
    // format. Without a "%d" it is shown as it is.
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(m_seconds));
    SetDlgItemText(IDC_COUNTDOWN_TEXT, text.c_str());
    SetDlgItemText(IDC_COUNTDOWN_REMAINING, "");
    m_start = timeGetTime();
    SetTimer(kTickTimer, kTickPeriod, nullptr);
    return TRUE;
}

void CCountDownTimerDlg::OnTimer(UINT_PTR id)
{
    if (id != kTickTimer) {
        Default();
        return;
    }
    // Measured from the start time rather than by counting ticks, so late ticks do not prolong the
    // countdown. Fractions are cut off: after 2900 ms of 10 seconds, elapsed is 2 and "8 s" is
    // shown.
    const int elapsed = int((timeGetTime() - m_start) * 0.001);
    if (m_start && elapsed >= m_seconds) {
        KillTimer(kTickTimer);
        EndDialog(IDOK);
        return;
    }
    char remaining[32];
    std::snprintf(remaining, sizeof remaining, "%d s", m_seconds - elapsed);
    SetDlgItemText(IDC_COUNTDOWN_REMAINING, remaining);
}
