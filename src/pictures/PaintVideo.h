// Drawing pictures and frames onto device contexts: the output's drawing
// hook. DrawDib handles of the original are plain drawing here (the
// drawing layer scales with its stretch mode); one paint lock serialises
// every video paint.
#pragma once

#include "pictures/VideoFrame.h"

// Draws the source rectangle of a 24- or 32-bit picture (image coordinates,
// null: all of it) into the destination rectangle; false when nothing could
// be drawn.
bool PaintVideo(HDC dc, const RECT& destination, const BITMAPINFOHEADER* header, const BYTE* bits, const RECT* source);
// Draws a frame's picture (its rectangle) into a rectangle of the context.
bool DrawFrameToDC(HDC dc, const RECT& destination, IZQVideoFrame* frame);
