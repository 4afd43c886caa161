/*
 * Measures, shortens and draws single-line texts. Two ways of fitting exist: DrawTextInRect goes
 * through DrawClippedText and FitTextWithEllipsis to end a long text in dots, while DrawFittedText
 * simply cuts characters off. Both select their font through TextSettings before measuring, since
 * widths depend on the font in the DC, and both hand the DC back as they found it.
 */
#include "views/TextDrawing.h"

#include "gui/core/ProgramFont.h"

#include <cstring>

namespace {

// The default small font's height in pixels.
constexpr int kSmallFontSize = 11;

SIZE Extent(CDC* dc, const std::string& text)
{
    SIZE size{};
    ::GetTextExtentPoint32(dc->GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Drops the last UTF-8 character.
void DropLastCharacter(std::string* text)
{
    // Steps back over continuation bytes (10xxxxxx), then removes the lead byte too: for 61 C3 A9,
    // end goes from 3 to 2 and the size becomes 1. An empty text stays empty.
    size_t end = text->size();
    while (end > 0 && (static_cast<unsigned char>((*text)[end - 1]) & 0xC0) == 0x80)
        --end;
    text->resize(end > 0 ? end - 1 : 0);
}

// Restores a DC's text settings when drawing is done.
class TextSettings {
public:
    // Each setter returns the previous value, which the destructor puts back.
    TextSettings(CDC* dc, COLORREF colour, CFont* font)
        : m_dc(dc), m_colour(dc->SetTextColor(colour)), m_mode(dc->SetBkMode(TRANSPARENT)),
          m_font(dc->SelectObject(font))
    {
    }
    ~TextSettings()
    {
        if (m_font)
            m_dc->SelectObject(m_font);
        m_dc->SetBkMode(m_mode);
        m_dc->SetTextColor(m_colour);
    }
    // A copy would restore the DC a second time.
    TextSettings(const TextSettings&) = delete;
    TextSettings& operator=(const TextSettings&) = delete;

private:
    CDC* m_dc;
    COLORREF m_colour;
    int m_mode;
    CFont* m_font;
};

} // namespace

void FillLogFont(LOGFONT* out, const char* faceName, int size, int style)
{
    *out = LOGFONT{};
    // A negative height asks GDI for the character height, without the internal leading.
    out->lfHeight = -size;
    // The style is compared as a whole value, not as bits, so bold and italic are alternatives.
    out->lfWeight = style == FONT_STYLE_BOLD ? 700 : 500;
    out->lfItalic = style == FONT_STYLE_ITALIC;
    out->lfCharSet = DEFAULT_CHARSET;
    out->lfOutPrecision = OUT_STRING_PRECIS;
    out->lfClipPrecision = CLIP_STROKE_PRECIS;
    out->lfQuality = GetFontQuality();
    out->lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    SetLogFontFace(*out, faceName && *faceName ? faceName : GetDefaultFontName(0));
}

CFont* GetDefaultSmallFont()
{
    // Shared by all callers for the program's life; they must not delete it.
    static CFont* font = [] {
        LOGFONT description{};
        FillLogFont(&description, "", kSmallFontSize, 0);
        auto* made = new CFont;
        made->CreateFontIndirect(&description);
        return made;
    }();
    return font;
}

std::string FitTextWithEllipsis(CDC* dc, const std::string& text, int width)
{
    if (Extent(dc, text).cx <= width)
        return text;
    std::string shortened = text;
    // The last round tries the dots alone; if even they are too wide, the result is empty.
    while (!shortened.empty()) {
        DropLastCharacter(&shortened);
        if (Extent(dc, shortened + kTextEllipsis).cx <= width)
            return shortened + kTextEllipsis;
    }
    return {};
}

void DrawClippedText(CDC* dc, const char* text, RECT* rect, uint32_t flags)
{
    // On this return the rectangle keeps its old contents instead of becoming an extent.
    if (!dc || !text || !rect || ::IsRectEmpty(rect))
        return;
    const int width = rect->right - rect->left;
    const std::string shown = FitTextWithEllipsis(dc, text, width);
    const SIZE size = Extent(dc, shown);
    int x = rect->left;
    // Either flag bit centres: a 40 pixel text in a width of 100 starts 30 in. A shortened text
    // stays at the left.
    if (shown == text && (flags & CLIPPED_TEXT_CENTRED))
        x += (width - size.cx) / 2;
    dc->ExtTextOut(x, rect->top, ETO_CLIPPED, rect, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    *rect = RECT{x, rect->top, x + size.cx, rect->top + size.cy};
}

int DrawTextInRect(CDC* dc, int x, int y, const char* text, int width, int height, COLORREF colour, int* heightOut,
                   uint32_t flags, CFont* font)
{
    if (heightOut)
        *heightOut = 0;
    if (!dc || !text)
        return 0;
    TextSettings settings(dc, colour, font ? font : GetDefaultSmallFont());
    RECT rect{x + 5, y, x + width + 5, y + height};
    DrawClippedText(dc, text, &rect, flags);
    // Holds when no character fitted, as the extent is then 0 wide, and when the width was not
    // positive.
    if (rect.right <= rect.left)
        return 0;
    if (heightOut)
        *heightOut = rect.bottom - rect.top;
    return rect.right - rect.left;
}

int DrawFittedText(CDC* dc, int x, int y, const char* text, int widthLimit, COLORREF colour, bool rightAligned,
                   int* heightOut)
{
    if (heightOut)
        *heightOut = 0;
    if (!dc || !text)
        return 0;
    TextSettings settings(dc, colour, GetDefaultSmallFont());
    std::string shown = text;
    // A text exactly as wide as the limit is still cut.
    while (!shown.empty() && Extent(dc, shown).cx >= widthLimit)
        DropLastCharacter(&shown);
    if (shown.empty())
        return 0;
    // TextSettings does not cover the alignment, so it is restored by hand below. With TA_RIGHT, x
    // + 1 is the text's right edge.
    const UINT alignment = dc->SetTextAlign(rightAligned ? TA_RIGHT : TA_LEFT);
    dc->ExtTextOut(x + 1, y + 1, 0, nullptr, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    dc->SetTextAlign(alignment);
    const SIZE size = Extent(dc, shown);
    if (heightOut)
        *heightOut = size.cy;
    return size.cx;
}
