/*
 * Creates the standard controls as windows of their named classes and turns method calls into
 * window messages. Owner-draw messages arriving at OnChildNotify are first offered to shared
 * templates, which call the control's DrawItem, MeasureItem, CompareItem or DeleteItem; whatever
 * they decline goes on to CWnd. The item handlers defined here are empty or return 0.
 */
#include "platform/mfc/StandardControls.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// WM_DRAWITEM coming back from the parent goes to the control's DrawItem.
template <class Control>
bool DrawReflected(Control* control, UINT message, LPARAM lParam, LRESULT* result)
{
    // False tells OnChildNotify to go on to the base class.
    if (message != WM_DRAWITEM)
        return false;
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return true;
}

// The four owner-draw messages of lists coming back from the parent.
template <class Control>
bool ListItemReflected(Control* control, UINT message, LPARAM lParam, LRESULT* result)
{
    // Stays TRUE for all but WM_COMPAREITEM, whose answer is the comparison itself.
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM: control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM: r = control->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); break;
    case WM_DELETEITEM: control->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return false;
    }
    if (result)
        *result = r;
    return true;
}

// Shared by list and combo boxes, which differ only in the two message numbers: one call asks for
// the length, the next fills a buffer of that size.
void TextOf(const CWnd* control, UINT lengthMsg, UINT textMsg, int index, CString& out)
{
    LRESULT length = control->SendMessage(lengthMsg, static_cast<WPARAM>(index));
    // A negative length is the error answer, for example for an index out of range; the caller
    // gets an empty string.
    if (length < 0) {
        out.Empty();
        return;
    }
    // The extra bytes leave room for the terminating zero, and for the pointer-sized item value
    // that an owner-drawn list without strings returns in place of text. A length of 5 gives 13
    // bytes on a 64-bit build.
    std::string text(static_cast<size_t>(length) + sizeof(ULONG_PTR), '\0');
    text.resize(static_cast<size_t>(
        control->SendMessage(textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
    out = text.c_str();
}

} // namespace

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The CWnd:: prefix is required, because this class's own Create hides the inherited one.
    return CWnd::Create("Button", caption, style, rect, parent, id);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The || stops at the first handler that accepts, so a reflected WM_DRAWITEM does not reach
    // CWnd::OnChildNotify.
    return DrawReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("Static", text, style, rect, parent, id);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DrawReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("Edit", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    // The message writes DWORDs through both pointers; the zeros remain if nothing is written.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    // Sent after the selection is set, so that it is the new caret position that scrolls into
    // view.
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int line, char* buffer, int size) const
{
    // The buffer's first WORD carries its size to the control, so it must hold at least two bytes.
    // The size is capped at 65535: without that, 70000 would wrap to 4464.
    if (size < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(std::min(size, 0xFFFF));
    // Callers should go by the returned count, as EM_GETLINE does not promise a terminating zero.
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ListBox", nullptr, style, rect, parent, id);
}

void CListBox::GetText(int index, CString& out) const { TextOf(this, LB_GETTEXTLEN, LB_GETTEXT, index, out); }

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const
{
    // Each coordinate is cut to 16 bits to fit one half of the parameter, so -1 travels as 0xFFFF.
    auto r = static_cast<DWORD>(
        SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
    // The high word flags a point outside and the low word holds the index: 0x00010003 means item
    // 3, outside.
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero reports any two items as equal, so this default imposes no order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ListItemReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ComboBox", nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& out) const { TextOf(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, out); }

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ListItemReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ScrollBar", nullptr, style, rect, parent, id);
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    if (!info)
        return FALSE;
    // The size and mask must be filled in before sending, as they tell the control which fields to
    // return; values the caller put there are overwritten.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}
