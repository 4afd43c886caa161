#include "pictures/ImageInfo.h"

#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// About this many pixels a row and rows a frame are counted: a histogram
// needs no more, and large frames stay quick.
constexpr int32_t kSampledWidth = 320, kSampledHeight = 240;

constexpr DWORD MeasuredFourCC(char a, char b, char c, char d)
{
    return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

bool IsMeasuredYuv(DWORD compression)
{
    return compression == FOURCC_YUY2 || compression == MeasuredFourCC('Y', 'U', 'Y', 'V') ||
           compression == MeasuredFourCC('Y', 'U', 'N', 'V') || compression == MeasuredFourCC('V', '4', '2', '2');
}

// Luma of the pixel at x of a row: the Y byte of packed YUV, else the
// weighted sum of blue, green, red.
double LumaAt(const BYTE* row, int32_t x, bool yuv)
{
    if (yuv)
        return row[2 * x];
    const BYTE* pixel = row + 3 * x;
    return 0.299 * pixel[2] + 0.587 * pixel[1] + 0.114 * pixel[0];
}

struct Area {
    int32_t left, top, right, bottom;
};

// A region is dark when the luma sampled at every second pixel of every
// second line keeps under `limit` on average and varies little.
bool IsDarkRegion(const BITMAPINFOHEADER* frame, const BYTE* bits, const Area& a, bool yuv, double limit)
{
    const int32_t height = DibHeight(frame);
    if (a.left < 0 || a.top < 0 || a.right > frame->biWidth || a.bottom > height || a.left >= a.right ||
        a.top >= a.bottom)
        return false;
    double sum = 0, squares = 0;
    int64_t count = 0;
    for (int32_t y = a.top; y < a.bottom; y += 2) {
        const BYTE* row = DibRowAddress(frame, bits, y);
        for (int32_t x = a.left; x < a.right; x += 2) {
            const double luma = LumaAt(row, x, yuv);
            sum += luma;
            squares += luma * luma;
            ++count;
        }
    }
    const double mean = sum / double(count);
    return mean <= limit && squares / double(count) - mean * mean <= 30.0;
}

bool IsBlackFrame(const BITMAPINFOHEADER* frame, const BYTE* bits, bool yuv, double limit)
{
    const int32_t w = frame->biWidth, h = DibHeight(frame);
    const int32_t qw = w / 4, qh = h / 4;
    const Area regions[5] = {
        {8, 8, 8 + qw, 8 + qh},                 // top left
        {w - 8 - qw, 8, w - 8, 8 + qh},         // top right
        {8, h - 8 - qh, 8 + qw, h - 8},         // bottom left
        {w - 8 - qw, h - 8 - qh, w - 8, h - 8}, // bottom right
        {qw + 8, 8, 3 * w / 4 - 8, h - 8},      // centre
    };
    for (const Area& region : regions)
        if (!IsDarkRegion(frame, bits, region, yuv, limit))
            return false;
    return true;
}

// Mean over every pixel of a stripe: luma of YUV, the mean of R, G and B otherwise.
bool IsDarkStripe(const BITMAPINFOHEADER* frame, const BYTE* bits, const Area& a, bool yuv, double limit)
{
    if (a.left < 0 || a.top < 0 || a.right > frame->biWidth || a.bottom > DibHeight(frame) || a.left >= a.right ||
        a.top >= a.bottom)
        return false;
    int64_t sum = 0;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        const BYTE* row = DibRowAddress(frame, bits, y);
        if (yuv) {
            for (int32_t x = a.left; x < a.right; ++x)
                sum += row[2 * x];
        } else {
            for (int32_t x = a.left; x < a.right; ++x)
                sum += row[3 * x] + row[3 * x + 1] + row[3 * x + 2];
        }
    }
    const double pixels = double(a.right - a.left) * double(a.bottom - a.top);
    return double(sum) / (yuv ? pixels : 3.0 * pixels) <= limit;
}

// Six stripes along the top and along the bottom; a side is dark when at
// most one of its stripes is not.
bool HasBlackBands(const BITMAPINFOHEADER* frame, const BYTE* bits, bool yuv, double limit)
{
    const int32_t w = frame->biWidth, h = DibHeight(frame);
    const auto inset = int32_t(h * 0.017), high = int32_t(h * 0.05);
    for (const int32_t top : {inset, h - inset - high}) {
        int light = 0;
        for (int i = 1; i <= 6; ++i) {
            const int32_t right = i * w / 6 - w / 24;
            const Area stripe{right - w / 12, top, right, top + high};
            if (!IsDarkStripe(frame, bits, stripe, yuv, limit) && ++light > 1)
                return false;
        }
    }
    return true;
}

} // namespace

bool CImageInfo::IsAnalysableFormat(const BITMAPINFOHEADER* frame)
{
    if (!frame || frame->biWidth <= 0 || DibHeight(frame) == 0)
        return false;
    return (frame->biCompression == BI_RGB && frame->biBitCount == 24) ||
           (IsMeasuredYuv(frame->biCompression) && frame->biBitCount == 16);
}

uint32_t CImageInfo::AnalyzeFormat(const BITMAPINFOHEADER* frame, const BYTE* bits, uint32_t tests, float threshold)
{
    m_flags = 0;
    if (!bits || !IsAnalysableFormat(frame))
        return 0;
    const bool yuv = frame->biCompression != BI_RGB;
    // On the YUV scale black starts at 16: the threshold is mapped onto it.
    const int32_t t = int32_t(threshold);
    const double frameLimit = yuv ? double(((t * 220 + 128) >> 8) + 17) : double(threshold);
    const double bandLimit = yuv ? double(((t * 220 + 128) >> 8) + 16) : double(threshold);
    if ((tests & IMAGE_BLACK_FRAME) && IsBlackFrame(frame, bits, yuv, frameLimit))
        m_flags |= IMAGE_BLACK_FRAME;
    if (tests & IMAGE_BLACK_BANDS) {
        if ((m_flags & IMAGE_BLACK_FRAME) || HasBlackBands(frame, bits, yuv, bandLimit))
            m_flags |= IMAGE_BLACK_BANDS;
    }
    return m_flags;
}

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
