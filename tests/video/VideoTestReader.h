// A reader of made-up video for the engine tests: each object shows a solid
// colour or a checker board, optionally with a constant alpha plane, and
// every fetch is counted. It stands in for media import's frame access.
#pragma once

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "pictures/DibToolkit.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <functional>
#include <map>
#include <vector>

// Pattern colours, 0x00BBGGRR.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

struct TestPattern {
    COLORREF color = 0;                            // 0x00BBGGRR
    COLORREF second = 0;                           // the checker's other colour
    int checker = 0;                               // square size; 0: solid
    int alpha = -1;                                // 0..255: an alpha plane of this value
    std::function<COLORREF(int x, int y)> pixel{}; // overrides the colours when set
    bool keepsFrames = false;                      // holds a reference to each frame, as a decoder its references
    int fetches = 0;
};

class VideoTestReader {
public:
    VideoTestReader()
    {
        s_current = this;
        GetVideoServices().GetVideoFrameFromPhysicalPI = &Read;
    }
    ~VideoTestReader()
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        s_current = nullptr;
        for (IZQVideoFrame* f : kept)
            f->Release();
    }
    TestPattern& operator[](const PlayListEntry* object) { return patterns[object]; }
    std::function<void()> onRead; // runs inside every fetch

private:
    static IZQVideoFrame* Read(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t,
                               PlayListEntry* object, IZQVideoAllocator* allocator)
    {
        VideoTestReader* self = s_current;
        auto found = self->patterns.find(object);
        if (found == self->patterns.end() || !wanted || !wanted->IsValid())
            return nullptr;
        TestPattern& p = found->second;
        ++p.fetches;
        if (self->onRead)
            self->onRead();
        IZQVideoFrame* frame = nullptr;
        const DWORD flags = VFA_REUSABLE | (p.alpha >= 0 ? VFA_ALPHA : 0);
        if (FAILED(allocator->AllocVideoFrame(&frame, wanted, flags, __FILE__, __LINE__)))
            return nullptr;
        BITMAPINFOHEADER* h = frame->GetFormat();
        for (int y = 0; y < DibHeight(h); ++y) {
            BYTE* row = DibRowAddress(h, frame->GetBits(), y);
            for (int x = 0; x < h->biWidth; ++x) {
                COLORREF c = p.pixel                                                ? p.pixel(x, y)
                             : (p.checker && ((x / p.checker + y / p.checker) & 1)) ? p.second
                                                                                    : p.color;
                row[3 * x] = static_cast<BYTE>(c >> 16), row[3 * x + 1] = static_cast<BYTE>(c >> 8),
                        row[3 * x + 2] = static_cast<BYTE>(c);
            }
        }
        if (p.alpha >= 0)
            FillDibBytes(frame->GetAlphaFormat(), frame->GetAlphaBits(), static_cast<BYTE>(p.alpha), nullptr);
        // Readers hand out their frames read-only.
        frame->SetFlags(VFI_READER_FRAME);
        if (p.keepsFrames) {
            frame->AddRef();
            self->kept.push_back(frame);
        }
        return frame;
    }

public:
    std::vector<IZQVideoFrame*> kept; // the frames of patterns that keep theirs

private:
    std::map<const PlayListEntry*, TestPattern> patterns;
    static inline VideoTestReader* s_current = nullptr;
};

// Pixel (x, y) of a 24-bit frame (y from the top) as blue, green, red.
struct Bgr {
    int b, g, r;
    bool operator==(const Bgr&) const = default;
};
inline Bgr PixelAt(IZQVideoFrame* frame, int x, int y)
{
    const BYTE* p = DibRowAddress(frame->GetFormat(), frame->GetBits(), y) + 3 * x;
    return Bgr{p[0], p[1], p[2]};
}
inline std::ostream& operator<<(std::ostream& out, const Bgr& c)
{
    return out << "(b " << c.b << ", g " << c.g << ", r " << c.r << ")";
}

inline VideoFrameInfo RequestOf(int width, int height)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
    return info;
}
