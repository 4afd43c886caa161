// The events of a tree-list control: their codes, the records that carry
// them (the same layouts the external tree-list library exchanges), the
// listener interface and the listener list with its per-event guard bits.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

struct TreeElement;

// Event codes: wParam of the notification message.
enum ETreeListEvent : int {
    TLN_DRAG_OUTSIDE = 0,
    TLN_DROP_OUTSIDE = 1,
    TLN_LBUTTONDOWN = 2,
    TLN_RBUTTONDOWN = 3,
    TLN_LBUTTONUP = 4,
    TLN_RBUTTONUP = 5,
    TLN_LBUTTONDBLCLK = 6,
    TLN_RBUTTONDBLCLK = 7,
    TLN_ITEM_COLLAPSED = 8,
    TLN_ITEM_EXPANDED = 9,
    TLN_NOTIFY10 = 10,
    TLN_SELECTION_CHANGED = 11,
    TLN_VIEWMODE_CHANGED = 12,
    TLN_METRICS_CHANGED = 13,
    TLN_CONTENT_CHANGED = 15,
    TLN_DELETE_REQUEST = 17,
    TLN_ERASE_BACKGROUND = 18,
    TLN_DRAW_ITEM = 19,
    TLN_CHECK_CHANGED = 20,
    TLN_ITEMS_MOVED = 21,
    TLN_QUERY_CURSOR = 22,
    TLN_QUERY_HAS_CHILDREN = 23,
    TLN_NOTIFY25 = 25,
    TLN_KEY = 26,
    TLN_SIZE = 27,
    TLN_MEASURE_ITEM = 28,
    TLN_ITEM_MOVING = 30,
    TLN_CHECK_CLICK = 31,
    TLN_SCROLL_ARROW = 32,
    TLN_FOCUS_CHANGED = 33,
    TLN_LABEL_EDITED = 34,
    TLN_HEADER_ITEM_CLICK = 35,
    TLN_HOVER_ITEM = 36,
    TLN_PAINT_BEGIN = 37,
    TLN_DRAW_DROP_MARKER = 38,
    TLN_QUERY_CLIP_REGION = 39,
    TLN_QUERY_HIT = 40,
    TLN_PAINT_END = 41,
    TLN_PAINT_OVERLAY = 42,
    TLN_DRAW_COLUMN_TEXT = 43,
};

// Causes of TLN_SELECTION_CHANGED.
constexpr int TLSC_SELECT_ITEM = 1;
constexpr int TLSC_LEFT_CLICK = 2;
constexpr int TLSC_RIGHT_CLICK = 4;
constexpr int TLSC_RUBBER_BAND = 8;

// Data of item and mouse events.
struct TLCNotifyInfo {
    DWORD size = sizeof(TLCNotifyInfo);
    DWORD_PTR extra2 = 0; // 1 for a left double click; the new text for TLN_LABEL_EDITED
    int count = 0;        // 1 with an item
    POINT point{-1, -1};  // screen coordinates
    TreeElement** items = nullptr;
    DWORD_PTR extra1 = 0; // the place item of a move; the item of TLN_LABEL_EDITED
};

// The selection snapshot.
constexpr DWORD TLCDI_REFUSE_DELETE = 0x2; // set by the owner during TLN_DELETE_REQUEST
struct TLCDragInfo {
    DWORD size = 28;
    DWORD flags = 0;
    int count = 0;
    POINT point{0, 0};
    TreeElement** items = nullptr;
    TreeElement* firstPlace = nullptr;
    int movable = 0;
    int markerDrawn = 0;
    TreeElement* dropTarget = nullptr;
};

// Flags of TLCDrawInfo::kind.
constexpr DWORD TLDI_BACKGROUND = 0x1;    // background events: the background
constexpr DWORD TLDI_ARROW_PRESSED = 0x4; // background events: a pressed scroll-arrow area
constexpr DWORD TLDI_NOT_SELECTED = 0x1;
constexpr DWORD TLDI_SELECTED = 0x2;
constexpr DWORD TLDI_ICON_CELL = 0x8;
constexpr DWORD TLDI_RIGHT_CLIPPED = 0x20;
constexpr DWORD TLDI_BOTTOM_CLIPPED = 0x40;
constexpr DWORD TLDI_EVEN_ROW = 0x80;
constexpr DWORD TLDI_ODD_ROW = 0x100;
constexpr DWORD TLDI_TEXT = 0x200;

struct TLCDrawInfo {
    DWORD size = sizeof(TLCDrawInfo);
    HDC dc = nullptr;
    // Background events: the paint rectangle. TLN_DRAW_COLUMN_TEXT: column,
    // text, format in left, top (as the text's address) and right.
    RECT paint{};
    const char* text = nullptr;
    RECT rect{};
    DWORD kind = 0;
    TreeElement* item = nullptr;
};

constexpr DWORD TLKI_DOWN = 0x1;
constexpr DWORD TLKI_UP = 0x2;
constexpr DWORD TLKI_SYSTEM = 0x4;
struct TLCKeyInfo {
    DWORD size = sizeof(TLCKeyInfo);
    DWORD flags = 0;
    UINT key = 0;
    UINT repeat = 0;
    UINT keyFlags = 0;
};

struct TLCMeasureInfo {
    DWORD reserved0 = 0;
    DWORD reserved1 = 0;
    TreeElement* item = nullptr;
    int width = -1;
    int height = -1;
    DWORD reserved2 = 0;
};

constexpr DWORD TLHI_HIT = 0x1;
constexpr DWORD TLHI_NO_HIT = 0x2;
struct TLCHitInfo {
    TreeElement* item = nullptr;
    POINT point{};
    RECT rect{};
    DWORD answer = 0;
};

// The third extra value of the last item event (the new parent of a move).
struct tagsTLCNBaseMessageData {
    virtual ~tagsTLCNBaseMessageData() = default;
    DWORD_PTR value = 0;
};

class CZQTreeListCtrlListener : public virtual CZQ_Listener {
public:
    ~CZQTreeListCtrlListener() override = default;
    virtual LRESULT OnDragOutside(const CZQ_Sender&, TLCDragInfo*) { return 0; }
    virtual LRESULT OnDropOutside(const CZQ_Sender&, TLCDragInfo*) { return 0; }
    virtual LRESULT OnLButtonDown(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnRButtonDown(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnLButtonUp(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnRButtonUp(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnLButtonDblClk(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnRButtonDblClk(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnItemCollapsed(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnItemExpanded(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnNotify10(const CZQ_Sender&) { return 0; }
    virtual LRESULT OnSelectionChanged(const CZQ_Sender&, int /*cause*/) { return 0; }
    virtual LRESULT OnViewModeChanged(const CZQ_Sender&) { return 0; }
    virtual LRESULT OnMetricsChanged(const CZQ_Sender&, int /*what*/) { return 0; }
    virtual LRESULT OnContentChanged(const CZQ_Sender&, TLCDragInfo*) { return 0; }
    virtual LRESULT OnDeleteRequest(const CZQ_Sender&, TLCDragInfo*) { return 0; }
    virtual LRESULT OnEraseBackground(const CZQ_Sender&, TLCDrawInfo*) { return 0; }
    virtual LRESULT OnPaintOverlay(const CZQ_Sender&, TLCDrawInfo*) { return 0; }
    virtual LRESULT OnDrawItem(const CZQ_Sender&, TLCDrawInfo*) { return 0; }
    virtual LRESULT OnCheckChanged(const CZQ_Sender&, TreeElement*) { return 0; }
    virtual LRESULT OnItemsMoved(const CZQ_Sender&, void* /*notify or drag info*/) { return 0; }
    virtual LRESULT OnQueryCursor(const CZQ_Sender&, POINT*) { return 0; }
    virtual LRESULT OnQueryHasChildren(const CZQ_Sender&, TreeElement*) { return 1; }
    virtual LRESULT OnNotify25(const CZQ_Sender&) { return 0; }
    virtual LRESULT OnKey(const CZQ_Sender&, TLCKeyInfo*) { return 0; }
    virtual LRESULT OnSize(const CZQ_Sender&) { return 0; }
    virtual LRESULT OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo*) { return 0; }
    virtual LRESULT OnItemMoving(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnCheckClick(const CZQ_Sender&) { return 0; }
    virtual LRESULT OnScrollArrow(const CZQ_Sender&, int /*area*/) { return 0; }
    virtual LRESULT OnFocusChanged(const CZQ_Sender&, int /*gained*/) { return 0; }
    virtual LRESULT OnLabelEdited(const CZQ_Sender&, TLCNotifyInfo*) { return 0; }
    virtual LRESULT OnHeaderItemClick(const CZQ_Sender&, void* /*NMHEADER*/) { return 0; }
    virtual LRESULT OnHoverItem(const CZQ_Sender&, TreeElement*) { return 0; }
};

class CZQTreeListCtrlListenerAccu : public CZQ_ListenerAccu {
public:
    // The listener mask bit (and guard bit) of an event; 0 for the events
    // that reach only listeners registered with mask 0, and for the events
    // without a listener operation.
    static DWORD EventBit(int code);
    // Calls the listeners of the event; answers the last listener's answer
    // for the questions (0, 22, 23, 28), else 0.
    LRESULT DispatchEvent(const CZQ_Sender& sender, int code, LPARAM data);

private:
    DWORD m_guard = 0;
};
