// A tree-list view: a plain object that puts one tree-list control into a
// parent window and shows view items in it, in nine view modes (rows with
// or without a report header, icon grids, tiles, mixed), with its own
// colours, fonts, columns, focus item and keyboard moves. The view paints
// every item itself when its list box passes the control's requests on
// (TreeListViewPaint.cpp).
#pragma once

#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListViewItem.h"

#include <memory>
#include <vector>

class CDC;
class CFont;
class CHeadCtrlEx;
class CImageList;
class CZQ_DIB;
class CZQ_ZQTLCBaseListbox;
struct tagsZQGUIGenericOptions;
struct tagsZQTLCViewTemplate;
struct HDITEM;
struct TLCDrawInfo;
struct TLCMeasureInfo;

// Colour selectors of SetColors and GetColor.
constexpr DWORD ZQTLCV_TEXT = 0x1;
constexpr DWORD ZQTLCV_BACKGROUND = 0x2;
constexpr DWORD ZQTLCV_COMMENT = 0x4;
constexpr DWORD ZQTLCV_SELECTED_BKG = 0x8;
constexpr DWORD ZQTLCV_SELECTED_TEXT = 0x10;
constexpr DWORD ZQTLCV_SELECTED_PASSIVE = 0x20;
constexpr DWORD ZQTLCV_LINE = 0x40;
constexpr DWORD ZQTLCV_FRAME = 0x80;
constexpr DWORD ZQTLCV_FRAME_SHADOW = 0x100;
constexpr DWORD ZQTLCV_SELECTED_TEXT_BKG = 0x200;
constexpr DWORD ZQTLCV_DOT_FRAME = 0x400;
constexpr DWORD ZQTLCV_ALTERNATIVE_TEXT = 0x800;
constexpr DWORD ZQTLCV_ALTERNATIVE_BKG = 0x1000;
constexpr DWORD ZQTLCV_INACTIVE_TEXT = 0x2000;
constexpr int kViewColourCount = 14;

// The style the view gives its control: multiple selection, owner-drawn
// background and items, key events, standard bars that hide themselves,
// the owner's drag cursor and no selection change by clicks.
constexpr DWORD kViewStyle = 0xF28007;
// A colour entry that leaves the control's own colour.
constexpr COLORREF kNoColour = static_cast<COLORREF>(-1);
// Ex-style bit of the control the view reads as "alternate odd rows".
constexpr DWORD kViewAlternateRows = 0x100;

// The view font as GetFontEx hands it out: the LOGFONT and the default
// DrawText format of item texts.
struct TLCViewFont {
    LOGFONT font{};
    UINT textFormat = 0;
};

class CZQ_ZQTLCView {
public:
    CZQ_ZQTLCView();
    virtual ~CZQ_ZQTLCView();
    CZQ_ZQTLCView(const CZQ_ZQTLCView&) = delete;
    CZQ_ZQTLCView& operator=(const CZQ_ZQTLCView&) = delete;

    // ---- virtual slots ----
    virtual int Destroy();
    virtual CZQ_LabelDlg* EditLabel(CZQ_ZQTLCViewItem* item, int column);
    virtual int Reserved3(int) { return 0; }
    virtual CZQ_ZQTLCViewItem* MoveFocus(bool previous, bool extend, bool selectableOnly);
    virtual CZQ_ZQTLCViewItem* MoveFocusRow(bool previous, bool extend, bool selectableOnly);
    virtual void OnSize();
    virtual HRESULT MeasureItem(TLCMeasureInfo* record);
    virtual HRESULT DrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item);
    virtual int EraseBackground(TLCDrawInfo* record);
    virtual DWORD GetStyle();
    virtual DWORD GetExStyle();

    // ---- life cycle and settings ----
    // 0 on success, 1 when no control can be made.
    int Create(CWnd* parent, int left, int top, int right, int bottom, const char* section, const char* file);
    void SetListbox(CZQ_ZQTLCBaseListbox* listbox) { m_listbox = listbox; }
    CZQTreeListBaseV1_16* GetControl() const { return m_control; }
    CHeadCtrlEx* GetHeader() const { return m_header; }
    int GetViewMode() const { return m_viewMode; }
    void SetViewMode(int mode);
    // Takes over the groups a template file set (its mask); 1 without
    // record or control, else 0.
    int ApplyViewTemplate(const tagsZQTLCViewTemplate* settings);
    void SetMultiSelect(bool on);
    void SetColumns(const char* order, const char* widths, const char* texts);
    bool SaveColumns();
    bool RestoreColumns();
    const CString& GetColumnOrder() const { return m_columnOrder; }
    const CString& GetColumnWidths() const { return m_columnWidths; }
    const CString& GetColumnTexts() const { return m_columnTexts; }
    int InsertColumn(int position, HDITEM* item);
    int DeleteColumn(int position);
    int GetColumnCount();
    // The header item and its rectangle at a position; 0 without header.
    int GetColumn(int position, HDITEM* item);
    int GetColumnRect(int position, RECT* rect);
    void SetSortMark(int position, int first, int second);
    void SetColors(DWORD selectors, COLORREF colour);
    COLORREF GetColor(DWORD selectors) const;
    void SetFont(const LOGFONT* font);
    void SetHeaderFont(const LOGFONT* font);
    const TLCLook& GetHeaderLook() const { return m_headerLook; }
    int GetFontHeight() const { return m_fontHeight; }
    CFont* GetFont() const { return m_font.get(); }
    // The view font's LOGFONT (and with it the default text format); 0
    // without font or record.
    int GetFont(LOGFONT* out) const;
    int GetFontEx(TLCViewFont* out) const;
    void SetIndent(int pixels);
    void SetItemHeight(int pixels);
    void SetItemExtent(int width, int height);
    // Returns the previous minimum; 0 x 0 means none.
    SIZE SetMinimumSize(int width, int height);
    RECT GetPictureRect() const { return m_picture; }
    RECT GetCellRect() const { return m_cell; }
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    void SetRedraw(bool on);
    void SetNotifyTarget(int message, CWnd* window);
    void SetFlow(int flow);
    // Moves the control window into another parent.
    void SetParent(CWnd* parent);

    // ---- items ----
    bool AddItem(CZQ_ZQTLCViewItem* item);
    bool InsertItem(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, CZQ_ZQTLCViewItem* before);
    bool InsertItemAt(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, int n);
    void RemoveItem(CZQ_ZQTLCViewItem* item, bool detach, bool quiet);
    void DeleteItem(CZQ_ZQTLCViewItem* item);
    void DeleteChildren(CZQ_ZQTLCViewItem* item);
    void DeleteAllItems();
    void DeleteSelectedItems();
    void ClearControl();
    CZQ_ZQTLCViewItem* ItemOf(HTLITEM handle) const;
    CZQ_ZQTLCViewItem* GetItemAt(int n);
    CZQ_ZQTLCViewItem* GetNextItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetPrevItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetParentItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetChildItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetNextSibling(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetPrevSibling(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetTopItem();
    CZQ_ZQTLCViewItem* GetNextVisibleItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetPrevVisibleItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetLastItem();
    CZQ_ZQTLCViewItem* GetFirstSelectedItem();
    CZQ_ZQTLCViewItem* GetNextSelectedItem(CZQ_ZQTLCViewItem* item);
    CZQ_ZQTLCViewItem* GetFocusItem();
    void SetFocusItem(CZQ_ZQTLCViewItem* item) { m_focus = item ? item->m_handle : nullptr; }
    int GetItemIndex(CZQ_ZQTLCViewItem* item);  // 0 when absent
    int FindItemIndex(CZQ_ZQTLCViewItem* item); // -1 when absent
    DWORD GetItemState(CZQ_ZQTLCViewItem* item);
    bool IsItemSelected(CZQ_ZQTLCViewItem* item) { return HasState(item, TLIS_SELECTED); }
    bool IsItemChecked(CZQ_ZQTLCViewItem* item) { return HasState(item, TLIS_CHECKED); }
    bool IsItemThirdState(CZQ_ZQTLCViewItem* item) { return HasState(item, TLIS_STORED_80); }
    bool IsItemInactive(CZQ_ZQTLCViewItem* item) { return HasState(item, TLIS_COMMENT); }
    bool HasChildren(CZQ_ZQTLCViewItem* item);
    bool IsExpanded(CZQ_ZQTLCViewItem* item) { return HasChildren(item) && HasState(item, TLIS_EXPANDED); }
    int SelectItem(HTLITEM handle, bool select, bool add);
    void SelectAll(bool on);
    int Expand(CZQ_ZQTLCViewItem* item, bool expand, bool recursive);
    void SetItemChecked(CZQ_ZQTLCViewItem* item, bool on);
    void SetItemThirdState(CZQ_ZQTLCViewItem* item, bool on);
    void SetItemInactive(CZQ_ZQTLCViewItem* item, bool on);
    void HideItem(CZQ_ZQTLCViewItem* item, bool hide);
    void RedrawItem(CZQ_ZQTLCViewItem* item);
    // Scrolls the item into the view.
    void EnsureItemVisible(CZQ_ZQTLCViewItem* item) { MakeVisible(item ? item->m_handle : nullptr); }
    // How many children are ticked (or unticked); -1 without item or
    // control. `children` receives the number of children.
    int CountCheckedChildren(CZQ_ZQTLCViewItem* item, bool ticked, int* children);
    void SetDropMarkers(CZQ_ZQTLCViewItem* after, CZQ_ZQTLCViewItem* before);
    void AddDropHighlight(CZQ_ZQTLCViewItem* item);
    // The standard (0x1), pressed (0x2) and hilite (0x4) background bitmaps
    // from the source rectangle of a bitmap; the draw parameters, when
    // given, replace the kept ones. False when a copy fails.
    bool SetBackgroundBitmaps(DWORD which, const CZQ_DIB* bitmap, const RECT* source,
                              const tagsZQGUIGenericOptions* parameters);
    enum BackgroundBitmap { kStandardBitmap, kPressedBitmap, kHiliteBitmap, kBackgroundBitmapCount };
    // While something is dragged near the list: shows the next item past
    // the visible part (rows flow vertically, columns horizontally).
    void AutoScrollVertical(bool down) { AutoScroll(down, TLFLOW_ROWS); }
    void AutoScrollHorizontal(bool right) { AutoScroll(right, TLFLOW_COLUMNS); }

    // ---- geometry ----
    void AutoScroll(bool forward, int flow);
    bool GetItemRect(CZQ_ZQTLCViewItem* item, RECT* rect);
    CZQ_ZQTLCViewItem* HitTestItem(int x, int y);
    int HitTestArea(POINT screen);
    // Screen rectangles of the control and of its header window, the item
    // area, and conversions through the control window; false without
    // control (or header) or argument.
    bool GetWindowRect(RECT* rect) const;
    bool GetHeaderWindowRect(RECT* rect) const;
    void GetClientArea(RECT* rect) const { *rect = m_items; }
    bool ClientToScreen(POINT* point) const;
    bool ScreenToClient(POINT* point) const;
    bool ClientToScreen(RECT* rect) const;
    bool ScreenToClientEx(RECT* rect) const;
    RECT GetItemAreaRect() const { return m_items; }
    RECT GetFrame() const { return m_frame; }
    // The areas in the parent's client coordinates (the item area is kept
    // relative to the frame).
    RECT GetTreeArea() const { return m_tree; }
    RECT GetHeaderArea() const { return m_headerArea; }
    RECT GetVScrollArea() const { return m_vscroll; }
    RECT GetHScrollArea() const { return m_hscroll; }

    // ---- keyboard moves ----
    CZQ_ZQTLCViewItem* MovePage(bool down);
    CZQ_ZQTLCViewItem* MoveToEnd(bool last, bool extend);

    // ---- check and expand icons ----
    // Check icons from an image list (0 ticked, 1 not ticked, 2 third
    // state), placed at (x, y) by the alignment code: mode 1 on items with
    // a check box, 2 in the icon modes only on the hot item and on ticked or
    // third-state items; mode 0 or fewer than two images switch them off.
    // While they are on, only the given view mode's entry changes.
    void SetCheckIcons(int mode, CImageList* list, int viewMode, int x, int y, int alignment);
    int GetCheckIconMode() const { return m_checkMode; }
    int GetCheckSpacing() const { return m_checkSpacing; }
    bool ShowsCheckIcon(CZQ_ZQTLCViewItem* item, DWORD state, bool* ticked);
    // Whether a point of the control's client area lies on the item's check icon.
    bool HitTestCheckIcon(CZQ_ZQTLCViewItem* item, int x, int y);
    void GetCheckIconRect(RECT* rect) const;
    int GetIndentExtent(int levels, int iconWidth) const;
    void GetItemCellRect(RECT* rect) const;
    // Tiles (view mode 5): the cell fitted to the largest item, grown as
    // items come; FitAllTiles starts again from 5 x 5.
    void FitAllTiles();
    void FitTile(CZQ_ZQTLCViewItem* item);
    SIZE MeasureTile(CZQ_ZQTLCViewItem* item);
    // Expand icons (0 collapsed, 1 expanded) switch on the expand buttons
    // and tree lines; off, or a list of fewer than two images, clears them.
    void SetExpandIcons(bool on, CImageList* list);
    void SetExpandIconsFromBitmap(bool on, const CZQ_DIB* bitmap, const RECT& collapsed, const RECT& expanded);
    RECT GetExpandIconRect() const { return m_expandRect; }

private:
    void UpdateLayout();
    void ApplyTemplateAreas(const tagsZQTLCViewTemplate& t);
    void ComputeIconCell();
    bool HasState(CZQ_ZQTLCViewItem* item, DWORD bit);
    bool AddToControl(const char* text, CZQ_ZQTLCViewItem* item, HTLITEM parent, HTLITEM after);
    HTLITEM NextInTreeOrder(HTLITEM item) const;
    HTLITEM PrevInTreeOrder(HTLITEM item) const;
    HTLITEM LastInTreeOrder() const;
    void ForgetItem(HTLITEM handle);
    void MakeVisible(HTLITEM handle);

    // ---- painting (TreeListViewPaint.cpp) ----
    HRESULT DrawRowItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item, bool columns);
    HRESULT DrawIconItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item);
    // Drop-after and drop-before arrows at the cell's edges (icon cells
    // only) and the drop-highlight mark on its picture.
    void DrawCellDropMarks(CDC* dc, const RECT& rect, const RECT& picture, CZQ_ZQTLCViewItem* item, bool edges);
    // A tile (view mode 5): picture and one-line label side by side.
    HRESULT DrawTileItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item);
    int DrawIndent(CDC* dc, const RECT& row, CZQ_ZQTLCViewItem* item, int x);
    int DrawCheckIcon(CDC* dc, const RECT& area, bool ticked, bool third);
    // The placement of the current view mode's check icon moved to its
    // reference point in a rectangle.
    RECT PlaceCheckIcon(const RECT& in) const;
    void ResetCheckIcons();
    void DestroyExpandIcons();
    void FillAlpha(CDC* dc, const RECT& rect, COLORREF colour);
    void AddHitRect(const RECT& rect);
    void FlushHitRect(CZQ_ZQTLCViewItem* item);

    CWnd* m_parent = nullptr;
    CZQ_ZQTLCBaseListbox* m_listbox = nullptr;
    CZQTreeListBaseV1_16* m_control = nullptr;
    CHeadCtrlEx* m_header = nullptr;
    RECT m_frame{};
    RECT m_tree{};
    RECT m_vscroll{};
    RECT m_hscroll{};
    RECT m_headerArea{};
    RECT m_items{}; // relative to the frame's top-left corner
    RECT m_up{}, m_down{}, m_left{}, m_right{}, m_clip{};
    int m_indent = 15;
    int m_checkSpacing = 2;
    int m_iconSpacing = 3;
    int m_itemHeight = 17;
    RECT m_picture{0, 0, 92, 92};
    RECT m_cell{};
    RECT m_label{};
    int m_fontHeight = 16;
    UINT m_defaultFormat = 0;
    DWORD m_style = 0;
    int m_viewMode = 1;
    bool m_redraw = true;
    SIZE m_minimum{0, 0};
    CString m_columnOrder;
    CString m_columnWidths;
    CString m_columnTexts;
    COLORREF m_colours[kViewColourCount];
    std::unique_ptr<CFont> m_font;
    TLCLook m_headerLook;
    bool m_active = false;
    int m_checkMode = 0;
    struct CheckIcons {
        HICON icons[3] = {}; // ticked, not ticked, third state
        RECT placement{};
        int alignment = 6;
    };
    CheckIcons m_checkIcons[9];  // per view mode
    HICON m_expandIcons[2] = {}; // collapsed, expanded
    RECT m_expandRect{};
    HTLITEM m_focus = nullptr;
    HTLITEM m_dropAfter = nullptr;
    HTLITEM m_dropBefore = nullptr;
    std::vector<CZQ_ZQTLCViewItem*> m_dropHighlights;
    std::unique_ptr<CZQ_DIB> m_backgroundBitmaps[kBackgroundBitmapCount];
    std::unique_ptr<tagsZQGUIGenericOptions> m_backgroundParameters;
    RECT m_hit{};
    bool m_collectHits = false;
    int m_editedColumn = 0;
    int m_cellMargin = 4;
    int m_textRightMargin = 3;
    int m_deferredSort[3] = {-1, 0, 0};
};
