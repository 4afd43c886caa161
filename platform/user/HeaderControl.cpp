// The header control's window object: items in display order, clicks,
// dragging the dividers and moving columns.
#include "platform/user/Compositor.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/Input.h"
#include "platform/user/ListView.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tev::user {

namespace {

constexpr int kGrip = 4;              // pixels either side of a divider that grab it
constexpr int kDragDistance = 4;      // pixels a pressed column moves before it is dragged
constexpr BYTE kDragImageAlpha = 160; // the dragged column's picture lets the header show through

struct Column {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM data = 0;
    int image = -1;
};

// The mask names the width alone, so SetItem leaves text, format, data, image and order as they
// are.
HDITEM WidthItem(int width)
{
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = width;
    return hd;
}

// A press on a divider sets m_tracked; a press on a column sets m_pressed, m_dragCandidate or
// both, depending on the style. OnMouseMove turns that state into a width change or a column drag,
// and OnButtonUp ends whichever is running. Items keep their index while columns move: moving a
// column changes m_order and leaves m_items alone.
class HeaderControl : public ControlBase {
public:
    explicit HeaderControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    int Height() const;
    RECT ItemRect(int i) const;
    // The item under x and whether x is on its right divider.
    int HitTest(POINT p, UINT* flags) const;
    // The display position a column dragged to x lands at.
    int DropPosition(int x) const;
    int PositionOf(int item) const
    {
        return static_cast<int>(std::find(m_order.begin(), m_order.end(), item) - m_order.begin());
    }
    void OnMouseMove(POINT p);
    void OnButtonUp(POINT p, bool released);
    // The dragged column's picture, as the header prints itself, in a
    // translucent window that follows the mouse sideways.
    void ShowDragImage(int item);
    void MoveDragImage(POINT p) const;
    void HideDragImage();
    LRESULT Notify(UINT code, int item, HDITEM* hd = nullptr) const;
    bool SetItem(int i, const HDITEM& hd, bool notify);
    void GetItem(int i, HDITEM* hd) const;
    void Paint(HDC dc) override;

    std::vector<Column> m_items;
    // Holds each index from 0 to Count() - 1 exactly once. Inserting, deleting and
    // HDM_SETORDERARRAY keep it so; ItemRect indexes m_items with its entries, and the erase calls
    // count on finding the item.
    std::vector<int> m_order; // display position -> item
    HIMAGELIST m_images = nullptr;
    // Set under HDS_BUTTONS only, drawn sunken, and -1 when no column is down.
    int m_pressed = -1;       // item clicked
    // Stays set during the drag itself, where it names the dragged column; m_dragging tells the
    // two phases apart.
    int m_dragCandidate = -1; // item pressed while columns can be dragged
    bool m_dragging = false;
    POINT m_pressPoint{};
    HWND m_dragImage = nullptr;
    int m_dragGrip = 0; // press point minus the dragged column's left edge
    int m_tracked = -1; // item whose divider is dragged
    int m_trackStart = 0;
    // The width HDN_BEGINTRACK left in its item, which the parent may have changed from the
    // column's own.
    int m_widthAtStart = 0;
};

// One line of text in the control's font and 8 pixels around it; HDM_LAYOUT reserves this much.
int HeaderControl::Height() const
{
    TextMeasure measure(Font());
    return measure.LineHeight() + 8;
}

// Adds up the widths of the columns displayed before the item. With m_order {2, 0, 1} and widths
// 50, 60, 70 for items 0, 1, 2, item 0 spans 70 to 120. An index that is not in m_order gives an
// empty rectangle.
RECT HeaderControl::ItemRect(int i) const
{
    int x = 0;
    for (int item : m_order) {
        int width = std::max(0, m_items[static_cast<size_t>(item)].width);
        if (item == i)
            return RECT{x, 0, x + width, Client().bottom};
        x += width;
    }
    return RECT{};
}

int HeaderControl::HitTest(POINT p, UINT* flags) const
{
    *flags = HHT_NOWHERE;
    // Dividers first, from the right, so a zero-width column can be pulled open.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        // With a 100 pixel column followed by one of width 0, both dividers lie at x = 100. Going
        // from the right finds the empty column first, so dragging widens that one.
        RECT r = ItemRect(*it);
        // A divider at x = 100 answers from 96 to 104, so the last column's can also be grabbed
        // slightly beyond its edge.
        if (std::abs(p.x - r.right) <= kGrip && p.y >= 0 && p.y < Client().bottom) {
            *flags = HHT_ONDIVIDER;
            return *it;
        }
    }
    for (int item : m_order) {
        RECT r = ItemRect(item);
        if (PtInRect(&r, p)) {
            *flags = HHT_ONHEADER;
            return item;
        }
    }
    return -1;
}

// The first column whose right edge lies beyond x gives the position; left of the header that is
// 0, past the last column it is the last position. With three columns of 50 pixels, dropping item
// 0 at x = 120 gives 2, and SetItem turns {0, 1, 2} into {1, 2, 0}.
int HeaderControl::DropPosition(int x) const
{
    for (size_t position = 0; position < m_order.size(); ++position)
        if (x < ItemRect(m_order[position]).right)
            return static_cast<int>(position);
    return std::max(0, Count() - 1);
}

// Divider tracking comes first, then a running column drag, then the test whether a press becomes
// a drag. With no button down all three states are unset and nothing happens.
void HeaderControl::OnMouseMove(POINT p)
{
    if (m_tracked >= 0) {
        // Reckoned from the press and not from the last move, so clamping at 0 loses nothing. A
        // width of 80 pressed at x = 100 becomes 110 at x = 130 and 0 at x = 10, and grows again
        // when the mouse returns.
        HDITEM hd = WidthItem(std::max(0, m_widthAtStart + p.x - m_trackStart));
        // A non-zero answer skips this step of the live change. Without HDS_FULLDRAG the column
        // keeps its width until the button is released.
        if (!Notify(HDN_TRACK, m_tracked, &hd) && (Style() & HDS_FULLDRAG))
            SetItem(m_tracked, hd, true);
        return;
    }
    if (m_dragging) {
        MoveDragImage(p);
        return;
    }
    // Only sideways movement counts: 3 pixels still leave a click, 4 start the drag.
    if (m_dragCandidate < 0 || std::abs(p.x - m_pressPoint.x) < kDragDistance)
        return;
    const int item = m_dragCandidate;
    if (Notify(HDN_BEGINDRAG, item)) {
        m_dragCandidate = -1; // refused: the press stays a click
        return;
    }
    m_dragging = true;
    // Cleared before ShowDragImage, which prints the header through WM_PRINTCLIENT, so the picture
    // shows the column raised rather than sunken.
    m_pressed = -1;
    Invalidate();
    ShowDragImage(item);
    MoveDragImage(p);
}

// Prints the whole header into a memory bitmap and gives the column's part of it to a layered
// popup window. If there is no window, m_dragImage stays null and the drag goes on without a
// picture.
void HeaderControl::ShowDragImage(int item)
{
    const RECT cell = ItemRect(item), client = Client();
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    // A column without an area has nothing to show, and a window of that size would be pointless.
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, picture);
    // An owner that paints the header elsewhere prints it here as it looks.
    SendMessage(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    POINT at{cell.left, cell.top};
    ClientToScreen(hwnd(), &at);
    // A popup rather than a child, so the picture is not clipped to the header. WS_EX_TRANSPARENT
    // and WS_EX_NOACTIVATE keep it from taking the mouse or the activation away from the window
    // below.
    m_dragImage = CreateWindowEx(
        WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, "Static", "", WS_POPUP,
        at.x, at.y, width, height, GetAncestor(hwnd(), GA_ROOT), nullptr, nullptr, nullptr);
    if (m_dragImage) {
        POINT source{cell.left, cell.top};
        SIZE size{width, height};
        // The last 0 leaves per-pixel alpha out of the blend, so the constant 160 of 255, about 63
        // percent, applies to the whole picture.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, kDragImageAlpha, 0};
        UpdateLayeredWindow(m_dragImage, nullptr, &at, &size, dc, &source, 0, &blend, ULW_ALPHA);
        ShowWindow(m_dragImage, SW_SHOWNOACTIVATE);
    }
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    // Pressed at x = 130 in a column starting at 100, the grip is 30, and MoveDragImage keeps the
    // picture's left edge 30 pixels left of the mouse.
    m_dragGrip = m_pressPoint.x - cell.left;
}

void HeaderControl::MoveDragImage(POINT p) const
{
    if (!m_dragImage)
        return;
    // The y of 0 pins the picture to the header's top edge whatever the mouse does vertically.
    POINT at{p.x - m_dragGrip, 0};
    ClientToScreen(hwnd(), &at);
    SetWindowPos(m_dragImage, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HeaderControl::HideDragImage()
{
    if (m_dragImage)
        DestroyWindow(m_dragImage);
    // Null again, so that a second call, from OnButtonUp or WM_DESTROY, does nothing.
    m_dragImage = nullptr;
}

// Ends a track, a drag or a click. released is true for WM_LBUTTONUP and false for
// WM_CAPTURECHANGED, where p comes from a window handle and is no mouse position.
void HeaderControl::OnButtonUp(POINT p, bool released)
{
    // The state is copied and reset before ReleaseCapture, because that call sends
    // WM_CAPTURECHANGED and comes back into this method; the inner call must find nothing left to
    // finish.
    const int tracked = m_tracked, pressed = m_pressed, dragged = m_dragging ? m_dragCandidate : -1;
    m_tracked = m_pressed = m_dragCandidate = -1;
    m_dragging = false;
    HideDragImage();
    if (released && GetCapture() == hwnd())
        ReleaseCapture();
    if (tracked >= 0) {
        HDITEM hd = WidthItem(std::max(0, m_widthAtStart + p.x - m_trackStart));
        // When the capture was lost the column keeps its present width, including what
        // HDS_FULLDRAG has already applied.
        if (!released)
            hd.cxy = m_items[static_cast<size_t>(tracked)].width;
        // The answer is not looked at, but a handler may write another width into hd, which is
        // then the one set.
        Notify(HDN_ENDTRACK, tracked, &hd);
        if (hd.cxy != m_items[static_cast<size_t>(tracked)].width)
            SetItem(tracked, hd, true);
    } else if (dragged >= 0) {
        Invalidate();
        if (!released)
            return;
        HDITEM hd{};
        hd.mask = HDI_ORDER;
        hd.iOrder = DropPosition(p.x);
        // A non-zero answer refuses the move. The handler may also change iOrder, so it is
        // compared with the present position after the notification.
        if (!Notify(HDN_ENDDRAG, dragged, &hd) && hd.iOrder != PositionOf(dragged))
            SetItem(dragged, hd, true);
    } else if (pressed >= 0) {
        Invalidate();
        UINT flags;
        // The release must hit the same item as the press. The flags are ignored, so letting go on
        // the item's own divider still clicks.
        if (released && HitTest(p, &flags) == pressed)
            Notify(HDN_ITEMCLICK, pressed);
    }
}

// hd goes out by pointer, so what a handler writes there is visible to the caller. The result is
// the parent's answer, which callers read as a refusal when it is non-zero.
LRESULT HeaderControl::Notify(UINT code, int item, HDITEM* hd) const
{
    NMHEADER nm{{}, item, 0, hd};
    return NotifyParent(hwnd(), &nm.hdr, code);
}

// Changes the fields named in the mask; i must be a valid index. With notify the parent can refuse
// beforehand, giving false, and is told afterwards. It gets a copy, while the values applied come
// from hd.
bool HeaderControl::SetItem(int i, const HDITEM& hd, bool notify)
{
    HDITEM copy = hd;
    if (notify && Notify(HDN_ITEMCHANGING, i, &copy))
        return false;
    // Taken after the notification: a handler that inserts a column can make m_items reallocate,
    // which would leave an earlier reference dangling.
    Column& c = m_items[static_cast<size_t>(i)];
    if ((hd.mask & HDI_TEXT) && hd.pszText)
        c.text = hd.pszText;
    if (hd.mask & HDI_WIDTH)
        c.width = std::max(0, hd.cxy);
    if (hd.mask & HDI_FORMAT)
        c.fmt = hd.fmt;
    if (hd.mask & HDI_LPARAM)
        c.data = hd.lParam;
    if (hd.mask & HDI_IMAGE)
        c.image = hd.iImage;
    // An order out of range is ignored. After the erase m_order has Count() - 1 entries, so the
    // largest iOrder allowed is exactly its end and inserting there appends.
    if ((hd.mask & HDI_ORDER) && hd.iOrder >= 0 && hd.iOrder < Count()) {
        m_order.erase(std::find(m_order.begin(), m_order.end(), i));
        m_order.insert(m_order.begin() + hd.iOrder, i);
    }
    Invalidate();
    if (notify)
        Notify(HDN_ITEMCHANGED, i, &copy);
    return true;
}

void HeaderControl::GetItem(int i, HDITEM* hd) const
{
    const Column& c = m_items[static_cast<size_t>(i)];
    if ((hd->mask & HDI_TEXT) && hd->pszText && hd->cchTextMax > 0) {
        // Leaves room for the final NUL: with cchTextMax 4 the text "Width" comes back as "Wid".
        size_t n = std::min(c.text.size(), static_cast<size_t>(hd->cchTextMax - 1));
        std::memcpy(hd->pszText, c.text.data(), n);
        hd->pszText[n] = 0;
    }
    if (hd->mask & HDI_WIDTH)
        hd->cxy = c.width;
    if (hd->mask & HDI_FORMAT)
        hd->fmt = c.fmt;
    if (hd->mask & HDI_LPARAM)
        hd->lParam = c.data;
    if (hd->mask & HDI_IMAGE)
        hd->iImage = c.image;
    if (hd->mask & HDI_ORDER)
        hd->iOrder = PositionOf(i);
}

void HeaderControl::Paint(HDC dc)
{
    RECT rc = Client();
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int item : m_order) {
        const Column& c = m_items[static_cast<size_t>(item)];
        RECT r = ItemRect(item);
        // The owner draws the entire cell, edge included, and finds the column's data value in
        // itemData.
        if (c.fmt & HDF_OWNERDRAW) {
            DRAWITEMSTRUCT dis{ODT_HEADER,
                               0,
                               static_cast<UINT>(item),
                               ODA_DRAWENTIRE,
                               item == m_pressed ? ODS_SELECTED : 0u,
                               nullptr,
                               dc,
                               r,
                               static_cast<ULONG_PTR>(c.data)};
            SendDrawItem(hwnd(), &dis);
            continue;
        }
        DrawEdge(dc, &r, item == m_pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // The label shrinks as the picture takes room on the left and the sort arrow on the right,
        // so the text is aligned in what remains.
        RECT label{r.left + 6, r.top, r.right - 6, r.bottom};
        if ((c.fmt & HDF_IMAGE) && m_images && c.image >= 0) {
            int cx, cy;
            ImageList_GetIconSize(m_images, &cx, &cy);
            ImageList_Draw(m_images, c.image, dc, label.left, (r.bottom - cy) / 2, ILD_TRANSPARENT);
            label.left += cx + 4;
        }
        if (c.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
            // The sign of d turns the triangle. With cy = 10, HDF_SORTUP gives d = -2, so the base
            // lies at y = 12 and the tip at 8; descending swaps them.
            int cx = label.right - 5, cy = r.bottom / 2, d = (c.fmt & HDF_SORTUP) ? -2 : 2;
            POINT tip[3] = {{cx - 4, cy - d}, {cx + 4, cy - d}, {cx, cy + d}};
            HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, tip, 3);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            label.right -= 12;
        }
        UINT align = (c.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                     : (c.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                               : DT_LEFT;
        DrawText(dc, c.text.c_str(), -1, &label, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

LRESULT HeaderControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Goes through LONG so that a caller's -1 stays negative and fails the range checks.
    auto index = static_cast<int>(static_cast<LONG>(wParam));
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_SETCURSOR: {
        // This message carries no mouse position, so the cursor is asked for it.
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(hwnd(), &at);
        UINT flags;
        HitTest(at, &flags);
        // While a divider is tracked the sizing cursor stays even when the mouse has left the
        // grip.
        if (flags == HHT_ONDIVIDER || m_tracked >= 0) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return Default(msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
        UINT flags;
        int item = HitTest(p, &flags);
        if (item < 0)
            return 0;
        if (flags == HHT_ONDIVIDER) {
            HDITEM hd = WidthItem(m_items[static_cast<size_t>(item)].width);
            // A refusal returns before SetCapture, so neither tracking nor capture begins.
            if (Notify(HDN_BEGINTRACK, item, &hd))
                return 0;
            m_tracked = item;
            m_trackStart = p.x;
            m_widthAtStart = hd.cxy;
        } else {
            if (Style() & HDS_BUTTONS)
                m_pressed = item;
            // The same press may be both a click and the start of a drag; how far the mouse moves
            // decides which.
            if (Style() & HDS_DRAGDROP) {
                m_dragCandidate = item;
                m_pressPoint = p;
            }
            Invalidate();
        }
        // Moves and the release must arrive even when the mouse leaves the header.
        SetCapture(hwnd());
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        UINT flags;
        int item = HitTest(p, &flags);
        if (item >= 0)
            Notify(flags == HHT_ONDIVIDER ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK, item);
        return 0;
    }
    case WM_MOUSEMOVE: OnMouseMove(p); return 0;
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
    // The picture is a popup belonging to the root window, so it would outlive a header destroyed
    // in mid-drag.
    case WM_DESTROY: HideDragImage(); return Default(msg, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: OnButtonUp(p, msg == WM_LBUTTONUP); return 0;
    case HDM_GETITEMCOUNT: return Count();
    case HDM_INSERTITEM: {
        auto* hd = reinterpret_cast<const HDITEM*>(lParam);
        if (!hd || index < 0)
            return -1;
        int at = std::min(index, Count());
        m_items.insert(m_items.begin() + at, Column{});
        // Items from the new index on have moved up by one. Inserting at 1 turns m_order {2, 0, 1}
        // into {3, 0, 2}, and the new item then goes to display position 1: {3, 1, 0, 2}.
        for (int& item : m_order)
            if (item >= at)
                ++item;
        m_order.insert(m_order.begin() + std::min<int>(at, static_cast<int>(m_order.size())), at);
        HDITEM copy = *hd;
        // The new column's place is settled by its index, so an iOrder in the caller's item is not
        // applied. The copy is there because the caller's item is const.
        copy.mask &= ~HDI_ORDER;
        SetItem(at, copy, false);
        return at;
    }
    case HDM_DELETEITEM:
        if (!Valid(index))
            return FALSE;
        m_items.erase(m_items.begin() + index);
        m_order.erase(std::find(m_order.begin(), m_order.end(), index));
        // Closes the gap in the numbering: deleting item 0 from {2, 0, 1} leaves {2, 1}, which
        // becomes {1, 0}.
        for (int& item : m_order)
            if (item > index)
                --item;
        Invalidate();
        return TRUE;
    case HDM_GETITEM:
        if (!Valid(index) || !lParam)
            return FALSE;
        GetItem(index, reinterpret_cast<HDITEM*>(lParam));
        return TRUE;
    case HDM_SETITEM:
        if (!Valid(index) || !lParam)
            return FALSE;
        return SetItem(index, *reinterpret_cast<const HDITEM*>(lParam), true);
    case HDM_GETITEMRECT:
        if (!Valid(index) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(index);
        return TRUE;
    // Proposes a place along the top of the area and takes its height off the area, so the caller
    // can lay out the rest below. A hidden header takes no height.
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos)
            return FALSE;
        RECT* area = layout->prc;
        int height = (GetWindowLong(hwnd(), GWL_STYLE) & WS_VISIBLE) ? Height() : 0;
        *layout->pwpos = WINDOWPOS{hwnd(), nullptr, area->left, area->top, area->right - area->left, height, 0};
        area->top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->iItem = HitTest(info->pt, &info->flags);
        return info->iItem;
    }
    // The caller keeps ownership of both lists: the former one is handed back and not destroyed.
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = m_images;
        m_images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_images);
    // A position out of range comes back unchanged.
    case HDM_ORDERTOINDEX: return Valid(index) ? m_order[static_cast<size_t>(index)] : index;
    case HDM_GETORDERARRAY:
        // wParam is the number of entries the caller's array can hold; more than needed is fine.
        if (!lParam || static_cast<int>(wParam) < Count())
            return FALSE;
        std::copy(m_order.begin(), m_order.end(), reinterpret_cast<int*>(lParam));
        return TRUE;
    case HDM_SETORDERARRAY: {
        if (!lParam || static_cast<int>(wParam) != Count())
            return FALSE;
        std::vector<int> order(reinterpret_cast<const int*>(lParam), reinterpret_cast<const int*>(lParam) + Count());
        // Sorted, a valid order reads 0, 1, 2 and so on. {0, 0, 2} does not, and is refused before
        // m_order is touched.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(static_cast<size_t>(Count()));
        std::iota(expected.begin(), expected.end(), 0);
        if (sorted != expected)
            return FALSE;
        m_order = order;
        Invalidate();
        return TRUE;
    }
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterHeaderClass(State& s)
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and the double click
    // notifications would not be sent.
    RegisterControlClass(s, WC_HEADER, ControlProc<HeaderControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
