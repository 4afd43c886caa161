// The packed bitmap toolkit of the picture code: a packed DIB is one block
// holding the 40-byte header, its colour table and the pixel rows (bottom-up
// when the height is positive, each row padded to 4 bytes). Rectangles are
// in image coordinates (y from the top, right and bottom exclusive).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

constexpr DWORD FOURCC_YUY2 = 0x32595559; // 'Y','U','Y','2'
constexpr DWORD FOURCC_RGBA = 0x41424752; // 'R','G','B','A'
constexpr DWORD FOURCC_YV12 = 0x32315659;

// Memory accounting category of packed DIBs made for the picture code.
constexpr int DIB_MEMORY_CATEGORY = 12;

inline int32_t DibRowBytes(int32_t width, int32_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }
inline int32_t DibRowBytes(const BITMAPINFOHEADER* h) { return DibRowBytes(h->biWidth, h->biBitCount); }
inline int32_t DibHeight(const BITMAPINFOHEADER* h) { return h->biHeight < 0 ? -h->biHeight : h->biHeight; }
// Pixel bytes of a header (planar YV12 included).
int32_t DibImageBytes(const BITMAPINFOHEADER* header);
// Colour-table entries of a header: biClrUsed, else 1 << bits up to 8 bits.
int32_t DibColorCount(const BITMAPINFOHEADER* header);

// Fills a 40-byte header (one plane, RGB, image size computed).
void InitDibHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bitCount);
// False for a width below 1 or a height of 0.
bool FillBitmapInfoHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bitCount, DWORD compression,
                          DWORD imageSize, LONG xResolution, LONG yResolution, DWORD colorsUsed, DWORD colorsImportant);

// A packed DIB from the accounted heap (8-bit pictures get a grey table);
// null without memory or for a bad size. Free it with FreeDib.
BITMAPINFOHEADER* AllocDib(int32_t width, int32_t height, int32_t bitCount, int category = DIB_MEMORY_CATEGORY);
// A packed DIB of a header that is already filled (the compression code kept).
BITMAPINFOHEADER* AllocDibFromHeader(const BITMAPINFOHEADER& header, int category = DIB_MEMORY_CATEGORY);
void FreeDib(BITMAPINFOHEADER* dib);
// Bytes of a packed DIB (header, colour table and pixels).
LONG PackedDibSize(const BITMAPINFOHEADER* dib);
// Moves a DIB of AllocDib to another accounting category (0..55).
void SetDibMemoryCategory(BITMAPINFOHEADER* dib, int category);
// The pixels of a packed DIB (behind header and colour table).
BYTE* DibBits(const BITMAPINFOHEADER* dib);

// Address of image row y (0 = top) for the layouts rows are formed for
// (RGB, bit fields, V422, YUY2, RGBA, YUNV, YUYV); null otherwise or outside.
BYTE* DibRowAddress(const BITMAPINFOHEADER* header, BYTE* bits, int32_t y);
inline const BYTE* DibRowAddress(const BITMAPINFOHEADER* header, const BYTE* bits, int32_t y)
{
    return DibRowAddress(header, const_cast<BYTE*>(bits), y);
}

// Clips the source rectangle to the source bitmap, places one of its size
// at the destination's left/top, clips that to the destination and moves the
// source along. False when either becomes empty.
bool ClipBlitRects(const BITMAPINFOHEADER* destination, RECT* destinationRect, const BITMAPINFOHEADER* source,
                   RECT* sourceRect);

// Copies a rectangle between bitmaps of one depth (whole bytes per pixel);
// the destination rectangle gives the position. False when a bitmap is
// missing, the depths differ or nothing is left after clipping.
bool CopyBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect);
bool CopyBitmapRect24(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                      const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect);
bool CopyAlphaRect8(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                    const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect);
// Nearest-pixel resize of a source rectangle into a destination rectangle
// (both clipped to their bitmaps); same depth only.
bool StretchCopyBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                       const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect);

// A 24-bit copy (AllocDib, same size) of a picture of another depth: 8-bit
// as grey, 16-bit as 5-5-5, 32-bit RGB or RGBA without the fourth byte,
// packed 4:2:2 (Y0 U Y1 V, top row first) through BT.601; null for other
// layouts.
BITMAPINFOHEADER* CopyDibAsRgb24(const BITMAPINFOHEADER* source, const BYTE* bits, int category = DIB_MEMORY_CATEGORY);

// Bilinear resize of a 24-bit picture (or 8-bit alpha) rectangle onto a
// sub-pixel destination rectangle; pixels outside it stay. Negative on a
// bad bitmap, 0 when done.
int HQStretchBitmap(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const DoubleRect& destinationRect,
                    const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT& sourceRect);
int HQStretchAlpha(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const DoubleRect& destinationRect,
                   const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT& sourceRect);
// Sets an 8-bit plane to 255 over a sub-pixel rectangle, edge pixels to the
// covered share of 255; the rest of the plane is left alone.
void FillAlphaRectCoverage(const BITMAPINFOHEADER* alpha, BYTE* bits, const DoubleRect& rect);

// Fills (whole bitmap for a null rectangle): black in the layout's own black
// (RGB zero, packed YUV 16/128/128), a colour 0x00BBGGRR on 24 and 32 bits,
// or raw bytes.
void FillDibRectBlack(const BITMAPINFOHEADER* header, BYTE* bits, const RECT* rect);
void FillDibRectColor(const BITMAPINFOHEADER* header, BYTE* bits, COLORREF color, const RECT* rect);
void FillDibBytes(const BITMAPINFOHEADER* header, BYTE* bits, BYTE value, const RECT* rect);
// Fills the part of `area` outside `kept` (a rectangle inside it; empty
// for none): the 24-bit picture with `color`, the 8-bit plane with 0.
// Either bitmap may be null.
void FillDibPairAround(const BITMAPINFOHEADER* colour, BYTE* colourBits, COLORREF color, const BITMAPINFOHEADER* alpha,
                       BYTE* alphaBits, const RECT& area, const RECT& kept);

// Mixes a rectangle of one 24-bit bitmap into another: level 0..256 of the
// source over the destination.
bool BlendBitmapRect24(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const RECT* destinationRect,
                       const BITMAPINFOHEADER* source, const BYTE* sourceBits, const RECT* sourceRect, int32_t level);

// An 8-bit alpha plane as a grey 24-bit picture of the same size and back
// (the average of the three bytes, or the green byte alone).
void AlphaToGray24(const BITMAPINFOHEADER* alpha, const BYTE* alphaBits, const BITMAPINFOHEADER* gray, BYTE* grayBits);
void Gray24ToAlpha(const BITMAPINFOHEADER* gray, const BYTE* grayBits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits,
                   bool average);

// Joins a 24-bit picture and its 8-bit alpha plane into a new 32-bit DIB
// (B, G, R, A); null when the sizes differ. MixDibsWithMask splits it again.
BITMAPINFOHEADER* JoinDibAndAlpha(const BITMAPINFOHEADER* picture, const BYTE* pictureBits,
                                  const BITMAPINFOHEADER* alpha, const BYTE* alphaBits);
void MixDibsWithMask(const BITMAPINFOHEADER* source, const BYTE* sourceBits, const BITMAPINFOHEADER* picture,
                     BYTE* pictureBits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits);

// The mirror and symmetry family on a 24-bit picture and its optional 8-bit
// alpha plane of the same size, in place.
enum class MirrorKind {
    Horizontal,     // every row left to right
    UpsideDown,     // rows top to bottom
    UpperOverLower, // the upper half mirrored over the lower half
    LowerOverUpper,
    LeftOverRight, // the left half mirrored over the right half
    RightOverLeft,
    QuadrantTopLeft, // one quadrant mirrored into the other three
    QuadrantTopRight,
    QuadrantBottomLeft,
    QuadrantBottomRight,
};
void MirrorBitmap(const BITMAPINFOHEADER* picture, BYTE* bits, const BITMAPINFOHEADER* alpha, BYTE* alphaBits,
                  MirrorKind kind);
inline void MirrorBitmapHorizontally(const BITMAPINFOHEADER* picture, BYTE* bits, const BITMAPINFOHEADER* alpha,
                                     BYTE* alphaBits)
{
    MirrorBitmap(picture, bits, alpha, alphaBits, MirrorKind::Horizontal);
}

// The 4:3 display aspect for the standard video sizes; false for others.
bool GetStandardResolutionAspect(int32_t width, int32_t height, double* aspect);
// Quarter-turn code 0..3 of the nearest multiple of 90 degrees.
int AngleToRotationBits(double degrees);
