// The column header of the tree list: a header control that never paints
// its own window. The tree list draws it into its back buffer (Paint), in
// one of three looks: a skin picture of stacked cell states, the system
// look (raised button faces and sort arrows for states 1 and 2), or plain
// lines along the cells' right and bottom edges.
#pragma once

#include "platform/mfc/CommonControls.h"

#include <memory>
#include <vector>

class CDC;
class CFont;
class CZQ_DIB;

// Column states of the system look.
constexpr unsigned HCS_SORT_DOWN = 1;
constexpr unsigned HCS_SORT_UP = 2;

class CHeadCtrlBase : public CHeaderCtrl {
public:
    virtual void DrawItem(LPDRAWITEMSTRUCT item) = 0;
    virtual bool LoadSkin(UINT bitmapId, int left, int right, int states) = 0;
    virtual bool SetSkin(const BITMAPINFOHEADER* header, const void* bits, int left, int right, int states) = 0;
    virtual void SetColumnState(int column, unsigned state, int stateForAll) = 0;
    virtual void SetTextFormat(UINT format) = 0;
    virtual UINT GetTextFormat() = 0;
    virtual void SetShadow(bool on) = 0;
    virtual void SetShadowColor(COLORREF colour) = 0;
    virtual COLORREF GetShadowColor() = 0;
    virtual void SetFillRest(bool on) = 0;
    virtual void SetHotState(int state) = 0;
    virtual void SetPressedState(int state) = 0;
};

class CHeadCtrlEx : public CHeadCtrlBase {
public:
    CHeadCtrlEx();
    ~CHeadCtrlEx() override;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    bool LoadSkin(UINT bitmapId, int left, int right, int states) override;
    bool SetSkin(const BITMAPINFOHEADER* header, const void* bits, int left, int right, int states) override;
    void SetColumnState(int column, unsigned state, int stateForAll) override;
    void SetTextFormat(UINT format) override { m_textFormat = format; }
    UINT GetTextFormat() override { return m_textFormat; }
    void SetShadow(bool on) override { m_shadow = on; }
    void SetShadowColor(COLORREF colour) override { m_shadowColor = colour; }
    COLORREF GetShadowColor() override { return m_shadowColor; }
    void SetFillRest(bool on) override { m_fillRest = on; }
    void SetHotState(int state) override { m_hotState = state; }
    void SetPressedState(int state) override { m_pressedState = state; }
    // Draws every column into the device context, moved by (dx, dy).
    virtual void Paint(CDC* dc, int dx, int dy);
    virtual void InvalidateInParent();
    virtual void DrawCell(CDC* dc, const RECT& rect, int state);

    void SetTextColor(COLORREF colour) { m_textColor = colour; }
    COLORREF GetTextColor() const { return m_textColor; }
    // Takes the font over; refuses null.
    bool SetFont(CFont* font);
    CFont* GetFont() const { return m_font.get(); }
    int GetTotalWidth() const;
    void SetLineColors(COLORREF right, COLORREF bottom)
    {
        m_rightLine = right;
        m_bottomLine = bottom;
    }
    COLORREF GetLineColor() const { return m_rightLine; }
    bool GetShadow() const { return m_shadow; }
    void SetKeptValue(int value) { m_keptValue = value; }
    int GetKeptValue() const { return m_keptValue; }
    bool IsSystemLook() const { return m_systemLook; }
    int GetHotColumn() const { return m_hotColumn; }
    unsigned GetColumnState(int column) const
    {
        return static_cast<size_t>(column) < m_columnStates.size() ? m_columnStates[static_cast<size_t>(column)] : 0;
    }
    int GetPressedColumn() const { return m_pressedColumn; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int CellState(int column) const;
    void DrawSortArrow(CDC* dc, const RECT& textRect, const char* text, int state);

    std::unique_ptr<CFont> m_font;
    std::unique_ptr<CZQ_DIB> m_skin;
    int m_left = 0;
    int m_right = 0;
    int m_states = 1;
    bool m_systemLook = false;
    std::vector<unsigned> m_columnStates;
    UINT m_textFormat = 0x20; // DT_SINGLELINE
    bool m_fillRest = false;
    int m_hotColumn = -1;
    int m_hotState = -1;
    int m_pressedColumn = -1;
    int m_pressedState = -1;
    COLORREF m_rightLine = 0xFFFFFF;
    COLORREF m_bottomLine = 0xFFFFFF;
    COLORREF m_textColor = 0xFFFF;
    COLORREF m_shadowColor = 0x646464;
    bool m_shadow = true;
    int m_keptValue = 100;
};
