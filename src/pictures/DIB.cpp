/*
 * Keeps one packed bitmap block in m_dib and draws it onto a device context. CreateFromRect and
 * CreateFromPackedDib replace the block, and Free or the destructor gives it back, so a successful
 * create must come before anything can be drawn. Draw, DrawAt, DrawDibStretch and DrawDisabled end
 * in StretchDraw, which counts source rows from the bottom; DrawTransparent sets 24-bit pixels one
 * by one.
 */
#include "pictures/DIB.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

CDIB::~CDIB() { Free(); }

void CDIB::Free()
{
    FreeDib(m_dib);
    m_dib = nullptr;
}

int CDIB::GetHeight() const { return m_dib ? DibHeight(m_dib) : 0; }

int CDIB::GetStride() const { return m_dib ? DibRowBytes(m_dib) : 0; }

int CDIB::GetHeaderBlockSize() const
{
    if (!m_dib)
        return 0;
    // An 8-bit picture without biClrUsed gives 40 + 256 * 4 = 1064 bytes, a plain 24-bit one just
    // its 40.
    return static_cast<int>(m_dib->biSize) + DibColorCount(m_dib) * 4;
}

BYTE* CDIB::GetBits() const { return m_dib ? reinterpret_cast<BYTE*>(m_dib) + GetHeaderBlockSize() : nullptr; }

BOOL CDIB::CreateFromRect(const RECT& rect, int bitCount, DWORD)
{
    // The old block goes first, so a failed allocation leaves the bitmap empty.
    Free();
    m_dib = AllocDib(rect.right - rect.left, rect.bottom - rect.top, bitCount);
    return m_dib != nullptr;
}

BOOL CDIB::CreateFromPackedDib(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    // Bit-field masks are not kept: only plain RGB and palette pictures.
    if (!header || !bits || header->biCompression != BI_RGB || header->biSize < sizeof(BITMAPINFOHEADER))
        return FALSE;
    BITMAPINFOHEADER* copy = AllocDibFromHeader(*header);
    if (!copy)
        return FALSE;
    // Freed only once the new block exists, so a failure keeps the old picture. `header` and
    // `bits` must not point into this object's own block, as they are read after this call.
    Free();
    m_dib = copy;
    const int tableBytes = GetHeaderBlockSize() - static_cast<int>(m_dib->biSize);
    // The copy's header is 40 bytes long while the source's may be longer, so each table is found
    // behind its own biSize.
    std::memcpy(reinterpret_cast<BYTE*>(m_dib) + m_dib->biSize, reinterpret_cast<const BYTE*>(header) + header->biSize,
                static_cast<size_t>(tableBytes));
    // One block copy is enough, because the copied biHeight keeps its sign and with it the row
    // order.
    std::memcpy(GetBits(), bits, static_cast<size_t>(GetStride()) * GetHeight());
    return TRUE;
}

void CDIB::StretchDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight) const
{
    if (m_dib)
        StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, GetBits(), GetInfo(),
                      DIB_RGB_COLORS, SRCCOPY);
}

// Turns the top-based sourceY into StretchDraw's bottom-based one: in a picture 100 high, 20 rows
// from row 10 start at 100 - 10 - 20 = 70.
void CDIB::Draw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BOOL whole) const
{
    if (whole)
        StretchDraw(dc, x, y, width, height, 0, 0, GetWidth(), GetHeight());
    else
        StretchDraw(dc, x, y, width, height, sourceX, GetHeight() - sourceY - height, width, height);
}

void CDIB::DrawAt(HDC dc, int x, int y) const
{
    StretchDraw(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}

void CDIB::DrawDibStretch(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                          int sourceHeight) const
{
    if (!m_dib || width <= 0 || height <= 0)
        return;
    // Equal sizes need no resampling, and HQStretchBitmap takes just 24-bit pictures, so both
    // cases go straight to StretchDraw.
    if ((sourceWidth == width && sourceHeight == height) || GetBitCount() != 24) {
        StretchDraw(dc, x, y, width, height, sourceX, GetHeight() - sourceY - sourceHeight, sourceWidth, sourceHeight);
        return;
    }
    CDIB resampled;
    if (!resampled.CreateFromRect(RECT{0, 0, width, height}, 24, 0))
        return;
    const RECT source{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
    if (HQStretchBitmap(resampled.m_dib, resampled.GetBits(), DoubleRect{0, 0, double(width), double(height)}, m_dib,
                        GetBits(), source) < 0)
        return;
    resampled.DrawAt(dc, x, y);
}

void CDIB::DrawTransparent(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height, COLORREF key) const
{
    if (!m_dib)
        return;
    // A negative size takes the full extent, which passes the bounds test below only from source
    // coordinate 0.
    if (width < 0)
        width = GetWidth();
    if (height < 0)
        height = GetHeight();
    if (GetBitCount() != 24) {
        Draw(dc, x, y, width, height, sourceX, sourceY, FALSE);
        return;
    }
    // A part reaching past the picture is not cut down; nothing is drawn.
    if (sourceX < 0 || sourceY < 0 || sourceX + width > GetWidth() || sourceY + height > GetHeight())
        return;
    const BYTE keyRed = GetRValue(key), keyGreen = GetGValue(key), keyBlue = GetBValue(key);
    for (int row = 0; row < height; ++row) {
        const BYTE* p = DibRowAddress(m_dib, GetBits(), sourceY + row) + sourceX * 3;
        for (int column = 0; column < width; ++column, p += 3)
            if (p[2] != keyRed || p[1] != keyGreen || p[0] != keyBlue)
                SetPixelV(dc, x + column, y + row, RGB(p[2], p[1], p[0]));
    }
}

void CDIB::DrawDisabled(HDC dc, int x, int y) const
{
    if (!m_dib)
        return;
    if (GetBitCount() != 24 && GetBitCount() != 8) {
        DrawAt(dc, x, y);
        return;
    }
    CDIB grey;
    if (!grey.CreateFromRect(RECT{0, 0, GetWidth(), GetHeight()}, 24, 0))
        return;
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(m_dib) + m_dib->biSize);
    for (int row = 0; row < GetHeight(); ++row) {
        const BYTE* in = DibRowAddress(m_dib, GetBits(), row);
        BYTE* out = DibRowAddress(grey.m_dib, grey.GetBits(), row);
        for (int column = 0; column < GetWidth(); ++column, out += 3) {
            BYTE blue, green, red;
            if (GetBitCount() == 8) {
                const RGBQUAD& c = table[in[column]];
                blue = c.rgbBlue, green = c.rgbGreen, red = c.rgbRed;
            } else {
                blue = in[column * 3], green = in[column * 3 + 1], red = in[column * 3 + 2];
            }
            // Luminance pressed into the upper half: a washed-out grey.
            const int level = (red * 77 + green * 150 + blue * 29) >> 8;
            // The weights 77 + 150 + 29 make 256, so level stays in 0..255 and the result in
            // 128..255: black gives 128, pure red 128 + 76 / 2 = 166.
            out[0] = out[1] = out[2] = static_cast<BYTE>(128 + level / 2);
        }
    }
    grey.DrawAt(dc, x, y);
}
