// The tooltip texts of the frame's controls.
#include "mainframe/MainFrame.h"
#include "mainframe/ToolDialogs.h"

#include "core/Messages.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"
#include "shell/KeyboardShortcuts.h"

#include <cstdio>

namespace {

// The button of the frame's message boxes, whose tooltip is a text of its own.
constexpr UINT kMessageBoxButton = 197;
constexpr UINT IDS_MESSAGE_BOX_BUTTON_TIP = 3455;

} // namespace

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TTN_NEEDTEXT) {
        const bool handled = OnToolTipNeedText(reinterpret_cast<NMTTDISPINFO*>(header));
        if (result)
            *result = handled ? 1 : 0;
        return TRUE;
    }
    if (header && header->code == TTN_POP) {
        OnToolTipPop(reinterpret_cast<HWND>(header->idFrom));
        return TRUE;
    }
    return CMDIFrameWnd::OnNotify(wParam, lParam, result);
}

bool CMainFrame::OnToolTipNeedText(NMTTDISPINFO* info)
{
    if (!(info->uFlags & TTF_IDISHWND))
        return false;
    const HWND tool = reinterpret_cast<HWND>(info->hdr.idFrom);
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(tool));
    // The top bar is no tool: its dialog asks for the tips of its buttons.
    if (!id || (m_topBar && tool == m_topBar->m_hWnd))
        return false;
    std::string text = id == kMessageBoxButton ? LoadResStringDefault(IDS_MESSAGE_BOX_BUTTON_TIP, "")
                       : id == ID_MAIN_LED     ? GetNewsFeedToolText()
                                               : GetCommandShortcutText(id);
    const size_t lineBreak = text.find('\n');
    if (lineBreak == std::string::npos) {
        SetStatusText(text.c_str());
        info->szText[0] = 0;
        info->lpszText = info->szText;
        return true;
    }
    SetStatusText(text.substr(0, lineBreak).c_str());
    const std::string tip = text.substr(lineBreak + 1);
    if (m_toolTip) {
        RECT rect{};
        if (tool)
            ::GetWindowRect(tool, &rect);
        m_toolTip->ShowToolText(tip.c_str(), 0, rect);
        m_toolTipTool = tool;
    }
    // The notification shows the text itself unless the rich tooltip took it.
    if (!m_toolTip || !(m_toolTip->GetState() & TTF_VISIBLE))
        std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
    else
        info->szText[0] = 0;
    info->lpszText = info->szText;
    return true;
}

void CMainFrame::OnToolTipPop(HWND tool)
{
    if (!tool || tool != m_toolTipTool)
        return;
    if (m_toolTip)
        m_toolTip->Hide();
    m_toolTipTool = nullptr;
}
