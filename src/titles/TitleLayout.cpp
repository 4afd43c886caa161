/*
 * Lays text out once, in the constructor, and draws the finished lines on request. The formats are
 * reduced to a list of distinct ones with an index per byte, the text is split into paragraphs,
 * and these are broken into measured lines whose sums give the size. Fonts are made on first use
 * and kept until the destructor. The document is held by reference, so it must outlive the layout.
 * Even const methods select fonts into the shared measuring DC and fill the font cache, so calls
 * on one object must not overlap.
 */
#include "titles/TitleLayout.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDpi = 96;

// An empty range counts as blank too, so empty paragraphs at either end of the text are dropped.
bool IsBlank(const std::string& text, size_t from, size_t to)
{
    return std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to),
                       [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

TitleLayout::TitleLayout(const RichTextDocument& document, double fontFactor, int32_t wrapWidth, bool smooth)
    : m_document(document), m_fontFactor(fontFactor), m_smooth(smooth), m_measure(CreateCompatibleDC(nullptr))
{
    // Formats A A B A become the distinct list A, B and the indexes 0 0 1 0. The index is taken
    // before the push, when a new format's position equals the list's old size.
    for (const RichTextFormat& f : document.formats) {
        auto it = std::find(m_distinct.begin(), m_distinct.end(), f);
        m_formatIndex.push_back(static_cast<size_t>(it - m_distinct.begin()));
        if (it == m_distinct.end())
            m_distinct.push_back(f);
    }
    // FontOf and Draw fall back to index 0 when there are no formats, so that entry must exist.
    if (m_distinct.empty())
        m_distinct.push_back(RichTextFormat{});
    const std::string& text = document.text;
    size_t start = 0, paragraph = 0;
    // Running to text.size() inclusive closes the last paragraph, which has no newline. "a\r\nb"
    // gives the ranges 0..1 and 3..4.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n')
            continue;
        const size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
        const WORD align = paragraph < document.aligns.size() ? document.aligns[paragraph] : PFA_LEFT;
        BreakParagraph(start, end, align, wrapWidth);
        start = i + 1;
        ++paragraph;
    }
    // Blank lines at the end and at the start take no room.
    while (!m_lines.empty() && IsBlank(text, m_lines.back().from, m_lines.back().to))
        m_lines.pop_back();
    while (!m_lines.empty() && IsBlank(text, m_lines.front().from, m_lines.front().to))
        m_lines.erase(m_lines.begin());
    // Summed after the trimming, so dropped lines add neither width nor height.
    for (const Line& line : m_lines) {
        m_size.cx = std::max(m_size.cx, line.width);
        m_size.cy += line.height;
    }
    // The extra space or an overlong word can make a line wider than the wrap width. With a width
    // of 100 and a line of 104, Draw starts the line at -2 when centred and at -4 when
    // right-aligned.
    if (wrapWidth > 0)
        m_size.cx = std::min(m_size.cx, wrapWidth);
}

TitleLayout::~TitleLayout()
{
    for (auto& [index, font] : m_fonts)
        DeleteObject(font);
    DeleteDC(m_measure);
}

// An offset past the formats, as for an empty last line, takes format 0.
HFONT TitleLayout::FontOf(size_t byte) const
{
    const size_t index = byte < m_formatIndex.size() ? m_formatIndex[byte] : 0;
    auto it = m_fonts.find(index);
    if (it != m_fonts.end())
        return it->second;
    const RichTextFormat& f = m_distinct[index];
    // A twip is 1/1440 inch: 240 twips at factor 1 give 240 * 96 / 1440 = 16 pixels.
    const int height = static_cast<int>(std::lround(f.twips * m_fontFactor * kDpi / 1440.0));
    // A negative height asks GDI for the character height without internal leading. It is kept at
    // 1 or more, since 0 would select a default size.
    HFONT font = CreateFont(-std::max(1, height), 0, 0, 0, (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL,
                            (f.effects & CFE_ITALIC) != 0, (f.effects & CFE_UNDERLINE) != 0,
                            (f.effects & CFE_STRIKEOUT) != 0, DEFAULT_CHARSET, 0, 0,
                            m_smooth ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, 0, f.face.c_str());
    m_fonts[index] = font;
    return font;
}

// Cuts a range into the longest stretches of one format and passes them on in text order: indexes
// 0 0 1 give 0..2 and 2..3. An empty range makes no call. The index must be empty or cover the
// whole range.
template <class Each>
void TitleLayout::Runs(size_t from, size_t to, Each each) const
{
    while (from < to) {
        size_t end = from + 1;
        while (end < to && (m_formatIndex.empty() || m_formatIndex[end] == m_formatIndex[from]))
            ++end;
        each(from, end);
        from = end;
    }
}

int32_t TitleLayout::SpanWidth(size_t from, size_t to) const
{
    int32_t width = 0;
    Runs(from, to, [&](size_t a, size_t b) {
        SelectObject(m_measure, FontOf(a));
        SIZE size{0, 0};
        GetTextExtentPoint32(m_measure, m_document.text.data() + a, static_cast<int>(b - a), &size);
        width += size.cx;
    });
    return width;
}

// For an empty line `last` is its own offset, so a blank line between others still gets the height
// of a font.
void TitleLayout::AddLine(size_t from, size_t to, WORD align)
{
    Line line{from, to};
    line.align = align;
    // The line ends one space wider, in the font of its last character.
    const size_t last = to > from ? to - 1 : from;
    SelectObject(m_measure, FontOf(last));
    SIZE space{0, 0};
    GetTextExtentPoint32(m_measure, " ", 1, &space);
    line.width = SpanWidth(from, to) + space.cx;
    auto measure = [&](size_t byte) {
        SelectObject(m_measure, FontOf(byte));
        TEXTMETRIC tm{};
        GetTextMetrics(m_measure, &tm);
        line.ascent = std::max<int32_t>(line.ascent, tm.tmAscent);
        line.height = std::max<int32_t>(line.height, tm.tmHeight);
    };
    measure(last);
    for (size_t i = from; i < to; ++i)
        measure(i);
    m_lines.push_back(line);
}

// Greedy breaking. If "aa bb" fits but "aa bb cc" does not, the lines are 0..5 and 6..8.
void TitleLayout::BreakParagraph(size_t from, size_t to, WORD align, int32_t wrapWidth)
{
    const std::string& text = m_document.text;
    size_t lineStart = from;
    while (wrapWidth > 0 && lineStart < to) {
        // The longest run of whole words that fits; a word longer than the
        // width stands on a line of its own.
        size_t lineEnd = lineStart, at = lineStart;
        while (at < to) {
            size_t wordEnd = at;
            while (wordEnd < to && text[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < to && text[wordEnd] != ' ')
                ++wordEnd;
            // The first word is taken unmeasured, so each pass moves forward even when that word
            // is too wide.
            if (lineEnd > lineStart && SpanWidth(lineStart, wordEnd) > wrapWidth)
                break;
            lineEnd = at = wordEnd;
        }
        if (lineEnd >= to)
            break;
        AddLine(lineStart, lineEnd, align);
        lineStart = lineEnd;
        // Spaces at a break belong to neither line; those at the paragraph's start stay in its
        // first line.
        while (lineStart < to && text[lineStart] == ' ')
            ++lineStart;
    }
    // Adds the rest of the paragraph, which is all of it when wrapping is off or the paragraph is
    // empty.
    AddLine(lineStart, std::max(lineStart, to), align);
}

// Leaves its last font, its text colour and the transparent mode set in the DC.
void TitleLayout::Draw(HDC dc) const
{
    SetBkMode(dc, TRANSPARENT);
    int32_t y = 0;
    for (const Line& line : m_lines) {
        const int32_t used = line.width;
        int32_t x = 0;
        if (line.align == PFA_CENTER)
            x = (m_size.cx - used) / 2;
        else if (line.align == PFA_RIGHT)
            x = m_size.cx - used;
        Runs(line.from, line.to, [&](size_t a, size_t b) {
            SelectObject(dc, FontOf(a));
            const RichTextFormat& f = m_distinct[m_formatIndex.empty() ? 0 : m_formatIndex[a]];
            SetTextColor(dc, (f.effects & CFE_AUTOCOLOR) ? 0 : f.color);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            // TextOut places the top of the cell, so a run is lowered to share the baseline: with
            // a line ascent of 20, a font of ascent 12 starts 8 pixels further down.
            TextOut(dc, x, y + line.ascent - tm.tmAscent, m_document.text.data() + a, static_cast<int>(b - a));
            x += SpanWidth(a, b);
        });
        y += line.height;
    }
}
