#include "gui/core/SafeWindow.h"

#include "platform/user/Menu.h"

#include <cstdarg>

namespace {

CWnd* Item(CWnd* dialog, int id) { return SafeWindowExists(dialog) ? dialog->GetDlgItem(id) : nullptr; }

// Runs apply(id) for each id of the zero-terminated list; the result of the
// last call, TRUE for an empty list.
template <class Apply>
BOOL ForEachId(va_list ids, Apply&& apply)
{
    BOOL result = TRUE;
    for (int id = va_arg(ids, int); id != 0; id = va_arg(ids, int))
        result = apply(id);
    return result;
}

} // namespace

bool SafeWindowExists(const CWnd* window) { return window && window->m_hWnd && ::IsWindow(window->m_hWnd); }

BOOL SafeEnableWindow(CWnd* window, BOOL enable)
{
    if (!SafeWindowExists(window))
        return FALSE;
    return window->EnableWindow(enable);
}

BOOL SafeEnableDlgItem(CWnd* dialog, int id, BOOL enable) { return SafeEnableWindow(Item(dialog, id), enable); }

BOOL SafeEnableDlgItems(CWnd* dialog, BOOL enable, ...)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    va_list ids;
    va_start(ids, enable);
    BOOL result = ForEachId(ids, [&](int id) { return SafeEnableDlgItem(dialog, id, enable); });
    va_end(ids);
    return result;
}

BOOL SafeIsWindowEnabled(CWnd* window) { return SafeWindowExists(window) && window->IsWindowEnabled(); }

BOOL SafeIsDlgItemEnabled(CWnd* dialog, int id) { return SafeIsWindowEnabled(Item(dialog, id)); }

BOOL SafeShowWindow(CWnd* window, int command)
{
    if (!SafeWindowExists(window))
        return FALSE;
    if (auto* custom = dynamic_cast<IZQCustomShowWindow*>(window))
        return custom->ShowWindow(command);
    return window->ShowWindow(command);
}

BOOL SafeShowDlgItem(CWnd* dialog, int id, int command)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    SafeShowWindow(Item(dialog, id), command);
    return TRUE;
}

BOOL SafeShowDlgItems(CWnd* dialog, int command, ...)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    va_list ids;
    va_start(ids, command);
    BOOL result = ForEachId(ids, [&](int id) { return SafeShowDlgItem(dialog, id, command); });
    va_end(ids);
    return result;
}

BOOL SafeIsWindowVisible(CWnd* window) { return SafeWindowExists(window) && window->IsWindowVisible(); }

BOOL SafeIsDlgItemVisible(CWnd* dialog, int id) { return SafeIsWindowVisible(Item(dialog, id)); }

BOOL SafeSetFocus(CWnd* window, BOOL focus)
{
    if (!focus || !SafeWindowExists(window))
        return FALSE;
    window->SetFocus();
    return TRUE;
}

BOOL SafeSetFocusDlgItem(CWnd* dialog, int id, BOOL focus)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    SafeSetFocus(Item(dialog, id), focus);
    return TRUE;
}

BOOL SafeGetDlgItemRect(CWnd* dialog, int id, RECT* rect)
{
    CWnd* item = Item(dialog, id);
    if (!rect || !SafeWindowExists(item))
        return FALSE;
    item->GetWindowRect(rect);
    dialog->ScreenToClient(rect);
    return TRUE;
}

BOOL SafeSetDlgItemPos(CWnd* dialog, int id, const CWnd* insertAfter, const RECT* rect, UINT flags)
{
    CWnd* item = Item(dialog, id);
    if (!rect || !SafeWindowExists(item))
        return FALSE;
    return item->SetWindowPos(insertAfter, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                              flags);
}

BOOL SafeSetDlgItemText(CWnd* dialog, int id, const char* text)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    dialog->SetDlgItemText(id, text ? text : "");
    return TRUE;
}

int SafeGetWindowText(CWnd* window, CString* text)
{
    if (!text || !SafeWindowExists(window))
        return -1;
    window->GetWindowText(*text);
    return text->GetLength();
}

BOOL SafeSetWindowText(CWnd* window, const char* text)
{
    if (!SafeWindowExists(window))
        return FALSE;
    window->SetWindowText(text ? text : "");
    return TRUE;
}

BOOL SafeScreenToParentClient(CWnd* window, RECT* rect)
{
    if (!rect || !SafeWindowExists(window) || !(window->GetStyle() & WS_CHILD))
        return FALSE;
    HWND parent = ::GetParent(window->m_hWnd);
    if (!parent)
        return FALSE;
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
    return TRUE;
}

BOOL SafeGetWindowRectInParent(CWnd* window, RECT* rect)
{
    if (!rect || !SafeWindowExists(window))
        return FALSE;
    window->GetWindowRect(rect);
    SafeScreenToParentClient(window, rect);
    return TRUE;
}

BOOL SafeGetWindowRect(CWnd* window, RECT* rect)
{
    if (!rect || !SafeWindowExists(window))
        return FALSE;
    window->GetWindowRect(rect);
    return TRUE;
}

BOOL SafeAdjustWindowRect(CWnd* window, RECT* rect)
{
    if (!window || !rect)
        return FALSE;
    BOOL menu = ::GetMenu(window->m_hWnd) != nullptr;
    return ::AdjustWindowRectEx(rect, window->GetStyle(), menu, window->GetExStyle());
}

BOOL SafeCheckDlgButton(CWnd* dialog, int id, UINT check)
{
    if (!SafeWindowExists(dialog))
        return FALSE;
    dialog->CheckDlgButton(id, check);
    return TRUE;
}

BOOL SafeSetButtonCheck(CWnd* button, UINT check)
{
    if (!SafeWindowExists(button))
        return FALSE;
    button->SendMessage(BM_SETCHECK, check);
    return TRUE;
}

UINT SafeIsDlgButtonChecked(CWnd* dialog, int id)
{
    return SafeWindowExists(dialog) ? dialog->IsDlgButtonChecked(id) : 0;
}

UINT SafeGetButtonCheck(CWnd* button)
{
    return SafeWindowExists(button) ? static_cast<UINT>(button->SendMessage(BM_GETCHECK)) : 0;
}

void SafeModifyChildStyles(CWnd* window, DWORD remove, DWORD add, UINT flags, DWORD exRemove, DWORD exAdd, UINT exFlags)
{
    if (!SafeWindowExists(window))
        return;
    for (HWND child = ::GetWindow(window->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (remove || add || flags)
            CWnd::ModifyStyle(child, remove, add, flags);
        if (exRemove || exAdd || exFlags)
            CWnd::ModifyStyleEx(child, exRemove, exAdd, exFlags);
    }
}

int FindFreeDlgItemId(HWND window)
{
    if (!window)
        return 0;
    int id = 101;
    for (; id < 0xE000; ++id)
        if (!::GetDlgItem(window, id))
            break;
    return id;
}

BOOL ExcludeContainedSiblings(CDC* dc, HWND window)
{
    if (!dc || !window)
        return FALSE;
    RECT own{};
    ::GetWindowRect(window, &own);
    for (HWND sibling = ::GetWindow(window, GW_HWNDFIRST); sibling; sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling == window || !::IsWindowVisible(sibling))
            continue;
        RECT r{};
        ::GetWindowRect(sibling, &r);
        if (r.left >= own.left && r.top >= own.top && r.right <= own.right && r.bottom <= own.bottom)
            dc->ExcludeClipRect(r.left - own.left, r.top - own.top, r.right - own.left, r.bottom - own.top);
    }
    return TRUE;
}
