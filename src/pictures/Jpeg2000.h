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
