// Picture files into packed DIBs and back: JPEG (libjpeg-turbo), PNG
// (libpng) and BMP (own reader) come in as bottom-up 24-bit pictures with
// an 8-bit alpha plane when the file has transparency; PNG, BMP and JPEG
// go out.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>

struct DecodedPicture {
    BITMAPINFOHEADER* picture = nullptr; // 24-bit, AllocDib
    BITMAPINFOHEADER* alpha = nullptr;   // 8-bit or null
};

enum class PictureRead { Decoded, NotAPicture, Damaged, NoMemory };

// Decodes the file by its content (not its name); *result owns the DIBs
// (FreeDib) on Decoded and is empty otherwise. With `longerSide` a JPEG
// comes at the smallest of its reduced scales (1/2, 1/4, 1/8) whose longer
// side still reaches that many pixels, which spares most of its decoding;
// other kinds come whole.
[[nodiscard]] PictureRead LoadPictureFile(const std::string& path, DecodedPicture* result, int longerSide = 0);
// True when the file begins like a picture the loader reads.
bool IsPictureFileType(const std::string& path);
// True when it begins like a JPEG file.
bool IsJpegPictureFile(const std::string& path);
// Writes a 24-bit picture (with its alpha plane as transparency when given)
// as PNG; false on failure.
[[nodiscard]] bool WritePngFile(const std::string& path, const BITMAPINFOHEADER* picture, const BYTE* bits,
                                const BITMAPINFOHEADER* alpha = nullptr, const BYTE* alphaBits = nullptr);
// Writes a packed DIB's header and pixels as a Windows bitmap file (the
// 14-byte "BM" file header, the 40-byte info header, any colour table, the
// pixels); false on failure.
[[nodiscard]] bool SaveDibAsBmp(const std::string& path, const BITMAPINFOHEADER* header, const BYTE* bits);
// Writes a 24-bit picture as a baseline JPEG file; quality -1 takes the
// library's default (75).
[[nodiscard]] bool SaveDibAsJpeg(const std::string& path, const BITMAPINFOHEADER* header, const BYTE* bits,
                                 int quality);
