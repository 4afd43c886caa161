/*
 * Tests a one-bit visibility mask and the memory context that buffers a control's painting and
 * uses such a mask for hit testing. A painting runs from BeginPaint through drawing on GetDC to
 * EndPaint, which turns the drawn alpha into the mask if none is built yet. HitTest then reads
 * that mask, and Blit copies or blends the buffer onto a target. A new size discards the mask, so
 * these tests paint again before they rely on hits. In direct mode there is no buffer, and drawing
 * lands on the target at once.
 */
#include "PictureTestUtil.h"
#include "gui/core/ControlRC.h"

#include <gtest/gtest.h>

using tev::test::FillPicture;
using tev::test::PictureCanvas;

TEST(VisibilityMask, ColourDistanceStrideAndBounds)
{
    CZQ_DIB dib;
    // Key colour at (0, 0); the others differ by the given amounts.
    const COLORREF colours[5] = {RGB(100, 100, 100), RGB(118, 118, 119), RGB(119, 119, 119), RGB(132, 100, 100),
                                 RGB(100, 100, 100)};
    FillPicture(dib, 17, 2, 24, [&](int x, int) { return x < 5 ? colours[x] : RGB(0, 0, 0); });
    CVisibilityMask mask;
    // Pixels close to the colour at the given point become the visible ones. The measure is the
    // sum of squared channel differences, which must stay below 1024: 18² + 18² + 19² = 1009
    // passes, while 32² = 1024 does not.
    ASSERT_TRUE(mask.BuildFromColor(dib, POINT{0, 0}));
    EXPECT_EQ(mask.GetStride(), 32u) << "17 pixels round up to 32 bits";
    EXPECT_TRUE(mask.IsVisible(0, 0));
    EXPECT_TRUE(mask.IsVisible(1, 0)) << "1009 < 1024";
    EXPECT_FALSE(mask.IsVisible(2, 0)) << "1083";
    EXPECT_FALSE(mask.IsVisible(3, 0)) << "exactly 1024";
    EXPECT_TRUE(mask.IsVisible(4, 1));
    // A stride of 32 bits is 4 bytes, so row 1 begins at byte 4, and the leftmost pixel is the
    // highest bit of its byte.
    EXPECT_EQ(mask.GetBits()[4] & 0x80, 0x80) << "row 1 starts at bit 32";
    EXPECT_FALSE(mask.IsVisible(17, 0));
    // As an unsigned value -1 is the largest number, so it lies beyond the width just as 17 does.
    EXPECT_FALSE(mask.IsVisible(unsigned(-1), 0));

    EXPECT_TRUE(mask.CreateMaskBitmap());
    // The second call reports false because the bitmap already exists.
    EXPECT_FALSE(mask.CreateMaskBitmap());
    // Doubling 17 x 2 makes each old bit cover 2 x 2 new ones, so (4, 0) reads the invisible
    // source bit (2, 0).
    mask.Rescale(34, 4);
    EXPECT_EQ(mask.GetWidth(), 34u);
    EXPECT_TRUE(mask.IsVisible(2, 3)) << "nearest source bit (1, 1)";
    EXPECT_FALSE(mask.IsVisible(4, 0));
    mask.Reset();
    EXPECT_FALSE(mask.IsBuilt());
    EXPECT_FALSE(mask.IsVisible(0, 0)) << "no bits after a reset: nothing visible";
}

TEST(ControlRC, PaintBlitAndMaskFromDrawnAlpha)
{
    CZQControlRC rc;
    EXPECT_TRUE(rc.HitTest(5, 5)) << "no mask: everything hits";
    rc.SetSize(CZQSize<int>(10, 10));
    PictureCanvas canvas(30, 30, RGB(0, 0, 255));
    CDC* target = CDC::FromHandle(canvas.dc);
    rc.BeginPaint(target);
    CDC* dc = rc.GetDC();
    ASSERT_NE(dc, nullptr);
    // Clearing comes before drawing: what is not painted afterwards keeps alpha 0 and becomes the
    // part that does not hit.
    rc.ClearTransparent();
    EXPECT_TRUE(rc.IsTransparent());
    // A premultiplied picture covering the left half with alpha 255.
    CZQ_DIB half;
    FillPicture(
        half, 5, 10, 32, [](int, int) { return RGB(0, 200, 0); }, 255);
    half.Premultiply();
    DrawWholeToTarget(half, &rc, 0, 0, SRCCOPY);
    rc.EndPaint();
    EXPECT_TRUE(rc.HitTest(2, 2));
    EXPECT_FALSE(rc.HitTest(7, 2));
    EXPECT_FALSE(rc.HitTest(-1, 2));
    SmartPointer<CVisibilityMask> mask = rc.GetVisibilityMask();
    ASSERT_TRUE(mask);

    RECT r{10, 10, 20, 20};
    EXPECT_FALSE(rc.Blit(target, &r, 4)) << "mode 4 draws nothing";
    EXPECT_EQ(canvas.At(12, 12), RGB(0, 0, 255));
    MemoryRCBlitSpec blend{3, 128};
    // Alpha 128 of 255 mixes about half of each: green 200 * 128 / 255 is about 100, and blue 255
    // * 127 / 255 is 127.
    EXPECT_TRUE(rc.Blit(target, &r, &blend));
    COLORREF mixed = canvas.At(12, 12);
    EXPECT_NEAR(GetGValue(mixed), 100, 3);
    EXPECT_NEAR(GetBValue(mixed), 127, 3);
    EXPECT_EQ(canvas.At(17, 12), RGB(0, 0, 255)) << "transparent half leaves the target";
    EXPECT_TRUE(rc.Blit(target, &r, 0));
    EXPECT_EQ(canvas.At(17, 12), RGB(0, 0, 0)) << "a copy takes the cleared pixels too";

    rc.SetSize(CZQSize<int>(10, 10));
    EXPECT_TRUE(rc.GetVisibilityMask()->IsBuilt()) << "same size keeps the mask";
    rc.SetSize(CZQSize<int>(12, 10));
    EXPECT_FALSE(rc.GetVisibilityMask()->IsBuilt());

    rc.SetFlags(ZQMRC_DIRECT);
    EXPECT_FALSE(rc.IsBuffered());
    EXPECT_FALSE(rc.Blit(target, &r, 0));
}

TEST(ControlRC, ClearTransparentBeforeAnyDCOnlyMarks)
{
    CZQControlRC rc;
    // Starts from the opposite setting, so the flag seen below must come from ClearTransparent.
    rc.SetTransparent(false);
    rc.ClearTransparent();
    EXPECT_TRUE(rc.IsTransparent());
    EXPECT_EQ(rc.GetSize(), CZQSize<int>(0, 0));
}

// The mask follows the size: it is built at the end of the first painting
// after a size change and kept through later paintings; a direct context
// draws on the reference DC itself.
TEST(ControlRC, MaskIsBuiltOncePerSizeAndDirectModeDrawsOnTheReference)
{
    CZQControlRC rc;
    rc.SetSize(CZQSize<int>(8, 4));
    PictureCanvas canvas(20, 20, RGB(0, 0, 255));
    CDC* target = CDC::FromHandle(canvas.dc);
    auto paint = [&](int coveredWidth) {
        rc.BeginPaint(target);
        ASSERT_NE(rc.GetDC(), nullptr);
        rc.ClearTransparent();
        CZQ_DIB cover; // an alpha picture keeps the context transparent
        FillPicture(
            cover, coveredWidth, 4, 32, [](int, int) { return RGB(200, 0, 0); }, 255);
        cover.Premultiply();
        DrawWholeToTarget(cover, &rc, 0, 0, SRCCOPY);
        rc.EndPaint();
    };
    paint(2);
    EXPECT_TRUE(rc.HitTest(1, 0));
    EXPECT_FALSE(rc.HitTest(3, 0));
    // This painting covers columns 0 to 5, but the mask still holds columns 0 and 1 from the first
    // one, so column 3 stays a miss.
    paint(6);
    EXPECT_FALSE(rc.HitTest(3, 0)) << "a built mask is not rebuilt by later paintings";

    rc.SetSize(CZQSize<int>(16, 4));
    paint(6);
    ASSERT_TRUE(rc.GetVisibilityMask());
    EXPECT_EQ(rc.GetVisibilityMask()->GetWidth(), 16u);
    EXPECT_TRUE(rc.HitTest(5, 3)) << "rebuilt for the new size";
    EXPECT_FALSE(rc.HitTest(6, 3));

    CZQControlRC direct;
    direct.SetFlags(ZQMRC_DIRECT);
    direct.SetSize(CZQSize<int>(4, 4));
    direct.BeginPaint(target);
    // The context hands out the reference DC itself, so the fill below needs no Blit to reach the
    // canvas.
    ASSERT_EQ(direct.GetDC(), target);
    direct.GetDC()->FillSolidRect(0, 0, 4, 4, RGB(0, 255, 0));
    direct.EndPaint();
    EXPECT_EQ(direct.GetDC(), nullptr) << "no reference outside painting";
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 255, 0));
}
