#include "pictures/ColorCorrection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMiddleGrey = 128;
// The histogram ends cut off before the tonal range is measured, in
// thousandths of the pixels on each side.
constexpr uint64_t kClipPerMille = 5;

int32_t ToEffectRange(double value) { return static_cast<int32_t>(std::clamp(std::lround(value), -32768L, 32767L)); }

} // namespace

void CColorCorrection::Reset()
{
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
    const uint64_t clip = count * kClipPerMille / 1000;
    int low = 0, high = 255;
    for (uint64_t below = 0; low < 255 && below + m_luma[low] <= clip; ++low)
        below += m_luma[low];
    for (uint64_t above = 0; high > 0 && above + m_luma[high] <= clip; --high)
        above += m_luma[high];
    const double range = std::max(high - low, 1);
    m_brightness = ToEffectRange((kMiddleGrey - mean) / kMiddleGrey * 32767.0);
    // Full range 255 gives 0; half the range asks for twice the contrast.
    m_contrast = ToEffectRange((255.0 / range - 1.0) * 32767.0 / 3.0);
    brightness = m_brightness;
    contrast = m_contrast;
    return true;
}

CColorCorrection& GetColorCorrection()
{
    static CColorCorrection tables;
    return tables;
}

const uint8_t* PackedDibPixels(const BITMAPINFOHEADER* header)
{
    if (!header)
        return nullptr;
    const size_t headerSize = header->biSize ? header->biSize : sizeof(BITMAPINFOHEADER);
    size_t table = 0;
    if (header->biCompression == BI_BITFIELDS)
        table = 12;
    else if (header->biClrUsed)
        table = static_cast<size_t>(header->biClrUsed) * 4;
    return reinterpret_cast<const uint8_t*>(header) + headerSize + table;
}
