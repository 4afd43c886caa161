// Drawing the skin bitmaps at the mixer window's zoom: whole bitmaps, parts
// of them (a skin keeps the states of a control side by side in one file),
// stretched columns and tiled rows, with key-colour transparency and grey
// rendering; grabbing screen areas into off-screen caches; the fixed-point
// resampler of 24-bit DIBs. Layout coordinates become device coordinates
// through the draw scale of the mixer state, truncated.
#pragma once

#include "mixer/NSMBitmap.h"

#include <cstdint>

// Drawing flags.
constexpr int kDrawUnscaled = 0x1;    // device coordinates, no zoom
constexpr int kDrawTransparent = 0x2; // skip the key colour whatever the kind
constexpr int kDrawGrey = 0x4;        // every pixel as its grey value

// A source rectangle with a right edge of 0 (or none) means the whole bitmap.
void NSMDrawBitmap(NSMBitmap* bitmap, HDC dc, int x, int y, RECT* sourceRect, int flags);
// A rectangle reaching past the bitmap is clamped (the caller's rectangle
// changes); one with a negative left or top draws nothing.
void NSMDrawBitmapPart(NSMBitmap* bitmap, HDC dc, int x, int y, RECT* sourceRect, int flags);
// The source columns [sourceLeft, sourceRight) over the bitmap's height,
// stretched to the layout width layoutRight - layoutLeft.
void NSMDrawBitmapColumns(NSMBitmap* bitmap, HDC dc, int x, int y, int layoutLeft, int layoutRight, int sourceLeft,
                          int sourceRight);
// The bitmap (or its part) repeated from fromX up to toX, unscaled; the last
// tile is cut at toX.
void NSMTileBitmap(NSMBitmap* bitmap, HDC dc, int fromX, int toX, int y, const RECT* sourceRect);
// What the DC shows in the layout rectangle, copied into an off-screen
// bitmap (made when null).
NSMBitmap* NSMGrabBitmap(NSMBitmapList* list, HDC dc, const RECT* layoutRect, NSMBitmap* bitmap);
// The background's part under the layout rectangle with the overlay drawn
// over it, in an off-screen bitmap (made when null); without a background
// the bitmap comes back untouched.
NSMBitmap* NSMComposeBitmap(NSMBitmapList* list, HDC dc, const RECT* layoutRect, NSMBitmap* bitmap,
                            NSMBitmap* background, NSMBitmap* overlay);
// Scales a 24-bit DIB (sourceStride 0: its own row size) into the rectangle
// at destX, destY (top-down) of width x height of another 24-bit DIB. 0 when
// the source is not an uncompressed info-header DIB or the size is empty.
int NSMResampleDIB24(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, const BITMAPINFOHEADER* destHeader,
                     BYTE* destBits, int destX, int destY, int width, int height, int sourceStride);
