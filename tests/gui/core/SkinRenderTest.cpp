// Nine-grid rendering of synthetic skins: each of the nine regions of the
// source has its own colour, so sampled target pixels show which piece of
// the skin landed where.
#include "PictureTestUtil.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIBRender.h"

#include <gtest/gtest.h>

using tev::test::FillPicture;
using tev::test::NineColour;
using tev::test::PictureCanvas;

namespace {

// Pixels that no draw call touched are compared with this value, so it has to match the background
// a PictureCanvas gets when no colour is passed. All three channels are equal, so red-blue order
// does not matter.
constexpr COLORREF kWhite = 0xFFFFFF;

// A 30 x 30 skin: 10-pixel borders around a 10 x 10 centre.
void MakeSkin(CZQ_DIB& skin, int bits = 24)
{
    // Integer division turns a pixel into its grid cell: (19, 5) gives column 1, row 0. The bands
    // are as wide as the borders set in BorderedParams, so a border cut at the wrong pixel would
    // pick up the neighbouring colour.
    FillPicture(skin, 30, 30, bits, [](int x, int y) { return NineColour(x / 10, y / 10); });
}

// Gives all four edges the same mode; a test that needs one edge to differ overwrites that field
// afterwards. With the default of 0 the edges are still drawn, as the tests below expect.
tagsZQGUIGenericOptions BorderedParams(int centre, int edges = 0)
{
    tagsZQGUIGenericOptions p;
    // Has to run before the assignments, which replace only some of the fields it sets up.
    InitGenericOptions(&p);
    p.borders = RECT{10, 10, 10, 10};
    p.center = WORD(centre);
    p.left = p.top = p.right = p.bottom = edges;
    return p;
}

} // namespace

// Each region is one flat colour, so the samples cannot tell a stretched piece from a tiled one.
// What they do prove is where each piece begins and ends.
TEST(SkinRender, StretchedNineGridPutsEveryRegionInItsPlace)
{
    CZQ_DIB skin;
    MakeSkin(skin);
    PictureCanvas canvas(140, 90);
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_STRETCH);
    // The target is 120 x 80. Less two 10-pixel borders each way, the centre grows from 10 x 10 to
    // 100 x 60 while the corners keep their size.
    RECT target{10, 5, 130, 85};
    skin.DrawWithParams(canvas.dc, &target, &p);
    // Columns: left border 10..19, centre 20..119, right 120..129; rows likewise.
    const int xs[3] = {12, 70, 127};
    // One sample lies in each row band: 5..14 is the top border, 15..74 the centre and 75..84 the
    // bottom border.
    const int ys[3] = {7, 45, 83};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(canvas.At(xs[col], ys[row]), NineColour(col, row)) << col << "," << row;
    // Exact borders of the pieces.
    EXPECT_EQ(canvas.At(19, 14), NineColour(0, 0));
    // The left border ends at 10 + 10 - 1 = 19, so 20 is the first column of the top edge. Row 14
    // is the last row of the top border.
    EXPECT_EQ(canvas.At(20, 14), NineColour(1, 0));
    // Columns 119 and 120 straddle the start of the right border at 130 - 10 = 120. Row 74 is the
    // last centre row, as the bottom border starts at 85 - 10 = 75.
    EXPECT_EQ(canvas.At(119, 74), NineColour(1, 1));
    EXPECT_EQ(canvas.At(120, 74), NineColour(2, 1));
    // The columns directly outside the target stay white. Column 130 is outside because the right
    // side of a RECT is exclusive.
    EXPECT_EQ(canvas.At(9, 40), kWhite);
    EXPECT_EQ(canvas.At(130, 40), kWhite);
}

TEST(SkinRender, SmallTargetStillDrawsAllCorners)
{
    CZQ_DIB skin;
    MakeSkin(skin);
    PictureCanvas canvas(16, 16);
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_STRETCH);
    // Two 10-pixel borders need 20 pixels but only 16 are there. The left corners cover columns
    // 0..9 and the right ones 6..15, so they overlap in 6..9, and the rows do the same.
    RECT target{0, 0, 16, 16};
    skin.DrawWithParams(canvas.dc, &target, &p);
    // Top-left is drawn last and wins the overlap; the others keep their outer pixels.
    EXPECT_EQ(canvas.At(0, 0), NineColour(0, 0));
    // The samples sit in the outermost pixels, beyond the reach of the overlap, so they hold
    // whatever order the corners are drawn in.
    EXPECT_EQ(canvas.At(15, 0), NineColour(2, 0));
    EXPECT_EQ(canvas.At(0, 15), NineColour(0, 2));
    EXPECT_EQ(canvas.At(15, 15), NineColour(2, 2));
}

TEST(SkinRender, SpareEdgeAndCentreAreLeftUntouchedAndCentreColourFills)
{
    CZQ_DIB skin;
    MakeSkin(skin);
    PictureCanvas canvas(60, 60);
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_SPARE, ZQDIB_IMG_STRETCH);
    // Overrides one edge only. The bottom edge keeps the stretch mode, which the sample at (30,
    // 55) confirms.
    p.top = ZQDIB_IMG_SPARE;
    RECT target{0, 0, 60, 60};
    skin.DrawWithParams(canvas.dc, &target, &p);
    // With 10-pixel borders on a 60 x 60 target the top edge covers columns 10..49 and rows 0..9,
    // so (30, 5) is well inside it.
    EXPECT_EQ(canvas.At(30, 5), kWhite) << "spare top edge";
    EXPECT_EQ(canvas.At(5, 5), NineColour(0, 0)) << "its corners are still drawn";
    EXPECT_EQ(canvas.At(30, 30), kWhite) << "spare centre";
    EXPECT_EQ(canvas.At(30, 55), NineColour(1, 2));

    // The first draw has already painted the borders. Without a fresh background the left-edge
    // check below could pass on old pixels.
    canvas.Fill(kWhite);
    p = BorderedParams(ZQDIB_IMG_STRETCH);
    // The colour takes the place of the centre piece even though the centre mode still asks for a
    // stretched picture.
    p.centerColor = RGB(0, 255, 0);
    skin.DrawWithParams(canvas.dc, &target, &p);
    EXPECT_EQ(canvas.At(30, 30), RGB(0, 255, 0));
    // The centre spans 10..49 both ways, so this sample shows that the fill reaches its corner,
    // while (5, 30) shows that it stops short of the left edge.
    EXPECT_EQ(canvas.At(11, 11), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(5, 30), NineColour(0, 1));
}

TEST(SkinRender, TilingAcrossCropsTheLastTileAndNaturalSizeLeavesBlack)
{
    // A 30-pixel strip of three 10-pixel colour bands, tiled across 100 pixels.
    CZQ_DIB strip;
    // The strip is only 4 rows high, so a sample in a lower row of a taller target shows whether
    // the picture was stretched or left at its own height.
    FillPicture(strip, 30, 4, 24, [](int x, int) { return NineColour(x / 10, 0); });
    PictureCanvas canvas(100, 8);
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    // No borders are set, so the whole strip is drawn as the centre piece.
    p.center = ZQDIB_IMG_TILEX;
    RECT target{0, 0, 100, 4};
    strip.DrawWithParams(canvas.dc, &target, &p);
    // The band is (x mod 30) / 10. Column 30 is where the second tile starts, so it shows band 0
    // again.
    EXPECT_EQ(canvas.At(30, 1), NineColour(0, 0));
    EXPECT_EQ(canvas.At(65, 1), NineColour(0, 0)) << "65 lies in the third tile's first band";
    // 75 mod 30 = 15, which falls in band 1.
    EXPECT_EQ(canvas.At(75, 1), NineColour(1, 0));
    // Only 10 pixels are left for the last tile, so only its first band fits. Had the tile been
    // squeezed into them instead, column 95 would show the middle band.
    EXPECT_EQ(canvas.At(95, 1), NineColour(0, 0)) << "the tile at 90 is cut at 100";
    // 89 mod 30 = 29 is the last column of the third tile, directly before the cut one.
    EXPECT_EQ(canvas.At(89, 1), NineColour(2, 0));

    // Tile across and stretch: tiles to the width, stretches only vertically.
    PictureCanvas tall(100, 20);
    p.center = ZQDIB_IMG_TILEX | ZQDIB_IMG_STRETCH;
    RECT tallTarget{0, 0, 100, 20};
    strip.DrawWithParams(tall.dc, &tallTarget, &p);
    // 45 mod 30 = 15 gives band 1, so the bands keep their width of 10. Row 18 lies far below the
    // strip's own 4 rows, so it has this colour only if the height was stretched.
    EXPECT_EQ(tall.At(45, 18), NineColour(1, 0));
    EXPECT_EQ(tall.At(95, 2), NineColour(0, 0));

    // Natural size into a larger target: the rest of the target gets zero pixels.
    PictureCanvas wide(50, 8);
    p.center = ZQDIB_IMG_NOSTRETCH;
    RECT wideTarget{0, 0, 50, 8};
    strip.DrawWithParams(wide.dc, &wideTarget, &p);
    // At natural size the strip covers columns 0..29 and rows 0..3, so (25, 2) is in its third
    // band.
    EXPECT_EQ(wide.At(25, 2), NineColour(2, 0));
    // Column 40 is to the right of the strip, and the next sample in row 6 is below it. Both are
    // black and not the canvas's white, so the draw overwrites the whole target and callers cannot
    // count on the old background there.
    EXPECT_EQ(wide.At(40, 2), RGB(0, 0, 0));
    EXPECT_EQ(wide.At(5, 6), RGB(0, 0, 0));
}

TEST(SkinRender, InnerPartKeepsItsSizeAndRelativePlace)
{
    // 64 x 64 skin: grey with a red 16 x 16 inner part at (24, 24).
    CZQ_DIB skin;
    FillPicture(skin, 64, 64, 24, [](int x, int y) {
        return (x >= 24 && x < 40 && y >= 24 && y < 40) ? RGB(255, 0, 0) : RGB(90, 90, 90);
    });
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    p.center = ZQDIB_IMG_STRETCH;
    // The rectangle holds edges, not a size: 24 to 40 is 16 pixels each way, with its middle at
    // 32.
    p.inner = RECT{24, 24, 40, 40};
    PictureCanvas canvas(200, 120);
    RECT target{0, 0, 200, 120};
    // The middle of the inner part is scaled and half its size is then taken off. Scaling its left
    // edge instead would put it at 24 x 200 / 64 = 75.
    skin.DrawWithParams(canvas.dc, &target, &p);
    // (32 x 200) / 64 - 8 = 92; (32 x 120) / 64 - 8 = 52.
    EXPECT_EQ(canvas.At(92, 52), RGB(255, 0, 0));
    // The part keeps its 16 pixels, so its last pixel is (92 + 15, 52 + 15). The four grey samples
    // lie one pixel outside each side.
    EXPECT_EQ(canvas.At(107, 67), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(91, 60), RGB(90, 90, 90));
    EXPECT_EQ(canvas.At(108, 60), RGB(90, 90, 90));
    EXPECT_EQ(canvas.At(100, 51), RGB(90, 90, 90));
    EXPECT_EQ(canvas.At(100, 68), RGB(90, 90, 90));
}

TEST(SkinRender, BordersReachingIntoTheInnerPartEndOnePixelBeforeIt)
{
    // Borders of 30 around an inner part at (24, 24, 40, 40) are cut to 23;
    // with edges and centre spare, only the 23 x 23 corners are drawn.
    constexpr COLORREF kCorner = RGB(200, 0, 0), kGrey = RGB(90, 90, 90);
    CZQ_DIB skin;
    // Only the top-left 23 x 23 pixels have the corner colour. A corner piece taken larger than
    // that would bring grey pixels into the target.
    FillPicture(skin, 64, 64, 24, [](int x, int y) { return (x < 23 && y < 23) ? kCorner : kGrey; });
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    // The cut gives 24 - 1 = 23 at the left and top, and 64 - 40 - 1 = 23 at the right and bottom.
    p.borders = RECT{30, 30, 30, 30};
    p.inner = RECT{24, 24, 40, 40};
    p.center = ZQDIB_IMG_SPARE;
    // With the other pieces left out, white shows exactly where the corners stop.
    p.left = p.top = p.right = p.bottom = ZQDIB_IMG_SPARE;
    PictureCanvas canvas(128, 128);
    RECT target{0, 0, 128, 128};
    skin.DrawWithParams(canvas.dc, &target, &p);
    EXPECT_EQ(canvas.At(22, 22), kCorner);
    // A border still 30 pixels wide would have painted this pixel.
    EXPECT_EQ(canvas.At(25, 25), kWhite) << "the top-left corner ends before the inner part";
    // 128 - 23 = 105 is the first pixel of the corner, and 104 is the last one left alone.
    EXPECT_EQ(canvas.At(105, 105), kGrey) << "the bottom-right corner starts 23 pixels from the edge";
    EXPECT_EQ(canvas.At(104, 104), kWhite);
}

TEST(SkinRender, ShortcutWithTransparencyLeavesMagentaOnlyFor24Bit)
{
    CZQ_DIB skin;
    FillPicture(skin, 4, 1, 24, [](int x, int) { return x < 2 ? RGB(255, 0, 255) : RGB(1, 2, 3); });
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    p.flags = ZQDIB_IMG_FLAG_TRANSPARENT;
    p.transparency = RGB(1, 2, 3); // ignored on the shortcut: magenta is the key there
    // The background differs from the key and from the picture's other colour, so each sample
    // shows plainly whether a pixel was painted.
    PictureCanvas canvas(4, 1, RGB(7, 7, 7));
    // The target has the picture's own size of 4 x 1 and no borders are set, so nothing is
    // stretched or split.
    RECT target{0, 0, 4, 1};
    skin.DrawWithParams(canvas.dc, &target, &p);
    EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
    // This is the colour named in p.transparency. Had the field been obeyed, the background would
    // show here.
    EXPECT_EQ(canvas.At(3, 0), RGB(1, 2, 3));

    CZQ_DIB deep;
    FillPicture(deep, 4, 1, 32, [](int, int) { return RGB(255, 0, 255); });
    canvas.Fill(RGB(7, 7, 7));
    deep.DrawWithParams(canvas.dc, &target, &p);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 255)) << "other depths are drawn whole";
}

TEST(SkinRender, TransparentNineGridKeysOutItsColour)
{
    CZQ_DIB skin;
    FillPicture(skin, 30, 30, 24, [](int x, int y) {
        return (x / 10 == 1 && y / 10 == 1) ? RGB(255, 0, 255) : NineColour(x / 10, y / 10);
    });
    // No transparency colour is assigned in this test, so it relies on magenta being the key when
    // the caller names none.
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_STRETCH);
    p.flags = ZQDIB_IMG_FLAG_TRANSPARENT;
    PictureCanvas canvas(80, 80, RGB(7, 7, 7));
    RECT target{0, 0, 80, 80};
    skin.DrawWithParams(canvas.dc, &target, &p);
    // The centre spans 10..69 on this canvas, so the background shows through where the magenta
    // piece would land.
    EXPECT_EQ(canvas.At(40, 40), RGB(7, 7, 7));
    EXPECT_EQ(canvas.At(40, 3), NineColour(1, 0));
    EXPECT_EQ(canvas.At(77, 77), NineColour(2, 2));
}

TEST(SkinRender, RopAppliesToEdgesThroughTheTilingLayer)
{
    CZQ_DIB skin;
    MakeSkin(skin);
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_STRETCH);
    // SRCAND combines bit by bit with what is already there: anything ANDed with zero is black,
    // and anything ANDed with white stays as it is. The result therefore tells which surface a
    // piece was combined with.
    p.ROP = SRCAND;
    PictureCanvas canvas(60, 60);
    RECT target{0, 0, 60, 60};
    skin.DrawWithParams(canvas.dc, &target, &p);
    EXPECT_EQ(canvas.At(30, 30), RGB(0, 0, 0)) << "centre ANDed into the zero layer";
    // The edge is black on a white canvas, so it too was combined with a zeroed layer first and
    // the result then carried over. A direct AND onto the canvas would have kept the edge's
    // colour.
    EXPECT_EQ(canvas.At(30, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 3), NineColour(0, 0)) << "corners ANDed onto white";
}

TEST(SkinRender, AlphaPictureBlendsEveryPiece)
{
    CZQ_DIB skin;
    MakeSkin(skin, 32);
    // Half-transparent everywhere, premultiplied.
    for (int y = 0; y < 30; ++y) {
        BYTE* px = skin.GetRowAddress(y);
        // A 32-bit pixel takes four bytes in the order blue, green, red, alpha, so px[3] is the
        // alpha.
        for (int x = 0; x < 30; ++x, px += 4)
            px[3] = 128;
    }
    // Must follow the loop, since the colours are scaled by the alpha found in each pixel: 255
    // becomes 255 x 128 / 255 = 128.
    ASSERT_TRUE(skin.Premultiply());
    tagsZQGUIGenericOptions p = BorderedParams(ZQDIB_IMG_STRETCH);
    PictureCanvas canvas(60, 60, RGB(0, 0, 0));
    RECT target{0, 0, 60, 60};
    skin.DrawWithParams(canvas.dc, &target, &p);
    // A premultiplied source is added to the dimmed background, here 128 + 0. Scaling by alpha a
    // second time would give about 64, far outside the tolerance of 2, which only covers rounding.
    EXPECT_NEAR(GetRValue(canvas.At(3, 3)), 128, 2) << "red corner at half strength over black";
    EXPECT_NEAR(GetGValue(canvas.At(30, 30)), 128, 2);
    EXPECT_NEAR(GetBValue(canvas.At(30, 30)), 128, 2);
}

TEST(SkinRender, DrawBorderedBuildsTheRecord)
{
    CZQ_DIB skin;
    MakeSkin(skin);
    PictureCanvas canvas(50, 50);
    RECT target{0, 0, 50, 50};
    RECT borders{10, 10, 10, 10};
    // Takes the borders, centre mode and centre colour as separate arguments, so callers need not
    // fill in a record themselves.
    skin.DrawBordered(canvas.dc, &target, nullptr, &borders, ZQDIB_IMG_STRETCH, nullptr, nullptr, RGB(1, 1, 1));
    // The last argument arrives as the centre colour and covers the picture's own centre, just as
    // when centerColor is set by hand.
    EXPECT_EQ(canvas.At(25, 25), RGB(1, 1, 1));
    EXPECT_EQ(canvas.At(45, 25), NineColour(2, 1));
}

TEST(DrawColorKeyed, ToleranceWorksOnACopyAndLeavesTheSharedPictureAlone)
{
    CZQ_DIB shared;
    FillPicture(shared, 3, 1, 24, [](int x, int) {
        return x == 0 ? RGB(250, 5, 250) : x == 1 ? RGB(255, 0, 255) : RGB(10, 20, 30);
    });
    PictureCanvas canvas(3, 1, RGB(7, 7, 7));
    // The distance is a sum of squares: (250, 5, 250) differs from the key by 5 in each channel,
    // so 25 + 25 + 25 = 75, which is within 100.
    shared.DrawColorKeyed(canvas.dc, 0, 0, RGB(255, 0, 255), 100, false);
    EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7)) << "near-key pixel (distance 75) left out";
    EXPECT_EQ(canvas.At(1, 0), RGB(7, 7, 7));
    EXPECT_EQ(canvas.At(2, 0), RGB(10, 20, 30));
    // The near-key pixel was left out on the canvas, yet the source still holds its old colour.
    // Other users of the same picture are thus not affected by one caller's tolerance.
    EXPECT_EQ(shared.GetPixelColorAt(0, 0), RGB(250, 5, 250)) << "the cached picture is unchanged";

    // Per pixel: only pixels farther than the tolerance are painted.
    canvas.Fill(RGB(7, 7, 7));
    // The tolerance is now one below the distance of 75, so the near pixel is painted, while the
    // exact key at distance 0 still is not.
    shared.DrawColorKeyed(canvas.dc, 0, 0, RGB(255, 0, 255), 74, true);
    EXPECT_EQ(canvas.At(0, 0), RGB(250, 5, 250));
    EXPECT_EQ(canvas.At(1, 0), RGB(7, 7, 7));
}

TEST(BltOperations, LibraryMissingPathsAndVersionClasses)
{
    SetImageLibraryMissingForTest(true);
    EXPECT_EQ(GetAlphaBlendProc(), nullptr);
    EXPECT_EQ(GetTransparentBltProc(), nullptr);
    EXPECT_EQ(GetAlphaBlendProc(), nullptr);
    // Three requests through two getters made a single attempt, so a failed load is remembered and
    // shared between them.
    EXPECT_EQ(GetImageLibraryLoadAttempts(), 1) << "the load is tried once";

    // Without the library the picture layer draws opaquely and blends do nothing.
    CZQ_DIB sprite;
    FillPicture(sprite, 2, 1, 24, [](int x, int) { return x ? RGB(255, 0, 255) : RGB(9, 9, 9); });
    PictureCanvas canvas(2, 1);
    // The layer is built while the library is missing, so the magenta pixel stays in it as an
    // ordinary colour.
    CZQDCLayer layer(canvas.dc, &sprite);
    EXPECT_EQ(GetPixel(layer.GetDC(), 1, 0), RGB(255, 0, 255));
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    // The caller learns from the return value that nothing was blended.
    EXPECT_FALSE(GetAlphaBlendOperation()->Blit(canvas.dc, 0, 0, 2, 1, layer.GetDC(), 0, 0, &p));
    // The switch affects the whole process, so it must be reset for later tests. Only EXPECT
    // checks come before it, so a failed check cannot return early and skip this.
    SetImageLibraryMissingForTest(false);
    // The earlier failure must not stick once the library is available again.
    ASSERT_NE(GetAlphaBlendProc(), nullptr);
    CZQDCLayer keyed(canvas.dc, &sprite);
    EXPECT_EQ(GetPixel(keyed.GetDC(), 0, 0), RGB(9, 9, 9));

    struct Case {
        bool known;
        DWORD major, minor;
        int cls;
    };
    // An unknown version and major version 4 share class 0. 5.0 and 6.0 have classes of their own,
    // while 5.1 and 6.1 both give 1, so the minor number matters.
    const Case cases[] = {{true, 4, 10, 0}, {true, 4, 0, 0}, {false, 0, 0, 0}, {true, 5, 0, 2},
                          {true, 5, 1, 1},  {true, 6, 0, 3}, {true, 6, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyWindowsVersion(c.known, c.major, c.minor), c.cls) << c.major << "." << c.minor;
    EXPECT_EQ(GetWindowsVersionClass(), 1) << "this platform reports a modern non-Vista class";
}

TEST(DCLayer, BlendLayerMixesCopiesAndSkips)
{
    PictureCanvas canvas(20, 20);
    RECT r{0, 0, 20, 20};
    CZQDCLayer base(canvas.dc, &r, false);
    CZQDCLayer top(canvas.dc, &r, false);
    // The rectangle is passed by value so that a temporary can be given. The brush is never
    // selected into the DC and can be deleted directly after the fill.
    auto fill = [](HDC dc, RECT rc, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &rc, b);
        DeleteObject(b);
    };
    fill(base.GetDC(), r, RGB(0, 0, 0));
    fill(top.GetDC(), r, RGB(200, 100, 0));
    top.SetAlpha(128);
    // A base layer with alpha 0 makes the blend a no-op, so it has to be raised again before the
    // next call.
    base.SetAlpha(0);
    base.BlendLayer(top);
    EXPECT_EQ(GetPixel(base.GetDC(), 5, 5), RGB(0, 0, 0)) << "nothing over a layer of alpha 0";
    base.SetAlpha(255);
    base.BlendLayer(top);
    COLORREF mixed = GetPixel(base.GetDC(), 5, 5);
    // 200 x 128 / 255 is about 100 over black.
    EXPECT_NEAR(GetRValue(mixed), 100, 3);

    // An offset layer with alpha 255 is a plain copy to its offset.
    RECT small{0, 0, 4, 4};
    CZQDCLayer patch(canvas.dc, &small, false);
    fill(patch.GetDC(), small, RGB(0, 0, 255));
    // The 4 x 4 patch now covers columns 10..13 and rows 5..8 of the base. (13, 8) is its last
    // pixel and column 14 keeps the earlier mix.
    patch.SetOffset(10, 5);
    base.BlendLayer(patch);
    EXPECT_EQ(GetPixel(base.GetDC(), 10, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(base.GetDC(), 13, 8), RGB(0, 0, 255));
    EXPECT_NE(GetPixel(base.GetDC(), 14, 8), RGB(0, 0, 255));

    // With alpha 100 its magenta stays out and the rest mixes.
    fill(patch.GetDC(), RECT{0, 0, 2, 4}, RGB(255, 0, 255));
    patch.SetAlpha(100);
    // The plain copy above left solid blue in this area, which would spoil the mixed value checked
    // below.
    fill(base.GetDC(), r, RGB(0, 0, 0));
    base.BlendLayer(patch);
    // The magenta half fills patch columns 0 and 1, which are base columns 10 and 11. Column 12 is
    // the first blue one and mixes to 255 x 100 / 255 = 100.
    EXPECT_EQ(GetPixel(base.GetDC(), 10, 5), RGB(0, 0, 0));
    EXPECT_NEAR(GetBValue(GetPixel(base.GetDC(), 12, 5)), 100, 3);
}

TEST(DCLayer, AssignedPictureReplacesTheLayerAndATransparentCopyLeavesMagentaOut)
{
    CZQ_DIB sprite, plain;
    FillPicture(sprite, 2, 1, 24, [](int x, int) { return x ? RGB(255, 0, 255) : RGB(9, 9, 9); });
    FillPicture(plain, 2, 1, 24, [](int, int) { return RGB(50, 60, 70); });
    PictureCanvas canvas(2, 1);
    CZQDCLayer target(canvas.dc, &sprite);
    ASSERT_TRUE(target.AssignPicture(canvas.dc, &plain));
    // This pixel was magenta in the first picture, so its new colour shows that the old content
    // was replaced and not drawn over.
    EXPECT_EQ(GetPixel(target.GetDC(), 1, 0), RGB(50, 60, 70));

    // A layer made from a picture has its magenta keyed out already; this one
    // is painted by hand.
    RECT r{0, 0, 2, 1};
    CZQDCLayer keyed(canvas.dc, &r, false);
    SetPixel(keyed.GetDC(), 0, 0, RGB(9, 9, 9));
    SetPixel(keyed.GetDC(), 1, 0, RGB(255, 0, 255));
    EXPECT_TRUE(target.CopyTransparentFrom(keyed));
    EXPECT_EQ(GetPixel(target.GetDC(), 0, 0), RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(target.GetDC(), 1, 0), RGB(50, 60, 70)) << "magenta is the key colour";
    // A layer with no content is refused as a source and reported by the return value.
    CZQDCLayer empty;
    EXPECT_FALSE(target.CopyTransparentFrom(empty));
}

TEST(DCLayer, TextWithLayeredAlphaAndPointRotation)
{
    PictureCanvas canvas(80, 30, RGB(0, 0, 0));
    LOGFONT lf{};
    // A negative height asks for a character height of 20 pixels, without the internal leading a
    // positive value would include.
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    RECT r{0, 0, 80, 30};
    // Empty text counts as nothing drawn and returns false.
    EXPECT_FALSE(DrawTextLayered(canvas.dc, "", &r, 0, font, DT_LEFT, RGB(255, 0, 0)));
    ASSERT_TRUE(DrawTextLayered(canvas.dc, "HH", &r, 0, font, DT_LEFT | DT_SINGLELINE, RGB(255, 0, 0)));
    int red = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF c = canvas.At(x, y);
            // Each comparison adds 0 or 1. Only nearly full red counts, so the minimum of 20 is
            // met by solid strokes and not by faint smoothed edges.
            red += GetRValue(c) > 200;
            other += GetGValue(c) > 0 || GetBValue(c) > 0;
        }
    EXPECT_GT(red, 20);
    // On a black background pure red text must leave green and blue at zero, smoothed edges
    // included.
    EXPECT_EQ(other, 0);
    DeleteObject(font);

    sZQPointF out;
    // The first point is the centre. The second lies 10 to its right, and a quarter turn moves it
    // to 10 + 10 = 20 in y, which is downwards on the screen.
    RotatePointAround(&out, {10, 10}, {20, 10}, 3.14159265f / 2);
    EXPECT_NEAR(out.x, 10, 1e-4);
    EXPECT_NEAR(out.y, 20, 1e-4);
}
