// Cutting faces out of skin pictures: the bounds a rectangle must keep, the
// pixels and colour table that come along.
#include "tests/transport/controls/SkinPictures.h"

#include "transport/controls/SkinBitmaps.h"

#include <gtest/gtest.h>

using namespace tev::test;

// Builds small pictures in memory, cuts a rectangle out of them and checks the return code
// together with the size, pixels or palette of the target. Right and bottom name the first column
// and row outside the cut, so 0 to 30 is the full width of a 30 pixel picture. A refused cut
// returns 0, an accepted one 1.
TEST(SkinBitmaps, ARectangleMustLieInsideThePicture)
{
    auto picture = MakeSkinPicture(10, 8, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}); // 30 x 8
    ASSERT_TRUE(picture);
    const struct {
        RECT rect;
        int result;
    } cases[] = {
        {{0, 0, 30, 8}, 1},                                        // right and bottom at the edge
        {{0, 0, 31, 8}, 0},                                        // one pixel more
        {{0, 0, 30, 9}, 0}, {{-1, 0, 5, 5}, 0}, {{5, 0, 4, 5}, 0}, // right before left
        {{3, 4, 3, 4}, 1},                                         // empty: accepted, empty target
    };
    for (const auto& c : cases) {
        CDIB target;
        EXPECT_EQ(CutSkinBitmap(&target, picture.get(), c.rect), c.result)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    CDIB target;
    EXPECT_EQ(BlitDibSection(&target, nullptr, 0, 0, 1, 1), 0);
    // Even an empty rectangle is refused here, although {3, 4, 3, 4} was accepted above: a CDIB
    // without a picture has nothing to cut from.
    CDIB empty;
    EXPECT_EQ(BlitDibSection(&target, &empty, 0, 0, 0, 0), 0);
}

TEST(SkinBitmaps, TheCutHoldsTheRectanglesPixelsTopRowFirst)
{
    auto picture = MakeSkinPicture(10, 8, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    // A distinct top row shows that rows are counted from the top.
    BYTE* top = DibRowAddress(picture->GetHeader(), picture->GetBits(), 0);
    for (int x = 0; x < 30; ++x)
        top[x * 3] = top[x * 3 + 1] = top[x * 3 + 2] = 7;
    CDIB cut;
    // Columns 8 to 21 hold two red, ten green and two blue ones. In the cut, green therefore
    // starts at column 2 and the last column, 13, is blue.
    ASSERT_EQ(BlitDibSection(&cut, picture.get(), 8, 0, 22, 8), 1);
    EXPECT_EQ(cut.GetWidth(), 14);
    EXPECT_EQ(cut.GetHeight(), 8);
    EXPECT_EQ(cut.GetBitCount(), 24);
    EXPECT_EQ(PicturePixel(cut, 0, 0), RGB(7, 7, 7));
    EXPECT_EQ(PicturePixel(cut, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(PicturePixel(cut, 2, 5), RGB(0, 255, 0));
    EXPECT_EQ(PicturePixel(cut, 13, 7), RGB(0, 0, 255));
}

TEST(SkinBitmaps, APalettePictureKeepsItsColours)
{
    CDIB picture;
    ASSERT_TRUE(picture.CreateFromRect(RECT{0, 0, 4, 2}, 8, 0));
    // The colour table follows the 40-byte header. RGBQUAD stores blue first, so {10, 20, 30} has
    // red 30 and blue 10.
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(picture.GetHeader()) + 40);
    table[3] = RGBQUAD{10, 20, 30, 0};
    for (int row = 0; row < 2; ++row)
        DibRowAddress(picture.GetHeader(), picture.GetBits(), row)[2] = 3;
    CDIB cut;
    ASSERT_EQ(BlitDibSection(&cut, &picture, 2, 0, 4, 2), 1);
    // Source column 2 becomes column 0. Both rows carry the index there, so the first byte is 3
    // whichever row is stored first.
    EXPECT_EQ(cut.GetBits()[0], 3);
    const auto* cutTable = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(cut.GetHeader()) + 40);
    EXPECT_EQ(cutTable[3].rgbRed, 30);
    EXPECT_EQ(cutTable[3].rgbBlue, 10);
}
