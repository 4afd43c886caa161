// Rectangles of doubles (left, top, right, bottom; right and bottom
// exclusive) placing pictures with sub-pixel precision, their conversion to
// whole pixels, and a buffer clear.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstddef>

// Sets every byte to 0; returns 0.
int ZeroBuffer(void* buffer, size_t size);

// Whole pixels of x, y, x + width, y + height. Selector 1.0 gives the
// smallest rectangle covering the exact one, 0.0 the largest inside it,
// anything else the nearest pixels. Nothing without out.
void SetupTransformRect(double x, double y, double width, double height, RECT* out, double selector);

// 1, or 0 (nothing copied) when either is null.
int CopyTransformRecord(DoubleRect* target, const DoubleRect* source);
// Null, or not (right > left and bottom > top).
bool IsDoubleRectEmpty(const DoubleRect* rect);
// 1, or 0 without rectangle.
int OffsetDoubleRect(DoubleRect* rect, double dx, double dy);
void InflateDoubleRect(DoubleRect* rect, double dLeft, double dTop, double dRight, double dBottom);
// A top-down rectangle with exclusive edges as inclusive bounds counted from
// the bottom row of a bitmap: out.top >= out.bottom. Without a positive
// bitmap size the height is taken as in.top + 1.
void FlipRectForBottomUp(DoubleRect* out, int width, int height, const DoubleRect* in);
