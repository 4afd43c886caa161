/*
 * Keeps the strength of one compressor, its parameter 0, in step between a fader, an edit and the
 * effect, and chooses presets through a list. SetEffect hands over the effect, which the page only
 * points to, and refreshes the controls from it. The handlers write to the effect first and then
 * read the strength back, so the edit shows what the effect holds. Until m_bReady is set at the
 * end of the set-up, a selection does not switch the effect on.
 */
#include "restoration/cleaning/CompressorPage.h"

#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/FaderScale.h"

#include "audiofx/AudioEffect.h"
#include "ResourceIds.h"

#include <cmath>

namespace {

constexpr int32_t kStrength = 0;

} // namespace

BEGIN_MESSAGE_MAP(CACCompressor, CAudioCleaningPage)
    ON_BN_CLICKED(IDC_ACC_ON, OnOnBox)
    ON_BN_CLICKED(IDC_ACC_RESET, OnReset)
    ON_CONTROL(CBN_SELCHANGE, IDC_ACC_FUNCTION, OnFunctionSelected)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACC_EDIT, OnEdited)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
END_MESSAGE_MAP()

CACCompressor::CACCompressor(CWnd* owner) : CAudioCleaningPage(IDD_AC_COMPRESSOR, owner) {}

BOOL CACCompressor::OnInitDialog()
{
    CAudioCleaningPage::OnInitDialog();
    const bool skinned = SetUpSkin("CACCompressor.ini",
                                   {{"IDC_FADE_COMP_RATIO", IDC_ACC_FADER, &m_Fader},
                                    {"IDC_CB_PRESET_COMPRESSOR", IDC_ACC_FUNCTION, &m_FunctionCombo},
                                    {"IDC_CHK_ON_COMPRESSOR", IDC_ACC_ON, nullptr},
                                    {"IDC_B_RESET_COMPRESSOR", IDC_ACC_RESET, nullptr},
                                    {"IDC_STATIC_TEXT1", IDC_ACC_TEXT1, nullptr},
                                    {"IDC_STATIC_TEXT2", IDC_ACC_TEXT2, nullptr},
                                    {"IDC_ED_COMPRESSOR", IDC_ACC_EDIT, &m_Edit},
                                    {"IDC_HSEPERATOR1", IDC_AC_SEPARATOR1, nullptr}});
    if (!skinned)
        return FALSE;
    AttachBoxes({{&m_BoxOn, IDC_ACC_ON}});
    m_Fader.SetRange(0, kFaderSteps, 0);
    m_Fader.SetPos(0, FALSE, FALSE);
    // Set last, so that nothing done while the controls are prepared counts as a change by the
    // user.
    m_bReady = true;
    return TRUE;
}

// Null clears the box and leaves the fader and the edit as they were.
void CACCompressor::SetEffect(CAudioEffect* compressor)
{
    m_pCompressor = compressor;
    UpdateFader();
    SetBox(m_BoxOn, m_pCompressor && m_pCompressor->IsOn());
    // The list is filled before UpdatePresetCombo, which checks the preset against the entry count
    // and selects by entry.
    FillDspPresetCombo(&m_FunctionCombo, m_pCompressor);
    UpdatePresetCombo();
    if (m_pCompressor)
        ShowValue(m_Edit, m_pCompressor->GetParameterValueById(kStrength));
}

void CACCompressor::UpdateFader()
{
    if (!m_pCompressor)
        return;
    m_Fader.SetPos(GetFaderFromParameter(m_pCompressor, kStrength), FALSE, FALSE);
    m_Fader.SetDefaultPos(GetFaderDefault(m_pCompressor, kStrength));
}

void CACCompressor::OnFunctionSelected()
{
    const int entry = m_FunctionCombo.GetSelectedEntry();
    if (!m_pCompressor || entry < 0)
        return;
    // Entry e stands for preset e + 1 whatever the compressor's type.
    SelectDspPreset(m_pCompressor, entry + 1);
    // A preset may bring its own strength, so the fader and the edit are read again from the
    // effect.
    m_Fader.SetPos(GetFaderFromParameter(m_pCompressor, kStrength), FALSE, FALSE);
    ShowValue(m_Edit, m_pCompressor->GetParameterValueById(kStrength));
    if (m_bReady) {
        m_pCompressor->SwitchOn(true);
        SetBox(m_BoxOn, m_pCompressor->IsOn());
    }
}

void CACCompressor::UpdatePresetCombo()
{
    if (!m_pCompressor)
        return;
    // The function is recognised whatever the strength.
    const int preset = GetCurrentPresetIndex(m_pCompressor, {kStrength});
    // The inverse of OnFunctionSelected: preset 3 selects entry 2. Preset 0 has no entry of its
    // own and shares entry 0 with preset 1. With five entries preset 5 is the last that fits, at
    // entry 4; preset 6 or a negative index shows no preset.
    if (preset < 0 || preset > m_FunctionCombo.GetEntryCount())
        ShowNoPreset(m_FunctionCombo);
    else
        m_FunctionCombo.SetCurSel(m_FunctionCombo.GetItemOfEntry(preset == 0 ? 0 : preset - 1));
}

void CACCompressor::OnReset()
{
    if (!m_pCompressor)
        return;
    // Preset 0 is the one the list cannot choose, since entry 0 already stands for preset 1.
    SelectDspPreset(m_pCompressor, 0);
    UpdatePresetCombo();
    m_Fader.SetPos(GetFaderFromParameter(m_pCompressor, kStrength), FALSE, FALSE);
    ShowValue(m_Edit, m_pCompressor->GetParameterValueById(kStrength));
    m_pCompressor->SwitchOn(false);
    SetBox(m_BoxOn, false);
}

LRESULT CACCompressor::OnHScroll(WPARAM, LPARAM lParam)
{
    // WM_HSCROLL carries the handle of the sending control in lParam; scrolling from another
    // control only gets the default handling.
    if (reinterpret_cast<HWND>(lParam) == m_Fader.GetSafeHwnd() && m_pCompressor) {
        SetParameterFromFader(m_pCompressor, kStrength, m_Fader.GetPos());
        ShowValue(m_Edit, m_pCompressor->GetParameterValueById(kStrength));
        SwitchOnAfterChange(m_pCompressor, m_BoxOn);
    }
    return Default();
}

void CACCompressor::OnEdited()
{
    if (!m_pCompressor)
        return;
    ApplyTypedValue(m_pCompressor, kStrength, m_Edit);
    m_Fader.SetPos(GetFaderFromParameter(m_pCompressor, kStrength), FALSE, FALSE);
    // The effect may have limited the value; a text that is no number shows
    // the value it left.
    ShowValue(m_Edit, m_pCompressor->GetParameterValueById(kStrength));
}
