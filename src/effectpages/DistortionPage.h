// The distortion page: seven distortion rows (motion trail, whirlpool,
// echo, fisheye, mosaic, lens, sand) and three symmetry switches.
#pragma once

#include "effectpages/VideoFxBase.h"

class CEasyFxDistortionPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFxDistortionPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void CreateSliderRows() override;
    void UpdateControls() override;
    void CollectEffectIds() override;
    void OnCopiedToObject(PlayListEntry* target) override;

    // A symmetry switch: its effect follows the check box.
    void OnSymmetrySwitch(int controlId);
    void OnReset();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
