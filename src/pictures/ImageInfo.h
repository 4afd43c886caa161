// Frame statistics for finding scene changes: the colour histograms of an
// RGB24 frame, and how far they moved from those of the frame before.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstdint>

// Analyze's result: the frame starts a new scene.
constexpr uint32_t IMAGE_SCENE_CHANGE = 0x1;
// AnalyzeFormat's tests and results: the frame is black (dark in five
// regions), or has dark bands at its top and bottom (a letterboxed picture).
constexpr uint32_t IMAGE_BLACK_FRAME = 0x2;
constexpr uint32_t IMAGE_BLACK_BANDS = 0x4;
// Shares of the picture that must leave their histogram bin in one channel
// for a scene change, and for a strong cut (a change of the whole scene
// rather than of a part of it).
constexpr double IMAGE_CHANGE_SHARE = 0.2;
constexpr double IMAGE_STRONG_CHANGE_SHARE = 0.5;

class CImageInfo {
public:
    static constexpr int kChannels = 3; // red, green, blue
    static constexpr int kBins = 16;

    // No statistics: the next frame analysed against these reports no change.
    void Reset();
    // Takes the histograms of the RGB24 frame (bottom-up or top-down rows)
    // and compares them with those of the previous frame; IMAGE_SCENE_CHANGE
    // or 0. A frame that is no RGB24 picture leaves the statistics reset.
    uint32_t Analyze(const BITMAPINFOHEADER* frame, const BYTE* bits, const CImageInfo& previous);
    void CopyFrom(const CImageInfo& other) { *this = other; }

    // The black-frame and black-band tests asked for in `tests` on a frame
    // of 24-bit RGB or packed 4:2:2 YUV (YUY2, YUYV, YUNV, V422); the flags
    // found, also kept in Flags(). The threshold is on the RGB scale 0..255.
    // A frame of another format is not analysed (0).
    uint32_t AnalyzeFormat(const BITMAPINFOHEADER* frame, const BYTE* bits, uint32_t tests, float threshold);
    uint32_t Flags() const { return m_flags; }
    static bool IsAnalysableFormat(const BITMAPINFOHEADER* frame);

    bool HasStatistics() const { return m_pixels > 0; }
    // The share of the pixels (0..1) whose value of the channel (0 red,
    // 1 green, 2 blue) fell in another bin than in the previous frame.
    double Difference(int channel) const { return m_difference[channel]; }
    // The change of the frame: the largest of the three differences.
    double Change() const;

private:
    std::array<std::array<int32_t, kBins>, kChannels> m_histogram{};
    int64_t m_pixels = 0;
    std::array<double, kChannels> m_difference{};
    uint32_t m_flags = 0;
};

// Whether an RGB24 frame is dark all over: each of five regions (the corners
// and the centre of a 3 x 3 grid) has a mean luma of at most the threshold
// and a luma variance of at most 30, sampled at every second pixel of every
// second line. A frame of another format never counts as dark.
bool IsUniformDarkFrame(const BITMAPINFOHEADER* frame, const BYTE* bits, double threshold);
