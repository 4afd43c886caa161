/*
 * Creates the explorer's child dialog and routes its messages to the configuration. Create makes
 * the window and then lets the configuration set it up. WindowProc gives tool tip requests to the
 * configuration alone; other messages go to the base class first, and the configuration then hears
 * of some of them without altering the result.
 */
#include "explorer/library/MainWindow.h"

#include "platform/user/ToolTips.h"

#include "platform/mfc/Menu.h"

CZQExplorerMainWindow::CZQExplorerMainWindow(CZQExplorerConfig* config, bool deleteOnFinalMessage)
{
    m_pConfig = config;
    m_deleteOnFinalMessage = deleteOnFinalMessage;
}

bool CZQExplorerMainWindow::Create(CWnd* parent, UINT id, bool visible)
{
    DialogTemplate description;
    description.style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    description.exStyle = WS_EX_CONTROLPARENT;
    description.title = "ExplorerControl";
    if (!CreateIndirect(description, parent) || !GetSafeHwnd())
        return false;
    SetDlgCtrlID(static_cast<int>(id));
    // When set-up fails, DestroyWindow leads to PostNcDestroy. With m_deleteOnFinalMessage set
    // that deletes this object, so neither the rest of this function nor the caller may use it.
    if (!m_pConfig || !m_pConfig->InitMainWindow(this)) {
        DestroyWindow();
        return false;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 5, 5, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    return true;
}

BOOL CZQExplorerMainWindow::PreTranslateMessage(MSG* msg)
{
    if (m_pConfig && m_pConfig->PreTranslateMessage(msg))
        return TRUE;
    return CZQ_BeautyDialog::PreTranslateMessage(msg);
}

// `position` counts within the innermost menu, while `index` and `systemMenu` stay those of the
// popup that opened. A null menu reports nothing. m_pConfig is not checked here, as WindowProc
// returns earlier without one.
void CZQExplorerMainWindow::ReportMenuItems(CMenu* menu, int index, bool systemMenu)
{
    for (int position = 0, count = menu ? menu->GetMenuItemCount() : 0; position < count; ++position) {
        if (CMenu* sub = menu->GetSubMenu(position))
            ReportMenuItems(sub, index, systemMenu);
        else
            m_pConfig->OnInitMenuItem(menu, position, index, systemMenu);
    }
}

LRESULT CZQExplorerMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tool tips of the window's controls ask the configuration for their texts.
    if (auto* header = reinterpret_cast<NMHDR*>(lParam);
        message == WM_NOTIFY && m_pConfig && header && header->code == TTN_NEEDTEXT) {
        LRESULT answer = 0;
        (void)m_pConfig->OnToolTipNeedText(UINT(wParam), header, &answer);
        return answer;
    }
    const LRESULT result = CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
    if (!m_pConfig)
        return result;
    switch (message) {
    case WM_SIZE: {
        const SIZE size{LOWORD(lParam), HIWORD(lParam)};
        m_pConfig->OnMainWindowSize(this, &size);
        break;
    }
    case WM_INITMENUPOPUP:
        // The menu's own object where it has one: a second object attached
        // to the handle would take its place, and the owner-drawn items would
        // no longer be measured and drawn.
        ReportMenuItems(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam) != 0);
        break;
    case WM_MOUSEMOVE:
        // The casts to short keep the sign: a captured mouse left of the window can give 0xFFFB,
        // which is -5.
        m_pConfig->OnMainWindowMouseMove(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));
        break;
    case WM_KEYDOWN: m_pConfig->OnMainWindowKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SHOWWINDOW:
        if (wParam)
            m_pConfig->OnMainWindowShown();
        break;
    default: break;
    }
    return result;
}

// With the flag set the object must come from new, and deleting it has to stay the last step.
void CZQExplorerMainWindow::PostNcDestroy()
{
    CZQ_BeautyDialog::PostNcDestroy();
    if (m_deleteOnFinalMessage)
        delete this;
}
