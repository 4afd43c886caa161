// The combo box's window object: the selection field or edit field, the
// list (dropped down as a pop-up, or shown below for CBS_SIMPLE) and the
// translation of CB_* into the list's LB_*.
#include "platform/user/ComboBox.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/Styles.h"
#include "platform/user/WindowData.h"

#include <algorithm>

namespace tev::user {

namespace {

// The property name joins two calls: ChainProc takes it when the edit field is subclassed,
// CallChained takes it to reach the edit's former procedure. Both must use the same name.
constexpr const char* kEditProcProp = "tev.combo.editproc";

// The list box holds the items and the current selection. This object keeps no copy and asks with
// LB_* messages each time, so the two can't drift apart. What it holds itself is the geometry,
// whether the list is dropped, and the selection to go back to on cancel. News from the list and
// the edit field arrives as WM_COMMAND and leaves for the parent as CBN_* codes.
class ComboBoxControl : public ControlBase {
public:
    explicit ComboBoxControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Keys the edit field passes on (drop, close, moving in the list).
    bool EditKey(UINT vk);

private:
    // The low two bits are a number, not flags: CBS_DROPDOWNLIST (3) contains the bits of both
    // CBS_SIMPLE (1) and CBS_DROPDOWN (2), so testing a single bit would confuse the kinds.
    DWORD Kind() const { return Style() & 3; }
    bool HasEdit() const { return Kind() != CBS_DROPDOWNLIST; }
    bool DropsDown() const { return Kind() != CBS_SIMPLE; }
    int ButtonWidth() const { return DropsDown() ? 16 : 0; }
    LRESULT List(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessage(m_list, msg, wParam, lParam);
    }
    LRESULT Selection() const { return List(LB_GETCURSEL); }
    std::string ItemText(LRESULT i) const;
    // The list's drawing bits that follow the combo's style.
    DWORD ListDrawStyle() const
    {
        DWORD style = Style();
        // The bits are translated one by one because the two sets differ in value: CBS_HASSTRINGS
        // is 0x0200, while the list box's own bit is 0x0040.
        return (style & CBS_OWNERDRAWFIXED ? LBS_OWNERDRAWFIXED : 0u) |
               (style & CBS_OWNERDRAWVARIABLE ? LBS_OWNERDRAWVARIABLE : 0u) |
               (style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0u);
    }
    void Create(const CREATESTRUCT& cs);
    void Layout();
    void ShowSelection(); // the selected item's text in the field
    void Drop();
    void Close(bool ok);
    void Select(LRESULT i, bool notify);
    void Paint(HDC dc) override;
    void FontChanged() override;

    HWND m_list = nullptr;
    HWND m_edit = nullptr;
    // Height of the field with its edges, set from the font by FontChanged or directly by
    // CB_SETITEMHEIGHT.
    int m_fieldHeight = 18;
    // Field and dropped list together, counted from the top of the window; Drop subtracts the
    // field's part.
    int m_dropHeight = 100;
    // Least width of the dropped list; 0 leaves it as wide as the combo.
    int m_droppedWidth = 0;
    bool m_dropped = false;
    bool m_extendedUi = false;
    bool m_focus = false;
    // True while ShowSelection writes to the edit field, so that WM_COMMAND doesn't take the
    // resulting EN_CHANGE and EN_UPDATE for typing.
    bool m_settingEdit = false;
    // The selection when the list dropped, -1 for none. Close compares with it to decide on
    // CBN_SELCHANGE, or restores it on cancel.
    LRESULT m_selectionAtDrop = -1;
};

// Reads the object pointer from offset 0 of the window's extra bytes, so it may only be used on a
// window of this class.
ComboBoxControl* ComboOf(HWND combo) { return reinterpret_cast<ComboBoxControl*>(GetWindowLongPtr(combo, 0)); }

// The edit field of a combo box hands the keys that work the list to it.
LRESULT EditFieldProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && combo && ComboOf(combo) &&
        ComboOf(combo)->EditKey(static_cast<UINT>(wParam)))
        return 0;
    return CallChained(edit, kEditProcProp, msg, wParam, lParam);
}

// Gives an empty string for an index the list rejects, since LB_GETTEXTLEN then answers a negative
// number.
std::string ComboBoxControl::ItemText(LRESULT i) const
{
    LRESULT length = List(LB_GETTEXTLEN, static_cast<WPARAM>(i));
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminator, and in an owner-drawn list without strings it writes
    // the item's data, a ULONG_PTR, instead of text. The extra bytes leave room for either; the
    // resize then cuts the string to the length reported.
    std::string text(static_cast<size_t>(length) + sizeof(ULONG_PTR), '\0');
    text.resize(static_cast<size_t>(List(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void ComboBoxControl::Create(const CREATESTRUCT& cs)
{
    DWORD style = Style();
    DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | (style & CBS_SORT ? LBS_SORT : 0u) | ListDrawStyle();
    m_dropHeight = cs.cy;
    // The pop-up belongs to the top-level window, so it isn't clipped to the combo or its dialog.
    // GetParent on it would therefore not find the combo, whose handle goes along as the creation
    // parameter.
    if (DropsDown())
        m_list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | listStyle, 0, 0, 10, 10,
                                GetAncestor(hwnd(), GA_ROOT), nullptr, nullptr, hwnd());
    else
        m_list = CreateWindowEx(0, "ComboLBox", "", WS_CHILD | WS_VISIBLE | listStyle, 0, 0, 10, 10, hwnd(),
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboListId)), nullptr, hwnd());
    if (HasEdit()) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | (style & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0u) |
                          (style & CBS_UPPERCASE ? ES_UPPERCASE : 0u) | (style & CBS_LOWERCASE ? ES_LOWERCASE : 0u);
        // A window name of 0xFFFF or less is a resource id in pointer form, not text, and must not
        // be read as a string; the edit field then starts empty.
        m_edit = CreateWindowEx(
            0, "Edit", cs.lpszName && reinterpret_cast<uintptr_t>(cs.lpszName) > 0xFFFF ? cs.lpszName : "", editStyle,
            0, 0, 10, 10, hwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)), nullptr, nullptr);
        ChainProc(m_edit, EditFieldProc, kEditProcProp);
    }
    // Comes last because it sends the font to the list and the edit field and then lays them out,
    // so both must exist.
    FontChanged();
}

void ComboBoxControl::FontChanged()
{
    TextMeasure measure(Font());
    // A line height of 16 gives a field of 22, and Layout makes the edit field 18 high inside it.
    // This replaces a height set earlier through CB_SETITEMHEIGHT.
    m_fieldHeight = measure.LineHeight() + 6;
    if (m_edit)
        SendMessage(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    if (m_list)
        SendMessage(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    Layout();
}

// For the kinds that drop down this takes two passes. If the client height differs from the
// field's, the first pass only resizes the window; the WM_SIZE this causes starts the second,
// which places the edit field. A combo created 120 high with a field of 22 remembers 120 and
// becomes 22 high.
void ComboBoxControl::Layout()
{
    RECT rc = Client();
    if (DropsDown() && rc.bottom != m_fieldHeight) {
        // The window keeps the height of the field; the list drops below it,
        // as high as the window was made.
        m_dropHeight = rc.bottom;
        RECT wr;
        GetWindowRect(hwnd(), &wr);
        SetWindowPos(hwnd(), nullptr, 0, 0, wr.right - wr.left, m_fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return; // WM_SIZE comes back here
    }
    // In a client 100 wide the edit field covers x from 2 to 82, just where Paint begins the
    // button. The lower bound of 0 keeps a very narrow combo from asking for a negative width.
    if (m_edit)
        MoveWindow(m_edit, 2, 2, std::max<LONG>(0, rc.right - ButtonWidth() - 4), m_fieldHeight - 4, TRUE);
    if (!DropsDown())
        MoveWindow(m_list, 0, m_fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - m_fieldHeight), TRUE);
    Invalidate();
}

void ComboBoxControl::ShowSelection()
{
    LRESULT i = Selection();
    std::string text = i >= 0 ? ItemText(i) : std::string();
    if (m_edit) {
        // SetWindowText makes the edit field send its change notifications at once, inside this
        // call, so the flag must be up before it and down after it.
        m_settingEdit = true;
        SetWindowText(m_edit, text.c_str());
        SendMessage(m_edit, EM_SETSEL, 0, -1);
        m_settingEdit = false;
    }
    // Stores the text as the combo's own window text. It goes to Default because the combo's
    // WM_SETTEXT handler would search the list and come back here through Select.
    Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Invalidate();
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so a change made on the user's behalf must be announced
// here. The selection is read back rather than compared with i, so an index the list refuses isn't
// reported as chosen.
void ComboBoxControl::Select(LRESULT i, bool notify)
{
    LRESULT before = Selection();
    List(LB_SETCURSEL, static_cast<WPARAM>(i));
    ShowSelection();
    if (notify && Selection() != before)
        NotifyCommand(hwnd(), CBN_SELCHANGE);
}

void ComboBoxControl::Drop()
{
    if (!DropsDown() || m_dropped)
        return;
    // Sent before the items are counted, so a parent that fills the list in answer to it gets a
    // list of the right height.
    NotifyCommand(hwnd(), CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd(), &wr);
    int count = static_cast<int>(List(LB_GETCOUNT));
    int itemHeight = static_cast<int>(List(LB_GETITEMHEIGHT, 0));
    // With items 16 high, a drop height of 100 and a field of 22, three items give 50, ten give 78
    // instead of 162, and an empty list still gets 18, the room of one item. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    int height = std::clamp(count * itemHeight + 2, itemHeight + 2,
                            std::max(itemHeight + 2, m_dropHeight - m_fieldHeight));
    int width = std::max<int>(wr.right - wr.left, m_droppedWidth);
    SetWindowPos(m_list, HWND_TOPMOST, wr.left, wr.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_selectionAtDrop = Selection();
    if (m_selectionAtDrop >= 0)
        List(LB_SETTOPINDEX, static_cast<WPARAM>(m_selectionAtDrop));
    m_dropped = true;
    // With the capture, the list also receives clicks made outside it.
    SetCapture(m_list);
    Invalidate();
}

// Ends the drop either way: ok keeps what the list has selected now, otherwise the selection from
// before the drop returns. The field wasn't updated while the list was down, so only the ok path
// has to refresh it.
void ComboBoxControl::Close(bool ok)
{
    if (!m_dropped)
        return;
    // Cleared first, so a Close reached again from the capture change or from a parent's handler
    // returns at once and nothing is notified twice.
    m_dropped = false;
    if (GetCapture() == m_list)
        ReleaseCapture();
    ShowWindow(m_list, SW_HIDE);
    if (ok) {
        ShowSelection();
        if (Selection() != m_selectionAtDrop)
            NotifyCommand(hwnd(), CBN_SELCHANGE);
        NotifyCommand(hwnd(), CBN_SELENDOK);
    } else {
        List(LB_SETCURSEL, static_cast<WPARAM>(m_selectionAtDrop));
        NotifyCommand(hwnd(), CBN_SELENDCANCEL);
    }
    NotifyCommand(hwnd(), CBN_CLOSEUP);
    Invalidate();
}

// True means the key was used and the caller must not pass it on. The edit field's procedure, the
// combo's own key messages and the mouse wheel all come through here.
bool ComboBoxControl::EditKey(UINT vk)
{
    bool alt = GetKeyState(VK_MENU) < 0;
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (m_dropped)
            Close(true);
        else
            Drop();
        return true;
    }
    if (m_dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        Close(vk == VK_RETURN);
        return true;
    }
    // With an edit field, Home and End stay with it to move the caret; without one they jump in
    // the list.
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
        (!m_edit && (vk == VK_HOME || vk == VK_END))) {
        if (m_extendedUi && !m_dropped && vk == VK_DOWN) {
            Drop();
            return true;
        }
        List(WM_KEYDOWN, vk, 0); // the list's LBN_SELCHANGE updates the field unless dropped
        return true;
    }
    return false;
}

void ComboBoxControl::Paint(HDC dc)
{
    RECT rc = Client();
    RECT field{0, 0, rc.right, m_fieldHeight};
    bool enabled = IsWindowEnabled(hwnd());
    // Must come before GetTextColor: the parent may set the text colour in the device context
    // while it answers the colour message.
    HBRUSH back = ParentBrush(hwnd(), dc, m_edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &field, back);
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
    if (DropsDown()) {
        RECT button{field.right - ButtonWidth() - 2, 2, field.right - 2, field.bottom - 2};
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &button, m_dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        // In a field 100 wide and 22 high the button runs from 82 to 98 and from 2 to 20, so the
        // arrow has its corners at (86,9), (94,9) and (90,13).
        POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, arrow, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    if (m_edit)
        return;
    RECT item{3, 3, field.right - ButtonWidth() - 3, field.bottom - 3};
    LRESULT i = Selection();
    bool highlight = m_focus && !m_dropped;
    if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        // With nothing selected, i is -1, so the parent gets the item id 0xFFFFFFFF and item data
        // 0 and has to draw an empty field.
        DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                           0,
                           static_cast<UINT>(i),
                           ODA_DRAWENTIRE,
                           ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0u) |
                               (enabled ? 0u : ODS_DISABLED),
                           nullptr,
                           dc,
                           item,
                           i >= 0 ? static_cast<ULONG_PTR>(List(LB_GETITEMDATA, static_cast<WPARAM>(i))) : 0};
        SendDrawItem(hwnd(), &dis);
        return;
    }
    if (highlight)
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    std::string shown = i >= 0 ? ItemText(i) : std::string();
    item.left += 2;
    DrawText(dc, shown.c_str(), -1, &item, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT ComboBoxControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE:
        // The scroll bar styles are the list's: the field itself has none.
        SetWindowLong(hwnd(), GWL_STYLE, LONG(Style() & ~(WS_VSCROLL | WS_HSCROLL)));
        return Default(msg, wParam, lParam);
    case WM_CREATE: Create(*reinterpret_cast<CREATESTRUCT*>(lParam)); return 0;
    case WM_DESTROY:
        if (m_list && DropsDown())
            DestroyWindow(m_list); // the pop-up is not a child
        m_list = nullptr;
        return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_SETFOCUS:
        // The focus belongs in the edit field. CBN_SETFOCUS and CBN_KILLFOCUS then follow from its
        // EN_SETFOCUS and EN_KILLFOCUS, which is why WM_KILLFOCUS is ignored for such a combo.
        if (m_edit) {
            SetFocus(m_edit);
            return 0;
        }
        m_focus = true;
        Invalidate();
        NotifyCommand(hwnd(), CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (m_edit)
            return 0;
        m_focus = false;
        Close(false);
        Invalidate();
        NotifyCommand(hwnd(), CBN_KILLFOCUS);
        return 0;
    // While the list is down every key is claimed, so that Enter and Escape close the list and not
    // the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_dropped ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(m_edit ? m_edit : hwnd());
        bool onButton = GET_X_LPARAM(lParam) >= Client().right - ButtonWidth() - 2;
        if (DropsDown() && (!m_edit || onButton)) {
            if (m_dropped)
                Close(false);
            else
                Drop();
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // An unused Alt combination still goes to the default procedure, which opens menus with
        // it.
        if (!EditKey(static_cast<UINT>(wParam)) && msg == WM_SYSKEYDOWN)
            return Default(msg, wParam, lParam);
        return 0;
    case WM_CHAR:
        // The item a typed character chooses is asked of the combo's own
        // window, so a subclassing procedure can refuse it (answer -2).
        if (!m_edit && wParam >= 0x20) {
            LRESULT found = SendMessage(hwnd(), WM_CHARTOITEM,
                                        MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(Selection())),
                                        reinterpret_cast<LPARAM>(m_list));
            if (found >= 0)
                Select(found, true);
        }
        return 0;
    case WM_CHARTOITEM: {
        char prefix[2] = {static_cast<char>(LOWORD(static_cast<DWORD>(wParam))), 0};
        // The search starts after the current selection and wraps around, so repeating a letter
        // walks through its items: in Blue, Black, Red with Blue selected, B gives Black and a
        // second B gives Blue again.
        return List(LB_FINDSTRING, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(prefix));
    }
    case WM_STYLECHANGED:
        // The list draws as the combo says, also when its style changes
        // after creation (a subclassing object making it owner-drawn).
        if (static_cast<int>(wParam) == GWL_STYLE && m_list) {
            constexpr DWORD kShared = LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
            DWORD listStyle = static_cast<DWORD>(GetWindowLongPtr(m_list, GWL_STYLE));
            SetWindowLongPtr(m_list, GWL_STYLE, static_cast<LONG_PTR>((listStyle & ~kShared) | ListDrawStyle()));
            Invalidate();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One step per message, however far the wheel turned.
        if (!m_dropped)
            EditKey(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        WORD code = HIWORD(static_cast<DWORD>(wParam));
        if (from == m_list) {
            if (code == kListPicked)
                Close(true);
            else if (code == kListCancelled)
                Close(false);
            else if (code == LBN_SELCHANGE && !m_dropped) {
                ShowSelection();
                NotifyCommand(hwnd(), CBN_SELCHANGE);
            } else if (code == LBN_DBLCLK)
                NotifyCommand(hwnd(), CBN_DBLCLK);
        } else if (from == m_edit && m_edit) {
            if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
                m_focus = code == EN_SETFOCUS;
                if (!m_focus)
                    Close(false);
                NotifyCommand(hwnd(), m_focus ? CBN_SETFOCUS : CBN_KILLFOCUS);
            } else if ((code == EN_CHANGE || code == EN_UPDATE) && !m_settingEdit) {
                // The combo's own window text is updated before CBN_EDITCHANGE, so a parent that
                // asks the combo for its text gets what was typed.
                if (code == EN_CHANGE)
                    Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowTextOf(m_edit).c_str()));
                NotifyCommand(hwnd(), code == EN_CHANGE ? CBN_EDITCHANGE : CBN_EDITUPDATE);
            }
        }
        return 0;
    }
    case WM_SETTEXT: {
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (m_edit) {
            SetWindowText(m_edit, text);
            return Default(msg, wParam, lParam);
        }
        // Without an edit field the text can only be that of an item; if none matches, the
        // selection stays and the answer is CB_ERR.
        LRESULT found = List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found < 0)
            return CB_ERR;
        Select(found, false);
        return TRUE;
    }
    case CB_ADDSTRING: return List(LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return List(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        // Compared before the deletion, because the indexes after the deleted item move down by
        // one.
        bool current = static_cast<LRESULT>(static_cast<int>(wParam)) == Selection();
        LRESULT left = List(LB_DELETESTRING, wParam);
        if (current)
            ShowSelection();
        return left;
    }
    case CB_RESETCONTENT:
        List(LB_RESETCONTENT);
        ShowSelection();
        return CB_OKAY;
    case CB_GETCOUNT: return List(LB_GETCOUNT);
    case CB_GETLBTEXT: return List(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return List(LB_GETTEXTLEN, wParam);
    case CB_GETITEMDATA: return List(LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return List(LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING: return List(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return List(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETTOPINDEX: return List(LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return List(LB_SETTOPINDEX, wParam);
    case CB_GETCURSEL: return Selection();
    case CB_SETCURSEL: {
        LRESULT count = List(LB_GETCOUNT);
        // The cast to int brings back -1 from a 32-bit 0xFFFFFFFF. With three items, both 3 and -1
        // clear the selection and answer CB_ERR, and no CBN_SELCHANGE is sent.
        auto i = static_cast<LRESULT>(static_cast<int>(wParam));
        Select(i >= 0 && i < count ? i : -1, false);
        return i >= 0 && i < count ? i : CB_ERR;
    }
    case CB_SELECTSTRING: {
        LRESULT found = List(LB_FINDSTRING, wParam, lParam);
        if (found >= 0)
            Select(found, false);
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop();
        else
            Close(true);
        return TRUE;
    case CB_GETDROPPEDSTATE: return m_dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT wr;
        GetWindowRect(hwnd(), &wr);
        wr.bottom = wr.top + m_dropHeight;
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = wr;
        return TRUE;
    }
    case CB_SETDROPPEDWIDTH: m_droppedWidth = static_cast<int>(wParam); return m_droppedWidth;
    case CB_GETDROPPEDWIDTH: return std::max<LRESULT>(m_droppedWidth, Client().right);
    case CB_SETEXTENDEDUI: m_extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return m_extendedUi;
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1) {
            m_fieldHeight = std::max(1, static_cast<int>(lParam));
            Layout();
            return CB_OKAY;
        }
        return List(LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT: return static_cast<int>(wParam) == -1 ? m_fieldHeight : List(LB_GETITEMHEIGHT, wParam);
    case CB_LIMITTEXT: return m_edit ? SendMessage(m_edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return m_edit ? SendMessage(m_edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!m_edit)
            return CB_ERR;
        // The halves are sign-extended so that -1 survives: MAKELONG(0, -1) reaches the edit field
        // as 0 and -1, which selects everything, not as 65535.
        SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))),
                    static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
        return TRUE;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterComboClass(State& s)
{
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; the second of two quick clicks is
    // handled like the first.
    RegisterControlClass(s, "ComboBox", ControlProc<ComboBoxControl>,
                         CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW, IDC_ARROW);
}

} // namespace tev::user
