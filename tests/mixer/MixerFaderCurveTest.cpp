// The track strip's values: the fader curve from −70 to +6 dB, the 0 dB snap
// of the volume word, the pan and aux knobs' units, texts and typed values.
#include "mixer/MixerFaderCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks the conversions between a control's 0 to 1 value, the integer word stored for it, and the
// number or text shown to the user. Most are tried in both directions, with extra cases at the
// ends of the range where the conversions clamp. Text gives a formatter a local buffer and returns
// a std::string, so that expected texts compare by content and not by address.
std::string Text(void (*format)(double, char*, size_t), double value)
{
    char text[32];
    format(value, text, sizeof text);
    return text;
}

TEST(FaderCurve, PositionsMapThroughTheTablesAndBack)
{
    // The fifth case lies halfway between two table points and expects the halfway level, 76 ×
    // 0.86105 − 70 = −4.56 dB, so the curve is linear between points.
    const struct {
        double position, dB;
    } cases[] = {
        {0.0, -70.0},
        {1.0, 6.0},
        {0.9, 76 * 0.96 - 70},
        {0.4658, 76 * 0.7895 - 70},
        {(0.5714 + 0.6646) / 2, 76 * (0.8421 + 0.88) / 2 - 70},
        {-0.5, -70.0},
        {1.5, 6.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FaderPositionToDb(c.position), c.dB, 1e-9) << c.position;
        // Positions outside 0 to 1 are clamped, so −0.5 comes back as 0 and has no round trip to
        // test.
        if (c.position >= 0 && c.position <= 1) {
            EXPECT_NEAR(FaderDbToPosition(c.dB), c.position, 1e-9) << c.dB;
        }
    }
    EXPECT_EQ(FaderDbToPosition(-80), 0.0);
    EXPECT_EQ(FaderDbToPosition(20), 1.0);
}

TEST(FaderCurve, VolumeWordsSnapToUnityNearZeroDecibels)
{
    EXPECT_EQ(VolumeWordForDb(-0.02), kVolumeUnity);
    EXPECT_EQ(VolumeWordForDb(0.0), kVolumeUnity);
    // The words just outside the snap range stay as they are.
    const auto dBOf = [](int32_t volume) { return 20 * std::log10((volume + 32768.5) / 65535.0); };
    // The half unit added in dBOf keeps the later truncation on the intended word: 32500 becomes
    // 65268.5, cut to 65268, less 32768 is 32500 again.
    const struct {
        int32_t word, stored;
    } edges[] = {{32500, 32500}, {32501, kVolumeUnity}, {32999, kVolumeUnity}, {33000, 33000}, {32450, 32450}};
    for (const auto& c : edges)
        EXPECT_EQ(VolumeWordForDb(dBOf(c.word)), c.stored) << c.word;
    EXPECT_LT(VolumeWordForDb(-0.05), 32501);
    EXPECT_GT(VolumeWordForDb(0.05), 32999);
    // +6 dB doubles the gain: (v + 32768) / 65535 near 2.
    EXPECT_NEAR((VolumeWordForDb(6.0) + 32768.0) / 65535.0, std::pow(10.0, 0.3), 1e-4);
    // 0.501187 × 65535 is cut to 32845, which makes the word 77.
    EXPECT_EQ(VolumeWordForDb(-6.0), int32_t(std::pow(10.0, -0.3) * 65535) - 32768);
    EXPECT_NEAR(VolumeWordToDb(VolumeWordForDb(-6.0)), -6.0, 1e-3);
    // Word −32768 is zero gain, which has no logarithm; the curve's bottom stands in for it.
    EXPECT_EQ(VolumeWordToDb(-32768), -70.0);
    EXPECT_EQ(VolumeWordToDb(kVolumeUnity), 0.0);
}

TEST(FaderCurve, VolumeTexts)
{
    EXPECT_EQ(Text(FormatVolumeText, VolumeWordToDb(-32768)), "off");
    EXPECT_EQ(Text(FormatVolumeText, VolumeWordToDb(kVolumeUnity)), " 0.0");
    // Just above the bottom the level is still printed as a number, although it rounds to the same
    // −70.0.
    EXPECT_EQ(Text(FormatVolumeText, -69.99), " -70.0");
    EXPECT_EQ(Text(FormatVolumeText, -6.04), " -6.0");
}

TEST(PanKnob, WordsValuesAndTexts)
{
    EXPECT_EQ(PanWordForValue(0.0), -32768);
    EXPECT_EQ(PanWordForValue(1.0), 32767);
    // The offset comes off before the cut: 16383.75 − 32768 = −16384.25 gives −16384, while
    // cutting first would give −16385.
    EXPECT_EQ(PanWordForValue(0.25), -16384); // truncated toward zero
    EXPECT_DOUBLE_EQ(PanValueOfWord(0), 32768.0 / 65535.0);
    EXPECT_EQ(Text(FormatPanText, 0.5), "0.0");
    EXPECT_EQ(Text(FormatPanText, PanValueOfWord(0)), "0.0");
    EXPECT_EQ(Text(FormatPanText, 0.0), "-90");
    EXPECT_EQ(Text(FormatPanText, 1.0), "90");
    EXPECT_EQ(Text(FormatPanText, 0.25), "-6.0");
    EXPECT_EQ(Text(FormatPanText, 0.75), "6.0");
    // Left of centre the display is 20·log10(value / 0.5), so 0.0075 gives −36.478; the right side
    // mirrors it, and values close to either end jump to ±90.
    const struct {
        double value, display;
    } shown[] = {{0.5, 0}, {0.0, -90}, {0.004, -90}, {0.0075, -36.478}, {0.25, -6.0206}, {0.75, 6.0206}, {0.999, 90}};
    for (const auto& c : shown)
        EXPECT_NEAR(PanValueToDisplay(c.value), c.display, 1e-3) << c.value;
    const struct {
        double typed, value;
    } typed[] = {{-90, 0}, {-120, 0}, {90, 1}, {0, 0.5}, {-6.0206, 0.25}, {6.0206, 0.75}};
    for (const auto& c : typed)
        EXPECT_NEAR(PanValueForTyped(c.typed), c.value, 1e-4) << c.typed;
}

TEST(AuxKnob, WordsValuesAndTexts)
{
    EXPECT_EQ(AuxSendWordForValue(1.0), kAuxSendFull);
    EXPECT_EQ(AuxSendWordForValue(0.5), 16384);
    EXPECT_DOUBLE_EQ(AuxValueOfWord(8192), 0.25);
    EXPECT_EQ(Text(FormatAuxText, 0.0), "off");
    EXPECT_EQ(Text(FormatAuxText, 0.5), "0.0");
    EXPECT_EQ(Text(FormatAuxText, 1.0), "6.0");
    // The floor matches the cut-off: 20·log10(0.005 / 0.5) = −40.
    EXPECT_EQ(AuxValueToDisplay(0.004), -40);
    EXPECT_NEAR(AuxValueToDisplay(0.25), -6.0206, 1e-3);
    EXPECT_NEAR(AuxValueForTyped(0), 0.5, 1e-12);
    EXPECT_NEAR(AuxValueForTyped(6.0206), 1.0, 1e-4);
    EXPECT_EQ(AuxValueForTyped(-60), 0.0); // below 0.005
}

} // namespace
