// Sub-pixel moves of a picture whose size does not change: a two-tap
// linear filter across the fractional offset along one axis, so that slow
// pans and scrolling titles glide instead of jumping by whole pixels. The
// horizontal variants take a fractional x and whole y, the vertical ones
// the other way round. The premultiplied variants expect colours already
// multiplied by their alpha; the plain ones take straight colours with an
// alpha plane and write premultiplied colours.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Geometry.h"

// Colours and alpha were written; the plain variants' colours are now premultiplied.
constexpr HRESULT SMOOTH_MOVE_PREMULTIPLIED = 0x41001;
// No sub-pixel part: the caller copies whole pixels instead.
constexpr HRESULT SMOOTH_MOVE_WHOLE_PIXELS = static_cast<HRESULT>(0x80041000u);

// The integer part (cut towards zero) and the 0..256 fraction of a position.
void SplitSubPixel(double value, int32_t* whole, int32_t* fraction);

HRESULT SmoothMoveColorsHoriz(const BITMAPINFOHEADER* dh, BYTE* db, double x, int32_t y, const BITMAPINFOHEADER* sh,
                              const BYTE* sb, const RECT& source);
HRESULT SmoothMoveColorsVert(const BITMAPINFOHEADER* dh, BYTE* db, int32_t x, double y, const BITMAPINFOHEADER* sh,
                             const BYTE* sb, const RECT& source);

HRESULT SmoothMovePremultipliedBitmapHoriz(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab,
                                           double x, int32_t y, const BITMAPINFOHEADER* sh, const BYTE* sb,
                                           const BITMAPINFOHEADER* sah, const BYTE* sab, const RECT& source);
HRESULT SmoothMoveBitmapHoriz(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab, double x,
                              int32_t y, const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* sah,
                              const BYTE* sab, const RECT& source);
HRESULT SmoothMovePremultipliedBitmapVert(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab,
                                          int32_t x, double y, const BITMAPINFOHEADER* sh, const BYTE* sb,
                                          const BITMAPINFOHEADER* sah, const BYTE* sab, const RECT& source);
HRESULT SmoothMoveBitmapVert(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* dah, BYTE* dab, int32_t x,
                             double y, const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* sah,
                             const BYTE* sab, const RECT& source);
