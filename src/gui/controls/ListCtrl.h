// The skinned report list: a list view whose rows, column titles and
// background pictures are drawn into one off-screen layer, which the owning
// dialog copies to the screen when the list tells it the layer was painted.
// Skinned scroll bars beside the list replace its own. The column header is
// skinned by its own class and draws into the same layer.
#pragma once

#include "gui/core/DCLayer.h"
#include "gui/core/ListenerAccu.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"

// Skin flags of CZQ_ListCtrl::InitSkin.
constexpr unsigned ZQLC_SKIN_OWNERDRAWN = 0x1;
constexpr unsigned ZQLC_SKIN_OWN_VSCROLLBAR = 0x2;
constexpr unsigned ZQLC_SKIN_OWN_HSCROLLBAR = 0x4;

// Takes over the header window inside the list view. Until it has both a picture and a valid
// layer, WM_PAINT goes to the common control.
class CZQ_HeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CZQ_HeaderCtrl)
public:
    CZQ_HeaderCtrl() = default;
    ~CZQ_HeaderCtrl() override;

    bool SetBackgroundDib(CZQ_DIB* source, const RECT* placement, const RECT* margins);
    bool SetLayer(CZQDCLayer* layer);
    void SetScrollOffset(int offset);
    void SetTextOffset(const POINT* offset);
    void SetTextColor(COLORREF colour) { m_textColor = colour; }
    int GetTotalWidth() const { return m_totalWidth; }
    int GetScrollOffset() const { return m_scrollOffset; }
    bool IsSkinned() const { return m_skinned; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintIntoLayer();
    void EraseIntoLayer();

    bool m_skinned = false;
    // Borrowed from the list and not deleted here; null until SetLayer accepts one.
    CZQDCLayer* m_layer = nullptr;
    CZQ_DIB m_background;
    // Zero or negative when set by the list: -10 for each horizontal scroll position.
    int m_scrollOffset = 0;
    // Sum of the column widths at the last paint into the layer, so it can lag behind a width that
    // has just changed.
    int m_totalWidth = 0;
    POINT m_textOffset{0, 0};
    COLORREF m_textColor = RGB(255, 255, 255);
};

class CZQ_ListCtrlListener : public virtual CZQ_Listener {
public:
    // Called while the list is still inside its redraw, with a pointer to the list's own layer.
    // The empty body lets a listener leave the event out.
    virtual void OnListPainted(const CZQ_Sender&, CZQDCLayer*) {}
};

class CZQ_ListCtrlListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_PAINTED = 0x1;
    void FireListPainted(const CZQ_Sender& sender, CZQDCLayer* layer);

private:
    DWORD m_busy = 0;
};

// Owns its layer, its pictures and the bars it makes itself. Bars passed to InitSkin are only
// referred to, so they must stay alive while the list uses them.
class CZQ_ListCtrl : public CListCtrl, public CZQ_ListCtrlListenerAccu {
    DECLARE_DYNAMIC(CZQ_ListCtrl)
public:
    CZQ_ListCtrl();
    ~CZQ_ListCtrl() override;

    // A bar passed in is used only if its flag is set as well; otherwise the list keeps the one it
    // made.
    bool InitSkin(unsigned flags, CWnd* verticalBar, CWnd* horizontalBar);
    // Part 0 the body, 1 the header; needs the owner-drawn skin.
    bool SetSkinDib(int part, CZQ_DIB* source, const RECT* placement, const RECT* margins);
    void SetTextOffset(const POINT* offset);
    void SetForegroundColor(COLORREF colour) { m_foreground = colour; }
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void SetHeaderTextOffset(const POINT* offset);
    void SetHeaderTextColor(COLORREF colour);
    CWnd* GetScrollBar(bool horizontal) const { return horizontal ? m_horizontal : m_vertical; }
    bool IsItemSelected(int item) const { return (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
    // The mask lets only the LVIS_SELECTED bit of 0xFF through, so the other states stay as they
    // are.
    void SetItemSelected(int item, bool selected) { SetItemState(item, selected ? 0xFF : 0, LVIS_SELECTED); }
    void UpdateScrollBars(bool force);
    void RedrawVisibleItems();
    void RedrawItems(int first, int last);

    CZQ_HeaderCtrl& GetSkinnedHeader() { return m_header; }
    CZQDCLayer* GetLayer() { return &m_layer; }
    CFont& GetFont() { return m_font; }
    int GetHighlightedRow() const { return m_highlighted; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FirePainted();
    void EnsureLayer();
    HWND HeaderWindow() const;
    int HeaderHeight() const;
    void RedrawHeaderNow();
    void DrawCell(CDC* dc, const RECT& cell, const CString& text, COLORREF textColour, bool fill);
    void OnVerticalScroll(WPARAM wParam, LPARAM lParam);
    void OnHorizontalScroll(WPARAM wParam);

    CZQ_HeaderCtrl m_header;
    CWnd* m_vertical = nullptr;
    CWnd* m_horizontal = nullptr;
    // True only for a bar made by InitSkin, which the destructor then deletes.
    bool m_ownsVertical = false;
    bool m_ownsHorizontal = false;
    CZQ_DIB m_body;
    bool m_bodySkinned = false;
    // The row last drawn as selected, or -1. It trails the control's own selection until the next
    // redraw, which uses it to restore the old row.
    int m_highlighted = -1;
    // Rows drawn since the page counter last fired the painted event.
    int m_drawnRows = 0;
    // Position at the last handled scroll or bar update, in rows for a report and in pixels for
    // icon views.
    int m_lastVertical = 0;
    int m_lastHorizontal = 0;
    // Selected item at the last key press that changed something, and not necessarily the current
    // one.
    int m_lastSelected = -1;
    CFont m_font;
    CZQDCLayer m_layer;
    // Its length is filled in by the constructor, as GetWindowPlacement requires before the call.
    WINDOWPLACEMENT m_placement{};
    POINT m_textOffset{0, 0};
    // Fills the selected row, while m_background colours the text on it: the two swap their usual
    // roles there.
    COLORREF m_foreground = RGB(255, 255, 255);
    COLORREF m_background = RGB(0, 0, 0);
    bool m_skipNextVertical = false;
    bool m_updatingBars = false;
    bool m_redrawingRows = false;
    bool m_barsSuspended = false;
    unsigned m_skinFlags = 0;
    // Read from the window style in InitSkin. While false, rows are not drawn and header settings
    // are ignored.
    bool m_hasHeader = false;
    bool m_pixelScrolling = false;
};
