/*
 * Puts hook objects in front of a window's procedure. SetHookedWindow enters a hook in the
 * program's one map, which keeps the newest hook for a window handle and reaches the older ones
 * through m_next. Messages enter at Procedure, go to the newest hook's WindowProc and travel down
 * the chain until the oldest calls the procedure saved in m_windowProc. The map and the chains
 * have no lock, so they rely on use from one thread.
 */
#include "shell/SubclassWnd.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

CSubclassWnd::~CSubclassWnd()
{
    if (m_window)
        SetHookedWindow(nullptr);
}

BOOL CSubclassWnd::SetHookedWindow(CWnd* window)
{
    if (window && window->GetSafeHwnd()) {
        CSubclassWndMap::Get().InstallHook(window->GetSafeHwnd(), this);
        m_window = window;
    } else {
        // The map finds the chain through m_window, so the hook leaves it before the pointer is
        // cleared.
        CSubclassWndMap::Get().RemoveHook(this);
        m_window = nullptr;
        m_windowProc = nullptr;
    }
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_next)
        return m_next->WindowProc(message, wParam, lParam);
    const HWND hwnd = m_window ? m_window->GetSafeHwnd() : nullptr;
    return m_windowProc ? ::CallWindowProc(m_windowProc, hwnd, message, wParam, lParam)
                        : ::DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CSubclassWnd::PassCurrentMessage()
{
    const MSG* current = CWnd::GetCurrentMessage();
    return current ? WindowProc(current->message, current->wParam, current->lParam) : 0;
}

CSubclassWndMap& CSubclassWndMap::Get()
{
    static CSubclassWndMap map;
    return map;
}

void CSubclassWndMap::InstallHook(HWND window, CSubclassWnd* hook)
{
    CSubclassWnd* previous = FindHook(window);
    hook->m_next = previous;
    m_hooks[window] = hook;
    if (previous) {
        // The window already runs Procedure here, so asking it would save that instead of its own
        // one. The new hook copies the saved one, and whichever hook is left last can restore it.
        hook->m_windowProc = previous->m_windowProc;
    } else {
        hook->m_windowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclassWndMap::Procedure)));
    }
}

void CSubclassWndMap::RemoveHook(CSubclassWnd* hook)
{
    const HWND window = hook->m_window ? hook->m_window->GetSafeHwnd() : nullptr;
    auto entry = m_hooks.find(window);
    if (!window || entry == m_hooks.end())
        return; // in no chain
    if (entry->second == hook) {
        if (hook->m_next) {
            entry->second = hook->m_next;
        } else {
            m_hooks.erase(entry);
            if (::IsWindow(window))
                ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->m_windowProc));
        }
    } else {
        // With C newest, then B, then A, taking B off makes C point to A; the map entry and the
        // window's procedure stay.
        for (CSubclassWnd* before = entry->second; before; before = before->m_next)
            if (before->m_next == hook) {
                before->m_next = hook->m_next;
                break;
            }
    }
    hook->m_next = nullptr;
}

void CSubclassWndMap::RemoveHooksOf(HWND window)
{
    while (CSubclassWnd* hook = FindHook(window))
        hook->SetHookedWindow(nullptr);
}

CSubclassWnd* CSubclassWndMap::FindHook(HWND window) const
{
    const auto entry = m_hooks.find(window);
    return entry == m_hooks.end() ? nullptr : entry->second;
}

LRESULT CALLBACK CSubclassWndMap::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CurrentMessageScope current(hwnd, message, wParam, lParam);
    CSubclassWnd* hook = Get().FindHook(hwnd);
    if (!hook)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    if (message != WM_NCDESTROY)
        return hook->WindowProc(message, wParam, lParam);
    // The window goes: every hook lets go, and its own procedure still gets
    // its last message.
    const WNDPROC own = hook->m_windowProc;
    // The saved procedure is read before this, because letting go clears m_windowProc in the
    // hooks.
    Get().RemoveHooksOf(hwnd);
    return own ? ::CallWindowProc(own, hwnd, message, wParam, lParam) : ::DefWindowProc(hwnd, message, wParam, lParam);
}

RECT GetCaptionRect(HWND window, bool smallCaption)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::OffsetRect(&r, -r.left, -r.top);
    const bool thick = ::GetWindowLong(window, GWL_STYLE) & WS_THICKFRAME;
    const int frameX = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME);
    // A window 300 wide with a frame of 4 by 4 and a caption 20 high gives left 4, right 296, top
    // 4 and bottom 24.
    r.left += frameX;
    r.right -= frameX;
    r.top += frameY;
    r.bottom = r.top + GetSystemMetrics(smallCaption ? SM_CYSMCAPTION : SM_CYCAPTION);
    return r;
}
