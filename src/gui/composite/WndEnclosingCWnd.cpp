#include "gui/composite/WndEnclosingCWnd.h"

bool CWndEnclosingCWnd::Create(CWnd* hosted, CWnd* parent, UINT id)
{
    if (!hosted || !parent)
        return false;
    RECT rect{0, 0, 10, 10};
    if (hosted->GetSafeHwnd())
        hosted->GetClientRect(&rect);
    if (!CreateEx(WS_EX_CONTROLPARENT, AfxRegisterWndClass(0), "ZQ CWnd Enclosing Wnd", WS_CHILD, rect, parent, id))
        return false;
    m_hosted = hosted;
    if (HostedHasWindow()) {
        m_hosted->SetParent(this);
        m_hosted->ShowWindow(SW_HIDE);
    }
    return true;
}

bool CWndEnclosingCWnd::SetHostedWindow(CWnd* hosted)
{
    m_hosted = hosted;
    if (!HostedHasWindow())
        return false;
    m_hosted->SetParent(this);
    m_hosted->ShowWindow(SW_HIDE);
    return true;
}

LRESULT CWndEnclosingCWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW && HostedHasWindow())
        m_hosted->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && HostedHasWindow())
        m_hosted->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return result;
}
