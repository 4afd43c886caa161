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

// Rows of width pixels in blue, green, red order, each padded to 4 bytes.
std::vector<uint8_t> Tinted(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0xEE);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &bits[stride * static_cast<size_t>(y) + static_cast<size_t>(x) * 3];
            // A ramp across the row keeps the channels apart by the tint.
            pixel[0] = static_cast<uint8_t>(blue + x % 8);
            pixel[1] = static_cast<uint8_t>(green + x % 8);
            pixel[2] = static_cast<uint8_t>(red + x % 8);
        }
    return bits;
}

TEST(ColorCorrection, AColourCastIsBalancedByCorrectionsThatAddUpToNothing)
{
    const struct {
        const char* picture;
        uint8_t blue, green, red;
        int blueSign, redSign;
    } cases[] = {{"blue cast", 180, 120, 110, -1, 1}, {"red cast", 100, 100, 170, 1, -1}, {"grey", 90, 90, 90, 0, 0}};
    auto sign = [](int32_t v) { return v > 100 ? 1 : v < -100 ? -1 : 0; };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bits = Tinted(13, 5, c.blue, c.green, c.red);
        int32_t r = 7, g = 7, b = 7;
        ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(r, g, b, bits.data(), 13, 5, nullptr)) << c.picture;
        EXPECT_EQ(r + g + b, 0) << c.picture;
        EXPECT_EQ(sign(b), c.blueSign) << c.picture << ": " << b;
        EXPECT_EQ(sign(r), c.redSign) << c.picture << ": " << r;
    }
    // Blue 64 above the grey mean asks for half a step down, red and green
    // a quarter up each.
    const std::vector<uint8_t> blue = Tinted(8, 2, 96, 0, 0);
    int32_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(r, g, b, blue.data(), 8, 2, nullptr));
    EXPECT_NEAR(b, -16384, 1);
    EXPECT_NEAR(r, 8192, 1);
    // A cast beyond the range keeps the proportions and the zero sum.
    const std::vector<uint8_t> strong = Tinted(8, 2, 240, 0, 0);
    ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(r, g, b, strong.data(), 8, 2, nullptr));
    EXPECT_EQ(r + g + b, 0);
    EXPECT_GE(b, -32768);
    EXPECT_NEAR(r, g, 1);
    EXPECT_FALSE(GetColorCorrection().ComputeAutoColorBalance(r, g, b, nullptr, 8, 2, nullptr));
    EXPECT_FALSE(GetColorCorrection().ComputeAutoColorBalance(r, g, b, blue.data(), 0, 2, nullptr));
    EXPECT_EQ(r | g | b, 0);
}

TEST(ColorCorrection, TheToneAlreadyAppliedChangesTheBalance)
{
    // A bright red channel clips when the contrast is raised: the balance
    // then sees less red above the others than the picture has.
    const std::vector<uint8_t> bits = Tinted(16, 4, 100, 100, 230);
    int32_t plainRed = 0, g = 0, b = 0;
    ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(plainRed, g, b, bits.data(), 16, 4, nullptr));
    ColorToneRecord tone;
    tone.contrastActive = true;
    tone.contrastMode = 5;
    tone.contrast = 32767; // twice the contrast
    int32_t red = 0;
    ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(red, g, b, bits.data(), 16, 4, &tone));
    EXPECT_EQ(red + g + b, 0);
    EXPECT_LT(red, plainRed) << "the stretched levels lie further apart";
    tone.contrastActive = false;
    tone.brightnessActive = true;
    tone.brightnessMode = 6; // only the levels around 32 move: none here
    tone.centre = 32;
    tone.width = 20;
    tone.brightness = 32767;
    ASSERT_TRUE(GetColorCorrection().ComputeAutoColorBalance(red, g, b, bits.data(), 16, 4, &tone));
    EXPECT_EQ(red, plainRed);
}

} // namespace
