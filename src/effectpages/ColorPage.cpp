/*
 * Turns what the user does on the page's controls and on the video monitor into effect values of
 * the current object. A wheel point becomes a hue and strength pair through WheelPointToCast, and
 * UpdateControls takes the stored pair back to a point through CastToWheelPoint. Monitor clicks
 * and rectangles arrive through the listener methods, which first need the monitor's picture
 * rectangle and then pass on to the white-balance and red-eye handlers. Moving the wheel only
 * writes and redraws; the finished pick, the switches, the monitor tools and the reset end in
 * CommitChange.
 */
#include "effectpages/ColorPage.h"

#include "core/ResourceString.h"
#include "core/StringTable.h"
#include "effectpages/Pipette.h"
#include "effectpages/PipetteGeometry.h"
#include "model/EffectValues.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/SourcePreparation.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* kColorLayoutFile = "CEasyFx_ColorSubPage.ini";
constexpr int32_t AUTO_COLOR_ON = 1;

// The three effects of automatic colour, in the order they are written.
constexpr int32_t kAutoColorEffects[] = {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_BLUE_AUTO_COLOR,
                                         FX_COLOR_GREEN_AUTO_COLOR};

} // namespace

// Angles are counted from straight up and grow to the right, so a half turn is 32768 units. The
// point (100, 0) gives hue 16384 and strength 32640; (30, 40) lies 50 percent out and gives
// strength 16320.
ColorCast WheelPointToCast(float x, float y)
{
    ColorCast cast;
    // Passing x before y to atan2 puts zero at the top of the wheel instead of at its right side.
    const auto hue = static_cast<int32_t>(std::atan2(x, y) * 32768.0 / std::numbers::pi);
    // Only a point straight below the centre can reach 32768, one more than the range holds;
    // subtracting a full turn of 65536 makes it -32768, the same direction.
    cast.hue = hue > 32767 ? hue - 65536 : hue;
    const double strength = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y) * 0.01 *
                            COLOR_CAST_MAXIMUM;
    // The wheel's square corners lie beyond the rim: (100, 100) is about 141 percent out and would
    // give some 46160 without this limit.
    cast.strength = static_cast<int32_t>(std::min(strength, static_cast<double>(COLOR_CAST_MAXIMUM)));
    return cast;
}

// The inverse of WheelPointToCast, in integer steps: dividing by 128 brings the strength to
// 0..255, then 100 / 255 makes it percent. Hue 16384 with strength 32640 gives 255 and so x = 100,
// y = 0. Both steps cut towards zero, so strength 16320 gives 127 and then 49, not 50.
POINT CastToWheelPoint(ColorCast cast)
{
    const double angle = cast.hue * std::numbers::pi / 32768.0;
    const auto s = static_cast<int32_t>(cast.strength * std::sin(angle) / 128);
    const auto c = static_cast<int32_t>(cast.strength * std::cos(angle) / 128);
    return POINT{s * 100 / 255, c * 100 / 255};
}

// Joins the two texts with a line break and leaves the question itself to the overload that takes
// a finished text. The key tells the two hints of this page apart.
bool ConfirmMonitorToolHint(UINT first, UINT second, const char* key)
{
    return ConfirmMonitorToolHint(StringTableText(first) + "\n" + StringTableText(second), key);
}

CEasyFxColorPage::CEasyFxColorPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_COLOR) {}

CEasyFxColorPage::~CEasyFxColorPage() = default;

// The page registers itself twice with the monitor, as rectangle listener and as pipette listener.
// Detaching on leaving keeps a hidden page from receiving clicks meant for another one.
void CEasyFxColorPage::SetActive(bool active)
{
    CEasyFx_Base_VideoFx::SetActive(active);
    if (active)
        m_monitor.Attach(this, this);
    else
        m_monitor.Detach();
}

void CEasyFxColorPage::OnWhiteBalanceHint()
{
    if (ConfirmMonitorToolHint(5252, 5253, "WhiteBalanceHint"))
        m_monitor.SetPipette(true);
}

void CEasyFxColorPage::OnRedEyeHint()
{
    if (ConfirmMonitorToolHint(5254, 5255, "RedEyeHint"))
        m_monitor.SetRectangles(true);
}

// One click uses the pipette up: it is switched off even when the click missed the picture and
// OnWhitePicked stored nothing. Without a monitor rectangle the click is dropped and the pipette
// stays as it was.
void CEasyFxColorPage::PipetteClicked(CPipetteOwnerListenerAccu*, POINT point)
{
    RECT monitor{};
    if (!m_monitor.GetMonitorRect(&monitor))
        return;
    OnPipetteClicked(point, monitor);
    m_monitor.SetPipette(false);
}

// Only the new shape counts. The monitor's size and the object's placement are worked out afresh
// for each report, and the shape is reduced to its bounding rectangle, since a red-eye region is a
// rectangle. If the object cannot be placed on the monitor, nothing is stored.
void CEasyFxColorPage::QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad& now, int)
{
    RECT monitor{}, placement{};
    if (!m_object || !m_project || !m_monitor.GetMonitorRect(&monitor))
        return;
    const SIZE size{monitor.right - monitor.left, monitor.bottom - monitor.top};
    if (PlaceObjectOnMonitor(m_object, m_project, size, &placement))
        OnRedEyeRectangle(QuadrangleBounds(now), placement, size);
}

// Each row ties one effect to its label, fader, edit field and frame. The wheel's hue and strength
// get no row here, which is why other methods add those two effects by hand.
void CEasyFxColorPage::CreateSliderRows()
{
    AddSliderRow(RFX_RED, IDC_EASYFX_COL_REDLABEL, IDC_EASYFX_COL_REDFADER, IDC_EASYFX_COL_REDEDIT,
                 IDC_EASYFX_COL_REDFRAME, "IDC_EASYFX_COL_REDEDIT", "IDC_EASYFX_COL_REDFADER");
    AddSliderRow(RFX_GREEN, IDC_EASYFX_COL_GREENLABEL, IDC_EASYFX_COL_GREENFADER, IDC_EASYFX_COL_GREENEDIT,
                 IDC_EASYFX_COL_GREENFRAME, "IDC_EASYFX_COL_GREENEDIT", "IDC_EASYFX_COL_GREENFADER");
    AddSliderRow(RFX_BLUE, IDC_EASYFX_COL_BLUELABEL, IDC_EASYFX_COL_BLUEFADER, IDC_EASYFX_COL_BLUEEDIT,
                 IDC_EASYFX_COL_BLUEFRAME, "IDC_EASYFX_COL_BLUEEDIT", "IDC_EASYFX_COL_BLUEFADER");
    AddSliderRow(RFX_SATURATION, IDC_EASYFX_COL_SATLABEL, IDC_EASYFX_COL_SATFADER, IDC_EASYFX_COL_SATEDIT,
                 IDC_EASYFX_COL_SATFRAME, "IDC_EASYFX_COL_SATEDIT", "IDC_EASYFX_COL_SATFADER");
}

// The wheel has to be registered under its name before the layout that places the controls is
// loaded. When loading fails, the page returns before it listens to the wheel.
bool CEasyFxColorPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_COLORWHEEL", IDC_EASYFX_COLORWHEEL, &m_wheel, nullptr);
    if (!LoadPageLayout(kColorLayoutFile))
        return false;
    m_wheel.CZQ_ColorWheelListenerAccu::AddListener(this);
    return true;
}

void CEasyFxColorPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_COL_RESET);
}

void CEasyFxColorPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    m_hue.SetObject(object);
    m_strength.SetObject(object);
    m_redEye.SetObject(m_object);
    m_whiteBalance.SetObject(m_object);
    CEasyFx_Base_VideoFx::OnObjectChanged(project, object);
}

// Without a usable object the page's own controls are hidden, while the reset button stays visible
// but greyed. The base updates its part last, whether or not the window exists.
void CEasyFxColorPage::UpdateControls()
{
    if (m_hWnd) {
        const bool enabled = HasUsableObject();
        for (int id :
             {IDC_EASYFX_COL_WHEELAREA, IDC_EASYFX_COL_WHITEBALANCE, IDC_EASYFX_COL_REDEYE, IDC_EASYFX_COL_WHITEPIPETTE,
              IDC_EASYFX_COL_REDEYERECTS, IDC_EASYFX_COL_AUTOCOLOR, IDC_EASYFX_COL_HUELABEL, IDC_EASYFX_COL_HINTAREA,
              IDC_EASYFX_COL_HINTAREA2, IDC_EASYFX_COLORWHEEL})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(enabled ? SW_SHOW : SW_HIDE);
        if (CWnd* reset = GetDlgItem(IDC_EASYFX_COL_RESET))
            reset->EnableWindow(enabled);
        // The reticle follows the values at the play cursor, so an animated cast shows the point
        // that belongs to the current frame.
        if (enabled && m_wheel.m_hWnd) {
            const int32_t cursor = GetPlayCursorPos(m_project);
            const ColorCast cast{static_cast<int32_t>(m_hue.GetValue(cursor)),
                                 static_cast<int32_t>(m_strength.GetValue(cursor))};
            const POINT point = CastToWheelPoint(cast);
            m_wheel.SetReticlePercent(static_cast<float>(point.x), static_cast<float>(point.y));
        }
        // The single check box stands for three effects and is ticked only when all of them are
        // on; one that is off is enough to clear it.
        bool autoColor = true;
        for (int32_t id : kAutoColorEffects)
            autoColor = autoColor && SFXIsActive(m_object, id);
        CheckDlgButton(IDC_EASYFX_COL_AUTOCOLOR, autoColor ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_EASYFX_COL_WHITEBALANCE, m_whiteBalance.IsActive() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_EASYFX_COL_REDEYE, m_redEye.IsActive() ? BST_CHECKED : BST_UNCHECKED);
    }
    CEasyFx_Base_VideoFx::UpdateControls();
}

// Hue and strength share one frame because a single wheel point sets both.
void CEasyFxColorPage::CreateItemMap()
{
    CEasyFx_Base_VideoFx::CreateItemMap();
    AddToItemMap(RFX_CLRCORR_ANGLE, IDC_EASYFX_COL_WHEELFRAME);
    AddToItemMap(RFX_CLRCORR_LEVEL, IDC_EASYFX_COL_WHEELFRAME);
}

void CEasyFxColorPage::CollectEffectIds()
{
    CEasyFx_Base_VideoFx::CollectEffectIds();
    m_effectIds.insert(RFX_CLRCORR_ANGLE);
    m_effectIds.insert(RFX_CLRCORR_LEVEL);
}

// Both values come from one reading of the reticle and go to one position, so hue and strength
// stay a matching pair. The wheel passes false for forceCurve, and InsertKeysAtPosition passes
// true to ask for keys.
void CEasyFxColorPage::WriteCast(bool forceCurve)
{
    float x = 0, y = 0;
    m_wheel.GetReticlePercent(&x, &y);
    const ColorCast cast = WheelPointToCast(x, y);
    const int32_t position = GetPositionInObject();
    const double hue = cast.hue, strength = cast.strength;
    m_hue.SetValue(position, &hue, forceCurve);
    m_strength.SetValue(position, &strength, forceCurve);
}

void CEasyFxColorPage::RedrawFrame()
{
    if (m_project)
        RedrawVideoAtCursor(m_project);
}

// Runs for each movement of the reticle, so it writes and redraws but does not commit;
// OnColorPicked does that once at the end.
void CEasyFxColorPage::OnWheelChanged()
{
    if (!m_object)
        return;
    WriteCast(false);
    RedrawFrame();
}

void CEasyFxColorPage::OnColorPicked(CZQ_Sender*)
{
    OnWheelChanged();
    CommitChange(true);
}

// It is enough that one of the wheel's two effects is selected: both are then written, as one
// without the other would not describe the point. With neither selected, the base handles its own
// rows.
bool CEasyFxColorPage::InsertKeysAtPosition(int32_t position)
{
    if (!HasUsableObject())
        return false;
    const SimpleFxItem hue(m_object, RFX_CLRCORR_ANGLE), strength(m_object, RFX_CLRCORR_LEVEL);
    if (!IsItemSelected(hue) && !IsItemSelected(strength))
        return CEasyFx_Base_VideoFx::InsertKeysAtPosition(position);
    WriteCast(true);
    return true;
}

// Covers the effects of this page that have no slider row: the cast pair, white balance, red eye
// and the three automatics.
void CEasyFxColorPage::OnCopiedToObject(PlayListEntry* target)
{
    for (int32_t id : {RFX_CLRCORR_ANGLE, RFX_CLRCORR_LEVEL, FX_WHITE_BALANCE, FX_RED_EYE_FILTER,
                       FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_BLUE_AUTO_COLOR, FX_COLOR_GREEN_AUTO_COLOR})
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

void CEasyFxColorPage::OnWhitePicked(COLORREF colour)
{
    // A click beside the picture, or a frame that could not be had, is no
    // reference: storing it would switch white balance on towards nothing.
    if (!m_object || !m_project || colour == PIPETTE_NO_COLOUR)
        return;
    // A COLORREF has 32 bits, so a double holds it exactly. The reference is written before the
    // effect is switched on, so it does not start with the previous one.
    const double value = static_cast<double>(colour);
    m_whiteBalance.SetValue(GetPositionInObject(), &value, false);
    m_whiteBalance.SetActive(true);
    CommitChange(true);
}

void CEasyFxColorPage::OnPipetteClicked(POINT point, RECT monitor)
{
    if (m_object && m_project)
        OnWhitePicked(CPipette(m_object, m_project).PickColour(point, monitor));
}

void CEasyFxColorPage::OnRedEyeRectangle(RECT drawn, RECT placement, SIZE monitor)
{
    if (!m_object || !m_project)
        return;
    const SIZE source = GetSourceVideoSize(m_object);
    const int32_t position = GetPlayCursorPos(m_project);
    // The picture's own turn is stored in quarter turns, so code 3 means 270 degrees. It is passed
    // apart from the object's Z rotation, which can take other angles and is read at the cursor.
    const double pictureTurn = DegreesToRadians(RotationCode(m_object->ple_PictureFlags) * 90.0);
    const std::optional<RECT> pixels = RedEyeSourceRect(drawn, placement, monitor, source, pictureTurn,
                                                        GetZRotationRadians(m_object, position));
    // With no source rectangle for the drawn one, the object is left untouched and nothing is
    // committed.
    if (!pixels)
        return;
    m_redEye.SetActive(false);
    double region[4] = {};
    if (source.cx > 0 && source.cy > 0)
        RedEyeRectToRelative(source.cx, source.cy, *pixels, region);
    AddRedEyeRegion(m_object, region);
    CommitChange(true);
}

// Ticked, all three effects become active with the value 1; unticked, all three are passive with
// the value 0. The red effect is switched off and zeroed first in either case, so the loop need
// not do so again when the box is cleared.
void CEasyFxColorPage::OnAutoColor()
{
    if (!m_object || !m_project)
        return;
    SFXSetPassive(m_object, FX_COLOR_RED_AUTO_EXPOSURE);
    const bool on = IsDlgButtonChecked(IDC_EASYFX_COL_AUTOCOLOR) != 0;
    SFXSetValue(m_object, FX_COLOR_RED_AUTO_EXPOSURE, 0, false);
    for (int32_t id : kAutoColorEffects) {
        if (on)
            SFXSetActive(m_object, id);
        else if (id != FX_COLOR_RED_AUTO_EXPOSURE)
            SFXSetPassive(m_object, id);
        SFXSetValue(m_object, id, on ? AUTO_COLOR_ON : 0, false);
    }
    CommitChange(true);
}

void CEasyFxColorPage::OnWhiteBalance()
{
    if (!m_object || !m_project)
        return;
    m_whiteBalance.SetActive(IsDlgButtonChecked(IDC_EASYFX_COL_WHITEBALANCE) == BST_CHECKED);
    // Only an empty reference is filled with the starting white; a colour picked earlier survives
    // switching off and on.
    if (m_object->ple_FXValues[FX_WHITE_BALANCE] == 0)
        SFXSetValue(m_object, FX_WHITE_BALANCE, WHITE_BALANCE_START, false);
    // Committed like every other switch, so that closing keeps it.
    CommitChange(true);
}

void CEasyFxColorPage::OnRedEye()
{
    if (!m_object || !m_project)
        return;
    m_redEye.SetActive(IsDlgButtonChecked(IDC_EASYFX_COL_REDEYE) == BST_CHECKED);
    CommitChange(true);
}

// The red-eye regions are cleared by a call of their own beside the filter's reset. A single
// commit at the end covers the whole reset.
void CEasyFxColorPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    ResetSliderRows();
    SimpleFxItem(m_object, FX_WHITE_BALANCE).Reset();
    SimpleFxItem(m_object, FX_RED_EYE_FILTER).Reset();
    ClearRedEyeRegions(m_object);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_BLUE_AUTO_COLOR, FX_COLOR_GREEN_AUTO_COLOR,
                       RFX_CLRCORR_ANGLE, RFX_CLRCORR_LEVEL})
        SimpleFxItem(m_object, id).Reset();
    CommitChange(true);
}

// Selects hue and strength together, the pair InsertKeysAtPosition asks about.
void CEasyFxColorPage::SelectWheelItems()
{
    SelectEffectItem(std::make_shared<SimpleFxItem>(m_object, RFX_CLRCORR_ANGLE), false);
    SelectEffectItem(std::make_shared<SimpleFxItem>(m_object, RFX_CLRCORR_LEVEL), true);
}

BOOL CEasyFxColorPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The wheel and its area select on whatever notification they send; only the hue label has to
    // report a click. This test comes before the button switch, and what neither of them takes
    // goes to the base class.
    if (id == IDC_EASYFX_COL_WHEELAREA || id == IDC_EASYFX_COL_WHEELFRAME || id == IDC_EASYFX_COLORWHEEL ||
        (id == IDC_EASYFX_COL_HUELABEL && code == STN_CLICKED)) {
        SelectWheelItems();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_EASYFX_COL_RESET: OnReset(); return TRUE;
        case IDC_EASYFX_COL_WHITEBALANCE: OnWhiteBalance(); return TRUE;
        case IDC_EASYFX_COL_REDEYE: OnRedEye(); return TRUE;
        case IDC_EASYFX_COL_WHITEPIPETTE: OnWhiteBalanceHint(); return TRUE;
        case IDC_EASYFX_COL_REDEYERECTS: OnRedEyeHint(); return TRUE;
        case IDC_EASYFX_COL_AUTOCOLOR: OnAutoColor(); return TRUE;
        default: break;
        }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}
