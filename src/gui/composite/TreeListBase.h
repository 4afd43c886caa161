// The versioned interface of the tree-list control, the records that cross
// it, and its style words. Callers hold a CZQTreeListBase and check the
// version they need by a dynamic cast to CZQTreeListBaseV1_16 (or
// CZQTreeListBaseV1_17 for the newest ex-style bit); the
// program's own control (CZQTreeListCtrl) is created by
// CreateZQTreeListCtrl.
#pragma once

#include "gui/composite/TreeItemTree.h"
#include "platform/mfc/Wnd.h"

class CFont;
class CImageList;
class CHeaderCtrl;
class CScrollBar;
class CZQ_LabelDlg;
struct tagsTLCNBaseMessageData;

// Style bits.
constexpr DWORD TLS_MULTISELECT = 0x1;
// Each of these words is one bit, so a style is built with OR and tested with AND. A new style
// needs a bit that is still free both here and beside the item tree.
constexpr DWORD TLS_OWNER_BACKGROUND = 0x2;
constexpr DWORD TLS_OWNER_ITEMS = 0x4;
constexpr DWORD TLS_BUTTONS = 0x8;
constexpr DWORD TLS_TREE_LINES = 0x10;
constexpr DWORD TLS_NO_DRAGDROP = 0x40;
constexpr DWORD TLS_CHECKBOXES = 0x80;
// TLS_VSCROLL and TLS_HSCROLL each ask for one direction of scrolling. A standard bar appears only
// when its direction bit, TLS_STANDARD_SCROLLBARS and the control's own shown flag for that bar
// are all set.
constexpr DWORD TLS_VSCROLL = 0x100;
constexpr DWORD TLS_HSCROLL = 0x200;
// Setting this bit creates the header window and clearing it destroys that window together with
// its columns. HideHeader is the way to take the header off the screen and keep the columns.
constexpr DWORD TLS_HEADER = 0x400;
// TLS_CHILDREN_ON_DEMAND 0x800 lives beside the item tree.
constexpr DWORD TLS_KEYBOARD = 0x1000;
constexpr DWORD TLS_KEY_EVENTS = 0x8000;
constexpr DWORD TLS_OWNER_MEASURE = 0x10000;
constexpr DWORD TLS_RUBBER_BAND = 0x40000;
constexpr DWORD TLS_DROP_MARKER_ORDERED = 0x80000; // both 0x2000000 and 0x4000000
constexpr DWORD TLS_STANDARD_SCROLLBARS = 0x100000;
constexpr DWORD TLS_OWNER_DRAG_CURSOR = 0x200000;
constexpr DWORD TLS_NO_CLICK_SELECT = 0x400000;
constexpr DWORD TLS_AUTOHIDE_SCROLLBARS = 0x800000;
constexpr DWORD TLS_FULL_ROW_SELECT = 0x1000000;
constexpr DWORD TLS_GRID_DROP_MARKER = 0x2000000;
constexpr DWORD TLS_KEEP_MOVE_ORDER = 0x4000000;
constexpr DWORD TLS_CACHED_BACKGROUND = 0x8000000;
constexpr DWORD TLS_REMEMBER_PAGE = 0x10000000;
constexpr DWORD TLS_SMOOTH_SCROLL = 0x20000000;
constexpr DWORD TLS_CLICK_DESELECTS = 0x40000000;
constexpr DWORD TLS_LARGE_ROWS = 0x80000000;
// The sum of TLS_HEADER 0x400, TLS_HSCROLL 0x200, TLS_VSCROLL 0x100, TLS_NO_DRAGDROP 0x40 and
// TLS_MULTISELECT 0x1.
constexpr DWORD TLS_DEFAULT = 0x741;

// Flows of the cells: rows first or columns first.
constexpr int TLFLOW_ROWS = 1;
constexpr int TLFLOW_COLUMNS = 2;

// Ex-style bits.
constexpr DWORD TLXS_NO_MESSAGES = 0x1;
// Independent of TLXS_NO_MESSAGES: events can go out as a window message, to listeners, both ways
// or not at all. When listeners are on, their result is the one returned to the code that raised
// the event.
constexpr DWORD TLXS_LISTENERS = 0x2;
constexpr DWORD TLXS_NO_CORNER_FILL = 0x4;
constexpr DWORD TLXS_FREE_VSCROLL = 0x8;
constexpr DWORD TLXS_OWNER_DROP_MARKER = 0x10;
constexpr DWORD TLXS_NO_DELETE_KEY = 0x20;
constexpr DWORD TLXS_ROUND_CLIP = 0x40;
constexpr DWORD TLXS_OWNER_CLIP = 0x80;
constexpr DWORD TLXS_NO_DRAG_OVER_PRESSED = 0x400;
constexpr DWORD TLXS_HIT_MARGINS = 0x800;
constexpr DWORD TLXS_OWNER_HIT = 0x1000;
constexpr DWORD TLXS_FILL_BACKGROUND = 0x2000;
constexpr DWORD TLXS_HIDE_SCROLLBARS = 0x4000;
constexpr DWORD TLXS_KEEP_HSCROLLBAR = 0x8000;
constexpr DWORD TLXS_KEEP_VSCROLLBAR = 0x10000;
constexpr DWORD TLXS_PAINT_END_EVENT = 0x20000;
constexpr DWORD TLXS_WHEEL_OVER_ONLY = 0x40000;
// Takes the rectangle where the two scroll bars would meet out of the window region on each
// resize, so the parent shows through there.
constexpr DWORD TLXS_CUT_CORNER = 0x80000;
constexpr DWORD TLXS_FREE_HSCROLL = 0x100000;
constexpr DWORD TLXS_CLIP_OWNER_DRAW = 0x200000;
constexpr DWORD TLXS_OVERLAY_EVENT = 0x400000;
constexpr DWORD TLXS_DRAG_ANY = 0x1000000;
// From CZQTreeListBaseV1_17 on: the owner's background (TLS_OWNER_BACKGROUND)
// paints every pixel of the rectangle it is given, and it looks the same
// after the items scroll by whole rows but for the items area's top row of
// pixels. The control then paints into a kept back buffer without clearing
// it, and a vertical scroll by whole rows moves the pixels on screen and
// paints only the rows uncovered and that top row where it was and went.
constexpr DWORD TLXS_OWNER_BACKGROUND_COVERS = 0x2000000;

// Codes of SetArea and GetArea; the top bit of SetArea's code applies the
// frame layout.
constexpr int TLA_FRAME = 1;
// These are plain codes, not bits, so two of them cannot be combined; only TLA_APPLY may be added
// to one.
constexpr int TLA_ITEMS = 3;
constexpr int TLA_VSCROLL = 4;
constexpr int TLA_HSCROLL = 5;
constexpr int TLA_HEADER = 6;
constexpr int TLA_UP_ARROW = 7;
constexpr int TLA_DOWN_ARROW = 8;
constexpr int TLA_LEFT_ARROW = 9;
constexpr int TLA_RIGHT_ARROW = 16;
constexpr int TLA_CLIP = 17;
// The one area that holds four distances instead of a position, which is why SetArea does not
// shift it by the frame's corner.
constexpr int TLA_HIDE_MARGINS = 18;
// GetArea answers this code with an empty rectangle, and SetArea stores nothing for it.
constexpr int TLA_HIDE_EXTRA = 19;
// The cast is needed because 0x80000000 does not fit a positive int. SetArea and GetArea mask the
// bit off before they look at the code, so TLA_ITEMS | TLA_APPLY still names the item area.
constexpr int TLA_APPLY = static_cast<int>(0x80000000u);

// Scroll-arrow area codes.
constexpr int TLPA_NONE = 1;
// GetPressedArea returns one of these, with TLPA_NONE, not zero, when no arrow is concerned.
constexpr int TLPA_UP = 2;
constexpr int TLPA_DOWN = 4;
constexpr int TLPA_LEFT = 8;
constexpr int TLPA_RIGHT = 16;

// Image list types.
constexpr int TLIL_NORMAL = 0;
// There is no type 1; GetImageList and SetImageList treat it like any unknown type, record
// E_INVALIDARG and return null.
constexpr int TLIL_SELECTED = 2;
// A list given for this type must hold at least five images, in the order of the built-in buttons;
// a shorter one or null brings the built-in pictures back.
constexpr int TLIL_BUTTONS = 3;

// Masks of TLCItemInfo.
constexpr UINT TLIF_TEXT = 0x01;
constexpr UINT TLIF_IMAGE = 0x02;
constexpr UINT TLIF_DATA = 0x04;
constexpr UINT TLIF_STATE = 0x08;
// Required in each GetItem and SetItem call, since it says that the item field is filled in.
// Without it both record E_POINTER and return 0.
constexpr UINT TLIF_HANDLE = 0x10;
constexpr UINT TLIF_SELECTED_IMAGE = 0x20;
// Honoured by GetItem only; whether an item has children follows from the tree and is not set
// through this record.
constexpr UINT TLIF_CHILDREN = 0x40;

// The request and the answer of GetItem and SetItem. The mask picks the fields that take part;
// GetItem leaves the others as the caller had them, and SetItem does not read them.
struct TLCItemInfo {
    UINT mask = 0;
    HTLITEM item = nullptr;
    // SetItem passes this word on whole, so a caller that wants to change one bit uses
    // ModifyItemState or reads the state first.
    DWORD state = 0;
    DWORD stateMask = 0;
    // After GetItem this points at the item's own text, not at a copy: don't free it or keep it
    // beyond the item's life. SetItem ignores a null text even when TLIF_TEXT is set.
    char* text = nullptr;
    int textMax = 0;
    int image = -1;
    int selectedImage = -1;
    // GetItem gives 1 or 0 here, not the number of children.
    int children = 0;
    DWORD_PTR data = 0;
};

// Three DWORDs and the path: 12 + 260 = 272 bytes. It must follow any change to the record,
// because GetInfo refuses a record whose size differs.
constexpr DWORD kTLCModuleInfoSize = 272;
struct TLCModuleInfo {
    DWORD size = kTLCModuleInfoSize;
    DWORD version = 0;
    DWORD flags = 0;
    char path[260] = {};
};

// Twelve four-byte fields, 48 bytes, and the 60 bytes of an ANSI LOGFONT. SetLook and GetLook
// return 0 for any other size, so a changed field needs a changed constant.
constexpr DWORD kTLCLookSize = 108;
// The header bits take effect only while a header exists; without one SetLook and GetLook pass
// over them and still return 1.
constexpr DWORD TLLK_HEADER_LINE = 0x01;
constexpr DWORD TLLK_HEADER_TEXT = 0x02;
constexpr DWORD TLLK_HEADER_SHADOW = 0x04;
constexpr DWORD TLLK_HEADER_VALUE = 0x08;
constexpr DWORD TLLK_LINE = 0x20;
constexpr DWORD TLLK_DROP_MARKER = 0x40;
constexpr DWORD TLLK_SCROLLER_RENDER = 0x80;
constexpr DWORD TLLK_HEADER_FONT = 0x100;
// The mask works as in TLCItemInfo. The size is preset by the initializer and must not be cleared,
// for instance by a memset, before the call.
struct TLCLook {
    DWORD size = kTLCLookSize;
    DWORD mask = 0;
    COLORREF headerLine = 0;
    COLORREF headerText = 0;
    // Travels together with headerShadowColor under TLLK_HEADER_SHADOW: set both, or the other one
    // goes in with its default of 0.
    int headerShadow = 0;
    COLORREF headerShadowColor = 0;
    int headerValue = 0;
    COLORREF line = 0;
    COLORREF dropMarker = 0;
    // Filled by GetLook with fixed values; SetLook takes nothing from it.
    int scrollerRender[3] = {};
    LOGFONT headerFont{};
};

// The part of the interface that every version shares. Methods that return int mostly give 1 for
// success and 0 for failure, and failures on a bad item are recorded for GetLastError. Items are
// passed as raw handles that the tree owns.
class CZQTreeListBase : public CWnd {
public:
    virtual TLCTextCallback SetTextCallback(TLCTextCallback callback) = 0;
    // The numbers in the Reserved names count declarations: InsertColumn is the 48th and the next
    // placeholder, after ten more methods, is Reserved58. Inserting, removing or moving a method
    // above a placeholder breaks that count, so new methods belong in a later version class.
    virtual int Reserved47() = 0;
    virtual int InsertColumn(int position, int key) = 0;
    // Except for the hide margins, the rectangle is in the parent's client coordinates and is
    // stored relative to the frame, so set TLA_FRAME first. Several areas can be set in a row and
    // TLA_APPLY added to the last call only.
    virtual void SetArea(int code, const RECT* rect) = 0;
    // The last argument is 0 or 1. Success also resizes the control to the picture's width and
    // height.
    virtual int SetBackgroundPicture(const BITMAPINFOHEADER* header, const void* bits, int which) = 0;
    virtual void SetHoverNotify(int enable, int delay) = 0;
    virtual int GetItem(TLCItemInfo* info) = 0;
    virtual int SetItem(const TLCItemInfo* info) = 0;
    // In client coordinates, so the result moves as the list scrolls; GetItemBounds gives the same
    // rectangle without the scroll offset.
    virtual int GetItemRect(HTLITEM item, RECT* rect, int ignored) = 0;
    virtual int GetCount() = 0;
    virtual int GetIndent() = 0;
    virtual void SetIndent(int pixels) = 0;
    virtual int Reserved58() = 0;
    virtual void Reserved59(int) = 0;
    virtual HTLITEM GetNextItem(HTLITEM item, int code) = 0;
    virtual HTLITEM GetChildItem(HTLITEM item) = 0;
    virtual HTLITEM GetNextSiblingItem(HTLITEM item) = 0;
    virtual HTLITEM GetPrevSiblingItem(HTLITEM item) = 0;
    virtual HTLITEM GetParentItem(HTLITEM item) = 0;
    virtual HTLITEM GetFirstVisibleItem() = 0;
    virtual HTLITEM GetNextVisibleItem(HTLITEM item) = 0;
    virtual HTLITEM GetPrevVisibleItem(HTLITEM item) = 0;
    virtual HTLITEM GetSelectedItem() = 0;
    virtual HTLITEM GetRootItem() = 0;
    virtual CString GetItemText(HTLITEM item) = 0;
    virtual DWORD_PTR GetItemData(HTLITEM item) = 0;
    virtual int SetItemText(HTLITEM item, const char* text) = 0;
    virtual int SetItemData(HTLITEM item, DWORD_PTR data) = 0;
    virtual bool ItemHasChildren(HTLITEM item) = 0;
    virtual int GetVisibleCount() = 0;
    virtual COLORREF GetBkColor() = 0;
    virtual COLORREF SetBkColor(COLORREF colour) = 0;
    virtual COLORREF GetTextColor() = 0;
    virtual COLORREF SetTextColor(COLORREF colour) = 0;
    virtual COLORREF GetSelectionColor() = 0;
    virtual COLORREF SetSelectionColor(COLORREF colour) = 0;
    virtual int GetItemHeight() = 0;
    virtual int SetItemHeight(short pixels) = 0;
    virtual int GetSelectedCount() = 0;
    virtual HTLITEM GetNextSelectedItem(HTLITEM item) = 0;
    // Takes ownership: the font must come from new and must not be deleted by the caller. Null is
    // refused and the old font stays.
    virtual int SetFont(CFont* font) = 0;
    virtual void SetStyle(DWORD style) = 0;
    virtual DWORD GetStyle() = 0;
    virtual int SetLook(const TLCLook* look) = 0;
    virtual int GetLook(TLCLook* look) = 0;
    virtual int GetItemImage(HTLITEM item, int* image, int* selectedImage) = 0;
    virtual int SetItemImage(HTLITEM item, int image, int selectedImage) = 0;
    virtual DWORD SetItemState(HTLITEM item, DWORD state) = 0;
    virtual DWORD GetItemState(HTLITEM item) = 0;
    virtual DWORD ModifyItemState(HTLITEM item, DWORD add, DWORD remove) = 0;
    virtual void SetHeaderTextColor(COLORREF colour) = 0;
    virtual int DeleteItem(HTLITEM item) = 0;
    virtual int DeleteAllItems() = 0;
    virtual int DetachItem(HTLITEM item) = 0;
    virtual int Expand(HTLITEM item, int code) = 0;
    virtual int ExpandEx(HTLITEM item, int code, int recursive) = 0;
    virtual HTLITEM InsertElement(HTLITEM element, HTLITEM parent, HTLITEM after) = 0;
    virtual HTLITEM InsertItem(const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after) = 0;
    virtual HTLITEM InsertDataItem(DWORD_PTR data, HTLITEM parent, HTLITEM after) = 0;
    virtual HTLITEM InsertTextItem(const char* text, HTLITEM parent, HTLITEM after) = 0;
    virtual HTLITEM InsertItemWithState(const char* text, DWORD_PTR data, DWORD state, HTLITEM parent,
                                        HTLITEM after) = 0;
    virtual HTLITEM InsertDataItemWithState(DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after) = 0;
    virtual HTLITEM InsertTextItemWithState(const char* text, DWORD state, HTLITEM parent, HTLITEM after) = 0;
    virtual int Reserved109(int, int, int) = 0;
    virtual int SelectItem(HTLITEM item) = 0;
    virtual int ScrollToItem(HTLITEM item) = 0;
    virtual HTLITEM HitTest(int x, int y, int ignored) = 0;
    virtual int EnsureVisible(HTLITEM item) = 0;
    // Adds up the first columns in the order they stand on screen, not in the order they were
    // inserted.
    virtual int GetColumnsWidth(int count) = 0;
    virtual CImageList* GetImageList(int type) = 0;
    // The list is only borrowed, so the caller keeps it alive while it is set. Returns the list
    // used before, or null if that was the built-in button list.
    virtual CImageList* SetImageList(CImageList* list, int type) = 0;
    virtual int SetViewMode(int mode) = 0;
    virtual int GetViewMode() = 0;
    virtual SIZE SetItemSize(int width, int height) = 0;
    virtual SIZE SetItemSizeBySize(SIZE size) = 0;
    virtual SIZE GetItemSize() = 0;
    virtual int SetFlow(int flow) = 0;
    virtual int GetFlow() = 0;
    virtual SIZE SetIconSize(int large, int width, int height) = 0;
    virtual SIZE GetIconSize(int large) = 0;
    virtual int SortChildren(HTLITEM parent, int ascending, int recursive) = 0;
    virtual int SortChildrenByColumn(HTLITEM parent, int column, int ascending, int recursive) = 0;
    virtual HRESULT GetLastError(int index) = 0;
    virtual int Reserved129(int, int) = 0;
    virtual int Reserved130() = 0;
    virtual int Reserved131(int, int, int) = 0;
    // A null window keeps the present one and changes the message number alone. A number of zero
    // or less stops the messages.
    virtual int SetNotifyTarget(int message, CWnd* window) = 0;
    virtual int Reserved133(int, int) = 0;
    virtual CHeaderCtrl* GetHeaderCtrl() = 0;
    virtual int Reserved135(int) = 0;
    virtual int GetInfo(TLCModuleInfo* info) = 0;
    virtual int Reserved137(int, int) = 0;
    virtual void EnableCheckToggle(int enable) = 0;
    virtual void EnableDragMove(int enable) = 0;
    virtual int SetFontIndirect(const LOGFONT* font) = 0;
    virtual int SetViewModeEx(int mode, int force) = 0;
    virtual void RedrawItem(HTLITEM item) = 0;
    virtual int SortChildrenEx(HTLITEM parent, int ascending, int recursive, int ignored) = 0;
    virtual int SortChildrenByColumnEx(HTLITEM parent, int column, int ascending, int recursive,
                                       TLCCompareFunc compare) = 0;
    virtual int GetPressedArea(int* pressed, RECT* rect) = 0;
};

// The empty version classes add no methods; they exist as types that a dynamic cast can find.
// Since each derives from the one before, a control built on a late version passes the cast to
// every earlier one, and a cast to a version later than the control's own gives null.
class CZQTreeListBaseV1_1 : public CZQTreeListBase {};
class CZQTreeListBaseV1_2 : public CZQTreeListBaseV1_1 {};
class CZQTreeListBaseV1_3 : public CZQTreeListBaseV1_2 {};
class CZQTreeListBaseV1_4 : public CZQTreeListBaseV1_3 {};

class CZQTreeListBaseV1_5 : public CZQTreeListBaseV1_4 {
public:
    // A null text starts with the item's own text, and a null rectangle places the editor on the
    // item. The editor deletes itself when it closes, so the returned pointer must not be deleted
    // or kept past that. Null means that no editor was opened.
    virtual CZQ_LabelDlg* EditLabel(HTLITEM item, const char* text, const RECT* rect) = 0;
    virtual BOOL ForwardPreTranslateMessage(MSG* msg) = 0;
    virtual UINT GetTextFormat() = 0;
    virtual UINT SetTextFormat(UINT format) = 0;
    // Replaces the whole word and returns the old one; to add a bit, pass GetExStyle() with the
    // bit ORed in.
    virtual DWORD SetExStyle(DWORD exStyle) = 0;
    virtual DWORD GetExStyle() = 0;
    virtual tagsTLCNBaseMessageData* GetNotifyData() = 0;
    // Takes exactly 0 for the horizontal bar or 1 for the vertical one; other values give null, as
    // does a bar not yet created.
    virtual CScrollBar* GetScrollBar(int vertical) = 0;
    virtual int HideHeader(int hide) = 0;
    // A bit named in both add and remove ends up cleared, because remove is applied last. Returns
    // the word as it was before.
    virtual DWORD SetScrollerOptions(int horizontal, int second, DWORD add, DWORD remove) = 0;
    virtual DWORD GetScrollerOptions(int horizontal, int second) = 0;
};

class CZQTreeListBaseV1_6 : public CZQTreeListBaseV1_5 {};
class CZQTreeListBaseV1_7 : public CZQTreeListBaseV1_6 {};
class CZQTreeListBaseV1_8 : public CZQTreeListBaseV1_7 {};
class CZQTreeListBaseV1_9 : public CZQTreeListBaseV1_8 {};
class CZQTreeListBaseV1_10 : public CZQTreeListBaseV1_9 {};
class CZQTreeListBaseV1_11 : public CZQTreeListBaseV1_10 {};
class CZQTreeListBaseV1_12 : public CZQTreeListBaseV1_11 {};
class CZQTreeListBaseV1_13 : public CZQTreeListBaseV1_12 {};

class CZQTreeListBaseV1_14 : public CZQTreeListBaseV1_13 {
public:
    virtual void ShowDropMarker(int x, int y) = 0;
    // Gives areas relative to the control, not in the parent coordinates SetArea takes. False for
    // a null rectangle or an unknown code.
    virtual bool GetArea(int code, RECT* rect) = 0;
    virtual void SetCornerRadius(SIZE radius) = 0;
    virtual SIZE GetCornerRadius() = 0;
    virtual void GetDrawPosition(int* row, int* depth) = 0;
    virtual COLORREF SetCommentColor(COLORREF colour) = 0;
    virtual COLORREF GetCommentColor() = 0;
    // Refuses negative margins and margins that together exceed the item's width or height; the
    // old ones then stay.
    virtual bool SetItemMargins(HTLITEM item, const RECT* margins) = 0;
    virtual bool GetItemBounds(HTLITEM item, RECT* rect) = 0;
    // Takes a client rectangle and stores it as margins of the item, so the clipped part moves
    // with the item when the list scrolls.
    virtual int SetItemClip(HTLITEM item, const RECT* rect) = 0;
    virtual HTLITEM GetLastVisibleItem() = 0;
    virtual void ResetItemHeights(HTLITEM item) = 0;
    virtual bool SetScrollPosition(POINT position, int redraw) = 0;
    virtual POINT GetScrollPosition() = 0;
    virtual SIZE GetContentSize() = 0;
    // In and out: takes a wanted size of the item area and returns the window rectangle that gives
    // it, placed at the frame's corner.
    virtual void CalcWindowRectForItemArea(RECT* rect) = 0;
    virtual int EnsureVisibleEx(HTLITEM item, int animate) = 0;
};

class CZQTreeListBaseV1_15 : public CZQTreeListBaseV1_14 {};

class CZQTreeListBaseV1_16 : public CZQTreeListBaseV1_15 {
public:
    virtual int DetachItemQuiet(HTLITEM item) = 0;
    virtual void SetItemCustomText(HTLITEM item, int ignored, int on) = 0;
};

// Understands TLXS_OWNER_BACKGROUND_COVERS.
class CZQTreeListBaseV1_17 : public CZQTreeListBaseV1_16 {};

// Creates the program's tree-list control with style TLS_DEFAULT, black
// texts on white, as a visible child of the parent; null when it cannot be
// made.
CZQTreeListBase* CreateZQTreeListCtrl(CWnd* parent, const RECT& rect, const char* firstPicture,
                                      const char* secondPicture, UINT id, UINT buttonBitmap, UINT dropCursor,
                                      UINT noDropCursor);
// The entry of dialogs that asked the tree-list library for a control with
// an id: the program's own control, without pictures or cursors.
CZQTreeListBase* CreateZQTreeListCtrl_ID(CWnd* parent, const RECT& rect, UINT id);
// Destroys the window and deletes the control; 0 for null.
int DestroyZQTreeListCtrl(CZQTreeListBase* control);
