// The timing stamp of an exported frame: frame number, the frame's time at
// 25 frames a second, the time it took and a value, in black on white
// across the top of the picture.
#pragma once

#include "platform/gdi/GdiTypes.h"

// Nothing without a current project; false when nothing was drawn.
bool StampFrameTiming(const BITMAPINFOHEADER* frame, BYTE* bits, long frameNumber, double elapsedMs, double value);
