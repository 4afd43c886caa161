// "Opzioni riproduzione": what the configured wave-out device offers, its
// name, driver version and ids, its sample formats and its features. It
// changes nothing: every box is disabled.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>

struct WAVEOUTCAPS;

class CWaveOutCaps : public CZQPako_BeautyDialog {
public:
    explicit CWaveOutCaps(CWnd* parent);

    BOOL OnInitDialog() override;
    // The device's capabilities into the controls.
    void ShowCapabilities(const WAVEOUTCAPS& caps);

protected:
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()
};
