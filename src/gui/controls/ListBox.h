// The skinned list box: a single-column list box that draws its items
// itself in its own colours and font (owner-drawn, fixed item height, with
// strings) on a background of its own colour, optionally with skinned
// scroll bars beside it in the parent in place of the system ones.
#pragma once

#include "gui/core/TextControlTemplates.h"
#include "platform/mfc/StandardControls.h"

#include <memory>

class CZQ_ScrollBar;

constexpr DWORD ZQL_OPT_NONE = 0x0;
constexpr DWORD ZQL_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQL_OPT_CREATE = 0x2;
constexpr DWORD ZQL_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQL_OPT_INIT = 0x8;
constexpr DWORD ZQL_OPT_HIDE_SCROLLBARS = 0x80;
constexpr DWORD ZQL_FLG_NONE = 0x0;
// The parent does not see LBN_SELCHANGE.
constexpr DWORD ZQL_FLG_REFLECT_TO_PARENT = 0x4;

using tagsZQLDescription = tagsZQListBoxTemplate;

class CZQ_ListBox : public CListBox {
    DECLARE_DYNAMIC(CZQ_ListBox)
public:
    CZQ_ListBox();
    ~CZQ_ListBox() override;

    // 1 on success (also without parent or record: nothing happens), 0 when
    // a window step or a skinned bar fails; earlier steps stay applied.
    int Setup(CWnd* parent, int id, const tagsZQLDescription* desc);
    void SetColors(COLORREF text, COLORREF background, COLORREF selectedText, COLORREF selectedBackground);
    bool CreateScrollBar(bool vertical, const tagsZQScrollBarTemplate* desc);
    RECT GetScrollBarRect(bool horizontal) const;
    void UpdateScrollBars();
    // The widest item text in the list's font; 0 for an empty list.
    int GetMaxTextWidth() const;

    CZQ_ScrollBar* GetScrollBar(bool vertical) const { return vertical ? m_vertical.get() : m_horizontal.get(); }
    DWORD GetListFlags() const { return m_flags; }
    HFONT GetListFont() const { return m_font; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HBRUSH BackgroundBrush();

    std::unique_ptr<CZQ_ScrollBar> m_vertical;
    std::unique_ptr<CZQ_ScrollBar> m_horizontal;
    COLORREF m_text = RGB(0, 0, 0);
    COLORREF m_background = RGB(255, 255, 255);
    HBRUSH m_brush = nullptr;
    COLORREF m_selectedText;
    COLORREF m_selectedBackground;
    HFONT m_font = nullptr;
    DWORD m_flags = ZQL_FLG_NONE;
};
