// Bitmap fonts: a sheet of dark-on-white glyphs (N.bmp) with a description
// of the glyph widths (N.bmp.description.txt). Lines are scaled to a height,
// the glyph darkness becomes coverage, and the text colour is mixed with a
// background colour or with captured background pixels.
#pragma once

#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"

#include <string>

constexpr DWORD ZQTFM_SCANBACKGROUND = 1;

class CZQTexFontMapper {
public:
    CZQTexFontMapper();
    virtual ~CZQTexFontMapper();
    CZQTexFontMapper(const CZQTexFontMapper&) = delete;
    CZQTexFontMapper& operator=(const CZQTexFontMapper&) = delete;

    // `name` is the font's path without extension.
    bool LoadFont(const char* name);
    bool DrawTextLine(HDC dc, int x, int y, const char* text, int length, int height);
    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);
    bool SetBackground(HDC dc, const RECT* rect);
    void SetDrawFlags(DWORD flags);
    void SetFlags(DWORD flags) { SetDrawFlags(flags); }

    bool IsLoaded() const { return m_loaded; }
    const char* GetTitle() const { return m_title; }
    int GetGlyphWidth(int code) const { return code >= 0 && code < 256 ? m_widths[code] : 0; }
    int GetGlyphHeight() const { return m_values[3]; }
    int GetFirstCode() const { return m_first; }
    int GetLastCode() const { return m_last; }
    // The drawn width of a line (UTF-8) at `height` pixels.
    int MeasureLine(const char* text, int length, int height) const;

private:
    bool ParseDescription(FILE* file);
    int ScaledWidth(int code, int height) const;
    int MeasureCodes(const std::string& codes, int height) const;
    void DrawGlyph(HDC target, int code, int gx, int gw, int gh, int sx, int sy);

    FILE* m_descriptionFile = nullptr;
    FILE* m_sheetFile = nullptr;
    char m_descriptionPath[256] = {};
    char m_sheetPath[256] = {};
    int m_widths[256] = {};
    CZQ_DIB m_glyphs[256];
    int m_first = 255;
    int m_last = 0;
    char m_title[128] = {};
    int m_values[4] = {};
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0xFFFFFF;
    CZQDCLayer m_background;
    RECT m_backgroundRect{0, 0, 0, 0};
    DWORD m_drawFlags = 0;
    bool m_loaded = false;
};
