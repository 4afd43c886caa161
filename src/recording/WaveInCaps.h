// The capabilities of the record device: its name, driver version, maker
// and product ids, and the classic PCM formats it takes as a grid of
// disabled check boxes (rates by columns; 8/16 bits, mono/stereo by rows).
#pragma once

#include "platform/mfc/Dialog.h"

class CWaveInCaps : public CDialog {
public:
    CWaveInCaps(UINT device, CWnd* parent);

protected:
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    UINT device_;
};

// The check box of format bit n (0: 11.025 kHz 8-bit mono ... 11: 44.1 kHz
// 16-bit stereo).
UINT WaveInCapsBox(int bit);
