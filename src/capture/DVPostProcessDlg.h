// The progress of a capture device's work after a recording: how many of
// the received frames it has processed, read four times a second from the
// device's status value 2. Cancel asks the device to give up.
#pragma once

#include "gui/controls/ProgressCtrl.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>

class IZQStatus;

constexpr UINT IDD_DV_POST_PROCESS = 218;
constexpr int IDC_DVP_PROGRESS = 1013, IDC_DVP_REMAINING = 1014, IDC_DVP_DONE = 1015;
// The device's status value of the post-processing, and its 20-byte record.
constexpr int32_t DV_STATUS_POST_PROCESS = 2;
struct DvPostProcessStatus {
    uint32_t size = sizeof(DvPostProcessStatus);
    uint32_t received = 0;
    uint32_t reserved = 0;
    uint32_t processed = 0;
    uint32_t abort = 0;
};

class CDVPostProcessDlg : public CDialog {
public:
    // Holds a reference on the status interface.
    CDVPostProcessDlg(IZQStatus* status, CWnd* parent);
    ~CDVPostProcessDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    const CZQ_ProgressCtrl& Progress() const { return m_progress; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    bool ReadStatus();

    IZQStatus* m_status;
    CZQ_ProgressCtrl m_progress;
    DvPostProcessStatus m_record{};
    UINT_PTR m_timer = 0;
};
