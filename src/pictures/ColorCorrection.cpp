/*
 * Measures 24-bit pictures and turns the result into correction values, without changing a pixel.
 * Brightness and contrast come from the mean and the clipped range of a luma histogram, which
 * stays in the object for Histogram(). Colour balance uses its own local histograms, passed
 * through a curve that imitates the tone settings already applied, so it leaves the object's state
 * alone. A separate helper finds the pixels behind a packed bitmap header.
 */
#include "pictures/ColorCorrection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMiddleGrey = 128;
// The histogram ends cut off before the tonal range is measured, in
// thousandths of the pixels on each side.
constexpr uint64_t kClipPerMille = 5;

int32_t ToEffectRange(double value) { return static_cast<int32_t>(std::clamp(std::lround(value), -32768L, 32767L)); }

constexpr int32_t kBrightnessWindowMode = 6, kContrastMode = 5;

// The level a channel value has after the tone record.
std::array<double, 256> ToneCurve(const ColorToneRecord* tone)
{
    std::array<double, 256> curve{};
    for (int level = 0; level < 256; ++level) {
        double v = level;
        if (tone && tone->brightnessActive) {
            double weight = 1.0;
            // The shift fades linearly from the centre: for centre 100 and width 50, level 125
            // gets half of it and level 150 none. A width of 0 or less gives no shift and avoids
            // the division.
            if (tone->brightnessMode == kBrightnessWindowMode)
                weight = tone->width > 0 ? std::max(0.0, 1.0 - std::abs(level - tone->centre) / double(tone->width))
                                         : 0.0;
            v += weight * tone->brightness / 32767.0 * kMiddleGrey;
        }
        if (tone && tone->contrastActive && tone->contrastMode == kContrastMode)
            v = (v - kMiddleGrey) * (tone->contrast + 32768.0) / 32768.0 + kMiddleGrey;
        curve[static_cast<size_t>(level)] = std::clamp(v, 0.0, 255.0);
    }
    return curve;
}

} // namespace

void CColorCorrection::Reset()
{
    // An analysis refused for missing bits or an empty size leaves these members untouched, so
    // Histogram() would still show the previous picture without this.
    m_luma.fill(0);
    m_brightness = 0;
    m_contrast = 0;
}

bool CColorCorrection::ComputeAutoBrightnessContrast(int32_t& brightness, int32_t& contrast, const uint8_t* bits,
                                                     int32_t width, int32_t height)
{
    brightness = contrast = 0;
    if (!bits || width <= 0 || height <= 0)
        return false;
    m_luma.fill(0);
    // Rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    uint64_t sum = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = bits + stride * static_cast<size_t>(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            // Bytes blue, green, red; Rec. 601 weights in 1/256.
            const uint32_t luma = (29u * pixel[0] + 150u * pixel[1] + 77u * pixel[2] + 128u) >> 8;
            ++m_luma[std::min(luma, 255u)];
            sum += luma;
        }
    }
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const double mean = static_cast<double>(sum) / static_cast<double>(count);
    // Rounds down, so a picture below 200 pixels cuts nothing and only its empty end levels are
    // skipped; 720 x 576 pixels allow 2073 on each side.
    const uint64_t clip = count * kClipPerMille / 1000;
    int low = 0, high = 255;
    for (uint64_t below = 0; low < 255 && below + m_luma[low] <= clip; ++low)
        below += m_luma[low];
    for (uint64_t above = 0; high > 0 && above + m_luma[high] <= clip; --high)
        above += m_luma[high];
    // At least 1, so a picture of a single level does not divide by zero. Ranges of 63 or less
    // already reach the limit of 32767.
    const double range = std::max(high - low, 1);
    m_brightness = ToEffectRange((kMiddleGrey - mean) / kMiddleGrey * 32767.0);
    // Full range 255 gives 0; half the range asks for twice the contrast.
    m_contrast = ToEffectRange((255.0 / range - 1.0) * 32767.0 / 3.0);
    brightness = m_brightness;
    contrast = m_contrast;
    return true;
}

bool CColorCorrection::ComputeAutoColorBalance(int32_t& red, int32_t& green, int32_t& blue, const uint8_t* bits,
                                               int32_t width, int32_t height, const ColorToneRecord* tone)
{
    red = green = blue = 0;
    if (!bits || width <= 0 || height <= 0)
        return false;
    // Histograms of blue, green and red, as the bytes lie.
    std::array<std::array<uint64_t, 256>, 3> histograms{};
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = bits + stride * static_cast<size_t>(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3)
            for (size_t c = 0; c < 3; ++c)
                ++histograms[c][pixel[c]];
    }
    // The tone record is applied to the 256 levels instead of to each pixel; the histograms then
    // weight the results.
    const std::array<double, 256> curve = ToneCurve(tone);
    const double count = static_cast<double>(width) * static_cast<double>(height);
    std::array<double, 3> means{};
    for (size_t c = 0; c < 3; ++c) {
        double sum = 0;
        for (size_t level = 0; level < 256; ++level)
            sum += curve[level] * static_cast<double>(histograms[c][level]);
        means[c] = sum / count;
    }
    // Deviations from this common mean add up to zero. Channel means of 100 blue, 128 green and
    // 156 red give grey 128 and corrections of about +7168, 0 and -7168.
    const double grey = (means[0] + means[1] + means[2]) / 3.0;
    std::array<double, 3> corrections{};
    for (size_t c = 0; c < 3; ++c)
        corrections[c] = (grey - means[c]) / kMiddleGrey * 32767.0;
    // A cast too strong for the range is corrected in proportion, so that
    // the three still add up to nothing; blue takes up the rounding.
    const double largest = std::max({std::abs(corrections[0]), std::abs(corrections[1]), std::abs(corrections[2])});
    // A pure red picture has means 0, 0 and 255, which ask for about -43519 in red; scaling brings
    // red to -32767 and the other two to about +16383.
    const double scale = largest > 32767.0 ? 32767.0 / largest : 1.0;
    red = ToEffectRange(corrections[2] * scale);
    green = ToEffectRange(corrections[1] * scale);
    blue = -(red + green);
    return true;
}

CColorCorrection& GetColorCorrection()
{
    // One object for the whole program, so every caller sees the histogram of the latest analysis.
    static CColorCorrection tables;
    return tables;
}

const uint8_t* PackedDibPixels(const BITMAPINFOHEADER* header)
{
    if (!header)
        return nullptr;
    // A 40-byte header with 256 used palette entries puts the pixels at offset 1064; with bit
    // fields the palette count is ignored and the offset is 52.
    const size_t headerSize = header->biSize ? header->biSize : sizeof(BITMAPINFOHEADER);
    size_t table = 0;
    if (header->biCompression == BI_BITFIELDS)
        table = 12;
    else if (header->biClrUsed)
        table = static_cast<size_t>(header->biClrUsed) * 4;
    return reinterpret_cast<const uint8_t*>(header) + headerSize + table;
}
