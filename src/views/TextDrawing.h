// Texts of the drawing: shortened to fit a width, clipped to a rectangle,
// and the fonts they are drawn with.
#pragma once

#include "platform/mfc/DC.h"

#include <cstdint>
#include <string>

// What a shortened text ends in.
inline constexpr const char* kTextEllipsis = "...";

// Flags of DrawClippedText: an untruncated text is centred.
constexpr uint32_t CLIPPED_TEXT_CENTRED = 0x2 | 0x4;

// Style of FillLogFont.
constexpr int FONT_STYLE_ITALIC = 1;
constexpr int FONT_STYLE_BOLD = 2;

// A LOGFONT of the face (the program's default face when empty), size in
// pixels and style, of the program's font quality.
void FillLogFont(LOGFONT* out, const char* faceName, int size, int style);
// The font texts are drawn with when no other is given, made once.
CFont* GetDefaultSmallFont();

// The text shortened, a whole character at a time, with "..." until it is
// no wider than the width in the DC's current font;
// empty when nothing fits.
std::string FitTextWithEllipsis(CDC* dc, const std::string& text, int width);

// Draws the text clipped to the rectangle, shortened with "..." when it is
// too wide; the rectangle becomes the drawn text's extent.
void DrawClippedText(CDC* dc, const char* text, RECT* rect, uint32_t flags);
// Draws the text transparent in the colour and font (the default small font
// without one) from x + 5 on, at most width wide; the drawn width (0 when
// nothing was drawn), and the drawn height into heightOut.
int DrawTextInRect(CDC* dc, int x, int y, const char* text, int width, int height, COLORREF colour, int* heightOut,
                   uint32_t flags, CFont* font);
// Drops last characters until the text is narrower than the limit and draws
// it at (x + 1, y + 1), right-aligned when asked; the drawn width (0 when
// nothing is left) and height.
int DrawFittedText(CDC* dc, int x, int y, const char* text, int widthLimit, COLORREF colour, bool rightAligned,
                   int* heightOut);
