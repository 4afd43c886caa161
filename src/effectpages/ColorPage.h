// The colour page: red, green, blue and saturation rows, a colour wheel
// whose point sets a colour cast (direction = hue, distance = strength),
// automatic colour, white balance and red-eye removal.
#pragma once

#include "effectpages/VideoFxBase.h"
#include "gui/controls/ColorWheel.h"
#include "effectpages/MonitorTools.h"
#include "model/EffectTable.h"

// The reference colour white balance starts from before the first pick.
constexpr int32_t WHITE_BALANCE_START = 0xF0F0F0;
// The strongest colour cast: the wheel's rim.
constexpr int32_t COLOR_CAST_MAXIMUM = 32640;

struct ColorCast {
    int32_t hue = 0;      // -32768..32767, 0 straight up, 16384 to the right
    int32_t strength = 0; // 0..COLOR_CAST_MAXIMUM
};

// The cast of a wheel point (percent of the radius, x right, y up). The
// point straight below the centre gives -32768 (the same direction as
// +32768, which the effect's range lacks); corners beyond the rim give the
// rim's strength.
ColorCast WheelPointToCast(float x, float y);
// The wheel point of a cast, in whole percent.
POINT CastToWheelPoint(ColorCast cast);

// The hint before a monitor tool: two string-table texts on two lines.
bool ConfirmMonitorToolHint(UINT first, UINT second, const char* key);

class CEasyFxColorPage : public CEasyFx_Base_VideoFx,
                         public CZQ_ColorWheelListener,
                         public CTrackerOwnerListener,
                         public CPipetteListener {
public:
    CEasyFxColorPage();
    ~CEasyFxColorPage() override;

    // While shown, the page listens to the video monitor's rectangles and pipette.
    void SetActive(bool active) override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void CreateSliderRows() override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void UpdateControls() override;
    void CreateItemMap() override;
    void CollectEffectIds() override;
    bool InsertKeysAtPosition(int32_t position) override;
    void OnCopiedToObject(PlayListEntry* target) override;

    void OnColorChanged(CZQ_Sender*) override { OnWheelChanged(); }
    void OnColorPicked(CZQ_Sender*) override;

    // A colour picked with the pipette becomes the white-balance reference;
    // a pick that missed the picture changes nothing.
    void OnWhitePicked(COLORREF colour);
    // A pipette click on the monitor (client point, picture rectangle): the
    // colour of the object's own picture under it becomes the white.
    void OnPipetteClicked(POINT point, RECT monitor);
    // A rectangle drawn on the monitor (client coordinates) over the
    // object's picture at `placement` becomes a red-eye region of the object.
    void OnRedEyeRectangle(RECT drawn, RECT placement, SIZE monitor);

    // The hints before the monitor's tools: OK switches the pipette, or the
    // monitor's rectangles, on.
    void OnWhiteBalanceHint();
    void OnRedEyeHint();

    // The monitor's reports: a pipette click; a rectangle finished; the
    // monitor going away.
    void PipetteClicked(CPipetteOwnerListenerAccu*, POINT point) override;
    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad& old, const TrackerQuad& now,
                           int value) override;
    void TrackerOwnerGone() override { m_monitor.Forget(); }

    void OnWheelChanged();
    void OnAutoColor();
    void OnWhiteBalance();
    void OnRedEye();
    void OnReset();

    CZQ_ColorWheel& GetWheel() { return m_wheel; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SelectWheelItems();
    // The cast of the wheel's point written at the position in the object.
    void WriteCast(bool forceCurve);
    void RedrawFrame();

    CZQ_ColorWheel m_wheel;
    SimpleFxItem m_hue{nullptr, RFX_CLRCORR_ANGLE};
    SimpleFxItem m_strength{nullptr, RFX_CLRCORR_LEVEL};
    SimpleFxItem m_redEye{nullptr, FX_RED_EYE_FILTER};
    SimpleFxItem m_whiteBalance{nullptr, FX_WHITE_BALANCE};
    CVideoMonitorTools m_monitor; // while shown
};
