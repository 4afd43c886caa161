// The progress window of an audio-CD track copy: the skinned dialog
// IDD_CD_COPY ("CCopyDlg.ini") with the progress bar, the percentage, the
// read, synchronise and write lamps and the list of the copy's notes. It
// is made hidden with the copy job and shown when the copy starts; its
// Annulla button (or Escape) marks the copy as cancelled, which the job
// sees at its next message step.
#pragma once

#include "import/CdTrackCopy.h"

#include "gui/dialogs/PakoBeautyDialog.h"

class CCopyDlg : public CZQPako_BeautyDialog, public ICDCopyView {
public:
    explicit CCopyDlg(CWnd* parent = nullptr);
    ~CCopyDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // ICDCopyView
    void Show(const char* caption) override;
    void Hide() override;
    void SetProgress(int32_t position, const char* percentText) override;
    void SetIndicator(int indicator, bool on) override;
    void AddLine(const char* text) override;
    void PumpMessage() override;
    bool IsCancelled() const override { return m_cancelled; }

private:
    CWnd* m_parent;
    bool m_cancelled = false;
};
