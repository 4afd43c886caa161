// The drawing layer: device contexts, bitmaps, brushes, pens, fonts and
// regions with the Windows drawing API's names and rules, drawing into
// memory bitmaps (pixman does compositing and scaling, FreeType and
// fontconfig the text). Coordinates are MM_TEXT pixels.
//
// Pixel conventions: 32-bit bitmaps hold B, G, R, A bytes; drawing
// operations (fills, lines, text, ROP blits from non-32-bit sources) write
// colour values with alpha 0, as the Windows drawing API does, and only
// SRCCOPY-like blits from 32-bit sources and AlphaBlend carry alpha.
// Compatible bitmaps (CreateCompatibleBitmap of a colour DC) are 32-bit,
// stored top-down with a stride of width * 4.
//
// Thread use: handles may be used from any thread; one DC or bitmap must not
// be drawn into from two threads at once.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Rect.h"

// ---- objects --------------------------------------------------------------
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object); // regions: copies into the clip, returns the region kind
BOOL DeleteObject(HGDIOBJ object);            // FALSE for a bitmap still selected into a DC
int GetObject(HGDIOBJ object, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
inline int GetObjectA(HGDIOBJ o, int size, LPVOID out) { return GetObject(o, size, out); }

// ---- brushes and pens -------------------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap); // the bitmap is copied
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF GetDCPenColor(HDC dc);

// ---- bitmaps and DIBs ---------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
constexpr DWORD CBM_INIT = 4;
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);
// With bits null: fills the header (size, image size, colour table or masks).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);

// ---- palettes ----
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc); // nothing to realise on a true-colour display: 0
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---- palettes -------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc); // nothing to realise on a true-colour display: 0
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---- device contexts ------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc); // a memory DC holding a 1x1 monochrome bitmap until one is selected
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init); // "DISPLAY": the screen
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved); // saved < 0: relative to the newest state
int GetDeviceCaps(HDC dc, int index);
BOOL GetDCOrgEx(HDC dc, POINT* origin);

int SetMapMode(HDC dc, int mode); // only MM_TEXT
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC dc, POINT* origin);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// ---- clipping (SelectClipRgn takes device units relative to the DC origin) ------------
int SelectClipRgn(HDC dc, HRGN region); // null region: no clip
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom); // logical units
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* rect);  // logical units
int GetClipRgn(HDC dc, HRGN region); // 1 copied, 0 no clip region, -1 error
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- regions ---------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data);
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data); // size needed when data is null
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);

// ---- pixels, fills and shapes --------------------------------------------------------
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color); // returns the colour set, or -1
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y); // CLR_INVALID outside the clip or the bitmap
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL LineTo(HDC dc, int x, int y); // the end point is not drawn
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL DrawFocusRect(HDC dc, const RECT* rect); // dotted XOR frame: drawing it twice removes it
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

// ---- blits -----------------------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparentColor);
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend);
BOOL GdiAlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                   int srcHeight, BLENDFUNCTION blend);
BOOL GdiTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                       int srcHeight, UINT transparentColor);
BOOL GdiFlush();

// ---- fonts and text ----------------------------------------------------------------------
// Strings are UTF-8 and counts are bytes (-1: up to the NUL); per-character
// arrays (ExtTextOut's dx, GetTextExtentExPoint's dx) have one entry per code
// point. Escapement, orientation and lfWidth are not supported.
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face);
inline HFONT CreateFontIndirectA(const LOGFONT* font) { return CreateFontIndirect(font); }
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, char* face);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentExPoint(HDC dc, LPCSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, INT* widths); // code points
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
// ExtTextOut's opaque fill of the rectangle in the colour, the DC's
// background colour left as it is: a fill of one colour in one call.
BOOL GdiFillSolidRect(HDC dc, const RECT* rect, COLORREF colour);
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
inline BOOL TextOutA(HDC dc, int x, int y, LPCSTR t, int n) { return TextOut(dc, x, y, t, n); }
inline int DrawTextA(HDC dc, LPCSTR t, int n, RECT* r, UINT f) { return DrawText(dc, t, n, r, f); }
inline BOOL GetTextExtentPoint32A(HDC dc, LPCSTR t, int n, SIZE* s) { return GetTextExtentPoint32(dc, t, n, s); }
inline BOOL GetTextMetricsA(HDC dc, TEXTMETRIC* m) { return GetTextMetrics(dc, m); }
inline BOOL ExtTextOutA(HDC dc, int x, int y, UINT o, const RECT* r, LPCSTR t, UINT n, const INT* dx)
{
    return ExtTextOut(dc, x, y, o, r, t, n, dx);
}

// ---- services of this layer for the window layer (not Windows API) -------------------------

// Pixels of a bitmap for direct composing: `rows` points at the top row and
// row y starts at rows + y * pitch (pitch is negative for bottom-up DIBs).
struct GdiPixelBuffer {
    BYTE* rows = nullptr;
    ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
};
BOOL GdiGetBitmapPixels(HBITMAP bitmap, GdiPixelBuffer* out);

// A 32-bit top-down DIB section (B, G, R, A), zero-filled, with its pixels.
HBITMAP GdiCreateBitmap32(int width, int height, GdiPixelBuffer* out);
// The same, made in place of `previous` (deleted here when no DC holds it):
// the new bitmap takes over its pixel memory when that is free and of a
// fitting size, so a window store resized again and again is not allocated
// afresh each time.
HBITMAP GdiResizeBitmap32(HBITMAP previous, int width, int height, GdiPixelBuffer* out);

// A DIB section over the caller's pixels, those of a packed DIB as `info`
// describes them (no copy, no clearing): what is drawn through it lands in
// them in place. The memory must outlive the bitmap.
HBITMAP GdiCreateDibView(const BITMAPINFO* info, void* bits);

// A DC drawing into `target` (typically a window's backing store): logical
// (0, 0) lands on device (originX, originY) of the bitmap, and nothing is
// drawn outside `visible` (bitmap coordinates, copied; null = the whole
// bitmap). The application's own clip region and viewport origin stay
// independent of these. Release it with DeleteDC. The bitmap stays selected
// in the DC (it cannot be deleted meanwhile) and SelectObject of another
// bitmap fails on such a DC.
HDC GdiCreateSurfaceDC(HBITMAP target, int originX, int originY, HRGN visible);
BOOL GdiSetSurfaceOrigin(HDC dc, int originX, int originY);
BOOL GdiSetSurfaceVisibleRgn(HDC dc, HRGN visible);

// Text drawn through the DC also lays its coverage into an 8-bit plane the
// size of the bitmap it draws on (rows from `top`, `pitch` bytes apart;
// bitmap coordinates): each glyph pixel blends 255 into the plane by its
// coverage as it blends the text colour into the picture, and underlines
// and strike-outs fill it with 255; an opaque background is not laid. A
// plane of zeros so becomes the text's alpha: what a channel of the picture
// would hold for white text drawn on black. The plane rests while the DC
// draws on a bitmap of another size; null `top` stops it. FALSE for a DC
// without a bitmap.
BOOL GdiSetTextCoveragePlane(HDC dc, BYTE* top, ptrdiff_t pitch);

// Writes 32-bit pixels straight into what a DC draws on, within `area`
// (logical coordinates) and the DC's clip: `write` gets each visible run of
// a row as its first pixel, the run's logical x and y and its length, and
// writes all its pixels. FALSE (nothing written) when the DC draws on no
// 32-bit bitmap.
using GdiRowWriter = void (*)(void* context, uint32_t* pixels, int x, int y, int count);
BOOL GdiWritePixels(HDC dc, const RECT* area, GdiRowWriter write, void* context);

// The bitmap that CreateDC("DISPLAY") draws into and whose size
// GetDeviceCaps(HORZRES/VERTRES) reports; null = none yet (then 1920 x 1080
// is reported and the DC draws nowhere).
void GdiSetDisplayBitmap(HBITMAP screen);
// Called before a new display DC takes the display bitmap, so that whoever
// keeps the bitmap can bring it up to date first; null: none.
void GdiSetDisplayRefresh(void (*refresh)());
// True while the bitmap is selected into a DC (anything may draw on it or
// read it then).
BOOL GdiIsBitmapSelected(HBITMAP bitmap);

// A count per bitmap that every drawing through this layer raises (writes
// through a DIB section's own pixel pointer do not); the compositor can skip
// unchanged windows.
DWORD GdiGetBitmapGeneration(HBITMAP bitmap);
// The part of a bitmap that drawing through this layer changed since the last
// call (the whole bitmap the first time, and after a change of all its pixels);
// empty when none. Each call starts a new count, so it has one reader: the
// compositor.
RECT GdiTakeBitmapChanges(HBITMAP bitmap);

// Whether a face name resolves to an installed font family of that name
// (no fallback to a default face).
BOOL GdiIsFontFaceInstalled(LPCSTR face);

// Live GDI objects, for leak checks in tests.
DWORD GdiGetObjectCount();
