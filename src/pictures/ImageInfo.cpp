#include "pictures/ImageInfo.h"

#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// About this many pixels a row and rows a frame are counted: a histogram
// needs no more, and large frames stay quick.
constexpr int32_t kSampledWidth = 320, kSampledHeight = 240;

} // namespace

void CImageInfo::Reset() { *this = CImageInfo(); }

uint32_t CImageInfo::Analyze(const BITMAPINFOHEADER* frame, const BYTE* bits, const CImageInfo& previous)
{
    Reset();
    if (!frame || !bits || frame->biBitCount != 24 || frame->biWidth <= 0 || DibHeight(frame) == 0)
        return 0;
    const int32_t height = DibHeight(frame);
    const int32_t stepX = std::max(1, frame->biWidth / kSampledWidth);
    const int32_t stepY = std::max(1, height / kSampledHeight);
    for (int32_t y = 0; y < height; y += stepY) {
        const BYTE* pixel = DibRowAddress(frame, bits, y);
        for (int32_t x = 0; x < frame->biWidth; x += stepX, pixel += 3 * stepX) {
            // The rows hold blue, green, red.
            ++m_histogram[0][pixel[2] * kBins / 256];
            ++m_histogram[1][pixel[1] * kBins / 256];
            ++m_histogram[2][pixel[0] * kBins / 256];
            ++m_pixels;
        }
    }
    if (!previous.HasStatistics())
        return 0;
    for (int c = 0; c < kChannels; ++c) {
        // Each histogram counted as shares, so frames of other sizes compare.
        double moved = 0.0;
        for (int bin = 0; bin < kBins; ++bin)
            moved += std::abs(double(m_histogram[c][bin]) / double(m_pixels) -
                              double(previous.m_histogram[c][bin]) / double(previous.m_pixels));
        m_difference[c] = std::min(1.0, moved / 2.0);
    }
    return Change() >= IMAGE_CHANGE_SHARE ? IMAGE_SCENE_CHANGE : 0;
}

double CImageInfo::Change() const { return *std::max_element(m_difference.begin(), m_difference.end()); }

bool IsUniformDarkFrame(const BITMAPINFOHEADER* frame, const BYTE* bits, double threshold)
{
    if (!frame || !bits || frame->biBitCount != 24 || frame->biCompression != 0)
        return false;
    const int32_t cellWidth = frame->biWidth / 3, cellHeight = DibHeight(frame) / 3;
    if (cellWidth < 1 || cellHeight < 1)
        return false;
    constexpr int kRegions[5][2] = {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
    for (const auto& [column, line] : kRegions) {
        double sum = 0, squares = 0;
        int count = 0;
        for (int32_t y = line * cellHeight; y < (line + 1) * cellHeight; y += 2) {
            const BYTE* row = DibRowAddress(frame, bits, y);
            for (int32_t x = column * cellWidth; x < (column + 1) * cellWidth; x += 2) {
                const BYTE* pixel = row + 3 * x;
                const double luma = 0.299 * pixel[2] + 0.587 * pixel[1] + 0.114 * pixel[0];
                sum += luma;
                squares += luma * luma;
                ++count;
            }
        }
        const double mean = sum / count;
        if (mean > threshold || squares / count - mean * mean > 30)
            return false;
    }
    return true;
}
