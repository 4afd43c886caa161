// The settings records that the upload export hands to the MP3 and the
// Windows Media modules through their status interface.
#pragma once

#include <cstddef>
#include <cstdint>

// MP3 settings (20 bytes).
struct Mp3ExportSettings {
    uint32_t size = sizeof(Mp3ExportSettings);
    int32_t sampleRate = 44100;
    int32_t bitRate = 128000;
    int32_t channels = 2;
    uint32_t one = 1;
};
static_assert(sizeof(Mp3ExportSettings) == 20);

constexpr uint32_t WM_CONTENT_AUDIO_VIDEO = 0, WM_CONTENT_AUDIO_ONLY = 2;

// Windows Media settings (1472 bytes). The fields without a name of their
// own keep the values the module expects; all other bytes are zero.
#pragma pack(push, 4)
struct WMExportSettings {
    uint32_t size;
    uint32_t word4;
    uint32_t word8;
    uint32_t reserved12;
    uint32_t word16;
    uint32_t content; // WM_CONTENT_...
    int32_t sampleRate;
    int32_t channels;
    int32_t bits;
    uint8_t reserved36[20];
    uint32_t word56;
    uint32_t word60;
    int32_t audioBitRate;
    uint8_t reserved68[12];
    int32_t width;
    int32_t height;
    double frameRate;
    uint8_t reserved96[20];
    uint32_t word116;
    double aspectRatio;
    uint32_t word128;
    double keyFrameSeconds;
    int32_t word140;
    uint32_t qualityBased;
    uint8_t quality;
    uint8_t reserved149[3];
    int32_t videoBitRate;
    int32_t peakBitRate;
    double bufferSeconds; // the window the peak rate is kept over
    uint8_t reserved168[1304];

    void SetDefaults();
    // The values a module uses: one out of its range takes its stand-in
    // (2 s; a rate of 0.02 bits a pixel per frame over three planes).
    double CheckedKeyFrameSeconds() const;
    int32_t CheckedVideoBitRate() const;
    // 75; three times the video rate; a window of 3 s.
    uint8_t CheckedQuality() const;
    int32_t CheckedPeakBitRate() const;
    double CheckedBufferSeconds() const;
};
#pragma pack(pop)
static_assert(sizeof(WMExportSettings) == 1472);
static_assert(offsetof(WMExportSettings, audioBitRate) == 64 && offsetof(WMExportSettings, width) == 80 &&
              offsetof(WMExportSettings, frameRate) == 88 && offsetof(WMExportSettings, aspectRatio) == 120 &&
              offsetof(WMExportSettings, keyFrameSeconds) == 132 && offsetof(WMExportSettings, qualityBased) == 144 &&
              offsetof(WMExportSettings, quality) == 148 && offsetof(WMExportSettings, videoBitRate) == 152 &&
              offsetof(WMExportSettings, peakBitRate) == 156 && offsetof(WMExportSettings, bufferSeconds) == 160);
