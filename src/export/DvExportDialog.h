// The DV export options dialog: video standard, smart rendering, references
// to the source media, transmission after rendering and writing of audio,
// all on the DV module's options word, written back only on OK.
#pragma once

#include "platform/mfc/Dialog.h"

#include <cstdint>

class DVExDlg : public CDialog {
public:
    DVExDlg();
    // Loads the word a non-null pointer holds, runs the dialog and writes
    // the edited word back on OK; the dialog's result.
    virtual INT_PTR DoModalWithOptions(uint32_t* options);

    BOOL OnInitDialog() override;
    void OnOK() override;

    uint32_t Options() const { return m_options; }

protected:
    void OnRuleClicked();

private:
    // References need smart render and transmission; transmission keeps audio on.
    void ApplyDependencyRule();
    void TakeCheckBoxes();
    void FillControls();

    uint32_t m_options = 0;
    bool m_smartRender = false;
    bool m_writeAudio = false;
    bool m_transmit = false;
    bool m_references = false;
    DECLARE_MESSAGE_MAP()
};

// Builds the dialog without a parent; true when the user confirmed.
bool RunDvExportDialog(uint32_t* options);
