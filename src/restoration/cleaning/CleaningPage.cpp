#include "restoration/cleaning/CleaningPage.h"

#include "restoration/cleaning/DenoiserPresets.h"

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

bool CAudioCleaningPage::SetUpSkin(const char* layoutFile, std::initializer_list<SkinControl> controls)
{
    for (const SkinControl& c : controls)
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
