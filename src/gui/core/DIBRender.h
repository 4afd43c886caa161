// Parameter-driven rendering of skin pictures: the nine-grid with edge and
// centre modes (natural size, stretch, tile, spare), an inner part kept at
// natural size, centre fill colour, colour key and per-pixel alpha. Every
// piece is drawn through the current blit operation (DCLayer.h).
#pragma once

#include "gui/core/DIB.h"

// Renders from a DC that holds the picture at (0, 0); alpha: the source has
// premultiplied per-pixel alpha.
bool RenderDibWithParams(HDC targetDC, const RECT* targetRect, HDC sourceDC, const tagsZQGUIGenericOptions* params,
                         bool alpha);
bool RenderNineGrid(HDC targetDC, const RECT* targetRect, HDC sourceDC, const tagsZQGUIGenericOptions* params);
bool DrawRegion(HDC targetDC, const RECT* targetRect, HDC sourceDC, const RECT* sourceRect, const RECT* innerRect,
                int mode, const tagsZQGUIGenericOptions* params);
bool DrawTiled(HDC targetDC, const RECT* targetRect, HDC sourceDC, const RECT* sourceRect, int mode,
               const tagsZQGUIGenericOptions* params);
bool RenderTransparent(HDC targetDC, const RECT* targetRect, HDC sourceDC, const tagsZQGUIGenericOptions* params);
