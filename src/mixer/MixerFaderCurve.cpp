/*
 * Converts between control positions, decibels and integer words, and formats the results as text.
 * The volume fader goes through a pair of tables read in either direction, while pan and aux sends
 * use plain logarithms. The functions hold no state, so a caller may chain them in either
 * direction; the extremes are caught before a logarithm of zero could reach a result.
 */
#include "mixer/MixerFaderCurve.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kCurvePoints = 9;
constexpr double kPositions[kCurvePoints] = {0, 0.1739, 0.3665, 0.4658, 0.5714, 0.6646, 0.7826, 0.9, 1.0};
// Both tables must rise strictly, since each serves as the search side in one direction and
// neighbouring entries are subtracted as a divisor. Position 0.7826 pairs with 0.921, and 76 *
// 0.921 - 70 is about 0 dB.
constexpr double kLevels[kCurvePoints] = {0, 0.3947, 0.6579, 0.7895, 0.8421, 0.88, 0.921, 0.96, 1.0};
constexpr double kFaderSpanDb = kFaderTopDb - kFaderBottomDb;

// Piecewise-linear through the table pair; outside it, the end values.
double Interpolate(const double* from, const double* to, double x)
{
    if (x <= from[0])
        return to[0];
    for (int i = 1; i < kCurvePoints; ++i)
        if (x <= from[i])
            return to[i - 1] + (x - from[i - 1]) / (from[i] - from[i - 1]) * (to[i] - to[i - 1]);
    return to[kCurvePoints - 1];
}

} // namespace

double FaderPositionToDb(double position)
{
    return kFaderSpanDb * Interpolate(kPositions, kLevels, position) + kFaderBottomDb;
}

double FaderDbToPosition(double dB)
{
    double level = (dB - kFaderBottomDb) / kFaderSpanDb;
    if (level <= 0)
        return 0;
    return Interpolate(kLevels, kPositions, level);
}

int32_t VolumeWordForDb(double dB)
{
    // 0 dB gives 65535 - 32768 = 32767, and -70 dB gives 20 - 32768 = -32748. The snapped range is
    // about 0.03 dB to either side of unity.
    int32_t volume = int32_t(std::pow(10.0, dB / 20.0) * 65535.0) - 32768;
    if (volume >= 32501 && volume <= 32999)
        return kVolumeUnity;
    return volume;
}

double VolumeWordToDb(int32_t volume)
{
    // The word -32768 would ask for the logarithm of 0.
    if (volume < -32767)
        return kFaderBottomDb;
    return 20.0 * std::log10((volume + 32768.0) / 65535.0);
}

void FormatVolumeText(double dB, char* text, size_t size)
{
    // The limit lies slightly above -70 so that rounding in the curve still reads as off.
    if (dB < -69.999999)
        std::snprintf(text, size, "off");
    else if (std::fabs(dB) < 0.001)
        std::snprintf(text, size, " 0.0");
    else
        std::snprintf(text, size, " %.1f", dB);
}

// The cast truncates towards zero: the centre, 0.5, gives -0.5 and so the word 0.
int32_t PanWordForValue(double value) { return int32_t(value * 65535.0 - 32768.0); }

double PanValueOfWord(int32_t pan) { return (pan + 32768.0) / 65535.0; }

double PanValueToDisplay(double value)
{
    // On a scale of 0 to 200 the centre is 100, and each side measures the distance to its own
    // end: 0.25 gives b = 50 and -6.0, 0.75 gives 150 and +6.0.
    float b = float(200.0 * value);
    if (b == 100.0f)
        return 0;
    if (b < 1.0f)
        return -90;
    if (b < 100.0f)
        return 20.0 * std::log10(b / 100.0);
    if (b > 199.0f)
        return 90;
    return -20.0 * std::log10((200.0 - b) / 100.0);
}

double PanValueForTyped(double typed)
{
    if (typed <= -90)
        return 0;
    if (typed >= 90)
        return 1;
    if (typed <= 0)
        return 100.0 * std::pow(10.0, typed / 20.0) / 200.0;
    return (200.0 - 100.0 * std::pow(10.0, -typed / 20.0)) / 200.0;
}

void FormatPanText(double value, char* text, size_t size)
{
    double b = 200.0 * value;
    // At the ends the format has no conversion, so printf ignores the infinite argument.
    if (b == 100.0)
        std::snprintf(text, size, "0.0");
    else if (b < 100.0)
        std::snprintf(text, size, b == 0 ? "-90" : "%.1f", 20.0 * std::log10(b / 100.0));
    else
        std::snprintf(text, size, b == 200.0 ? "90" : "%.1f", -20.0 * std::log10((200.0 - b) / 100.0));
}

int32_t AuxSendWordForValue(double value) { return int32_t(value * kAuxSendFull); }

double AuxValueOfWord(int32_t send) { return double(send) / kAuxSendFull; }

double AuxValueToDisplay(double value)
{
    if (value < 0.005)
        return -40;
    return 20.0 * std::log10(2.0 * value);
}

double AuxValueForTyped(double typed)
{
    // Half travel is 0 dB and full travel about +6; typed values under -40 dB switch the send off.
    double value = std::pow(10.0, typed / 20.0) / 2.0;
    return value < 0.005 ? 0 : value;
}

void FormatAuxText(double value, char* text, size_t size)
{
    if (value == 0)
        std::snprintf(text, size, "off");
    else
        std::snprintf(text, size, "%.1f", 20.0 * std::log10(2.0 * value));
}
