/*
 * Connects ten faders and value edits to the parameters of a graphic equalizer. One band number, 0
 * to 9, serves as parameter id and as index into the faders, the edits and the control table.
 * Fader moves, typed values and presets are written to the effect, and ShowBand then redraws a
 * band from what the effect holds; a typed value is the exception and sets its fader directly.
 * SetEffect has to follow OnInitDialog, since it writes to the controls attached there.
 * m_bWritingEdit keeps the page's own edit updates from being handled as typing.
 */
#include "restoration/cleaning/EqualizerPage.h"

#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/FaderScale.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/Equalizers.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The position in the table is the band number, so the order of the rows must follow the
// equalizer's parameter ids.
const std::array<EqualizerBandControl, 10> EqualizerBandControls = {{
    {IDC_ACE_FADER1, IDC_ACE_EDIT1, IDC_ACE_LABEL1},
    {IDC_ACE_FADER2, IDC_ACE_EDIT2, IDC_ACE_LABEL2},
    {IDC_ACE_FADER3, IDC_ACE_EDIT3, IDC_ACE_LABEL3},
    {IDC_ACE_FADER4, IDC_ACE_EDIT4, IDC_ACE_LABEL4},
    {IDC_ACE_FADER5, IDC_ACE_EDIT5, IDC_ACE_LABEL5},
    {IDC_ACE_FADER6, IDC_ACE_EDIT6, IDC_ACE_LABEL6},
    {IDC_ACE_FADER7, IDC_ACE_EDIT7, IDC_ACE_LABEL7},
    {IDC_ACE_FADER8, IDC_ACE_EDIT8, IDC_ACE_LABEL8},
    {IDC_ACE_FADER9, IDC_ACE_EDIT9, IDC_ACE_LABEL9},
    {IDC_ACE_FADER10, IDC_ACE_EDIT10, IDC_ACE_LABEL10},
}};

namespace {

// Half of the 0..240 scale; it is also where the faders stand while there is no equalizer.
constexpr long kFaderCentre = 120;
// Presets are recognised within 7 %.
constexpr double kPresetTolerance = 0.07;

// The equalizer answers command 1 with the centre frequency of the band
// whose index it is given.
bool GetEqualizerBandFrequency(CAudioEffect* effect, int band, float* hertz)
{
    // hertz carries the band index in and the frequency out, so its content counts as a frequency
    // only when this returns true. A null effect fails the cast and gives false.
    auto* equalizer = dynamic_cast<CGraphicEQ*>(effect);
    *hertz = static_cast<float>(band);
    return equalizer && equalizer->SpecialCommand(CGraphicEQ::kBandFrequencyCommand, hertz) == 0;
}

} // namespace

std::string EqualizerBandLabel(float hertz)
{
    char text[16];
    // The fraction is cut, in the thousands as well: 62.5 reads "62", 1000 reads "1K" and 1500
    // also reads "1K".
    const int value = static_cast<int>(hertz);
    if (value < 1000)
        std::snprintf(text, sizeof text, "%d", value);
    else
        std::snprintf(text, sizeof text, "%dK", value / 1000);
    return text;
}

// The value edits have no entry here: they report through the listener registered in OnInitDialog.
// WM_VSCROLL is mapped as a plain message, so the handler gets the fader's window handle in
// lParam.
BEGIN_MESSAGE_MAP(CACEqualizer, CAudioCleaningPage)
    ON_BN_CLICKED(IDC_ACE_ON, OnOnBox)
    ON_BN_CLICKED(IDC_ACE_RESET, OnReset)
    ON_CONTROL(CBN_SELCHANGE, IDC_ACE_PRESET, OnPresetSelected)
    ON_MESSAGE(WM_VSCROLL, OnVScroll)
END_MESSAGE_MAP()

CACEqualizer::CACEqualizer(CWnd* owner) : CAudioCleaningPage(IDD_AC_EQUALIZER, owner) {}

BOOL CACEqualizer::OnInitDialog()
{
    CAudioCleaningPage::OnInitDialog();
    std::vector<std::string> names;
    std::vector<SkinControl> bands;
    // All names are built before a pointer to one is taken, because a growing vector moves its
    // strings and would leave earlier c_str() pointers dangling. Each band owns three in a row:
    // band 1 uses names 3, 4 and 5, which are FADER2, EDIT2 and STATIC2.
    for (int n = 1; n <= kBands; ++n)
        for (const char* kind : {"FADER", "EDIT", "STATIC"})
            names.push_back("IDC_AC_EQUALIZER_" + std::string(kind) + std::to_string(n));
    for (int b = 0; b < kBands; ++b) {
        const EqualizerBandControl& c = EqualizerBandControls[static_cast<size_t>(b)];
        bands.push_back({names[static_cast<size_t>(3 * b)].c_str(), c.fader, &m_Faders[static_cast<size_t>(b)]});
        bands.push_back({names[static_cast<size_t>(3 * b + 1)].c_str(), c.edit, &m_Edits[static_cast<size_t>(b)]});
        bands.push_back({names[static_cast<size_t>(3 * b + 2)].c_str(), c.label, nullptr});
    }
    const bool skinned = SetUpSkin("CACEqualizer.ini",
                                   {{"IDC_CB_PRESET_EQUALIZER", IDC_ACE_PRESET, &m_PresetCombo},
                                    {"IDC_CHK_ON_EQUALIZER", IDC_ACE_ON, nullptr},
                                    {"IDC_CHK_EQ_LINK", IDC_ACE_LINK, nullptr},
                                    {"IDC_B_RESET_EQUALIZER", IDC_ACE_RESET, nullptr},
                                    {"IDC_B_RESET_DENOISER", IDC_ACN_DENOISER_RESET, nullptr},
                                    {"IDC_B_RESET_DEHISSER", IDC_ACN_DEHISSER_RESET, nullptr},
                                    {"IDC_HSEPERATOR1", IDC_AC_SEPARATOR1, nullptr},
                                    {"IDC_STATIC_DB", IDC_ACE_DB, nullptr},
                                    {"IDC_STATIC_PRESET", IDC_ACE_PRESET_TEXT, nullptr}},
                                   bands);
    if (!skinned)
        return FALSE;
    AttachBoxes({{&m_BoxOn, IDC_ACE_ON}, {&m_BoxLink, IDC_ACE_LINK}});
    for (int b = 0; b < kBands; ++b) {
        CZQ_Fader& fader = m_Faders[static_cast<size_t>(b)];
        fader.SetRange(0, kFaderSteps, kFaderCentre);
        fader.SetPos(kFaderCentre, FALSE, FALSE);
        CZQ_Edit& edit = m_Edits[static_cast<size_t>(b)];
        // A numeric edit: limited to the band's range, its value reported
        // when typing ends.
        edit.SetEditFlags(edit.GetEditFlags() | ZQE_FLOAT_EDIT, 0);
        edit.CZQ_EditListenerAccu::AddListener(static_cast<CZQ_EditListener*>(this),
                                               CZQ_EditListenerAccu::kValueUpdated);
        float minimum = 0, maximum = 0;
        // The effect may still be unset at this point; UpdateBands sets the same limits again once
        // SetEffect has supplied one.
        if (m_pEqualizer && m_pEqualizer->GetParameterRangeById(b, &minimum, &maximum, nullptr)) {
            edit.SetMinValue(minimum);
            edit.SetMaxValue(maximum);
        }
    }
    return TRUE;
}

void CACEqualizer::SetEffect(CAudioEffect* equalizer)
{
    // m_bReady is down while the controls are filled and goes up again as the last step.
    m_bReady = false;
    m_pEqualizer = equalizer;
    UpdateBands();
    SetBox(m_BoxOn, m_pEqualizer && m_pEqualizer->IsOn());
    FillDspPresetCombo(&m_PresetCombo, m_pEqualizer);
    // Applies the preset the fill has selected. Without a selection it returns early and the
    // effect's own values stay.
    OnPresetSelected();
    UpdatePresetCombo();
    m_bReady = true;
}

void CACEqualizer::ShowBand(int band)
{
    // The position is fetched before the value is shown, since GetFaderFromParameter may pull a
    // value into its range and write it back; the edit then shows the corrected value.
    const long position = m_pEqualizer ? GetFaderFromParameter(m_pEqualizer, band) : kFaderCentre;
    if (m_pEqualizer) {
        // The former state of the flag is put back rather than false, so a call made while the
        // flag is already set does not clear it too early.
        const bool writing = std::exchange(m_bWritingEdit, true);
        ShowValue(m_Edits[static_cast<size_t>(band)], m_pEqualizer->GetParameterValueById(band));
        m_bWritingEdit = writing;
    }
    m_Faders[static_cast<size_t>(band)].SetPos(position, FALSE, FALSE);
}

void CACEqualizer::UpdateBands()
{
    for (int band = 0; band < kBands; ++band) {
        float minimum = 0, maximum = 0;
        // The limits go in before ShowBand writes the value, so the edit takes the new value under
        // the new effect's range.
        if (m_pEqualizer && m_pEqualizer->GetParameterRangeById(band, &minimum, &maximum, nullptr)) {
            m_Edits[static_cast<size_t>(band)].SetMinValue(minimum);
            m_Edits[static_cast<size_t>(band)].SetMaxValue(maximum);
        }
        ShowBand(band);
        float hertz = 0;
        // A band without a known frequency gets an empty label, so nothing remains from an earlier
        // effect.
        const bool known = GetEqualizerBandFrequency(m_pEqualizer, band, &hertz);
        SetDlgItemText(EqualizerBandControls[static_cast<size_t>(band)].label,
                       known ? EqualizerBandLabel(hertz).c_str() : "");
    }
}

void CACEqualizer::OnPresetSelected()
{
    const int entry = m_PresetCombo.GetSelectedEntry();
    if (!m_pEqualizer || entry < 0)
        return;
    SelectDspPreset(m_pEqualizer, entry);
    for (int band = 0; band < kBands; ++band)
        ShowBand(band);
    // The first preset is the flat one: it leaves the equalizer off.
    if (entry != 0)
        SwitchOnAfterChange(m_pEqualizer, m_BoxOn);
}

void CACEqualizer::UpdatePresetCombo()
{
    if (!m_pEqualizer)
        return;
    // The tolerance has to be set before the search below, which compares the effect's values with
    // its presets.
    m_pEqualizer->Presets().SetTolerance(kPresetTolerance);
    // The preset index is used directly as entry number, here and in OnPresetSelected. This holds
    // as long as the fill skips no first preset for this effect.
    const int preset = GetCurrentPresetIndex(m_pEqualizer);
    if (preset < 0 || preset >= m_PresetCombo.GetEntryCount())
        ShowNoPreset(m_PresetCombo);
    else
        m_PresetCombo.SetCurSel(m_PresetCombo.GetItemOfEntry(preset));
}

void CACEqualizer::OnReset()
{
    if (!m_pEqualizer)
        return;
    SelectDspPreset(m_pEqualizer, 0);
    for (int band = 0; band < kBands; ++band)
        ShowBand(band);
    // Entry 0 stays selected while the text reads as no preset. The text is set second because a
    // combo box shows the name of the item it selects.
    m_PresetCombo.SetCurSel(m_PresetCombo.GetItemOfEntry(0));
    m_PresetCombo.SetTextFromResource(kNoPresetText);
    m_pEqualizer->SwitchOn(false);
    SetBox(m_BoxOn, false);
}

void CACEqualizer::MoveBand(int band, long position)
{
    // The value goes through the effect and back, so fader and edit show what the effect has
    // stored and not the position asked for.
    SetParameterFromFader(m_pEqualizer, band, position);
    ShowBand(band);
}

LRESULT CACEqualizer::OnVScroll(WPARAM, LPARAM lParam)
{
    const auto bar = reinterpret_cast<HWND>(lParam);
    const auto found = std::find_if(m_Faders.begin(), m_Faders.end(),
                                    [bar](const CZQ_Fader& f) { return f.GetSafeHwnd() == bar; });
    if (found == m_Faders.end() || !m_pEqualizer)
        return Default();
    const int band = static_cast<int>(found - m_Faders.begin());
    const long position = found->GetPos();
    if (m_BoxLink.GetCheck() != BST_CHECKED) {
        // Forgetting the anchor makes the next linked drag record its starting positions afresh.
        m_nAnchorBand = -1;
        MoveBand(band, position);
    } else {
        // The starting positions are read once per anchor and before any MoveBand, while the
        // effect still holds the values from before the drag. Reading them at each message would
        // add the neighbours' shift again and again.
        if (band != m_nAnchorBand) {
            m_nAnchorBand = band;
            for (int k = -1; k <= 1; ++k) {
                const int j = band + k;
                m_nAnchorPos[static_cast<size_t>(k + 1)] = j >= 0 && j < kBands ? GetFaderFromParameter(m_pEqualizer, j)
                                                                                : 0;
            }
        }
        // Each neighbour moves by half the drag, measured from where the
        // drag of the anchor started.
        const long drag = position - m_nAnchorPos[1];
        for (int k = -1; k <= 1; ++k) {
            const int j = band + k;
            if (j < 0 || j >= kBands)
                continue;
            // The divisor is 1 for the dragged band and 2 for its neighbours. With all three at
            // 120 and the middle one dragged to 160, the drag is 40 and the neighbours go to 140.
            // A neighbour that started at 230 would reach 250 and is held at 240; its start is
            // kept, so dragging back brings it back too.
            const long moved = drag / (1L << std::abs(k)) + m_nAnchorPos[static_cast<size_t>(k + 1)];
            MoveBand(j, std::clamp(moved, 0L, kFaderSteps));
        }
    }
    UpdatePresetCombo();
    SwitchOnAfterChange(m_pEqualizer, m_BoxOn);
    return Default();
}

void CACEqualizer::OnEditValueUpdated(const CZQ_Sender& sender)
{
    const auto found = std::find_if(m_Edits.begin(), m_Edits.end(),
                                    [&](const CZQ_Edit& e) { return &e == sender.m_pSender; });
    if (found == m_Edits.end() || !m_pEqualizer || m_bWritingEdit)
        return;
    const int band = static_cast<int>(found - m_Edits.begin());
    float minimum = 0, maximum = 0;
    // An empty range is refused as well, because the position below divides by its width.
    if (!m_pEqualizer->GetParameterRangeById(band, &minimum, &maximum, nullptr) || maximum <= minimum)
        return;
    found->SetMinValue(minimum);
    found->SetMaxValue(maximum);
    const double value = found->GetValue();
    // The flag makes the check above ignore a notification that this SetValue might raise.
    m_bWritingEdit = true;
    found->SetValue(value, nullptr, false);
    m_bWritingEdit = false;
    // A typed value snaps to the fader's grid.
    const auto position = static_cast<long>((value - minimum) / (maximum - minimum) * kFaderSteps);
    SetParameterFromFader(m_pEqualizer, band, position);
    m_Faders[static_cast<size_t>(band)].SetPos(position, FALSE, FALSE);
    SwitchOnAfterChange(m_pEqualizer, m_BoxOn);
    UpdatePresetCombo();
}
