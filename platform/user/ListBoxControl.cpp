// The list box's window object, for "ListBox" and the combo box's "ComboLBox".
#include "platform/user/ControlSupport.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace tev::user {

namespace {

// One row of the list. Without strings, text stays empty and data identifies the item; with
// strings, data starts at 0 until LB_SETITEMDATA. A height of 0 means the common m_itemHeight
// applies.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;
};

// Ignores case. An empty prefix matches every text, since zero characters are compared; a prefix
// longer than the text does not match.
bool StartsWith(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// Messages arrive in Handle, which changes m_items and the indexes into it. Item changes end in
// Changed(), which brings m_top back into range and updates the scroll bar. Program messages go
// straight to helpers such as SelectOnly and SelectRange, while clicks and keys go through
// UserSelect, which also notifies.
class ListBoxControl : public ControlBase {
public:
    explicit ListBoxControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(long i) const { return i >= 0 && i < Count(); }
    // False just for an owner-drawn list without LBS_HASSTRINGS. Insertion, search and LB_GETTEXT
    // then work on the data word instead of the text.
    bool HasStrings() const
    {
        return !(Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (Style() & LBS_HASSTRINGS);
    }
    bool OwnerDrawn() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool Multiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    // The window that stands for the list towards the parent: the combo box
    // for a combo's list.
    HWND Source() const { return m_combo ? m_combo : hwnd(); }
    UINT OwnerDrawType() const { return m_combo ? ODT_COMBOBOX : ODT_LISTBOX; }
    void Notify(WORD code) const;
    int ItemHeight(int i) const;
    int ItemTop(int i) const;
    int VisibleCount() const;
    int ItemAt(int y) const;
    void Changed();
    LRESULT Insert(int at, LPARAM value, bool sorted);
    LRESULT Delete(int i);
    void Reset();
    void Measure(int i);
    void SetCaret(int i, bool scroll);
    void SelectOnly(int i);
    void SelectRange(int from, int to, bool select);
    void SetTop(int top);
    void UserSelect(int i, bool shift, bool ctrl);
    void Key(UINT vk);
    LRESULT Find(WPARAM after, const char* text, bool exact) const;
    void Paint(HDC dc) override;
    void FontChanged() override;

    std::vector<Item> m_items;
    // Index of the selected item or -1. Multiple-selection lists are judged by Item::selected
    // instead, and LB_GETCURSEL answers them with the caret.
    int m_cur = -1; // single selection
    int m_caret = 0;
    // Fixed end of a Shift range in extended selection; plain and Ctrl clicks move it, Shift
    // clicks leave it where it is.
    int m_anchor = 0;
    // Index of the first item shown. The view scrolls by whole items, so pixel positions are
    // computed by adding up heights from here.
    int m_top = 0;
    int m_itemHeight = 16;
    int m_hExtent = 0;
    bool m_focus = false;
    // True between a button press in the list and its release or the loss of capture; a drag then
    // goes on selecting outside the client area.
    bool m_tracking = false;
    // The owning combo box, set in WM_CREATE for a "ComboLBox" window; null for an ordinary list
    // box.
    HWND m_combo = nullptr;
};

// A combo box hears every notification, whatever the style. A parent window hears them only with
// LBS_NOTIFY.
void ListBoxControl::Notify(WORD code) const
{
    if (m_combo)
        SendMessage(m_combo, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd())), code),
                    reinterpret_cast<LPARAM>(hwnd()));
    else if (Style() & LBS_NOTIFY)
        NotifyCommand(hwnd(), code);
}

// An item's own height counts only with LBS_OWNERDRAWVARIABLE and when above 0. An invalid index
// gets the common height, so callers need not check first.
int ListBoxControl::ItemHeight(int i) const
{
    if ((Style() & LBS_OWNERDRAWVARIABLE) && Valid(i) && m_items[static_cast<size_t>(i)].height > 0)
        return m_items[static_cast<size_t>(i)].height;
    return m_itemHeight;
}

// Client y of item i relative to m_top, negative for items scrolled off above. With m_top 3 and
// 16-pixel items, item 1 is at -32 and item 5 at 32.
int ListBoxControl::ItemTop(int i) const
{
    int y = 0;
    for (int k = m_top; k < i; ++k)
        y += ItemHeight(k);
    for (int k = i; k < m_top; ++k)
        y -= ItemHeight(k);
    return y;
}

// Counts the items that fit completely from m_top down; a cut-off last row is left out. A client
// height of 50 with 16-pixel items gives 3. The result is at least 1, so paging and the scroll
// arithmetic still work in a very small window.
int ListBoxControl::VisibleCount() const
{
    int height = Client().bottom, n = 0;
    for (int i = m_top, y = 0; i < Count() && y + ItemHeight(i) <= height; y += ItemHeight(i++))
        ++n;
    return std::max(1, n);
}

// Maps a client y to an item. With m_top 5 and 16-pixel items, y 40 gives item 7. A y above the
// window gives the item before m_top, and one below it counts on past the bottom edge, which is
// what lets a drag scroll. Past the last item the answer is the last one, or -1 in an empty list,
// so callers check with Valid.
int ListBoxControl::ItemAt(int y) const
{
    int i = m_top, top = 0;
    if (y < 0)
        return std::max(0, m_top - 1);
    while (i < Count() && top + ItemHeight(i) <= y)
        top += ItemHeight(i++);
    return std::min(i, Count() - 1);
}

// After any change of the items or the view.
void ListBoxControl::Changed()
{
    // Removed items can leave m_top past the end, so it is clamped before VisibleCount starts
    // counting from it.
    m_top = std::clamp(m_top, 0, std::max(0, Count() - 1));
    // The range and page give the bar the same last position as SetTop: 10 items with 4 visible
    // give range 0 to 9 and page 4, so the thumb stops at 6, which is 10 - 4.
    if (Style() & WS_VSCROLL) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(0, Count() - 1),
                      static_cast<UINT>(VisibleCount()),
                      m_top,
                      0};
        SetScrollInfo(hwnd(), SB_VERT, &si, TRUE);
    }
    if (!(Style() & LBS_NOREDRAW))
        Invalidate();
}

// Asks the parent for a height through WM_MEASUREITEM. A valid i sets that item's height; -1 sets
// the common height of a fixed owner-drawn list. The structure starts with m_itemHeight, so a
// parent that does not fill it in leaves the current height in force.
void ListBoxControl::Measure(int i)
{
    MEASUREITEMSTRUCT mis{OwnerDrawType(),
                          static_cast<UINT>(GetDlgCtrlID(Source())),
                          static_cast<UINT>(i),
                          0,
                          static_cast<UINT>(m_itemHeight),
                          Valid(i) ? m_items[static_cast<size_t>(i)].data : 0};
    if (HWND parent = GetParent(Source()))
        SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (Valid(i))
        m_items[static_cast<size_t>(i)].height = static_cast<int>(mis.itemHeight);
    else
        m_itemHeight = std::max(1, static_cast<int>(mis.itemHeight));
}

// Returns the index where the item landed. An out-of-range position such as -1 appends. With
// sorted set and LBS_SORT in the style, the given position is ignored and the place is searched
// for.
LRESULT ListBoxControl::Insert(int at, LPARAM value, bool sorted)
{
    Item item;
    if (HasStrings())
        item.text = value ? reinterpret_cast<const char*>(value) : "";
    else
        item.data = static_cast<ULONG_PTR>(value);
    if (at < 0 || at > Count())
        at = Count();
    // A linear search stops at the first item greater than the new one, so equal items keep their
    // order of arrival: "b" added to "a", "B", "c" lands at index 2. Items without strings are
    // compared by the parent, with the existing item first and the new one as itemID2 of -1.
    if (sorted && (Style() & LBS_SORT)) {
        at = 0;
        while (at < Count()) {
            int order;
            if (HasStrings()) {
                order = strcasecmp(m_items[static_cast<size_t>(at)].text.c_str(), item.text.c_str());
            } else {
                COMPAREITEMSTRUCT cis{OwnerDrawType(),
                                      static_cast<UINT>(GetDlgCtrlID(Source())),
                                      Source(),
                                      static_cast<UINT>(at),
                                      m_items[static_cast<size_t>(at)].data,
                                      static_cast<UINT>(-1),
                                      item.data,
                                      0};
                HWND parent = GetParent(Source());
                order = parent ? static_cast<int>(
                                     SendMessage(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)))
                               : 0;
            }
            if (order > 0)
                break;
            ++at;
        }
    }
    m_items.insert(m_items.begin() + at, item);
    // Keeps the same item selected when something is inserted at or before it. A value of -1 is
    // below every position and stays -1.
    if (m_cur >= at)
        ++m_cur;
    // The item must already be in m_items, because Measure stores the height there and passes on
    // its data. Changed follows, since the visible count depends on that height.
    if (Style() & LBS_OWNERDRAWVARIABLE)
        Measure(at);
    Changed();
    return at;
}

// Returns the number of items left, or LB_ERR for a bad index.
LRESULT ListBoxControl::Delete(int i)
{
    if (!Valid(i))
        return LB_ERR;
    // The parent is told before the erase, while the index and data still describe the item, so it
    // can free what the data word refers to.
    if (OwnerDrawn()) {
        DELETEITEMSTRUCT dis{OwnerDrawType(), static_cast<UINT>(GetDlgCtrlID(Source())), static_cast<UINT>(i), Source(),
                             m_items[static_cast<size_t>(i)].data};
        if (HWND parent = GetParent(Source()))
            SendMessage(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    m_items.erase(m_items.begin() + i);
    if (m_cur == i)
        m_cur = -1;
    else if (m_cur > i)
        --m_cur;
    // The caret stays on its item when an earlier one goes (caret 5, delete 2: now 4) and moves to
    // the new last item when it was on the deleted last one.
    m_caret = std::clamp(m_caret > i ? m_caret - 1 : m_caret, 0, std::max(0, Count() - 1));
    Changed();
    return Count();
}

void ListBoxControl::Reset()
{
    // Items go one by one through Delete so that an owner-drawing parent gets WM_DELETEITEM for
    // each. Starting at the end keeps the remaining indexes unchanged.
    while (Count() > 0)
        Delete(Count() - 1);
    m_cur = -1;
    m_caret = m_anchor = m_top = 0;
    Changed();
}

// The upper limit keeps the last page full: 10 items with 4 visible allow at most 6. Callers can
// therefore pass values out of range, as SB_BOTTOM does with Count().
void ListBoxControl::SetTop(int top)
{
    top = std::clamp(top, 0, std::max(0, Count() - VisibleCount()));
    if (top != m_top) {
        m_top = top;
        Changed();
    }
}

void ListBoxControl::SetCaret(int i, bool scroll)
{
    if (!Valid(i))
        return;
    m_caret = i;
    // Scrolls just far enough to show the item. With 4 visible items, moving to item 9 sets the
    // top to 6, so items 6 to 9 show.
    if (scroll) {
        if (i < m_top)
            SetTop(i);
        else if (i >= m_top + VisibleCount())
            SetTop(i - VisibleCount() + 1);
    }
    Invalidate();
}

// Sets both the flags and m_cur, so it serves single and extended selection. An index of -1
// matches no item and clears everything.
void ListBoxControl::SelectOnly(int i)
{
    for (int k = 0; k < Count(); ++k)
        m_items[static_cast<size_t>(k)].selected = k == i;
    m_cur = Valid(i) ? i : -1;
    Invalidate();
}

// Accepts the ends in either order and clips them to the list. It leaves m_cur alone, and with
// clear flags outside the range untouched, ranges can be added to a selection.
void ListBoxControl::SelectRange(int from, int to, bool select)
{
    if (from > to)
        std::swap(from, to);
    for (int k = std::max(0, from); k <= std::min(to, Count() - 1); ++k)
        m_items[static_cast<size_t>(k)].selected = select;
    Invalidate();
}

// A click or key on item i, with the selection rules of the style.
void ListBoxControl::UserSelect(int i, bool shift, bool ctrl)
{
    if (!Valid(i) || (Style() & LBS_NOSEL))
        return;
    // The old state is kept to tell whether the selection really changed. Clicking the selected
    // item of a single-selection list again sends no LBN_SELCHANGE.
    auto before = m_items;
    int beforeCur = m_cur;
    // Extended selection is tested before LBS_MULTIPLESEL, so it decides mouse clicks when both
    // bits are set. Shift selects from the anchor to i, dropping the rest unless Ctrl is also
    // held; Ctrl alone toggles i.
    if (Style() & LBS_EXTENDEDSEL) {
        if (shift) {
            if (!ctrl)
                SelectRange(0, Count() - 1, false);
            SelectRange(m_anchor, i, true);
        } else if (ctrl) {
            m_items[static_cast<size_t>(i)].selected = !m_items[static_cast<size_t>(i)].selected;
            m_anchor = i;
        } else {
            SelectOnly(i);
            m_anchor = i;
        }
    } else if (Style() & LBS_MULTIPLESEL) {
        m_items[static_cast<size_t>(i)].selected = !m_items[static_cast<size_t>(i)].selected;
        m_anchor = i;
    } else {
        SelectOnly(i);
    }
    SetCaret(i, true);
    bool changed = m_cur != beforeCur ||
                   !std::equal(before.begin(), before.end(), m_items.begin(),
                               [](const Item& a, const Item& b) { return a.selected == b.selected; });
    if (changed || (Style() & LBS_MULTIPLESEL))
        Notify(LBN_SELCHANGE);
}

void ListBoxControl::Key(UINT vk)
{
    if (Style() & LBS_WANTKEYBOARDINPUT) {
        HWND parent = GetParent(hwnd());
        LRESULT answer = parent ? SendMessage(parent, WM_VKEYTOITEM,
                                              MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(m_caret)),
                                              reinterpret_cast<LPARAM>(hwnd()))
                                : -1;
        // The parent's answer decides: -2 means it dealt with the key, an index selects that item,
        // and -1 goes on to the default handling below.
        if (answer == -2)
            return;
        if (answer >= 0) {
            UserSelect(static_cast<int>(answer), false, false);
            return;
        }
    }
    int from = Multiple() ? m_caret : std::max(m_cur, 0);
    int to = from;
    switch (vk) {
    // With nothing selected in a single-selection list, from is already 0, so the first Up or Down
    // selects item 0 instead of stepping past it.
    case VK_UP: to = from - (m_cur < 0 && !Multiple() ? 0 : 1); break;
    case VK_DOWN: to = from + (m_cur < 0 && !Multiple() ? 0 : 1); break;
    // A page moves by one less than the visible count, keeping one row in common: from item 10
    // with 5 visible, Page Up goes to 6.
    case VK_PRIOR: to = from - VisibleCount() + 1; break;
    case VK_NEXT: to = from + VisibleCount() - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count() - 1; break;
    case VK_SPACE:
        if (Style() & LBS_MULTIPLESEL)
            UserSelect(m_caret, false, false);
        return;
    default: return;
    }
    to = std::clamp(to, 0, Count() - 1);
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // In a toggling list the arrows move the caret and Space selects; Ctrl does the same for
    // arrows in an extended list. Otherwise the selection follows the key, and Shift extends it
    // from the anchor.
    if (Style() & LBS_MULTIPLESEL)
        SetCaret(to, true);
    else if ((Style() & LBS_EXTENDEDSEL) && ctrl && !shift)
        SetCaret(to, true);
    else
        UserSelect(to, shift, false);
}

// Searches from the item after the given one, wraps round and tries the given one last. In a list
// of 3, starting after 2 looks at 0, 1, 2; starting after -1 also begins at 0. Without strings the
// pointer value itself is compared with the data word.
LRESULT ListBoxControl::Find(WPARAM after, const char* text, bool exact) const
{
    if (!text || Count() == 0)
        return LB_ERR;
    int start = static_cast<int>(after);
    for (int n = 1; n <= Count(); ++n) {
        int i = ((start < 0 ? -1 : start) + n) % Count();
        const Item& item = m_items[static_cast<size_t>(i)];
        bool match = HasStrings() ? (exact ? strcasecmp(item.text.c_str(), text) == 0 : StartsWith(item.text, text))
                                  : item.data == reinterpret_cast<ULONG_PTR>(text);
        if (match)
            return i;
    }
    return LB_ERR;
}

void ListBoxControl::FontChanged()
{
    // An owner-drawn list keeps the height its parent chose; a font change must not overwrite it.
    if (OwnerDrawn())
        return;
    TextMeasure measure(Font());
    m_itemHeight = measure.LineHeight() + 2;
    Changed();
}

void ListBoxControl::Paint(HDC dc)
{
    RECT rc = Client();
    HBRUSH back = ParentBrush(m_combo ? m_combo : hwnd(), dc, WM_CTLCOLORLISTBOX);
    // Read after the parent has had WM_CTLCOLORLISTBOX, where it may set the text colour in the
    // DC, and before the loop changes that colour for each row.
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &rc, back);
    SetBkMode(dc, TRANSPARENT);
    bool enabled = IsWindowEnabled(hwnd());
    for (int i = m_top, y = 0; i < Count() && y < rc.bottom; y += ItemHeight(i++)) {
        const Item& item = m_items[static_cast<size_t>(i)];
        bool selected = Multiple() ? item.selected : i == m_cur;
        bool focused = m_focus && i == m_caret;
        RECT r{0, y, rc.right, y + ItemHeight(i)};
        if (OwnerDrawn()) {
            DRAWITEMSTRUCT dis{OwnerDrawType(),
                               0,
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               (selected ? ODS_SELECTED : 0u) | (focused ? ODS_FOCUS : 0u) |
                                   (enabled ? 0u : ODS_DISABLED),
                               nullptr,
                               dc,
                               r,
                               item.data};
            SendDrawItem(Source(), &dis);
            continue;
        }
        if (selected)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t{r.left + 2, r.top, r.right, r.bottom};
        DrawText(dc, item.text.c_str(), -1, &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                     ((Style() & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0u));
        // In a single-selection list the highlight already shows the position; with multiple
        // selection the caret can be on an unselected item and needs its own mark.
        if (focused && Multiple())
            DrawFocusRect(dc, &r);
    }
}

LRESULT ListBoxControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taking the low 32 bits as signed keeps -1 as -1 for the LB_ messages. It has meaning only
    // where wParam carries an index.
    auto index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        char cls[16] = {};
        GetClassName(hwnd(), cls, sizeof cls);
        if (Lower(cls) == "combolbox" && cs)
            m_combo = static_cast<HWND>(cs->lpCreateParams);
        // The font sets the common height first. A fixed owner-drawn list then asks its parent
        // once, with -1, for the height all items share.
        FontChanged();
        if (Style() & LBS_OWNERDRAWFIXED)
            Measure(-1);
        return 0;
    }
    case WM_SIZE: Changed(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focus = msg == WM_SETFOCUS;
        Invalidate();
        Notify(m_focus ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        RECT rc = Client();
        // A combo's list can get clicks outside itself while it holds the capture; such a click
        // closes the list without selecting.
        if (m_combo && !PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            Notify(kListCancelled);
            return 0;
        }
        // A combo's list does not take the focus when clicked, so the focus stays where it was.
        if (!m_combo && GetFocus() != hwnd())
            SetFocus(hwnd());
        int i = ItemAt(GET_Y_LPARAM(lParam));
        UserSelect(i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
        m_tracking = true;
        if (GetCapture() != hwnd())
            SetCapture(hwnd());
        return 0;
    }
    case WM_MOUSEMOVE:
        // Dragging moves a single selection along (a combo's list follows the pointer).
        if ((m_tracking || m_combo) && !Multiple()) {
            RECT rc = Client();
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&rc, p) || m_tracking) {
                int i = ItemAt(p.y);
                // Movement within the selected item sends nothing; the notification goes out once
                // per item reached. SetCaret scrolls when a drag goes past an edge.
                if (i != m_cur && Valid(i)) {
                    SelectOnly(i);
                    SetCaret(i, true);
                    Notify(LBN_SELCHANGE);
                }
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        RECT rc = Client();
        if (m_combo && PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) && Count() > 0) {
            m_tracking = false;
            Notify(kListPicked);
            return 0;
        }
        // A combo's list keeps the capture on a release outside it. Releasing it would bring
        // WM_CAPTURECHANGED, which reports the list as cancelled.
        if (m_tracking && GetCapture() == hwnd() && !m_combo)
            ReleaseCapture();
        m_tracking = false;
        return 0;
    }
    case WM_CAPTURECHANGED:
        m_tracking = false;
        if (m_combo && reinterpret_cast<HWND>(lParam) != hwnd())
            Notify(kListCancelled); // a dropped list closes when it loses the mouse
        return 0;
    // The second press of a double click arrives here instead of as WM_LBUTTONDOWN, so it does not
    // toggle or select the item again.
    case WM_LBUTTONDBLCLK: Notify(LBN_DBLCLK); return 0;
    case WM_KEYDOWN: Key(static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: {
        char prefix[2] = {static_cast<char>(wParam), 0};
        if (wParam >= 0x20 && wParam < 0x80 && HasStrings()) {
            // The search begins after the current item, so typing the same letter repeatedly steps
            // through the items that start with it.
            LRESULT found = Find(static_cast<WPARAM>(Multiple() ? m_caret : m_cur), prefix, false);
            if (found >= 0)
                UserSelect(static_cast<int>(found), false, false);
        }
        return 0;
    }
    // Multiplying before dividing keeps part turns: one notch of 120 moves 3 items, and -60 gives
    // -180 / 120 = -1, one item down.
    case WM_MOUSEWHEEL: SetTop(m_top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    case WM_VSCROLL:
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case SB_LINEUP: SetTop(m_top - 1); break;
        case SB_LINEDOWN: SetTop(m_top + 1); break;
        case SB_PAGEUP: SetTop(m_top - VisibleCount()); break;
        case SB_PAGEDOWN: SetTop(m_top + VisibleCount()); break;
        case SB_TOP: SetTop(0); break;
        case SB_BOTTOM: SetTop(Count()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(HIWORD(static_cast<DWORD>(wParam))); break;
        default: break;
        }
        return 0;
    case LB_ADDSTRING: return Insert(-1, lParam, true);
    case LB_INSERTSTRING: return Insert(index, lParam, false);
    case LB_DELETESTRING: return Delete(index);
    case LB_RESETCONTENT: Reset(); return 0;
    case LB_GETCOUNT: return Count();
    case LB_GETTEXT:
        if (!Valid(index) || !lParam)
            return LB_ERR;
        if (!HasStrings()) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = m_items[static_cast<size_t>(index)].data;
            return sizeof(ULONG_PTR);
        }
        strcpy(reinterpret_cast<char*>(lParam), m_items[static_cast<size_t>(index)].text.c_str());
        return static_cast<LRESULT>(m_items[static_cast<size_t>(index)].text.size());
    // The length excludes the terminating zero, so a buffer for LB_GETTEXT needs one byte more.
    // Without strings it is the size of the data word.
    case LB_GETTEXTLEN:
        if (!Valid(index))
            return LB_ERR;
        return HasStrings() ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].text.size())
                            : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA: return Valid(index) ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(index))
            return LB_ERR;
        m_items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    case LB_SETCURSEL:
        if (Multiple())
            return LB_ERR;
        // An index out of range clears the selection and returns LB_ERR, and so does a deliberate
        // -1. No notification is sent, because the program made the change.
        SelectOnly(Valid(index) ? index : -1);
        if (Valid(index))
            SetCaret(index, true);
        return Valid(index) ? index : LB_ERR;
    case LB_GETCURSEL: return Multiple() ? m_caret : m_cur;
    case LB_SETSEL: {
        if (!Multiple())
            return LB_ERR;
        int i = static_cast<int>(lParam);
        // -1 changes every item and leaves caret and anchor alone; a single item moves both.
        if (i == -1)
            SelectRange(0, Count() - 1, wParam != 0);
        else if (!Valid(i))
            return LB_ERR;
        else {
            m_items[static_cast<size_t>(i)].selected = wParam != 0;
            m_anchor = i;
            SetCaret(i, true);
        }
        return LB_OKAY;
    }
    case LB_GETSEL:
        if (!Valid(index))
            return LB_ERR;
        return Multiple() ? m_items[static_cast<size_t>(index)].selected : index == m_cur;
    case LB_GETSELCOUNT:
        if (!Multiple())
            return LB_ERR;
        return std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!Multiple())
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Stops at the caller's capacity in wParam, and the result is the number of indexes
        // written.
        for (int i = 0; i < Count() && n < static_cast<int>(wParam); ++i)
            if (m_items[static_cast<size_t>(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
        if (!Multiple())
            return LB_ERR;
        SelectRange(LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)), wParam != 0);
        return LB_OKAY;
    case LB_SELITEMRANGEEX: {
        if (!Multiple())
            return LB_ERR;
        auto first = static_cast<int>(wParam), last = static_cast<int>(lParam);
        // The order of the ends carries the choice: 2 then 5 selects items 2 to 5, 5 then 2
        // deselects them, and equal ends select one item.
        SelectRange(std::min(first, last), std::max(first, last), first <= last);
        return LB_OKAY;
    }
    case LB_FINDSTRING: return Find(wParam, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT: return Find(wParam, reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING: {
        LRESULT found = Find(wParam, reinterpret_cast<const char*>(lParam), false);
        // With multiple selection the match is returned but nothing is selected.
        if (found >= 0 && !Multiple()) {
            SelectOnly(static_cast<int>(found));
            SetCaret(static_cast<int>(found), true);
        }
        return found;
    }
    case LB_GETTOPINDEX: return m_top;
    case LB_SETTOPINDEX:
        if (!Valid(index) && !(index == 0 && Count() == 0))
            return LB_ERR;
        SetTop(index);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        if (!Valid(index) || !lParam)
            return LB_ERR;
        int top = ItemTop(index);
        *reinterpret_cast<RECT*>(lParam) = RECT{0, top, Client().right, top + ItemHeight(index)};
        return LB_OKAY;
    }
    case LB_SETITEMHEIGHT:
        // A height of 0 for a single item makes ItemHeight fall back to the common one, which is
        // itself kept at 1 or more.
        if ((Style() & LBS_OWNERDRAWVARIABLE) && Valid(index))
            m_items[static_cast<size_t>(index)].height = LOWORD(static_cast<DWORD>(lParam));
        else
            m_itemHeight = std::max(1, static_cast<int>(LOWORD(static_cast<DWORD>(lParam))));
        Changed();
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight(index);
    case LB_GETCARETINDEX: return m_caret;
    case LB_SETCARETINDEX:
        if (!Valid(index))
            return LB_ERR;
        // A low word of 0 in lParam scrolls the caret into view; another value moves it without
        // scrolling.
        SetCaret(index, LOWORD(static_cast<DWORD>(lParam)) == 0);
        return LB_OKAY;
    case LB_GETANCHORINDEX: return m_anchor;
    case LB_SETANCHORINDEX:
        if (!Valid(index))
            return LB_ERR;
        m_anchor = index;
        return LB_OKAY;
    case LB_GETHORIZONTALEXTENT: return m_hExtent;
    case LB_SETHORIZONTALEXTENT: m_hExtent = index; return 0;
    case LB_ITEMFROMPOINT: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc = Client();
        int i = Count() ? ItemAt(p.y) : 0;
        // ItemAt answers the last item for the empty space below it, so that space is checked here
        // and reported as outside.
        bool outside = !PtInRect(&rc, p) || Count() == 0 || p.y >= ItemTop(i) + ItemHeight(i);
        return MAKELRESULT(static_cast<WORD>(i), outside ? 1 : 0);
    }
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

// Both classes run the same control, which tells them apart by class name in WM_CREATE. CS_DBLCLKS
// is needed for WM_LBUTTONDBLCLK, and so for LBN_DBLCLK.
void RegisterListClasses(State& s)
{
    RegisterControlClass(s, "ListBox", ControlProc<ListBoxControl>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
    RegisterControlClass(s, "ComboLBox", ControlProc<ListBoxControl>, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
    RegisterComboClass(s);
}

} // namespace tev::user
