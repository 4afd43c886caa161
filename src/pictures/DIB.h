// The application's device-independent bitmap: one packed DIB (header,
// colour table and bottom-up rows in one block), as the skinned windows cut
// their faces from skin pictures and draw them. Source rectangles of
// StretchDraw count y from the bottom row, those of DrawDibStretch from the
// top row, as the two drawing paths they stand for do.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

class CDIB {
public:
    CDIB() = default;
    ~CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Null when empty.
    BITMAPINFOHEADER* GetHeader() const { return m_dib; }
    const BITMAPINFO* GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(m_dib); }
    // The pixel rows (behind the header and colour table or masks).
    BYTE* GetBits() const;
    int GetWidth() const { return m_dib ? m_dib->biWidth : 0; }
    int GetHeight() const;
    int GetBitCount() const { return m_dib ? m_dib->biBitCount : 0; }
    // Bytes of one row, padded to 4.
    int GetStride() const;
    // Bytes from the header to the pixels (header and colour table).
    int GetHeaderBlockSize() const;

    // A blank bitmap of the rectangle's size (flags unused); non-zero on
    // success.
    BOOL CreateFromRect(const RECT& rect, int bitCount, DWORD flags);
    // Copies the header (with its colour table) and the pixels of a plain
    // RGB or palette picture.
    BOOL CreateFromPackedDib(const BITMAPINFOHEADER* header, const BYTE* bits);
    void Free();

    void StretchDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight) const;
    // Without `whole` a 1:1 part of the destination's size from the source
    // point (y from the top); with it the whole picture stretched.
    void Draw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BOOL whole) const;
    void DrawAt(HDC dc, int x, int y) const;
    // The part resampled smoothly to the destination size first.
    void DrawDibStretch(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight) const;
    // Every pixel but the key colour (0x00RRGGBB); -1 sizes take the whole
    // bitmap. Other depths than 24 bits are drawn whole.
    void DrawTransparent(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height, COLORREF key) const;
    // A greyed, lightened copy at its own size; the bitmap is unchanged.
    void DrawDisabled(HDC dc, int x, int y) const;

private:
    BITMAPINFOHEADER* m_dib = nullptr;
};
