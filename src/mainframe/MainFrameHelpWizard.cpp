// The frame's help wizard panel: made with the window, shown below the
// wizard button of the menu bar, hidden with the frame's other floating
// tips. Its chosen topics run their links; the text of the topic under the
// pointer shows in the frame's tooltip.
#include "mainframe/HelpWizardCtrl.h"
#include "mainframe/LinkActions.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameMenus.h"

#include "core/Logger.h"

namespace {

constexpr const char* kHelpWizardFile = "Bitmaps\\Default\\helpwizard.ini";
constexpr UINT kHelpWizardTemplate = 3750;
constexpr const char* kNotCreated = "Failed to create HelpWizard window!";
// 0 and the values up to this are no entries of the panel: the text goes.
constexpr WPARAM kLastNoEntry = 10;
// The text shows this far above the point the panel gives.
constexpr int kTextAbovePoint = 30;

} // namespace

void CMainFrame::CreateHelpWizard()
{
    auto panel = std::make_unique<CHelpWizardCtrl>(kHelpWizardFile, HELPWIZARD_FLOATING);
    if (!panel->Create(kHelpWizardTemplate, this)) {
        TracePrintf("%s", kNotCreated);
        return;
    }
    m_helpWizard = std::move(panel);
}

void CMainFrame::ShowHelpWizard()
{
    if (!m_helpWizard || !m_helpWizard->GetSafeHwnd()) {
        TracePrintf("%s", kNotCreated);
        return;
    }
    RECT below{};
    if (CWnd* button = GetMainFrameDescendantWindow(static_cast<int>(ID_HELP_WIZARD_BUTTON))) {
        button->GetWindowRect(&below);
        RedrawButtonControl(button, true);
    } else {
        // Without the button the panel opens at the top of the client area.
        GetClientRect(&below);
        ClientToScreen(&below);
        below.bottom = below.top;
    }
    m_menuBar.OpenMenu(static_cast<int32_t>(ID_HELP_WIZARD_BUTTON));
    m_helpWizard->FitHeightToContent(below.left, below.bottom, false);
    m_helpWizard->ShowWindow(SW_SHOW);
    m_helpWizard->SetFocus();
}

void CMainFrame::ReleaseHelpWizardButton()
{
    m_menuBar.OpenMenu(0);
    if (CWnd* button = GetMainFrameDescendantWindow(static_cast<int>(ID_HELP_WIZARD_BUTTON)))
        RedrawButtonControl(button, false);
}

LRESULT CMainFrame::OnHelpWizardLink(WPARAM entry, LPARAM)
{
    const auto* chosen = reinterpret_cast<const HelpWizardEntry*>(entry);
    if (chosen && chosen->id != 0) {
        if (m_helpWizard && m_helpWizard->IsWindowVisible())
            m_helpWizard->ShowWindow(SW_HIDE);
        SetFocus();
        RunSurfaceHelpWizardLink(chosen->id);
    }
    ReleaseHelpWizardButton();
    return 0;
}

LRESULT CMainFrame::OnHelpWizardText(WPARAM entry, LPARAM point)
{
    if (!m_toolTip)
        return 0;
    if (entry <= kLastNoEntry) {
        m_toolTip->Hide();
        m_helpWizardTextEntry = 0;
        return 0;
    }
    if (entry == m_helpWizardTextEntry)
        return 0;
    const auto* shown = reinterpret_cast<const HelpWizardEntry*>(entry);
    const POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)) - kTextAbovePoint};
    m_toolTip->ShowText(shown->text.c_str(), &at, 0);
    m_toolTipTool = nullptr;
    m_helpWizardTextEntry = entry;
    return 0;
}

LRESULT CMainFrame::OnHelpWizardHidden(WPARAM byUser, LPARAM)
{
    m_menuBar.SetOpenPopup(nullptr);
    if (byUser)
        m_menuBar.OpenMenu(0);
    if (CWnd* button = GetMainFrameDescendantWindow(static_cast<int>(ID_HELP_WIZARD_BUTTON)))
        RedrawButtonControl(button, false);
    return 0;
}
