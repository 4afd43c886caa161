// The 64-byte description of a video frame that is asked for or delivered:
// colour subtype, size, picture aspect ratio, buffer width and the rectangle
// that holds the picture. It travels by value between the engine, the
// allocator, the readers and the frames, which carry a copy; the flag word
// is the frame's (read-only marks and the hidden alpha plane).
#pragma once

#include "model/Projekt.h" // GetProjektAspectRatio
#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/dshow/MediaTypes.h" // the colour subtypes frames travel in
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// Frame flag word (VideoFrameInfo::flags): bits 0 and 1 mark a frame that
// may not be written (2: a reader's frame to give back soon); bit 2 hides
// the alpha plane.
constexpr uint32_t VFI_READ_ONLY = 0x1;
constexpr uint32_t VFI_READER_FRAME = 0x2;
constexpr uint32_t VFI_READ_ONLY_MASK = 0x3;
constexpr uint32_t VFI_ALPHA_HIDDEN = 0x4;

struct AspectPair {
    int32_t numerator;
    int32_t denominator;
};

struct VideoFrameInfo {
    uint32_t size; // always 64
    uint32_t flags;
    uint32_t reserved;
    GUID subtype; // all zero: no format
    int32_t width;
    int32_t height;
    AspectPair aspect;   // 0:1 unknown
    int32_t bufferWidth; // 0: the width
    RECT rect;

    void Clear();
    void Set(const GUID& subtype, SIZE size, double aspectRatio, int32_t bufferWidth);
    bool IsValid() const;
    int32_t BufferWidthOrWidth() const { return bufferWidth ? bufferWidth : width; }
    double GetAspectRatio() const;
    void SetAspectRatio(double ratio);
    void ForceRGB24();
    // Subtype and size from a bitmap header; with a visible width above 0 the
    // header's width becomes the buffer width.
    void SetFromBitmap(const BITMAPINFOHEADER* header, double aspectRatio, int32_t visibleWidth);
    // RGB24 at the project's picture size and aspect ratio; cleared without
    // project.
    void SetForProject(const ProjektInfo* project);
    // The description of an object's own media (pass its source project).
    static VideoFrameInfo FromObject(const ProjektInfo* source);
};
static_assert(sizeof(VideoFrameInfo) == 64);

// The process-wide cleared description.
const VideoFrameInfo& EmptyVideoFrameInfo();

// The aspect-ratio rule: a ratio outside 0.1..10 is unknown (0:1); a known
// ratio takes its small pair; any other is stored in thousandths.
void SetAspectRatioPair(AspectPair* pair, double ratio);
// True when the ratio is the size's own width/height within one pixel.
bool IsAspectOfSize(double ratio, SIZE size);

bool IsSupportedFrameSubtype(const GUID& subtype);
// Bits per pixel and bitmap compression code of a subtype; false when unknown.
bool GetSubtypeLayout(const GUID& subtype, WORD* bitCount, DWORD* compression);
// The subtype of a bitmap header (compression and bit count); GUID_NULL
// without header or for a layout no subtype has.
GUID SubtypeFromBitmapInfo(const BITMAPINFOHEADER* header);
// Fills a header for the subtype; width 0 takes the size's width. An
// unknown subtype clears the header and answers E_INVALIDARG.
HRESULT InitBitmapHeaderForSubtype(BITMAPINFOHEADER* header, const GUID& subtype, SIZE size, int32_t width);
// A packed DIB for the description (buffer width x height in its layout);
// null for a layout packed DIBs are not made in.
BITMAPINFOHEADER* AllocDibForFrameInfo(const VideoFrameInfo& info, int category);
// Same subtype, same height and same buffer width (0 standing for the width).
bool IsSameFrameFormat(const VideoFrameInfo& a, const VideoFrameInfo& b);
