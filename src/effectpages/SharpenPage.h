// The sharpen page: one focus slider drives sharpening (above 50) and
// blurring (below 50); "Applica a:" limits either to surfaces or contours
// through the selective effect.
#pragma once

#include "effectpages/VideoFxBase.h"
#include "gui/controls/Fader.h"
#include "model/EffectTable.h"

// v of source minimum..maximum onto target minimum..maximum, rounded; -1
// outside the source range or for an empty one.
int32_t MapRange(int32_t sourceMinimum, int32_t sourceMaximum, int32_t targetMinimum, int32_t targetMaximum,
                 int32_t value);

class CEasyFxSharpenPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFxSharpenPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void UpdateControls() override;
    void CreateItemMap() override;
    void CollectEffectIds() override;
    bool InsertKeysAtPosition(int32_t position) override;
    void OnCopiedToObject(PlayListEntry* target) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // 0..100, 50 for neither effect.
    int GetFocusValue();
    void SetFocusValue(int focus);
    // 0..50 of the selective effect.
    int GetApplyValue();
    int32_t SetApplyValue(int apply);
    void OnReset();

    CZQ_Fader& GetFocusFader() { return m_focusFader; }
    CZQ_Fader& GetApplyFader() { return m_applyFader; }
    CEasyFxEditIntValue& GetFocusEdit() { return m_focusEdit; }
    CEasyFxEditIntValue& GetApplyEdit() { return m_applyEdit; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsSharpening() { return m_sharpen.IsActive(); }
    bool IsBlurring() { return m_blur.IsActive(); }
    // The item the focus controls select: blur while blurring, else sharpen.
    void SelectFocusItem();
    void RedrawFrame();

    CEasyFxEditIntValue m_focusEdit;
    CEasyFxEditIntValue m_applyEdit;
    SimpleFxItem m_sharpen{nullptr, RFX_SHARPEN};
    SimpleFxItem m_blur{nullptr, RFX_BLUR};
    CZQ_Fader m_focusFader;
    CZQ_Fader m_applyFader;
};
