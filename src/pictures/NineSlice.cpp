/*
 * Resizes a packed DIB by treating each axis as two fixed end bands and a stretched middle. One
 * helper does this for a single axis; the nine-slice call runs it on the rows and then on the
 * columns, the second pass reading the picture the first one left in *picture. A pass that
 * succeeds frees the old DIB, so a caller must take the new pointer and drop copies of the old
 * one.
 */
#include "pictures/NineSlice.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/Rect.h"

namespace {

// Along one axis: the bands [0, low) and [extent - high, extent) are copied,
// the middle is stretched to newExtent - low - high. `vertical` picks rows.
BITMAPINFOHEADER* ResizeBands(int enable, BITMAPINFOHEADER** picture, int low, int high, int newExtent, bool vertical)
{
    if (!enable || !picture || !*picture)
        return nullptr;
    BITMAPINFOHEADER* source = *picture;
    const int w = source->biWidth, h = DibHeight(source);
    const int extent = vertical ? h : w;
    if (low < 0 || high < 0 || low + high > extent || low + high > newExtent)
        return nullptr;
    const int newW = vertical ? w : newExtent, newH = vertical ? newExtent : h;
    BITMAPINFOHEADER* target = AllocDib(newW, newH, source->biBitCount);
    if (!target)
        return nullptr;
    const BYTE* from = DibBits(source);
    BYTE* to = DibBits(target);
    // A band as a rectangle: [a, b) along the axis, the whole other axis.
    const auto band = [vertical](int a, int b, int across) {
        return vertical ? RECT{0, a, across, b} : RECT{a, 0, b, across};
    };
    const int across = vertical ? w : h;
    RECT lowFrom = band(0, low, across), lowTo = lowFrom;
    RECT highFrom = band(extent - high, extent, across), highTo = band(newExtent - high, newExtent, across);
    // With extent 100, low 10, high 20 and newExtent 200, source [10, 80) stretches to [10, 180),
    // while the high band moves from [80, 100) to [180, 200).
    RECT middleFrom = band(low, extent - high, across), middleTo = band(low, newExtent - high, across);
    if (low > 0)
        CopyBitmap(target, to, &lowTo, source, from, &lowFrom);
    if (high > 0)
        CopyBitmap(target, to, &highTo, source, from, &highFrom);
    // Either middle is empty when low + high equals its extent, and then there is nothing to
    // stretch.
    if (!IsRectEmpty(&middleFrom) && !IsRectEmpty(&middleTo))
        StretchCopyBitmap(target, to, &middleTo, source, from, &middleFrom);
    // The copies above read through `from`, which points into source, so it is freed only now.
    FreeDib(source);
    *picture = target;
    return target;
}

} // namespace

BITMAPINFOHEADER* ResizeBitmapBandsVertical(int enable, BITMAPINFOHEADER** picture, int top, int bottom, int newHeight)
{
    return ResizeBands(enable, picture, top, bottom, newHeight, true);
}

BITMAPINFOHEADER* ResizeBitmapBandsHorizontal(int enable, BITMAPINFOHEADER** picture, int left, int right, int newWidth)
{
    return ResizeBands(enable, picture, left, right, newWidth, false);
}

BITMAPINFOHEADER* ResizeBitmapNineSlice(int enable, BITMAPINFOHEADER** picture, int left, int top, int right,
                                        int bottom, int newWidth, int newHeight)
{
    if (!picture || !*picture || !ResizeBitmapBandsVertical(enable, picture, top, bottom, newHeight))
        return nullptr;
    return ResizeBitmapBandsHorizontal(enable, picture, left, right, newWidth);
}
