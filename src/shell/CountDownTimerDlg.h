// The count-down before an automatic action (switching the computer off
// after a long operation): it shows the seconds left and ends with OK when
// they have run out, or with Cancel when the user stops it.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

class CCountDownTimerDlg : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    CCountDownTimerDlg(int seconds, CWnd* parent);
    ~CCountDownTimerDlg() override;

    int GetSeconds() const { return m_seconds; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    int m_seconds;
    unsigned int m_start = 0; // milliseconds; 0 before the start
};
