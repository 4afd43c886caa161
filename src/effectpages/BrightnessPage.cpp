/*
 * Edits brightness, contrast and gamma through the base class's slider rows, and a tone range and
 * automatic exposure through handlers of its own. Both kinds keep their state in m_object:
 * UpdateControls shows it, and the handlers change it and end with CommitChange. The tone range
 * list and kToneRangeValues share one index, which links filling, showing and choosing.
 */
#include "effectpages/BrightnessPage.h"

#include "core/ResourceString.h"
#include "model/EffectValues.h"
#include "ResourceIds.h"

#include <iterator>

namespace {

constexpr const char* kBrightnessLayoutFile = "CEasyFx_BrightnessSubPage.ini";
constexpr UINT IDS_TONE_RANGE_FIRST = 3272;

} // namespace

// The search starts at 1 because entry 0 is also the answer for a value not in the table, so the
// list shows its first entry then.
int ToneRangeEntry(int32_t value)
{
    for (int entry = 1; entry < static_cast<int>(std::size(kToneRangeValues)); ++entry)
        if (kToneRangeValues[entry] == value)
            return entry;
    return 0;
}

CEasyFxBrightnessPage::CEasyFxBrightnessPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_BRIGHTNESS) {}

void CEasyFxBrightnessPage::CreateSliderRows()
{
    AddSliderRow(RFX_BRIGHTNESS, IDC_EASYFX_BRT_BRTLABEL, IDC_EASYFX_BRT_BRTFADER, IDC_EASYFX_BRT_BRTEDIT,
                 IDC_EASYFX_BRT_BRTFRAME, "IDC_EASYFX_BRT_BRTEDIT", "IDC_EASYFX_BRT_BRTFADER");
    AddSliderRow(RFX_CONTRAST, IDC_EASYFX_BRT_CONLABEL, IDC_EASYFX_BRT_CONFADER, IDC_EASYFX_BRT_CONEDIT,
                 IDC_EASYFX_BRT_CONFRAME, "IDC_EASYFX_BRT_CONEDIT", "IDC_EASYFX_BRT_CONFADER");
    AddSliderRow(FX_BRIGHT_GAMMA, IDC_EASYFX_BRT_GAMMALABEL, IDC_EASYFX_BRT_GAMMAFADER, IDC_EASYFX_BRT_GAMMAEDIT,
                 IDC_EASYFX_BRT_GAMMAFRAME, "IDC_EASYFX_BRT_GAMMAEDIT", "IDC_EASYFX_BRT_GAMMAFADER");
}

bool CEasyFxBrightnessPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_BRT_TONERANGE", IDC_EASYFX_BRT_TONERANGE, &m_toneRange, nullptr);
    if (!LoadPageLayout(kBrightnessLayoutFile))
        return false;
    // The strings have consecutive ids, so entry 2 is 3274. They are added in table order, as the
    // list index is used directly on kToneRangeValues.
    if (m_toneRange.m_hWnd)
        for (UINT entry = 0; entry < std::size(kToneRangeValues); ++entry)
            m_toneRange.AddString(LoadStringChecked(IDS_TONE_RANGE_FIRST + entry).c_str());
    return true;
}

void CEasyFxBrightnessPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_BRT_RESET);
}

void CEasyFxBrightnessPage::CollectEffectIds()
{
    CEasyFx_Base_VideoFx::CollectEffectIds();
    m_effectIds.insert(FX_COLOR_RED_AUTO_EXPOSURE);
}

void CEasyFxBrightnessPage::OnCopiedToObject(PlayListEntry* target)
{
    for (int32_t id : {FX_GAMMA_TYPE, FX_COLOR_RED_AUTO_EXPOSURE})
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

void CEasyFxBrightnessPage::UpdateControls()
{
    if (m_hWnd) {
        const bool enabled = HasUsableObject();
        if (CWnd* reset = GetDlgItem(IDC_EASYFX_BRT_RESET))
            reset->EnableWindow(enabled);
        ShowControls({IDC_EASYFX_BRT_AUTOEXPOSURE, IDC_EASYFX_BRT_TONERANGE, IDC_EASYFX_BRT_PRESETLABEL,
                      IDC_EASYFX_BRT_HINTAREA},
                     enabled);
        // The box stands for automatic exposure alone: with automatic colour on for green or blue
        // it shows unchecked, even if the red effect is active.
        const bool autoExposure = SFXIsActive(m_object, FX_COLOR_RED_AUTO_EXPOSURE) &&
                                  !SFXIsActive(m_object, FX_COLOR_GREEN_AUTO_COLOR) &&
                                  !SFXIsActive(m_object, FX_COLOR_BLUE_AUTO_COLOR);
        CheckDlgButton(IDC_EASYFX_BRT_AUTOEXPOSURE, autoExposure ? BST_CHECKED : BST_UNCHECKED);
        if (m_object && m_toneRange.m_hWnd)
            m_toneRange.SetCurSel(ToneRangeEntry(m_object->ple_FXValues[FX_GAMMA_TYPE]));
    }
    // The base class's update runs also without a window; the page's own part above needs one.
    CEasyFx_Base_VideoFx::UpdateControls();
}

void CEasyFxBrightnessPage::OnToneRangeChanged()
{
    if (!m_object || !m_project)
        return;
    const int entry = m_toneRange.m_hWnd ? m_toneRange.GetCurSel() : -1;
    // No selection gives -1, and the range test keeps that from indexing the table; the value then
    // stays, and the commit still runs.
    if (entry >= 0 && entry < static_cast<int>(std::size(kToneRangeValues)))
        SFXSetValue(m_object, FX_GAMMA_TYPE, kToneRangeValues[entry], false);
    CommitChange(true);
}

// Both ways start from the effect switched off. Ticked, it ends active with AUTO_EXPOSURE_ON and
// both automatic colours off at 0, the state UpdateControls shows as checked; unticked, it ends
// off with value 0.
void CEasyFxBrightnessPage::OnAutoExposure()
{
    if (!m_object || !m_project)
        return;
    SFXSetPassive(m_object, FX_COLOR_RED_AUTO_EXPOSURE);
    if (IsDlgButtonChecked(IDC_EASYFX_BRT_AUTOEXPOSURE)) {
        // Automatic exposure alone: automatic colour goes off.
        SFXSetValue(m_object, FX_COLOR_RED_AUTO_EXPOSURE, 0, false);
        for (int32_t id : {FX_COLOR_BLUE_AUTO_COLOR, FX_COLOR_GREEN_AUTO_COLOR}) {
            SFXSetPassive(m_object, id);
            SFXSetValue(m_object, id, 0, false);
        }
        SFXSetActive(m_object, FX_COLOR_RED_AUTO_EXPOSURE);
        SFXSetValue(m_object, FX_COLOR_RED_AUTO_EXPOSURE, AUTO_EXPOSURE_ON, false);
    } else {
        SFXSetValue(m_object, FX_COLOR_RED_AUTO_EXPOSURE, 0, false);
    }
    CommitChange(true);
}

void CEasyFxBrightnessPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    // The list and the box have no slider row, so their effects are switched off separately;
    // automatic colour for green and blue isn't touched.
    ResetSliderRows();
    SFXSetPassive(m_object, FX_GAMMA_TYPE);
    SFXSetPassive(m_object, FX_COLOR_RED_AUTO_EXPOSURE);
    SFXSetValue(m_object, FX_COLOR_RED_AUTO_EXPOSURE, 0, false);
    CommitChange(true);
}

BOOL CEasyFxBrightnessPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Id and code are tested together, so other notifications of the list, such as its opening,
    // reach the base class.
    const UINT code = HIWORD(wParam);
    const UINT id = LOWORD(wParam);
    if (id == IDC_EASYFX_BRT_AUTOEXPOSURE && code == BN_CLICKED) {
        OnAutoExposure();
        return TRUE;
    }
    if (id == IDC_EASYFX_BRT_TONERANGE && code == CBN_SELCHANGE) {
        OnToneRangeChanged();
        return TRUE;
    }
    if (id == IDC_EASYFX_BRT_RESET && code == BN_CLICKED) {
        OnReset();
        return TRUE;
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}
