// A still picture rolling through the output: the work picture shows the
// picture at its place on the roll and is clear everywhere else, also when
// an earlier roll left its pixels in the reused work picture.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "pictures/DibToolkit.h"
#include "video/BitmapWarps.h"
#include "video/VideoListEntry.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kOutW = 20, kOutH = 12, kPicW = 9, kPicH = 5, kLength = 1000;

class RollStillPictureTest : public ModelFixture {};

TEST_F(RollStillPictureTest, ThePictureStandsAtItsPlaceOnTheRollAndAllAroundIsClear)
{
    BITMAPINFOHEADER* colour = AllocDib(kPicW, kPicH, 24);
    BITMAPINFOHEADER* alpha = AllocDib(kPicW, kPicH, 8);
    for (int32_t y = 0; y < kPicH; ++y)
        for (int32_t x = 0; x < kPicW; ++x) {
            BYTE* c = DibRowAddress(colour, DibBits(colour), y) + 3 * x;
            c[0] = BYTE(1 + x), c[1] = BYTE(20 + y), c[2] = 200;
            DibRowAddress(alpha, DibBits(alpha), y)[x] = BYTE(100 + 10 * x + y);
        }
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, kLength, MF_TITLE);
    struct Roll {
        int32_t motion;
        int32_t position;
    };
    // Up and leftwards, each entering, in the middle and leaving, then back:
    // each roll reuses the work picture of the one before.
    const Roll rolls[] = {{PLE_ROLL_VERTICAL, 100},   {PLE_ROLL_VERTICAL, 500},  {PLE_ROLL_VERTICAL, 900},
                          {PLE_ROLL_VERTICAL, 400},   {PLE_ROLL_HORIZONTAL, 50}, {PLE_ROLL_HORIZONTAL, 550},
                          {PLE_ROLL_HORIZONTAL, 970}, {PLE_ROLL_HORIZONTAL, 300}};
    for (const Roll& roll : rolls) {
        o->ple_TitleMotion = roll.motion;
        const bool vertical = roll.motion == PLE_ROLL_VERTICAL;
        PictureBuffers picture{colour, DibBits(colour), alpha, DibBits(alpha)};
        RECT rect{};
        ASSERT_EQ(RollStillPicture(o, roll.position, kOutW, kOutH, &picture, &rect), S_OK);
        const int32_t w = vertical ? kPicW : kOutW, h = vertical ? kOutH : kPicH;
        ASSERT_EQ(picture.header->biWidth, w);
        ASSERT_EQ(DibHeight(picture.header), h);
        // The picture's place: it enters from the far side and leaves past the near one.
        const double t = double(roll.position) / kLength;
        const long offset = std::lround(vertical ? kOutH + t * (-kPicH - kOutH) : kOutW + t * (-kPicW - kOutW));
        int shown = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t px = vertical ? x : x - offset, py = vertical ? y - offset : y;
                const bool inside = px >= 0 && px < kPicW && py >= 0 && py < kPicH;
                const BYTE* c = DibRowAddress(picture.header, picture.bits, y) + 3 * x;
                const BYTE a = DibRowAddress(picture.alphaHeader, picture.alphaBits, y)[x];
                const BYTE* want = inside ? DibRowAddress(colour, DibBits(colour), py) + 3 * px : nullptr;
                SCOPED_TRACE(testing::Message()
                             << (vertical ? "up" : "left") << " at " << roll.position << ", pixel " << x << "," << y);
                ASSERT_EQ(c[0], inside ? want[0] : 0);
                ASSERT_EQ(c[1], inside ? want[1] : 0);
                ASSERT_EQ(c[2], inside ? want[2] : 0);
                ASSERT_EQ(a, inside ? DibRowAddress(alpha, DibBits(alpha), py)[px] : 0);
                shown += inside;
            }
        EXPECT_GT(shown, 0);
    }
    FreeDib(colour);
    FreeDib(alpha);
}

} // namespace
