// "Stereo FX", the fourth page of the audio cleaning dialog: the stereo
// width on a fader with its edit, and the balance as one fader and the two
// channel levels in dB, of which one always stays at 0 dB.
#pragma once

#include "restoration/cleaning/CleaningPage.h"
#include "restoration/cleaning/DspComboBox.h"

#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "platform/mfc/StandardControls.h"

class CACStereoFX : public CAudioCleaningPage {
public:
    explicit CACStereoFX(CWnd* owner);

    BOOL OnInitDialog() override;
    void SetEffect(CAudioEffect* stereo);
    // The balance position of the two levels (50 without an effect); a
    // level above its range is pulled down to the maximum.
    long UpdateBalance(bool updateControls);

    CAudioEffect* m_pStereoFX = nullptr;
    bool m_bStereoPanEffect = false;
    CZQ_Fader m_FaderWidth, m_FaderBalance;
    CZQ_Edit m_EditWidth, m_EditLeft, m_EditRight;
    CDsp_ComboBox m_PresetCombo;
    CButton m_BoxOn;

    void OnPresetSelected();
    void UpdatePresetCombo();

protected:
    void UpdateWidthFader();
    void OnOnBox() { ApplyOnOffBox(m_pStereoFX, m_BoxOn); }
    void OnReset();
    void OnWidthEdited();
    void OnLeftEdited() { OnLevelEdited(m_EditLeft, true); }
    void OnRightEdited() { OnLevelEdited(m_EditRight, false); }
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void OnLevelEdited(CZQ_Edit& edit, bool left);
    void ShowWidth();
    void SetLevels(float left, float right);
};
