// Mouse, keyboard, selection, rubber band, hover and drag and drop of the
// tree-list control.
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/Fader.h"
#include "gui/composite/TreeListHeader.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Delay in milliseconds from pressing a scroll arrow to its first repetition. StepArrow also
// divides it to get the shorter periods that follow, so changing it rescales the whole
// acceleration.
constexpr int kFirstRepeatMs = 600;
// Wheel travel that makes one step. OnWheel collects smaller deltas until they add up to this
// amount.
constexpr int kWheelStep = 120;

// OnMouse switches on exactly one of these values per call. They are separate bits, but a
// combination of them would match no case and only be recorded as the last mouse kind.
enum MouseKind : int {
    kMove = 1,
    kLeave = 2,
    kLeftDown = 4,
    kLeftUp = 8,
    kLeftDouble = 16,
    kRightDown = 32,
    kRightUp = 64,
    kRightDouble = 128,
    kWheel = 256,
};

} // namespace

// Turns a client point into the scrolled coordinates in which item rectangles are kept. With the
// item area starting at x = 10 and a scroll offset of 30, client x = 15 becomes 15 + 30 - 10 = 35.
POINT CZQTreeListCtrl::ToContent(POINT client) const
{
    return POINT{client.x + m_offset.x - m_areas[kItems].left, client.y + m_offset.y - m_areas[kItems].top};
}

// Walks the tree in display order and returns the first shown item that contains the point, or
// null outside the item area or between items. The third parameter is not used. The loop goes down
// into children, then to the next sibling, climbing through the parents when a branch ends.
HTLITEM CZQTreeListCtrl::HitTest(int x, int y, int)
{
    const POINT client{x, y};
    if (!PtInRect(&m_areas[kItems], client))
        return nullptr;
    // Item rectangles are compared below, so a pending layout has to be finished first.
    MakeLayoutValid();
    const POINT p = ToContent(client);
    const bool descend = m_viewMode == TLVM_ROWS || m_viewMode == TLVM_MIXED;
    HTLITEM root = m_tree.Root();
    for (HTLITEM item = root->FirstChild(); item;) {
        if (item->state & TLIS_SHOWN) {
            RECT r = item->rect;
            if (m_exStyle & TLXS_HIT_MARGINS) {
                r.left += item->margins.left;
                r.top += item->margins.top;
                r.right -= item->margins.right;
                r.bottom -= item->margins.bottom;
            }
            // The geometric result is only a default: with TLXS_OWNER_HIT the owner is asked about
            // each shown item the walk reaches and can turn a miss into a hit or a hit into a
            // miss. An answer with neither bit leaves the default.
            bool hit = PtInRect(&r, p) != FALSE;
            if (m_exStyle & TLXS_OWNER_HIT) {
                TLCHitInfo info;
                info.item = item;
                info.point = p;
                info.rect = r;
                Notify(TLN_QUERY_HIT, reinterpret_cast<LPARAM>(&info));
                if (info.answer & TLHI_HIT)
                    hit = true;
                else if (info.answer & TLHI_NO_HIT)
                    hit = false;
            }
            if (hit)
                return item;
        }
        // Into expanded items only (shown or not) in the row modes.
        if (descend && (item->state & TLIS_EXPANDED) && item->FirstChild()) {
            item = item->FirstChild();
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching the root means that the last
        // branch is done, and the line after the loop turns that into null, which ends the walk.
        while (item && item != root && !item->NextSibling())
            item = item->parent;
        item = item && item != root ? item->NextSibling() : nullptr;
    }
    return nullptr;
}

// Tests the horizontal range only. The caller has already found the item with HitTest, so the
// vertical position is known to fit.
bool CZQTreeListCtrl::InButton(HTLITEM item, POINT content) const
{
    return content.x >= item->rect.left && content.x < item->rect.left + m_buttonWidth;
}

bool CZQTreeListCtrl::InCheckBox(HTLITEM item, POINT content) const
{
    // The check box sits behind the button column, which takes space when either buttons or tree
    // lines are on. With m_buttonWidth 16 and an item starting at 0, the box covers 16 to 31 with
    // that column and 0 to 15 without it.
    const int start = item->rect.left + ((m_style & (TLS_BUTTONS | TLS_TREE_LINES)) ? m_buttonWidth : 0);
    return content.x >= start && content.x < start + m_buttonWidth;
}

// ---- selection ---------------------------------------------------------------------------------

void CZQTreeListCtrl::ChangeSelection(HTLITEM item, UINT flags, int cause, bool buttonUp)
{
    // A click that hits no item leaves the selection as it is and sends no notification.
    if (!item)
        return;
    const bool multiCtrl = (m_style & TLS_MULTISELECT) && (flags & MK_CONTROL);
    const bool multiShift = (m_style & TLS_MULTISELECT) && (flags & MK_SHIFT);
    // Control lets a click deselect a selected item even without TLS_MULTISELECT.
    // TLS_CLICK_DESELECTS gives a plain click the same effect.
    const bool toggle = (m_style & TLS_CLICK_DESELECTS) || (flags & MK_CONTROL);
    const bool wasSelected = (item->state & TLIS_SELECTED) != 0;
    // The anchor has to be read before any bits are cleared, because the shift range below starts
    // from the item that was selected until now.
    HTLITEM anchor = m_tree.GetSelectedItem();
    if (!multiCtrl && !multiShift) {
        // Pressing the left button on an already selected item keeps the other selected items, so
        // a group can be dragged. The reduction to the single item waits for the release. A right
        // click on a selected item never reduces the group, so it applies to all of it.
        const bool clear = cause == TLSC_RIGHT_CLICK ? !wasSelected : (!wasSelected || buttonUp);
        if (clear)
            m_tree.SetSubtreeBits(m_tree.Root(), TLIS_SELECTED, false);
    }
    if (buttonUp) {
        // The clearing above may have removed this item's bit too, so it is put back. An item that
        // the press had just deselected stays deselected, since wasSelected is then false.
        if (wasSelected)
            item->state |= TLIS_SELECTED;
        Notify(TLN_SELECTION_CHANGED, cause);
        return;
    }
    // A shift click replaces the selection with the range from the anchor to the item. Without an
    // anchor, or on the anchor itself, it falls through to the handling of a single item.
    if (multiShift && anchor && anchor != item) {
        m_tree.SetSubtreeBits(m_tree.Root(), TLIS_SELECTED, false);
        m_tree.SetRangeBits(m_tree.Root(), TLIS_SELECTED, true, anchor, item);
    } else if (!wasSelected) {
        item->state |= TLIS_SELECTED;
    } else if (toggle) {
        item->state &= ~TLIS_SELECTED;
    }
    Notify(TLN_SELECTION_CHANGED, cause);
}

// Makes the item the only selected one and returns 1. Anything that is not a real item, such as a
// TLI_ constant, pushes E_POINTER, returns 0 and leaves the selection untouched.
int CZQTreeListCtrl::SelectItem(HTLITEM item)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    m_tree.SetSubtreeBits(m_tree.Root(), TLIS_SELECTED, false);
    SelectWithoutClearing(item);
    return 1;
}

// Adds the item to the selection. The drag snapshot is rebuilt before the owner is notified,
// unless drag and drop is off. The item is not checked here, so callers must pass a real one.
void CZQTreeListCtrl::SelectWithoutClearing(HTLITEM item)
{
    item->state |= TLIS_SELECTED;
    if (!(m_style & TLS_NO_DRAGDROP))
        RebuildSnapshot();
    Redraw();
    Notify(TLN_SELECTION_CHANGED, TLSC_SELECT_ITEM);
}

void CZQTreeListCtrl::ToggleCheck(HTLITEM item)
{
    // Flipping both bits swaps checked and unchecked in one step. This relies on exactly one of
    // them being set beforehand.
    item->state ^= TLIS_CHECKED | TLIS_UNCHECKED;
    RedrawItem(item);
    Notify(TLN_CHECK_CHANGED, reinterpret_cast<LPARAM>(item));
}

// ---- mouse -------------------------------------------------------------------------------------

void CZQTreeListCtrl::OnMouse(int kind, UINT flags, POINT point, int delta)
{
    m_lastKeyFlags = flags;
    switch (kind) {
    case kMove:
        // Windows drops a leave request once it has been delivered, and this flag avoids asking
        // again on every move. If the request fails the flag stays false and the next move tries
        // again.
        if (!m_trackingLeave && GetSafeHwnd()) {
            TRACKMOUSEEVENT tme{};
            tme.cbSize = sizeof(tme);
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = GetSafeHwnd();
            m_trackingLeave = ::TrackMouseEvent(&tme) != FALSE;
        }
        OnMouseMove(flags, point);
        break;
    // Leaving is handled as a move, so the hot arrow and the hovered item are worked out again
    // from the given point.
    case kLeave: OnMouseMove(flags, point); break;
    case kLeftDown: OnLButtonDown(flags, point); break;
    case kLeftUp: OnLButtonUp(flags, point); break;
    case kLeftDouble: OnLButtonDblClk(point); break;
    case kRightDown: OnRButtonDown(flags, point); break;
    case kRightUp:
        Redraw();
        NotifyItemEvent(TLN_RBUTTONUP, HitTest(point.x, point.y, 0), &point, 0, 0, 0);
        break;
    case kRightDouble: NotifyItemEvent(TLN_RBUTTONDBLCLK, HitTest(point.x, point.y, 0), &point, 0, 0, 0); break;
    case kWheel: OnWheel(point, delta); break;
    default: break;
    }
    // Stored after the dispatch, so during a handler these two still describe the previous mouse
    // event, while m_lastKeyFlags already belongs to the current one.
    m_lastMouseKind = kind;
    m_lastMouse = point;
}

// Returns the TLPA_ code of the scroll arrow under the point, not the index into m_areas. Arrows
// with an empty rectangle are passed over.
int CZQTreeListCtrl::ArrowAreaAt(POINT point) const
{
    const std::pair<int, int> areas[] = {{kUp, TLPA_UP}, {kDown, TLPA_DOWN}, {kLeft, TLPA_LEFT}, {kRight, TLPA_RIGHT}};
    for (const auto& [index, code] : areas)
        if (!IsRectEmpty(&m_areas[index]) && PtInRect(&m_areas[index], point))
            return code;
    return TLPA_NONE;
}

void CZQTreeListCtrl::OnMouseMove(UINT flags, POINT point)
{
    // While an arrow is held down, m_hotArea must not change, because StepArrow reads it on each
    // repetition to know which way to scroll.
    if (!m_arrowPressed) {
        const int area = ArrowAreaAt(point);
        if (area != m_hotArea) {
            m_hotArea = area;
            Redraw();
        }
        // Both conditions are needed for a drag: the button is down now, and the press was
        // accepted by OnLButtonDown. A press on an expand button or a check box never sets
        // m_leftPressed, so moving afterwards does not drag.
        if (!(flags & MK_LBUTTON) || !m_leftPressed) {
            if (m_hoverEnable) {
                HTLITEM item = HitTest(point.x, point.y, 0);
                if (item != m_hovered) {
                    // The end of a hover is reported with 0, and only if the pointer had rested on
                    // the old item long enough for the hover to have been due.
                    if (m_hovered && m_hoverTicks >= m_hoverThreshold)
                        Notify(TLN_HOVER_ITEM, 0);
                    m_hovered = item;
                    m_hoverTicks = 0;
                }
            }
        } else if ((m_style & TLS_RUBBER_BAND) && m_bandActive) {
            UpdateRubberBand(point);
        } else {
            DragMotion(flags, point);
        }
    }
    POINT screen = point;
    ClientToScreen(&screen);
    // Asked last on every move, so a cursor supplied by the owner replaces the one a drag has just
    // set. An answer of 0 leaves the current cursor alone.
    if (auto cursor = reinterpret_cast<HCURSOR>(Notify(TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&screen))))
        ::SetCursor(cursor);
}

// Handles a press in order of priority: scroll arrow, start of a rubber band on empty space,
// expand button, check box, and finally selection with a possible drag. Arrow, button and check
// box return early, so they neither change the selection nor prepare a drag.
void CZQTreeListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    if (const int area = ArrowAreaAt(point); area != TLPA_NONE) {
        m_hotArea = area;
        m_arrowPressed = true;
        m_arrowRepeats = 0;
        StepArrow(area);
        SetTimer(kTreeListArrowTimer, kFirstRepeatMs, nullptr);
        return;
    }
    HTLITEM item = HitTest(point.x, point.y, 0);
    m_pressedItem = item;
    if ((m_style & TLS_RUBBER_BAND) && !item && PtInRect(&m_areas[kItems], point)) {
        const POINT p = ToContent(point);
        m_bandActive = true;
        m_band = RECT{p.x, p.y, p.x, p.y};
        // No frame is on screen yet, so the first DrawBandFrame must not try to erase one.
        m_bandDrawn = false;
    }
    if (item) {
        const POINT p = ToContent(point);
        if ((m_style & TLS_BUTTONS) && HasButton(item) && InButton(item, p)) {
            m_tree.Expand(item, TLE_TOGGLE);
            if (item->state & TLIS_EXPANDED)
                ShowChildren(item);
            Redraw();
            return;
        }
        if (ShowsCheckBox(item) && InCheckBox(item, p)) {
            // The owner hears of every click on the box, but the state changes only when
            // m_checkToggle is set.
            Notify(TLN_CHECK_CLICK, 0);
            if (m_checkToggle)
                ToggleCheck(item);
            return;
        }
    }
    if (!(m_style & TLS_NO_CLICK_SELECT))
        ChangeSelection(item, flags, TLSC_LEFT_CLICK, false);
    // Comes after the selection change so that the snapshot holds the new selection. The movable
    // flag read from it just below decides whether this press may turn into an internal drag.
    RebuildSnapshot();
    m_leftPressed = true;
    m_draggingOut = false;
    m_dragAllowed = m_snapshot.movable || (m_exStyle & TLXS_DRAG_ANY);
    NotifyItemEvent(TLN_LBUTTONDOWN, item, &point, 0, 0, 0);
    Redraw();
}

// Ends whatever the press began: arrow repetition, rubber band, drag, or a plain click. Only the
// first that applies is finished. A drop that moved nothing falls through and counts as a click.
void CZQTreeListCtrl::OnLButtonUp(UINT flags, POINT point)
{
    if (m_arrowPressed) {
        m_arrowPressed = false;
        m_arrowRepeats = 0;
        KillTimer(kTreeListArrowTimer);
        Redraw();
        return;
    }
    if (!m_leftPressed)
        return;
    m_leftPressed = false;
    // The member is reset before the early returns below, so the value needed for the drop test is
    // kept in a local.
    const bool dragAllowed = m_dragAllowed;
    m_dragAllowed = false;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if ((m_style & TLS_RUBBER_BAND) && m_bandActive) {
        UpdateRubberBand(point);
        m_bandActive = false;
        m_band = RECT{};
        Redraw();
        return;
    }
    if (!(m_style & TLS_NO_DRAGDROP) && (dragAllowed || m_draggingOut) && Drop(point))
        return;
    if (PtInRect(&m_areas[kHeader], point))
        Invalidate(FALSE);
    else
        Redraw();
    m_snapshot.count = 0;
    HTLITEM item = HitTest(point.x, point.y, 0);
    NotifyItemEvent(TLN_LBUTTONUP, item, &point, 0, 0, 0);
    if (!(m_style & TLS_NO_CLICK_SELECT))
        ChangeSelection(item, flags, TLSC_LEFT_CLICK, true);
}

void CZQTreeListCtrl::OnLButtonDblClk(POINT point)
{
    HTLITEM item = HitTest(point.x, point.y, 0);
    // In the row modes a double click toggles expansion anywhere on the item, not just on its
    // button.
    if (item && (m_viewMode == TLVM_ROWS || m_viewMode == TLVM_MIXED)) {
        m_tree.Expand(item, TLE_TOGGLE);
        if (item->state & TLIS_EXPANDED)
            ShowChildren(item);
    } else if (!item) {
        // Windows sends a double click in place of the second press, so without this step every
        // other quick click on an arrow would be lost.
        if (const int area = ArrowAreaAt(point); area != TLPA_NONE)
            StepArrow(area);
    }
    NotifyItemEvent(TLN_LBUTTONDBLCLK, item, &point, 0, 1, 0);
}

// Selects before rebuilding the snapshot, so the owner's TLN_RBUTTONDOWN handler finds both up to
// date.
void CZQTreeListCtrl::OnRButtonDown(UINT flags, POINT point)
{
    HTLITEM item = HitTest(point.x, point.y, 0);
    ChangeSelection(item, flags, TLSC_RIGHT_CLICK, false);
    RebuildSnapshot();
    Redraw();
    NotifyItemEvent(TLN_RBUTTONDOWN, item, &point, 0, 0, 0);
}

// area 0: a repetition of the pressed arrow (timer 2).
void CZQTreeListCtrl::StepArrow(int area)
{
    const bool repeat = area == 0;
    if (repeat) {
        // A timer message can still arrive after the button was released. It stops the timer
        // instead of scrolling.
        if (!m_arrowPressed) {
            KillTimer(kTreeListArrowTimer);
            return;
        }
        area = m_hotArea;
        ++m_arrowRepeats;
        // Repetition speeds up from the first 600 ms wait: the next periods are 300, 150, 100, 75,
        // 60, 50 and 42 ms, and from the eighth repetition on it stays at 37 ms.
        const int period = m_arrowRepeats < 8 ? kFirstRepeatMs / (2 * m_arrowRepeats) : kFirstRepeatMs / 16;
        SetTimer(kTreeListArrowTimer, static_cast<UINT>(period), nullptr);
    }
    switch (area) {
    case TLPA_UP: LineStep(false, -1, true); break;
    case TLPA_DOWN: LineStep(false, 1, true); break;
    case TLPA_LEFT: LineStep(true, -1, true); break;
    case TLPA_RIGHT: LineStep(true, 1, true); break;
    default: return;
    }
    Redraw();
    // The owner is told once per press, not for every repetition.
    if (!repeat)
        Notify(TLN_SCROLL_ARROW, area);
}

void CZQTreeListCtrl::OnWheel(POINT point, int delta)
{
    // Over the visible vertical scroller the wheel goes to the scroller, and none of it is added
    // to m_wheelAccu.
    if (CZQ_Fader* vertical = Scroller(false);
        vertical && vertical->IsWindowVisible() && PtInRect(&m_areas[kVScroll], point)) {
        OnScrollerWheel(delta);
        return;
    }
    // Wheel messages may reach the control while the pointer is elsewhere. With this style they
    // count only if the window under the pointer is the control or one of its children.
    if (m_exStyle & TLXS_WHEEL_OVER_ONLY) {
        POINT screen = point;
        ClientToScreen(&screen);
        HWND under = ::WindowFromPoint(screen);
        if (under != GetSafeHwnd() && !::IsChild(GetSafeHwnd(), under))
            return;
    }
    m_wheelAccu += delta;
    if (std::abs(m_wheelAccu) < kWheelStep)
        return;
    const DWORD now = GetUserClockTime();
    // The unsigned subtraction gives the right distance even when the clock has wrapped around
    // zero.
    const long long t = static_cast<DWORD>(now - m_lastWheel);
    m_lastWheel = now;
    // Quick turning multiplies the steps: a distance of 0 gives 40 / 6 = 6, a distance of 10 gives
    // 50 / 16 = 3, and from 29 on the factor is 1. The negative divisor makes a positive delta
    // scroll backwards, so 120 gives -1.
    const int steps = static_cast<int>((t + 40) / (t + 6)) * (m_wheelAccu / -kWheelStep);
    // Keeps the part that did not fill a step, with its sign: 150 leaves 30 for the next message.
    m_wheelAccu %= kWheelStep;
    for (int i = 0; i < std::abs(steps); ++i)
        LineStep(m_flow == TLFLOW_COLUMNS, steps > 0 ? 1 : -1, true);
}

// Converts the delay into ticks of 100 and adds one, so 500 becomes 6 calls of HoverTick. The
// current hover is forgotten without telling the owner that it ended.
void CZQTreeListCtrl::SetHoverNotify(int enable, int delay)
{
    m_hoverEnable = enable;
    m_hoverThreshold = delay / 100 + 1;
    m_hoverTicks = 0;
    m_hovered = nullptr;
}

// Counts the ticks the pointer has rested on one item and reports it once, when the count equals
// the threshold; later ticks go past it. The stored pointer may be stale by then, so it is only
// compared with the items found in the tree before it is passed on.
void CZQTreeListCtrl::HoverTick()
{
    if (!m_hoverEnable || !m_hovered)
        return;
    if (++m_hoverTicks != m_hoverThreshold)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (::WindowFromPoint(cursor) != GetSafeHwnd()) {
        m_hovered = nullptr;
        return;
    }
    // The item must still be in the tree.
    for (HTLITEM i = m_tree.Root()->FirstChild(); i; i = m_tree.GetRelatedItem(i, TLRI_CHILD_OR_NEXT))
        if (i == m_hovered) {
            Notify(TLN_HOVER_ITEM, reinterpret_cast<LPARAM>(m_hovered));
            return;
        }
    m_hovered = nullptr;
}

// ---- rubber band -------------------------------------------------------------------------------

void CZQTreeListCtrl::UpdateRubberBand(POINT point)
{
    const POINT p = ToContent(point);
    // Left and top stay at the point of the press, so the stored band may run backwards. The local
    // copy is put in order: a drag from (50, 40) to (20, 60) gives 20, 40, 51, 61. The added 1
    // keeps a band without width or height from being empty, which would meet no item.
    m_band.right = p.x;
    m_band.bottom = p.y;
    RECT band{std::min(m_band.left, m_band.right), std::min(m_band.top, m_band.bottom),
              std::max(m_band.left, m_band.right) + 1, std::max(m_band.top, m_band.bottom) + 1};
    MakeLayoutValid();
    bool changed = false;
    for (HTLITEM i = m_tree.Root()->FirstChild(); i; i = m_tree.GetRelatedItem(i, TLRI_CHILD_OR_NEXT)) {
        RECT meet{};
        const bool inside = IntersectRect(&meet, &band, &i->rect) != FALSE;
        const DWORD state = inside ? (i->state | TLIS_SELECTED) : (i->state & ~TLIS_SELECTED);
        changed = changed || state != i->state;
        i->state = state;
    }
    if (changed) {
        Notify(TLN_SELECTION_CHANGED, TLSC_RUBBER_BAND);
        Redraw();
    } else {
        // With no item changed a full redraw is not needed; moving the frame is enough.
        DrawBandFrame();
    }
}

void CZQTreeListCtrl::DrawBandFrame()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    dc.IntersectClipRect(&m_areas[kItems]);
    // Drawing the same frame twice with XOR restores the pixels. That is why the last frame is
    // drawn again first to erase it, and why m_lastBand has to match what is on screen.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, m_line);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    auto frame = [&](const RECT& content) {
        RECT r{std::min(content.left, content.right), std::min(content.top, content.bottom),
               std::max(content.left, content.right) + 1, std::max(content.top, content.bottom) + 1};
        r = ClientRectOf(r);
        dc.Rectangle(&r);
    };
    if (m_bandDrawn)
        frame(m_lastBand);
    if (m_bandActive) {
        frame(m_band);
        m_lastBand = m_band;
        m_bandDrawn = true;
    } else {
        m_bandDrawn = false;
    }
    dc.SelectObject(oldPen);
    dc.SetROP2(oldRop);
}

// ---- drag and drop -----------------------------------------------------------------------------

void CZQTreeListCtrl::RemoveDropMarker()
{
    // The marker is drawn straight into the window, so only a repaint removes it. UpdateWindow
    // forces that now; a later paint would wipe out the new marker that DragMotion draws next.
    if (m_snapshot.markerDrawn) {
        m_snapshot.markerDrawn = 0;
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CZQTreeListCtrl::DragMotion(UINT flags, POINT point)
{
    if (m_style & TLS_NO_DRAGDROP)
        return;
    const bool outside = !PtInRect(&m_areas[kItems], point);
    const bool overPressed = (m_exStyle & TLXS_NO_DRAG_OVER_PRESSED) && m_pressedItem &&
                             HitTest(point.x, point.y, 0) == m_pressedItem;
    // Outside the item area, with nothing movable, or with Shift or Control held, the drag belongs
    // to the owner. m_draggingOut makes Drop report the release to the owner instead of moving
    // items.
    if (outside || !m_dragAllowed || (flags & (MK_SHIFT | MK_CONTROL))) {
        POINT screen = point;
        ClientToScreen(&screen);
        m_snapshot.point = screen;
        if (!overPressed) {
            const auto answer = reinterpret_cast<HCURSOR>(
                Notify(TLN_DRAG_OUTSIDE, reinterpret_cast<LPARAM>(&m_snapshot)));
            // An owner without a cursor of its own answers 0 or -1.
            if ((m_style & TLS_OWNER_DRAG_CURSOR) && answer && answer != reinterpret_cast<HCURSOR>(INT_PTR(-1)))
                ::SetCursor(answer);
            else if (m_dropCursor && m_noDropCursor)
                ::SetCursor(m_notifyMessage == 0 ? m_noDropCursor : m_dropCursor);
        }
        m_draggingOut = true;
        return;
    }
    if (overPressed)
        return;
    RemoveDropMarker();
    POINT p{point.x + m_target.x - m_areas[kItems].left, point.y + m_target.y - m_areas[kItems].top};
    if (!(m_style & (TLS_GRID_DROP_MARKER | TLS_DROP_MARKER_ORDERED)))
        p.y -= RowHeight(nullptr) / 2;
    if ((m_style & (TLS_GRID_DROP_MARKER | TLS_DROP_MARKER_ORDERED)) && m_flow == TLFLOW_ROWS) {
        ShowDropMarker(point.x, point.y);
        return;
    }
    MakeLayoutValid();
    const bool rows = m_flow == TLFLOW_ROWS;
    const int unit = rows ? std::max(1, RowHeight(nullptr)) : std::max<int>(1, m_cell.cx);
    // The point, moved up by half a row, lies in the row above the boundary
    // nearest to the pointer: the item below that boundary is the target.
    const int along = rows ? p.y : p.x;
    // With rows of 20, a pointer at content y = 35 becomes 25 after the half-row shift, giving row
    // 1 and target item 2, whose top is the nearest boundary, 40. A pointer at 8 becomes -2, gives
    // -1 and selects the first visible item.
    const int row = along < 1 ? -1 : (along - 1) / unit;
    HTLITEM target = nullptr;
    int line = 0;
    if (row < 0) {
        target = m_tree.GetNextVisibleItem(TLI_ROOT);
    } else if (HTLITEM at = m_tree.ItemAtIndex(nullptr, row + 1)) {
        target = at;
    } else {
        // Below the last item there is no item to insert before, so the target becomes TLI_LAST
        // and the line goes along the far edge of the last visible item. An empty tree leaves the
        // target null.
        HTLITEM last = nullptr;
        for (HTLITEM i = m_tree.GetNextVisibleItem(TLI_ROOT); i; i = m_tree.GetNextVisibleItem(i))
            last = i;
        target = last ? TLI_LAST : nullptr;
        if (last)
            line = rows ? last->rect.bottom : last->rect.right;
    }
    // TLI_LAST is a marker value and not a pointer to an item, so it must not be dereferenced.
    if (IsRealItem(target))
        line = rows ? target->rect.top : target->rect.left;
    m_snapshot.dropTarget = target;
    HTLITEM check = target == TLI_LAST ? m_tree.Root()->LastChild() : target;
    const bool movable = check && IsRealItem(check) && (check->state & TLIS_MOVABLE);
    if (movable && GetSafeHwnd()) {
        CClientDC dc(this);
        const RECT& area = m_areas[kItems];
        for (int k = 0; k < 2; ++k) {
            if (rows) {
                const int y = area.top + line - m_offset.y + k;
                for (int x = area.left; x < area.right; x += 2)
                    dc.SetPixelV(x, y, m_dropMarker);
            } else {
                const int x = area.left + line - m_offset.x + k;
                for (int y = area.top; y < area.bottom; y += 2)
                    dc.SetPixelV(x, y, m_dropMarker);
            }
        }
        m_snapshot.markerDrawn = 1;
    }
    if (m_dropCursor && m_noDropCursor)
        ::SetCursor(movable ? m_dropCursor : m_noDropCursor);
}

// Finds the drop place in the grid from a client point, stores it as the drop target and draws a
// bar two pixels wide at the insertion edge.
void CZQTreeListCtrl::ShowDropMarker(int x, int y)
{
    MakeLayoutValid();
    const int perRow = ItemsPerRow();
    const int column = x <= m_areas[kItems].left
                           ? 0
                           : (x - m_areas[kItems].left + m_offset.x) / std::max<int>(1, m_cell.cx);
    const int rowHeight = std::max(1, RowHeight(nullptr));
    int row = y <= m_areas[kItems].top ? 0 : (y - m_areas[kItems].top + m_offset.y) / rowHeight;
    const int count = m_tree.Root()->children.count;
    // Rounds up to whole rows: 10 items at 4 per row give 13 / 4 = 3. The minimum of 1 keeps the
    // row limit below from going negative when the tree is empty.
    const int rows = std::max(1, (count + perRow - 1) / perRow);
    row = std::min(row, rows - 1);
    HTLITEM target = nullptr;
    HTLITEM last = m_tree.Root()->LastChild();
    RECT marker{};
    if (column == 0 && row == 0) {
        target = TLI_FIRST;
        if (HTLITEM first = m_tree.Root()->FirstChild(); first && (first->state & TLIS_MOVABLE))
            marker = first->rect;
    } else if (row == rows - 1 && last && column >= (count - 1) % perRow) {
        target = TLI_LAST;
        marker = last->rect;
        marker.left = marker.right;
    } else if (HTLITEM at = m_tree.ItemAtIndex(nullptr, column + row * perRow); at && (at->state & TLIS_MOVABLE)) {
        target = at;
        marker = at->rect;
    }
    m_snapshot.dropTarget = target;
    // The marker for TLI_LAST has no width and so counts as empty too. Only an empty rectangle
    // still at the origin means that no place was found.
    if (IsRectEmpty(&marker) && marker.left == 0 && marker.top == 0)
        return;
    const RECT client = ClientRectOf(RECT{marker.left, marker.top, marker.left + 2, marker.top + rowHeight});
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        if (m_exStyle & TLXS_OWNER_DROP_MARKER) {
            TLCDrawInfo info;
            info.dc = dc.GetSafeHdc();
            info.rect = RECT{client.left, client.top, client.left, client.bottom};
            info.item = target;
            Notify(TLN_DRAW_DROP_MARKER, reinterpret_cast<LPARAM>(&info));
        } else {
            dc.FillSolidRect(&client, m_dropMarker);
        }
    }
    m_snapshot.markerDrawn = 1;
    if (m_dropCursor)
        ::SetCursor(m_dropCursor);
}

// Answers whether the release ended the handling (items were moved).
bool CZQTreeListCtrl::Drop(POINT point)
{
    RemoveDropMarker();
    if (!PtInRect(&m_areas[kItems], point) || !m_snapshot.movable || m_draggingOut) {
        if (m_draggingOut) {
            POINT screen = point;
            ClientToScreen(&screen);
            m_snapshot.point = screen;
            Notify(TLN_DROP_OUTSIDE, reinterpret_cast<LPARAM>(&m_snapshot));
        }
        m_draggingOut = false;
        return false;
    }
    HTLITEM target = m_snapshot.dropTarget;
    if (!target || m_snapshot.count == 0)
        return false;
    HTLITEM firstSelected = m_snapshot.items[0];
    // A real target names the new parent. TLI_FIRST and TLI_LAST have none, so the parent of the
    // first dragged item is used.
    HTLITEM parent = IsRealItem(target) ? target->parent : firstSelected->parent;
    HTLITEM place = nullptr;
    if (target == TLI_FIRST)
        place = TLI_FIRST;
    else if (target == TLI_LAST)
        place = TLI_LAST;
    else
        place = target->PrevSibling() ? target->PrevSibling() : TLI_FIRST;
    auto accepted = [&](HTLITEM item) {
        if (target == TLI_FIRST)
            return item->parent->FirstChild() && (item->parent->FirstChild()->state & TLIS_MOVABLE);
        if (target == TLI_LAST)
            return item->parent->LastChild() && (item->parent->LastChild()->state & TLIS_MOVABLE);
        return (target->state & TLIS_MOVABLE) != 0;
    };
    // A copy of its own keeps the loop independent of m_snapshot while the owner is being
    // notified.
    const std::vector<HTLITEM> moving(m_snapshot.items, m_snapshot.items + m_snapshot.count);
    HTLITEM firstPlace = nullptr;
    int moved = 0;
    for (HTLITEM item : moving) {
        HTLITEM reportedPlace = place == TLI_LAST ? m_tree.Root()->LastChild() : place;
        NotifyItemEvent(TLN_ITEM_MOVING, item, nullptr, reinterpret_cast<DWORD_PTR>(reportedPlace), 0,
                        reinterpret_cast<DWORD_PTR>(parent));
        // An item cannot be placed after itself or under itself, and the target stays where it is.
        // TLN_ITEM_MOVING has already been sent for items skipped here, so it announces an
        // attempt, not a completed move.
        if (item == place || item == parent || item == target || !accepted(item) || !(item->state & TLIS_MOVABLE) ||
            !m_dragMove)
            continue;
        m_tree.DetachItem(item);
        m_tree.InsertElement(item, parent == m_tree.Root() ? TLI_ROOT : parent, place);
        m_snapshot.point = POINT{0, 0};
        if (!firstPlace)
            firstPlace = place;
        ++moved;
        // The new parent stays the notification data after the move.
        if (moving.size() == 1)
            NotifyItemEvent(TLN_ITEMS_MOVED, item, nullptr,
                            reinterpret_cast<DWORD_PTR>(item->PrevSibling() ? item->PrevSibling() : TLI_FIRST), 0,
                            reinterpret_cast<DWORD_PTR>(parent));
        // Each following item goes after the one just moved, so X and Y dropped after B give B, X,
        // Y. With a fixed place they would end up as B, Y, X. TLI_LAST keeps the order by itself,
        // as each item is appended.
        if ((m_style & (TLS_KEEP_MOVE_ORDER | TLS_DROP_MARKER_ORDERED)) && place != TLI_LAST)
            place = item;
    }
    if (moved == 0)
        return false;
    // The items have new positions, so the snapshot is gathered again before a group move is
    // reported through it.
    RebuildSnapshot();
    if (moving.size() > 1) {
        m_snapshot.firstPlace = firstPlace;
        m_notifyData.value = reinterpret_cast<DWORD_PTR>(parent);
        Notify(TLN_ITEMS_MOVED, reinterpret_cast<LPARAM>(&m_snapshot));
    }
    Redraw();
    return true;
}

// ---- keyboard ----------------------------------------------------------------------------------

void CZQTreeListCtrl::SendKeyEvent(UINT message, WPARAM key, LPARAM flags)
{
    if (!(m_style & TLS_KEY_EVENTS))
        return;
    TLCKeyInfo info;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    info.flags = (down ? TLKI_DOWN : TLKI_UP) |
                 ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) ? TLKI_SYSTEM : 0);
    info.key = static_cast<UINT>(key);
    // The low word of the key message's parameter is the repeat count; the high word carries the
    // scan code and the key state bits.
    info.repeat = LOWORD(static_cast<DWORD>(flags));
    info.keyFlags = HIWORD(static_cast<DWORD>(flags));
    Notify(TLN_KEY, reinterpret_cast<LPARAM>(&info));
}

// Lets the owner refuse before anything is deleted, by setting TLCDI_REFUSE_DELETE in the
// snapshot. The flag is cleared before the question and again at the end, so an old refusal cannot
// affect a later request.
void CZQTreeListCtrl::DeleteSelection()
{
    HTLITEM caret = m_tree.FindFirstWithBits(m_tree.Root(), TLIS_SELECTED, false, false);
    if ((m_exStyle & TLXS_NO_DELETE_KEY) || !caret)
        return;
    const int count = m_tree.GetSelectedCount();
    RebuildSnapshot();
    m_snapshot.flags &= ~TLCDI_REFUSE_DELETE;
    Notify(TLN_DELETE_REQUEST, reinterpret_cast<LPARAM>(&m_snapshot));
    if (!(m_snapshot.flags & TLCDI_REFUSE_DELETE)) {
        HTLITEM item = caret;
        for (int i = 0; i < count && item; ++i) {
            // The successor is looked up while the item still exists, since the search starts from
            // it.
            HTLITEM next = m_tree.GetNextSelectedItem(item);
            m_tree.DeleteItem(item);
            item = next;
        }
    }
    Redraw();
    m_snapshot.flags &= ~TLCDI_REFUSE_DELETE;
}

void CZQTreeListCtrl::OnKeyDown(UINT key)
{
    if (!(m_style & TLS_KEYBOARD))
        return;
    // There is no separate focus item: the first selected item serves as the caret for all keys
    // below.
    HTLITEM caret = m_tree.FindFirstWithBits(m_tree.Root(), TLIS_SELECTED, false, false);
    const bool extend = (m_style & TLS_MULTISELECT) && (::GetKeyState(VK_SHIFT) & 0x8000);
    const bool grid = m_viewMode == TLVM_ICONS;
    auto select = [&](HTLITEM item) {
        if (!item)
            return;
        if (extend)
            SelectWithoutClearing(item);
        else
            SelectItem(item);
        EnsureVisible(item);
    };
    switch (key) {
    case VK_BACK:
        if (caret && caret->parent != m_tree.Root())
            select(caret->parent);
        break;
    case VK_RETURN:
        if (caret)
            m_tree.Expand(caret, TLE_TOGGLE);
        break;
    case VK_SPACE:
        if (caret && ShowsCheckBox(caret))
            ToggleCheck(caret);
        break;
    case VK_PRIOR: PageStep(-1); break;
    case VK_NEXT: PageStep(1); break;
    case VK_UP:
    case VK_DOWN: {
        const bool down = key == VK_DOWN;
        // In a grid filled row by row, one row up or down means moving by as many items as a row
        // holds.
        const int n = grid && m_flow == TLFLOW_ROWS ? ItemsPerRow() : 1;
        HTLITEM from = caret;
        // Extending downwards starts from the lower end of the selection, because the caret is its
        // first item and the step would otherwise land on an item that is already selected.
        if (down && extend && caret)
            from = m_tree.GetRelatedItem(caret, TLRI_SELECTION_END_DOWN);
        if (!from) {
            select(m_tree.GetNextVisibleItem(TLI_ROOT));
            break;
        }
        HTLITEM item = from;
        int crossed = 0;
        for (; crossed < n; ++crossed) {
            HTLITEM next = down ? m_tree.GetNextVisibleItem(item) : m_tree.GetPrevVisibleItem(item);
            if (!next)
                break;
            item = next;
        }
        // Stays put when there is no item straight above or below. With 10 items at 4 per row,
        // Down from index 7 finds only 8 and 9, two steps of the four needed.
        if (grid && m_flow == TLFLOW_ROWS && crossed < n)
            break;
        select(item);
        break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        const bool right = key == VK_RIGHT;
        if (!grid || !caret) {
            select(m_tree.GetRootItem());
            break;
        }
        HTLITEM from = right && extend ? m_tree.GetRelatedItem(caret, TLRI_SELECTION_END_DOWN) : caret;
        if (m_flow == TLFLOW_COLUMNS) {
            HTLITEM item = from;
            for (int i = 0, n = GetVisibleCount(); i < n && item; ++i)
                item = right ? m_tree.GetNextVisibleItem(item) : m_tree.GetPrevVisibleItem(item);
            select(item);
        } else {
            const int perRow = ItemsPerRow();
            if (right) {
                HTLITEM next = m_tree.GetNextVisibleItem(from);
                // Right and Left do not cross row ends. With 4 per row, the item after index 3 has
                // index 4, a multiple of 4 that begins the next row, so nothing is selected. Left
                // stops in the same way at a row's first item.
                if (next && m_tree.DisplayIndex(nullptr, next) % perRow != 0)
                    select(next);
            } else if (m_tree.DisplayIndex(nullptr, from) % perRow != 0) {
                select(m_tree.GetPrevVisibleItem(from));
            }
        }
        break;
    }
    case VK_DELETE: DeleteSelection(); break;
    case VK_ADD:
    case VK_SUBTRACT:
        if (caret) {
            MakeLayoutValid();
            const int step = (key == VK_ADD ? 1 : -1) * (caret->rect.bottom - caret->rect.top);
            const int position = m_target.y + step;
            // A step that would leave the scroll range is dropped, not shortened. With content 500
            // high, a view of 200 and a position of 290, adding 20 gives 310, which is over 300,
            // so nothing moves.
            if (position >= 0 && position <= m_content.cy - (m_areas[kItems].bottom - m_areas[kItems].top))
                SetPosition(false, position, true);
        }
        break;
    default: return;
    }
    InvalidateRect(&m_areas[kItems], FALSE);
}
