// JPEG-2000 pictures (JP2 files and bare code streams) through libopenjp2,
// decoded into the loaders' bottom-up 24-bit pictures with an 8-bit alpha
// plane when the file has one.
#pragma once

#include "pictures/PictureFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The picture's place on the code stream's reference grid: the grid runs
// from (0, 0) to (right, bottom); the picture covers left..right x
// top..bottom of it.
struct Jpeg2000Info {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t components = 0;
    bool alpha = false;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The layout of the code stream (96 bytes as stored for the title editor).
#pragma pack(push, 1)
struct Jpeg2000Layout {
    uint32_t size = 96;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // the picture on the reference grid
    int32_t components = 0;
    int32_t colourSpace = 0; // 1 sRGB, 2 grey, 3 sYCC, 4 e-YCC, 5 CMYK; 0 unknown
    int32_t tileWidth = 0, tileHeight = 0, tilesAcross = 0, tilesDown = 0;
    int32_t resolutionLevels = 0, qualityLayers = 0, progressionOrder = 0;
    BYTE precision[4] = {};
    BYTE signedMask = 0; // bit n: component n is signed
    BYTE alpha = 0;
    BYTE jp2File = 0; // a JP2 file, not a bare code stream
    BYTE reserved0 = 0;
    BYTE dx[4] = {}, dy[4] = {}; // sub-sampling of each component
    BYTE reserved[24] = {};
};
// Capture and display resolutions in grid points per metre (40 bytes).
struct Jpeg2000Resolution {
    uint32_t size = 40;
    uint32_t flags = 0; // 0x1 capture, 0x2 display resolution given
    double captureX = 0, captureY = 0, displayX = 0, displayY = 0;
};
#pragma pack(pop)
static_assert(sizeof(Jpeg2000Layout) == 96 && sizeof(Jpeg2000Resolution) == 40);

// What a file tells of itself besides its picture.
struct Jpeg2000Details {
    Jpeg2000Layout layout;
    // The XML boxes of a JP2 file and the comment markers of the code
    // stream, one per line.
    std::string text;
    Jpeg2000Resolution resolution;
};

// True when the bytes begin like a JP2 file or a JPEG-2000 code stream.
bool IsJpeg2000Data(const BYTE* data, size_t size);

[[nodiscard]] PictureRead ReadJpeg2000Info(const BYTE* data, size_t size, Jpeg2000Info* info);
// Decodes the whole picture; *result owns the DIBs on Decoded, is empty
// otherwise.
[[nodiscard]] PictureRead DecodeJpeg2000(const BYTE* data, size_t size, DecodedPicture* result);

// The same for a file, read whole; a missing or empty file, or one larger
// than any picture we decode, is not a picture.
[[nodiscard]] PictureRead ReadJpeg2000FileInfo(const std::string& path, Jpeg2000Info* info);
[[nodiscard]] PictureRead LoadJpeg2000File(const std::string& path, DecodedPicture* result);

[[nodiscard]] PictureRead ReadJpeg2000Details(const BYTE* data, size_t size, Jpeg2000Details* details);
[[nodiscard]] PictureRead ReadJpeg2000FileDetails(const std::string& path, Jpeg2000Details* details);
