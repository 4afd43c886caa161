/*
 * Creates the tree-list window, lays out its header, scroll bars and item area, and turns window
 * messages into calls on the control's handlers. The items live in m_tree, while m_areas holds the
 * client rectangles that the child windows are placed on. Changes clear m_layoutValid, and code
 * that needs item rectangles calls MakeLayoutValid first. Areas must be settled before
 * PlaceChildren moves the header and bars onto them. Events leave through SendNotify, as a message
 * to the owner, to listeners, or both.
 */
#include "gui/composite/TreeListCtrl.h"

#include "core/ProgramVersion.h"
#include "gui/composite/TreeListHeader.h"
#include "gui/controls/Fader.h"
#include "gui/controls/ScrollBar.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// WindowProc tells the timers apart by id, so these two must differ from each other and from
// kTreeListArrowTimer.
constexpr UINT_PTR kTimerDrag = 1;
constexpr UINT_PTR kTimerSmooth = 3;
// The header height and bar size are used only while the owner has set no areas of its own.
constexpr int kDefaultHeaderHeight = 20;
constexpr int kDefaultBarSize = 16;
constexpr int kHeaderColumnWidth = 100;
constexpr int kFirstColumnWidth = 200;

// The built-in button pictures, drawn once: 0 unused, 1 collapsed, 2
// expanded, 3 ticked check box, 4 empty check box; magenta is transparent.
std::unique_ptr<CImageList> MakeBuiltinButtons()
{
    // The strip is 80 by 16 pixels, one cell for each image index. Cell 0 stays entirely in the
    // key colour, so drawing it shows nothing.
    constexpr int kSize = 16, kCount = 5;
    constexpr COLORREF kKey = RGB(255, 0, 255);
    auto list = std::make_unique<CImageList>();
    if (!list->Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, kCount, 4))
        return nullptr;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap strip;
    CDC screen;
    // The bitmap is made compatible with the screen, because one made from a fresh memory DC would
    // be monochrome. Detach takes the handle back before the CDC goes away, since a handle from
    // GetDC has to be released, not deleted.
    screen.Attach(::GetDC(nullptr));
    strip.CreateCompatibleBitmap(&screen, kSize * kCount, kSize);
    ::ReleaseDC(nullptr, screen.Detach());
    CBitmap* old = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, kSize * kCount, kSize, kKey);
    const COLORREF frame = RGB(128, 128, 128), mark = RGB(0, 0, 0);
    for (int i = 1; i < kCount; ++i) {
        const int x = i * kSize;
        // The tree buttons are 9 pixels square and the check boxes 12. For i = 1 the cell starts
        // at 16 and the box runs from 20 to 29 across and from 4 to 13 down.
        const RECT box = i <= 2 ? RECT{x + 4, 4, x + 13, 13} : RECT{x + 2, 2, x + 14, 14};
        dc.FillSolidRect(&box, RGB(255, 255, 255));
        dc.Draw3dRect(&box, frame, frame);
        if (i <= 2) {
            // The odd box size gives a true centre at x + 8, 8, so the bars, 5 pixels long, leave
            // the same gap on both sides.
            dc.FillSolidRect(x + 6, 8, 5, 1, mark); // minus
            if (i == 1)
                dc.FillSolidRect(x + 8, 6, 1, 5, mark); // plus
        } else if (i == 3) {
            // The short stroke covers columns x + 4 to x + 6 with tops at 7, 8 and 9. The long one
            // goes on at x + 7 with top 8 and ends at x + 11 with top 4, so the two join without a
            // gap.
            for (int k = 0; k < 3; ++k) // a tick: down-right then up-right
                dc.FillSolidRect(x + 4 + k, 7 + k, 1, 3, mark);
            for (int k = 0; k < 5; ++k)
                dc.FillSolidRect(x + 7 + k, 8 - k, 1, 3, mark);
        }
    }
    // The bitmap has to leave the DC before the image list reads it, because a bitmap selected
    // into one DC cannot be selected into another.
    dc.SelectObject(old);
    list->Add(&strip, kKey);
    return list;
}

std::unique_ptr<CFont> MakeDefaultFont()
{
    auto font = std::make_unique<CFont>();
    // The size is in tenths of a point, so 90 is 9 points.
    font->CreatePointFont(90, "Arial");
    return font;
}

} // namespace

// ---- creation and destruction ------------------------------------------------------------------

CZQTreeListBase* CreateZQTreeListCtrl(CWnd* parent, const RECT& rect, const char* firstPicture,
                                      const char* secondPicture, UINT id, UINT buttonBitmap, UINT dropCursor,
                                      UINT noDropCursor)
{
    // The smart pointer holds the control until its window exists, so a failed CreateEx deletes
    // the object on return.
    auto control = std::make_unique<CZQTreeListCtrl>(parent, TLS_DEFAULT, 0, 0, 0, 0xFFFFFF, firstPicture,
                                                     secondPicture, buttonBitmap, dropCursor, noDropCursor);
    // Registered once, on the first call. CS_DBLCLKS is needed for the double-click messages that
    // WindowProc handles; without it Windows sends a second button-down instead.
    static const char* const cls = CWnd::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!control->CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id))
        return nullptr;
    // From here the caller owns the control and gives it back through DestroyZQTreeListCtrl.
    return control.release();
}

CZQTreeListBase* CreateZQTreeListCtrl_ID(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateZQTreeListCtrl(parent, rect, nullptr, nullptr, id, 0, 0, 0);
}

int DestroyZQTreeListCtrl(CZQTreeListBase* control)
{
    if (!control)
        return 0;
    // The window goes first, while the object is still complete and can handle the messages sent
    // during destruction.
    control->DestroyWindow();
    delete control;
    return 1;
}

// Needs no window: it stores the colours and names and makes the font and the buttons. Header and
// bars wait for OnCreate. The tree gets this control as its host at once, before the remaining
// members are set.
CZQTreeListCtrl::CZQTreeListCtrl(CWnd* notify, DWORD style, COLORREF text, COLORREF comment, COLORREF selection,
                                 COLORREF background, const char* firstPicture, const char* secondPicture,
                                 UINT buttonBitmap, UINT dropCursor, UINT noDropCursor)
    : m_tree(this), m_notifyWindow(notify), m_style(style), m_background(background), m_text(text), m_comment(comment),
      m_selection(selection), m_font(MakeDefaultFont())
{
    (void)buttonBitmap; // the buttons are drawn, not loaded
    // The tree keeps a style word of its own, and SetStyle updates both so that they stay equal.
    m_tree.SetStyle(style);
    // A null name becomes an empty one, which ApplyFrameLayout takes to mean no picture.
    m_pictureNames[0] = firstPicture ? firstPicture : "";
    m_pictureNames[1] = secondPicture ? secondPicture : "";
    m_builtinButtons = MakeBuiltinButtons();
    // A plain pointer that owns nothing. It refers either to the built-in list or to one lent by
    // the owner through SetImageList.
    m_buttonImages = m_builtinButtons.get();
    // The drag cursors are the standard ones: a drop allowed shows the
    // move cursor, a drop refused the plain arrow.
    if (dropCursor)
        m_dropCursor = ::LoadCursor(nullptr, IDC_SIZEALL);
    if (noDropCursor)
        m_noDropCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_lastWheel = GetUserClockTime();
}

CZQTreeListCtrl::~CZQTreeListCtrl()
{
    // An editor may still be open. Unless it forgets this listener, it would call a destroyed
    // object when it closes.
    if (m_labelEditor)
        m_labelEditor->RemoveListener(this);
    // The host is cleared before the items are deleted, so the tree cannot report the deletions to
    // a control that is being taken apart.
    m_tree.SetHost(nullptr);
    m_tree.DeleteAllItems();
    if (m_clipRegion)
        ::DeleteObject(m_clipRegion);
    // The header is a child window, so it is destroyed before its parent.
    m_header.reset();
    DestroyWindow();
}

bool CZQTreeListCtrl::HasNotifyTarget() const { return m_notifyMessage > 0 && m_notifyWindow; }

// The second half of construction, run from WM_CREATE. The areas come first because the header and
// bars are created on their rectangles, and PlaceChildren comes last because it moves windows that
// must exist by then.
int CZQTreeListCtrl::OnCreate()
{
    RECT client{};
    GetClientRect(&client);
    m_areas[kItems] = client;
    // Brought into the parent's client coordinates, the ones MoveWindow expects for a child when
    // ApplyFrameLayout uses the frame.
    GetWindowRect(&m_frame);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&m_frame);
    m_appliedFrame = m_frame;
    LayoutDefaultAreas();
    UpdateHeaderWindow();
    UpdateStandardBars();
    UpdateScrollers();
    PlaceChildren();
    // Runs ten times a second for drag scrolling and hovering; the smooth-scroll timer beside it
    // fires about every 30 ms.
    SetTimer(kTimerDrag, 100, nullptr);
    SetTimer(kTimerSmooth, 30, nullptr);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_lastTick = now.QuadPart;
    return 0;
}

// Without areas set by the owner, the header runs along the top, the
// standard bars along the right and bottom edges, and the items fill the
// rest.
void CZQTreeListCtrl::LayoutDefaultAreas()
{
    // Once the owner has set an area, its rectangles count and FitOwnerAreasToBars adjusts them
    // instead.
    if (m_areasSet)
        return;
    RECT client{};
    GetClientRect(&client);
    RECT items = client;
    const bool bars = (m_style & TLS_STANDARD_SCROLLBARS) != 0;
    const bool vbar = bars && (m_style & TLS_VSCROLL) && m_vbarShown;
    const bool hbar = bars && (m_style & TLS_HSCROLL) && m_hbarShown;
    if (vbar)
        items.right -= kDefaultBarSize;
    if (hbar)
        items.bottom -= kDefaultBarSize;
    // Starts with no height, so without a header the area is empty. With header and both bars in a
    // client of 300 by 200, the header is 0,0 to 284,20, the items 0,20 to 284,184, the vertical
    // bar 284,0 to 300,184 and the horizontal bar 0,184 to 284,200. The last 16 by 16 pixels
    // belong to no area.
    m_areas[kHeader] = RECT{items.left, items.top, items.right, items.top};
    if ((m_style & TLS_HEADER) && !m_headerHidden) {
        m_areas[kHeader].bottom = items.top + kDefaultHeaderHeight;
        items.top += kDefaultHeaderHeight;
    }
    m_areas[kItems] = items;
    m_areas[kVScroll] = RECT{items.right, client.top, client.right, items.bottom};
    m_areas[kHScroll] = RECT{client.left, items.bottom, items.right, client.bottom};
}

// A hidden standard bar's place goes to the item area and to the header and
// bar beside it, as far as the bar reached.
void CZQTreeListCtrl::FitOwnerAreasToBars()
{
    if (!m_areasSet)
        return;
    // Always starts again from the owner's rectangles. Working on the adjusted ones would keep the
    // extra space after a hidden bar came back.
    for (int index : {kItems, kHeader, kVScroll, kHScroll})
        m_areas[index] = m_ownerAreas[index];
    // If the items end at 284 and the hidden bar reached 300, items, header and horizontal bar are
    // widened to 300. Taking the larger value means that an area already reaching further is not
    // cut back.
    if ((m_style & TLS_VSCROLL) && !m_vbarShown)
        for (int index : {kItems, kHeader, kHScroll})
            m_areas[index].right = std::max(m_areas[index].right, m_ownerAreas[kVScroll].right);
    if ((m_style & TLS_HSCROLL) && !m_hbarShown)
        for (int index : {kItems, kVScroll})
            m_areas[index].bottom = std::max(m_areas[index].bottom, m_ownerAreas[kHScroll].bottom);
}

// Brings the header window in line with TLS_HEADER and may be called at any time. A header made
// anew has the first column only, so columns added by InsertColumn must be added again after the
// style was off.
void CZQTreeListCtrl::UpdateHeaderWindow()
{
    if (!(m_style & TLS_HEADER)) {
        m_header.reset();
        return;
    }
    // Before the window exists there is no parent to create the header in; OnCreate calls again
    // later.
    if (m_header || !GetSafeHwnd())
        return;
    m_header = std::make_unique<CHeadCtrlEx>();
    m_header->Create(WS_CHILD | WS_VISIBLE | 0xC7, m_areas[kHeader], this, kTreeListHeaderId);
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    item.cxy = kFirstColumnWidth;
    item.pszText = const_cast<char*>("Hierarchie");
    item.fmt = HDF_STRING | HDF_CENTER;
    item.lParam = 0;
    m_header->InsertItem(0, &item);
}

// Makes both bars on first need and afterwards only shows or hides them. They survive the loss of
// the style, so their range and position are kept.
void CZQTreeListCtrl::UpdateStandardBars()
{
    if (!(m_style & TLS_STANDARD_SCROLLBARS)) {
        if (m_vbar)
            m_vbar->ShowWindow(SW_HIDE);
        if (m_hbar)
            m_hbar->ShowWindow(SW_HIDE);
        return;
    }
    if (!GetSafeHwnd())
        return;
    auto make = [this](std::unique_ptr<CZQ_ScrollBar>& bar, bool vertical) {
        if (bar)
            return;
        bar = std::make_unique<CZQ_ScrollBar>();
        const RECT& area = m_areas[vertical ? kVScroll : kHScroll];
        // The qualified name picks the Create of CScrollBar itself. The bar starts invisible
        // because WS_VISIBLE is left out, and the ShowWindow calls below decide whether it
        // appears.
        bar->CScrollBar::Create(WS_CHILD | (vertical ? SBS_VERT : SBS_HORZ), area, this,
                                vertical ? kTreeListVScrollId : kTreeListHScrollId);
        bar->SetScrollRange(0, vertical ? 100 : 1500, FALSE);
        bar->SetScrollPos(0, FALSE);
    };
    make(m_vbar, true);
    make(m_hbar, false);
    // SW_SHOWNA shows the bar without activating it, so the focus stays where it is.
    m_vbar->ShowWindow((m_style & TLS_VSCROLL) && m_vbarShown ? SW_SHOWNA : SW_HIDE);
    m_hbar->ShowWindow((m_style & TLS_HSCROLL) && m_hbarShown ? SW_SHOWNA : SW_HIDE);
}

// Puts the header and the bars on their areas, on top of the Z order. The
// header scrolls with the content.
void CZQTreeListCtrl::PlaceChildren()
{
    if (m_header) {
        const RECT& a = m_areas[kHeader];
        // The left edge moves out by the scroll offset and the width grows by the same amount, so
        // the right edge stays put: an area from 0 to 284 scrolled by 40 gives left -40 and width
        // 324.
        m_header->SetWindowPos(nullptr, a.left - m_offset.x, a.top, a.right - a.left + m_offset.x, a.bottom - a.top,
                               SWP_NOACTIVATE | (m_headerHidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
        m_header->InvalidateInParent();
    }
    auto place = [](CZQ_ScrollBar* bar, const RECT& a) {
        if (bar)
            bar->SetWindowPos(nullptr, a.left, a.top, a.right - a.left, a.bottom - a.top, SWP_NOACTIVATE);
    };
    place(m_vbar.get(), m_areas[kVScroll]);
    place(m_hbar.get(), m_areas[kHScroll]);
}

void CZQTreeListCtrl::OnSize()
{
    // ApplyFrameLayout moves the window itself and does the layout afterwards, so the WM_SIZE sent
    // from inside that move is ignored. TLN_SIZE is therefore not sent for it either.
    if (m_movingSelf)
        return;
    if (m_exStyle & TLXS_CUT_CORNER) {
        RECT client{};
        GetClientRect(&client);
        const int w = m_areas[kVScroll].right - m_areas[kVScroll].left;
        const int h = m_areas[kHScroll].bottom - m_areas[kHScroll].top;
        HRGN whole = ::CreateRectRgn(0, 0, client.right, client.bottom);
        HRGN corner = ::CreateRectRgn(client.right - w, client.bottom - h, client.right, client.bottom);
        ::CombineRgn(whole, whole, corner, RGN_DIFF);
        ::DeleteObject(corner);
        // Windows owns the region after this call, so whole must not be deleted here; corner was
        // only a helper and has been.
        SetWindowRgn(whole, TRUE);
    }
    LayoutDefaultAreas();
    PlaceChildren();
    m_layoutValid = false;
    m_barsValid = false;
    Notify(TLN_SIZE, 0);
    RefreshBackgroundLayer();
    // The region was made for the old size, so it is dropped.
    if (m_clipRegion) {
        ::DeleteObject(m_clipRegion);
        m_clipRegion = nullptr;
    }
}

// ---- events ------------------------------------------------------------------------------------

LRESULT CZQTreeListCtrl::SendNotify(CWnd* window, int message, int code, LPARAM data)
{
    LRESULT result = 0;
    // A window that has not been created yet, or is already gone, gets no message.
    if (!(m_exStyle & TLXS_NO_MESSAGES) && message > 0 && window && window->GetSafeHwnd())
        result = window->SendMessage(static_cast<UINT>(message), static_cast<WPARAM>(code), data);
    if (m_exStyle & TLXS_LISTENERS) {
        // The sender's id is the control id, or 0 while there is no window to ask. The value
        // returned by the listeners replaces the message's result.
        const CZQ_Sender sender(this, GetSafeHwnd() ? static_cast<DWORD>(GetDlgCtrlID()) : 0);
        return DispatchEvent(sender, code, data);
    }
    return result;
}

// Packs an event into the form its code calls for and sends it. A point passed in is in client
// coordinates and is converted to screen coordinates for the receiver. The record and the item
// array live on this stack frame, so a receiver must copy what it wants to keep.
LRESULT CZQTreeListCtrl::NotifyItemEvent(int code, HTLITEM item, const POINT* point, DWORD_PTR extra1, DWORD_PTR extra2,
                                         DWORD_PTR extra3)
{
    // Checked before anything is built. Item events need a message number and a window even when
    // listeners are on.
    if (!HasNotifyTarget())
        return 0;
    TLCNotifyInfo info;
    HTLITEM items[1] = {item};
    LPARAM data = 0;
    switch (code) {
    case TLN_LBUTTONDOWN:
    case TLN_RBUTTONDOWN:
    case TLN_LBUTTONUP:
    case TLN_RBUTTONUP:
    case TLN_LBUTTONDBLCLK:
    case TLN_RBUTTONDBLCLK:
    case TLN_ITEM_COLLAPSED:
    case TLN_ITEM_EXPANDED:
    case TLN_ITEMS_MOVED:
    case TLN_ITEM_MOVING: {
        // Without an item the count is 0 and the pointer null, so a receiver can loop over the
        // count without a special case.
        info.count = item ? 1 : 0;
        info.items = item ? items : nullptr;
        POINT p{-1, -1};
        if (point) {
            p = *point;
        } else if (IsRealItem(item)) {
            MakeLayoutValid();
            p = POINT{item->rect.left, item->rect.top};
        }
        if (GetSafeHwnd())
            ClientToScreen(&p);
        info.point = p;
        info.extra1 = extra1;
        info.extra2 = extra2;
        data = reinterpret_cast<LPARAM>(&info);
        break;
    }
    // Passes the member snapshot, not a local record; ContentChanged must have rebuilt it first.
    case TLN_CONTENT_CHANGED: data = reinterpret_cast<LPARAM>(&m_snapshot); break;
    case TLN_DELETE_REQUEST:
    case TLN_CHECK_CHANGED: data = reinterpret_cast<LPARAM>(item); break;
    case TLN_FOCUS_CHANGED: data = static_cast<LPARAM>(extra2); break;
    // Uses the two extra fields in its own way: the item is in extra1 and the pointer to the new
    // text in extra2, while the item list stays unused.
    case TLN_LABEL_EDITED:
        info.extra2 = extra2;
        info.extra1 = reinterpret_cast<DWORD_PTR>(item);
        data = reinterpret_cast<LPARAM>(&info);
        break;
    default: break;
    }
    // Stored before the send, so it is already in place while the receiver runs.
    m_notifyData.value = extra3;
    return Notify(code, data);
}

int CZQTreeListCtrl::SetNotifyTarget(int message, CWnd* window)
{
    m_notifyMessage = message;
    if (window)
        m_notifyWindow = window;
    return 1;
}

void CZQTreeListCtrl::ItemEvent(int event, HTLITEM item) { NotifyItemEvent(event, item, nullptr, 0, 0, 0); }

// The snapshot is refreshed before the event goes out, because the event carries a pointer to it.
void CZQTreeListCtrl::ContentChanged()
{
    RebuildSnapshot();
    NotifyItemEvent(TLN_CONTENT_CHANGED, nullptr, nullptr, 0, 0, 0);
}

// Lists the selected items and notes whether at least one of them is movable. The entries are bare
// item handles, valid only while those items exist.
void CZQTreeListCtrl::RebuildSnapshot()
{
    m_snapshotItems.clear();
    bool movable = false;
    for (HTLITEM item = m_tree.FindFirstWithBits(m_tree.Root(), TLIS_SELECTED, false, true); item;
         item = m_tree.GetNextSelectedItem(item)) {
        m_snapshotItems.push_back(item);
        movable = movable || (item->state & TLIS_MOVABLE);
    }
    m_snapshot.count = static_cast<int>(m_snapshotItems.size());
    // Taken again on each rebuild, since the vector may have moved its storage while growing. A
    // selection that is empty gives a null pointer with count 0.
    m_snapshot.items = m_snapshotItems.empty() ? nullptr : m_snapshotItems.data();
    m_snapshot.movable = movable ? 1 : 0;
}

// ---- item fields -------------------------------------------------------------------------------

CString CZQTreeListCtrl::GetItemText(HTLITEM item) { return CString(m_tree.GetItemText(item).c_str()); }

int CZQTreeListCtrl::GetItem(TLCItemInfo* info)
{
    if (!info || !(info->mask & TLIF_HANDLE) || !IsRealItem(info->item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    HTLITEM item = info->item;
    if (info->mask & TLIF_CHILDREN)
        info->children = item->children.count > 0 ? 1 : 0;
    if (info->mask & TLIF_IMAGE)
        info->image = item->image;
    if (info->mask & TLIF_SELECTED_IMAGE)
        info->selectedImage = item->selectedImage;
    if (info->mask & TLIF_DATA)
        info->data = item->data;
    if (info->mask & TLIF_STATE)
        info->state = item->state;
    // Hands out the pointer, so no buffer of the caller is written.
    if (info->mask & TLIF_TEXT)
        info->text = item->text;
    return 1;
}

int CZQTreeListCtrl::SetItem(const TLCItemInfo* info)
{
    if (!info || !(info->mask & TLIF_HANDLE) || !IsRealItem(info->item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    HTLITEM item = info->item;
    // The image indexes are written straight into the item, while data, state and text go through
    // the tree's own setters.
    if (info->mask & TLIF_IMAGE)
        item->image = info->image;
    if (info->mask & TLIF_SELECTED_IMAGE)
        item->selectedImage = info->selectedImage;
    if (info->mask & TLIF_DATA)
        m_tree.SetItemData(item, info->data);
    if (info->mask & TLIF_STATE)
        m_tree.SetItemState(item, info->state);
    if ((info->mask & TLIF_TEXT) && info->text)
        m_tree.SetItemText(item, info->text);
    return 1;
}

int CZQTreeListCtrl::GetItemImage(HTLITEM item, int* image, int* selectedImage)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    if (image)
        *image = item->image;
    if (selectedImage)
        *selectedImage = item->selectedImage;
    return 1;
}

// Writes both indexes at once and does not redraw. To change one, read the pair with GetItemImage
// and pass the other back unchanged.
int CZQTreeListCtrl::SetItemImage(HTLITEM item, int image, int selectedImage)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    item->image = image;
    item->selectedImage = selectedImage;
    return 1;
}

void CZQTreeListCtrl::SetItemCustomText(HTLITEM item, int, int on)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return;
    }
    item->state = on ? (item->state | TLIS_CUSTOM_TEXT) : (item->state & ~TLIS_CUSTOM_TEXT);
    RedrawItem(item);
}

bool CZQTreeListCtrl::SetItemMargins(HTLITEM item, const RECT* margins)
{
    if (!IsRealItem(item) || !margins)
        return false;
    const RECT& r = item->rect;
    // Margins may meet but not cross. For an item 100 wide, left 60 with right 40 is accepted and
    // leaves nothing between them, while 60 with 41 is refused.
    if (margins->left < 0 || margins->top < 0 || margins->right < 0 || margins->bottom < 0 ||
        margins->left + margins->right > r.right - r.left || margins->top + margins->bottom > r.bottom - r.top)
        return false;
    item->margins = *margins;
    return true;
}

int CZQTreeListCtrl::SetItemClip(HTLITEM item, const RECT* rect)
{
    if (!IsRealItem(item) || !rect) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    MakeLayoutValid();
    // Both rectangles must be in client coordinates before they are intersected, so the item's
    // stored one is converted first.
    const RECT r = ClientRectOf(item->rect);
    RECT cut{};
    IntersectRect(&cut, &r, rect);
    // With no overlap IntersectRect leaves zeros, which would give margins that depend on where
    // the item lies. An empty rectangle at the item's corner gives 0, 0, full width and full
    // height instead, so nothing of the item remains.
    if (IsRectEmpty(&cut))
        cut = RECT{r.left, r.top, r.left, r.top};
    // For an item from 10,40 to 110,60 and a clip from 30,40 to 90,60 the margins are left 20, top
    // 0, right 20, bottom 0.
    item->margins = RECT{cut.left - r.left, cut.top - r.top, r.right - cut.right, r.bottom - cut.bottom};
    return 1;
}

bool CZQTreeListCtrl::GetItemBounds(HTLITEM item, RECT* rect)
{
    if (!IsRealItem(item) || !rect) {
        m_tree.Errors().Push(E_POINTER);
        return false;
    }
    MakeLayoutValid();
    *rect = item->rect;
    return true;
}

int CZQTreeListCtrl::GetItemRect(HTLITEM item, RECT* rect, int)
{
    if (!IsRealItem(item) || !rect) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    MakeLayoutValid();
    *rect = item->rect;
    // Item rectangles are kept in content coordinates. One with top 500 in a list scrolled down by
    // 480 is reported at 20.
    OffsetRect(rect, -m_offset.x, -m_offset.y);
    return 1;
}

// ---- look --------------------------------------------------------------------------------------

COLORREF CZQTreeListCtrl::ReplaceColour(COLORREF& slot, COLORREF colour)
{
    // The slot is a reference to a member, so its old value has to be read before the assignment.
    const COLORREF old = slot;
    slot = colour;
    Redraw();
    return old;
}

COLORREF CZQTreeListCtrl::SetBkColor(COLORREF colour)
{
    // The cached background is dropped here, as it may hold the old colour.
    RefreshBackgroundLayer();
    return ReplaceColour(m_background, colour);
}

void CZQTreeListCtrl::SetHeaderTextColor(COLORREF colour)
{
    if (m_header)
        m_header->SetTextColor(colour);
}

int CZQTreeListCtrl::SetFont(CFont* font)
{
    if (!font) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    // Deletes the previous font, so no pointer to it may be in use after this call.
    m_font.reset(font);
    m_layoutValid = false;
    Redraw();
    return 1;
}

int CZQTreeListCtrl::SetFontIndirect(const LOGFONT* font)
{
    auto made = std::make_unique<CFont>();
    // A null description and a failed creation both end here with E_OUTOFMEMORY, and the current
    // font stays.
    if (!font || !made->CreateFontIndirect(font)) {
        m_tree.Errors().Push(E_OUTOFMEMORY);
        return 0;
    }
    // SetFont becomes the owner, hence the release.
    return SetFont(made.release());
}

UINT CZQTreeListCtrl::SetTextFormat(UINT format)
{
    const UINT old = m_textFormat;
    m_textFormat = format;
    Redraw();
    return old;
}

// The header and bars are created, shown or hidden first, then the areas are laid out and the
// windows placed on them. Passing the same style again repeats the first part but skips the layout
// and the redraw.
void CZQTreeListCtrl::SetStyle(DWORD style)
{
    const bool changed = style != m_style;
    m_style = style;
    m_tree.SetStyle(style);
    UpdateHeaderWindow();
    UpdateStandardBars();
    UpdateScrollers();
    if (changed && GetSafeHwnd()) {
        LayoutDefaultAreas();
        PlaceChildren();
        m_layoutValid = false;
        m_barsValid = false;
        Redraw();
    }
}

DWORD CZQTreeListCtrl::SetExStyle(DWORD exStyle)
{
    const DWORD old = m_exStyle;
    m_exStyle = exStyle;
    if (old != exStyle)
        Redraw();
    return old;
}

int CZQTreeListCtrl::SetLook(const TLCLook* look)
{
    // The size is compared before any other field is read, so a record of another layout is
    // refused untouched.
    if (!look || look->size != kTLCLookSize)
        return 0;
    if (m_header) {
        // The one line colour of the record serves for both colours the header takes.
        if (look->mask & TLLK_HEADER_LINE)
            m_header->SetLineColors(look->headerLine, look->headerLine);
        if (look->mask & TLLK_HEADER_TEXT)
            m_header->SetTextColor(look->headerText);
        if (look->mask & TLLK_HEADER_SHADOW) {
            m_header->SetShadow(look->headerShadow != 0);
            m_header->SetShadowColor(look->headerShadowColor);
        }
        if (look->mask & TLLK_HEADER_VALUE)
            m_header->SetKeptValue(look->headerValue);
        if (look->mask & TLLK_HEADER_FONT) {
            auto font = std::make_unique<CFont>();
            // The header takes over the font only if it could be created; otherwise the unique_ptr
            // deletes it and the header keeps its own.
            if (font->CreateFontIndirect(&look->headerFont))
                m_header->SetFont(font.release());
        }
    }
    if (look->mask & TLLK_LINE)
        m_line = look->line;
    if (look->mask & TLLK_DROP_MARKER)
        m_dropMarker = look->dropMarker;
    Redraw();
    return 1;
}

int CZQTreeListCtrl::GetLook(TLCLook* look)
{
    if (!look || look->size != kTLCLookSize)
        return 0;
    if (m_header && m_header->GetSafeHwnd()) {
        if (look->mask & TLLK_HEADER_LINE)
            look->headerLine = m_header->GetLineColor();
        if (look->mask & TLLK_HEADER_TEXT)
            look->headerText = m_header->GetTextColor();
        if (look->mask & TLLK_HEADER_SHADOW) {
            look->headerShadow = m_header->GetShadow() ? 1 : 0;
            look->headerShadowColor = m_header->GetShadowColor();
        }
        if (look->mask & TLLK_HEADER_VALUE)
            look->headerValue = m_header->GetKeptValue();
    }
    if (look->mask & TLLK_LINE)
        look->line = m_line;
    if (look->mask & TLLK_DROP_MARKER)
        look->dropMarker = m_dropMarker;
    if (look->mask & TLLK_SCROLLER_RENDER) {
        // No skinned scrollers: the neutral renderer setting.
        look->scrollerRender[0] = 0x6464FF;
        look->scrollerRender[1] = 0;
        look->scrollerRender[2] = 0;
    }
    return 1;
}

int CZQTreeListCtrl::GetInfo(TLCModuleInfo* info)
{
    if (!info || info->size != kTLCModuleInfoSize)
        return 0;
    *info = TLCModuleInfo{};
    info->version = 2;
    const std::string path = GetProgramFilePath();
    // Cuts a path longer than 259 characters and still ends it with a zero.
    std::snprintf(info->path, sizeof(info->path), "%s", path.c_str());
    return 1;
}

CImageList* CZQTreeListCtrl::GetImageList(int type)
{
    switch (type) {
    case TLIL_NORMAL: return m_normalImages;
    case TLIL_SELECTED: return m_selectedImages;
    // Reports the built-in list as null, so a caller never gets hold of a list that the control
    // owns and cannot take it for one of its own.
    case TLIL_BUTTONS: return m_buttonImages == m_builtinButtons.get() ? nullptr : m_buttonImages;
    default: m_tree.Errors().Push(E_INVALIDARG); return nullptr;
    }
}

CImageList* CZQTreeListCtrl::SetImageList(CImageList* list, int type)
{
    CImageList* old = GetImageList(type);
    switch (type) {
    case TLIL_NORMAL: m_normalImages = list; break;
    case TLIL_SELECTED: m_selectedImages = list; break;
    // The count is checked because button images are picked by index up to 4. With null or fewer
    // than five images the built-in list is used.
    case TLIL_BUTTONS: m_buttonImages = list && list->GetImageCount() >= 5 ? list : m_builtinButtons.get(); break;
    default: return nullptr;
    }
    m_layoutValid = false;
    Redraw();
    return old;
}

// ---- header ------------------------------------------------------------------------------------

int CZQTreeListCtrl::InsertColumn(int position, int key)
{
    if (!m_header)
        return 0;
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    item.cxy = kHeaderColumnWidth;
    item.pszText = const_cast<char*>("");
    item.fmt = HDF_STRING | HDF_CENTER;
    // The caller's key travels in the column's lParam and stays with the column when columns are
    // dragged into another order. The first column carries key 0.
    item.lParam = key;
    m_header->InsertItem(position, &item);
    m_layoutValid = false;
    Redraw();
    return 1;
}

int CZQTreeListCtrl::GetColumnsWidth(int count)
{
    // Starting from the header area's left edge makes the result the x position where the counted
    // columns end, before scrolling.
    int width = m_areas[kHeader].left;
    if (!m_header)
        return width;
    const int columns = m_header->GetItemCount();
    // At least one element, so the array handed to the header is never empty, even without
    // columns.
    std::vector<int> order(static_cast<size_t>(std::max(columns, 1)));
    m_header->GetOrderArray(order.data(), columns);
    // A count beyond the number of columns is cut down. With a left edge of 0 and columns of 200,
    // 100 and 100 on screen, a count of 2 gives 300 and a count of 9 gives 400.
    for (int i = 0; i < std::min(count, columns); ++i) {
        RECT r{};
        m_header->GetItemRect(order[static_cast<size_t>(i)], &r);
        width += r.right - r.left;
    }
    return width;
}

CHeaderCtrl* CZQTreeListCtrl::GetHeaderCtrl() { return m_header && m_header->GetSafeHwnd() ? m_header.get() : nullptr; }

int CZQTreeListCtrl::HideHeader(int hide)
{
    const int old = m_headerHidden ? 1 : 0;
    // Only the flag changes. The header window stays alive and PlaceChildren hides it, while the
    // default layout gives its height to the items.
    m_headerHidden = hide != 0;
    LayoutDefaultAreas();
    PlaceChildren();
    m_layoutValid = false;
    Redraw();
    return old;
}

// ---- scroll bars and areas ---------------------------------------------------------------------

CScrollBar* CZQTreeListCtrl::GetScrollBar(int vertical)
{
    if (vertical == 0)
        return m_hbar.get();
    if (vertical == 1)
        return m_vbar.get();
    return nullptr;
}

DWORD CZQTreeListCtrl::SetScrollerOptions(int horizontal, int second, DWORD add, DWORD remove)
{
    // Any nonzero argument selects the second entry, so the table index cannot leave the range 0
    // to 1.
    DWORD& word = m_scrollerOptions[horizontal ? 1 : 0][second ? 1 : 0];
    const DWORD old = word;
    word = (word | add) & ~remove;
    return old;
}

DWORD CZQTreeListCtrl::GetScrollerOptions(int horizontal, int second)
{
    return m_scrollerOptions[horizontal ? 1 : 0][second ? 1 : 0];
}

// Maps the public codes to indexes of m_areas. TLA_FRAME and TLA_HIDE_EXTRA are not stored there
// and give -1 like an unknown code.
int CZQTreeListCtrl::AreaIndexOf(int code)
{
    switch (code) {
    case TLA_ITEMS: return kItems;
    case TLA_HEADER: return kHeader;
    case TLA_VSCROLL: return kVScroll;
    case TLA_HSCROLL: return kHScroll;
    case TLA_UP_ARROW: return kUp;
    case TLA_DOWN_ARROW: return kDown;
    case TLA_LEFT_ARROW: return kLeft;
    case TLA_RIGHT_ARROW: return kRight;
    case TLA_CLIP: return kClip;
    case TLA_HIDE_MARGINS: return kHideMargins;
    default: return -1;
    }
}

void CZQTreeListCtrl::SetArea(int code, const RECT* rect)
{
    if (!rect) {
        m_tree.Errors().Push(E_POINTER);
        return;
    }
    const int plain = code & ~TLA_APPLY;
    if (plain == TLA_FRAME) {
        m_frame = *rect;
    } else if (const int index = AreaIndexOf(plain); index >= 0) {
        RECT r = *rect;
        // With the frame's left edge at 50, a rectangle starting at 60 is stored as 10. The frame
        // set at this moment is the one that counts; moving it later does not shift areas already
        // stored.
        if (index != kHideMargins)
            OffsetRect(&r, -m_frame.left, -m_frame.top);
        // The owner's copy stays as given, while the working copy may be widened by
        // FitOwnerAreasToBars on the next line.
        m_areas[index] = m_ownerAreas[index] = r;
        m_areasSet = true;
        FitOwnerAreasToBars();
        if (index == kClip && m_clipRegion) {
            ::DeleteObject(m_clipRegion);
            m_clipRegion = nullptr;
        }
    }
    // Until this bit arrives the new frame is only remembered and the window stays where it is.
    // The second test keeps an owner that answers the move with another SetArea from starting a
    // move inside the move.
    if ((code & TLA_APPLY) && !m_movingSelf) {
        m_appliedFrame = m_frame;
        ApplyFrameLayout();
    }
}

bool CZQTreeListCtrl::GetArea(int code, RECT* rect)
{
    if (!rect) {
        m_tree.Errors().Push(E_POINTER);
        return false;
    }
    const int plain = code & ~TLA_APPLY;
    if (plain == TLA_FRAME) {
        *rect = m_frame;
        return true;
    }
    if (plain == TLA_HIDE_EXTRA) {
        *rect = RECT{0, 0, 0, 0};
        return true;
    }
    const int index = AreaIndexOf(plain);
    if (index < 0)
        return false;
    *rect = m_areas[index];
    return true;
}

// Turns a column's index into its place on screen, counted from 0. Gives -1 for a negative index,
// a missing header or a failed query, and callers that compare with <= 1 thereby treat an unknown
// column as a fixed one.
int CZQTreeListCtrl::HeaderPosition(int item) const
{
    HDITEM info{};
    info.mask = HDI_ORDER;
    if (item < 0 || !m_header || !m_header->GetItem(item, &info))
        return -1;
    return info.iOrder;
}

void CZQTreeListCtrl::ApplyFrameLayout()
{
    m_layoutValid = false;
    if (GetSafeHwnd()) {
        // MoveWindow sends WM_SIZE before it returns; the flag makes OnSize leave the layout to
        // the steps below.
        m_movingSelf = true;
        MoveWindow(&m_appliedFrame, TRUE);
        m_movingSelf = false;
        if (m_exStyle & TLXS_HIDE_SCROLLBARS)
            ResizeSelf(HiddenBarGrowth());
    }
    for (int i = 0; i < 2; ++i) {
        if (m_pictureNames[i].IsEmpty())
            continue;
        // The named file is read again on each pass. If it cannot be loaded, a picture of the
        // frame's size is created in its place, so the slot is never left without an object.
        m_pictures[i] = std::make_unique<CZQ_DIB>();
        if (!m_pictures[i]->LoadBMP(m_pictureNames[i]))
            m_pictures[i]->Create(m_appliedFrame.right - m_appliedFrame.left,
                                  m_appliedFrame.bottom - m_appliedFrame.top, 24, 0);
    }
    UpdateStandardBars();
    UpdateScrollers();
    PlaceChildren();
    RefreshBackgroundLayer();
    Redraw();
}

int CZQTreeListCtrl::SetBackgroundPicture(const BITMAPINFOHEADER* header, const void* bits, int which)
{
    if (!header || !bits || which < 0 || which > 1)
        return 0;
    auto picture = std::make_unique<CZQ_DIB>();
    // On failure the function leaves before the frame or the old picture has been touched.
    if (!picture->CreateFromPackedDIB(reinterpret_cast<BITMAPINFO*>(const_cast<BITMAPINFOHEADER*>(header)),
                                      static_cast<BYTE*>(const_cast<void*>(bits))))
        return 0;
    m_frame.right = m_frame.left + picture->GetWidth();
    m_frame.bottom = m_frame.top + picture->GetHeight();
    m_pictures[which] = std::move(picture);
    m_appliedFrame = m_frame;
    const CString names[2] = {m_pictureNames[0], m_pictureNames[1]};
    // ApplyFrameLayout loads a file for each name that is not empty, which would replace the
    // picture just stored. The names are therefore blank during the call and put back after it.
    m_pictureNames[0] = m_pictureNames[1] = ""; // the pictures handed in win over the named files
    ApplyFrameLayout();
    m_pictureNames[0] = names[0];
    m_pictureNames[1] = names[1];
    return 1;
}

void CZQTreeListCtrl::SetCornerRadius(SIZE radius)
{
    m_cornerRadius = radius;
    if (m_clipRegion) {
        ::DeleteObject(m_clipRegion);
        m_clipRegion = nullptr;
    }
}

void CZQTreeListCtrl::CalcWindowRectForItemArea(RECT* rect)
{
    if (!rect)
        return;
    const RECT& items = m_areas[kItems];
    const int frameW = m_frame.right - m_frame.left, frameH = m_frame.bottom - m_frame.top;
    // Everything in the frame that is not item area. A frame of 300 by 200 with items of 284 by
    // 164 gives 16 and 36, so a wanted item area of 400 by 300 needs a window of 416 by 336.
    const int extraW = frameW - (items.right - items.left), extraH = frameH - (items.bottom - items.top);
    const int w = rect->right - rect->left + extraW, h = rect->bottom - rect->top + extraH;
    *rect = RECT{m_frame.left, m_frame.top, m_frame.left + w, m_frame.top + h};
}

void CZQTreeListCtrl::RefreshBackgroundLayer() { m_backgroundLayer.reset(); }

int CZQTreeListCtrl::GetPressedArea(int* pressed, RECT* rect)
{
    if (pressed)
        *pressed = m_arrowPressed ? 1 : 0;
    if (rect) {
        // The last branch also catches TLPA_NONE; the line that fills the rectangle then returns
        // an empty one instead of the right arrow's.
        const int index = m_hotArea == TLPA_UP     ? kUp
                          : m_hotArea == TLPA_DOWN ? kDown
                          : m_hotArea == TLPA_LEFT ? kLeft
                                                   : kRight;
        *rect = m_hotArea == TLPA_NONE ? RECT{} : m_areas[index];
    }
    return m_hotArea;
}

BOOL CZQTreeListCtrl::ForwardPreTranslateMessage(MSG* msg)
{
    CWinThread* thread = AfxGetApp();
    return thread && msg ? thread->PreTranslateMessage(msg) : FALSE;
}

// ---- label editing -----------------------------------------------------------------------------

CZQ_LabelDlg* CZQTreeListCtrl::EditLabel(HTLITEM item, const char* text, const RECT* rect)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return nullptr;
    }
    // Scrolling comes before the rectangle is computed, or the editor would open where the item
    // stood earlier.
    EnsureVisible(item);
    RECT r{};
    if (rect) {
        r = *rect;
    } else {
        MakeLayoutValid();
        r = ClientRectOf(item->rect);
        // An editor placed on the item is at most 150 pixels wide; a rectangle given by the caller
        // is used as it is.
        r.right = std::min<LONG>(r.right, r.left + 150);
    }
    auto* editor = new CZQ_LabelDlg(); // deletes itself when it closes
    editor->AddListener(this, 0);
    // An editor that never opened will not delete itself, so this path detaches the listener and
    // deletes it.
    if (!editor->Create(item, text ? text : item->text, r, this, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT)) {
        editor->RemoveListener(this);
        delete editor;
        return nullptr;
    }
    m_labelEditor = editor;
    return editor;
}

void CZQTreeListCtrl::zqldLabelDlgClosed(const CZQ_Sender& sender)
{
    auto* editor = static_cast<CZQ_LabelDlg*>(sender.m_pSender);
    if (!editor)
        return;
    // Forgets the editor before anything else, since it deletes itself after closing. The
    // comparison protects the pointer to a newer editor when an older one closes.
    if (editor == m_labelEditor)
        m_labelEditor = nullptr;
    if (editor->GetState() & ZQLD_STATE_CANCELLED)
        return;
    // A local copy that keeps the text alive during the event. The receiver gets a bare pointer
    // into it and must copy the text.
    const CString text = editor->GetText();
    NotifyItemEvent(TLN_LABEL_EDITED, static_cast<HTLITEM>(editor->GetTarget()), nullptr, 0,
                    reinterpret_cast<DWORD_PTR>(static_cast<const char*>(text)), 0);
}

// ---- window procedure --------------------------------------------------------------------------

LRESULT CZQTreeListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The signed macros matter: while the mouse is captured, coordinates left of or above the
    // window are negative. For messages that carry no position this value is meaningless and is
    // not used.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, and OnCreate runs only if it did not refuse the window.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        return result == -1 ? -1 : OnCreate();
    }
    // Asks for all keys, because in a dialog the arrows, Tab and Enter would otherwise be used for
    // moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    // Claims that the background is erased, so Windows does not fill it before the control paints.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    case WM_PAINT: {
        // The owner brings the items up to date before the update region is
        // taken: whatever that changes is drawn in this paint.
        Notify(TLN_PAINT_BEGIN, 0);
        HRGN update = ::CreateRectRgn(0, 0, 0, 0);
        // Has to be read before the CPaintDC is built, because BeginPaint empties the update
        // region. A simple region equals its bounding rectangle, so Paint gets the region only
        // when it consists of several parts.
        const bool region = ::GetUpdateRgn(GetSafeHwnd(), update, FALSE) == COMPLEXREGION;
        CPaintDC dc(this);
        Paint(&dc, dc.m_ps.rcPaint, region ? update : nullptr);
        ::DeleteObject(update);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kTimerSmooth)
            OnTimerSmooth();
        else if (wParam == kTimerDrag) {
            OnDragAutoScroll();
            HoverTick();
        } else if (wParam == kTreeListArrowTimer)
            StepArrow(0);
        return 0;
    // The first argument of OnMouse names the event by one bit: 1 move, 2 leave, 4, 8 and 16 left
    // button down, up and double, 32, 64 and 128 the same for the right button, 256 the wheel.
    case WM_MOUSEMOVE: OnMouse(1, flags, point, 0); return 0;
    case WM_MOUSELEAVE: {
        // Windows ends leave tracking once it has sent this message, so the flag is cleared to let
        // it be requested again.
        m_trackingLeave = false;
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        // This message carries neither position nor key flags, so the cursor is asked for and the
        // last flags seen are used.
        OnMouse(2, m_lastKeyFlags, cursor, 0);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetCapture();
        SetFocus();
        // Taking the focus sends TLN_FOCUS_CHANGED, and the owner may move the focus elsewhere in
        // reply. The click counts only if the control has really kept it.
        if (::GetFocus() == GetSafeHwnd())
            OnMouse(4, flags, point, 0);
        return 0;
    case WM_LBUTTONUP:
        // Releases only its own capture, and does so before the handler, which is then free to
        // take another.
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        OnMouse(8, flags, point, 0);
        return 0;
    case WM_LBUTTONDBLCLK: OnMouse(16, flags, point, 0); return 0;
    case WM_RBUTTONDOWN:
        SetFocus();
        OnMouse(32, flags, point, 0);
        return 0;
    case WM_RBUTTONUP: OnMouse(64, flags, point, 0); return 0;
    case WM_RBUTTONDBLCLK: OnMouse(128, flags, point, 0); return 0;
    case WM_MOUSEWHEEL: {
        // Unlike the other mouse messages, a wheel message gives its position in screen
        // coordinates.
        POINT client = point;
        ScreenToClient(&client);
        OnMouse(256, GET_KEYSTATE_WPARAM(wParam), client, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    }
    case 0x4E0: // a wheel turn forwarded by the owner
        // With the focus here the control gets WM_MOUSEWHEEL itself, and handling the forwarded
        // turn too would scroll twice. The whole of wParam is the signed distance here, without
        // key flags.
        if (::GetFocus() != GetSafeHwnd()) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            OnMouse(256, 0, cursor, static_cast<int>(static_cast<INT_PTR>(wParam)));
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The key event goes out before the control acts on the key itself.
        SendKeyEvent(message, wParam, lParam);
        if (message == WM_KEYDOWN)
            OnKeyDown(flags);
        // Keys pressed with Alt must reach the default handling, or the menu and the system
        // shortcuts would stop working.
        return message == WM_KEYDOWN ? 0 : CWnd::WindowProc(message, wParam, lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP: SendKeyEvent(message, wParam, lParam); return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETFOCUS:
    // Sent straight through Notify with 1 for gained and 0 for lost.
    case WM_KILLFOCUS: Notify(TLN_FOCUS_CHANGED, message == WM_SETFOCUS ? 1 : 0); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: OnScrollMessage(message == WM_HSCROLL, LOWORD(wParam)); return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Only the control's own header is handled; notifications from other children go on to the
        // base class.
        if (hdr && hdr->idFrom == kTreeListHeaderId) {
            auto* nm = reinterpret_cast<NMHEADER*>(lParam);
            switch (hdr->code) {
            // A result of 1 tells the header to refuse the action.
            case HDN_BEGINTRACK: return HeaderPosition(nm->iItem) == 0 ? 1 : 0; // the first column keeps its width
            case HDN_BEGINDRAG: return HeaderPosition(nm->iItem) <= 1 ? 1 : 0;  // the first two stay in place
            case HDN_ENDDRAG: {
                m_layoutValid = false;
                Invalidate(TRUE);
                if (!(m_style & TLS_HEADER))
                    return 0;
                HDHITTESTINFO hit{};
                ::GetCursorPos(&hit.pt);
                // The drop target is where the cursor is now, so the position is taken from the
                // system and converted for the header's hit test.
                m_header->ScreenToClient(&hit.pt);
                const int under = static_cast<int>(
                    m_header->SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
                // A result of 1 keeps the old order. That happens when the dragged column is one
                // of the first two, or when it is dropped outside the columns or on one of those
                // two. A column at place 3 may go to place 2, but not to 1.
                return HeaderPosition(nm->iItem) <= 1 || under < 0 || HeaderPosition(under) <= 1 ? 1 : 0;
            }
            case HDN_ITEMCLICK:
                if (m_style & TLS_HEADER)
                    Notify(TLN_HEADER_ITEM_CLICK, lParam);
                return 0;
            case HDN_ITEMCHANGED:
                // Covers width changes among others. Item rectangles are worked out again when
                // next needed.
                m_layoutValid = false;
                Invalidate(TRUE);
                return 0;
            // While a divider is being dragged the picture is redrawn, but the layout is not
            // marked stale until the change is reported.
            case HDN_TRACK: Invalidate(TRUE); return 0;
            default: break;
            }
        }
        break;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
