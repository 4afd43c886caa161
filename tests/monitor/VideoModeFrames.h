// Frames for the video mode tests, from the default allocator: RGB24
// filled by a function of column and row (row 0 at the top).
#pragma once

#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "video/VideoAllocator.h"

#include <functional>

inline IZQVideoFrame* MakeRgbFrame(int width, int height, double aspect,
                                   const std::function<COLORREF(int x, int row)>& colour)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, aspect, 0);
    IZQVideoFrame* frame = nullptr;
    allocator->AllocVideoFrame(&frame, &info, 0, __FILE__, __LINE__);
    allocator->Release();
    if (!frame)
        return nullptr;
    const int stride = (3 * width + 3) & ~3;
    BYTE* bits = frame->GetBits();
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            BYTE* p = bits + size_t(stride) * (height - 1 - row) + 3 * x;
            const COLORREF c = colour(x, row);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return frame;
}

inline ULONG ReferencesOf(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}
