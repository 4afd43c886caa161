// Finishing a rendered title: the colour and alpha pair is cut to the text
// plus the room its decorations need, then outline, drop shadow and 3D look
// are drawn. The bitmaps are packed DIBs: colour 24-bit, alpha 8-bit of the
// same size (0 transparent, 255 opaque).
#pragma once

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

// The room the decorations of a record need around the text.
struct DecorationMargins {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
DecorationMargins GetDecorationMargins(const TitleData& record);

// The edges FindContentRect may move inward; 0 lets all four move.
// td_Flags switches of the decorations.
constexpr uint32_t TD_SHADOW_ON = 0x100;
constexpr uint32_t TD_OUTLINE_ON = 0x200;
constexpr uint32_t TD_3D_ON = 0x400;

constexpr int CONTENT_SIDE_LEFT = 1;
constexpr int CONTENT_SIDE_TOP = 2;
constexpr int CONTENT_SIDE_RIGHT = 4;
constexpr int CONTENT_SIDE_BOTTOM = 8;
// The smallest rectangle holding every pixel that differs from the
// background (right and bottom exclusive); (0, 0, 1, 1) for a picture of
// background only, all zeros for one that is not 24-bit RGB.
RECT FindContentRect(const BITMAPINFOHEADER* colour, COLORREF background, int sides);

// A new pair of the rectangle's size holding that part of the old one;
// where it reaches beyond the old pair, background and 0. False for an
// empty rectangle, the whole picture, or no memory; the alpha is optional.
bool CropDibPair(BITMAPINFOHEADER** newColour, BITMAPINFOHEADER** newAlpha, const BITMAPINFOHEADER* colour,
                 const BITMAPINFOHEADER* alpha, const RECT& rect, COLORREF background);
// The pair cut to the text plus margins, cut equally on the left and the
// right; false when nothing was cut (the caller keeps the old pair).
bool CropTitleBitmaps(const PlayListEntry* object, BITMAPINFOHEADER** newColour, BITMAPINFOHEADER** newAlpha,
                      const BITMAPINFOHEADER* colour, const BITMAPINFOHEADER* alpha, COLORREF background);

// One pass of the outline: every covered pixel of the source opaque, the
// others the largest neighbour, or on the last pass the average of the
// covered neighbours; the border stays 0.
void GrowAlphaOutline(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const BITMAPINFOHEADER* source,
                      const BYTE* sourceBits, bool last);

// Draws the object's outline, shadow and 3D look. The decorated pair is
// drawn into new bitmaps that replace *colour and *alpha (the old ones are
// freed) only when every step succeeded; true then.
bool ApplyTitleDecorations(const PlayListEntry* object, BITMAPINFOHEADER** colour, BITMAPINFOHEADER** alpha);

// The first (blue) byte of every 24-bit pixel into an 8-bit plane of its
// size, each byte inverted when asked.
void CopyFirstChannelToAlpha(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const BITMAPINFOHEADER* source,
                             const BYTE* sourceBits, bool inverted);
// Inverts every byte of the pixels inside the rectangle (24 and 8 bits).
void InvertDibRect(const BITMAPINFOHEADER* header, BYTE* bits, const RECT& rect);
