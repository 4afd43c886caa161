/*
 * Implements the parts of the control wrappers that do more than forward a single message, plus
 * the owning image list. Each Create passes a window class name to CWnd::Create, and the other
 * control methods pack their arguments into the control's structure and send it to the window.
 * Text and item data are read by having the control fill a local structure or buffer, so the
 * results are copies. Owner-draw requests take the opposite path: they arrive in OnChildNotify and
 * go through one shared helper to the control's virtual DrawItem.
 */
#include "platform/mfc/CommonControls.h"

#include <cstring>
#include <string>

// Each line pairs with the DECLARE_DYNAMIC of the same class in the header; a control class added
// there needs its own line here.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {

// Lets callers leave out a bitmap, such as the mask: a null object becomes a null handle.
HBITMAP BitmapOf(CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr; }

// WM_DRAWITEM coming back from the parent goes to the control's DrawItem.
template <class Control>
bool DrawItemReflected(Control* control, UINT message, LPARAM lParam, LRESULT* result)
{
    // Returning false leaves result untouched and makes the caller pass the message on to CWnd.
    if (message != WM_DRAWITEM)
        return false;
    // For WM_DRAWITEM, lParam carries the address of the draw structure, valid for the duration of
    // the message.
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return true;
}

} // namespace

// ---- CImageList ----------------------------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The object holds one list at most, so the old one goes first. It is gone even if the
    // creation then fails.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    // Makes repeated calls harmless, including the destructor's call after Detach or an explicit
    // delete.
    if (!m_hImageList)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

// Takes ownership: the destructor will destroy this list. The list held before is destroyed, so
// call Detach first to keep it. Attaching null just empties the object and returns FALSE.
BOOL CImageList::Attach(HIMAGELIST list)
{
    DeleteImageList();
    m_hImageList = list;
    return list != nullptr;
}

// Hands the list to the caller, who must now destroy it; clearing the member stops the destructor
// from doing so.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, BitmapOf(image), BitmapOf(mask));
}

// Instead of a mask bitmap, one colour of the image marks the transparent pixels.
int CImageList::Add(CBitmap* image, COLORREF maskColor)
{
    return ImageList_AddMasked(m_hImageList, BitmapOf(image), maskColor);
}

BOOL CImageList::Replace(int index, CBitmap* image, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, index, BitmapOf(image), BitmapOf(mask));
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style)
{
    // A null dc yields FALSE without drawing.
    return dc && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
}

// ---- controls --------------------------------------------------------------------------------

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The Create methods of the controls differ only in the window class. The null is the window
    // text, which these controls do not take here.
    return CWnd::Create(WC_HEADER, nullptr, style, rect, parent, id);
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    // The text member is non-const because the same structure also serves for reading; for an
    // insertion the control only reads it, hence the const_cast. TVIF_TEXT declares the text as
    // the only valid field, so the zeros are ignored.
    TVINSERTSTRUCT insert{parent, after, TVITEM{TVIF_TEXT, nullptr, 0, 0, const_cast<LPSTR>(text), 0, 0, 0, 0, 0}};
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Holds 1023 characters and the terminator, so longer labels come back cut. A failed query
    // gives an empty string.
    char text[1024] = {};
    TVITEM tv{TVIF_TEXT, item, 0, 0, text, int(sizeof text), 0, 0, 0, 0};
    return GetItem(&tv) ? CString(text) : CString();
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM tv{TVIF_PARAM, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
    // 0 means either that the query failed or that 0 was stored; the two cannot be told apart
    // here.
    return GetItem(&tv) ? static_cast<DWORD_PTR>(tv.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEM tv{TVIF_PARAM, item, 0, 0, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data)};
    return SetItem(&tv);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    // The third field receives the state and the fourth names the bits asked for.
    TVITEM tv{TVIF_STATE, item, 0, mask, nullptr, 0, 0, 0, 0, 0};
    return GetItem(&tv) ? tv.state : 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const
{
    // The rectangle carries data both ways: the message expects the item handle at its start, and
    // the control then overwrites it with the coordinates. On FALSE its contents are therefore not
    // a usable rectangle.
    if (!rect)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return static_cast<BOOL>(
        SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    // The point is in the control's client coordinates. The control adds the flags that tell which
    // part was hit; a null return means no item.
    TVHITTESTINFO info{point, 0, nullptr};
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return item;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem)
{
    // Width and subitem are filled in regardless, but the control heeds them only if their mask
    // bits are set below. With the default -1 for both, only text and format count.
    LVCOLUMN col{LVCF_TEXT | LVCF_FMT, format, width, const_cast<LPSTR>(heading), 0, subItem, 0, 0};
    if (width >= 0)
        col.mask |= LVCF_WIDTH;
    if (subItem >= 0)
        col.mask |= LVCF_SUBITEM;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int index, LPCSTR text)
{
    LVITEM item{LVIF_TEXT, index, 0, 0, 0, const_cast<LPSTR>(text), 0, 0, 0, 0};
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text)
{
    // The row is given in the structure and again in wParam, which is where this message looks for
    // it. Subitem 0 is the row's own label.
    LVITEM item{LVIF_TEXT, index, subItem, 0, 0, const_cast<LPSTR>(text), 0, 0, 0, 0};
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // Zeroed so that the result is an empty string if the control writes nothing; at most 1023
    // characters are returned.
    char text[1024] = {};
    LVITEM item{LVIF_TEXT, index, subItem, 0, 0, text, sizeof text, 0, 0, 0};
    SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return CString(text);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    // Sets the one application value a row has. SortItems hands these values to its compare
    // function.
    LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, static_cast<LPARAM>(data), 0};
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, 0, 0};
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    // Only the bits in mask change. For example, state 0 with mask LVIS_SELECTED deselects the row
    // and leaves its focus alone.
    LVITEM item{LVIF_STATE, index, 0, state, mask, nullptr, 0, 0, 0, 0};
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The message reads from left which part of the row is wanted, then replaces the whole
    // rectangle with the answer.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // The header is a window of the list's own; a wrapper is kept for it.
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    // The cast is unchecked, so the object registered for this window must be a CHeaderCtrl.
    return static_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(header));
}

HIMAGELIST CListCtrl::SetImageList(CImageList* list, int kind)
{
    // Passes the bare handle, so the CImageList object must keep it alive while the control uses
    // it. A null list detaches the current one. The result is the previous handle.
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                                    reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}

// Does nothing by itself; a derived class overrides it to paint owner-drawn rows. OnChildNotify
// reports the message as handled either way.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The || keeps CWnd out of WM_DRAWITEM once the helper has taken it; other messages reach the
    // base class.
    return DrawItemReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text)
{
    // The -1 is the image index, meaning no image.
    TCITEM item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(text), 0, -1, 0};
    return InsertItem(index, &item);
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    // A null list removes the images from the tabs.
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
    return nullptr; // the old list has no object of its own here
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DrawItemReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(TRACKBAR_CLASS, nullptr, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}

BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(STATUSCLASSNAME, nullptr, style, rect, parent, id);
}

CString CStatusBarCtrl::GetText(int part, int* type) const
{
    // The reply packs two values: the text length in the low word and the drawing type in the high
    // word.
    auto info = static_cast<DWORD>(SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(part)));
    // One more than the length, because SB_GETTEXT also writes a terminator: a text of 5
    // characters needs 6 bytes.
    std::string text(LOWORD(info) + 1u, '\0');
    SendMessage(SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
    if (type)
        *type = HIWORD(info);
    // Built from c_str() so that the terminator counted in the buffer does not become part of the
    // result.
    return CString(text.c_str());
}

void CStatusBarCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DrawItemReflected(this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(DATETIMEPICK_CLASS, nullptr, style, rect, parent, id);
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max)
{
    // The message takes an array of two, minimum first. A bound that is not given is zeroed, and
    // its missing flag below tells the control to ignore it: with only min given, just GDTR_MIN is
    // sent.
    SYSTEMTIME range[2] = {min ? *min : SYSTEMTIME{}, max ? *max : SYSTEMTIME{}};
    WPARAM which = (min ? GDTR_MIN : 0) | (max ? GDTR_MAX : 0);
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, which, reinterpret_cast<LPARAM>(range)));
}

DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* min, SYSTEMTIME* max) const
{
    SYSTEMTIME range[2] = {};
    // The returned flags tell which bounds are set; a bound without its flag holds no meaningful
    // date.
    auto which = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
    if (min)
        *min = range[0];
    if (max)
        *max = range[1];
    return which;
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(RICHEDIT_CLASS, nullptr, style, rect, parent, id);
}

void CRichEditCtrl::SetSel(long start, long end)
{
    // Uses the structure message because its positions are 32 bits wide. 0 and -1 select the whole
    // text.
    CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}
