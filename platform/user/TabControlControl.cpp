// The tab control's window object.
#include "platform/user/ControlSupport.h"
#include "platform/user/ImageList.h"
#include "platform/user/Input.h"
#include "platform/user/TabControl.h"

#include <algorithm>
#include <cstring>

namespace tev::user {

namespace {

// Keeps a row of tabs and turns mouse, keyboard and TCM_ messages into selection changes, parent
// notifications and repaints. Painting, hit testing and TCM_GETITEMRECT take tab positions from
// one layout calculation, so what is drawn and what can be clicked agree. User actions go through
// Choose, which asks the parent first, while TCM_SETCURSEL sets the selection directly and
// silently. Inserting and deleting tabs shift the selected index so that it stays with the same
// tab.
struct Tab {
    std::string text;
    int image = -1;
    LPARAM data = 0;
    DWORD state = 0;
};

class TabControl : public ControlBase {
public:
    explicit TabControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_tabs.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    // A height set by TCM_SETITEMSIZE wins. Otherwise the taller of text line and image decides,
    // plus 6 pixels: a line of 13 with images of 16 gives 22.
    int RowHeight() const;
    RECT TabRect(int i) const;
    int TabAt(POINT p) const;
    void Choose(int i); // as the user does: TCN_SELCHANGING, TCN_SELCHANGE
    // Copies just the fields named in the item's mask, so TCM_SETITEM can change one property and
    // leave the rest alone.
    void Store(Tab& tab, const TCITEM& item) const;
    void Paint(HDC dc) override;

    std::vector<Tab> m_tabs;
    // Index of the selected tab, or -1 when none is, as after the selected tab was deleted.
    int m_cur = -1;
    int m_focusTab = 0;
    bool m_focus = false;
    // Only the handle is kept. This class never destroys the list, so its lifetime stays with
    // whoever set it.
    HIMAGELIST m_images = nullptr;
    // The height applies whenever it is above zero, the width only with TCS_FIXEDWIDTH as well.
    // Zero means measured from the content.
    SIZE m_fixed{0, 0}; // TCM_SETITEMSIZE
};

int TabControl::RowHeight() const
{
    if (m_fixed.cy > 0)
        return m_fixed.cy;
    TextMeasure measure(Font());
    int images = 0, unused = 0;
    if (m_images)
        ImageList_GetIconSize(m_images, &unused, &images);
    return std::max(measure.LineHeight(), images) + 6;
}

// Nothing is cached: the widths of the tabs before i are added up on each call, so texts, images,
// font and style may change without a layout step. With measured widths 40 and 50, tab 0 spans x 2
// to 42 and tab 1 spans 42 to 92. An index past the end gives an empty rectangle.
RECT TabControl::TabRect(int i) const
{
    TextMeasure measure(Font());
    int x = 2;
    int iconWidth = 0, unused = 0;
    if (m_images)
        ImageList_GetIconSize(m_images, &iconWidth, &unused);
    int height = RowHeight();
    int top = (Style() & TCS_BOTTOM) ? Client().bottom - height : 0;
    for (int k = 0; k <= i && k < Count(); ++k) {
        const Tab& t = m_tabs[static_cast<size_t>(k)];
        // Text gets 12 pixels of padding. An image adds its width and a gap of 4, but only if the
        // tab names one and a list is set.
        int width = (Style() & TCS_FIXEDWIDTH) && m_fixed.cx > 0
                        ? m_fixed.cx
                        : measure.Width(t.text) + 12 + (t.image >= 0 && m_images ? iconWidth + 4 : 0);
        if (k == i)
            return RECT{x, top, x + width, top + height};
        x += width;
    }
    return RECT{};
}

int TabControl::TabAt(POINT p) const
{
    for (int i = 0; i < Count(); ++i) {
        RECT r = TabRect(i);
        // PtInRect leaves out the right and bottom edges, so a point on the border of two tabs
        // belongs to the later one only.
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

void TabControl::Choose(int i)
{
    // An invalid index, such as the -1 of a click beside the tabs, and the tab already selected
    // end here without a notification.
    if (!Valid(i) || i == m_cur)
        return;
    NMHDR hdr{};
    // m_cur still holds the old tab during TCN_SELCHANGING and the new one during TCN_SELCHANGE,
    // so a parent that asks for TCM_GETCURSEL in its handler gets the matching tab.
    if (NotifyParent(hwnd(), &hdr, TCN_SELCHANGING))
        return;
    m_cur = m_focusTab = i;
    Invalidate();
    NotifyParent(hwnd(), &hdr, TCN_SELCHANGE);
}

void TabControl::Store(Tab& tab, const TCITEM& item) const
{
    if ((item.mask & TCIF_TEXT) && item.pszText)
        tab.text = item.pszText;
    if (item.mask & TCIF_IMAGE)
        tab.image = item.iImage;
    if (item.mask & TCIF_PARAM)
        tab.data = item.lParam;
    // Bits outside dwStateMask keep their value: state 0x3 with mask 0x1 and new state 0 becomes
    // 0x2.
    if (item.mask & TCIF_STATE)
        tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

void TabControl::Paint(HDC dc)
{
    RECT rc = Client();
    FillRect(dc, &rc, ParentBrush(hwnd(), dc, WM_CTLCOLORDLG));
    bool bottom = (Style() & TCS_BOTTOM) != 0;
    int height = RowHeight();
    // The page frame takes the client area that the tab row leaves free, below the row or above it
    // with TCS_BOTTOM.
    RECT page{0, bottom ? 0 : height, rc.right, bottom ? rc.bottom - height : rc.bottom};
    if (!(Style() & TCS_BUTTONS))
        DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    for (int i = 0; i < Count(); ++i) {
        const Tab& t = m_tabs[static_cast<size_t>(i)];
        RECT r = TabRect(i);
        bool current = i == m_cur;
        if (!current && !(Style() & TCS_BUTTONS))
            (bottom ? r.bottom : r.top) += bottom ? -2 : 2; // the current tab stands out
        if (Style() & TCS_OWNERDRAWFIXED) {
            // The owner draws the whole tab and gets its data word as itemData. The loop then goes
            // on to the next tab, so face, edge, text and focus frame below are not drawn for it.
            DRAWITEMSTRUCT dis{
                ODT_TAB, 0, static_cast<UINT>(i),          ODA_DRAWENTIRE, current ? ODS_SELECTED : 0u, nullptr,
                dc,      r, static_cast<ULONG_PTR>(t.data)};
            SendDrawItem(hwnd(), &dis);
            continue;
        }
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        // The side facing the page has no edge, which joins the tab to the page. Buttons stand
        // alone and get all four.
        UINT sides = (Style() & TCS_BUTTONS) ? BF_RECT
                     : bottom                ? (BF_LEFT | BF_RIGHT | BF_BOTTOM)
                                             : (BF_LEFT | BF_RIGHT | BF_TOP);
        DrawEdge(dc, &r, (Style() & TCS_BUTTONS) && current ? EDGE_SUNKEN : EDGE_RAISED, sides);
        RECT label = r;
        label.left += 6;
        if (t.image >= 0 && m_images) {
            int cx, cy;
            ImageList_GetIconSize(m_images, &cx, &cy);
            // The image is centred on the tab's height: top 2, bottom 22 and an image height of 16
            // put it at 4.
            ImageList_Draw(m_images, t.image, dc, label.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
            label.left += cx + 4;
        }
        DrawText(dc, t.text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (current && m_focus) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    }
}

LRESULT TabControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taking the low 32 bits as signed turns an index passed as -1 into -1 again, which the range
    // checks refuse. It means something only for messages that carry an index.
    auto index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_LBUTTONDOWN: {
        int i = TabAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // With TCS_FOCUSNEVER a click still selects the tab but leaves the keyboard focus where it
        // is.
        if (i >= 0 && !(Style() & TCS_FOCUSNEVER))
            SetFocus(hwnd());
        NMHDR hdr{};
        if (i >= 0)
            NotifyParent(hwnd(), &hdr, NM_CLICK);
        Choose(i);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focus = msg == WM_SETFOCUS;
        Invalidate();
        return 0;
    // Without this answer a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        // The header must come first: the parent receives a pointer to it and reads the key from
        // the fields behind it.
        struct {
            NMHDR hdr;
            WORD wVKey;
            UINT flags;
        } key{{}, static_cast<WORD>(wParam), 0};
        NotifyParent(hwnd(), &key.hdr, TCN_KEYDOWN);
        if (wParam == VK_LEFT || wParam == VK_RIGHT)
            Choose(std::clamp(m_cur + (wParam == VK_LEFT ? -1 : 1), 0, Count() - 1));
        return 0;
    }
    case TCM_GETITEMCOUNT: return Count();
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item || index < 0)
            return -1;
        // An index beyond the end appends.
        int at = std::min(index, Count());
        Tab tab;
        Store(tab, *item);
        m_tabs.insert(m_tabs.begin() + at, tab);
        // An insertion at or before the selected tab moves that tab one place on: with tab 1
        // selected, inserting at 0 makes it 2. No notification is sent.
        if (m_cur >= at)
            ++m_cur;
        else if (m_cur < 0)
            m_cur = 0; // the first tab is chosen
        Invalidate();
        return at;
    }
    case TCM_SETITEM:
        if (!Valid(index) || !lParam)
            return FALSE;
        Store(m_tabs[static_cast<size_t>(index)], *reinterpret_cast<const TCITEM*>(lParam));
        Invalidate();
        return TRUE;
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        if (!Valid(index) || !item)
            return FALSE;
        const Tab& t = m_tabs[static_cast<size_t>(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // cchTextMax includes the closing zero, so "General" with room for 4 is returned as
            // "Gen".
            size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, t.text.data(), n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_IMAGE)
            item->iImage = t.image;
        if (item->mask & TCIF_PARAM)
            item->lParam = t.data;
        if (item->mask & TCIF_STATE)
            item->dwState = t.state & item->dwStateMask;
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (!Valid(index))
            return FALSE;
        m_tabs.erase(m_tabs.begin() + index);
        // Deleting the selected tab leaves none selected. Deleting an earlier one moves the index
        // down, from 3 to 2 when tab 1 goes. The parent is not notified.
        if (m_cur == index)
            m_cur = -1;
        else if (m_cur > index)
            --m_cur;
        Invalidate();
        return TRUE;
    case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_cur = -1;
        Invalidate();
        return TRUE;
    case TCM_GETCURSEL: return m_cur;
    case TCM_SETCURSEL: {
        int old = m_cur;
        // An invalid index changes nothing, so -1 cannot be used to clear the selection. The
        // answer -1 can also mean that no tab was selected before.
        if (!Valid(index))
            return -1;
        m_cur = m_focusTab = index;
        Invalidate();
        return old;
    }
    case TCM_GETCURFOCUS: return m_focusTab;
    // Unlike TCM_SETCURSEL this acts like a user's choice, so the parent is notified and can
    // refuse.
    case TCM_SETCURFOCUS: Choose(index); return 0;
    case TCM_GETITEMRECT:
        if (!Valid(index) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRect(index);
        return TRUE;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int i = TabAt(info->pt);
        info->flags = i >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
        return i;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // With a row height of 20 at the top, the window area (0, 0, 100, 100) becomes the display
        // area (2, 22, 98, 98). The reverse direction flips both signs and gives the first
        // rectangle back.
        int height = RowHeight();
        int sign = wParam ? -1 : 1; // display area -> window area grows it
        bool bottom = (Style() & TCS_BOTTOM) != 0;
        (bottom ? r->bottom : r->top) += sign * (bottom ? -height : height);
        InflateRect(r, -2 * sign, -2 * sign);
        return 0;
    }
    case TCM_SETITEMSIZE: {
        // The old size is answered in the same packing as the new one arrives: width in the low
        // word, height in the high word.
        LRESULT old = MAKELRESULT(static_cast<WORD>(m_fixed.cx), static_cast<WORD>(m_fixed.cy));
        m_fixed = SIZE{LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))};
        Invalidate();
        return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = m_images;
        m_images = reinterpret_cast<HIMAGELIST>(lParam);
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_images);
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterTabClass(State& s)
{
    // The redraw styles repaint the whole control on a size change, since the page frame and a
    // bottom tab row depend on the client size.
    RegisterControlClass(s, WC_TABCONTROL, ControlProc<TabControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
