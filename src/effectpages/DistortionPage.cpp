/*
 * Binds the distortion effects of the page's object to controls: slider rows that the base page
 * runs, and check boxes handled here. One table pairs a check box with its effect; refresh, effect
 * collection, copying, reset and click dispatch loop over it, so a new switch needs a table entry
 * and a place in the show list. A click enters through OnCommand, changes the effects of m_object
 * and ends in a single CommitChange.
 */
#include "effectpages/DistortionPage.h"

#include "model/EffectTable.h"
#include "ResourceIds.h"

namespace {

constexpr const char* kDistortionLayoutFile = "CEasyFx_DistortionSubPage.ini";

struct SymmetrySwitch {
    int controlId;
    int32_t effectId;
};

// In the order the page copies and resets them.
constexpr SymmetrySwitch kSymmetrySwitches[] = {
    {IDC_EASYFX_DIST_KALEIDOSCOPE, FX_SYM_BOTH},
    {IDC_EASYFX_DIST_MIRROR_HORIZ, FX_SYM_HORIZ},
    {IDC_EASYFX_DIST_MIRROR_VERT, FX_SYM_VERT},
};

} // namespace

CEasyFxDistortionPage::CEasyFxDistortionPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_DISTORTION) {}

// The ids run label, fader, edit, frame, but the two texts run edit, then fader. Swapped arguments
// still compile, so check the order when adding a row.
void CEasyFxDistortionPage::CreateSliderRows()
{
    AddSliderRow(FX_MOTIONDETECT, IDC_EASYFX_DIST_MOLABEL, IDC_EASYFX_DIST_MOFADER, IDC_EASYFX_DIST_MOEDIT,
                 IDC_EASYFX_DIST_MOFRAME, "IDC_EASYFX_DIST_MOEDIT", "IDC_EASYFX_DIST_MOFADER");
    AddSliderRow(RFX_WHIRLPOOL, IDC_EASYFX_DIST_WPLABEL, IDC_EASYFX_DIST_WPFADER, IDC_EASYFX_DIST_WPEDIT,
                 IDC_EASYFX_DIST_WPFRAME, "IDC_EASYFX_DIST_WPEDIT", "IDC_EASYFX_DIST_WPFADER");
    AddSliderRow(FX_ECHO, IDC_EASYFX_DIST_ECLABEL, IDC_EASYFX_DIST_ECFADER, IDC_EASYFX_DIST_ECEDIT,
                 IDC_EASYFX_DIST_ECFRAME, "IDC_EASYFX_DIST_ECEDIT", "IDC_EASYFX_DIST_ECFADER");
    AddSliderRow(RFX_FISHEYE, IDC_EASYFX_DIST_FELABEL, IDC_EASYFX_DIST_FEFADER, IDC_EASYFX_DIST_FEEDIT,
                 IDC_EASYFX_DIST_FEFRAME, "IDC_EASYFX_DIST_FEEDIT", "IDC_EASYFX_DIST_FEFADER");
    AddSliderRow(RFX_MOSAIK, IDC_EASYFX_DIST_MKLABEL, IDC_EASYFX_DIST_MKFADER, IDC_EASYFX_DIST_MKEDIT,
                 IDC_EASYFX_DIST_MKFRAME, "IDC_EASYFX_DIST_MKEDIT", "IDC_EASYFX_DIST_MKFADER");
    AddSliderRow(RFX_LENSE, IDC_EASYFX_DIST_LSLABEL, IDC_EASYFX_DIST_LSFADER, IDC_EASYFX_DIST_LSEDIT,
                 IDC_EASYFX_DIST_LSFRAME, "IDC_EASYFX_DIST_LSEDIT", "IDC_EASYFX_DIST_LSFADER");
    AddSliderRow(RFX_SAND, IDC_EASYFX_DIST_SDLABEL, IDC_EASYFX_DIST_SDFADER, IDC_EASYFX_DIST_SDEDIT,
                 IDC_EASYFX_DIST_SDFRAME, "IDC_EASYFX_DIST_SDEDIT", "IDC_EASYFX_DIST_SDFADER");
}

bool CEasyFxDistortionPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    return LoadPageLayout(kDistortionLayoutFile);
}

void CEasyFxDistortionPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_DIST_RESET);
}

void CEasyFxDistortionPage::UpdateControls()
{
    CEasyFx_Base_VideoFx::UpdateControls();
    // The calls below need child windows, so without a window only the base refresh runs.
    if (!m_hWnd)
        return;
    const bool enabled = HasUsableObject();
    if (CWnd* reset = GetDlgItem(IDC_EASYFX_DIST_RESET))
        reset->EnableWindow(enabled);
    ShowControls({IDC_EASYFX_DIST_KALEIDOSCOPE, IDC_EASYFX_DIST_MIRROR_VERT, IDC_EASYFX_DIST_MIRROR_HORIZ,
                  IDC_EASYFX_DIST_SYMLABEL, IDC_EASYFX_DIST_HINTAREA, IDC_EASYFX_DIST_HINTAREA2},
                 enabled);
    // Setting a check this way sends no BN_CLICKED, so a refresh does not run OnSymmetrySwitch and
    // commit again.
    for (const SymmetrySwitch& s : kSymmetrySwitches)
        CheckDlgButton(s.controlId, SimpleFxItem(m_object, s.effectId).IsActive() ? BST_CHECKED : BST_UNCHECKED);
}

void CEasyFxDistortionPage::CollectEffectIds()
{
    // The switches have no slider row, so their effects must be added by hand.
    CEasyFx_Base_VideoFx::CollectEffectIds();
    for (const SymmetrySwitch& s : kSymmetrySwitches)
        m_effectIds.insert(s.effectId);
}

void CEasyFxDistortionPage::OnCopiedToObject(PlayListEntry* target)
{
    // Here m_object is the source and target the receiver; unlike the click handlers, this does
    // not commit.
    for (const SymmetrySwitch& s : kSymmetrySwitches)
        SimpleFxItem(target, s.effectId).CopyFromObject(m_object);
}

void CEasyFxDistortionPage::OnSymmetrySwitch(int controlId)
{
    if (!m_object || !m_project)
        return;
    for (const SymmetrySwitch& s : kSymmetrySwitches)
        if (s.controlId == controlId)
            SimpleFxItem(m_object, s.effectId).SetActive(IsDlgButtonChecked(controlId) == BST_CHECKED);
    CommitChange(true);
}

void CEasyFxDistortionPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    // Rows and switches are reset before the one CommitChange, so a single commit covers both.
    ResetSliderRows();
    for (const SymmetrySwitch& s : kSymmetrySwitches)
        SimpleFxItem(m_object, s.effectId).Reset();
    CommitChange(true);
}

BOOL CEasyFxDistortionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // BN_CLICKED is 0, which is also the high word of a menu command, so the ids tested here must
    // not be shared with menu commands.
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == IDC_EASYFX_DIST_RESET) {
            OnReset();
            return TRUE;
        }
        for (const SymmetrySwitch& s : kSymmetrySwitches)
            if (s.controlId == id) {
                OnSymmetrySwitch(id);
                return TRUE;
            }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}
