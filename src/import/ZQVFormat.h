// The ZQV container's records: JPEG frames (or field pairs) and interleaved
// PCM audio in 64-bit RIFF chunks (Riff64.h), a frame table at the end and a
// 112-byte header patched when the file is closed. Integers little-endian,
// no padding anywhere.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

constexpr uint32_t ZQV_FLAG_NO_AUDIO = 0x01;
constexpr uint32_t ZQV_FLAG_SCRAMBLED = 0x02;
constexpr uint32_t ZQV_FLAG_AVI = 0x04;
constexpr uint32_t ZQV_FLAG_TOP_FIELD_FIRST = 0x08;
constexpr uint32_t ZQV_FLAG_BOTTOM_FIELD_FIRST = 0x10;

#pragma pack(push, 1)

// "ZQJVH264" (whole) and "ZQJVHD64" (its first 72 bytes, for version-0
// readers).
struct ZqvHeader {
    uint32_t jpgvh_ulHeaderSize;
    uint32_t jpgvh_ulVersion;
    uint64_t jpgvh_ui64FrameTablePos;
    uint64_t jpgvh_ui64NumVideoFrames;
    uint32_t jpgvh_ulMaxVideoFrameSizeV0;
    uint32_t jpgvh_ulQuality;
    uint32_t jpgvh_ulReserved1;
    uint32_t jpgvh_ulReserved2;
    double jpgvh_dFrameRate;
    uint32_t jpgvh_ulWidth;
    uint32_t jpgvh_ulHeight;
    uint32_t jpgvh_ulWidth2;
    uint32_t jpgvh_ulHeight2;
    uint32_t jpgvh_ulFlags;
    uint32_t jpgvh_ulMaxVideoFrameSize;
    uint64_t jpgvh_ui64NumAudioFrames;
    uint32_t jpgvh_ulMaxAudioFrameSize;
    uint32_t jpgvh_ulReserved3;
    double jpgvh_dAspectRatio;
    uint32_t jpgvh_ulCompression;
    uint32_t jpgvh_ulReserved4;
    uint64_t jpgvh_ui64AudioTotalLengthSamples;
};
static_assert(sizeof(ZqvHeader) == 112);
constexpr int ZQV_HEADER_V0_SIZE = 72;

// One video frame of the table: where its chunk starts and its whole size
// (16-byte header included). A dropped frame repeats the entry before it
// with size 0.
struct vfte {
    uint64_t ui64Pos;
    uint32_t sztSize;
};
static_assert(sizeof(vfte) == 12);

// One audio frame: chunk position and whole size (both headers included),
// and the samples it carries, copied from its audio header.
struct afte {
    uint64_t ui64Pos;
    uint32_t sztSize;
    uint64_t ui64StartSample;
    uint32_t ulLengthSamples;
};
static_assert(sizeof(afte) == 24);

// The 16-byte head of an audio frame's data.
struct ZqvAudioHead {
    uint32_t size; // 16
    uint64_t startSample;
    uint32_t lengthSamples;
};
static_assert(sizeof(ZqvAudioHead) == 16);

#pragma pack(pop)
