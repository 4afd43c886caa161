// The program's tree-list control: one child window over an item tree,
// shown as indented rows with buttons, tree lines, check boxes and header
// columns (view mode 0), as a grid of large icons (mode 1), or as rows with
// icon grids below them (mode 3). It scrolls itself (optionally smoothly),
// selects with mouse, keys and rubber band, reorders items by drag and
// drop, edits labels in place and reports everything as numbered events to
// its notification window and its listeners.
//
// The window, the interface and the item fields are in TreeListCtrl.cpp,
// layout, scrolling and painting in TreeListLayout.cpp, mouse, keys,
// selection and drag and drop in TreeListInput.cpp.
#pragma once

#include "gui/composite/LabelDlg.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"

#include <memory>
#include <vector>

class CDC;
class CFont;
class CHeadCtrlEx;
class CImageList;
class CZQ_DIB;
class CZQDCLayer;
class CZQ_ScrollBar;
class CZQ_Fader;

constexpr UINT kTreeListHeaderId = 1005;
constexpr UINT kTreeListVScrollId = 1003;
constexpr UINT kTreeListHScrollId = 1004;
constexpr UINT kTreeListVScrollerId = 1006;
constexpr UINT kTreeListHScrollerId = 1007;
// The timer that repeats a held arrow key.
constexpr UINT_PTR kTreeListArrowTimer = 2;

// Codes of GetRelatedItem live beside the item tree; view modes here.
constexpr int TLVM_ROWS = 0;
constexpr int TLVM_ICONS = 1;
constexpr int TLVM_MIXED = 3;

class CZQTreeListCtrl : public CZQTreeListBaseV1_17,
                        public CZQTreeListCtrlListenerAccu,
                        public CZQ_LabelDlgListener,
                        private TreeItemTreeHost {
public:
    CZQTreeListCtrl(CWnd* notify, DWORD style, COLORREF text, COLORREF comment, COLORREF selection, COLORREF background,
                    const char* firstPicture, const char* secondPicture, UINT buttonBitmap, UINT dropCursor,
                    UINT noDropCursor);
    ~CZQTreeListCtrl() override;

    // ---- interface ----
    TLCTextCallback SetTextCallback(TLCTextCallback callback) override { return m_tree.SetTextCallback(callback); }
    int Reserved47() override { return 0; }
    int InsertColumn(int position, int key) override;
    void SetArea(int code, const RECT* rect) override;
    int SetBackgroundPicture(const BITMAPINFOHEADER* header, const void* bits, int which) override;
    void SetHoverNotify(int enable, int delay) override;
    int GetItem(TLCItemInfo* info) override;
    int SetItem(const TLCItemInfo* info) override;
    int GetItemRect(HTLITEM item, RECT* rect, int ignored) override;
    int GetCount() override { return m_tree.GetCount(); }
    int GetIndent() override { return m_indent; }
    void SetIndent(int pixels) override;
    int Reserved58() override { return 0; }
    void Reserved59(int) override {}
    HTLITEM GetNextItem(HTLITEM item, int code) override { return m_tree.GetNextItem(item, code); }
    HTLITEM GetChildItem(HTLITEM item) override { return m_tree.GetChildItem(item); }
    HTLITEM GetNextSiblingItem(HTLITEM item) override { return m_tree.GetNextSiblingItem(item); }
    HTLITEM GetPrevSiblingItem(HTLITEM item) override { return m_tree.GetPrevSiblingItem(item); }
    HTLITEM GetParentItem(HTLITEM item) override { return m_tree.GetParentItem(item); }
    HTLITEM GetFirstVisibleItem() override;
    HTLITEM GetNextVisibleItem(HTLITEM item) override { return m_tree.GetNextVisibleItem(item); }
    HTLITEM GetPrevVisibleItem(HTLITEM item) override { return m_tree.GetPrevVisibleItem(item); }
    HTLITEM GetSelectedItem() override { return m_tree.GetSelectedItem(); }
    HTLITEM GetRootItem() override { return m_tree.GetRootItem(); }
    CString GetItemText(HTLITEM item) override;
    DWORD_PTR GetItemData(HTLITEM item) override { return m_tree.GetItemData(item); }
    int SetItemText(HTLITEM item, const char* text) override { return m_tree.SetItemText(item, text); }
    int SetItemData(HTLITEM item, DWORD_PTR data) override { return m_tree.SetItemData(item, data); }
    bool ItemHasChildren(HTLITEM item) override { return m_tree.ItemHasChildren(item); }
    int GetVisibleCount() override;
    COLORREF GetBkColor() override { return m_background; }
    COLORREF SetBkColor(COLORREF colour) override;
    COLORREF GetTextColor() override { return m_text; }
    COLORREF SetTextColor(COLORREF colour) override { return ReplaceColour(m_text, colour); }
    COLORREF GetSelectionColor() override { return m_selection; }
    COLORREF SetSelectionColor(COLORREF colour) override { return ReplaceColour(m_selection, colour); }
    int GetItemHeight() override { return RowHeight(nullptr); }
    int SetItemHeight(short pixels) override;
    int GetSelectedCount() override { return m_tree.GetSelectedCount(); }
    HTLITEM GetNextSelectedItem(HTLITEM item) override { return m_tree.GetNextSelectedItem(item); }
    int SetFont(CFont* font) override;
    void SetStyle(DWORD style) override;
    DWORD GetStyle() override { return m_style; }
    int SetLook(const TLCLook* look) override;
    int GetLook(TLCLook* look) override;
    int GetItemImage(HTLITEM item, int* image, int* selectedImage) override;
    int SetItemImage(HTLITEM item, int image, int selectedImage) override;
    DWORD SetItemState(HTLITEM item, DWORD state) override { return m_tree.SetItemState(item, state); }
    DWORD GetItemState(HTLITEM item) override { return m_tree.GetItemState(item); }
    DWORD ModifyItemState(HTLITEM item, DWORD add, DWORD remove) override
    {
        return m_tree.ModifyItemState(item, add, remove);
    }
    void SetHeaderTextColor(COLORREF colour) override;
    int DeleteItem(HTLITEM item) override { return m_tree.DeleteItem(item); }
    int DeleteAllItems() override { return m_tree.DeleteAllItems(); }
    int DetachItem(HTLITEM item) override { return m_tree.DetachItem(item); }
    int Expand(HTLITEM item, int code) override { return m_tree.Expand(item, code); }
    int ExpandEx(HTLITEM item, int code, int recursive) override { return m_tree.ExpandEx(item, code, recursive); }
    HTLITEM InsertElement(HTLITEM element, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertElement(element, parent, after);
    }
    HTLITEM InsertItem(const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertItem(text, data, parent, after);
    }
    HTLITEM InsertDataItem(DWORD_PTR data, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertDataItem(data, parent, after);
    }
    HTLITEM InsertTextItem(const char* text, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertTextItem(text, parent, after);
    }
    HTLITEM InsertItemWithState(const char* text, DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertItemWithState(text, data, state, parent, after);
    }
    HTLITEM InsertDataItemWithState(DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertDataItemWithState(data, state, parent, after);
    }
    HTLITEM InsertTextItemWithState(const char* text, DWORD state, HTLITEM parent, HTLITEM after) override
    {
        return m_tree.InsertTextItemWithState(text, state, parent, after);
    }
    int Reserved109(int, int, int) override { return 0; }
    int SelectItem(HTLITEM item) override;
    int ScrollToItem(HTLITEM item) override;
    HTLITEM HitTest(int x, int y, int ignored) override;
    int EnsureVisible(HTLITEM item) override { return EnsureVisibleEx(item, 0); }
    int GetColumnsWidth(int count) override;
    CImageList* GetImageList(int type) override;
    CImageList* SetImageList(CImageList* list, int type) override;
    int SetViewMode(int mode) override { return SetViewModeEx(mode, 0); }
    int GetViewMode() override { return m_viewMode; }
    SIZE SetItemSize(int width, int height) override;
    SIZE SetItemSizeBySize(SIZE size) override { return SetItemSize(size.cx, size.cy); }
    SIZE GetItemSize() override { return m_cell; }
    int SetFlow(int flow) override;
    int GetFlow() override { return m_flow; }
    SIZE SetIconSize(int large, int width, int height) override;
    SIZE GetIconSize(int large) override { return large ? m_largeImage : m_smallImage; }
    int SortChildren(HTLITEM parent, int ascending, int recursive) override
    {
        return SortChildrenEx(parent, ascending, recursive, 0);
    }
    int SortChildrenByColumn(HTLITEM parent, int column, int ascending, int recursive) override
    {
        return SortChildrenByColumnEx(parent, column, ascending, recursive, nullptr);
    }
    HRESULT GetLastError(int index) override { return m_tree.GetLastError(index); }
    int Reserved129(int, int) override { return 0; }
    int Reserved130() override { return 0; }
    int Reserved131(int, int, int) override { return 0; }
    int SetNotifyTarget(int message, CWnd* window) override;
    int Reserved133(int, int) override { return 0; }
    CHeaderCtrl* GetHeaderCtrl() override;
    int Reserved135(int) override { return 0; }
    int GetInfo(TLCModuleInfo* info) override;
    int Reserved137(int, int) override { return 0; }
    void EnableCheckToggle(int enable) override { m_checkToggle = enable != 0; }
    void EnableDragMove(int enable) override { m_dragMove = enable != 0; }
    int SetFontIndirect(const LOGFONT* font) override;
    int SetViewModeEx(int mode, int force) override;
    void RedrawItem(HTLITEM item) override;
    int SortChildrenEx(HTLITEM parent, int ascending, int recursive, int ignored) override
    {
        return m_tree.SortChildrenEx(parent, ascending, recursive, ignored);
    }
    int SortChildrenByColumnEx(HTLITEM parent, int column, int ascending, int recursive,
                               TLCCompareFunc compare) override
    {
        return m_tree.SortChildrenByColumnEx(parent, column, ascending, recursive, compare);
    }
    int GetPressedArea(int* pressed, RECT* rect) override;
    CZQ_LabelDlg* EditLabel(HTLITEM item, const char* text, const RECT* rect) override;
    BOOL ForwardPreTranslateMessage(MSG* msg) override;
    UINT GetTextFormat() override { return m_textFormat; }
    UINT SetTextFormat(UINT format) override;
    DWORD SetExStyle(DWORD exStyle) override;
    DWORD GetExStyle() override { return m_exStyle; }
    tagsTLCNBaseMessageData* GetNotifyData() override { return &m_notifyData; }
    CScrollBar* GetScrollBar(int vertical) override;
    int HideHeader(int hide) override;
    DWORD SetScrollerOptions(int horizontal, int second, DWORD add, DWORD remove) override;
    DWORD GetScrollerOptions(int horizontal, int second) override;
    void ShowDropMarker(int x, int y) override;
    bool GetArea(int code, RECT* rect) override;
    void SetCornerRadius(SIZE radius) override;
    SIZE GetCornerRadius() override { return m_cornerRadius; }
    void GetDrawPosition(int* row, int* depth) override;
    COLORREF SetCommentColor(COLORREF colour) override { return ReplaceColour(m_comment, colour); }
    COLORREF GetCommentColor() override { return m_comment; }
    bool SetItemMargins(HTLITEM item, const RECT* margins) override;
    bool GetItemBounds(HTLITEM item, RECT* rect) override;
    int SetItemClip(HTLITEM item, const RECT* rect) override;
    HTLITEM GetLastVisibleItem() override;
    void ResetItemHeights(HTLITEM item) override;
    bool SetScrollPosition(POINT position, int redraw) override;
    POINT GetScrollPosition() override { return m_target; }
    SIZE GetContentSize() override;
    void CalcWindowRectForItemArea(RECT* rect) override;
    int EnsureVisibleEx(HTLITEM item, int animate) override;
    int DetachItemQuiet(HTLITEM item) override { return m_tree.DetachItemQuiet(item); }
    void SetItemCustomText(HTLITEM item, int ignored, int on) override;

    // ---- the control's own ----
    virtual HTLITEM GetRelatedItem(HTLITEM item, int code) { return m_tree.GetRelatedItem(item, code); }
    virtual void RefreshBackgroundLayer();

    // Event exits.
    LRESULT SendNotify(CWnd* window, int message, int code, LPARAM data);
    LRESULT NotifyItemEvent(int code, HTLITEM item, const POINT* point, DWORD_PTR extra1, DWORD_PTR extra2,
                            DWORD_PTR extra3);
    LRESULT Notify(int code, LPARAM data) { return SendNotify(m_notifyWindow, m_notifyMessage, code, data); }

    CZQTreeItemTree& Tree() { return m_tree; }
    const TLCDragInfo& Snapshot() const { return m_snapshot; }
    RECT ItemArea() const { return m_areas[kItems]; }
    // One smooth-scrolling step over dt seconds (the 30 ms timer's work).
    void SmoothScrollStep(double seconds);
    POINT GetAppliedOffset() const { return m_offset; }

    void zqldLabelDlgClosed(const CZQ_Sender& sender) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Stored areas, relative to the frame's top-left corner.
    enum AreaIndex { kItems, kHeader, kVScroll, kHScroll, kUp, kDown, kLeft, kRight, kClip, kHideMargins, kAreaCount };
    static int AreaIndexOf(int code);

    // ---- TreeItemTreeHost ----
    void InvalidateLayout() override { m_layoutValid = false; }
    void ClampScrollPosition() override;
    void RedrawItems() override { RedrawItem(nullptr); }
    void ResetDrawingState() override;
    void ScrollToOrigin() override;
    void ItemEvent(int event, HTLITEM item) override;
    void ContentChanged() override;
    HTLITEM TopDrawnItem() override;

    // ---- window ----
    int OnCreate();
    void OnSize();
    void LayoutDefaultAreas();
    void FitOwnerAreasToBars();
    void ApplyFrameLayout();
    // The display position of a header item, -1 for none.
    int HeaderPosition(int item) const;
    void UpdateHeaderWindow();
    void UpdateStandardBars();
    void PlaceChildren();
    void RebuildSnapshot();
    void Redraw() { Invalidate(FALSE); }
    bool HasNotifyTarget() const;
    // Stores the colour, redraws and answers the previous one.
    COLORREF ReplaceColour(COLORREF& slot, COLORREF colour);

    // ---- layout (TreeListLayout.cpp) ----
    int FontRowHeight();
    int RowHeight(HTLITEM item);
    int ItemWidth(HTLITEM item, int depth);
    void MakeLayoutValid();
    void LayoutRows();
    void LayoutCells(HTLITEM first, int top, bool allTopLevel, RECT* bounds);
    void LayoutMixed();
    bool ShowsCheckBox(HTLITEM item) const;
    bool HasButton(HTLITEM item);
    int Depth(HTLITEM item) const;
    int ItemsPerRow() const;
    int CountRows(HTLITEM below, HTLITEM stop);
    void SetPosition(bool horizontal, int value, bool animate);
    void ApplyOffset(bool horizontal, int value);
    // Whether a vertical scroll by delta may move the items area's pixels on
    // screen and leave only the uncovered rows to paint.
    bool CanMovePixels(int delta);
    // Whether what DrawBackground paints covers the whole paint rectangle.
    bool BackgroundCoversPaint() const;
    void LineStep(bool horizontal, int direction, bool animate);
    void PageStep(int direction);
    void ShowChildren(HTLITEM item);
    void OnTimerSmooth();
    void OnDragAutoScroll();
    void OnScrollMessage(bool horizontal, int code);
    void UpdateStandardBarsForContent();
    // The skinned scrollers, used without standard bars: made, skinned from
    // the background pictures at their areas and deleted with the frame
    // layout; ranges, values and thumbs follow the content before painting.
    void UpdateScrollers();
    void UpdateScrollersForContent();
    CZQ_Fader* Scroller(bool horizontal) const { return m_scrollers[horizontal ? 1 : 0].get(); }
    // The scrollers' reports: a value the user dragged to, and a click.
    class ListScroller;
    class ScrollerReports;
    void OnScrollerWheel(int delta);
    std::unique_ptr<CZQ_DIB> OwnerPaintedScrollerLook(DWORD kind);
    void OnScrollerDragged(CZQ_Fader* scroller, long value);
    void OnScrollerClicked() { SetFocus(); }
    // TLXS_HIDE_SCROLLBARS: pushes unneeded bars out of sight by enlarging
    // the window, and shrinks it back when they are needed again.
    void ApplyBarHiding();
    SIZE HiddenBarGrowth() const;
    void ResizeSelf(SIZE delta);
    void PrepareForPaint();
    // Null update: all of the paint rectangle.
    void Paint(CDC* dc, const RECT& paint, HRGN update = nullptr);
    void DrawBackground(CDC* dc, const RECT& paint);
    void DrawItems(CDC* dc);
    void DrawRow(CDC* dc, HTLITEM item, int depth, const RECT& row);
    void DrawCell(CDC* dc, HTLITEM item, const RECT& cell);
    void DrawColumnTexts(CDC* dc, HTLITEM item, const RECT& row);
    bool OwnerDrawsText(CDC* dc, HTLITEM item, int column, const char* text, UINT format, const RECT& rect);
    void NoteDrawnItem(HTLITEM item, const RECT& client);
    RECT ClientRectOf(const RECT& content) const;
    void FindDrawnItems();

    // ---- input (TreeListInput.cpp) ----
    void OnMouse(int kind, UINT flags, POINT point, int delta);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDblClk(POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnWheel(POINT point, int delta);
    void OnKeyDown(UINT key);
    void SendKeyEvent(UINT message, WPARAM key, LPARAM flags);
    void ChangeSelection(HTLITEM item, UINT flags, int cause, bool buttonUp);
    void SelectWithoutClearing(HTLITEM item);
    bool InButton(HTLITEM item, POINT content) const;
    bool InCheckBox(HTLITEM item, POINT content) const;
    void ToggleCheck(HTLITEM item);
    int ArrowAreaAt(POINT point) const;
    void StepArrow(int area);
    void UpdateRubberBand(POINT point);
    void DrawBandFrame();
    void DragMotion(UINT flags, POINT point);
    bool Drop(POINT point);
    void RemoveDropMarker();
    void HoverTick();
    void DeleteSelection();
    POINT ToContent(POINT client) const;

    CZQTreeItemTree m_tree;
    CWnd* m_notifyWindow;
    int m_notifyMessage = -1;
    DWORD m_style;
    DWORD m_exStyle = 0;
    CString m_pictureNames[2];
    RECT m_frame{};
    RECT m_appliedFrame{};
    RECT m_areas[kAreaCount]{};
    // The areas as the owner set them; a standard bar that hides lends its
    // place to its neighbours in m_areas.
    RECT m_ownerAreas[kAreaCount]{};
    bool m_areasSet = false;
    SIZE m_cornerRadius{20, 20};
    HRGN m_clipRegion = nullptr;
    std::unique_ptr<CZQ_DIB> m_pictures[2];
    CImageList* m_normalImages = nullptr;
    CImageList* m_selectedImages = nullptr;
    CImageList* m_buttonImages = nullptr;
    std::unique_ptr<CImageList> m_builtinButtons;
    int m_buttonWidth = 20;
    int m_indent = 10;
    int m_rowHeight = -1;
    SIZE m_cell{64, 64};
    SIZE m_largeImage{32, 32};
    SIZE m_smallImage{16, 16};
    COLORREF m_background;
    COLORREF m_text;
    COLORREF m_comment;
    COLORREF m_selection;
    COLORREF m_line = 0xFFFFFF;
    COLORREF m_dropMarker = 0x6464FF;
    std::unique_ptr<CFont> m_font;
    UINT m_textFormat = 0x800;
    int m_viewMode = TLVM_ROWS;
    int m_flow = TLFLOW_ROWS;
    std::unique_ptr<CHeadCtrlEx> m_header;
    bool m_headerHidden = false;
    std::unique_ptr<CZQ_ScrollBar> m_vbar;
    std::unique_ptr<CZQ_ScrollBar> m_hbar;
    std::unique_ptr<CZQ_Fader> m_scrollers[2];                  // [horizontal]
    std::unique_ptr<CZQ_Listener> m_scrollerReports;            // a ScrollerReports
    DWORD m_scrollerOptions[2][2] = {{0x4028, 0}, {0x4029, 0}}; // [horizontal][second word]
    bool m_vbarShown = true;
    bool m_hbarShown = true;
    bool m_movingSelf = false;
    bool m_vbarHidden = false; // pushed out of sight (TLXS_HIDE_SCROLLBARS)
    bool m_hbarHidden = false;
    int m_hotArea = TLPA_NONE;
    bool m_arrowPressed = false;
    int m_arrowRepeats = 0;
    int m_hoverThreshold = 0;
    int m_hoverEnable = 0;
    HTLITEM m_hovered = nullptr;
    int m_hoverTicks = 0;
    bool m_layoutValid = false;
    bool m_barsValid = false;
    SIZE m_content{-1, -1};
    RECT m_iconBounds{};
    HTLITEM m_topItem = nullptr;
    HTLITEM m_aboveTop = nullptr;
    HTLITEM m_bottomItem = nullptr;
    HTLITEM m_pressedItem = nullptr;
    bool m_drawnItemsKnown = false;
    int m_drawRow = -1;
    int m_drawDepth = 255;
    std::unique_ptr<CZQDCLayer> m_backgroundLayer; // the cached background (TLS_CACHED_BACKGROUND)
    CBitmap m_backBuffer;                          // kept between paints, the client area's size
    SIZE m_backBufferSize{0, 0};
    int m_lastMouseKind = 0;
    POINT m_lastMouse{};
    UINT m_lastKeyFlags = 0;
    bool m_leftPressed = false;
    bool m_draggingOut = false;
    bool m_trackingLeave = false;
    int m_wheelAccu = 0;
    DWORD m_lastWheel = 0;
    bool m_bandActive = false;
    RECT m_band{};
    RECT m_lastBand{};
    bool m_bandDrawn = false;
    POINT m_target{0, 0};
    POINT m_offset{0, 0};
    bool m_dragAllowed = false;
    int m_lastScrollerRedraw = -1;
    long long m_lastTick = 0;
    HCURSOR m_dropCursor = nullptr;
    HCURSOR m_noDropCursor = nullptr;
    TLCDragInfo m_snapshot;
    std::vector<HTLITEM> m_snapshotItems;
    bool m_checkToggle = true;
    bool m_dragMove = true;
    tagsTLCNBaseMessageData m_notifyData;
    CZQ_LabelDlg* m_labelEditor = nullptr;
};
