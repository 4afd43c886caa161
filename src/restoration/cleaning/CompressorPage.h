// "Compressore", the third page of the audio cleaning dialog: the
// compressor's strength on a fader with its edit and its functions (the
// compressor's presets but the first) in a list.
#pragma once

#include "restoration/cleaning/CleaningPage.h"
#include "restoration/cleaning/DspComboBox.h"

#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "platform/mfc/StandardControls.h"

class CACCompressor : public CAudioCleaningPage {
public:
    explicit CACCompressor(CWnd* owner);

    BOOL OnInitDialog() override;
    void SetEffect(CAudioEffect* compressor);

    CAudioEffect* m_pCompressor = nullptr;
    CZQ_Fader m_Fader;
    CZQ_Edit m_Edit;
    CDsp_ComboBox m_FunctionCombo;
    CButton m_BoxOn;

    void OnFunctionSelected();
    void UpdatePresetCombo();

protected:
    void UpdateFader();
    void OnOnBox() { ApplyOnOffBox(m_pCompressor, m_BoxOn); }
    void OnReset();
    void OnEdited();
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
