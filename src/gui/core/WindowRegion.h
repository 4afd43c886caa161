// Window regions that follow a skin bitmap: pixels near a key colour (per
// channel tolerance) are cut out. With a frame only the four border strips
// are scanned and the inner rectangle is always part of the region.
#pragma once

#include "gui/core/DIB.h"

class CRgn;

// Borders are left, top, right, bottom widths (all 0: no frame).
bool CreateWindowRegionFromDib(CRgn* region, const RECT* rect, const RECT* borders, const CZQ_DIBBase* bitmap,
                               const tagsZQGUIGenericOptions* params, COLORREF key, COLORREF tolerance);
bool AddOpaqueRunsFromDC(CRgn* region, HDC dc, const RECT* rect, COLORREF key, COLORREF tolerance, bool byRows);
bool AddOpaqueRunsFromDib(CRgn* region, const CZQ_DIBBase* bitmap, const RECT* rect, COLORREF key, COLORREF tolerance,
                          bool byRows);
