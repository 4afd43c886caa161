/*
 * Connects the page's faders, edits and preset list with the parameters of one stereo effect,
 * which holds the actual state. User input is written to the effect first, and the controls are
 * then filled from what the effect reports. Width maps to a single parameter, while the balance
 * fader stands for a pair of channel levels that UpdateBalance turns into one position.
 * OnInitDialog has to run before SetEffect, which works on the page's controls; a null effect
 * leaves them disabled and the handlers without effect.
 */
#include "restoration/cleaning/StereoFXPage.h"

#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/FaderScale.h"

#include "audiofx/AudioEffect.h"
#include "ResourceIds.h"

#include <algorithm>

namespace {

constexpr int32_t kStereoEffectType = 235;
// Parameter ids within the effect, not positions in a list.
constexpr int32_t kWidth = 13, kLeftLevel = 27, kRightLevel = 30;
// The balance fader has one step per dB on either side of 50, so position 70 means the left
// channel at -20 dB and position 30 the right one at -20 dB.
constexpr long kWidthCentre = 120, kBalanceSteps = 100, kBalanceCentre = 50;
// What the level edits accept, in dB.
constexpr double kLowestLevel = -50.0, kHighestLevel = 6.0;

} // namespace

// The edits are taken over when they lose the focus, not at each keystroke. WM_HSCROLL is mapped
// as a plain message so that the handler gets the raw lParam, which holds the window handle of the
// fader that moved.
BEGIN_MESSAGE_MAP(CACStereoFX, CAudioCleaningPage)
    ON_BN_CLICKED(IDC_ACS_ON, OnOnBox)
    ON_BN_CLICKED(IDC_ACS_RESET, OnReset)
    ON_CONTROL(CBN_SELCHANGE, IDC_ACS_PRESET, OnPresetSelected)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACS_WIDTH_EDIT, OnWidthEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACS_LEFT_EDIT, OnLeftEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACS_RIGHT_EDIT, OnRightEdited)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
END_MESSAGE_MAP()

CACStereoFX::CACStereoFX(CWnd* owner) : CAudioCleaningPage(IDD_AC_STEREO_FX, owner) {}

BOOL CACStereoFX::OnInitDialog()
{
    CAudioCleaningPage::OnInitDialog();
    const bool skinned = SetUpSkin("CACStereoFX.ini", {{"IDC_FADE_STEREO_WIDTH", IDC_ACS_WIDTH_FADER, &m_FaderWidth},
                                                       {"IDC_FADE_BALANCE", IDC_ACS_BALANCE_FADER, &m_FaderBalance},
                                                       {"IDC_CB_PRESET_STEREOFX", IDC_ACS_PRESET, &m_PresetCombo},
                                                       {"IDC_CHK_ON_STEREOFX", IDC_ACS_ON, nullptr},
                                                       {"IDC_B_RESET_STEREOFX", IDC_ACS_RESET, nullptr},
                                                       {"IDC_ED_STEREO_WIDTH", IDC_ACS_WIDTH_EDIT, &m_EditWidth},
                                                       {"IDC_ED_BALANCE_L", IDC_ACS_LEFT_EDIT, &m_EditLeft},
                                                       {"IDC_ED_BALANCE_R", IDC_ACS_RIGHT_EDIT, &m_EditRight},
                                                       {"IDC_HSEPERATOR1", IDC_AC_SEPARATOR1, nullptr},
                                                       {"IDC_STATIC_TEXT1", IDC_ACS_TEXT1, nullptr},
                                                       {"IDC_STATIC_TEXT2", IDC_ACS_TEXT2, nullptr},
                                                       {"IDC_STATIC_TEXT3", IDC_ACS_TEXT3, nullptr},
                                                       {"IDC_STATIC_TEXT4", IDC_ACS_TEXT4, nullptr},
                                                       {"IDC_STATIC_TEXT5", IDC_ACS_TEXT5, nullptr},
                                                       {"IDC_STATIC_TEXT6", IDC_ACS_TEXT6, nullptr}});
    // A page without its skin stops here: no box is attached, no fader range is set and m_bReady
    // is not raised.
    if (!skinned)
        return FALSE;
    AttachBoxes({{&m_BoxOn, IDC_ACS_ON}});
    m_FaderWidth.SetRange(0, kFaderSteps, kWidthCentre);
    m_FaderWidth.SetPos(kWidthCentre, FALSE, FALSE);
    m_FaderBalance.SetRange(0, kBalanceSteps, kBalanceCentre);
    m_FaderBalance.SetPos(kBalanceCentre, FALSE, FALSE);
    m_bReady = true;
    return TRUE;
}

void CACStereoFX::SetEffect(CAudioEffect* stereo)
{
    m_pStereoFX = stereo;
    // Without the effect (its module is not there) nothing on the page works.
    for (UINT id : {IDC_ACS_ON, IDC_ACS_PRESET, IDC_ACS_RESET, IDC_ACS_WIDTH_FADER, IDC_ACS_BALANCE_FADER,
                    IDC_ACS_WIDTH_EDIT, IDC_ACS_LEFT_EDIT, IDC_ACS_RIGHT_EDIT})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(stereo != nullptr);
    // The effect type is read only from an existing effect; the note in the sixth text is shown
    // for this one type and hidden for others and for null.
    m_bStereoPanEffect = stereo && stereo->GetEffectType() == kStereoEffectType;
    if (CWnd* note = GetDlgItem(IDC_ACS_TEXT6))
        note->ShowWindow(m_bStereoPanEffect ? SW_SHOW : SW_HIDE);
    UpdateWidthFader();
    SetBox(m_BoxOn, m_pStereoFX && m_pStereoFX->IsOn());
    FillDspPresetCombo(&m_PresetCombo, m_pStereoFX);
    if (m_pStereoFX)
        ShowValue(m_EditWidth, m_pStereoFX->GetParameterValueById(kWidth));
    // UpdateWidthFader has already called UpdateBalance without touching the edits; this call
    // fills them with the levels as corrected there.
    UpdateBalance(true);
    UpdatePresetCombo();
}

// Without an effect the width fader stays where it is, while the balance goes to the centre. The
// call of UpdateBalance may still write to the effect, because its false argument holds back only
// the controls.
void CACStereoFX::UpdateWidthFader()
{
    if (m_pStereoFX) {
        m_FaderWidth.SetDefaultPos(GetFaderDefault(m_pStereoFX, kWidth));
        m_FaderWidth.SetPos(GetFaderFromParameter(m_pStereoFX, kWidth), FALSE, FALSE);
    }
    m_FaderBalance.SetDefaultPos(kBalanceCentre);
    m_FaderBalance.SetPos(UpdateBalance(false), FALSE, FALSE);
}

// Needs an effect: the callers check for null before. Reading the value back shows what the effect
// took, which may differ from what was typed.
void CACStereoFX::ShowWidth()
{
    m_FaderWidth.SetPos(GetFaderFromParameter(m_pStereoFX, kWidth), FALSE, FALSE);
    ShowValue(m_EditWidth, m_pStereoFX->GetParameterValueById(kWidth));
}

long CACStereoFX::UpdateBalance(bool updateControls)
{
    if (!m_pStereoFX)
        return kBalanceCentre;
    float left = m_pStereoFX->GetParameterValueById(kLeftLevel);
    float right = m_pStereoFX->GetParameterValueById(kRightLevel);
    // The levels are held by pointer so that a lowered value reaches both the effect and the local
    // copies the position is computed from. When the effect gives no range, the level is taken as
    // it is.
    for (auto [id, level] : {std::pair{kLeftLevel, &left}, std::pair{kRightLevel, &right}}) {
        float maximum = 0;
        if (m_pStereoFX->GetParameterRangeById(id, nullptr, &maximum, nullptr) && *level > maximum) {
            *level = maximum;
            m_pStereoFX->SetParameterValueById(id, maximum);
        }
    }
    // One channel stays at 0 dB and the other is lowered.
    long position = kBalanceCentre;
    // Equal levels match neither branch: the position stays 50 and nothing is written.
    if (left < right) {
        // A louder channel above 0 dB keeps its level and the difference counts: left 0 and right
        // 6 give 56.
        if (right > 0) {
            position = static_cast<long>(kBalanceCentre + (right - left));
        } else {
            // With left -30 and right -10 the position is 80 and the right level is raised to 0,
            // the same pair the fader writes at 80. The cast drops fractions, so left -20.7 gives
            // 70, though the level itself keeps its fraction.
            position = static_cast<long>(kBalanceCentre - left);
            m_pStereoFX->SetParameterValueById(kRightLevel, 0.0f);
        }
    } else if (left > right) {
        if (left > 0) {
            position = static_cast<long>(kBalanceCentre - (left - right));
        } else {
            // The mirrored case: right -20 with left at 0 or below gives 30, and left is set to 0.
            position = static_cast<long>(kBalanceCentre + right);
            m_pStereoFX->SetParameterValueById(kLeftLevel, 0.0f);
        }
    }
    if (updateControls) {
        m_FaderBalance.SetPos(position, FALSE, FALSE);
        ShowValue(m_EditLeft, m_pStereoFX->GetParameterValueById(kLeftLevel));
        ShowValue(m_EditRight, m_pStereoFX->GetParameterValueById(kRightLevel));
    }
    return position;
}

// Both levels are replaced together, so nothing of the former pair remains. The effect must not be
// null.
void CACStereoFX::SetLevels(float left, float right)
{
    m_pStereoFX->SetParameterValueById(kLeftLevel, left);
    m_pStereoFX->SetParameterValueById(kRightLevel, right);
}

void CACStereoFX::UpdatePresetCombo()
{
    if (!m_pStereoFX)
        return;
    // The effect decides which preset is shown. An index outside the list counts as no preset, and
    // an entry is translated to its list item before it is selected.
    const int preset = GetCurrentPresetIndex(m_pStereoFX);
    if (preset < 0 || preset >= m_PresetCombo.GetEntryCount())
        ShowNoPreset(m_PresetCombo);
    else
        m_PresetCombo.SetCurSel(m_PresetCombo.GetItemOfEntry(preset));
}

void CACStereoFX::OnPresetSelected()
{
    const int entry = m_PresetCombo.GetSelectedEntry();
    if (!m_pStereoFX || entry < 0)
        return;
    SelectDspPreset(m_pStereoFX, entry);
    ShowWidth();
    UpdateBalance(true);
    // Entry 0, the one OnReset also selects, does not switch the effect on.
    if (entry != 0)
        SwitchOnAfterChange(m_pStereoFX, m_BoxOn);
    UpdatePresetCombo();
}

void CACStereoFX::OnReset()
{
    if (!m_pStereoFX)
        return;
    // Resetting loads entry 0 and also switches the effect off, unlike a fader move, which goes
    // through SwitchOnAfterChange.
    SelectDspPreset(m_pStereoFX, 0);
    ShowWidth();
    UpdateBalance(true);
    m_PresetCombo.SetCurSel(m_PresetCombo.GetItemOfEntry(0));
    m_PresetCombo.SetTextFromResource(kNoPresetText);
    m_pStereoFX->SwitchOn(false);
    SetBox(m_BoxOn, false);
}

LRESULT CACStereoFX::OnHScroll(WPARAM, LPARAM lParam)
{
    const auto bar = reinterpret_cast<HWND>(lParam);
    // Scroll messages from another window change no parameter and still reach the default handling
    // below.
    const bool balance = bar == m_FaderBalance.GetSafeHwnd(), width = bar == m_FaderWidth.GetSafeHwnd();
    if (m_pStereoFX && (balance || width)) {
        if (balance) {
            // Left of the centre lowers the right channel, right of it the left one.
            const long b = m_FaderBalance.GetPos();
            // At 70 the left level becomes -20 and the right 0; at 50 both are 0.
            SetLevels(b > kBalanceCentre ? static_cast<float>(kBalanceCentre - b) : 0.0f,
                      b < kBalanceCentre ? static_cast<float>(b - kBalanceCentre) : 0.0f);
            ShowValue(m_EditLeft, m_pStereoFX->GetParameterValueById(kLeftLevel));
            ShowValue(m_EditRight, m_pStereoFX->GetParameterValueById(kRightLevel));
        } else {
            SetParameterFromFader(m_pStereoFX, kWidth, m_FaderWidth.GetPos());
            ShowValue(m_EditWidth, m_pStereoFX->GetParameterValueById(kWidth));
        }
        m_PresetCombo.SetCurSel(m_PresetCombo.GetItemOfEntry(0));
        m_PresetCombo.SetTextFromResource(kNoPresetText);
        SwitchOnAfterChange(m_pStereoFX, m_BoxOn);
    }
    // Runs after the parameters are written, so the preset found for the new values has the last
    // word over entry 0 set above.
    UpdatePresetCombo();
    return Default();
}

void CACStereoFX::OnLevelEdited(CZQ_Edit& edit, bool left)
{
    double value = 0;
    if (m_pStereoFX && ReadTypedValue(edit, &value)) {
        // 10 becomes 6 and -80 becomes -50. The lower limit fits the fader's end: 50 + 50 = 100.
        const auto level = static_cast<float>(std::clamp(value, kLowestLevel, kHighestLevel));
        // The other channel goes to 0 whatever it held before; UpdateBalance then moves the fader
        // to match, for instance to 70 after -20 typed on the left.
        SetLevels(left ? level : 0.0f, left ? 0.0f : level);
    }
    // A text that is no number shows the levels as they were.
    if (m_pStereoFX)
        UpdateBalance(true);
    UpdatePresetCombo();
}

void CACStereoFX::OnWidthEdited()
{
    if (m_pStereoFX) {
        ApplyTypedValue(m_pStereoFX, kWidth, m_EditWidth);
        ShowWidth();
    }
    UpdatePresetCombo();
}
