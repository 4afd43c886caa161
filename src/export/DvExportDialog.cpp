/*
 * Edits the DV options word through check boxes and two radio buttons. The word is unpacked into
 * flags when the dialog opens, and a click on smart render or transmit reads the boxes back and
 * applies the dependency rule. Confirming packs the flags into the word again, and only then does
 * the caller's copy change.
 */
#include "export/DvExportDialog.h"

#include "export/DvExport.h"
#include "ResourceIds.h"

BEGIN_MESSAGE_MAP(DVExDlg, CDialog)
    ON_BN_CLICKED(IDC_DV_SMART_RENDER, OnRuleClicked)
    ON_BN_CLICKED(IDC_DV_TRANSMIT, OnRuleClicked)
END_MESSAGE_MAP()

DVExDlg::DVExDlg() : CDialog(IDD_DV_EXPORT) {}

INT_PTR DVExDlg::DoModalWithOptions(uint32_t* options)
{
    if (options)
        m_options = *options;
    const INT_PTR result = DoModal();
    if (result == IDOK && options)
        *options = m_options;
    return result;
}

BOOL DVExDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_smartRender = m_options & DV_SMART_RENDER;
    m_writeAudio = !(m_options & DV_NO_AUDIO);
    m_references = m_options & DV_REFERENCES;
    m_transmit = m_options & DV_TRANSMIT;
    CheckRadioButton(IDC_DV_PAL, IDC_DV_NTSC, (m_options & DV_NTSC) ? IDC_DV_NTSC : IDC_DV_PAL);
    // Brings a stored word in line before the user sees it: 0x2C (transmit, smart render, no
    // audio) opens with audio ticked, and OK with PAL selected returns 0x28.
    ApplyDependencyRule();
    return TRUE;
}

void DVExDlg::TakeCheckBoxes()
{
    m_smartRender = IsDlgButtonChecked(IDC_DV_SMART_RENDER) == BST_CHECKED;
    m_writeAudio = IsDlgButtonChecked(IDC_DV_WRITE_AUDIO) == BST_CHECKED;
    m_references = IsDlgButtonChecked(IDC_DV_REFERENCES) == BST_CHECKED;
    m_transmit = IsDlgButtonChecked(IDC_DV_TRANSMIT) == BST_CHECKED;
}

void DVExDlg::ApplyDependencyRule()
{
    const bool referencesAllowed = m_smartRender && m_transmit;
    if (!referencesAllowed)
        m_references = false;
    if (m_transmit)
        m_writeAudio = true;
    GetDlgItem(IDC_DV_REFERENCES)->EnableWindow(referencesAllowed);
    GetDlgItem(IDC_DV_WRITE_AUDIO)->EnableWindow(!m_transmit);
    FillControls();
}

void DVExDlg::FillControls()
{
    CheckDlgButton(IDC_DV_SMART_RENDER, m_smartRender ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DV_WRITE_AUDIO, m_writeAudio ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DV_REFERENCES, m_references ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DV_TRANSMIT, m_transmit ? BST_CHECKED : BST_UNCHECKED);
}

void DVExDlg::OnRuleClicked()
{
    // The boxes must be read first, because the rule ends by redrawing all four from the members
    // and would otherwise undo the click.
    TakeCheckBoxes();
    ApplyDependencyRule();
}

void DVExDlg::OnOK()
{
    TakeCheckBoxes();
    // Changes one bit at a time, so bits without a control here, such as DV_WIDE, survive the
    // edit.
    const auto set = [this](uint32_t bit, bool on) { m_options = on ? (m_options | bit) : (m_options & ~bit); };
    set(DV_NTSC, IsDlgButtonChecked(IDC_DV_PAL) != BST_CHECKED);
    set(DV_SMART_RENDER, m_smartRender);
    set(DV_REFERENCES, m_references);
    set(DV_TRANSMIT, m_transmit);
    set(DV_NO_AUDIO, !m_writeAudio);
    CDialog::OnOK();
}

bool RunDvExportDialog(uint32_t* options)
{
    DVExDlg dialog;
    return dialog.DoModalWithOptions(options) == IDOK;
}
