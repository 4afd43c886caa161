// Frame statistics: the colour histograms of RGB24 frames and the scene
// changes found by comparing a frame with the one before.
#include "pictures/DibToolkit.h"
#include "pictures/ImageInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// An RGB24 frame painted by a colour function of (x, y) from the top.
struct Frame {
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
    Frame(int width, int height, const std::function<COLORREF(int, int)>& color)
    {
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        bits.resize(static_cast<size_t>(DibRowBytes(width, 24)) * height);
        for (int y = 0; y < height; ++y) {
            BYTE* row = DibRowAddress(&header, bits.data(), y);
            for (int x = 0; x < width; ++x) {
                const COLORREF c = color(x, y);
                row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
            }
        }
    }
};

Frame Solid(COLORREF c, int width = 40, int height = 30)
{
    return Frame(width, height, [c](int, int) { return c; });
}

// The top `share` of the rows in `box`, the rest in `ground`.
Frame Band(COLORREF ground, COLORREF box, double share)
{
    return Frame(40, 30, [=](int, int y) { return y < share * 30 ? box : ground; });
}

TEST(ImageInfoTest, TheShareOfPixelsLeavingTheirBinsTellsAChangeAndItsChannels)
{
    struct Case {
        const char* what;
        Frame before, after;
        uint32_t result;
        double red, green, blue;
    };
    const COLORREF dark = RGB(0x20, 0x20, 0x20);
    const Case cases[] = {
        {"the same frame", Solid(dark), Solid(dark), 0, 0, 0, 0},
        {"red to blue", Solid(RGB(255, 0, 0)), Solid(RGB(0, 0, 255)), IMAGE_SCENE_CHANGE, 1, 0, 1},
        {"a tenth turns white", Solid(dark), Band(dark, RGB(255, 255, 255), 0.1), 0, 0.1, 0.1, 0.1},
        {"a third turns green", Solid(dark), Band(dark, RGB(0x20, 255, 0x20), 1 / 3.0), IMAGE_SCENE_CHANGE, 0, 1 / 3.0,
         0},
        {"a tiny step stays in its bins", Solid(RGB(100, 100, 100)), Solid(RGB(102, 101, 100)), 0, 0, 0, 0},
        {"another size, the same picture", Solid(dark, 80, 60), Solid(dark), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CImageInfo previous, current;
        EXPECT_EQ(previous.Analyze(&c.before.header, c.before.bits.data(), CImageInfo()), 0u) << c.what;
        EXPECT_EQ(current.Analyze(&c.after.header, c.after.bits.data(), previous), c.result) << c.what;
        EXPECT_NEAR(current.Difference(0), c.red, 0.04) << c.what;
        EXPECT_NEAR(current.Difference(1), c.green, 0.04) << c.what;
        EXPECT_NEAR(current.Difference(2), c.blue, 0.04) << c.what;
        EXPECT_DOUBLE_EQ(current.Change(),
                         std::max({current.Difference(0), current.Difference(1), current.Difference(2)}));
    }
}

TEST(ImageInfoTest, OnlyAWholeSceneChangeIsAStrongOne)
{
    const COLORREF dark = RGB(0x20, 0x20, 0x20);
    CImageInfo previous, part, whole;
    const Frame before = Solid(dark), third = Band(dark, RGB(255, 255, 255), 1 / 3.0), all = Solid(RGB(0, 0, 255));
    (void)previous.Analyze(&before.header, before.bits.data(), CImageInfo());
    ASSERT_EQ(part.Analyze(&third.header, third.bits.data(), previous), IMAGE_SCENE_CHANGE);
    ASSERT_EQ(whole.Analyze(&all.header, all.bits.data(), previous), IMAGE_SCENE_CHANGE);
    EXPECT_LT(part.Change(), IMAGE_STRONG_CHANGE_SHARE);
    EXPECT_GE(whole.Change(), IMAGE_STRONG_CHANGE_SHARE);
    EXPECT_DOUBLE_EQ(whole.Change(), 1.0) << "the largest channel difference";
}

TEST(ImageInfoTest, WithoutStatisticsBeforeNothingChanges)
{
    const Frame red = Solid(RGB(255, 0, 0)), blue = Solid(RGB(0, 0, 255));
    CImageInfo previous, current;
    (void)previous.Analyze(&red.header, red.bits.data(), CImageInfo());
    ASSERT_TRUE(previous.HasStatistics());
    CImageInfo copy;
    copy.CopyFrom(previous);
    EXPECT_EQ(current.Analyze(&blue.header, blue.bits.data(), copy), IMAGE_SCENE_CHANGE) << "a copy compares";
    previous.Reset();
    EXPECT_FALSE(previous.HasStatistics());
    EXPECT_EQ(current.Analyze(&blue.header, blue.bits.data(), previous), 0u);
    EXPECT_EQ(current.Change(), 0.0);
    // A frame that is no RGB24 picture gives no statistics.
    BITMAPINFOHEADER grey = red.header;
    grey.biBitCount = 8;
    EXPECT_EQ(current.Analyze(&grey, red.bits.data(), copy), 0u);
    EXPECT_FALSE(current.HasStatistics());
    EXPECT_EQ(current.Analyze(nullptr, nullptr, copy), 0u);
}

} // namespace

TEST(DarkFrameTest, OnlyFramesDarkAndEvenInAllFiveRegionsAreDark)
{
    BITMAPINFOHEADER* frame = AllocDib(30, 30, 24);
    ASSERT_NE(frame, nullptr);
    const auto fill = [&](int x0, int y0, int width, int height, BYTE value) {
        for (int y = y0; y < y0 + height; ++y)
            std::memset(DibRowAddress(frame, DibBits(frame), y) + 3 * x0, value, size_t(3 * width));
    };
    fill(0, 0, 30, 30, 20);
    EXPECT_TRUE(IsUniformDarkFrame(frame, DibBits(frame), 35.0));
    fill(12, 12, 6, 6, 200); // the centre lights up
    EXPECT_FALSE(IsUniformDarkFrame(frame, DibBits(frame), 35.0));
    fill(0, 0, 30, 30, 20);
    fill(3, 13, 4, 4, 255); // the left middle is no region
    EXPECT_TRUE(IsUniformDarkFrame(frame, DibBits(frame), 35.0));
    fill(0, 0, 30, 30, 36);
    EXPECT_FALSE(IsUniformDarkFrame(frame, DibBits(frame), 35.0)) << "above the threshold";
    fill(0, 0, 30, 30, 0);
    for (int y = 20; y < 30; y += 4) // a corner dark on average but uneven
        fill(20, y, 10, 2, 50);
    EXPECT_FALSE(IsUniformDarkFrame(frame, DibBits(frame), 35.0));
    FreeDib(frame);
    BITMAPINFOHEADER* grey = AllocDib(30, 30, 8);
    ASSERT_NE(grey, nullptr);
    std::memset(DibBits(grey), 0, size_t(DibImageBytes(grey)));
    EXPECT_FALSE(IsUniformDarkFrame(grey, DibBits(grey), 35.0)) << "no RGB24 frame";
    FreeDib(grey);
}
