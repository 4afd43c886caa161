/*
 * Fades a bitmap to half brightness through a 24-bit copy of its bits, and draws thick lines with
 * a pen made for each call. The bitmap changes in place, so whatever shows it next shows it dark.
 */
#include "views/DragDrawing.h"

#include "pictures/MixLoops.h"

#include <vector>

namespace {

} // namespace

bool DarkenBitmap(HBITMAP bitmap)
{
    BITMAP shape{};
    if (!bitmap || !::GetObject(bitmap, sizeof shape, &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return false;
    // Read and written back as 24-bit rows, whatever the bitmap holds.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Each row is rounded up to a multiple of 4 bytes: a width of 5 gives (15 + 3) & ~3 = 16.
    const int stride = (shape.bmWidth * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * static_cast<size_t>(shape.bmHeight));
    HDC screen = ::CreateCompatibleDC(nullptr);
    bool done = ::GetDIBits(screen, bitmap, 0, UINT(shape.bmHeight), bits.data(), &info, DIB_RGB_COLORS) ==
                shape.bmHeight;
    if (done) {
        VectorFade(bits.data(), static_cast<int32_t>(bits.size()), kHalfBrightness, true);
        done = ::SetDIBits(screen, bitmap, 0, UINT(shape.bmHeight), bits.data(), &info, DIB_RGB_COLORS) ==
               shape.bmHeight;
    }
    ::DeleteDC(screen);
    return done;
}

bool DarkenDC(HDC dc) { return dc && DarkenBitmap(static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP))); }

void DrawThickLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width)
{
    if (!dc)
        return;
    HPEN pen = ::CreatePen(PS_SOLID, width, colour);
    // The old pen is kept to be selected back, since GDI does not delete a pen that is still
    // selected into a DC.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}
