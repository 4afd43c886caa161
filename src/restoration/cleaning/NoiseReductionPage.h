// "Riduzione rumore", the first page of the audio cleaning dialog: the
// declipper with its clip level analysis and clip LED, the denoiser with its
// noise type and the advanced denoiser dialog, and the dehisser with its
// noise level; each with an on/off box, a fader, a value edit and a reset.
#pragma once

#include "restoration/cleaning/CleaningPage.h"
#include "restoration/cleaning/DspComboBox.h"

#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "platform/mfc/StandardControls.h"

class CACDenoiserDehisser : public CAudioCleaningPage {
public:
    explicit CACDenoiserDehisser(CWnd* owner);

    BOOL OnInitDialog() override;
    void SetEffects(CAudioEffect* denoiser, CAudioEffect* dehisser, CAudioEffect* declipper);

    CAudioEffect* m_pDenoiser = nullptr;
    CAudioEffect* m_pDehisser = nullptr;
    CAudioEffect* m_pDeclipper = nullptr;
    int32_t m_nScrollCount = 0;

    CZQ_Fader m_FaderDeclipper, m_FaderDenoiser, m_FaderDehisser;
    CZQ_Edit m_EditDeclipper, m_EditDenoiser, m_EditDehisser;
    CDsp_ComboBox m_NoiseTypeCombo, m_NoiseLevelCombo;
    CZQ_PeakMeterCtrl m_ClipLed;
    CButton m_BoxDeclipper, m_BoxDenoiser, m_BoxDehisser;

    void OnNoiseTypeSelected();
    void OnNoiseLevelSelected();
    void UpdateNoiseLevelCombo();
    // The clip LED's tick: lit while the clip indicator is above its floor.
    void OnClipTimer();

protected:
    void UpdateFaderRanges();
    void OnDeclipperBox() { ApplyOnOffBox(m_pDeclipper, m_BoxDeclipper); }
    void OnDenoiserBox() { ApplyOnOffBox(m_pDenoiser, m_BoxDenoiser); }
    void OnDehisserBox() { ApplyOnOffBox(m_pDehisser, m_BoxDehisser); }
    void OnResetDenoiser();
    void OnResetDehisser();
    void OnResetDeclipper();
    void OnAdvanced();
    void OnGetClipLevel();
    void OnDenoiserEdited();
    void OnDehisserEdited();
    void OnDeclipperEdited();
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowReduction(CAudioEffect* effect, CZQ_Fader& fader, CZQ_Edit& edit);
    void ShowDeclipper();
};
