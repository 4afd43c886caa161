// The marker strip: a child window that draws, over the length of one
// object, the arrangement's play cursor and rows of markers (key frames,
// range handles), and lets the user move the cursor and select, drag,
// delete and step between markers. It knows neither objects nor curves: the
// span comes from a range object and every row from its marker data. Its
// pictures and colours come from the control template of the skinned dialog
// it sits in; what the user does goes to a parent that is a strip owner.
#pragma once

#include "effectpages/RangeObjects.h"
#include "effectpages/RefCountPtr.h"
#include "gui/core/DIBList.h"

#include "platform/mfc/Wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZQControlTemplateCacheEntry;
class CZQDCLayer;

// Strip style bits.
constexpr uint32_t TLM_START_TEXT = 0x01;
constexpr uint32_t TLM_END_TEXT = 0x02;
constexpr uint32_t TLM_CURSOR_TEXT = 0x04;
constexpr uint32_t TLM_SELECTED_TIME_TEXT = 0x08;
constexpr uint32_t TLM_RANGE_LENGTH_TEXT = 0x10;
constexpr uint32_t TLM_VISIBLE_EDGE_LINES = 0x20;
constexpr uint32_t TLM_RANGE_HIGHLIGHT = 0x40;
constexpr uint32_t TLM_POSITIONER = 0x80;
constexpr uint32_t TLM_EDITABLE_ROWS = 0x100;
constexpr uint32_t TLM_TIME_GRID = 0x200;
constexpr uint32_t TLM_CURSOR_LINE = 0x400;

// Strip modes: plain background, or a background with a range highlight.
constexpr int TLM_MODE_PLAIN = 1;
constexpr int TLM_MODE_RANGE_BACKGROUND = 2;

// Markers move only when the mouse moves this long after the button went
// down; a quicker click only selects.
constexpr unsigned TLM_DRAG_DELAY_MS = 100;

// The parent window the strip reports to (found by a run-time type test).
class CTimeLineMarkerCtrlOwner {
public:
    virtual ~CTimeLineMarkerCtrlOwner() = default;
    virtual void OnStripMarkerClicked(int32_t time) = 0;
    virtual void OnStripCursorMoving(int32_t time) = 0;
    virtual void OnStripCursorSet(int32_t time) = 0;
    virtual void OnStripMarkersMoving(int32_t a, int32_t b) = 0;
    virtual void OnStripMarkerDragEnd() = 0;
};

class CTimeLineMarkerCtrl : public CWnd {
public:
    using Row = CRefCountPtr<ITimeLineMarkerData>;

    CTimeLineMarkerCtrl();
    ~CTimeLineMarkerCtrl() override;

    // Set by the container before the window is created.
    void SetStyle(uint32_t style) { m_style = style; }
    uint32_t GetStyle() const { return m_style; }
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    void SetBackgroundColour(COLORREF colour) { m_background = colour; }
    void SetRangeObject(IRangeObject* range);
    IRangeObject* GetRangeObject() const { return m_range; }
    void AddRow(const Row& row, int32_t height);
    void RemoveRow(const Row& row);
    void RefreshRows();
    void DeselectAllRows();
    void RedrawCursor();

    void SetZoom(double visibleFraction, double scrollPosition, bool redraw);
    double GetZoom() const;

    void DeleteSelectedMarkers();
    void SelectNextMarker() { StepMarker(true); }
    void SelectPrevMarker() { StepMarker(false); }
    void SelectMarkerAt(int32_t time);
    bool HitCursor(POINT point) const;

    // Reads the pictures, colours and sizes of the control "IDC_TL_MARKER"
    // from its template section; other controls are left alone.
    void SetupFromTemplate(CZQControlTemplateCacheEntry* file, const char* section, const std::string& controlName);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const TLView& GetRowView(int index) const { return m_rows[size_t(index)].view; }
    const TLView& GetStripView() const { return m_strip; }
    bool HasCurrentMarker() const { return m_hasCurrentMarker; }
    int32_t GetCurrentMarkerPosition() const { return m_currentMarker; }
    void SetCurrentRow(int index) { m_currentRow = index; }
    // Full paints of the rows so far (a cursor-only repaint copies them).
    int GetRowPaintCount() const { return m_rowPaints; }

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    struct Entry {
        Row data;
        TLView view;
    };
    // A skin picture with its size.
    struct Picture {
        CZQImage image;
        int width = 0;
        int height = 0;
        bool present = false;
    };
    enum PictureIndex {
        kBackground,
        kRangeHighlight,
        kKeyframe,
        kSelectedKeyframe,
        kRangeStart,
        kRangeEnd,
        kPositioner,
        kCursor,
        kPictureCount
    };
    enum ColourIndex {
        kStartColour,
        kEndColour,
        kCursorColour,
        kSelectedColour,
        kRangeColour,
        kGridColour,
        kCursorLineColour,
        kColourCount
    };

    void LayoutRow(TLView& view, int count, int index, bool fromRange, int32_t previousBottom, int32_t height) const;
    int HalfMarkerWidth() const;
    int PositionerHeight() const { return (m_style & TLM_POSITIONER) ? m_pictures[kPositioner].height : 0; }
    int CursorPixel() const;
    // A row the current gesture leaves alone (Ctrl lifts the rule only when
    // the button goes down).
    bool IsSkipped(ITimeLineMarkerData& row, bool ctrl) const;
    int32_t ClampedStripPosition(int x) const;
    void RepaintNow();
    CTimeLineMarkerCtrlOwner* Owner() const;
    ProjektInfo* TimeProject() const;
    int TextHeight(HDC dc);

    void PaintRows(HDC dc, const RECT& client);
    void PaintRowMarkers(HDC dc, Entry& row);
    void PaintTimeText(HDC dc, const TLView& row, int x, int32_t position);
    void PaintPositioner(HDC dc, const RECT& client, int largestBottom);
    void StepMarker(bool next);
    void ReadPicture(CZQControlTemplateCacheEntry* file, const char* section, const char* key, int state,
                     Picture& into);

    IRangeObject* m_range = nullptr;
    std::vector<Entry> m_rows;
    TLView m_strip;
    uint32_t m_style = 0;
    int m_mode = TLM_MODE_PLAIN;
    std::array<Picture, kPictureCount> m_pictures;
    std::array<COLORREF, kColourCount> m_colours{};
    int m_timeTextSize = 15;
    int m_rangeTextTop = 0;
    COLORREF m_background = 0;
    bool m_fixedRowHeight = false;
    std::unique_ptr<CZQDCLayer> m_rowsPicture;
    std::unique_ptr<CZQDCLayer> m_positionerPicture;
    int m_textHeight = 0;
    bool m_hasCurrentMarker = false;
    int32_t m_currentMarker = -1;

    bool m_cursorDrag = false;
    bool m_markerDrag = false;
    bool m_hit = false;
    bool m_moved = false;
    unsigned m_downTime = 0;
    bool m_hitA = false;
    bool m_hitB = false;

    bool m_cursorOnly = false;
    bool m_deleting = false;
    std::vector<Row> m_deferredRemovals;
    int m_currentRow = 0;
    int m_rowPaints = 0;
};
