/*
 * Builds a window region out of the opaque pixels of a picture. CreateWindowRegionFromDib paints
 * the picture into an off-screen layer, reads the result back and hands rectangles to one of the
 * two AddOpaqueRuns functions, which join runs of pixels into the region. Pixels come from memory
 * when the layer is 32 bits deep and through the slower GetPixel otherwise. Runs are added to what
 * the region already holds, so it can be gathered from several strips.
 */
#include "gui/core/WindowRegion.h"

#include "gui/core/DCLayer.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Paint.h"

#include <cstdlib>

namespace {

// All three channels must lie within their own tolerance, limits included: with key 255 and
// tolerance 20 a channel of 235 still matches, 234 does not.
bool Transparent(COLORREF pixel, COLORREF key, COLORREF tol)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int p = int((pixel >> shift) & 0xFF), k = int((key >> shift) & 0xFF), t = int((tol >> shift) & 0xFF);
        if (std::abs(p - k) > t)
            return false;
    }
    return true;
}

void EnsureRegion(CRgn* region)
{
    // CombineRgn needs an existing destination region, so an empty one is made; a region already
    // there is kept and extended.
    if (!region->GetSafeHandle())
        region->CreateRectRgn(0, 0, 0, 0);
}

void AddRun(CRgn* region, int x0, int y0, int x1, int y1)
{
    HRGN run = CreateRectRgn(x0, y0, x1, y1);
    CombineRgn(static_cast<HRGN>(region->GetSafeHandle()), static_cast<HRGN>(region->GetSafeHandle()), run, RGN_OR);
    DeleteObject(run);
}

// Scans runs of opaque pixels along rows (or columns) of rect.
template <class PixelAt>
void AddRuns(CRgn* region, const RECT& r, COLORREF key, COLORREF tol, bool byRows, PixelAt pixelAt)
{
    int outerFrom = byRows ? r.top : r.left, outerTo = byRows ? r.bottom : r.right;
    int innerFrom = byRows ? r.left : r.top, innerTo = byRows ? r.right : r.bottom;
    for (int o = outerFrom; o < outerTo; ++o) {
        auto opaque = [&](int i) { return !Transparent(byRows ? pixelAt(i, o) : pixelAt(o, i), key, tol); };
        int i = innerFrom;
        while (i < innerTo) {
            while (i < innerTo && !opaque(i))
                ++i;
            // The run is half-open: opaque pixels 3 to 6 give start 3 and i 7. Transparent pixels
            // at the end of a line leave both equal, and nothing is added.
            int start = i;
            while (i < innerTo && opaque(i))
                ++i;
            if (i > start) {
                if (byRows)
                    AddRun(region, start, o, i, o + 1);
                else
                    AddRun(region, o, start, o + 1, i);
            }
        }
    }
}

} // namespace

bool AddOpaqueRunsFromDC(CRgn* region, HDC dc, const RECT* rect, COLORREF key, COLORREF tolerance, bool byRows)
{
    if (!region || !dc || !rect)
        return false;
    EnsureRegion(region);
    AddRuns(region, *rect, key, tolerance, byRows, [&](int x, int y) { return GetPixel(dc, x, y); });
    return true;
}

bool AddOpaqueRunsFromDib(CRgn* region, const CZQ_DIBBase* bitmap, const RECT* rect, COLORREF key, COLORREF tolerance,
                          bool byRows)
{
    if (!region || !bitmap || !rect || bitmap->IsEmpty() || bitmap->GetBitCount() < 24)
        return false;
    // Pixels are read straight from memory below, so a rectangle reaching outside the bitmap is
    // refused before the region is touched.
    if (rect->left < 0 || rect->top < 0 || rect->right > bitmap->GetWidth() || rect->bottom > bitmap->GetHeight())
        return false;
    EnsureRegion(region);
    int bpp = bitmap->GetBitCount() / 8;
    AddRuns(region, *rect, key, tolerance, byRows, [&](int x, int y) {
        // Bytes lie in blue, green, red order; a fourth byte at 32 bits is skipped by the step.
        const BYTE* p = bitmap->GetRowAddress(y) + size_t(x) * bpp;
        return RGB(p[2], p[1], p[0]);
    });
    return true;
}

bool CreateWindowRegionFromDib(CRgn* region, const RECT* rect, const RECT* borders, const CZQ_DIBBase* bitmap,
                               const tagsZQGUIGenericOptions* params, COLORREF key, COLORREF tolerance)
{
    if (!region || !bitmap || !rect)
        return false;
    region->DeleteObject();
    HDC screen = GetDC(nullptr);
    CZQDCLayer layer(screen, rect, false);
    ReleaseDC(nullptr, screen);
    HDC dc = layer.GetDC();
    if (!dc)
        return false;
    RECT b = borders ? *borders : RECT{0, 0, 0, 0};
    bool framed = b.left || b.top || b.right || b.bottom;
    RECT inner{rect->left + b.left, rect->top + b.top, rect->right - b.right, rect->bottom - b.bottom};
    // The inner part belongs to the region anyway, so the picture need not be drawn there.
    if (framed)
        ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    tagsZQGUIGenericOptions defaults;
    InitGenericOptions(&defaults);
    bitmap->DrawWithParams(dc, rect, params ? params : &defaults);
    CZQ_DIB pixels;
    bool deep = GetDeviceCaps(dc, BITSPIXEL) == 32;
    if (deep && !pixels.LoadFromHBITMAP(layer.GetBitmap()))
        return false;
    auto add = [&](const RECT& r, bool byRows) {
        if (deep)
            AddOpaqueRunsFromDib(region, &pixels, &r, key, tolerance, byRows);
        else
            AddOpaqueRunsFromDC(region, dc, &r, key, tolerance, byRows);
    };
    if (!framed) {
        add(*rect, true);
        return true;
    }
    // Made before the strips, which are then joined to it. The side strips are scanned by columns
    // so that long vertical edges give few runs; corners are covered twice, which a union does not
    // mind.
    region->CreateRectRgnIndirect(&inner);
    if (b.left)
        add(RECT{rect->left, rect->top, rect->left + b.left, rect->bottom}, false);
    if (b.top)
        add(RECT{rect->left, rect->top, rect->right, rect->top + b.top}, true);
    if (b.right)
        add(RECT{rect->right - b.right, rect->top, rect->right, rect->bottom}, false);
    if (b.bottom)
        add(RECT{rect->left, rect->bottom - b.bottom, rect->right, rect->bottom}, true);
    return true;
}
