// The command tips of the explorer pane's controls: the status line and the
// tip of a command id, and the tool tips of the pane's windows switched as
// the program's setting asks.
#include "effectpages/EffectAreaHost.h"

#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "editing/SystemHelpers.h"
#include "gui/dialogs/BeautyDialog.h"
#include "model/ExplorerServices.h"
#include "platform/user/ToolTips.h"

#include <cstdio>
#include <string>

namespace {

// The way to the active folder, whose tip names the folder shown.
constexpr UINT IDS_ACTIVE_FOLDER_TIP = 1408;

// The main frame's status line, while there is one.
void ShowStatusText(const std::string& text) { GetMainFrameServices().SetStatusText(text.c_str()); }

} // namespace

BOOL CExplorerLayoutWindow::ShowCommandTip(UINT command, CWnd*, NMTTDISPINFO* info)
{
    // The program-mode ids are the help bubble's; nothing shows one here.
    if (IsHelpTipControl(int(command)))
        m_tipShown = true;
    std::string text = StringTableText(command);
    const size_t lineBreak = text.find('\n');
    if (command == IDS_ACTIVE_FOLDER_TIP && lineBreak != std::string::npos)
        text = text.substr(0, lineBreak + 1) + GetExplorerServices().GetExplorerCurrentFolderPlain();
    if (info) {
        info->szText[0] = '\0';
        info->lpszText = info->szText;
    }
    if (lineBreak == std::string::npos) {
        ShowStatusText(text);
        return TRUE;
    }
    ShowStatusText(text.substr(0, lineBreak));
    // The frame has no tip window of its own for the pane: the notification
    // shows the tip.
    if (info)
        std::snprintf(info->szText, sizeof info->szText, "%s", text.c_str() + lineBreak + 1);
    return TRUE;
}

int CExplorerLayoutWindow::HideCommandTip()
{
    // The help bubble has nothing up to take down.
    m_tipShown = false;
    return 0;
}

int CExplorerLayoutWindow::EnableToolTipsOfTree(CWnd* window, bool enable)
{
    if (!window || !window->GetSafeHwnd() || !window->GetWindow(GW_CHILD))
        return 0;
    // Only skinned dialogs keep tool tips of their children.
    auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(window);
    if (dialog)
        dialog->EnableToolTips(enable);
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetNextWindow())
        (void)EnableToolTipsOfTree(child, enable);
    return dialog ? 1 : 0;
}
