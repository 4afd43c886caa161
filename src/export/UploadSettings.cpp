/*
 * Fills a Windows Media settings record with defaults and replaces out-of-range values when they
 * are read, leaving the stored fields as they are.
 */
#include "export/UploadSettings.h"

#include <cstring>

namespace {

bool InBitRateRange(int32_t rate) { return rate >= 1000 && rate <= 100000000; }

} // namespace

void WMExportSettings::SetDefaults()
{
    // Clears the reserved bytes too. Peak rate, quality and both durations stay 0, so their
    // Checked methods supply the value; the peak becomes 3 * 800000 = 2400000.
    std::memset(this, 0, sizeof *this);
    size = sizeof *this;
    word4 = 32;
    word16 = 0x90000;
    content = WM_CONTENT_AUDIO_VIDEO;
    sampleRate = 44100;
    channels = 2;
    bits = 16;
    word60 = 75;
    audioBitRate = 160000;
    width = 320;
    height = 240;
    frameRate = 25.0;
    aspectRatio = 4.0 / 3.0;
    word140 = -1;
    qualityBased = 1;
    videoBitRate = 800000;
}

double WMExportSettings::CheckedKeyFrameSeconds() const
{
    return keyFrameSeconds >= 0.1 && keyFrameSeconds <= 30.0 ? keyFrameSeconds : 2.0;
}

int32_t WMExportSettings::CheckedVideoBitRate() const
{
    if (InBitRateRange(videoBitRate))
        return videoBitRate;
    const double rate = frameRate > 0 ? frameRate : 25.0;
    const double w = width < 16 ? 320 : width, h = height < 16 ? 240 : height;
    // At 320 x 240 and 25 frames: 0.02 * 25 * 320 * 240 * 3 = 115200.
    return static_cast<int32_t>(0.02 * rate * w * h * 3);
}

uint8_t WMExportSettings::CheckedQuality() const { return quality >= 1 && quality <= 100 ? quality : 75; }

int32_t WMExportSettings::CheckedPeakBitRate() const
{
    return InBitRateRange(peakBitRate) ? peakBitRate : 3 * CheckedVideoBitRate();
}

double WMExportSettings::CheckedBufferSeconds() const
{
    return bufferSeconds >= 0.1 && bufferSeconds <= 60.0 ? bufferSeconds : 3.0;
}
