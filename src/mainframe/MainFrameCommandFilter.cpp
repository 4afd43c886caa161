// The frame's first look at every command: accelerators the shortcut table
// refuses are swallowed, and "select all" goes to the focused window or the
// first window above it that takes it.
#include "mainframe/MainFrame.h"

#include "mainframe/HelpWizardCtrl.h"

#include "platform/mfc/WinApp.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/Tev4App.h"

namespace {

constexpr UINT ID_SELECT_ALL = 33058;

// The first window from the focus up to (not including) the frame that
// handles the command, on this thread.
CWnd* SelectAllTarget(HWND frame)
{
    const DWORD thread = ::GetCurrentThreadId();
    for (HWND w = ::GetFocus(); w && w != frame; w = ::GetParent(w)) {
        if (::GetWindowThreadProcessId(w, nullptr) != thread)
            return nullptr;
        CWnd* window = CWnd::FromHandlePermanent(w);
        AFX_CMDHANDLERINFO info;
        if (window && window->OnCmdMsg(ID_SELECT_ALL, CN_COMMAND, nullptr, &info))
            return window;
    }
    return nullptr;
}

} // namespace

LRESULT CMainFrame::OnIdleRequest(WPARAM, LPARAM)
{
    MSG queued;
    while (::PeekMessage(&queued, m_hWnd, kIdleRequest, kIdleRequest, PM_REMOVE)) {}
    if (CWinApp* app = AfxGetApp())
        app->OnIdle(0);
    return 0;
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    if (CTev4App* app = GetTev4App())
        app->UpdatePlayPositionControls();
    return CMDIFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!AcceleratorAllowed(WM_COMMAND, wParam, lParam))
        return TRUE;
    // Help asked while the help wizard panel is active is not the frame's.
    if (LOWORD(wParam) == ID_HELP && m_helpWizard && ::GetActiveWindow() == m_helpWizard->GetSafeHwnd())
        return FALSE;
    if (LOWORD(wParam) == ID_SELECT_ALL)
        if (CWnd* target = SelectAllTarget(m_hWnd)) {
            target->OnCmdMsg(ID_SELECT_ALL, CN_COMMAND, nullptr, nullptr);
            return TRUE;
        }
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}
