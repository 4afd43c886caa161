// Fonts and text: metrics against the font file, ink position and colour,
// DrawText layout flags, and one rendered picture checked as a BMP file.
#include "GdiTestUtil.h"
#include "tests/support/TestSupport.h"
#include "platform/gdi/FontFamilies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

using tev::test::Canvas;
using tev::test::kWhite;

namespace {

// Draws text through GDI onto canvases in memory and checks the pixels, the reported metrics and
// the rectangles that come back. MakeFont and TextCanvas set up the font, and many expected
// positions are worked out from the metrics and extents of the same DC, so they follow the font
// and not fixed numbers. Two tests also run Python scripts, one for reference metrics and one to
// check a written picture. The tests expect the DejaVu Sans face to be installed.
HFONT MakeFont(int height, LONG weight = FW_NORMAL, BYTE quality = DEFAULT_QUALITY, const char* face = "DejaVu Sans")
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = quality;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}

// A canvas with a DejaVu Sans font selected, transparent background.
struct TextCanvas : Canvas {
    TextCanvas(int w, int h, int fontHeight, BYTE quality = DEFAULT_QUALITY) : Canvas(w, h)
    {
        font = MakeFont(fontHeight, FW_NORMAL, quality);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        // Read last, because the metrics describe whichever font is selected at the time of the
        // call.
        GetTextMetrics(dc, &tm);
    }
    ~TextCanvas()
    {
        // This runs before the destructor of Canvas, so the DC still exists. The font is taken out
        // of it first, as a selected font must not be deleted.
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SIZE Extent(const char* s)
    {
        SIZE sz{};
        // The count of -1 stands for the whole zero-terminated string.
        GetTextExtentPoint32(dc, s, -1, &sz);
        return sz;
    }
    RECT Ink() const { return InkBox(kWhite); }
    void Clear()
    {
        // Only the pixels are reset. Text colour, alignment and background mode stay as the test
        // last set them.
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    HFONT font;
    HGDIOBJ oldFont;
    TEXTMETRIC tm{};
};

std::string DejaVuPath()
{
    // fc-match answers with the closest font even when the family is missing, so the caller has to
    // check the file name it gets.
    auto r = tev::test::RunCommand({"fc-match", "-f", "%{file}", "DejaVu Sans"});
    return r.output;
}

} // namespace

TEST(GdiText, MetricsComeFromTheFontFile)
{
    std::string path = DejaVuPath();
    ASSERT_NE(path.find("DejaVuSans.ttf"), std::string::npos) << path;
    const int sizes[] = {11, 13, 20, 32};
    // The sizes are passed in the same order as in the array above, because the loop reads the
    // output as a stream, four numbers for each size.
    auto r = tev::test::RunPythonScript("platform/gdi/check_font_metrics.py", {path, "11", "13", "20", "32"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    for (int em : sizes) {
        SCOPED_TRACE(em);
        // A negative height asks for the em size and not the cell height. That is why the internal
        // leading below must be exactly the cell height less em.
        TextCanvas c(4, 4, -em);
        int ascent, descent, height, ave;
        in >> ascent >> descent >> height >> ave;
        EXPECT_EQ(c.tm.tmAscent, ascent);
        EXPECT_EQ(c.tm.tmDescent, descent);
        EXPECT_EQ(c.tm.tmHeight, height);
        EXPECT_EQ(c.tm.tmAveCharWidth, ave);
        EXPECT_EQ(c.tm.tmInternalLeading, height - em);
        char face[LF_FACESIZE];
        GetTextFace(c.dc, LF_FACESIZE, face);
        EXPECT_STREQ(face, "DejaVu Sans");
    }
    // A positive height asks for the cell height.
    TextCanvas cell(4, 4, 24);
    EXPECT_NEAR(cell.tm.tmHeight, 24, 1);
    // The default dialog font gives the classic 6 x 13 base units.
    Canvas gui(4, 4);
    SelectObject(gui.dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(gui.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_TRUE(GdiIsFontFaceInstalled("DejaVu Sans"));
    EXPECT_FALSE(GdiIsFontFaceInstalled("No Such Face 4711"));
}

TEST(GdiText, InkSitsOnTheBaselineInTheTextColour)
{
    TextCanvas c(120, 80, -30);
    SetTextColor(c.dc, RGB(200, 0, 0));
    TextOut(c.dc, 10, 10, "H", 1);
    RECT ink = c.Ink();
    // TextOut puts the top of the cell at y = 10 by default, so the baseline lies tmAscent lower.
    // H has no descender, and the bottom of the ink box is exclusive, so the two must be equal.
    int baseline = 10 + c.tm.tmAscent;
    EXPECT_EQ(ink.bottom, baseline);
    // The cap height is 1493 units of a 2048-unit em, rounded to the nearest pixel: 45814 / 2048
    // gives 22 at this size.
    int capHeight = (1493 * 30 + 1024) / 2048; // DejaVu Sans cap height
    EXPECT_NEAR(ink.top, baseline - capHeight, 1);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 14);
    EXPECT_LT(ink.right, 10 + c.Extent("H").cx);
    // Fully covered pixels are exactly the text colour, the others a mix of it and white.
    int solid = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            COLORREF p = c.At(x, y);
            // Between white and RGB(200, 0, 0), green and blue both fall from 255 to 0 with the
            // coverage, so they stay equal. Coverage that differed by channel, as in subpixel
            // rendering, would set them apart.
            EXPECT_EQ(GetBValue(p), GetGValue(p)) << x << "," << y;
            solid += p == RGB(200, 0, 0);
        }
    EXPECT_GT(solid, 2 * 20); // at least the two stems
    TextCanvas o(40, 40, -30);
    o.Clear();
    TextOut(o.dc, 5, 5, "O", 1);
    // The default text colour is black, so a pixel that is neither white nor black is a partly
    // covered one.
    int greys = 0;
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x)
            greys += o.At(x, y) != kWhite && o.At(x, y) != RGB(0, 0, 0);
    EXPECT_GT(greys, 10); // curves are anti-aliased

    TextCanvas mono(40, 40, -30, NONANTIALIASED_QUALITY);
    TextOut(mono.dc, 5, 5, "O", 1);
    for (int y = 0; y < mono.h; ++y)
        for (int x = 0; x < mono.w; ++x)
            EXPECT_TRUE(mono.At(x, y) == kWhite || mono.At(x, y) == RGB(0, 0, 0)) << x << "," << y;
}

TEST(GdiText, AlignmentAndOpaqueBackground)
{
    TextCanvas c(200, 80, -20);
    SetTextAlign(c.dc, TA_BASELINE);
    // With TA_BASELINE the y of 40 is the baseline itself and not the top of the cell, so ink is
    // expected on both sides of it.
    TextOut(c.dc, 10, 40, "Hxy", 3);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 0, 200, 40}) > 0, true);
    RECT ink = c.Ink();
    EXPECT_GT(ink.bottom, 40); // y descends below the baseline
    EXPECT_LE(ink.bottom, 40 + c.tm.tmDescent);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 40 - 15, 30, 40}) > 0, true);

    c.Clear();
    SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
    // Here 150 is the right edge of the text and 60 the bottom of its cell. The ink may end up to
    // 5 pixels short of the edge, because a glyph need not fill its advance width.
    TextOut(c.dc, 150, 60, "Hxy", 3);
    ink = c.Ink();
    EXPECT_LE(ink.right, 150);
    EXPECT_GE(ink.right, 145);
    EXPECT_LE(ink.bottom, 60);

    c.Clear();
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    TextOut(c.dc, 10, 10, "Hxy", 3);
    SIZE sz = c.Extent("Hxy");
    ink = c.Ink();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 10 + sz.cx);
    EXPECT_EQ(ink.bottom, 10 + sz.cy);
    // Inside the cell a pixel is blue, black or a mix of the two, never white, so the count must
    // be the full area.
    EXPECT_EQ(c.CountNot(kWhite, ink), sz.cx * sz.cy);

    // TA_UPDATECP advances the current position.
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 5, 5, nullptr);
    // Under TA_UPDATECP the 0, 0 given here is ignored and the text starts at the current
    // position, 5, 5.
    TextOut(c.dc, 0, 0, "Hx", 2);
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 5 + c.Extent("Hx").cx);
}

TEST(GdiText, ExtentsAddUpAndDecodeUtf8)
{
    TextCanvas c(4, 4, -16);
    SIZE sz = c.Extent("Hello");
    INT w[128];
    // Fetching the widths from 0 on lets the array be indexed by the character itself.
    ASSERT_TRUE(GetCharWidth32(c.dc, 0, 127, w));
    EXPECT_EQ(sz.cx, w['H'] + w['e'] + 2 * w['l'] + w['o']);
    EXPECT_EQ(sz.cy, c.tm.tmHeight);
    SetTextCharacterExtra(c.dc, 2);
    // Two pixels are added for each of the five characters, the last one included: 5 * 2 = 10.
    EXPECT_EQ(c.Extent("Hello").cx, sz.cx + 10);
    // Back to none, since the extents below are compared with widths that hold no extra spacing.
    SetTextCharacterExtra(c.dc, 0);
    // "è" is two bytes of UTF-8 and one character.
    INT e;
    // 0xE8 is the code point, while the string holds its two UTF-8 bytes. Bytes measured one by
    // one would give the width of two characters.
    GetCharWidth32(c.dc, 0xE8, 0xE8, &e);
    EXPECT_EQ(c.Extent("\xC3\xA8").cx, e);
    SIZE bad{};
    EXPECT_TRUE(GetTextExtentPoint32(c.dc, "\xC3", 1, &bad)); // a cut sequence is one replacement character
    EXPECT_GT(bad.cx, 0);
    INT fit = 0;
    // The limit is exactly the width of "He", so a text that just reaches the limit still counts
    // as fitting.
    GetTextExtentExPoint(c.dc, "Hello", 5, w['H'] + w['e'], &fit, nullptr, &sz);
    EXPECT_EQ(fit, 2);

    HFONT bold = MakeFont(-16, FW_BOLD);
    HGDIOBJ old = SelectObject(c.dc, bold);
    // The array still holds the widths of the regular face, so this compares bold with regular.
    EXPECT_GT(c.Extent("Hello").cx, w['H'] + w['e'] + 2 * w['l'] + w['o']);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SelectObject(c.dc, old);
    DeleteObject(bold);
}

TEST(GdiText, AWidthSqueezesTheGlyphsToThatAverage)
{
    TextCanvas c(4, 4, -40);
    const SIZE natural = c.Extent("0000");
    LOGFONT lf{};
    lf.lfHeight = -40;
    // A width of zero, as MakeFont leaves it, keeps the natural proportions; any other value sets
    // the average character width.
    lf.lfWidth = 6;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "DejaVu Sans");
    HFONT narrow = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(c.dc, narrow);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmHeight, c.tm.tmHeight); // the height stays
    const SIZE squeezed = c.Extent("0000");
    EXPECT_LT(squeezed.cx, natural.cx * 2 / 3);
    EXPECT_EQ(squeezed.cy, natural.cy);
    SelectObject(c.dc, old);
    DeleteObject(narrow);
}

// Drawn twice with overlaps, through a clip, with underlines and
// strike-outs, the coverage plane holds what white text on black would
// leave in a channel of the picture.
TEST(GdiText, TheCoveragePlaneHoldsWhatWhiteTextOnBlackWouldDraw)
{
    constexpr int kW = 90, kH = 44;
    const auto draw = [](HDC dc, bool lines) {
        LOGFONT lf{};
        lf.lfHeight = -18;
        lf.lfUnderline = lf.lfStrikeOut = lines;
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "DejaVu Sans");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        IntersectClipRect(dc, 0, 0, kW - 12, kH);
        TextOut(dc, 6, 2, "Wave", 4);
        // The second word overlaps the first, so coverage has to add up as blending does. White at
        // coverage 128 over a value of 128 gives about 192, neither 128 nor 255.
        TextOut(dc, 11, 5, "Wave", 4);
        RECT r{4, 22, kW, kH};
        DrawText(dc, "&Go", -1, &r, DT_LEFT);
        SelectObject(dc, old);
        DeleteObject(font);
    };
    for (bool lines : {false, true}) {
        Canvas reference(kW, kH, 0x000000);
        SetTextColor(reference.dc, kWhite);
        draw(reference.dc, lines);
        // The picture has another fill, text colour, depth and row order than the reference. The
        // plane can match only if it holds coverage and not colour, with its first row at the top
        // although this bitmap is bottom-up.
        Canvas picture(kW, kH, RGB(30, 60, 90), 24, false);
        std::vector<BYTE> plane(size_t(kW) * kH, 0);
        ASSERT_TRUE(GdiSetTextCoveragePlane(picture.dc, plane.data(), kW));
        SetTextColor(picture.dc, RGB(200, 20, 0));
        draw(picture.dc, lines);
        int full = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // White on black leaves the same value in all three channels, so blue alone can
                // stand for the coverage.
                ASSERT_EQ(plane[size_t(y) * kW + x], GetBValue(reference.At(x, y))) << x << "," << y << " " << lines;
                full += plane[size_t(y) * kW + x] == 255;
            }
        // Two empty pictures would also agree, so this makes sure that text was really drawn.
        EXPECT_GT(full, 40) << lines;
    }
}

TEST(GdiText, TheCoveragePlaneRestsWhileTheBitmapHasAnotherSizeAndOnceStopped)
{
    Canvas c(40, 30, 0x000000);
    std::vector<BYTE> plane(40 * 30, 0);
    const auto ink = [&] { return std::count_if(plane.begin(), plane.end(), [](BYTE b) { return b != 0; }); };
    ASSERT_TRUE(GdiSetTextCoveragePlane(c.dc, plane.data(), 40));
    // One column more than the plane was set up for is enough to make it rest.
    HBITMAP wider = CreateCompatibleBitmap(c.dc, 41, 30);
    SelectObject(c.dc, wider);
    TextOut(c.dc, 2, 2, "Hi", 2);
    EXPECT_EQ(ink(), 0);
    // The plane takes up again by itself once the bitmap of its own size is back. This also frees
    // the wider bitmap from the DC, so that it can be deleted at the end.
    SelectObject(c.dc, c.bitmap);
    TextOut(c.dc, 2, 2, "Hi", 2);
    const auto drawn = ink();
    EXPECT_GT(drawn, 20);
    ASSERT_TRUE(GdiSetTextCoveragePlane(c.dc, nullptr, 0));
    // Drawn beside the first text, so that recording it would raise the count.
    TextOut(c.dc, 20, 2, "Hi", 2);
    EXPECT_EQ(ink(), drawn);
    DeleteObject(wider);
    EXPECT_FALSE(GdiSetTextCoveragePlane(nullptr, plane.data(), 40));
}

TEST(GdiText, DrawTextMeasuresAndPlacesLines)
{
    TextCanvas c(200, 100, -16);
    int lh = c.tm.tmHeight;
    // CALCRECT of one line.
    RECT r{10, 10, 10, 10};
    // DT_CALCRECT draws nothing: it keeps the left and top, moves the right and bottom to fit the
    // text, and returns the height.
    EXPECT_EQ(DrawText(c.dc, "Hello world", -1, &r, DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r.right, 10 + c.Extent("Hello world").cx);
    EXPECT_EQ(r.bottom, 10 + lh);
    r = RECT{10, 10, 50, 50};
    // An empty text has no width but still takes the height of one line, so the rectangle shrinks
    // to a right edge of 10.
    EXPECT_EQ(DrawText(c.dc, "", -1, &r, DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10 + lh);
    // Line breaks and word wrapping.
    r = RECT{0, 0, 200, 0};
    EXPECT_EQ(DrawText(c.dc, "one\ntwo", -1, &r, DT_CALCRECT), 2 * lh);
    int twoWords = c.Extent("one two").cx;
    // There is room for "one two" with a pixel to spare, so "three" wraps. The right edge then
    // shrinks to the widest line, and the space at the break is not counted.
    r = RECT{0, 0, twoWords + 1, 0};
    EXPECT_EQ(DrawText(c.dc, "one two three", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * lh);
    EXPECT_EQ(r.right, twoWords);
    r = RECT{0, 0, c.Extent("one").cx, 0};
    EXPECT_EQ(DrawText(c.dc, "one two three", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * lh);
    EXPECT_EQ(r.right, c.Extent("three").cx); // a long word keeps its own line
    r = RECT{0, 0, c.Extent("thr").cx, 0};
    // Five letters in the width of three make two lines, "thr" and "ee".
    EXPECT_EQ(DrawText(c.dc, "three", -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 2 * lh);
    EXPECT_EQ(r.right, c.Extent("thr").cx); // an edit control breaks it

    // Centred in both directions.
    RECT box{0, 0, 200, 100};
    int ret = DrawText(c.dc, "Hello", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int cellTop = (100 - lh) / 2;
    // With DT_VCENTER the result runs from the top of the box to the bottom of the text. For a
    // cell 19 pixels high the text starts at 40 and the result is 59, not 19.
    EXPECT_EQ(ret, cellTop + lh);
    RECT ink = c.Ink();
    // The cell is centred, not the ink, and the space beside the first and last letters may
    // differ, hence the tolerance.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2.0);
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + c.tm.tmAscent + c.tm.tmDescent);
    // Right and bottom aligned.
    c.Clear();
    DrawText(c.dc, "Hello", -1, &box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    ink = c.Ink();
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.right, 196);
    EXPECT_GE(ink.top, 100 - lh);
    // Lines stack by the cell height: the second H sits on the baseline one cell lower,
    // also through a DC whose origin is moved.
    c.Clear();
    // A second DC over the same bitmap with its origin at 20, 5, so text drawn at 0, 0 lands
    // there. It has its own state, so the font and background mode are set again.
    HDC surface = GdiCreateSurfaceDC(c.bitmap, 20, 5, nullptr);
    SelectObject(surface, c.font);
    SetBkMode(surface, TRANSPARENT);
    RECT lines{0, 0, 100, 100};
    DrawText(surface, "H\nH", -1, &lines, DT_LEFT);
    DeleteDC(surface);
    ink = c.Ink();
    EXPECT_EQ(ink.bottom, 5 + lh + c.tm.tmAscent);
    EXPECT_GE(ink.top, 5);
    EXPECT_LT(ink.top, 5 + c.tm.tmAscent);
    EXPECT_GE(ink.left, 20);
    // This band is the descent of the first line. H leaves it empty, so ink here would mean a line
    // in the wrong place.
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 5 + c.tm.tmAscent, 200, 5 + lh}), 0); // nothing between the lines
    // Text is clipped to the rectangle unless DT_NOCLIP.
    c.Clear();
    RECT narrow{0, 0, 30, 30};
    DrawText(c.dc, "Hello world", -1, &narrow, DT_SINGLELINE);
    EXPECT_LE(c.Ink().right, 30);
    c.Clear();
    DrawText(c.dc, "Hello world", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(c.Ink().right, 30);
}

TEST(GdiText, DrawTextEllipsisPrefixAndTabs)
{
    TextCanvas c(300, 40, -16);
    // The ellipsis makes the text fit even without clipping.
    RECT r{0, 0, 60, 40};
    DrawText(c.dc, "A rather long caption", -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    RECT ink = c.Ink();
    EXPECT_LE(ink.right, 60);
    // Rules out a text cut down much further than the 60 pixels demand.
    EXPECT_GT(ink.right, 40);
    // The last ink is a dot: small and sitting on the baseline.
    int lastCol = ink.right - 1, dotTop = 40;
    for (int y = 0; y < 40; ++y)
        if (c.At(lastCol, y) != kWhite) {
            dotTop = y;
            break;
        }
    EXPECT_GT(dotTop, c.tm.tmAscent - 5);
    RECT path{0, 0, 120, 40};
    RECT calc = path;
    DrawText(c.dc, "C:\\folder\\subfolder\\file.ini", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_LE(calc.right, 120);

    // "&F" underlines F: the same ink as "F" plus a line below the baseline.
    c.Clear();
    RECT a{0, 0, 100, 40};
    DrawText(c.dc, "&File", -1, &a, DT_SINGLELINE);
    // The letters of "File" have no descenders, so ink from one row below the baseline down can
    // only be the underline, and the rows above it hold only the glyphs.
    int glyphInk = c.CountNot(kWhite, RECT{0, 0, 100, c.tm.tmAscent});
    int underlineRows = c.CountNot(kWhite, RECT{0, c.tm.tmAscent + 1, 100, 40});
    c.Clear();
    DrawText(c.dc, "File", -1, &a, DT_SINGLELINE);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, c.tm.tmAscent + 1, 100, 40}), 0);
    EXPECT_GT(underlineRows, 5);
    EXPECT_EQ(glyphInk, c.CountNot(kWhite, RECT{0, 0, 100, c.tm.tmAscent}));
    c.Clear();
    // DT_HIDEPREFIX still swallows the ampersand but draws no line.
    DrawText(c.dc, "&File", -1, &a, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, c.tm.tmAscent + 1, 100, 40}), 0);
    RECT m1{0, 0, 0, 0}, m2{0, 0, 0, 0};
    // A doubled ampersand stands for one literal "&", so it must measure the same as a single one
    // with prefixes turned off.
    DrawText(c.dc, "a&&b", -1, &m1, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c.dc, "a&b", -1, &m2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(m1.right, m2.right);

    // Tabs expand to stops of eight average character widths.
    c.Clear();
    RECT t{0, 0, 300, 40};
    DrawText(c.dc, "a\tH", -1, &t, DT_SINGLELINE | DT_EXPANDTABS);
    // The letter "a" is narrower than one stop, so the H goes to the first. An average width of 8
    // would put it at 64.
    int stop = 8 * c.tm.tmAveCharWidth;
    EXPECT_EQ(c.CountNot(kWhite, RECT{c.Extent("a").cx + 1, 0, stop, 40}), 0);
    EXPECT_GT(c.CountNot(kWhite, RECT{stop, 0, stop + 20, 40}), 0);
}

TEST(GdiText, RenderedPictureIsAValidBmp)
{
    tev::test::TempDir tmp;
    Canvas c(160, 100, RGB(230, 230, 230), 24, false); // bottom-up 24-bit, rows padded (160*3 = 480)
    HBRUSH blue = CreateSolidBrush(RGB(40, 80, 200));
    HGDIOBJ oldBrush = SelectObject(c.dc, blue);
    Rectangle(c.dc, 10, 10, 70, 50);
    HBRUSH yellow = CreateSolidBrush(RGB(240, 200, 0));
    SelectObject(c.dc, yellow);
    Ellipse(c.dc, 80, 10, 150, 50);
    // Half-transparent red square over both.
    Canvas overlay(40, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            overlay.Put(x, y, 0x80800000);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The square covers x 55 to 94 and y 35 to 54, reaching into both shapes. At 60, 45 it lies
    // over RGB(40, 80, 200): red is 128 + 20 = 148, green 40 and blue 100, which is the 942864
    // checked below.
    AlphaBlend(c.dc, 55, 35, 40, 20, overlay.dc, 0, 0, 40, 20, bf);
    HFONT font = MakeFont(-18);
    HGDIOBJ oldFont = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    RECT line{0, 60, 160, 100};
    DrawText(c.dc, "Tev4 \xC3\x85g\xC3\xA5 &Mix", -1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    // Write the DIB as it sits in memory: file header, info header, rows.
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = 160;
    bih.biHeight = 100;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    // A row of 480 bytes is already a multiple of four, so it carries no padding.
    bih.biSizeImage = 480 * 100;
    // The headers take 14 + 40 bytes, so the rows start at offset 54 and the file is 48054 bytes
    // long.
    BITMAPFILEHEADER bfh{0x4D42, DWORD(14 + 40 + bih.biSizeImage), 0, 0, 54};
    std::string path = tmp / "picture.bmp";
    {
        // The inner block closes the stream, so everything is written out before the script opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&bfh), sizeof bfh);
        out.write(reinterpret_cast<const char*>(&bih), sizeof bih);
        out.write(static_cast<const char*>(c.bits), bih.biSizeImage);
    }
    // Each entry after the path is x, y and the colour expected there as RRGGBB; 2850c8 is RGB(40,
    // 80, 200).
    std::vector<std::string> args{path,
                                  "0,0,e6e6e6",    // background
                                  "10,10,000000",  // pen corner
                                  "30,30,2850c8",  // blue interior
                                  "115,20,f0c800", // ellipse interior
                                  "80,10,e6e6e6",  // outside the ellipse's corner
                                  "60,45,942864",  // red at half over blue: 128 + c * 127 / 255
                                  "159,99,e6e6e6"};
    if (const char* view = std::getenv("TEV_GDI_PNG")) {
        args.push_back("--png");
        args.push_back(view);
    }
    auto r = tev::test::RunPythonScript("platform/gdi/check_bmp.py", args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    int text = 0;
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            text += GetPixel(c.dc, x, y) != RGB(230, 230, 230);
    EXPECT_GT(text, 50); // the text is there
    SelectObject(c.dc, oldFont);
    SelectObject(c.dc, oldBrush);
    DeleteObject(font);
    DeleteObject(blue);
    DeleteObject(yellow);
}

TEST(FontFamilies, TheInstalledFamiliesAreListedOnceInOrder)
{
    const std::vector<std::string> families = ListFontFamilies();
    ASSERT_FALSE(families.empty());
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    // Strictly less, ignoring case: a repeated name, or one that differs only in case, compares as
    // 0 and fails just as a wrong order does.
    for (size_t i = 1; i < families.size(); ++i)
        EXPECT_LT(strcasecmp(families[i - 1].c_str(), families[i].c_str()), 0) << families[i];
}
