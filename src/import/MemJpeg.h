// The memory JPEG codec: a DIB (24-bit RGB or one of the YUV layouts) to a
// JPEG stream in memory and back, without files. It carries every frame of
// the ZQV container and writes capture snapshots.
//
// Colour formats are a DIB's compression value: 0 is 24-bit RGB (bottom-up,
// rows padded to 4 bytes, blue first); "I420", "IYUV", "Y411" (Y, Cb, Cr)
// and "YV12" (Y, Cr, Cb) are planar 4:2:0 with unpadded planes; "YUY2",
// "YUYV", "YUNV" and "V422" are packed 4:2:2 (Y0 Cb Y1 Cr).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

struct MemJpegDest;
struct MemJpegSource;

// One per user, not thread-safe. Buffers and DIBs are kept and reused; a
// decoded DIB belongs to the codec until the next decode of its kind.
struct MemJpegCodec {
    // Colour format of the last stream decoded: "YV12" for YCbCr sampled
    // 2x2/1x1/1x1, "YUY2" for 2x1/1x1/1x1, else 0; -1 before any.
    int32_t sourceColorFormat = -1;
    BITMAPINFOHEADER* rgbDib = nullptr; // output of RGB decoding (accounted)
    LONG rgbDibCapacity = 0;
    MemJpegDest* dest = nullptr;     // compression, made on first use
    MemJpegSource* source = nullptr; // YUV decoding, made on first use
};

bool CreateJpegCodec(MemJpegCodec** codec);
void InitJpegCodec(MemJpegCodec* codec);
// Frees every buffer and DIB; the codec stays usable.
void ClearJpegCodec(MemJpegCodec* codec);
void DeleteJpegCodec(MemJpegCodec** codec);

// Decodes a stream into a DIB of the colour format, at least minWidth by
// minHeight (the picture in the first rows and columns of memory). 1 with
// *dib set, else 0 and *dib null for a YUV format.
int CopyJpegBuffToDib(MemJpegCodec* codec, const void* data, int size, BITMAPINFOHEADER** dib, DWORD colorFormat,
                      int minWidth, int minHeight);
// The picture size a stream declares, from its header alone; false when the
// header cannot be read.
bool GetJpegBuffSize(MemJpegCodec* codec, const void* data, int size, int* width, int* height);
// 24-bit RGB at scale 1, 2, 4 or 8.
int CopyJpegBuffToDib_IJL(MemJpegCodec* codec, const void* data, int size, int scale, BITMAPINFOHEADER** dib,
                          DWORD colorFormat, int minWidth, int minHeight);
// A planar or packed YUV layout; the picture is always decoded at full size.
int CopyJpegBuffToDib_IJG(MemJpegCodec* codec, const void* data, int size, int scale, BITMAPINFOHEADER** dib,
                          DWORD colorFormat, int minWidth, int minHeight);

// Compresses. On entry *size is the reserve: bytes the caller wants free in
// front of the stream (a chunk header, or an earlier field that must
// survive). On success *out is the start of the reserve and *size the
// reserve plus the stream's length; the buffer belongs to the codec.
int CopyDibToJpegBuff(MemJpegCodec* codec, void** out, int* size, const BITMAPINFOHEADER* dib, const void* bits,
                      int quality);
int CopyDibToJpegBuff_IJG(MemJpegCodec* codec, void** out, int* size, const BITMAPINFOHEADER* dib, const void* bits,
                          int quality);

// True for the packed 4:2:2 layouts ("YUY2", "YUYV", "YUNV", "V422").
bool IsPackedYuvFormat(DWORD format);

// A packed DIB (bits behind its 40-byte header) as a JPEG file.
int WriteDibToJpegFile(const BITMAPINFOHEADER* dib, void* reserved, const char* path, int quality);
