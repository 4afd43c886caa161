#include "restoration/cleaning/CleaningPage.h"

#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/DspComboBox.h"

#include "audiofx/AudioEffect.h"
#include "gui/controls/NumberText.h"
#include "platform/mfc/StandardControls.h"

CAudioCleaningPage::CAudioCleaningPage(UINT templateId, CWnd* owner)
    : CZQPako_BeautyDialog(templateId, owner), m_pOwner(owner)
{
}

BOOL CAudioCleaningPage::PreTranslateMessage(MSG* msg)
{
    // Space plays or stops instead of toggling the focused check box.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
        if (m_pOwner)
            m_pOwner->SendMessage(WM_COMMAND, kCleaningPlayCommand);
        return TRUE;
    }
    return CZQ_BeautyDialog::PreTranslateMessage(msg);
}

bool CAudioCleaningPage::SetUpSkin(const char* layoutFile, std::initializer_list<SkinControl> controls,
                                   const std::vector<SkinControl>& more)
{
    for (const SkinControl& c : controls)
        RegisterControlName(c.name, c.id, c.window, nullptr);
    for (const SkinControl& c : more)
        RegisterControlName(c.name, c.id, c.window, nullptr);
    return LoadDialogLayout(layoutFile, true) && SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
}

void CAudioCleaningPage::ApplyOnOffBox(CAudioEffect* effect, CButton& box)
{
    if (!effect)
        return;
    effect->SwitchOn(box.GetCheck() == BST_CHECKED);
    box.SetCheck(effect->IsOn() ? BST_CHECKED : BST_UNCHECKED);
}

void CAudioCleaningPage::SwitchOnAfterChange(CAudioEffect* effect, CButton& box) const
{
    if (!m_bReady || !effect || effect->IsOn())
        return;
    effect->SwitchOn(true);
    box.SetCheck(effect->IsOn() ? BST_CHECKED : BST_UNCHECKED);
}

void CAudioCleaningPage::ResetEffect(CAudioEffect* effect, int preset, CButton& box)
{
    SelectDspPreset(effect, preset);
    effect->SwitchOn(false);
    box.SetCheck(BST_UNCHECKED);
}

void CAudioCleaningPage::ShowValue(CWnd& edit, double value)
{
    const std::string text = FormatNumber("%4.2f", value);
    CString shown;
    edit.GetWindowText(shown);
    // Rewriting the same text would move the caret of an edit being typed in.
    if (shown != text.c_str())
        edit.SetWindowText(text.c_str());
}

bool CAudioCleaningPage::ReadTypedValue(CWnd& edit, double* value)
{
    CString text;
    edit.GetWindowText(text);
    return ReadNumber(text, value);
}

void CAudioCleaningPage::SetBox(CButton& box, bool checked)
{
    if (box.GetSafeHwnd())
        box.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void CAudioCleaningPage::ShowNoPreset(CDsp_ComboBox& combo)
{
    combo.SetCurSel(-1);
    combo.SetTextFromResource(kNoPresetText);
}

void CAudioCleaningPage::AttachBoxes(std::initializer_list<std::pair<CButton*, int>> boxes)
{
    for (const auto& [box, id] : boxes)
        if (!box->GetSafeHwnd())
            box->SubclassDlgItem(static_cast<UINT>(id), this);
}

bool CAudioCleaningPage::ApplyTypedValue(CAudioEffect* effect, int32_t id, CWnd& edit)
{
    double value = 0;
    if (!ReadTypedValue(edit, &value))
        return false;
    effect->SetParameterValueById(id, static_cast<float>(value));
    return true;
}
