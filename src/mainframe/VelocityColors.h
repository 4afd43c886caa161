// The colour table of the velocity map: 128 colours from the skin picture
// velo_vip_map.bmp, or a computed blue-to-red ramp.
#pragma once

#include "platform/gdi/GdiTypes.h"

class CDIB;

constexpr int kVelocityColorCount = 129;

// The picture's first 128 stored pixels when it is 24-bit and at least 128
// pixels wide; else, and for the last entry, the ramp.
void BuildVelocityColorTable(const CDIB* map, COLORREF (&table)[kVelocityColorCount]);
