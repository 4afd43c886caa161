// The fixed table of video formats an arrangement can take: ten broadcast
// formats offered to the user, then six computer resolutions that are only
// recognised.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct VideoStandardEntry {
    int32_t TextId; // string-table id of the display text; 0: never offered
    const char* Name;
    int32_t Width;
    int32_t Height;
    double AspectRatio;
    double FrameRate;
    uint32_t Flags; // 1: high definition
};

constexpr int32_t VIDEO_STANDARD_COUNT = 16;
constexpr uint32_t VIDEO_STANDARD_HD = 1;

extern const VideoStandardEntry VideoStandardTable[VIDEO_STANDARD_COUNT];

// True when a row matches every given condition (null/0: any): size equal,
// aspect and frame rate within 0.01, flags sharing a bit.
bool FindVideoStandard(const int32_t* size, const double* aspectRatio, const double* frameRate, uint32_t flags);
// The text a drop-down list shows for a row: the string-table text of its
// TextId, else its own name; "" for rows that are never offered.
const char* GetVideoStandardText(const VideoStandardEntry* row);
// Fills a drop-down list through `add` (text and row) with the offered rows
// in table order; returns the number of items added.
int FillVideoStandardList(void (*add)(void* list, const char* text, const VideoStandardEntry* row), void* list);
// The offered row of a current format (aspect within 1e-6, frame rate within
// 1e-4); null when none matches.
const VideoStandardEntry* FindVideoStandardRow(int32_t width, int32_t height, double aspectRatio, double frameRate);
// The row the properties dialog proposes when all its fields are empty:
// NTSC 4:3 (id 3867) in NTSC countries, else PAL 4:3 (id 3869).
const VideoStandardEntry* GetDefaultVideoStandardRow(bool ntscCountry);
