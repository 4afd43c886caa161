// The markup document on a real device context: the caption markup it
// builds, parse failures, the one layout of its first draw, and the text it
// draws through the GDI layer.
#include "GdiCanvas.h"

#include "gui/render/MarkupTextDocument.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kWhite = tev::test::GdiCanvas::kWhite;
using Canvas = tev::test::GdiCanvas;

// A render context over a canvas, or without a device context.
struct CanvasRC : IZQMemoryRC {
    // With a null canvas the wrapper stays unattached, and GetDC then returns null instead of a
    // pointer to an empty CDC.
    explicit CanvasRC(Canvas* canvas)
    {
        if (canvas)
            dc.Attach(canvas->dc);
    }
    // The handle belongs to the canvas. An MFC CDC deletes a handle that is still attached when it
    // is destroyed, so it has to be released first.
    ~CanvasRC() override { dc.Detach(); }
    void BeginPaint(CDC*) override {}
    void EndPaint() override {}
    bool Blit(CDC*, const RECT*, const MemoryRCBlitSpec*) override { return false; }
    bool Blit(CDC*, const RECT*, int) override { return false; }
    CDC* GetDC() override { return dc.GetSafeHdc() ? &dc : nullptr; }
    bool IsBuffered() override { return true; }
    void SetTransparent(bool) override {}
    bool IsTransparent() override { return false; }
    void ClearTransparent() override {}
    CDC dc;
};

SmartPointer<LOGFONT> Font(int height, const char* face)
{
    // The braces zero the whole structure, so copying at most LF_FACESIZE - 1 characters always
    // leaves a terminator; a longer face name is cut.
    SmartPointer<LOGFONT> font(new LOGFONT{});
    font->lfHeight = height;
    std::strncpy(font->lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Each call draws on a new canvas, so the returned box holds the ink of this draw alone, while the
// document keeps its layout between calls. The rectangle is taken by value, which keeps the
// caller's copy unchanged.
RECT Draw(CZQMarkupTextDocument& document, RECT rect, int width = 200, int height = 80)
{
    Canvas canvas(width, height);
    CanvasRC rc(&canvas);
    document.Draw(&rc, &rect);
    return canvas.InkBox();
}

TEST(MarkupTextDocument, CaptionMarkupCarriesFontAndOneAlignment)
{
    const auto font = Font(-12, "Sans");
    struct Case {
        int flags;
        const LOGFONT* font;
        const char* markup;
    };
    // At most one alignment is written, and the order decides which: centre beats right, right
    // beats bottom, and bottom beats vertical centre. Without a font the face and size fall back
    // to fixed defaults, and a font's negative height is written with its sign. The blanks before
    // the closing bracket are part of the expected text.
    const Case cases[] = {
        {0, nullptr, "<textblock fontfamily=\"Orvex Corpid\" fontsize=\"14\"  >Hi</textblock>"},
        {DT_CENTER, font.Get(),
         "<textblock fontfamily=\"Sans\" fontsize=\"-12\" textalignment=\"center\" >Hi</textblock>"},
        {DT_CENTER | DT_RIGHT, nullptr,
         "<textblock fontfamily=\"Orvex Corpid\" fontsize=\"14\" textalignment=\"center\" >Hi</textblock>"},
        {DT_RIGHT | DT_BOTTOM, nullptr,
         "<textblock fontfamily=\"Orvex Corpid\" fontsize=\"14\" textalignment=\"right\" >Hi</textblock>"},
        {DT_BOTTOM | DT_VCENTER, nullptr,
         "<textblock fontfamily=\"Orvex Corpid\" fontsize=\"14\" textalignment=\"bottom\" >Hi</textblock>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTextBlockMarkup("Hi", c.flags, c.font), c.markup) << c.flags;
    // SetText returns 0 when the caption parses and 1 when it does not. A bare ampersand and a
    // font without a face name are both accepted.
    EXPECT_EQ(CZQMarkupTextDocument().SetText("Hi", DT_RIGHT | DT_BOTTOM, {}), 0) << "well-formed";
    EXPECT_EQ(CZQMarkupTextDocument().SetText("Tom & Jerry", 0, Font(-12, "")), 0);
}

TEST(MarkupTextDocument, UnparsableCaptionsAndMissingContextsDrawNothing)
{
    CZQMarkupTextDocument broken;
    // The element is never closed, so parsing fails. The document can still be drawn afterwards
    // and leaves an ink box whose right edge is 0.
    EXPECT_EQ(broken.SetText("<bold>open", 0, {}), 1);
    EXPECT_EQ(Draw(broken, {0, 0, 200, 80}).right, 0);
    CZQMarkupTextDocument unset;
    EXPECT_EQ(Draw(unset, {0, 0, 200, 80}).right, 0);

    // Without a device context nothing is laid out, so the next draw still lays out.
    CZQMarkupTextDocument document;
    ASSERT_EQ(document.SetText("Some words", 0, Font(-12, "DejaVu Sans")), 0);
    CanvasRC none(nullptr);
    RECT rect{0, 0, 200, 80};
    // This draw has no device context to measure with. Had it marked the document as laid out, the
    // real draw after it would find no lines and leave no ink.
    document.Draw(&none, &rect);
    EXPECT_GT(Draw(document, rect).right, 0);
}

TEST(MarkupTextDocument, TheFirstDrawFixesLineBreaksAndLaterDrawsOnlyMove)
{
    CZQMarkupTextDocument document;
    ASSERT_EQ(document.SetText("one two three", DT_CENTER, Font(-12, "DejaVu Sans")), 0);
    const RECT narrow = Draw(document, {10, 5, 50, 80});
    // This area is 160 wide instead of 40, enough for a different break. The lines still move only
    // with the corner, by 30 - 10 and 25 - 5. Centring anew would shift them by another (160 - 40)
    // / 2 = 60.
    const RECT wide = Draw(document, {30, 25, 190, 80});
    // Three lines of a 12-pixel font reach 30 pixels even though the ink box leaves out the empty
    // space above and below the glyphs.
    EXPECT_GE(narrow.bottom - narrow.top, 30) << "three lines";
    EXPECT_EQ(wide.bottom - wide.top, narrow.bottom - narrow.top);
    EXPECT_EQ(wide.left - narrow.left, 20);
    EXPECT_EQ(wide.top - narrow.top, 20);
    // Centred lines: the widest sits in the middle of the 40-pixel area.
    EXPECT_LE(std::abs((narrow.left - 10) - (50 - narrow.right)), 1);
}

TEST(MarkupTextDocument, TextIsDrawnInItsColourAndLeavesTheContextTransparent)
{
    CZQMarkupTextDocument document;
    // The blue block must come last, because the check of the text colour below sees what the
    // final draw left on the context.
    ASSERT_EQ(document.Parse("<textblock fontsize=\"-14\" fontfamily=\"DejaVu Sans\">"
                             "A&amp;B <textblock foreground=\"#2040C0\">blue</textblock></textblock>"),
              0);
    Canvas canvas(200, 40);
    CanvasRC rc(&canvas);
    RECT rect{0, 0, 200, 40};
    document.Draw(&rc, &rect);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
    bool blue = false, black = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            // Only pixels fully covered by a glyph have the exact colour, as smoothed edges are
            // blends. One such pixel of each colour is enough.
            blue = blue || canvas.At(x, y) == RGB(0x20, 0x40, 0xC0);
            black = black || canvas.At(x, y) == RGB(0, 0, 0);
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(black);
}

} // namespace
