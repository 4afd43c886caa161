/*
 * Draws a report list and its column header into one shared off-screen layer and keeps separate
 * scroll bar windows in step with the list. InitSkin must run first, since it stores the flags
 * that SetSkinDib tests and subclasses the header; SetSkinDib then builds the stretched pictures
 * and creates the layer. From then on system draw requests, vertical scrolling, the wheel, keys
 * and item changes lead to RedrawVisibleItems, which paints the rows, then the header, and then
 * fires the painted event. The last scroll positions are shared by the scroll handlers and
 * UpdateScrollBars, because scrolling works with differences between positions.
 */
#include "gui/controls/ListCtrl.h"

#include "gui/controls/ScrollBar.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_HeaderCtrl, CHeaderCtrl)
IMPLEMENT_DYNAMIC(CZQ_ListCtrl, CListCtrl)

namespace {
constexpr COLORREF kCellText = RGB(113, 125, 139);
// Width of the vertical and height of the horizontal bar as InitSkin places them, in pixels.
constexpr int kListBarThickness = 15;
constexpr int kHorizontalUnit = 10; // pixels per horizontal scroll position
// RDW_UPDATENOW makes the window paint before the call returns. The painted event relies on this,
// as it is fired right after such a redraw.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

// A skin picture of `source`'s placement stretched with its margins to a
// window's client size.
bool BuildSkinPicture(CZQ_DIB& target, CZQ_DIB* source, const RECT* placement, const RECT* margins, CWnd* window)
{
    if (!source || !placement || !margins || !window->GetSafeHwnd())
        return false;
    RECT client{};
    window->GetClientRect(&client);
    if (client.right <= 0 || client.bottom <= 0)
        return false;
    // The old picture is freed only after every test has passed, so a refused call leaves it in
    // place.
    target.Free();
    return target.CopyFromEx(*source, placement, margins, client.right, client.bottom, 1, nullptr, 1) != 0;
}
} // namespace

// ---- header -------------------------------------------------------------------------------------

CZQ_HeaderCtrl::~CZQ_HeaderCtrl()
{
    // The window is handed back to its former procedure before this object goes; otherwise later
    // messages would reach a dead object. The header window itself is not destroyed here.
    if (GetSafeHwnd())
        UnsubclassWindow();
}

bool CZQ_HeaderCtrl::SetBackgroundDib(CZQ_DIB* source, const RECT* placement, const RECT* margins)
{
    // The picture is stretched once, to the header's client size at this moment. If the header
    // changes size later, EraseIntoLayer stretches the finished picture again.
    if (!BuildSkinPicture(m_background, source, placement, margins, this))
        return false;
    m_skinned = true;
    return true;
}

bool CZQ_HeaderCtrl::SetLayer(CZQDCLayer* layer)
{
    if (!m_skinned)
        return false;
    // Only the pointer is kept, so the layer must stay alive for as long as this window paints.
    m_layer = layer;
    return true;
}

void CZQ_HeaderCtrl::SetScrollOffset(int offset)
{
    // The list passes zero or a negative value: at horizontal position 3 it is -30, and the titles
    // are drawn 30 pixels further left.
    m_scrollOffset = offset;
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CZQ_HeaderCtrl::SetTextOffset(const POINT* offset)
{
    if (offset)
        m_textOffset = *offset;
}

void CZQ_HeaderCtrl::EraseIntoLayer()
{
    // The header's client coordinates serve as layer coordinates unchanged, so the header picture
    // lies at the layer's top left corner.
    RECT client{};
    GetClientRect(&client);
    m_background.StretchDraw(m_layer->GetDC(), 0, 0, client.right, client.bottom, 0, 0, m_background.GetWidth(),
                             m_background.GetHeight(), SRCCOPY);
}

void CZQ_HeaderCtrl::PaintIntoLayer()
{
    CDC* dc = CDC::FromHandle(m_layer->GetDC());
    CFont font;
    // The font lives only for this call. The old one is selected back at the end, because GDI does
    // not delete a font that is still selected into a device context.
    font.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, GetLibraryCharSet(), 0, 0, 0, 0, "Arial");
    CFont* oldFont = dc->SelectObject(&font);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(m_textColor);
    int total = 0;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        // The control is told of 255 bytes while the zeroed buffer has 256, so the text is
        // terminated whatever its length.
        char text[256] = {};
        HDITEM item{HDI_WIDTH | HDI_TEXT | HDI_ORDER, 0, text, nullptr, 255, 0, 0, 0, 0};
        GetItem(i, &item);
        RECT r{};
        GetItemRect(i, &r);
        total += item.cxy;
        if (item.iOrder != 0)
            dc->FillSolidRect(r.left + m_scrollOffset, r.top + 3, 2, r.bottom - r.top - 3, m_textColor);
        if (i == count - 1)
            dc->FillSolidRect(r.right + m_scrollOffset, r.top + 3, 2, r.bottom - r.top - 3, m_textColor);
        // The rectangle moves only after the lines are drawn, so the text offset shifts the title
        // and leaves the lines where they are.
        OffsetRect(&r, m_scrollOffset + m_textOffset.x, m_textOffset.y);
        dc->DrawText(text, -1, &r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
    // OnHorizontalScroll reads this sum to find out whether all columns are in view. It stays 0
    // until the first paint into a layer.
    m_totalWidth = total;
}

LRESULT CZQ_HeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool layered = m_skinned && m_layer && m_layer->IsValid();
    if (message == WM_ERASEBKGND) {
        // Zero tells Windows that the background is not erased yet; painting is then left to the
        // common control.
        if (!m_skinned)
            return 0;
        if (layered)
            EraseIntoLayer();
        return 1;
    }
    // BeginPaint and EndPaint clear the update region. Without them Windows would send WM_PAINT
    // again and again.
    if (message == WM_PAINT && layered) {
        // Everything goes into the layer; the window itself is only validated.
        PAINTSTRUCT ps{};
        ::BeginPaint(GetSafeHwnd(), &ps);
        PaintIntoLayer();
        ::EndPaint(GetSafeHwnd(), &ps);
        return 0;
    }
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

// ---- listeners ----------------------------------------------------------------------------------

void CZQ_ListCtrlListenerAccu::FireListPainted(const CZQ_Sender& sender, CZQDCLayer* layer)
{
    Dispatch<CZQ_ListCtrlListener>(m_busy, ~0u, EVENT_PAINTED, EListenerRule::None, [&](CZQ_ListCtrlListener* l) {
        l->OnListPainted(sender, layer);
        return false;
    });
}

// ---- list ---------------------------------------------------------------------------------------

CZQ_ListCtrl::CZQ_ListCtrl() { m_placement.length = sizeof(m_placement); }

CZQ_ListCtrl::~CZQ_ListCtrl()
{
    // Only bars made in InitSkin are deleted. Bars handed in by the caller remain the caller's.
    if (m_ownsVertical)
        delete m_vertical;
    if (m_ownsHorizontal)
        delete m_horizontal;
    // This must come before DestroyWindow, which also destroys the header as a child window; its
    // last messages would otherwise still go through m_header.
    if (m_header.GetSafeHwnd())
        m_header.UnsubclassWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

void CZQ_ListCtrl::FirePainted() { FireListPainted(CZQ_Sender(this, static_cast<DWORD>(GetDlgCtrlID())), &m_layer); }

bool CZQ_ListCtrl::InitSkin(unsigned flags, CWnd* verticalBar, CWnd* horizontalBar)
{
    m_skinFlags = flags;
    if (flags & ZQLC_SKIN_OWNERDRAWN) {
        // The view type is a number and not a set of separate bits, so the old one has to be
        // removed first: LVS_SMALLICON (2) combined with LVS_REPORT (1) would give 3, which is
        // LVS_LIST.
        if ((GetStyle() & (LVS_REPORT | LVS_OWNERDRAWFIXED)) != (LVS_REPORT | LVS_OWNERDRAWFIXED))
            ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
        // The test of m_header keeps a second InitSkin call from subclassing the header twice.
        if (HWND header = HeaderWindow(); header && !m_header.GetSafeHwnd())
            m_header.SubclassWindow(header);
    }
    // The style is read after the change above, so an owner-drawn list counts as a report here and
    // scrolls by rows. The icon views count their vertical position in pixels.
    m_hasHeader = !(GetStyle() & LVS_NOCOLUMNHEADER);
    const DWORD view = GetStyle() & LVS_TYPEMASK;
    m_pixelScrolling = view == LVS_ICON || view == LVS_SMALLICON;
    InitializeFlatSB(GetSafeHwnd());
    FlatSB_EnableScrollBar(GetSafeHwnd(), SB_BOTH, ESB_DISABLE_BOTH);

    CWnd* parent = GetParent();
    RECT w{};
    GetWindowRect(&w);
    // The bars are children of the list's parent, so the screen rectangle is converted to the
    // parent's coordinates, both corners at once.
    if (parent)
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w), 2);
    // The bars start outside the list. A list from (10, 10) to (210, 110) gets its vertical bar at
    // x 210 to 225 and its horizontal one at y 110 to 125; UpdateScrollBars later moves the
    // vertical bar inside the list's area.
    const RECT verticalRect{w.right, w.top, w.right + kListBarThickness, w.bottom};
    const RECT horizontalRect{w.left, w.bottom, w.right, w.bottom + kListBarThickness};
    const auto make = [&](bool vertical) -> CWnd* {
        auto* bar = new CZQ_ScrollBar;
        const DWORD style = WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : 0);
        // Without a parent the bar object exists but has no window, which is why later code tests
        // GetSafeHwnd before using a bar.
        if (parent)
            bar->Create(style, vertical ? verticalRect : horizontalRect, parent,
                        static_cast<UINT>(GetFreeControlId(parent->GetSafeHwnd())));
        bar->Init(ZQSB_FLAG_USEZQCONTROLS);
        return bar;
    };
    if (!m_vertical) {
        m_vertical = make(true);
        m_ownsVertical = true;
    }
    if (!m_horizontal) {
        m_horizontal = make(false);
        m_ownsHorizontal = true;
    }
    // Replaces a bar by the caller's. A null bar changes nothing; a bar made here is deleted
    // before its pointer is overwritten, and clearing the owner flag keeps the destructor away
    // from the new one.
    const auto adopt = [&](CWnd*& slot, bool& owned, CWnd* given, const RECT& rect) {
        if (!given)
            return;
        if (owned)
            delete slot;
        slot = given;
        owned = false;
        if (given->GetSafeHwnd()) {
            given->MoveWindow(&rect, TRUE);
            given->ShowWindow(SW_SHOW);
        }
    };
    if (flags & ZQLC_SKIN_OWN_HSCROLLBAR)
        adopt(m_horizontal, m_ownsHorizontal, horizontalBar, horizontalRect);
    if (flags & ZQLC_SKIN_OWN_VSCROLLBAR)
        adopt(m_vertical, m_ownsVertical, verticalBar, verticalRect);
    // A bar from the caller may be any window, so only those that really are skinned bars are told
    // their owner.
    for (CWnd* bar : {m_vertical, m_horizontal})
        if (auto* skinned = dynamic_cast<CZQ_ScrollBar*>(bar))
            skinned->SetOwnerWindow(this);
    // This is the full area that list and vertical bar share. It is taken before the first update
    // narrows the list; measured afterwards, the list would lose one bar width with each update.
    GetWindowPlacement(&m_placement);
    UpdateScrollBars(false);
    return true;
}

void CZQ_ListCtrl::EnsureLayer()
{
    // The layer is made once, with the client size of that moment, and later calls keep it. Body
    // and header therefore share it whichever picture is set first.
    if (m_layer.IsValid())
        return;
    RECT client{};
    GetClientRect(&client);
    HDC dc = ::GetDC(GetSafeHwnd());
    m_layer.RecreateCopy(dc, &client);
    ::ReleaseDC(GetSafeHwnd(), dc);
}

bool CZQ_ListCtrl::SetSkinDib(int part, CZQ_DIB* source, const RECT* placement, const RECT* margins)
{
    if (!(m_skinFlags & ZQLC_SKIN_OWNERDRAWN) || !source || !placement || !margins)
        return false;
    if (part == 0) {
        if (!BuildSkinPicture(m_body, source, placement, margins, this))
            return false;
        m_bodySkinned = true;
        EnsureLayer();
        return true;
    }
    if (part == 1) {
        if (!m_header.SetBackgroundDib(source, placement, margins))
            return false;
        EnsureLayer();
        // The picture has to be set before the layer, because SetLayer refuses a header without
        // one.
        m_header.SetLayer(&m_layer);
        return true;
    }
    return false;
}

void CZQ_ListCtrl::SetTextOffset(const POINT* offset)
{
    if (offset)
        m_textOffset = *offset;
}

void CZQ_ListCtrl::SetHeaderTextOffset(const POINT* offset)
{
    if (m_hasHeader)
        m_header.SetTextOffset(offset);
}

void CZQ_ListCtrl::SetHeaderTextColor(COLORREF colour)
{
    if (m_hasHeader)
        m_header.SetTextColor(colour);
}

HWND CZQ_ListCtrl::HeaderWindow() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }

int CZQ_ListCtrl::HeaderHeight() const
{
    HWND header = HeaderWindow();
    // A list without a header reports 0, so callers can subtract the height without a test of
    // their own.
    if (!m_hasHeader || !header)
        return 0;
    RECT r{};
    ::GetWindowRect(header, &r);
    return r.bottom - r.top;
}

void CZQ_ListCtrl::RedrawHeaderNow()
{
    if (m_hasHeader && m_header.GetSafeHwnd())
        m_header.RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CZQ_ListCtrl::UpdateScrollBars(bool force)
{
    if (force)
        m_barsSuspended = false;
    if (m_barsSuspended || !GetSafeHwnd())
        return;
    // Moving windows and setting bar positions below can send scroll messages back. While this
    // flag is up OnVerticalScroll does not act on them as new movements.
    m_updatingBars = true;
    auto* vertical = dynamic_cast<CZQ_ScrollBar*>(m_vertical);
    auto* horizontal = dynamic_cast<CZQ_ScrollBar*>(m_horizontal);
    // The rectangle stays zero for an empty list, which makes the row height 0 below, so the list
    // counts as fitting and the vertical bar is hidden.
    RECT row{};
    const int count = GetItemCount();
    if (count > 0 && GetItemRect(0, &row, LVIR_BOUNDS)) {
        if (m_pixelScrolling && vertical)
            vertical->SetLineSteps({1, row.bottom - row.top});
        if (horizontal)
            horizontal->SetLineSteps({row.right - row.left, 1});
    }
    // Copies the list's own range and position to a bar. With an empty range bar and remembered
    // position stay as they are; otherwise the position becomes the base for the next scroll
    // difference.
    const auto copy = [&](CZQ_ScrollBar* bar, int which, int& last) {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        if (!bar || !bar->GetSafeHwnd() || !::GetScrollInfo(GetSafeHwnd(), which, &si) || si.nMax <= si.nMin)
            return;
        bar->SetScrollInfo(&si, FALSE);
        last = si.nPos;
    };
    copy(vertical, SB_VERT, m_lastVertical);
    copy(horizontal, SB_HORZ, m_lastHorizontal);
    if (vertical && horizontal)
        horizontal->ShowScrollBar(SW_HIDE);
    if (m_vertical && m_horizontal && m_vertical->GetSafeHwnd()) {
        RECT client{};
        GetClientRect(&client);
        const int rowHeight = row.bottom - row.top;
        const RECT full = m_placement.rcNormalPosition;
        // Twenty rows of 17 pixels need 340. With a client height of 300 and a header of 20 only
        // 280 are left, so the bar is shown.
        const bool fits = count * rowHeight <= client.bottom - HeaderHeight();
        RECT bar{};
        m_vertical->GetWindowRect(&bar);
        const int barWidth = bar.right - bar.left;
        const UINT how = SWP_NOZORDER | SWP_NOACTIVATE;
        if (!fits) {
            // The list gives up exactly the bar's width: out of 200 pixels with a bar of 15 it
            // keeps 185, and the bar takes the rest of the saved area.
            SetWindowPos(nullptr, full.left, full.top, full.right - full.left - barWidth, full.bottom - full.top, how);
            m_vertical->SetWindowPos(nullptr, full.right - barWidth, full.top, barWidth, full.bottom - full.top, how);
            if (vertical)
                vertical->ShowScrollBar(SW_SHOW);
            else
                m_vertical->ShowWindow(SW_SHOW);
        } else {
            SetWindowPos(nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top, how);
            if (vertical)
                vertical->ShowScrollBar(SW_HIDE);
            else
                m_vertical->ShowWindow(SW_HIDE);
        }
    }
    m_updatingBars = false;
}

void CZQ_ListCtrl::RedrawVisibleItems()
{
    const int first = GetTopIndex(), count = GetItemCount();
    // The range goes one row past the full page to reach a partly visible one: top row 5 with 10
    // per page gives rows 5 to 15, but only up to 11 if there are 12 items. An empty list gives
    // -1, so no row is drawn, yet the header is redrawn and the event is fired.
    const int last = first + GetCountPerPage() < count ? first + GetCountPerPage() : count - 1;
    RedrawItems(first, last);
}

void CZQ_ListCtrl::RedrawItems(int first, int last)
{
    // With this flag up DrawItem paints the given row. Without it DrawItem would call
    // RedrawVisibleItems, which leads back here, without end.
    m_redrawingRows = true;
    for (int row = first; row <= last; ++row) {
        // Device context and rectangle stay empty, as DrawItem takes the layer's context and asks
        // the control for each cell's rectangle.
        DRAWITEMSTRUCT record{};
        record.CtlType = ODT_LISTVIEW;
        record.itemID = static_cast<UINT>(row);
        record.itemAction = ODA_DRAWENTIRE;
        record.itemState = GetItemState(row, LVIS_FOCUSED);
        DrawItem(&record);
    }
    RedrawHeaderNow();
    FirePainted();
    m_redrawingRows = false;
}

void CZQ_ListCtrl::DrawCell(CDC* dc, const RECT& cell, const CString& text, COLORREF textColour, bool fill)
{
    // A selected cell is filled with the foreground colour. Any other cell gets back the part of
    // the body picture that lies at its own coordinates, so the picture runs on unbroken from cell
    // to cell.
    if (fill)
        dc->FillSolidRect(&cell, m_foreground);
    else
        m_body.DrawRect(dc->GetSafeHdc(), cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                        cell.left, cell.top);
    RECT placed = cell;
    OffsetRect(&placed, m_textOffset.x, m_textOffset.y);
    dc->SetTextColor(textColour);
    dc->DrawText(text, &placed, 0);
}

void CZQ_ListCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!m_redrawingRows) {
        // The system's own drawing: the whole visible page is drawn instead.
        RedrawVisibleItems();
        return;
    }
    if (!m_bodySkinned || !item)
        return;
    CDC* dc = CDC::FromHandle(m_layer.GetDC());
    const int row = static_cast<int>(item->itemID);
    if (dc && item->CtlType == ODT_LISTVIEW && row >= 0 && m_hasHeader) {
        // Without a font of its own the list uses the one in the layer's context; oldFont is then
        // null and nothing is put back at the end.
        HGDIOBJ oldFont = m_font.GetSafeHandle() ? dc->SelectObject(m_font.GetSafeHandle()) : nullptr;
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        RECT client{};
        GetClientRect(&client);
        const bool selected = IsItemSelected(row);
        const int columns = static_cast<int>(::SendMessage(HeaderWindow(), HDM_GETITEMCOUNT, 0, 0));
        const auto cellOf = [&](int r, int column) {
            // The message reads the wanted part from left and the column from top, then overwrites
            // both with the result. For column 0 it returns the whole row, so the columns must be
            // drawn in ascending order, each painting over the first one's background.
            RECT cell{LVIR_BOUNDS, column, 0, 0};
            if (r < 0 || !SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell)))
                return RECT{};
            return cell;
        };
        for (int column = 0; column < columns; ++column) {
            const RECT cell = cellOf(row, column), lit = cellOf(m_highlighted, column);
            if (cell.bottom >= client.bottom)
                continue; // a row cut by the bottom edge is left out
            const CString text = GetItemText(row, column).Left(256);
            if (!selected) {
                DrawCell(dc, cell, text, kCellText, false);
            } else if (row == m_highlighted) {
                DrawCell(dc, cell, text, m_background, true);
            } else {
                DrawCell(dc, cell, text, m_background, true);
                // The selection has moved, so the row highlighted before gets its picture
                // background back in the same pass; it may lie outside the range being drawn.
                if (m_highlighted >= 0 && !IsRectEmpty(&lit))
                    DrawCell(dc, lit, GetItemText(m_highlighted, column).Left(256), m_foreground, false);
            }
        }
        // Set only after the last column, since the loop needs the old row to restore each of its
        // cells.
        if (selected)
            m_highlighted = row;
        dc->SetBkMode(oldMode);
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    // Counts rows across calls. With 10 rows per page a redraw of 11 rows fires the event at the
    // tenth and leaves the counter at 1; RedrawItems fires once more at its end, which covers the
    // remainder.
    if (++m_drawnRows >= GetCountPerPage()) {
        if (m_hasHeader && m_header.GetSafeHwnd())
            m_header.InvalidateRect(nullptr, TRUE);
        FirePainted();
        m_drawnRows = 0;
    }
}

void CZQ_ListCtrl::OnVerticalScroll(WPARAM wParam, LPARAM lParam)
{
    const WORD code = LOWORD(static_cast<DWORD>(wParam));
    const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    // The list follows line and page requests itself; a dragged thumb moves
    // it by the difference below, so it is not moved twice.
    if (!thumb)
        CListCtrl::WindowProc(WM_VSCROLL, wParam, lParam);
    // Scroll messages during a bar update, and the first one after a key press has moved the list
    // or the selection, end here. The second flag works once and clears itself.
    if (m_skipNextVertical || m_updatingBars) {
        m_skipNextVertical = false;
        return;
    }
    // A dragged thumb brings its position in the upper 16 bits of wParam. For other requests the
    // list has already scrolled, so its new position is read back.
    const int position = thumb ? HIWORD(static_cast<DWORD>(wParam)) : ::GetScrollPos(GetSafeHwnd(), SB_VERT);
    int delta = position - m_lastVertical;
    if (delta == 0)
        return;
    // A report counts its position in rows, but LVM_SCROLL wants pixels: from position 4 to 7 with
    // rows of 17 pixels makes 51.
    if (!m_pixelScrolling) {
        RECT row{};
        GetItemRect(0, &row, LVIR_BOUNDS);
        delta *= row.bottom - row.top;
    }
    if (thumb)
        SendMessage(LVM_SCROLL, 0, delta);
    RedrawVisibleItems();
    m_lastVertical = position;
    // A dragged bar already stands at the new position, so it is set only after other requests.
    if (!thumb)
        if (auto* bar = dynamic_cast<CZQ_ScrollBar*>(m_vertical))
            bar->SetScrollPos(position, TRUE);
}

void CZQ_ListCtrl::OnHorizontalScroll(WPARAM wParam)
{
    const WORD code = LOWORD(static_cast<DWORD>(wParam));
    // The position is kept here in units of kHorizontalUnit and not asked from the list. Page
    // requests move one unit like line requests, and other codes leave it unchanged, which ends
    // the call below.
    int position = m_lastHorizontal;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        position = HIWORD(static_cast<DWORD>(wParam));
    else if (code == SB_LINELEFT || code == SB_PAGELEFT)
        position = std::max(0, m_lastHorizontal - 1);
    else if (code == SB_LINERIGHT || code == SB_PAGERIGHT)
        position = m_lastHorizontal + 1;
    if (position == m_lastHorizontal || !m_header.GetSafeHwnd())
        return;
    // From position 2 to 5 the list scrolls 30 pixels, and the header offset set below becomes
    // -50.
    const int delta = (position - m_lastHorizontal) * kHorizontalUnit;
    RECT headerClient{};
    m_header.GetClientRect(&headerClient);
    // The header widens as the columns move left: scrolling right stops once
    // it holds them all; left is always possible.
    if (delta > 0 && headerClient.right >= m_header.GetTotalWidth())
        return;
    SendMessage(LVM_SCROLL, static_cast<WPARAM>(delta), 0);
    m_lastHorizontal = position;
    RedrawWindow(nullptr, nullptr, kRedrawNow);
    // Repaints the header at once. The redraw above may still have drawn the titles at the old
    // offset, and the listeners notified next should find them in line with the columns.
    m_header.SetScrollOffset(-kHorizontalUnit * position);
    FirePainted();
}

BOOL CZQ_ListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
        case LVN_INSERTITEM:
        case LVN_DELETEITEM:
        case LVN_DELETEALLITEMS:
            // The bars come first: showing or hiding one resizes the list, and RedrawVisibleItems
            // depends on the resulting page size.
            UpdateScrollBars(false);
            RedrawVisibleItems();
            break;
        case NM_CLICK: {
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            // A click beside the items reports -1, for which there is no item to focus.
            if (click->iItem >= 0)
                SetItemState(click->iItem, LVIS_FOCUSED, LVIS_FOCUSED);
            UpdateScrollBars(false);
            RedrawVisibleItems();
            return FALSE; // the parent still hears of the click
        }
        default: break;
        }
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CZQ_ListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE: return 0; // the whole window is client area
    case WM_ERASEBKGND: {
        if (!(m_skinFlags & ZQLC_SKIN_OWNERDRAWN) || !m_bodySkinned)
            break;
        RECT client{};
        GetClientRect(&client);
        const int top = HeaderHeight();
        m_body.DrawRect(m_layer.GetDC(), 0, top, client.right, client.bottom - top, 0, 0);
        RedrawHeaderNow();
        // An empty list has no rows whose drawing would fire the event, so it is fired here to
        // bring the bare background to the listeners.
        if (GetItemCount() == 0)
            FirePainted();
        return 1;
    }
    case WM_VSCROLL: OnVerticalScroll(wParam, lParam); return 0;
    case WM_HSCROLL: OnHorizontalScroll(wParam); return 0;
    case WM_MOUSEWHEEL: {
        // The list scrolls first; only then do the bars and the redraw see the new position.
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        UpdateScrollBars(false);
        RedrawVisibleItems();
        return result;
    }
    case WM_KEYDOWN: {
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        const int position = ::GetScrollPos(GetSafeHwnd(), SB_VERT);
        const int selectedItem = GetNextItem(-1, LVNI_SELECTED);
        // Keys that move neither the view nor the selection cost no redraw.
        if (position == m_lastVertical && selectedItem == m_lastSelected)
            return result;
        m_skipNextVertical = true;
        RedrawVisibleItems();
        UpdateScrollBars(false);
        // The next scroll difference has to start from where the key press left the list.
        m_lastVertical = position;
        m_lastSelected = selectedItem;
        return result;
    }
    default: break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
