// The video below the titles and decorations: every frame one blue-grey.
#pragma once

#include "listeners/VideoServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"

// Stands in for decoded video with a plain filled frame; a COLORREF is laid out as 0x00BBGGRR, so
// 0x806040 is blue 128, green 96, red 64.
constexpr COLORREF kVideoBelowTitles = 0x806040;

// The caller gets the frame's reference and must release it.
inline IZQVideoFrame* BackgroundFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t,
                                      PlayListEntry*, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), kVideoBelowTitles, nullptr);
    return frame;
}
