// The video engine's options: a check box per flag of VEFlags and a radio
// button per implementation of dynamic size and position; the word is
// rebuilt from the controls at every click and written to the program ini
// when the dialog closes.
#pragma once

#include "diagnostics/DebugDialog.h"

class CPerformanceDialog;

class CVideoEngineOptionsDialog : public CZQ_DebugDialog {
public:
    explicit CVideoEngineOptionsDialog(CPerformanceDialog* monitor);

    BOOL OnInitDialog() override;
    // The controls from the word.
    void ShowFlags();

protected:
    void OnFlagClicked(UINT id);
    void OnDefault();
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
    CPerformanceDialog* m_monitor;
    bool m_showing = false;
};

// The word the controls show: the four flags and the checked radio's
// implementation (C++ when none); every other bit is 0.
uint32_t BuildVideoEngineFlags(bool supersample, bool subpixel, bool hqDynSizePos, bool hqMove, int radioValue);
// The radio button of a word's implementation (C++ for values outside the set).
int VideoEngineRadioFor(uint32_t flags);
