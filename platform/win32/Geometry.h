// Points, sizes and rectangles with their Windows layouts.
#pragma once

#include "platform/win32/Types.h"

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// A rectangle with sub-pixel edges (the video geometry's placements).
struct DoubleRect {
    double left, top, right, bottom;
};
struct POINTS {
    SHORT x;
    SHORT y;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;
