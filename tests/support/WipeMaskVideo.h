// An alpha video for transition tests, written by the program's own ZQV
// writer: a mask that wipes from left to right over one second at 25 frames
// a second. Frame n is white left of (n + 0.5) / 25 of the width and black
// right of it.
#pragma once

#include "export/ZqvExport.h"
#include "pictures/DibToolkit.h"

#include <string>
#include <vector>

namespace tev::test {

constexpr int kWipeFrames = 25;

inline std::vector<BYTE> WipeMaskFrame(int n, int width, int height)
{
    const int stride = DibRowBytes(width, 24);
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    InitDibHeader(header, width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* px = DibRowAddress(header, bytes.data() + sizeof *header, y) + size_t(x) * 3;
            px[0] = px[1] = px[2] = x < width * (n + 0.5) / kWipeFrames ? 255 : 0;
        }
    return bytes;
}

// False when the writer refuses a step.
inline bool WriteWipeMaskVideo(const std::string& path, int width, int height)
{
    CJpegVideoExport* writer = new CJpegVideoExport;
    ZqvSettings s = DefaultZqvSettings();
    s.width = width;
    s.height = height;
    s.frameRate = 25.0;
    s.audioMode = 1; // video only
    bool ok = writer->SetStatus(&s, sizeof s, 0) == S_OK &&
              writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0) == S_OK;
    for (int n = 0; ok && n < kWipeFrames; ++n) {
        const std::vector<BYTE> frame = WipeMaskFrame(n, width, height);
        ok = writer->WriteVideoFrame(TIME_FORMAT_MILLISECONDS, n * 40,
                                     reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()), nullptr, 0) == S_OK;
    }
    ok = writer->CloseWriter() == S_OK && ok;
    writer->Release();
    return ok;
}

} // namespace tev::test
