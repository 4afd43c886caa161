// Video objects whose decoder is a stand-in: each object's picture is made
// once in memory and copied into the reader's frame as a decoder would
// deliver it, so a benchmark measures the engine and not a codec.
#pragma once

#include "listeners/VideoServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

inline std::map<const PlayListEntry*, std::vector<BYTE>>& StandInSources()
{
    static std::map<const PlayListEntry*, std::vector<BYTE>> sources;
    return sources;
}

inline IZQVideoFrame* ReadStandInFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t,
                                       PlayListEntry* object, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    const std::vector<BYTE>& source = StandInSources()[object];
    std::memcpy(frame->GetBits(), source.data(), std::min<size_t>(source.size(), DibImageBytes(frame->GetFormat())));
    frame->SetFlags(VFI_READER_FRAME);
    return frame;
}

// Bottom-up 24-bit rows of a checker board of two grey levels.
inline std::vector<BYTE> CheckerPixels(int w, int h, int square, BYTE a, BYTE b)
{
    const int row = DibRowBytes(w, 24);
    std::vector<BYTE> bytes(static_cast<size_t>(row) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            bytes[static_cast<size_t>(y) * row + x] = ((x / 3 / square + y / square) & 1) ? a : b;
    return bytes;
}
