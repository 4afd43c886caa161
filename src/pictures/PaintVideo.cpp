/*
 * Paints 24- and 32-bit pixels with StretchDIBits. The frame variant unpacks a frame's header,
 * bits and rectangle and passes them on, so it shares the same checks and lock.
 */
#include "pictures/PaintVideo.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"

#include <mutex>

namespace {
std::mutex& PaintLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

bool PaintVideo(HDC dc, const RECT& destination, const BITMAPINFOHEADER* header, const BYTE* bits, const RECT* source)
{
    if (!dc || !header || !bits || (header->biBitCount != 24 && header->biBitCount != 32))
        return false;
    const RECT s = source ? *source : RECT{0, 0, header->biWidth, DibHeight(header)};
    BITMAPINFO info{};
    info.bmiHeader = *header;
    info.bmiHeader.biCompression = BI_RGB;
    std::lock_guard<std::mutex> hold(PaintLock());
    // The mode stays set on the caller's context after the paint.
    SetStretchBltMode(dc, HALFTONE);
    // StretchDIBits counts source rows from the bottom of a bottom-up picture.
    const LONG sourceY = header->biHeight > 0 ? DibHeight(header) - s.bottom : s.top;
    // In a 100-row bottom-up picture, source rows 10 to 30 start at 100 - 30 = 70. A result of 0
    // counts as failure.
    return StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                         destination.bottom - destination.top, s.left, sourceY, s.right - s.left, s.bottom - s.top,
                         bits, &info, DIB_RGB_COLORS, SRCCOPY) > 0;
}

bool DrawFrameToDC(HDC dc, const RECT& destination, IZQVideoFrame* frame)
{
    if (!frame)
        return false;
    const RECT rect = frame->GetRect();
    return PaintVideo(dc, destination, frame->GetFormat(), frame->GetBits(), &rect);
}
