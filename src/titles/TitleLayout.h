// A title's text laid out and drawn without a window: the text of the rich
// edit's own form, its font sizes scaled for the output, broken into lines
// at a width (or not at all for a horizontally scrolling title), with blank
// lines at the start and end left out. The frame cache's worker and exports
// lay titles out off the UI thread; nothing here touches a window.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/RichTextForm.h"

#include <map>
#include <vector>

class TitleLayout {
public:
    // wrapWidth 0 or less: no line breaks but the text's own. Smoothed
    // letters have soft edges; else every pixel is text or background.
    TitleLayout(const RichTextDocument& document, double fontFactor, int32_t wrapWidth, bool smooth);
    ~TitleLayout();
    TitleLayout(const TitleLayout&) = delete;
    TitleLayout& operator=(const TitleLayout&) = delete;

    // The text's size: its widest line (one space wider, never wider than a
    // wrap width) and its lines' heights; 0 x 0 without a visible line.
    SIZE Size() const { return m_size; }
    // Draws every line at the top left of the DC's bitmap, aligned in the
    // text's width.
    void Draw(HDC dc) const;

private:
    struct Line {
        size_t from, to; // bytes of the text, its break not included
        int32_t width = 0, height = 0, ascent = 0;
        WORD align = PFA_LEFT;
    };
    HFONT FontOf(size_t byte) const;
    int32_t SpanWidth(size_t from, size_t to) const;
    template <class Each>
    void Runs(size_t from, size_t to, Each each) const; // each(from, to)
    void AddLine(size_t from, size_t to, WORD align);
    void BreakParagraph(size_t from, size_t to, WORD align, int32_t wrapWidth);

    const RichTextDocument& m_document;
    double m_fontFactor;
    bool m_smooth;
    HDC m_measure;
    mutable std::map<size_t, HFONT> m_fonts; // by format index
    std::vector<RichTextFormat> m_distinct;
    std::vector<size_t> m_formatIndex; // per byte
    std::vector<Line> m_lines;
    SIZE m_size{0, 0};
};
