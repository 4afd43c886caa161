#include "gui/composite/TreeListEvents.h"

namespace {

// Events that only listeners registered for every event receive; they
// share the guard of TLN_FOCUS_CHANGED.
bool IsUnmaskedEvent(int code)
{
    return code == TLN_LABEL_EDITED || code == TLN_HEADER_ITEM_CLICK || code == TLN_HOVER_ITEM ||
           code == TLN_PAINT_OVERLAY;
}

bool IsQuestion(int code)
{
    return code == TLN_DRAG_OUTSIDE || code == TLN_QUERY_CURSOR || code == TLN_QUERY_HAS_CHILDREN ||
           code == TLN_MEASURE_ITEM;
}

template <class T>
T* As(LPARAM data)
{
    return reinterpret_cast<T*>(data);
}

LRESULT Call(CZQTreeListCtrlListener* l, const CZQ_Sender& s, int code, LPARAM d)
{
    switch (code) {
    case TLN_DRAG_OUTSIDE: return l->OnDragOutside(s, As<TLCDragInfo>(d));
    case TLN_DROP_OUTSIDE: return l->OnDropOutside(s, As<TLCDragInfo>(d));
    case TLN_LBUTTONDOWN: return l->OnLButtonDown(s, As<TLCNotifyInfo>(d));
    case TLN_RBUTTONDOWN: return l->OnRButtonDown(s, As<TLCNotifyInfo>(d));
    case TLN_LBUTTONUP: return l->OnLButtonUp(s, As<TLCNotifyInfo>(d));
    case TLN_RBUTTONUP: return l->OnRButtonUp(s, As<TLCNotifyInfo>(d));
    case TLN_LBUTTONDBLCLK: return l->OnLButtonDblClk(s, As<TLCNotifyInfo>(d));
    case TLN_RBUTTONDBLCLK: return l->OnRButtonDblClk(s, As<TLCNotifyInfo>(d));
    case TLN_ITEM_COLLAPSED: return l->OnItemCollapsed(s, As<TLCNotifyInfo>(d));
    case TLN_ITEM_EXPANDED: return l->OnItemExpanded(s, As<TLCNotifyInfo>(d));
    case TLN_NOTIFY10: return l->OnNotify10(s);
    case TLN_SELECTION_CHANGED: return l->OnSelectionChanged(s, static_cast<int>(d));
    case TLN_VIEWMODE_CHANGED: return l->OnViewModeChanged(s);
    case TLN_METRICS_CHANGED: return l->OnMetricsChanged(s, static_cast<int>(d));
    case TLN_CONTENT_CHANGED: return l->OnContentChanged(s, As<TLCDragInfo>(d));
    case TLN_DELETE_REQUEST: return l->OnDeleteRequest(s, As<TLCDragInfo>(d));
    case TLN_ERASE_BACKGROUND: return l->OnEraseBackground(s, As<TLCDrawInfo>(d));
    case TLN_DRAW_ITEM: return l->OnDrawItem(s, As<TLCDrawInfo>(d));
    case TLN_CHECK_CHANGED: return l->OnCheckChanged(s, As<TreeElement>(d));
    case TLN_ITEMS_MOVED: return l->OnItemsMoved(s, As<void>(d));
    case TLN_QUERY_CURSOR: return l->OnQueryCursor(s, As<POINT>(d));
    case TLN_QUERY_HAS_CHILDREN: return l->OnQueryHasChildren(s, As<TreeElement>(d));
    case TLN_NOTIFY25: return l->OnNotify25(s);
    case TLN_KEY: return l->OnKey(s, As<TLCKeyInfo>(d));
    case TLN_SIZE: return l->OnSize(s);
    case TLN_MEASURE_ITEM: return l->OnMeasureItem(s, As<TLCMeasureInfo>(d));
    case TLN_ITEM_MOVING: return l->OnItemMoving(s, As<TLCNotifyInfo>(d));
    case TLN_CHECK_CLICK: return l->OnCheckClick(s);
    case TLN_SCROLL_ARROW: return l->OnScrollArrow(s, static_cast<int>(d));
    case TLN_FOCUS_CHANGED: return l->OnFocusChanged(s, static_cast<int>(d));
    case TLN_LABEL_EDITED: return l->OnLabelEdited(s, As<TLCNotifyInfo>(d));
    case TLN_HEADER_ITEM_CLICK: return l->OnHeaderItemClick(s, As<void>(d));
    case TLN_HOVER_ITEM: return l->OnHoverItem(s, As<TreeElement>(d));
    case TLN_PAINT_OVERLAY: return l->OnPaintOverlay(s, As<TLCDrawInfo>(d));
    default: return 0;
    }
}

} // namespace

DWORD CZQTreeListCtrlListenerAccu::EventBit(int code)
{
    switch (code) {
    case TLN_NOTIFY10: return 0x40000;
    case TLN_SELECTION_CHANGED: return 0x1000;
    case TLN_VIEWMODE_CHANGED: return 0x2000;
    case TLN_METRICS_CHANGED: return 0x4000;
    case TLN_CONTENT_CHANGED: return 0x10000;
    case TLN_DELETE_REQUEST: return 0x80000;
    case TLN_ERASE_BACKGROUND: return 0x100000;
    case TLN_DRAW_ITEM: return 0x200000;
    case TLN_CHECK_CHANGED: return 0x400000;
    case TLN_ITEMS_MOVED: return 0x400;
    case TLN_QUERY_CURSOR: return 0x800000;
    case TLN_QUERY_HAS_CHILDREN: return 0x1000000;
    case TLN_NOTIFY25: return 0x2000000;
    case TLN_KEY: return 0x4000000;
    case TLN_SIZE: return 0x8000000;
    case TLN_MEASURE_ITEM: return 0x10000000;
    case TLN_ITEM_MOVING: return 0x800;
    case TLN_CHECK_CLICK: return 0x20000000;
    case TLN_SCROLL_ARROW: return 0x40000000;
    case TLN_FOCUS_CHANGED: return 0x80000000;
    default:
        // Codes 0 to 9 take the bits 0x1 to 0x200 in order.
        return code >= TLN_DRAG_OUTSIDE && code <= TLN_ITEM_EXPANDED ? DWORD{1} << code : 0;
    }
}

LRESULT CZQTreeListCtrlListenerAccu::DispatchEvent(const CZQ_Sender& sender, int code, LPARAM data)
{
    const bool unmasked = IsUnmaskedEvent(code);
    const DWORD bit = unmasked ? EventBit(TLN_FOCUS_CHANGED) : EventBit(code);
    if (bit == 0 || (m_guard & bit))
        return 0;
    if (!unmasked)
        m_guard |= bit;
    LRESULT answer = 0;
    Walk([&](CZQ_Listener* element) {
        const DWORD mask = GetListenerMask(element);
        if (mask != 0 && (unmasked || (mask & bit) == 0))
            return true;
        if (auto* listener = dynamic_cast<CZQTreeListCtrlListener*>(element))
            answer = Call(listener, sender, code, data);
        return true;
    });
    if (!unmasked)
        m_guard &= ~bit;
    return IsQuestion(code) ? answer : 0;
}
