// The brightness page: brightness, contrast and selective brightness
// (gamma) rows, the tonal range the gamma correction works on, automatic
// exposure and a reset.
#pragma once

#include "effectpages/VideoFxBase.h"
#include "gui/controls/ComboBox.h"

// The values of the gamma correction's tonal range (FX_GAMMA_TYPE), by the
// entries of the page's list.
constexpr int32_t kToneRangeValues[] = {2, 50, 34, 18};
// The value of automatic exposure when the page switches it on.
constexpr int32_t AUTO_EXPOSURE_ON = 0x10002;

// The list entry that shows a tonal-range value (0 for any unknown one).
int ToneRangeEntry(int32_t value);

class CEasyFxBrightnessPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFxBrightnessPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void CreateSliderRows() override;
    void UpdateControls() override;
    void CollectEffectIds() override;
    void OnCopiedToObject(PlayListEntry* target) override;

    void OnAutoExposure();
    void OnToneRangeChanged();
    void OnReset();

    CZQ_ComboBox& GetToneRangeList() { return m_toneRange; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CZQ_ComboBox m_toneRange;
};
