// The controllers' video format record (312 bytes), also the element of
// their capability tables: the format as a VIDEOINFOHEADER2, what the pin
// can be set to for it, and the pin's media type with its pointer fields
// kept as zeroed 32-bit slots (the format block is the record's own
// header), so the record is the same size in every build.
#pragma once

#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/MediaTypes.h"

#include <cstddef>
#include <cstdint>

struct VideoFormatMediaType {
    GUID majortype;
    GUID subtype;
    int32_t bFixedSizeSamples;
    int32_t bTemporalCompression;
    uint32_t lSampleSize;
    GUID formattype;
    uint32_t unknownSlot;
    uint32_t cbFormat;
    uint32_t formatSlot;
};
static_assert(sizeof(VideoFormatMediaType) == 72);

struct VideoFormatRecord {
    VIDEOINFOHEADER2 info;          // bytes 0-111
    VIDEO_STREAM_CONFIG_CAPS caps;  // bytes 112-239
    VideoFormatMediaType mediaType; // bytes 240-311
};
static_assert(sizeof(VideoFormatRecord) == 312);
static_assert(offsetof(VideoFormatRecord, info.AvgTimePerFrame) == 40);
static_assert(offsetof(VideoFormatRecord, info.bmiHeader) == 72);
static_assert(offsetof(VideoFormatRecord, caps) == 112);
static_assert(offsetof(VideoFormatRecord, mediaType) == 240);
