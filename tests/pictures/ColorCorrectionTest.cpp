// The automatic correction's analysis: a dark picture asks for more light,
// a bright one for less, a picture of a narrow tonal range for more
// contrast, and a full-range picture around the middle grey for nothing.
#include "pictures/ColorCorrection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Bottom-up 24-bit rows of grey levels given per pixel.
std::vector<uint8_t> Greys(int width, int height, const std::function<uint8_t(int x, int y)>& level)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bits[static_cast<size_t>(y) * stride + x * 3 + c] = level(x, y);
    return bits;
}

TEST(ColorCorrection, TheCorrectionsFollowTheLumaHistogram)
{
    struct Case {
        const char* picture;
        std::function<uint8_t(int, int)> level;
        int brightnessSign, contrastSign;
    };
    const Case cases[] = {
        {"full-range ramp", [](int x, int) { return static_cast<uint8_t>(x); }, 0, 0},
        {"dark ramp", [](int x, int) { return static_cast<uint8_t>(x / 4); }, 1, 1},
        {"bright ramp", [](int x, int) { return static_cast<uint8_t>(191 + x / 4); }, -1, 1},
    };
    CColorCorrection& tables = GetColorCorrection();
    for (const Case& c : cases) {
        const std::vector<uint8_t> bits = Greys(255, 7, c.level); // odd width: padded rows
        int32_t brightness = 99, contrast = 99;
        tables.Reset();
        ASSERT_TRUE(tables.ComputeAutoBrightnessContrast(brightness, contrast, bits.data(), 255, 7)) << c.picture;
        auto sign = [](int32_t v) { return v > 300 ? 1 : v < -300 ? -1 : 0; };
        EXPECT_EQ(sign(brightness), c.brightnessSign) << c.picture << ": " << brightness;
        EXPECT_EQ(sign(contrast), c.contrastSign) << c.picture << ": " << contrast;
        EXPECT_GE(brightness, -32768);
        EXPECT_LE(contrast, 32767);
        uint32_t counted = 0;
        for (uint32_t n : tables.Histogram())
            counted += n;
        EXPECT_EQ(counted, 255u * 7u) << "every pixel counts once, the last column too: " << c.picture;
    }
}

TEST(ColorCorrection, NoPictureGivesNoCorrection)
{
    const std::vector<uint8_t> bits(12, 0);
    int32_t brightness = 5, contrast = 5;
    CColorCorrection tables;
    EXPECT_FALSE(tables.ComputeAutoBrightnessContrast(brightness, contrast, nullptr, 2, 2));
    EXPECT_EQ(brightness, 0);
    EXPECT_EQ(contrast, 0);
    EXPECT_FALSE(tables.ComputeAutoBrightnessContrast(brightness, contrast, bits.data(), 0, 2));
    EXPECT_FALSE(tables.ComputeAutoBrightnessContrast(brightness, contrast, bits.data(), 2, -1));
}

TEST(ColorCorrection, ThePixelsOfAPackedBitmapLieBehindHeaderAndTable)
{
    BITMAPINFOHEADER header{};
    const auto* base = reinterpret_cast<const uint8_t*>(&header);
    EXPECT_EQ(PackedDibPixels(&header), base + 40) << "a size of 0 counts as 40";
    header.biSize = 40;
    header.biCompression = BI_BITFIELDS;
    EXPECT_EQ(PackedDibPixels(&header), base + 52);
    header.biCompression = BI_RGB;
    header.biClrUsed = 16;
    EXPECT_EQ(PackedDibPixels(&header), base + 104);
    EXPECT_EQ(PackedDibPixels(nullptr), nullptr);
}

} // namespace
