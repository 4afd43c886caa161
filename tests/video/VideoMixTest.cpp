#include "pictures/DibToolkit.h"
#include "video/VideoMix.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Dib {
    BITMAPINFOHEADER* h;
    Dib(int w, int hgt, int bits, BYTE fill) : h(AllocDib(w, hgt, bits)) { FillDibBytes(h, DibBits(h), fill, nullptr); }
    ~Dib() { FreeDib(h); }
    BYTE* bits() const { return DibBits(h); }
    BYTE At(int x, int y, int c = 0) const { return DibRowAddress(h, bits(), y)[x * (h->biBitCount / 8) + c]; }
};

TEST(VideoMixTest, AlphaMixCopiesAtFullAlphaAndKeepsAtNone)
{
    Dib d(4, 2, 24, 10), s(4, 2, 24, 200), a(4, 2, 8, 255);
    DibRowAddress(a.h, a.bits(), 1)[3] = 0;
    const RECT r{0, 0, 4, 2};
    ASSERT_TRUE(AlphaMix(d.h, d.bits(), &r, s.h, s.bits(), &r, a.h, a.bits(), 256, 256, false));
    EXPECT_EQ(d.At(0, 0), 200);
    EXPECT_EQ(d.At(3, 1), 10);
    EXPECT_FALSE(AlphaMix(d.h, d.bits(), &r, s.h, s.bits(), &r, a.h, a.bits(), 0, 256, false));
}

TEST(VideoMixTest, AlphaPlaneMayCoverJustTheClippedSource)
{
    Dib d(4, 4, 24, 0), s(4, 4, 24, 100), a(2, 2, 8, 255);
    const RECT dr{1, 1, 0, 0}, sr{2, 2, 4, 4};
    ASSERT_TRUE(AlphaMix(d.h, d.bits(), &dr, s.h, s.bits(), &sr, a.h, a.bits(), 256, 256, false));
    EXPECT_EQ(d.At(1, 1), 100);
    EXPECT_EQ(d.At(3, 3), 0);
    Dib wrong(3, 3, 8, 255);
    EXPECT_FALSE(AlphaMix(d.h, d.bits(), &dr, s.h, s.bits(), &sr, wrong.h, wrong.bits(), 256, 256, false));
}

TEST(VideoMixTest, CrossFadeRescalesVolumesThatOverflow)
{
    Dib d(2, 1, 24, 100), s(2, 1, 24, 200);
    bool active = false;
    EXPECT_EQ(CrossFade(d.h, d.bits(), nullptr, nullptr, nullptr, &active, 200, s.h, s.bits(), nullptr, nullptr,
                        nullptr, 100),
              S_OK);
    // s = round(100 x 256 / 300) = 85, n = 171
    EXPECT_EQ(d.At(0, 0), (200 * 85 + 100 * 171) >> 8);
    Dib e(2, 1, 24, 7);
    EXPECT_EQ(
        CrossFade(e.h, e.bits(), nullptr, nullptr, nullptr, &active, 256, s.h, s.bits(), nullptr, nullptr, nullptr, 0),
        1); // a destination volume above 255 changes nothing
    EXPECT_EQ(e.At(0, 0), 7);
}

TEST(VideoMixTest, CrossFadeThroughASourceAlphaStartsTheDestinationAlpha)
{
    Dib d(1, 1, 24, 100), da(1, 1, 8, 0), s(1, 1, 24, 200), sa(1, 1, 8, 255);
    bool active = false;
    ASSERT_EQ(
        CrossFade(d.h, d.bits(), nullptr, da.h, da.bits(), &active, 128, s.h, s.bits(), nullptr, sa.h, sa.bits(), 128),
        S_OK);
    EXPECT_TRUE(active);
    EXPECT_EQ(da.At(0, 0), 128 + (128 * 255 >> 8));
}

TEST(VideoMixTest, AdditiveMixesSaturate)
{
    Dib d8(2, 1, 8, 200), s8(2, 1, 8, 100);
    ASSERT_TRUE(AddMix8Bit(d8.h, d8.bits(), nullptr, s8.h, s8.bits(), nullptr));
    EXPECT_EQ(d8.At(0, 0), 255);
    Dib d(2, 1, 24, 100), s(2, 1, 24, 200), a(2, 1, 8, 128);
    AddWeightedThroughAlpha24(d.h, d.bits(), s.h, s.bits(), RECT{0, 0, 2, 1}, 128, a.h, a.bits());
    EXPECT_EQ(d.At(0, 0), 100 + 128 * (128 * 200) / 65280);
}

TEST(VideoMixTest, AnEmptyRegionIsReportedAndChangesNothing)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{4, 4}, -1.0, 0);
    CZQVideoFrame* d = CreateVideoFrame(info, VFA_BLACK, 18, __FILE__, __LINE__);
    CZQVideoFrame* s = CreateVideoFrame(info, 0, 18, __FILE__, __LINE__);
    const RECT outside{10, 10, 14, 14};
    s->SetRect(&outside);
    EXPECT_EQ(VideoMixPrimitive(d, s, 256, 1, MixContext{}), 1);
    EXPECT_EQ(VideoMixPrimitive(d, nullptr, 256, 1, MixContext{}), E_INVALIDARG);
    d->Release();
    s->Release();
}

TEST(VideoMixTest, ReliefKeepsFlatAreasAndShadesEdges)
{
    Dib d(4, 4, 24, 100), s(4, 4, 24, 50);
    // A bright column on the right of the source is an edge.
    for (int y = 0; y < 4; ++y)
        for (int c = 0; c < 3; ++c)
            DibRowAddress(s.h, s.bits(), y)[3 * 3 + c] = 250;
    CReliefEff relief(2, 2, 18, 15);
    relief.Apply(DibRowAddress(d.h, d.bits(), 3), DibRowBytes(d.h), DibRowAddress(s.h, s.bits(), 3), DibRowBytes(s.h),
                 4, 4);
    EXPECT_EQ(d.At(0, 1), 100);
    EXPECT_GT(d.At(3, 1), 100);
}

} // namespace
