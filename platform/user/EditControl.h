// The edit control's window object (internal): text, selection, undo, line
// layout, scrolling and painting. The rich edit builds on it and measures
// and draws spans of text in its own formats.
#pragma once

#include "platform/user/ControlSupport.h"
#include "platform/user/Edit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tev::user {

class EditControl : public ControlBase {
public:
    explicit EditControl(HWND hwnd);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Line {
        size_t start;
        size_t length; // without the line break
    };

    // Replaces [from, to) with `text` as one change: the limit, undo, the
    // window text, layout, scrolling and EN_UPDATE/EN_CHANGE. False when
    // nothing changed.
    bool Replace(size_t from, size_t to, std::string text, bool canUndo, bool typing = false);
    const std::string& Text() const { return m_text; }
    size_t SelectionStart() const { return std::min(m_anchor, m_caret); }
    size_t SelectionEnd() const { return std::max(m_anchor, m_caret); }
    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    void Relayout();
    void SetSelection(size_t anchor, size_t caret);

    // The rich edit's seams: the text changed in [from, from + removed) to
    // `inserted` bytes; widths and drawing of [from, to) within one line.
    virtual void TextReplaced(size_t, size_t, size_t) {}
    virtual int SpanWidth(size_t from, size_t to) const;
    virtual void DrawSpan(HDC dc, int x, int y, size_t from, size_t to, COLORREF color, bool selected) const;
    virtual int LineHeight() const { return m_lineHeight; }
    // Where soft breaks fall: the formatting rectangle's width.
    virtual int WrapWidth() const;
    virtual UINT LineAlignment(size_t) const { return Style() & (ES_CENTER | ES_RIGHT); }
    virtual void Notify(WORD code) { NotifyCommand(hwnd(), code); } // EN_* to the parent
    virtual void SelectionChanged() {}
    // Whether the view follows the caret sideways.
    virtual bool ScrollsHorizontally() const { return !Multiline() || (Style() & ES_AUTOHSCROLL); }
    virtual HBRUSH Background(HDC dc, bool plain)
    {
        return ParentBrush(hwnd(), dc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    }
    void FontChanged() override;
    void Paint(HDC dc) override;

private:
    std::string Shown(size_t from, size_t to) const; // the text as drawn (password characters)
    RECT Format() const;                             // the client area less the margins
    size_t LineOf(size_t pos) const;
    int LineX(size_t line) const; // where the line starts, before scrolling
    int XOf(size_t pos) const;    // client x of a position
    size_t PosFromPoint(int x, int y) const;
    POINT PointOf(size_t pos) const;
    void MoveCaret(size_t pos, bool extend);
    void ScrollToCaret();
    void UpdateCaret();
    void UpdateScrollBars();
    void ScrollLines(int lines);
    void ScrollColumns(int pixels);
    int ContentRight() const; // the right end of the widest line, before scrolling
    size_t WordStart(size_t pos) const;
    size_t WordEnd(size_t pos) const;
    bool Editable();
    void DeleteSelectionOr(bool forward);
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    void KeyDown(UINT vk);
    void Char(UINT unit);
    LRESULT SetSel(WPARAM anchor, LPARAM caret);
    LRESULT GetLine(size_t line, char* buffer);
    void ResetText(const std::string& text); // a change without undo or limit
    void SetText(const char* text);

    std::string m_text;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    size_t m_limit = 30000;
    bool m_modified = false;
    struct UndoState {
        bool valid = false;
        std::string text;
        size_t anchor = 0;
        size_t caret = 0;
    } m_undo;
    bool m_typingRun = false; // consecutive typing is one step of undo
    char m_password = 0;
    std::vector<Line> m_lines;
    mutable std::unique_ptr<TextMeasure> m_measure;
    int m_lineHeight = 13;
    size_t m_firstLine = 0;
    int m_xOffset = 0;
    int m_leftMargin = 1;
    int m_rightMargin = 1;
    std::optional<RECT> m_formatRect; // set by EM_SETRECT; else the client less the margins
    int m_desiredX = -1;              // kept while moving up and down
    bool m_focus = false;
    bool m_selecting = false; // the mouse drags a selection
    UINT m_pendingHigh = 0;
};

} // namespace tev::user
