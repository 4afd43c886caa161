#include "pictures/DibToolkit.h"
#include "pictures/ImageOps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Picture {
    std::vector<BYTE> bytes;
    ImageView view;
    Picture(int w, int h, int channels) : bytes(static_cast<size_t>(w) * h * channels)
    {
        view = ImageView{bytes.data(), w, h, w * channels, channels};
    }
};

TEST(ImageOpsTest, FloatKernelsConvolveEveryChannelWithRepeatedEdges)
{
    for (int channels : {1, 3, 4}) {
        Picture s(5, 3, channels), d(5, 3, channels);
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < channels; ++c)
                for (int y = 0; y < 3; ++y)
                    s.view.At(x, y)[c] = static_cast<BYTE>(10 * x + c);
        const float box[3] = {1 / 3.f, 1 / 3.f, 1 / 3.f};
        ASSERT_TRUE(FilterFloatKernel(s.view, d.view, box, 3, 1, 1, 0));
        EXPECT_EQ(d.view.At(2, 1)[channels - 1], 20 + channels - 1);
        EXPECT_EQ(d.view.At(0, 0)[0], 3); // (0 + 0 + 10) / 3 with the edge repeated
        EXPECT_FALSE(FilterFloatKernel(s.view, s.view, box, 3, 1, 1, 0));
    }
}

TEST(ImageOpsTest, AffineAndPerspectiveWarpsMoveThePicture)
{
    Picture s(4, 4, 1), d(4, 4, 1);
    s.view.At(1, 2)[0] = 200;
    const double shift[6] = {1, 0, -1, 0, 1, -1}; // destination (x, y) shows source (x - 1, y - 1)
    ASSERT_TRUE(WarpAffine(s.view, d.view, shift));
    EXPECT_EQ(d.view.At(2, 3)[0], 200);
    EXPECT_EQ(d.view.At(1, 2)[0], 0);
    Picture p(4, 4, 1);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(WarpPerspective(s.view, p.view, identity));
    EXPECT_EQ(p.bytes, s.bytes);
}

TEST(ImageOpsTest, DistortionMapsKeepTheCentreAndRemapThroughThem)
{
    for (DistortionKind kind : {DistortionKind::Whirlpool, DistortionKind::Fisheye, DistortionKind::Lens}) {
        const RemapMaps maps = BuildDistortionMaps(kind, 9, 9, 1.0);
        EXPECT_NEAR(maps.x[4 * 9 + 4], 4.0f, 1e-4);
        EXPECT_NEAR(maps.y[4 * 9 + 4], 4.0f, 1e-4);
    }
    const RemapMaps none = BuildDistortionMaps(DistortionKind::Sand, 6, 5, 0.0);
    Picture s(6, 5, 3), d(6, 5, 3);
    for (size_t i = 0; i < s.bytes.size(); ++i)
        s.bytes[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(Remap(s.view, d.view, none, false));
    EXPECT_EQ(d.bytes, s.bytes);
}

TEST(ImageOpsTest, FillingARectangleTouchesOnlyItsPixelsAndKeepsAlpha)
{
    for (WORD bits : {24, 32}) {
        // 7 pixels wide: 24-bit rows carry padding that must stay.
        const int w = 7, h = 3, bpp = bits / 8, row = (w * bpp + 3) & ~3;
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(row) * h);
        const auto before = [](int at) { return static_cast<BYTE>(at * 7 + 1); }; // every byte its own value
        for (size_t i = sizeof(BITMAPINFOHEADER); i < dib.size(); ++i)
            dib[i] = before(static_cast<int>(i - sizeof(BITMAPINFOHEADER)));
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
        BYTE* pixels = dib.data() + sizeof(BITMAPINFOHEADER);
        const RECT rect{1, 1, 6, 2};
        FillDibRectColor(header, pixels, 0x332211, &rect); // red 0x11, green 0x22, blue 0x33
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < row; ++x) {
                const int pixel = x / bpp, channel = x % bpp;
                const bool inside = y == 1 && pixel >= 1 && pixel < 6 && channel < 3;
                const BYTE expected = inside ? BYTE(0x33 - 0x11 * channel) : before(y * row + x);
                EXPECT_EQ(pixels[y * row + x], expected) << bits << " bits, row " << y << ", byte " << x;
            }
    }
}

} // namespace
