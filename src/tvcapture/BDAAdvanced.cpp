/*
 * Shows and edits the LNB frequencies, the spectral inversion and up to three extra satellites,
 * which travel by two separate ways. Frequencies and inversion are read from the controller's
 * tuning block when the dialog opens and written back by OnOK. The extra satellites live in the
 * public arrays m_satellite and m_useLnb: the caller fills them before DoModal, the check box and
 * combo handlers update them at once, and the caller reads them after IDOK. One index from 0 to 2
 * ties together an LNB's check box, combo and array entries.
 */
#include "tvcapture/BDAAdvanced.h"

#include "tvcapture/BDACaptureCtrl.h"

namespace {

constexpr int kCheckIds[CBDAAdvanced::kExtraLnbs] = {IDC_LNB_USE_SECOND, IDC_LNB_USE_THIRD, IDC_LNB_USE_FOURTH};
constexpr int kComboIds[CBDAAdvanced::kExtraLnbs] = {IDC_LNB_SATELLITE_SECOND, IDC_LNB_SATELLITE_THIRD,
                                                     IDC_LNB_SATELLITE_FOURTH};
// The list position is the inversion value plus one, so the first name stands for -1; adding or
// moving a name shifts the meaning of stored values.
const char* const kInversionNames[] = {"Nessuno", "Automatico", "Normale", "Inverti", "Massimizza"};

} // namespace

// Each range holds a single id; the range form is what hands that id to the shared handler.
BEGIN_MESSAGE_MAP(CBDAAdvanced, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LNB_USE_SECOND, IDC_LNB_USE_SECOND, OnLnbCheck)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LNB_USE_THIRD, IDC_LNB_USE_THIRD, OnLnbCheck)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LNB_USE_FOURTH, IDC_LNB_USE_FOURTH, OnLnbCheck)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_LNB_SATELLITE_SECOND, IDC_LNB_SATELLITE_SECOND, OnSatelliteChosen)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_LNB_SATELLITE_THIRD, IDC_LNB_SATELLITE_THIRD, OnSatelliteChosen)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_LNB_SATELLITE_FOURTH, IDC_LNB_SATELLITE_FOURTH, OnSatelliteChosen)
END_MESSAGE_MAP()

CBDAAdvanced::CBDAAdvanced(CWnd* parent, CDVBCaptureController* controller)
    : CZQPako_BeautyDialog(kTemplate, parent), m_controller(controller)
{
}

BOOL CBDAAdvanced::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    const struct {
        const char* name;
        int id;
        CWnd* control;
    } bindings[] = {{"IDC_EDIT_HIGH_OSC", IDC_LNB_HIGH_OSCILLATOR, &m_highEdit},
                    {"IDC_EDIT_LNB_SWITCH", IDC_LNB_SWITCH, &m_switchEdit},
                    {"IDC_EDIT_LOW_OSC", IDC_LNB_LOW_OSCILLATOR, &m_lowEdit},
                    {"IDC_COMBO_INVERSION", IDC_LNB_INVERSION, &m_inversion},
                    {"IDC_CHECK_LNB2", IDC_LNB_USE_SECOND, &m_lnbChecks[0]},
                    {"IDC_CHECK_LNB3", IDC_LNB_USE_THIRD, &m_lnbChecks[1]},
                    {"IDC_CHECK_LNB4", IDC_LNB_USE_FOURTH, &m_lnbChecks[2]},
                    {"IDC_COMBO_LNB2", IDC_LNB_SATELLITE_SECOND, &m_satelliteCombos[0]},
                    {"IDC_COMBO_LNB3", IDC_LNB_SATELLITE_THIRD, &m_satelliteCombos[1]},
                    {"IDC_COMBO_LNB4", IDC_LNB_SATELLITE_FOURTH, &m_satelliteCombos[2]},
                    {"IDOK", IDOK, &m_ok},
                    {"IDCANCEL", IDCANCEL, &m_cancel}};
    for (const auto& binding : bindings)
        if (GetDlgItem(binding.id))
            RegisterControlName(binding.name, binding.id, binding.control, this);
    // Without its skin the dialog still shows and takes the values.
    if (LoadDialogLayout("vcr/CBDAAdvancedOptions.ini", false))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);

    // The block starts zeroed, so without a controller the three frequencies become 0 in place of
    // the members' defaults.
    DvbTuningBlock tuning{};
    if (m_controller)
        m_controller->GetTuning(&tuning);
    m_lowOscillator = tuning[TUNE_LNB_LOW];
    m_highOscillator = tuning[TUNE_LNB_HIGH];
    m_switchFrequency = tuning[TUNE_LNB_SWITCH];
    UpdateData(FALSE);

    for (const char* name : kInversionNames)
        m_inversion.SetItemData(m_inversion.AddString(name), ZQCB_DATA_ENABLE);
    // A stored 1 selects position 2, and OnOK turns position 2 back into 1.
    m_inversion.SetCurSel(tuning[TUNE_INVERSION] + 1);
    for (int i = 0; i < kExtraLnbs; ++i) {
        CheckDlgButton(kCheckIds[i], m_useLnb[size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
        CComboBox& combo = m_satelliteCombos[size_t(i)];
        // The combo is filled before SetCurSel, which needs the entries to exist; an index of -1
        // leaves it without a selection.
        if (m_controller)
            m_controller->FillNetworkCombo(&combo, 0);
        combo.EnableWindow(m_useLnb[size_t(i)] != 0);
        combo.SetCurSel(m_satellite[size_t(i)]);
    }
    return TRUE;
}

void CBDAAdvanced::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_LNB_HIGH_OSCILLATOR, m_highOscillator);
    DDX_Text(dx, IDC_LNB_SWITCH, m_switchFrequency);
    DDX_Text(dx, IDC_LNB_LOW_OSCILLATOR, m_lowOscillator);
}

int CBDAAdvanced::LnbOfControl(UINT id) const
{
    for (int i = 0; i < kExtraLnbs; ++i)
        if (int(id) == kCheckIds[i] || int(id) == kComboIds[i])
            return i;
    return -1;
}

void CBDAAdvanced::OnLnbCheck(UINT id)
{
    const int lnb = LnbOfControl(id);
    if (lnb < 0)
        return;
    // The frequencies typed so far stay as they are.
    const bool on = IsDlgButtonChecked(kCheckIds[lnb]) == BST_CHECKED;
    CComboBox& combo = m_satelliteCombos[size_t(lnb)];
    combo.EnableWindow(on);
    m_useLnb[size_t(lnb)] = on ? 1 : 0;
    // Ticking adopts what the combo shows now, which is -1 when nothing is selected. Unticking
    // keeps the old index in m_satellite, and m_useLnb alone then says that it is unused.
    if (on)
        m_satellite[size_t(lnb)] = combo.GetCurSel();
}

void CBDAAdvanced::OnSatelliteChosen(UINT id)
{
    const int lnb = LnbOfControl(id);
    if (lnb >= 0 && IsDlgButtonChecked(kCheckIds[lnb]) == BST_CHECKED)
        m_satellite[size_t(lnb)] = m_satelliteCombos[size_t(lnb)].GetCurSel();
}

void CBDAAdvanced::OnOK()
{
    // A frequency that isn't a number makes the exchange fail; the dialog then stays open and the
    // tuning is untouched.
    if (!UpdateData(TRUE))
        return;
    if (m_controller) {
        DvbTuningBlock tuning{};
        // The block is read again so that its other entries go back unchanged with the four set
        // here.
        m_controller->GetTuning(&tuning);
        tuning[TUNE_LNB_LOW] = m_lowOscillator;
        tuning[TUNE_LNB_HIGH] = m_highOscillator;
        tuning[TUNE_LNB_SWITCH] = m_switchFrequency;
        tuning[TUNE_INVERSION] = m_inversion.GetCurSel() - 1;
        m_controller->SetTuning(tuning, true);
    }
    EndDialog(IDOK);
}
