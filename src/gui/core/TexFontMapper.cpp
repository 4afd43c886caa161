/*
 * Loads a bitmap font and draws single lines of text with it. LoadFont reads the glyph widths
 * first, because the sheet is cut into glyphs by adding them up from left to right. DrawTextLine
 * converts the text to sheet codes, measures it, composes the line in a memory bitmap and copies
 * that to the target in one step. Colours, flags and the captured background are state that the
 * next draw uses, so they are set beforehand.
 */
#include "gui/core/TexFontMapper.h"

#include "core/TextFormat.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CZQTexFontMapper::CZQTexFontMapper() = default;

CZQTexFontMapper::~CZQTexFontMapper()
{
    if (m_descriptionFile)
        std::fclose(m_descriptionFile);
    if (m_sheetFile)
        std::fclose(m_sheetFile);
}

bool CZQTexFontMapper::LoadFont(const char* name)
{
    if (!name)
        return false;
    // Both paths must fit their buffers; a longer name is refused, not cut.
    int n1 = std::snprintf(m_sheetPath, sizeof(m_sheetPath), "%s.bmp", name);
    int n2 = std::snprintf(m_descriptionPath, sizeof(m_descriptionPath), "%s.bmp.description.txt", name);
    // snprintf returns the length it needed, so a cut shows as a result of 256 or more. The longer
    // suffix has 20 characters, which leaves 235 bytes for the name.
    if (n1 < 0 || n2 < 0 || size_t(n1) >= sizeof(m_sheetPath) || size_t(n2) >= sizeof(m_descriptionPath))
        return false;
    m_sheetFile = std::fopen(m_sheetPath, "rb");
    if (!m_sheetFile)
        return false;
    m_descriptionFile = std::fopen(m_descriptionPath, "r");
    std::fclose(m_sheetFile);
    // Cleared after closing, so the destructor does not close the file a second time.
    m_sheetFile = nullptr;
    if (!m_descriptionFile)
        return false;
    bool parsed = ParseDescription(m_descriptionFile);
    std::fclose(m_descriptionFile);
    m_descriptionFile = nullptr;
    if (!parsed)
        return false;
    CZQ_DIB sheet;
    if (!sheet.LoadFile(m_sheetPath))
        return false;
    // DrawGlyph reads and writes three colour bytes per pixel, so any other depth is converted
    // first.
    if (sheet.GetBitCount() != 24 && sheet.GetBitCount() != 32 && !sheet.ConvertTo(24))
        return false;
    // Replaces the fourth number of the description: widths are scaled by the real pixel height of
    // the sheet.
    m_values[3] = sheet.GetHeight();
    int x = 0;
    // Each glyph starts where the one before it ended: with widths 10 and 12 for codes 65 and 66,
    // they take columns 0 to 9 and 10 to 21.
    for (int c = m_first; c <= m_last; ++c) {
        RECT r{x, 0, x + m_widths[c], sheet.GetHeight()};
        if (!m_glyphs[c].CopyFrom(sheet, &r))
            return false;
        x += m_widths[c];
    }
    m_loaded = true;
    return true;
}

bool CZQTexFontMapper::ParseDescription(FILE* f)
{
    char line[1024];
    if (!std::fgets(line, sizeof(line), f))
        return false;
    line[std::strcspn(line, "\r\n")] = 0;
    size_t keep = std::min(std::strlen(line), sizeof(m_title) - 1);
    std::memcpy(m_title, line, keep);
    m_title[keep] = 0;
    // %i also takes hexadecimal and octal, so 010 reads as 8. The newline in the format skips all
    // white space up to the first glyph line.
    for (int& v : m_values)
        if (std::fscanf(f, "%i\n", &v) != 1)
            return false;
    // The code is read two characters after the first dot and the width two after the first colon:
    // "1. 65: 12" gives code 65 the width 12. A line without a dot, even a blank one, fails the
    // load, while a code above 255 is only skipped.
    while (std::fgets(line, sizeof(line), f)) {
        size_t len = std::strlen(line);
        const char* dot = std::strchr(line, '.');
        if (!dot)
            return false;
        if (size_t(dot - line) + 2 > len)
            return false;
        char* end = nullptr;
        long code = std::strtol(dot + 2, &end, 10);
        if (end == dot + 2 || code == 0)
            return false;
        const char* colon = std::strchr(line, ':');
        if (!colon || size_t(colon - line) + 2 > len)
            return false;
        long width = std::strtol(colon + 2, &end, 10);
        if (end == colon + 2)
            return false;
        if (code < 0 || code > 255)
            continue;
        m_first = std::min(m_first, int(code));
        m_last = std::max(m_last, int(code));
        m_widths[code] = int(width);
    }
    return true;
}

void CZQTexFontMapper::SetTextColor(COLORREF color)
{
    if (m_textColor != color)
        m_textColor = color;
}

void CZQTexFontMapper::SetBackgroundColor(COLORREF color)
{
    if (m_backgroundColor != color)
        m_backgroundColor = color;
}

bool CZQTexFontMapper::SetBackground(HDC dc, const RECT* rect)
{
    if (rect) {
        m_background.RecreateCopy(dc, rect);
        m_backgroundRect = *rect;
    }
    return true;
}

void CZQTexFontMapper::SetDrawFlags(DWORD flags) { m_drawFlags = flags; }

int CZQTexFontMapper::ScaledWidth(int code, int height) const
{
    if (m_values[3] <= 0)
        return 0;
    // Rounded for each glyph: a width of 12 on a sheet 32 high gives 7.5 at height 20, so 8.
    return int(std::lround(double(height) / m_values[3] * m_widths[code]));
}

namespace {

// The sheet holds its glyphs at their Windows-1252 codes; the program's texts are UTF-8.
std::string SheetCodesOf(const char* text, int length)
{
    return Utf8ToCp1252(std::string(text, size_t(std::max(length, 0))));
}

} // namespace

int CZQTexFontMapper::MeasureCodes(const std::string& codes, int height) const
{
    int total = 0;
    // Must skip and round exactly as the loop in DrawTextLine does, or the glyphs would not fill
    // the bitmap made from this width. The cast keeps codes above 127 from turning negative.
    for (const char byte : codes)
        if (const int c = static_cast<unsigned char>(byte); c >= m_first && c <= m_last)
            total += ScaledWidth(c, height);
    return total;
}

int CZQTexFontMapper::MeasureLine(const char* text, int length, int height) const
{
    return text ? MeasureCodes(SheetCodesOf(text, length), height) : 0;
}

bool CZQTexFontMapper::DrawTextLine(HDC dc, int x, int y, const char* text, int length, int height)
{
    if (!m_loaded || !dc || !text || height <= 0)
        return false;
    const std::string codes = SheetCodesOf(text, length);
    int W = MeasureCodes(codes, height);
    if (W <= 0)
        return false;
    HDC mem = CreateCompatibleDC(dc);
    // Made from dc, not mem: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would lose the colours.
    HBITMAP bmp = mem ? CreateCompatibleBitmap(dc, W, height) : nullptr;
    if (!bmp) {
        if (mem)
            DeleteDC(mem);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    bool scan = (m_drawFlags & ZQTFM_SCANBACKGROUND) != 0;
    if (scan) {
        m_background.BlitTo(mem, &m_backgroundRect);
    } else {
        HBRUSH b = CreateSolidBrush(m_backgroundColor);
        RECT all{0, 0, W, height};
        FillRect(mem, &all, b);
        DeleteObject(b);
    }
    int p = 0;
    for (const char byte : codes) {
        int c = static_cast<unsigned char>(byte);
        if (c < m_first || c > m_last)
            continue;
        int w = ScaledWidth(c, height);
        DrawGlyph(mem, c, p, w, height, scan ? x : 0, scan ? y : 0);
        p += w;
    }
    BitBlt(dc, x, y, W, height, mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return true;
}

void CZQTexFontMapper::DrawGlyph(HDC target, int code, int gx, int gw, int gh, int sx, int sy)
{
    // A narrow glyph can round to no width at a small height.
    if (gw <= 0 || gh <= 0)
        return;
    CZQ_DIB glyph;
    if (!glyph.CopyFromScaled(m_glyphs[code], nullptr, gw, gh, ZQDIB_IMG_STRETCH, 3))
        return;
    bool scan = (m_drawFlags & ZQTFM_SCANBACKGROUND) != 0;
    int bpp = glyph.GetBitCount() / 8;
    for (int i = 0; i < gh; ++i) {
        BYTE* p = glyph.GetRowAddress(i);
        for (int j = 0; j < gw; ++j, p += bpp) {
            COLORREF back = scan ? GetPixel(m_background.GetDC(), sx + gx + j, sy + i) : m_backgroundColor;
            if (back == CLR_INVALID)
                back = m_backgroundColor;
            // Pure white takes the background unchanged. The formula below would leave it a
            // coverage of 1/256 and turn a background of 255 into 254, showing a faint box around
            // the glyph.
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                p[0] = GetBValue(back);
                p[1] = GetGValue(back);
                p[2] = GetRValue(back);
                continue;
            }
            // The weights add up to 1/256, so black gives 1 and a grey of 128 gives 0.5. Bytes lie
            // in the order blue, green, red.
            float a = 1 - (p[2] * 0.001167578125f + p[1] * 0.00229140625f + p[0] * 0.000447265625f);
            auto mix = [&](BYTE text, BYTE bg) { return BYTE(int(text * a + bg * (1 - a))); };
            p[0] = mix(GetBValue(m_textColor), GetBValue(back));
            p[1] = mix(GetGValue(m_textColor), GetGValue(back));
            p[2] = mix(GetRValue(m_textColor), GetRValue(back));
        }
    }
    glyph.SetAlphaFlag(false);
    glyph.Draw(target, gx, 0, SRCCOPY);
}
