#include "mainframe/LayoutWnd.h"

#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

void CLayoutWnd::RegisterLayoutWindow(const char* name, _tLayoutWndID id, CLayoutWndManager* manager)
{
    m_manager = manager;
    if (!GetLayoutHwnd())
        return;
    if (name)
        m_name = name;
    m_id = id;
}

bool CLayoutWnd::IsMaximized() const
{
    HWND window = GetLayoutHwnd();
    return window && (::GetWindowLongPtr(window, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

void CLayoutWnd::OnDisplayChange()
{
    HWND window = GetLayoutHwnd();
    if (!window || !::IsWindowVisible(window) || ::IsIconic(window))
        return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    if (::MonitorFromRect(&rect, MONITOR_DEFAULTTONULL))
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    ::MoveWindow(window, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 width, height, TRUE);
}

void CLayoutWnd::OnBeforeShow(DWORD, bool) {}

void CLayoutWnd::OnBeforeHide(DWORD, bool) {}

void CLayoutWnd::MoveToCalculatedRect(const RECT&) {}
