/*
 * Fills and reads the frame description, and translates between colour subtypes and bitmap
 * headers. One layout table serves both directions: subtype to bit count and compression when a
 * header is built, header to subtype when one is read. A description is filled from explicit
 * values, a bitmap header or a project, and its ratio passes through one shared rule that reduces
 * it to a pair of integers. Going the other way, the header built from a description determines
 * the packed DIB that is allocated for it.
 */
#include "pictures/VideoFrameInfo.h"

#include "core/Logger.h"
#include "pictures/DibToolkit.h"

#include <cmath>
#include <cstring>

namespace {

struct SubtypeLayout {
    const GUID* subtype;
    WORD bitCount;
    DWORD compression;
};
// RGB32 headers are built with FOURCC_RGBA, not BI_RGB. The entries hold the addresses of the
// GUIDs: FindLayout compares the values behind them, SubtypeFromBitmapInfo also the address
// itself.
constexpr SubtypeLayout kLayouts[] = {
    {&MEDIASUBTYPE_RGB24, 24, BI_RGB},      {&MEDIASUBTYPE_RGB8, 8, BI_RGB},
    {&MEDIASUBTYPE_RGB32, 32, FOURCC_RGBA}, {&MEDIASUBTYPE_YUY2, 16, FOURCC_YUY2},
    {&MEDIASUBTYPE_YV12, 12, FOURCC_YV12},
};

const SubtypeLayout* FindLayout(const GUID& subtype)
{
    for (const SubtypeLayout& l : kLayouts)
        if (*l.subtype == subtype)
            return &l;
    return nullptr;
}

// The tolerance accepts 1.333 as 4:3 (off by 0.0003) but not 1.78 as 16:9 (off by 0.0022).
bool IsNearlyEqual(double a, double b) { return std::fabs(a - b) < 0.001; }

} // namespace

void VideoFrameInfo::Clear()
{
    std::memset(this, 0, sizeof *this);
    size = sizeof(VideoFrameInfo);
    // Must follow the memset, which leaves the pair at 0:0; -1.0 is out of range and so stores the
    // unknown pair 0:1.
    SetAspectRatio(-1.0);
}

void VideoFrameInfo::Set(const GUID& newSubtype, SIZE frameSize, double aspectRatio, int32_t newBufferWidth)
{
    size = sizeof(VideoFrameInfo);
    flags = 0;
    reserved = 0;
    subtype = newSubtype;
    width = frameSize.cx;
    height = frameSize.cy;
    // A ratio that only restates the size is stored as unknown, and GetAspectRatio derives it
    // again from width and height. 640x480 at 4:3 gives 0:1, while 720x576 at 4:3 would need 768
    // columns and keeps 4:3.
    SetAspectRatio(IsAspectOfSize(aspectRatio, frameSize) ? -1.0 : aspectRatio);
    bufferWidth = newBufferWidth;
    rect = RECT{0, 0, width, height};
}

bool VideoFrameInfo::IsValid() const
{
    if (subtype == GUID_NULL)
        return false;
    return height > 0 && BufferWidthOrWidth() > 0;
}

double VideoFrameInfo::GetAspectRatio() const
{
    // The unknown pair 0:1 fails this test and falls through to the size. Without a height the
    // answer is -1.0, which SetAspectRatio takes as unknown again.
    if (aspect.numerator && aspect.denominator)
        return static_cast<double>(aspect.numerator) / aspect.denominator;
    if (height)
        return static_cast<double>(width) / height;
    return -1.0;
}

void VideoFrameInfo::SetAspectRatio(double ratio) { SetAspectRatioPair(&aspect, ratio); }

void VideoFrameInfo::ForceRGB24()
{
    subtype = MEDIASUBTYPE_RGB24;
    bufferWidth = 0;
}

void VideoFrameInfo::SetFromBitmap(const BITMAPINFOHEADER* header, double aspectRatio, int32_t visibleWidth)
{
    Clear();
    if (!header)
        return;
    subtype = SubtypeFromBitmapInfo(header);
    height = DibHeight(header);
    if (visibleWidth > 0) {
        // A 736-wide header with 720 visible columns gives width 720 and buffer width 736.
        width = visibleWidth;
        bufferWidth = header->biWidth > 0 ? header->biWidth : 0;
    } else {
        width = header->biWidth > 0 ? header->biWidth : 0;
        bufferWidth = 0;
    }
    // Unlike Set, this keeps a ratio that matches the size: 640x480 at 4:3 stores 4:3 here.
    SetAspectRatio(aspectRatio);
    rect = RECT{0, 0, width, height};
}

void VideoFrameInfo::SetForProject(const ProjektInfo* project)
{
    Clear();
    if (!project)
        return;
    Set(MEDIASUBTYPE_RGB24, SIZE{project->pi_Res[0], project->pi_Res[1]}, GetProjektAspectRatio(project), 0);
}

VideoFrameInfo VideoFrameInfo::FromObject(const ProjektInfo* source)
{
    VideoFrameInfo info;
    info.SetForProject(source);
    return info;
}

BITMAPINFOHEADER* AllocDibForFrameInfo(const VideoFrameInfo& info, int category)
{
    BITMAPINFOHEADER header;
    if (FAILED(InitBitmapHeaderForSubtype(&header, info.subtype, SIZE{info.width, info.height},
                                          info.BufferWidthOrWidth())))
        return nullptr;
    return AllocDibFromHeader(header, category);
}

const VideoFrameInfo& EmptyVideoFrameInfo()
{
    static const VideoFrameInfo empty = [] {
        VideoFrameInfo info;
        info.Clear();
        return info;
    }();
    return empty;
}

void SetAspectRatioPair(AspectPair* pair, double r)
{
    if (!pair)
        return;
    // Written as a negated range so that NaN, which fails both comparisons, also ends up as
    // unknown.
    if (!(r >= 0.1 && r <= 10.0)) {
        *pair = AspectPair{0, 1};
        return;
    }
    static constexpr struct {
        double ratio;
        AspectPair pair;
    } kKnown[] = {
        {4.0 / 3.0, {4, 3}}, {16.0 / 9.0, {16, 9}}, {1.6, {16, 10}},       {1.5, {3, 2}},
        {1.25, {5, 4}},      {5.0 / 3.0, {5, 3}},   {14.0 / 9.0, {14, 9}}, {1.75, {7, 4}},
        {2.0, {2, 1}},       {1.0, {1, 1}},         {2.0 / 3.0, {2, 3}},   {8.0 / 9.0, {8, 9}},
    };
    for (const auto& k : kKnown)
        if (IsNearlyEqual(r, k.ratio)) {
            *pair = k.pair;
            return;
        }
    TracePrintf("%s(%ld) SetAspectRatio: WARNING - aspect ratio (%g) not recognised\n", "Video1", 0L + __LINE__, r);
    *pair = AspectPair{static_cast<int32_t>(std::lround(r * 1000.0)), 1000};
}

bool IsAspectOfSize(double ratio, SIZE size)
{
    if (size.cy <= 0 || ratio <= 0)
        return false;
    // Compares in pixels, not in ratios: ratio times height is the width that the ratio would call
    // for.
    return std::fabs(ratio * size.cy - size.cx) <= 1.0;
}

bool IsSupportedFrameSubtype(const GUID& subtype) { return FindLayout(subtype) != nullptr; }

bool GetSubtypeLayout(const GUID& subtype, WORD* bitCount, DWORD* compression)
{
    const SubtypeLayout* l = FindLayout(subtype);
    if (!l)
        return false;
    if (bitCount)
        *bitCount = l->bitCount;
    if (compression)
        *compression = l->compression;
    return true;
}

GUID SubtypeFromBitmapInfo(const BITMAPINFOHEADER* header)
{
    if (!header)
        return GUID_NULL;
    for (const SubtypeLayout& l : kLayouts) {
        // 32-bit headers usually arrive as BI_RGB or BI_BITFIELDS, neither of which equals the
        // table's FOURCC_RGBA, so both are accepted here as well.
        const bool rgb32 = l.subtype == &MEDIASUBTYPE_RGB32 && header->biBitCount == 32 &&
                           (header->biCompression == BI_RGB || header->biCompression == BI_BITFIELDS);
        if (rgb32 || (header->biBitCount == l.bitCount && header->biCompression == l.compression))
            return *l.subtype;
    }
    return GUID_NULL;
}

HRESULT InitBitmapHeaderForSubtype(BITMAPINFOHEADER* header, const GUID& subtype, SIZE size, int32_t width)
{
    if (!header)
        return E_POINTER;
    const SubtypeLayout* l = FindLayout(subtype);
    if (!l) {
        std::memset(header, 0, sizeof *header);
        return E_INVALIDARG;
    }
    InitDibHeader(header, width ? width : size.cx, size.cy, l->bitCount);
    // Set before the image size is computed, so that DibImageBytes gets the header with its final
    // compression.
    header->biCompression = l->compression;
    header->biSizeImage = static_cast<DWORD>(DibImageBytes(header));
    return S_OK;
}

bool IsSameFrameFormat(const VideoFrameInfo& a, const VideoFrameInfo& b)
{
    // The visible width does not count by itself: 720 columns in a 736-wide buffer match a plain
    // 736-wide frame. Ratio, rectangle and flags are ignored.
    return a.subtype == b.subtype && a.height == b.height && a.BufferWidthOrWidth() == b.BufferWidthOrWidth();
}
