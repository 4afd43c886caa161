// Fitting a skin picture to a new size without distorting its edges: the
// border bands keep their pixels, only the middle bands are stretched,
// first along the rows, then along the columns.
#pragma once

#include "platform/gdi/GdiTypes.h"

// Each operation replaces *picture (a packed DIB from AllocDib) by the
// resized one, which it also returns; null and nothing changed when enable
// is 0, *picture is null, the bands do not fit the picture or the new size,
// or the new picture cannot be made.
BITMAPINFOHEADER* ResizeBitmapBandsVertical(int enable, BITMAPINFOHEADER** picture, int top, int bottom, int newHeight);
BITMAPINFOHEADER* ResizeBitmapBandsHorizontal(int enable, BITMAPINFOHEADER** picture, int left, int right,
                                              int newWidth);
BITMAPINFOHEADER* ResizeBitmapNineSlice(int enable, BITMAPINFOHEADER** picture, int left, int top, int right,
                                        int bottom, int newWidth, int newHeight);
