// Deinterlacing of video samples by one of the media library's filters
// (yadif, bwdif, w3fdif), one frame out per frame in. The temporal
// filters need the next frame, so each picture comes out one sample late:
// the first sample gives none.
#pragma once

#include "platform/dshow/MediaTypes.h"

#include <memory>
#include <vector>

class CDeinterlacer {
public:
    CDeinterlacer();
    ~CDeinterlacer();
    CDeinterlacer(const CDeinterlacer&) = delete;
    CDeinterlacer& operator=(const CDeinterlacer&) = delete;

    // Whether the media library has the filter of that name.
    static bool IsFilterAvailable(const char* filter);
    // For samples of YUY2, UYVY or YV12 of that size; false for anything
    // else or a filter the library lacks.
    bool Open(const char* filter, const GUID& subtype, int width, int height, bool topFieldFirst);
    void Close();
    bool IsOpen() const;
    // One sample in; S_OK with the deinterlaced picture in `out` (same
    // subtype and size), S_FALSE while the filter holds it back.
    HRESULT Process(const BYTE* data, LONG size, std::vector<BYTE>& out);

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};
