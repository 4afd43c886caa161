// Skin bitmaps drawn at the mixer's zoom: the one-row offset of the pixel
// drawing, the key colour kept only at unity, grey values, clamped parts,
// tiles, grabbed caches and the resampler.
#include "MixerSkinFixture.h"

#include "mixer/NSMDraw.h"

#include <vector>

namespace {

using SkinDrawing = MixerSkinFixture;

// Draws known test bitmaps into a memory canvas and compares single pixels with formulas that give
// the colour expected at each bitmap position. A pixel still holding MixerCanvas::kFill was not
// drawn on, which is how the tests prove edges, gaps and refusals. SetZoom switches a test from
// unity to scaled drawing, so its place among the draw calls matters. The two resampler tests use
// no canvas and read raw 24-bit buffers instead.
COLORREF GreyOf(COLORREF colour)
{
    // The integer division drops the remainder: RGB(40, 20, 200) sums to 260 and gives 86.
    const int value = (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3;
    return RGB(value, value, value);
}

// The knob strip: red 60 f + 40 in frame f, magenta 2 x 2 corners.
COLORREF KnobAt(int x, int y)
{
    // Frames are 16 wide, so x = 20 is column 4 of frame 1, with red 60 x 1 + 40 = 100.
    const int frameX = x % 16;
    if ((frameX < 2 || frameX > 13) && (y < 2 || y > 13))
        return kMagenta;
    return RGB(60 * (x / 16) + 40, 20, 200);
}

TEST_F(SkinDrawing, AtUnityTransparentDrawingSitsOneRowLowerThanOpaqueDrawing)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    MixerCanvas opaque(60, 50);
    NSMDrawBitmap(strip, opaque.dc, 5, 4, nullptr, 0);
    MixerCanvas transparent(60, 50);
    NSMDrawBitmap(strip, transparent.dc, 5, 4, nullptr, kDrawTransparent);
    // The first two points are opposite corners of the 40 x 30 bitmap, so a shifted or cropped
    // drawing fails on one of them.
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {17, 11}}) {
        EXPECT_EQ(opaque.At(5 + x, 4 + y), GradientAt(x, y));
        EXPECT_EQ(transparent.At(5 + x, 5 + y), GradientAt(x, y));
    }
    // Drawn at y = 4, the 30 opaque rows fill 4..33 and the transparent ones 5..34. The rows just
    // outside each range must stay untouched.
    EXPECT_EQ(opaque.At(5, 3), MixerCanvas::kFill);
    EXPECT_EQ(opaque.At(5, 34), MixerCanvas::kFill);
    EXPECT_EQ(transparent.At(5, 4), MixerCanvas::kFill);
    EXPECT_EQ(transparent.At(5, 35), MixerCanvas::kFill);
}

TEST_F(SkinDrawing, TheKeyColourIsSkippedAtUnityAndDrawnWhenScaled)
{
    NSMBitmap* knob = Load("knob_pan.bmp");
    ASSERT_NE(knob, nullptr);
    // The cast gives 0xFFFFFFFF, which is no RGB value; the checks below expect the magenta
    // corners to act as the key after it.
    NSMSetBitmapTransparency(knob, static_cast<COLORREF>(-1));
    MixerCanvas unity(80, 40);
    NSMDrawBitmap(knob, unity.dc, 0, 0, nullptr, 0);
    // Canvas row 1 shows bitmap row 0, because drawing with a key has the one-row offset even when
    // no flag is passed.
    EXPECT_EQ(unity.At(0, 1), MixerCanvas::kFill);   // a key corner
    EXPECT_EQ(unity.At(5, 1), KnobAt(5, 0));         // frame 0, top row
    EXPECT_EQ(unity.At(20, 8), KnobAt(20, 7));       // frame 1
    EXPECT_EQ(unity.At(63, 16), MixerCanvas::kFill); // the last corner

    SetZoom(0.8, 0.8);
    MixerCanvas scaled(80, 40);
    NSMDrawBitmap(knob, scaled.dc, 10, 10, nullptr, 0);
    EXPECT_EQ(scaled.At(8, 8), kMagenta); // opaque, from the scaled origin
    EXPECT_EQ(scaled.At(8 + 51 - 1, 8 + 12 - 1), kMagenta);
    EXPECT_EQ(scaled.At(8 + 51, 8), MixerCanvas::kFill); // 64 x 0.8 = 51 wide
    EXPECT_EQ(scaled.At(8, 8 + 12), MixerCanvas::kFill); // 16 x 0.8 = 12 high
    // Offset 6 maps back to 6 / 0.8 = 7.5. The inside of frame 0 has a single colour, so the check
    // holds whichever neighbouring pixel is sampled.
    EXPECT_EQ(scaled.At(8 + 6, 8 + 6), KnobAt(7, 7));
}

TEST_F(SkinDrawing, GreyDrawingAveragesTheChannels)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    MixerCanvas canvas(50, 40);
    // Grey drawing at unity also lands one row lower, hence y + 1 in the check.
    NSMDrawBitmap(strip, canvas.dc, 0, 0, nullptr, kDrawGrey);
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {13, 21}})
        EXPECT_EQ(canvas.At(x, y + 1), GreyOf(GradientAt(x, y)));
}

TEST_F(SkinDrawing, PartsAreClampedToTheBitmapAndANegativeEdgeDrawsNothing)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    MixerCanvas canvas(80, 50);
    // Not const, because the call writes the clamped edges back: 70 becomes 40 and 45 becomes 30.
    // That leaves a 10 x 10 part, drawn at canvas 0..9 without the row offset.
    RECT wide{30, 20, 70, 45};
    NSMDrawBitmapPart(strip, canvas.dc, 0, 0, &wide, kDrawUnscaled);
    EXPECT_EQ(wide.right, 40);
    EXPECT_EQ(wide.bottom, 30);
    EXPECT_EQ(canvas.At(0, 0), GradientAt(30, 20));
    EXPECT_EQ(canvas.At(9, 9), GradientAt(39, 29));
    EXPECT_EQ(canvas.At(10, 0), MixerCanvas::kFill);
    EXPECT_EQ(canvas.At(0, 10), MixerCanvas::kFill);

    MixerCanvas untouched(80, 50);
    // A left edge of -1 is refused, not clamped to 0; clamping would have painted both pixels
    // checked below.
    RECT negative{-1, 0, 10, 10};
    NSMDrawBitmapPart(strip, untouched.dc, 0, 0, &negative, kDrawUnscaled);
    EXPECT_EQ(untouched.At(0, 0), MixerCanvas::kFill);
    EXPECT_EQ(untouched.At(5, 5), MixerCanvas::kFill);
}

TEST_F(SkinDrawing, ATinyZoomDrawsNoPartUnlessUnscaled)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    // Only the horizontal zoom is tiny: the 10-unit part would be 10 x 0.05 = 0.5 pixel wide, and
    // nothing is drawn.
    SetZoom(0.05, 1.0);
    MixerCanvas canvas(60, 40);
    RECT part{0, 0, 10, 10};
    NSMDrawBitmapPart(strip, canvas.dc, 0, 0, &part, 0);
    EXPECT_EQ(canvas.At(0, 0), MixerCanvas::kFill);
    // The same canvas serves again, since the refused call left it at the fill colour.
    NSMDrawBitmapPart(strip, canvas.dc, 0, 0, &part, kDrawUnscaled);
    EXPECT_EQ(canvas.At(0, 0), GradientAt(0, 0));
}

TEST_F(SkinDrawing, ScaledPartsMeetWithoutGaps)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    SetZoom(1.3, 1.3);
    MixerCanvas canvas(80, 60);
    RECT left{0, 0, 7, 10};
    RECT right{7, 0, 14, 10};
    NSMDrawBitmapPart(strip, canvas.dc, 0, 0, &left, 0);
    // The target x of 7 is in unscaled units like the part itself, so this part starts on the
    // pixel where the first one ends.
    NSMDrawBitmapPart(strip, canvas.dc, 7, 0, &right, 0);
    // 7 x 1.3 = 9.1 and 14 x 1.3 = 18.2: the parts cover 0..8 and 9..17.
    for (int x = 0; x < 18; ++x)
        EXPECT_NE(canvas.At(x, 5), MixerCanvas::kFill) << x;
    EXPECT_EQ(canvas.At(18, 5), MixerCanvas::kFill);
}

TEST_F(SkinDrawing, TilesRepeatUpToTheEndAndTheLastIsCut)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    ASSERT_NE(strip, nullptr);
    MixerCanvas canvas(40, 20);
    const RECT tile{3, 0, 13, 5};
    // Tiling runs from x = 0 up to but not including 25, at y = 2. Tiles 10 wide start at 0, 10
    // and 20, so the third keeps only 5 columns.
    NSMTileBitmap(strip, canvas.dc, 0, 25, 2, &tile);
    for (const int start : {0, 10, 20})
        EXPECT_EQ(canvas.At(start, 2), GradientAt(3, 0)) << start;
    // The fifth column of the cut tile, 3 + 4 = 7: the tile is cropped, not squeezed to fit.
    EXPECT_EQ(canvas.At(24, 2), GradientAt(7, 0));
    EXPECT_EQ(canvas.At(25, 2), MixerCanvas::kFill);
    // The last pixel of the first tile: column 3 + 9 = 12, row 6 - 2 = 4.
    EXPECT_EQ(canvas.At(9, 6), GradientAt(12, 4));
}

TEST_F(SkinDrawing, AGrabbedAreaAndAComposedCacheDrawBackUnscaled)
{
    NSMBitmap* strip = Load("strip_bg.bmp");
    NSMBitmap* thumb = Load("Fader_Thumb.bmp");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(thumb, nullptr);
    MixerCanvas source(60, 50);
    // Opaque at unity, so canvas and bitmap positions agree and the grabbed area can be checked
    // against the gradient directly.
    NSMDrawBitmap(strip, source.dc, 0, 0, nullptr, 0);
    const RECT area{4, 6, 14, 16};
    NSMBitmap* grabbed = NSMGrabBitmap(&list, source.dc, &area, nullptr);
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->kind, kBitmapOffscreen);
    EXPECT_EQ(grabbed->width, 10);

    const RECT under{10, 2, 30, 41};
    NSMBitmap* composed = NSMComposeBitmap(&list, source.dc, &under, nullptr, strip, thumb);
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->kind, kBitmapOffscreen);
    // Given an existing cache, the call returns that one and leaves its pixels alone: the drawing
    // below still finds the grabbed gradient in it.
    EXPECT_EQ(NSMComposeBitmap(&list, source.dc, &under, grabbed, nullptr, thumb), grabbed);

    MixerCanvas target(60, 50);
    SetZoom(0.8, 0.8); // caches are copied as they are
    // The zoom moves the origin from 10 to 8 but not the size: pixel 17 is 9 beyond it and shows
    // column 4 + 9 = 13.
    NSMDrawBitmap(grabbed, target.dc, 10, 10, nullptr, 0);
    EXPECT_EQ(target.At(8, 8), GradientAt(4, 6));
    EXPECT_EQ(target.At(17, 17), GradientAt(13, 15));
    NSMDrawBitmap(composed, target.dc, 40, 0, nullptr, kDrawUnscaled);
    EXPECT_EQ(target.At(41, 0), RGB(30, 200, 30)); // the thumb over the strip
    EXPECT_EQ(target.At(40, 0), kMagenta);         // composed opaque at this zoom
    // Strip, thumb, grabbed area and composed cache; the call that reused a cache added no entry.
    EXPECT_EQ(list.count, 4);
}

// A 24-bit DIB of one column and `rows` rows, bottom-up, row r grey 40 r.
std::vector<BYTE> ColumnRows(int rows)
{
    std::vector<BYTE> bits;
    // DIB rows are padded to four bytes, so one 3-byte pixel needs a trailing zero.
    for (int row = 0; row < rows; ++row)
        bits.insert(bits.end(), {BYTE(40 * row), BYTE(40 * row), BYTE(40 * row), 0});
    return bits;
}

TEST_F(SkinDrawing, UpscalingRepeatsARowAndAveragesTheRowBeforeTheNextComputedOne)
{
    BITMAPINFOHEADER source;
    const RECT sourceRect{0, 0, 1, 3};
    NSMInitDIB24HeaderForRect(&sourceRect, &source);
    const std::vector<BYTE> bits = ColumnRows(3);
    BITMAPINFOHEADER dest;
    // Fills in the header and returns the pixel buffer, which the test must release with
    // DebugFree.
    BYTE* out = static_cast<BYTE*>(NSMInitDIB24(&dest, 1, 9));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(NSMResampleDIB24(&source, bits.data(), &dest, out, 0, 0, 1, 9, 0), 1);
    // Rows are 4 bytes apart, and one channel is enough because the pixels are grey.
    auto value = [&](int row) { return int(out[row * 4]); };
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(1), value(0));
    // Three rows stretched to nine make rows 0, 3 and 6 the computed ones. Row 1 repeats row 0,
    // and row 2 lies halfway to row 3, about (0 + 40) >> 1 = 20.
    EXPECT_EQ(value(2), (value(0) + value(3)) >> 1);
    EXPECT_NEAR(value(3), 40, 1);
    EXPECT_NEAR(value(6), 80, 1);
    DebugFree(out);
}

TEST_F(SkinDrawing, TheResamplerCopiesAtOneToOneAndRefusesWhatItCannotScale)
{
    BITMAPINFOHEADER source;
    const RECT sourceRect{0, 0, 1, 3};
    NSMInitDIB24HeaderForRect(&sourceRect, &source);
    const std::vector<BYTE> bits = ColumnRows(3);
    BITMAPINFOHEADER dest;
    BYTE* out = static_cast<BYTE*>(NSMInitDIB24(&dest, 1, 3));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(NSMResampleDIB24(&source, bits.data(), &dest, out, 0, 0, 1, 3, 0), 1);
    // At equal size the values must match exactly, without the tolerance of 1 used when upscaling.
    // The padding byte is left out.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::vector<BYTE>(out + row * 4, out + row * 4 + 3), std::vector<BYTE>(3, BYTE(40 * row)));
    // A target width of zero is reported by the return value 0.
    EXPECT_EQ(NSMResampleDIB24(&source, bits.data(), &dest, out, 0, 0, 0, 3, 0), 0);
    // Only the compression differs from the header accepted above, so it alone causes the refusal.
    BITMAPINFOHEADER compressed = source;
    compressed.biCompression = BI_RLE8;
    EXPECT_EQ(NSMResampleDIB24(&compressed, bits.data(), &dest, out, 0, 0, 1, 3, 0), 0);
    DebugFree(out);
}

} // namespace

namespace {

TEST_F(SkinDrawing, ANewKeyColourTakesEffectAtTheNextDrawing)
{
    NSMBitmap* knob = Load("knob_pan.bmp");
    ASSERT_NE(knob, nullptr);
    NSMSetBitmapTransparency(knob, static_cast<COLORREF>(-1));
    MixerCanvas first(80, 40);
    // This drawing has to come before the key changes: anything kept from it with the old key
    // would show up in the second one.
    NSMDrawBitmap(knob, first.dc, 0, 0, nullptr, 0);
    EXPECT_EQ(first.At(0, 1), MixerCanvas::kFill);
    NSMSetBitmapTransparency(knob, RGB(40, 20, 200)); // frame 0's colour
    MixerCanvas second(80, 40);
    NSMDrawBitmap(knob, second.dc, 0, 0, nullptr, 0);
    // With frame 0's own colour as key the roles swap: corners are drawn and the body is skipped.
    // Frame 1, with red 100 instead of 40, does not match and stays.
    EXPECT_EQ(second.At(0, 1), kMagenta);
    EXPECT_EQ(second.At(5, 1), MixerCanvas::kFill);
    EXPECT_EQ(second.At(20, 8), KnobAt(20, 7));
}

} // namespace
